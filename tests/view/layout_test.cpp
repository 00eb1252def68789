// The screen's regions per display mode, the mode switch, the cell-in-view window and the
// screen shake.
#include <gtest/gtest.h>

#include "engine/display.h"
#include "engine/effects.h"
#include "engine/fast.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/map.h"

namespace {

struct Layout : ::testing::Test {
    void SetUp() override {
        gDisplayLayoutFn = LayoutGameView;
        ASSERT_EQ(DisplayInit(640, 480), 1);
        gDisplayMode = 0;
    }
    void TearDown() override {
        DisplayRelease();
        gDisplayLayoutFn = nullptr;
        gDisplayMode = 0;
        StopScreenShake();
        ScreenZoomSet(1.0, 1.0);
    }
};

}  // namespace

TEST_F(Layout, EachModeGivesItsRegionsAndTheModeIsReadBack) {
    struct Row { int mode, sw, sh, vw, vh, cols, rows, halfX, halfY; } rows[] = {
        {0, 640, 480, 480, 448, 20, 15, 7, 7},
        {1, 800, 576, 640, 544, 25, 18, 10, 8},
        {2, 1024, 768, 864, 736, 32, 24, 13, 11},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(SetDisplayMode(r.mode), r.mode);
        EXPECT_EQ(gDisplayMode, r.mode);
        EXPECT_EQ(gScreenWidth, r.sw);
        EXPECT_EQ(gScreenHeight, r.sh);
        EXPECT_EQ(gViewWidth, r.vw);
        EXPECT_EQ(gViewHeight, r.vh);
        EXPECT_EQ(gTileColumns, r.cols);
        EXPECT_EQ(gTileRows, r.rows);
        EXPECT_EQ(gViewHalfCellsX, r.halfX);
        EXPECT_EQ(gViewHalfCellsY, r.halfY);
        EXPECT_EQ(gPanelBufferPitch, 320);
        EXPECT_EQ(gStatusBarPitch, r.vw * 2);
    }
    // The current mode changes nothing, not even the zoom.
    ScreenZoomSet(1.5, 1.5);
    EXPECT_EQ(SetDisplayMode(2), 2);
    EXPECT_EQ(gZoomX, 1.5);
    SetDisplayMode(1);
    EXPECT_EQ(gZoomX, 1.0);
    // An unknown mode from mode 1 switches to 640 x 480.
    EXPECT_EQ(SetDisplayMode(7), 0);
    EXPECT_EQ(gScreenWidth, 640);
    // ... and asked again while in mode 0 it is compared as itself, so it switches again.
    EXPECT_EQ(SetDisplayMode(7), 0);
}

TEST(ViewLayout, CellOnScreenWindowWrapsAndNeedsAShownSide) {
    int savedCols = gTileColumns, savedRows = gTileRows;
    MapSetSize(128, 64);
    gTileColumns = 20;
    gTileRows = 15;
    gViewCellX = 0;
    gViewCellY = 10;
    for (int x = 0; x < 128; x++)
        for (int y = 0; y < 64; y++) MapCellAt(x, y).seenBy = 1u << 3;
    struct { int x, y, want; } cases[] = {
        {127, 10, 1}, {0, 10, 1}, {21, 10, 1},   // the margin left, the window, one past the screen
        {22, 10, 0}, {126, 10, 0}, {60, 10, 0},
        {5, 9, 1}, {5, 26, 1}, {5, 27, 0}, {5, 8, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(IsCellOnScreen(c.x, c.y), c.want) << c.x << "," << c.y;
    MapCellAt(5, 12).seenBy = 0;   // nobody this machine shows sees it
    EXPECT_EQ(IsCellOnScreen(5, 12), 0);
    // A map narrower than the window: every column is in.
    MapSetSize(32, 32);
    gTileColumns = 32;
    gTileRows = 24;
    gViewCellX = 7;
    gViewCellY = 3;
    for (int x = 0; x < 32; x++)
        for (int y = 0; y < 32; y++) MapCellAt(x, y).seenBy = 1;
    for (int x = 0; x < 32; x++) EXPECT_EQ(IsCellOnScreen(x, 3), 1) << x;
    gTileColumns = savedCols;
    gTileRows = savedRows;
}

TEST(ViewLayout, ShakeBuildsCancellingPairsAndEndsWhereItBegan) {
    MapSetSize(64, 64);
    struct { int strength, steps; } rows[] = {{5, 0}, {100, 10}, {1000, 30}, {-50, 0}};
    for (const auto& r : rows) {
        SetViewCellX(40);
        SetViewCellY(3);
        ScreenZoomSet(1.0, 1.0);
        StartScreenShake(r.strength);
        EXPECT_EQ(gShakeCounter, r.steps) << r.strength;
        for (int i = 0; i < r.steps; i++) {
            EXPECT_GE(gShakeSteps[i].dx, -1);
            EXPECT_LE(gShakeSteps[i].dx, 1);
            EXPECT_GE(gShakeZooms[i], 1.0);
            EXPECT_LT(gShakeZooms[i], 1.5);
            if (i % 2) { EXPECT_EQ(gShakeSteps[i].dy, -gShakeSteps[i - 1].dy); }
        }
        int frames = 0;
        while (gShakeCounter > 0) {
            StepScreenShake();
            frames++;
        }
        EXPECT_EQ(frames, r.steps);
        EXPECT_EQ(gViewCellX, 40);
        EXPECT_EQ(gViewCellY, 3);
        EXPECT_EQ(gZoomX, 1.0);
        EXPECT_EQ(gZoomY, 1.0);
    }
    // A new shake first plays out the old one.
    SetViewCellX(0);
    SetViewCellY(0);
    StartScreenShake(1000);
    StepScreenShake();
    StepScreenShake();
    StepScreenShake();
    StartScreenShake(100);
    StopScreenShake();
    EXPECT_EQ(gViewCellX, 0);
    EXPECT_EQ(gViewCellY, 0);
}
