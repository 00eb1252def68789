// Keys of the main mode: arrow scrolling on the wrapping map and Escape back to the menus.
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/input.h"
#include "engine/tiles.h"
#include "app/shell.h"
#include "frontend/frontend.h"
#include "frontend/menu_save.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/map.h"
#include "world/session.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

void PushKey(int scan, bool down, bool extended = false) {
    InputEvent e{};
    e.w[0] = scan;
    e.w[1] = (down ? KEV_DOWN : KEV_UP) | (extended ? KEV_EXTENDED : 0);
    gKeyEventRing.ev[gKeyEventRing.head] = e;
    gKeyEventRing.head = (gKeyEventRing.head + 1) % INPUT_RING;
}

struct GameKeysTest : ::testing::Test {
    void SetUp() override {
        AppInstallHandlers();   // Esc leaves through the shell's menu return
        InputFlush();
        MapClearAll();
        MapSetSize(64, 64);
        TablesClear();
        gLocalSide = 0;
        gGameState = GS_GAME;
        SetViewCellX(0);
        SetViewCellY(10);
        // The pointer rests in the middle of the view, away from the scrolling edges.
        gScreenWidth = 640;
        gScreenHeight = 480;
        gViewWidth = 480;
        gViewHeight = 448;
        gMouseScreenX = 200;
        gMouseScreenY = 200;
    }
    void TearDown() override {
        gGameState = GS_CLOSING;
        gScreenWidth = gScreenHeight = gViewWidth = gViewHeight = 0;
    }
};

}  // namespace

TEST_F(GameKeysTest, AnArrowPressScrollsTwoCellsAtOnceAroundTheMapEdge) {
    // The press moves one cell at once and its first repeat another in the same frame.
    PushKey(0x4B, true, true);
    GameInput();
    EXPECT_EQ(gViewCellX, 62);
    EXPECT_EQ(gViewPixelX, 62 * 32);
    EXPECT_EQ(gViewCellY, 10);
    // Released, the view stays.
    PushKey(0x4B, false, true);
    GameInput();
    EXPECT_EQ(gViewCellX, 62);
    PushKey(0x50, true, true);
    PushKey(0x50, false, true);
    GameInput();
    EXPECT_EQ(gViewCellY, 11);
}

TEST_F(GameKeysTest, ThePointerAtAScreenEdgeScrollsThatWay) {
    const struct { int x, y, dx, dy; } kCases[] = {
        {0, 200, -1, 0}, {639, 200, 1, 0}, {200, 0, 0, -1}, {200, 479, 0, 1}, {0, 0, -1, -1},
        {200, 200, 0, 0},
    };
    for (const auto& c : kCases) {
        gMouseScreenX = 200;
        gMouseScreenY = 200;
        GameInput();   // away from the edges: every edge let go
        SetViewCellX(20);
        SetViewCellY(20);
        gMouseScreenX = c.x;
        gMouseScreenY = c.y;
        GameInput();
        EXPECT_EQ(gViewCellX, 20 + c.dx) << c.x << "," << c.y;
        EXPECT_EQ(gViewCellY, 20 + c.dy) << c.x << "," << c.y;
    }
}

TEST_F(GameKeysTest, EscapeOpensTheIngameMenuAndItsQuitLeavesForTheMainMenu) {
    gControlGroups[0].count = 1;
    gControlGroups[0].members[0] = 3;
    PushKey(0x01, true);
    GameInput();
    // The battle waits under the in-game menu, its selection kept.
    EXPECT_EQ(gGameState, GS_MENU);
    EXPECT_EQ(gMenuHead, &IngameMenuScreen);
    EXPECT_EQ(gMenuStepState, 1);
    EXPECT_EQ(gMenuFromGame, 1);
    EXPECT_EQ(gControlGroups[0].count, 1);
    QuitToMainMenu();
    EXPECT_EQ(gMenuHead, &MainMenuScreen);
    EXPECT_EQ(gControlGroups[0].count, 0);
}
