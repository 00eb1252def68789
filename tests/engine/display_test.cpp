#include <gtest/gtest.h>
#include <algorithm>
#include <cstdlib>
#include <vector>
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/input.h"
#include "platform/plat.h"
#include "engine/pixel.h"
#include "engine/tiles.h"
#include "platform/plat_display.h"
#include "platform/plat_input.h"

namespace {
struct Display : ::testing::Test {
    void TearDown() override { DisplayRelease(); unsetenv("VELMORA_PIXEL555"); }
};
}

TEST_F(Display, ModesGiveTheirLogicalScreenAndAStableBuffer)
{
    struct Mode { int w, h, sw, sh; } modes[] = {
        {640, 480, 640, 480}, {800, 600, 800, 576}, {1024, 768, 1024, 768},
    };
    for (const Mode& m : modes) {
        ASSERT_EQ(DisplayInit(m.w, m.h), 1);
        EXPECT_EQ(gScreenWidth, m.sw);
        EXPECT_EQ(gScreenHeight, m.sh);
        EXPECT_EQ(gBackBufferPitch, m.w * 2);
        EXPECT_EQ(gViewWidth, m.sw - 160);
        EXPECT_EQ(gViewHeight, m.sh - 32);
        EXPECT_EQ(gPixelFormat, 565);
        ASSERT_NE(gBackBuffer, nullptr);
        // The lines below 576 of the 800 x 600 mode start black and stay so.
        EXPECT_EQ(gBackBuffer[m.w * m.h - 1], 0);
        uint16_t* at = gBackBuffer;
        uint32_t shown = PlatDisplayPresentCount();
        gBackBuffer[0] = 0x1234;
        ScreenFlip();
        ScreenFlip();
        EXPECT_EQ(gBackBuffer, at);
        EXPECT_EQ(gBackBuffer[0], 0x1234);
        EXPECT_EQ(PlatDisplayPresentCount(), shown + 2);
        for (int i = 0; i < gTileColumns * gTileRows; i++) ASSERT_EQ(gDirtyTiles[i], 1);
        DisplayRelease();
        EXPECT_EQ(gBackBuffer, nullptr);
    }
    // A size the layer refuses falls back to 640 x 480.
    EXPECT_EQ(DisplayInit(0, 0), 0);
    EXPECT_EQ(gScreenWidth, 640);
}

TEST_F(Display, ForcedRgb555)
{
    setenv("VELMORA_PIXEL555", "1", 1);
    ASSERT_EQ(DisplayInit(640, 480), 1);
    EXPECT_EQ(gPixelFormat, 555);
    EXPECT_EQ(gPixBlendMask, 0x7BDE);
    DisplayRelease();
    unsetenv("VELMORA_PIXEL555");
    DisplayInit(640, 480);
    EXPECT_EQ(gPixelFormat, 565);
}

TEST_F(Display, ModeChangeKeepsThePointersRelativePlace)
{
    PlatInputDevicesAllowed(0);
    DisplayInit(640, 480);
    MouseSetup(gScreenWidth, gScreenHeight);
    gMenuMouseX = gMouseX = gMouseScreenX = 320;
    gMenuMouseY = gMouseY = gMouseScreenY = 120;
    DisplaySetResolution(1024, 768);
    EXPECT_EQ(gScreenWidth, 1024);
    EXPECT_EQ(gMenuMouseX, 512);
    EXPECT_EQ(gMenuMouseY, 192);
    // The next event moves from there, not from the centre.
    PlatMsg m{WM_MOUSEMOVE, 0, intptr_t(515 | 192 << 16), 0};
    InputOnMessage(&m);
    InputEvent e{};
    MouseEventPop(&e);
    EXPECT_EQ(e.w[2], 3);
    EXPECT_EQ(e.w[5], 515);
    DisplaySetResolution(800, 600);
    EXPECT_EQ(gScreenHeight, 576);
    EXPECT_EQ(gClipBottom, 576);
    for (int i = 0; i < gTileColumns * gTileRows; i++) ASSERT_EQ(gDirtyTiles[i], 1);
    MouseStop();
    PlatInputDevicesAllowed(1);
}

TEST_F(Display, LayerRefusesDoubleLocksAndNamesUnknownCodes)
{
    ASSERT_EQ(DisplayInit(640, 480), 1);
    uint16_t* at = gBackBuffer;
    EXPECT_EQ(DdLock(&gDisplay, DD_BACK, nullptr, nullptr), 0);   // DisplayInit holds it
    EXPECT_EQ(DdOpen(&gDisplay), 0);                              // already open
    EXPECT_EQ(DdUnlock(&gDisplay, DD_PRIMARY), 0);
    EXPECT_EQ(DdUnlock(&gDisplay, DD_BACK), 1);
    EXPECT_EQ(DdUnlock(&gDisplay, DD_BACK), 0);
    EXPECT_EQ(ScreenLock(DD_BACK), 1);
    EXPECT_EQ(gBackBuffer, at);
    EXPECT_STREQ(DdErrorText(0), "No error.");
    EXPECT_STREQ(DdErrorText(0x12345), "unknown error 0x00012345");
    // Opening again without a release replaces the display.
    EXPECT_EQ(DisplayInit(800, 600), 1);
    EXPECT_EQ(gScreenHeight, 576);
}

namespace {
int sRouteCalls;
void Route() { sRouteCalls++; }
}

TEST_F(Display, PresentDrawsOverlaysThenShows)
{
    ASSERT_EQ(DisplayInit(640, 480), 1);
    gRouteOverlayFn = Route;
    uint32_t shown = PlatDisplayPresentCount();
    ScreenPresent();
    EXPECT_EQ(gAiDebugSide, -1);           // no computer-player picture until a developer asks
    EXPECT_EQ(sRouteCalls, 1);
    EXPECT_EQ(PlatDisplayPresentCount(), shown + 1);
    ScreenPresent();
    EXPECT_EQ(sRouteCalls, 2);
    gRouteOverlayFn = nullptr;
    ScreenClearBoth();
    EXPECT_EQ(gBackBuffer[0], 0);
    EXPECT_EQ(PlatDisplayPresentCount(), shown + 4);
}

// The double clear covers the surface it clears and no more: the display's whole surface
// (the rows under an 800 x 576 screen too), or a caller's buffer standing in for the screen
// while a larger mode is open; after a larger mode was closed it clears nothing.
TEST_F(Display, DoubleClearStaysInsideTheBufferItClears)
{
    ASSERT_EQ(DisplayInit(800, 600), 1);
    for (int i = 0; i < 800 * 600; i++) gBackBuffer[i] = 0x1234;
    ScreenClearBoth();
    int left = 0;
    for (int i = 0; i < 800 * 600; i++) left += gBackBuffer[i] != 0;
    EXPECT_EQ(left, 0);

    const int kGuard = 4096;
    std::vector<uint16_t> own(640 * 480 + kGuard);
    for (int open = 0; open < 2; open++) {
        DisplayRelease();
        ASSERT_EQ(DisplayInit(1024, 768), 1);
        if (!open) DisplayRelease();
        std::fill(own.begin(), own.end(), uint16_t(0x1234));
        gBackBuffer = own.data();
        gBackBufferPitch = 1280;
        gScreenWidth = 640;
        gScreenHeight = 480;
        ScreenClearBoth();
        int cleared = 0, guard = 0;
        for (int i = 0; i < 640 * 480; i++) cleared += own[size_t(i)] == 0;
        for (int i = 640 * 480; i < int(own.size()); i++) guard += own[size_t(i)] == 0x1234;
        EXPECT_EQ(cleared, open ? 640 * 480 : 0) << open;   // no display, no surface to clear
        EXPECT_EQ(guard, kGuard) << open;
        if (open) EXPECT_EQ(gBackBuffer, gDisplay.pixels);   // the flip locks the surface again
        else gBackBuffer = nullptr;
    }
}
