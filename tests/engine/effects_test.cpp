#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/input.h"
#include "engine/tiles.h"

namespace {
struct Screen : ::testing::Test {
    static uint16_t buf[640 * 480 + 1];
    uint16_t* saved;
    int32_t pitch, sw, sh;
    void SetUp() override {
        saved = gBackBuffer; pitch = gBackBufferPitch; sw = gScreenWidth; sh = gScreenHeight;
        gBackBuffer = buf; gBackBufferPitch = 1280; gScreenWidth = 640; gScreenHeight = 480;
        TilesLayout(640, 480);
        BlendBuildTables(565);
        ScreenZoomSet(1.0, 1.0);
    }
    void TearDown() override {
        gBackBuffer = saved; gBackBufferPitch = pitch; gScreenWidth = sw; gScreenHeight = sh;
        ScreenZoomSet(1.0, 1.0);
    }
};
uint16_t Screen::buf[640 * 480 + 1];
}

TEST_F(Screen, ZoomFactorsStayWithinOneAndTwo)
{
    ScreenZoomSet(0.5, 3.0);
    EXPECT_EQ(gZoomX, 1.0);
    EXPECT_EQ(gZoomY, 2.0);
    ScreenZoomSet(1.96, 1.05);
    ScreenZoomAddX(0.07);
    ScreenZoomSubY(0.07);
    EXPECT_EQ(ScreenZoomGetX(), 2.0);
    EXPECT_EQ(gZoomY, 1.0);
}

TEST_F(Screen, MouseMappingAtZoomTwo)
{
    ScreenZoomSet(2.0, 2.0);   // view 480 x 448: source 240 x 224, margins 120 and 112
    struct Case { int x, y, mx, my; } cases[] = {
        {0, 0, 0, 0}, {1, 1, 0, 0}, {2, 2, 121, 113}, {479, 447, 359, 335},
        {500, 100, 500, 100},   // over the side panel: left as it is
    };
    for (const Case& c : cases) {
        gMouseX = c.x; gMouseY = c.y;
        ScreenZoomMouse();
        EXPECT_EQ(gMouseX, c.mx) << c.x;
        EXPECT_EQ(gMouseY, c.my) << c.y;
        EXPECT_EQ(gMouseScreenX, c.x);
    }
    ScreenZoomSet(1.0, 1.0);
    gMouseX = 5;
    ScreenZoomMouse();
    EXPECT_EQ(gMouseX, 5);
}

TEST_F(Screen, StretchDoublesTheCentreInPlace)
{
    const int w = 64, h = 32;
    auto src = [](int x, int y) { return uint16_t((x * 31 / 63) << 11 | (y * 2) << 5); };
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) buf[y * 640 + x] = src(x, y);
    buf[100 * 640] = 0x5555;   // outside the area
    ScreenStretch(buf, w / 2, h / 2, w, h, 1280, 0xF7DE);
    // Every second output pixel of every quadrant is a source pixel of the centred region.
    for (int j = 0; j < h / 4; j++)
        for (int k = 0; k < w / 4; k++) {
            ASSERT_EQ(buf[(2 * j) * 640 + 2 * k], src(16 + k, 8 + j)) << k << "," << j;
            ASSERT_EQ(buf[(h - 1 - 2 * j) * 640 + (w - 1 - 2 * k)], src(w - 17 - k, h - 9 - j)) << k << "," << j;
        }
    EXPECT_EQ(buf[100 * 640], 0x5555);
    // The same size is the identity.
    std::vector<uint16_t> before(buf, buf + 640 * h);
    ScreenStretch(buf, w, h, w, h, 1280, 0xF7DE);
    EXPECT_EQ(0, memcmp(before.data(), buf, before.size() * 2));
}

// Each half of the view stretches only its own half of the source: the middle column and row
// never take the other half's already stretched pixels (a seam down the middle once did).
TEST_F(Screen, StretchKeepsTheHalvesApartAtEveryZoom)
{
    const int w = 480, h = 448;
    const uint16_t kL = 0xF000, kR = 0x001E, kT = 0x07C0;   // left, right, top-right colours
    for (double zoom : {1.14, 1.3, 1.5, 1.72, 2.0}) {
        int sw = int(w / zoom) & ~1, sh = int(h / zoom) & ~1;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) buf[y * 640 + x] = x < w / 2 ? kL : y < h / 2 ? kT : kR;
        ScreenStretch(buf, sw, sh, w, h, 1280, 0xF7DE);
        for (int y = 0; y < h; y++) {
            ASSERT_EQ(buf[y * 640 + w / 2 - 1], kL) << zoom << " row " << y;
            ASSERT_EQ(buf[y * 640 + w / 2], y < h / 2 ? kT : kR) << zoom << " row " << y;
        }
    }
}

TEST_F(Screen, ZoomApplyOnlyWhenZoomed)
{
    memset(gDirtyTiles, 0, size_t(gTileColumns) * gTileRows);
    ScreenZoomApply();
    EXPECT_EQ(gDirtyTiles[0], 0);
    ScreenZoomSet(1.5, 1.0);
    ScreenZoomApply();
    EXPECT_EQ(gDirtyTiles[0], 1);
}

TEST_F(Screen, FadedCopyAndWidening)
{
    std::vector<uint16_t> img(2 + 640 * 480, 0xFFFF);
    img[0] = 640; img[1] = 480;
    ASSERT_EQ(ScreenCopyFaded(img.data(), uint32_t(img.size() * 2), 0), 0);
    EXPECT_EQ(buf[479 * 640 + 639], 0xFFFF);
    ScreenCopyFaded(img.data(), uint32_t(img.size() * 2), 31);
    EXPECT_EQ(buf[0], 0);
    // A smaller picture is refused, not read past its end.
    std::vector<uint16_t> small(2 + 10 * 10, 0xFFFF);
    small[0] = 10; small[1] = 10;
    EXPECT_EQ(ScreenCopyFaded(small.data(), uint32_t(small.size() * 2), 0), -1);
    img[0] = 640;
    EXPECT_EQ(ScreenCopyFaded(img.data(), 1000, 0), -1);

    std::vector<uint16_t> frame(320 * 2);
    for (int i = 0; i < 640; i++) frame[i] = uint16_t(i < 320 ? 0xF800 : 0x001F);
    frame[319] = 0x07E0;
    memset(buf, 0, sizeof buf);
    VideoFrameWiden565(frame.data(), 2);
    EXPECT_EQ(buf[0], 0xF800);
    EXPECT_EQ(buf[1], 0xF000);   // the average drops each channel's lowest bit
    EXPECT_EQ(buf[636], 0xF800);
    EXPECT_EQ(buf[637], uint16_t(((0xF800 & 0xF7DE) >> 1) + ((0x07E0 & 0xF7DE) >> 1)));
    EXPECT_EQ(buf[638], 0x07E0);
    EXPECT_EQ(buf[639], 0x07E0 & 0xF7DE);   // the last pixel averages with itself
    EXPECT_EQ(buf[640], 0);                 // odd rows are not written
    EXPECT_EQ(buf[2 * 640], 0x001F);
}
