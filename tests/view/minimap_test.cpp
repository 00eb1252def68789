// The minimap's frame and origin per zoom and mode, its cells (explored, out of sight,
// deposits, occupants, the mouse cell), the globe pass, scrolling, and the globe tables.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/display.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "view/globe.h"
#include "view/minimap.h"
#include "view/view.h"
#include "world/map.h"
#include "world/session.h"

namespace {

// Builds a picture in memory: width and height as 16-bit numbers, low byte first, then w x h
// pixels of 16 bits stored the same way. A 128 x 128 picture takes 4 + 32768 bytes.
std::vector<uint8_t> Picture(int w, int h, uint16_t fill) {
    std::vector<uint8_t> b(4 + size_t(w) * h * 2);
    b[0] = uint8_t(w); b[1] = uint8_t(w >> 8); b[2] = uint8_t(h); b[3] = uint8_t(h >> 8);
    for (size_t i = 0; i < size_t(w) * h; i++) { b[4 + 2 * i] = uint8_t(fill); b[5 + 2 * i] = uint8_t(fill >> 8); }
    return b;
}
// Overwrites one pixel of a buffer from Picture. The w passed must be the width the buffer was
// built with, since it sets the row length, and nothing checks x or y. With w = 128, pixel (64,
// 64) starts at byte 4 + (64 x 128 + 64) x 2 = 16516.
void Put(std::vector<uint8_t>& b, int w, int x, int y, uint16_t v) {
    size_t i = 4 + (size_t(y) * w + x) * 2;
    b[i] = uint8_t(v);
    b[i + 1] = uint8_t(v >> 8);
}

// Points the program's panel and tile colour globals at static buffers, so that a test can run the
// real drawing and read the pixels back through Px. TearDown has to undo this, or later tests
// would draw into this panel and with these colours.
struct Minimap : ::testing::Test {
    static uint16_t panel[PANEL_WIDTH * 768];
    static uint16_t tc1[4], tc2[16], tc4[64];
    uint16_t* savedPanel;
    int32_t savedRows, savedW, savedH;
    void SetUp() override {
        savedPanel = gPanelBuffer;
        savedRows = gPanelBufferRows;
        savedW = gScreenWidth;
        savedH = gScreenHeight;
        gPanelBuffer = panel;
        gPanelBufferRows = 768;
        memset(panel, 0, sizeof panel);
        PixSetFormat(565);
        TilesLayout(640, 480);
        gScreenWidth = 640;
        gScreenHeight = 480;
        gTileColours1 = tc1;
        gTileColours2 = tc2;
        gTileColours4 = tc4;
        // Four tiles with 1, 4 and 16 colours each, for zooms 1, 2 and 4. Every entry has its own
        // value, so a pixel tells both the table and the place it came from: tile 2 at zoom 2 owns
        // tc2[8] to tc2[11], 0x0108 to 0x010B, row by row.
        for (int i = 0; i < 4; i++) tc1[i] = 0x1111 * uint16_t(i + 1);
        for (int i = 0; i < 16; i++) tc2[i] = 0x0100 + uint16_t(i);
        for (int i = 0; i < 64; i++) tc4[i] = 0x0200 + uint16_t(i);
        gTileCount = 4;
        gMinimapTileColours = 1;
        memset(gDepositMap, 0, sizeof gDepositMap);
        for (int i = 0; i < 8; i++) gSideColours[i] = uint16_t(0xF000 + i);
        gMouseX = gMouseY = 0;
        // Building without pictures replaces the globe tables an earlier test may have left.
        GlobeBuild(nullptr, 0, false, nullptr, 0, false);
    }
    void TearDown() override {
        gPanelBuffer = savedPanel;
        gPanelBufferRows = savedRows;
        gScreenWidth = savedW;
        gScreenHeight = savedH;
        TilesLayout(savedW, savedH);
        gTileColours1 = gTileColours2 = gTileColours4 = nullptr;
        gTileCount = 0;
        gMinimapZoom = 1;
        memset(gMapCells, 0, sizeof gMapCells);
    }
    // Reads a pixel by its place within the minimap; the panel's rows are PANEL_WIDTH pixels long,
    // not the minimap's width.
    uint16_t Px(int x, int y) { return panel[(MINIMAP_PANEL_Y + y) * PANEL_WIDTH + MINIMAP_PANEL_X + x]; }
    // Replaces the whole of each cell, occupants and units included, and covers the current map
    // size. Call it after MapSetSize and before setting up single cells.
    void ExploreAll(uint16_t tile) {
        for (int x = 0; x < gMapWidth; x++)
            for (int y = 0; y < gMapHeight; y++) MapCellAt(x, y) = {uint16_t(tile | MAP_TILE_EXPLORED), 0, 0, 0, 0};
    }
};
uint16_t Minimap::panel[PANEL_WIDTH * 768];
uint16_t Minimap::tc1[4], Minimap::tc2[16], Minimap::tc4[64];

}  // namespace

TEST_F(Minimap, FrameAndOriginPerZoomAndMode) {
    MapSetSize(128, 128);
    ExploreAll(1);
    // The last two columns, b and c, are how many cells the origin lies left of and above the
    // view's cell. The frame starts one pixel before that cell: at 640 and zoom 2, 24 x 2 - 1 =
    // 47. Its size is the framed cells times the zoom plus 1: 15 x 2 + 1 = 31.
    struct Row { int sw, sh, zoom, fx, fy, fw, fh, b, c; } rows[] = {
        {640, 480, 1, 55, 55, 16, 15, 56, 56},   {640, 480, 2, 47, 47, 31, 29, 24, 24},
        {640, 480, 4, 31, 31, 61, 57, 8, 8},     {800, 576, 1, 53, 54, 21, 18, 54, 55},
        {800, 576, 2, 43, 45, 41, 35, 22, 23},   {800, 576, 4, 23, 27, 81, 69, 6, 7},
        {1024, 768, 1, 49, 51, 28, 24, 50, 52},  {1024, 768, 2, 35, 39, 55, 47, 18, 20},
        {1024, 768, 4, 7, 15, 109, 93, 2, 4},
    };
    for (const Row& r : rows) {
        TilesLayout(r.sw, r.sh);
        gMinimapZoom = r.zoom;
        SetViewCellX(10);
        SetViewCellY(100);
        MinimapViewUpdate();
        EXPECT_EQ(gMinimapFrameX, r.fx) << r.sw << " z" << r.zoom;
        EXPECT_EQ(gMinimapFrameY, r.fy) << r.sw << " z" << r.zoom;
        EXPECT_EQ(gMinimapFrameWidth, r.fw) << r.sw << " z" << r.zoom;
        EXPECT_EQ(gMinimapFrameHeight, r.fh) << r.sw << " z" << r.zoom;
        // The offset counts bytes, with 320 to a row and 2 to a pixel: the first row gives 55 x
        // 320 + 55 x 2 = 17710.
        EXPECT_EQ(gMinimapFrameOffset, r.fy * 320 + r.fx * 2);
        // The view's column 10 lies left of b, so the origin wraps round the map: 10 - 56 + 128 =
        // 82. Row 100 is large enough for every c in the table to need no wrap.
        EXPECT_EQ(gMinimapOriginX, (10 - r.b + 128) % 128);
        EXPECT_EQ(gMinimapOriginY, 100 - r.c);
        EXPECT_EQ(gMinimapFits, r.zoom == 1 ? 1 : 0);
        if (r.zoom > 1) {
            // Two opposite corners carry the frame's colour and the pixel just inside does not, so
            // the frame is an outline and leaves the cells visible.
            EXPECT_EQ(Px(r.fx, r.fy), 0xDEFF);
            EXPECT_EQ(Px(r.fx + r.fw - 1, r.fy + r.fh - 1), 0xDEFF);
            EXPECT_NE(Px(r.fx + 1, r.fy + 1), 0xDEFF);
        }
    }
    // A stored zoom of 3 reads as 1.
    gMinimapZoom = 3;
    RouteScaleMin();
    EXPECT_EQ(gMinimapZoom, 1);
}

TEST_F(Minimap, CellsShowTerrainSightDepositsOccupantsAndTheMouse) {
    MapSetSize(128, 128);
    gMinimapZoom = 2;
    // With the origin at (0, 0) and zoom 2, cell (x, y) covers pixels 2x to 2x + 1 across and 2y
    // to 2y + 1 down. The expectations below rely on this: cell 3 is read at pixel 6.
    SetViewCellX(24);
    SetViewCellY(24);   // origin (0, 0) at 640 x 480
    ExploreAll(2);
    MapCellAt(0, 0).tile = 2;                                      // unexplored, a unit on it: black
    MapCellAt(0, 0).unitHead = uint16_t(3 << 12 | 5);
    MapCellAt(1, 0).tile |= MAP_TILE_FOGGED;                       // out of sight: halved, no unit
    MapCellAt(1, 0).unitHead = uint16_t(3 << 12 | 5);
    MapCellAt(2, 0).occupant = 7;                                  // a building of side 4
    MapCellAt(2, 0).occupantKind = OCCUPANT_BUILDING | 4;
    MapCellAt(3, 0).occupant = 7;                                  // a side of 9: as if empty
    MapCellAt(3, 0).occupantKind = OCCUPANT_BUILDING | 9;
    MapCellAt(4, 0).occupant = 1;                                  // a decoration: terrain
    MapCellAt(4, 0).occupantKind = OCCUPANT_DECORATION;
    MapCellAt(5, 0).tile = 3000 | MAP_TILE_EXPLORED;               // past the tile set: tile 0
    gDepositMap[DepositIndex(8, 0)].words[0] = 1;                  // block of cells 8..11
    gMouseX = 6 * 32 + 5;                                          // the view's column 6 = cell 30
    gMouseY = 5;
    MinimapViewUpdate();
    EXPECT_EQ(gMinimapFits, 0);
    EXPECT_EQ(Px(0, 0), 0);
    EXPECT_EQ(Px(1, 1), 0);
    // Halving a 565 colour shifts all three channels at once; the mask 0x7BEF drops the bits that
    // would fall into the next channel. Here 0x0108 becomes 0x0084.
    EXPECT_EQ(Px(2, 0), (tc2[8] >> 1) & 0x7BEF);
    EXPECT_EQ(Px(3, 1), (tc2[11] >> 1) & 0x7BEF);
    EXPECT_EQ(Px(4, 0), 0xF004);
    EXPECT_EQ(Px(5, 1), 0xF004);
    EXPECT_EQ(Px(6, 0), tc2[8]);
    EXPECT_EQ(Px(8, 0), tc2[8]);
    EXPECT_EQ(Px(10, 0), tc2[0]);
    EXPECT_EQ(Px(16, 0), 0x7BEF);                                  // deposit dots top-left, bottom-right
    EXPECT_EQ(Px(17, 0), tc2[9]);
    EXPECT_EQ(Px(17, 1), 0x7BEF);
    // The mouse at x = 197 is in view column 197 / 32 = 6, so on cell 24 + 6 = 30, and in row 24.
    // From origin (0, 0) that is the block starting at pixel (60, 48).
    int mc = 30 - gMinimapOriginX, mr = 24 - gMinimapOriginY;
    EXPECT_EQ(Px(mc * 2, mr * 2), 0xFFE7);
    EXPECT_EQ(Px(mc * 2 + 1, mr * 2 + 1), 0xFFE7);
    // Tile colours off: the plain colour.
    gMinimapTileColours = 0;
    MinimapViewUpdate();
    EXPECT_EQ(Px(8, 0), gMinimapPlainColour);
    EXPECT_EQ(Px(2, 0), (gMinimapPlainColour >> 1) & 0x7BEF);
}

TEST_F(Minimap, SmallMapIsAGlobeAtTwoAndFramedAtFour) {
    MapSetSize(64, 64);
    ExploreAll(1);
    gDepositMap[DepositIndex(0, 0)].words[0] = 1;
    std::vector<uint8_t> sky = Picture(128, 128, 0x1234);
    std::vector<uint8_t> globe = Picture(128, 128, 900);
    // The tables must be built before the view update, which takes the sky and the shades from
    // them.
    GlobeBuild(sky.data(), uint32_t(sky.size()), false, globe.data(), uint32_t(globe.size()), false);
    gMinimapZoom = 1;                     // raised to 2 for a 64-wide map
    SetViewCellX(0);
    SetViewCellY(0);
    MinimapViewUpdate();
    EXPECT_EQ(gMinimapZoom, 2);
    // 64 cells at zoom 2 fill the 128 pixels exactly, so the whole map shows and no frame is
    // wanted. At zoom 4 it would need 256 pixels, so the frame returns.
    EXPECT_EQ(gMinimapFits, 1);
    EXPECT_EQ(Px(0, 0), 0x1234);          // the sky outside the disc
    EXPECT_EQ(Px(64, 64), tc2[4]);         // tile 1 kept by the shade picture's one value
    // ASSERT ends the test at the first wrong pixel; EXPECT could report thousands.
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) ASSERT_NE(Px(x, y), 0xDEFF) << x << "," << y;
    gMinimapZoom = 4;
    MinimapViewUpdate();
    EXPECT_EQ(gMinimapFits, 0);
    EXPECT_EQ(Px(gMinimapFrameX, gMinimapFrameY), 0xDEFF);
}

TEST_F(Minimap, ScrollByClickDragAndBookmark) {
    MapSetSize(128, 128);
    // A drag moves the view against the mouse by 2 cells per step, divided by the zoom. At zoom 4
    // the result is half a cell, which is dropped and not rounded to -1.
    struct { int zoom, mouseDX, moved; } drags[] = {{1, 1, -2}, {2, 1, -1}, {4, 1, 0}, {1, -3, 6}};
    for (const auto& d : drags) {
        gMinimapZoom = d.zoom;
        SetViewCellX(50);
        SetViewCellY(50);
        gMouseDX = d.mouseDX;
        gMouseDY = 0;
        MinimapScrollTo(1, 0);
        EXPECT_EQ(gViewCellX, 50 + d.moved) << d.zoom << " " << d.mouseDX;
        EXPECT_EQ(gViewCellY, 50);
    }
    gMinimapZoom = 1;
    SetViewCellX(50);
    SetViewCellY(50);
    // The mouse is in screen coordinates, so the view's width and the minimap's place in the panel
    // are added. A click centres the view on the cell under it, hence the middle pixel moves
    // nothing.
    gMouseX = gViewWidth + MINIMAP_PANEL_X + 64;   // the exact centre
    gMouseY = MINIMAP_PANEL_Y + 64;
    MinimapScrollTo(0, 0);
    EXPECT_EQ(gViewCellX, 50);
    EXPECT_EQ(gViewCellY, 50);
    gMouseX += 10;                                  // 10 cells right at zoom 1
    gMouseY -= 4;
    MinimapScrollTo(0, 0);
    EXPECT_EQ(gViewCellX, 60);
    EXPECT_EQ(gViewCellY, 46);
    gCameraBookmarks[3] = {100, 5};
    MinimapScrollTo(2, 3);
    EXPECT_EQ(gViewCellX, 100 - gViewWidth / 64);
    // gViewHeight / 64 is half the view in cells of 32 pixels. Row 5 less that half can fall below
    // 0, and & 127 wraps it on a map of 128 rows: -2 would become 126.
    EXPECT_EQ(gViewCellY, (5 - gViewHeight / 64) & 127);
    MinimapScrollTo(2, 9);                          // no such bookmark
    EXPECT_EQ(gViewCellX, 100 - gViewWidth / 64);
}

TEST(Globe, ShadesAlongTheLowerCentreColumnAndMissingPictures) {
    std::vector<uint8_t> sky = Picture(128, 128, 0x0421);
    std::vector<uint8_t> globe = Picture(128, 128, 0);
    const uint16_t shades[6] = {3, 40, 50, 60, 70, 80};   // 3 reads as 23
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            // Bands of 11 rows, mirrored about row 64, each get one shade. The distance reaches 64
            // at most, and 64 / 11 = 5 is the last entry.
            int d = y >= 64 ? y - 64 : 64 - y;
            Put(globe, 128, x, y, shades[d / 11 < 6 ? d / 11 : 5]);
        }
    GlobeBuild(sky.data(), uint32_t(sky.size()), false, globe.data(), uint32_t(globe.size()), false);
    // Tables are indexed row first. Shades are numbered as they are met going down from the
    // centre, and each sets the next bit in both bytes. The number belongs to the picture's value,
    // so column 10 of row 86 also gets the third one, 0x0404.
    EXPECT_EQ(gGlobeShade[64][64], 0x0101);
    EXPECT_EQ(gGlobeShade[64 + 11][64], 0x0202);
    EXPECT_EQ(gGlobeShade[64 + 22][10], 0x0404);
    EXPECT_EQ(gGlobeShade[64 + 33][64], 0x0808);
    EXPECT_EQ(gGlobeShade[64 + 44][64], 0x1010);
    EXPECT_EQ(gGlobeShade[64 + 55][64], 0x1010);   // a sixth shade: four halvings too
    EXPECT_EQ(gGlobeSky[0][0], 0x0421);
    EXPECT_EQ(gGlobeDiscMask[64][64], 0);
    EXPECT_EQ(gGlobeDiscMask[64][80], 0x40);
    EXPECT_EQ(gGlobeDiscMask[0][0], 0x80);
    // No pictures: the disc, the sky's fill, shades of 0.
    GlobeBuild(nullptr, 0, false, nullptr, 0, false);
    EXPECT_EQ(gGlobeSky[10][10], 0x0077);
    EXPECT_EQ(gGlobeShade[64][64], 0);
    EXPECT_EQ(gGlobeDiscMask[64][10], 0x80);
    // A bad size counts as missing; a small loose shade file is centred.
    std::vector<uint8_t> bad = Picture(128, 128, 1);
    // Only the header changes: the width's bytes become 0x80 0x80, which is negative as a signed
    // 16-bit number, while the buffer keeps its full length.
    bad[1] = 0x80;   // width -32640
    GlobeBuild(bad.data(), uint32_t(bad.size()), true, nullptr, 0, false);
    EXPECT_EQ(gGlobeSky[0][0], 0x0077);
    // Centred in 128 x 128, the picture covers rows and columns 32 to 95. Going down the centre
    // column, 500 is met first and the fill from row 96 second, so the fill gets the second shade.
    std::vector<uint8_t> small = Picture(64, 64, 500);
    GlobeBuild(sky.data(), uint32_t(sky.size()), false, small.data(), uint32_t(small.size()), true);
    EXPECT_EQ(gGlobeShade[64][64], 0x0101);
    EXPECT_EQ(gGlobeShade[10][10], 0x0202);   // outside the centred picture: the 0xFFFF fill
}
