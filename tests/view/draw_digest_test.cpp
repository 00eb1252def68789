// Drawing leaves the simulation alone: a battle with the computer sides at work, stepped with
// 0, 1 and 5 frames of the view drawn between the steps, ends with one digest.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/display.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "view/view.h"
#include "world/map.h"
#include "world/session.h"

namespace {

uint64_t RunDrawing(int framesPerStep) {
    static uint16_t screen[1024 * 768];
    static uint16_t panel[PANEL_WIDTH * 768];
    static uint16_t bar[864 * 32];
    SessionRunConfig cfg;
    cfg.sides = 4;
    cfg.computerPlayers = true;
    cfg.sessionSeed = 7;
    EXPECT_EQ(SessionRunnerStart(cfg), 0);
    uint16_t* savedBuffer = gBackBuffer;
    uint16_t* savedPanel = gPanelBuffer;
    uint16_t* savedBar = gStatusBarBuffer;
    int32_t savedPitch = gBackBufferPitch, sw = gScreenWidth, sh = gScreenHeight, rows = gPanelBufferRows,
            cap = gStatusBarCapacity;
    gBackBuffer = screen;
    gBackBufferPitch = 2048;
    gScreenWidth = 1024;
    gScreenHeight = 768;
    gPanelBuffer = panel;
    gPanelBufferRows = 768;
    gStatusBarBuffer = bar;
    gStatusBarCapacity = 864 * 32;
    LayoutGameView();
    ScreenInvalidateAll();
    for (int step = 0; step < 600; step++) {
        SessionRunnerSteps(1);
        // The view follows the local side's units now and then (in every run alike), so that
        // they are drawn.
        if (step % 50 == 0 && SideValid(gLocalSide))
            for (int s = 1; s < SIDE_SLOTS; s++)
                if (gUnits[gLocalSide][s].type) {
                    SetViewCellX((gUnits[gLocalSide][s].cellX - 13) & gCellMaskX);
                    SetViewCellY((gUnits[gLocalSide][s].cellY - 11) & gCellMaskY);
                    break;
                }
        for (int f = 0; f < framesPerStep; f++) DrawGameView();
    }
    uint64_t d = SessionRunnerDigest();
    gBackBuffer = savedBuffer;
    gBackBufferPitch = savedPitch;
    gScreenWidth = sw;
    gScreenHeight = sh;
    gPanelBuffer = savedPanel;
    gPanelBufferRows = rows;
    gStatusBarBuffer = savedBar;
    gStatusBarCapacity = cap;
    LayoutGameView();
    return d;
}

}  // namespace

TEST(DrawDigest, FramesDrawnBetweenStepsChangeNothingPeersCompare) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    uint64_t none = RunDrawing(0);
    EXPECT_EQ(RunDrawing(1), none);
    EXPECT_EQ(RunDrawing(5), none);
}
