// The network dialogs over the game: the countdown dialog of the leader and of another
// player, its wait and drop buttons, and the game states the dialogs leave behind.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gamestate.h"
#include "frontend/lobby.h"
#include "view/frame.h"
#include "view/net_dialogs.h"
#include "world/session.h"

namespace {

struct NetDialogs : ::testing::Test {
    PlayerRecord saved[8];
    int32_t localSide, state;
    void SetUp() override {
        memcpy(saved, gPlayers, sizeof saved);
        localSide = gLocalSide;
        state = gGameState;
        LobbyDialogsInstall();
        for (int s = 0; s < 8; s++) gPlayers[s].flags = 0;
        // Three humans: sides 0 and 1 and the awaited side 2.
        for (int s = 0; s < 3; s++) {
            gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
            gPlayers[s].netId = s + 1;
            snprintf(gPlayers[s].name, sizeof gPlayers[s].name, "P%d", s);
        }
        gMenuHead = nullptr;
        gMenuPopup = nullptr;
        gMenuScreenHook = nullptr;
        gNetCountdown = 50;
        gNetWaitTime = 12.0;
    }
    void TearDown() override {
        memcpy(gPlayers, saved, sizeof saved);
        gLocalSide = localSide;
        gGameState = state;
        gMenuHead = nullptr;
        gMenuScreenHook = nullptr;
        gNetDialogHooks = {};
        gNetCountdown = 60;
        gNetWaitTime = 1.0;
    }
};

TEST_F(NetDialogs, OnlyTheLeaderSeesTheSecondsWaitAndDrop) {
    struct Row { int local; int leader; } rows[] = {{0, 1}, {1, 0}};
    for (const Row& r : rows) {
        gLocalSide = r.local;
        gGameState = GS_GAME;
        WaitDialogOpen(2);
        EXPECT_EQ(gWaitLeader, r.leader) << r.local;
        EXPECT_EQ(gGameState, GS_MENU);                 // the banner over the game
        EXPECT_EQ(gMenuScreenHook, WaitDialogFrame);
        EXPECT_EQ(CountdownDialog(), -1);
        EXPECT_EQ(gMenuHead, &WaitCountdownScreen);
        // Items 2, 3, 4: seconds, wait, drop; hidden (0x80) for a player who does not lead.
        MenuItem** items = WaitCountdownScreen.items;
        for (int i = 2; i <= 4; i++) EXPECT_EQ((items[i]->flagsA & 0x80) != 0, r.leader == 0) << i;
        EXPECT_STREQ(reinterpret_cast<const char*>(u"50"), reinterpret_cast<const char*>(gCountdownText));
        WaitDialogClose();
        EXPECT_EQ(gMenuHead, nullptr);
        EXPECT_EQ(gMenuScreenHook, nullptr);
        EXPECT_EQ(gGameState, GS_GAME);
        EXPECT_EQ(gWaitPlayer, -1);
    }
}

TEST_F(NetDialogs, WaitStartsOverDropAnswersTheNextCallAndState4Stays) {
    gLocalSide = 0;
    gGameState = GS_GAME;
    WaitDialogOpen(2);
    CountdownDialog();
    CountdownWait();
    EXPECT_EQ(gNetCountdown, 60);
    EXPECT_EQ(gNetWaitTime, 1.0);
    CountdownDrop();
    EXPECT_EQ(CountdownDialog(), 2);                    // the awaited side, and the dialog closes
    EXPECT_EQ(gMenuHead, nullptr);
    EXPECT_EQ(gGameState, GS_GAME);
    EXPECT_EQ(CountdownDialog() >= 0 ? 1 : 0, 0);       // pressed once only
    WaitDialogClose();

    // An encyclopaedia page open over the battle (state 4) stays so.
    gGameState = GS_INFO;
    WaitDialogClose();
    EXPECT_EQ(gGameState, GS_INFO);
    // The synchronised pause: state 8, then the state it came from.
    gGameState = GS_GAME;
    NetWaitEnter();
    EXPECT_EQ(gGameState, GS_NETWAIT);
    NetWaitLeave();
    EXPECT_EQ(gGameState, GS_GAME);
}

}  // namespace
