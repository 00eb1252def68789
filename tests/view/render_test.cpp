// The renderer's pieces: the bar sprite's bytes, the hover list's bounds and the drag
// rectangle the short way over the map's wrap.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/sprites.h"
#include "engine/tiles.h"
#include "engine/display.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/map.h"

namespace {

// A sprite whose header says it is w x h (the bar reads the header alone).
void FrameSprite(int n, uint32_t at, int w, int h) {
    RleSpriteHeader hdr = {uint16_t(w), uint16_t(h), 0, 0, uint16_t(w), uint16_t(h), 0};
    memcpy(gSpritePixels + at, &hdr, sizeof hdr);
    gSpritePixels[at + sizeof hdr] = 255;
    gSpriteOffsets[n] = at;
}

std::vector<uint8_t> Bar() {
    int32_t n = 0;
    const uint8_t* p = BarSpriteBytes(&n);
    return std::vector<uint8_t>(p, p + n);
}

}  // namespace

TEST(Render, BarSpriteRunsRowsAndBounds) {
    SpritePoolsAlloc(4096, 1024);
    FrameSprite(300, 16, 42, 7);     // 40 pixels of bar
    FrameSprite(301, 64, 2, 7);      // too narrow for a bar
    FrameSprite(302, 128, 400, 7);   // wider than the buffer's rows allow three times over
    struct { int frame, percent, fill; } rows[] = {{300, 100, 40}, {300, 150, 40}, {300, 1, 1},
                                                   {300, 0, 1}, {300, 50, 20}};
    for (const auto& r : rows) {
        BarSpriteBuild(r.frame, 3, r.percent, 0xF800);
        std::vector<uint8_t> b = Bar();
        ASSERT_GE(b.size(), 15u) << r.percent;
        uint16_t w, h;
        memcpy(&w, &b[0], 2);
        memcpy(&h, &b[2], 2);
        EXPECT_EQ(w, 40);
        EXPECT_EQ(h, 3);
        // Each row: skip one pixel, runs of at most 31, the row end.
        std::vector<uint8_t> row = {1};
        for (int left = r.fill; left > 0; left -= 31) {
            int n = left > 31 ? 31 : left;
            row.push_back(uint8_t(32 + n));
            row.insert(row.end(), size_t(n), 0);
        }
        row.push_back(254);
        std::vector<uint8_t> want(b.begin(), b.begin() + 14);
        for (int i = 0; i < 3; i++) want.insert(want.end(), row.begin(), row.end());
        want.push_back(255);
        EXPECT_EQ(b, want) << r.percent;
    }
    BarSpriteBuild(301, 3, 100, 0xF800);
    EXPECT_TRUE(Bar().empty());
    BarSpriteBuild(302, 3, 100, 0xF800);
    std::vector<uint8_t> wide = Bar();
    EXPECT_LE(wide.size(), 1056u);
    EXPECT_EQ(wide.back(), 255);
    BarSpriteBuild(-5, 3, 100, 0xF800);
    EXPECT_TRUE(Bar().empty());
}

TEST(Render, HoverListKeepsTenLiveObjects) {
    TablesClear();
    gHoverCount = 0;
    for (int i = 1; i <= 12; i++) gUnits[2][i].hitPoints = i == 5 ? 0.0 : 10.0;
    for (int i = 1; i <= 12; i++) HoverListAdd(uint16_t(2 | 0x80), i);
    EXPECT_EQ(gHoverCount, HOVER_MAX);
    for (int i = 0; i < HOVER_MAX; i++) EXPECT_NE(gHoverList[i].index, 5);   // no hit points: never hovered
    EXPECT_EQ(gHoverList[9].index, 11);                                      // the 11th live one is dropped
    gHoverCount = 0;
    gBuildings[3][7].hitPoints = 0.0;
    HoverListAdd(uint16_t(3 | 0x40), 7);
    HoverListAdd(uint16_t(9 | 0x40), 7);   // no side 9
    HoverListAdd(uint16_t(3 | 0x40), 400);
    EXPECT_EQ(gHoverCount, 0);
    TablesClear();
}

TEST(Render, DragRectangleGoesTheShortWayOverTheEdge) {
    MapSetSize(64, 64);
    int sw = gScreenWidth, sh = gScreenHeight;
    gScreenWidth = 640;
    gScreenHeight = 480;
    TilesLayout(640, 480);
    SetViewCellX(60);
    SetViewCellY(0);
    // From near the right edge of the map to just past it: 60 pixels wide on the screen.
    gViewMouseState.pressX = 63 * 32 + 10;
    gViewMouseState.pressY = 40;
    gViewMouseState.x = 38;
    gViewMouseState.y = 100;
    DrawDragRectangle();
    EXPECT_EQ(gSelBoxLeft, 3 * 32 + 10);
    EXPECT_EQ(gSelBoxRight, 4 * 32 + 38);
    EXPECT_EQ(gSelBoxTop, 40);
    EXPECT_EQ(gSelBoxBottom, 100);
    // The other way round gives the same box.
    std::swap(gViewMouseState.pressX, gViewMouseState.x);
    std::swap(gViewMouseState.pressY, gViewMouseState.y);
    DrawDragRectangle();
    EXPECT_EQ(gSelBoxLeft, 3 * 32 + 10);
    EXPECT_EQ(gSelBoxRight, 4 * 32 + 38);
    gScreenWidth = sw;
    gScreenHeight = sh;
    TilesLayout(sw, sh);
}
