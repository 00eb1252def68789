// The in-game menu's way in and back: the building being placed waits under the menu, the
// tutorial gets its own items and its game hook back, and only the host may end a network game.
#include "frontend/menu_save.h"
#include "engine/gamestate.h"
#include "net/net_transport.h"
#include "view/panel.h"
#include "view/view.h"
#include "world/session.h"
#include <gtest/gtest.h>
#include <cstring>
#include "net/net.h"

namespace {

int gHookRuns;
int GameHook() { gHookRuns++; return 0; }

int ItemCount(const MenuScreen& s) {
    int n = 0;
    while (s.items && s.items[n]) n++;
    return n;
}

struct IngameMenuTest : ::testing::Test {
    void SetUp() override {
        gGameState = GS_GAME;
        gGameType = GAME_CAMPAIGN;
        gTutorialStep = 0;
        gNetHostFlag = 0;
        gOptionSlots[12] = 0;
        gMenuScreenHook = gMenuBackgroundHook = nullptr;
        gMenuDisplayFlags = 0;
    }
    void TearDown() override {
        gTutorialStep = 0;
        gGameType = GAME_CAMPAIGN;
        gNetHostFlag = 0;
        gOptionSlots[12] = 0;
        gMenuScreenHook = gMenuBackgroundHook = nullptr;
        gMenuHead = nullptr;
        gGameState = GS_GAME;
    }
};

}  // namespace

TEST_F(IngameMenuTest, ThePlacingWaitsUnderTheMenuAndALoadForgetsIt) {
    gOptionSlots[12] = 7;
    ASSERT_EQ(IngameMenuOpen(), 1);
    EXPECT_EQ(gGameState, GS_MENU);
    EXPECT_EQ(gOptionSlots[12], 0);          // no placing under the menu's clicks
    gPanelHint[0] = u'x';                    // the menu's help line
    gPanelHint[1] = 0;
    MenuReturn();
    EXPECT_EQ(gPanelHint[0], 0);             // the battle's own hint comes back
    EXPECT_EQ(gGameState, GS_GAME);
    EXPECT_EQ(gOptionSlots[12], 7);          // back to placing the same building
    ASSERT_EQ(IngameMenuOpen(), 1);
    IngameMenuClearSavedText();              // a game was loaded meanwhile
    MenuReturn();
    EXPECT_EQ(gOptionSlots[12], 0);
}

TEST_F(IngameMenuTest, ItemsByGameAndTheHostItem) {
    struct { int type, tutorial, host, items; bool hostShown; } kRows[] = {
        {GAME_CAMPAIGN, 0, 0, 6, false},     // title, options, load, save, quit, return
        {3,             0, 0, 6, false},     // + players and the host item, hidden
        {3,             0, 1, 6, true},      // the host who created the game may end it
        {3,             1, 0, 4, false},     // the tutorial: title, options, quit, return
        {2,             0, 0, 5, false},     // title, options, players, quit, return
    };
    for (const auto& r : kRows) {
        SetUp();
        gGameType = r.type;
        gTutorialStep = r.tutorial;
        gNetHostFlag = r.host;
        ASSERT_EQ(IngameMenuOpen(), 1) << r.type;
        ASSERT_EQ(gMenuHead, &IngameMenuScreen);
        EXPECT_EQ(ItemCount(IngameMenuScreen), r.items) << r.type << " " << r.tutorial;
        if (r.type == 3 && !r.tutorial) {
            const MenuItem* host = IngameMenuScreen.items[5];
            EXPECT_EQ((host->flagsA & 0xC0) == 0, r.hostShown) << r.host;
        }
        gTutorialStep = 0;
        MenuReturn();
    }
}

TEST_F(IngameMenuTest, TheTutorialGetsItsGameHookBackWithNoScreenOverIt) {
    gGameType = 3;
    gTutorialStep = 2;
    gMenuScreenHook = GameHook;
    ASSERT_EQ(IngameMenuOpen(), 1);
    EXPECT_EQ(gMenuBackgroundHook, IngameMenuBackground);
    gMenuScreenHook = nullptr;               // the options screen's hook came and went
    MenuReturn();
    EXPECT_EQ(gMenuScreenHook, GameHook);
    EXPECT_EQ(gMenuBackgroundHook, nullptr);
    EXPECT_EQ(gMenuHead, nullptr);
    EXPECT_EQ(gMenuDisplayFlags & 0x03, 0);  // the tutorial's own input again
    EXPECT_EQ(gGameState, GS_MENU);          // the tutorial runs under the menu frame
}

// Leaving a network game from the menu tells the others at once (the leave message); a game
// with no other player on the wire sends nothing.
TEST_F(IngameMenuTest, QuitToTheMainMenuSendsTheLeaveInANetworkGame) {
    for (int type : {int(GAME_NET), int(GAME_NET_SOLO)}) {
        gGameType = type;
        gGameState = GS_GAME;
        gMenuEndGame = 0;
        memset(gNetSendBuffer, 0, sizeof gNetSendBuffer);
        ASSERT_EQ(IngameMenuOpen(), 1);
        EXPECT_EQ(QuitToMainMenu(), 1);
        bool leave = gNetSendBuffer[0] == 4 && gNetSendBuffer[1] == 1;   // control message, leave
        EXPECT_EQ(leave, type == GAME_NET) << "game type " << type;
        EXPECT_EQ(gMenuHead, &MainMenuScreen);
    }
}

TEST_F(IngameMenuTest, QuitToTheMainMenuEndsTheTutorialFirst) {
    gGameType = 3;
    gTutorialStep = 3;
    gMenuScreenHook = GameHook;
    ASSERT_EQ(IngameMenuOpen(), 1);
    EXPECT_EQ(QuitToMainMenu(), 1);
    EXPECT_EQ(gTutorialStep, 0);
    EXPECT_EQ(gMenuHead, &MainMenuScreen);
    EXPECT_EQ(gMenuScreenHook, nullptr);
    EXPECT_EQ(gGameState, GS_MENU);
    EXPECT_EQ(gMenuDisplayFlags & 0x03, 0x03);   // the menus' keys and mouse
}
