#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "engine/base.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/pixel.h"
#include "engine/tiles.h"
#include "tools/databuild.h"

DbBytes DbTileSet(int variant);
DbBytes DbFogMasks(bool explored);
DbBytes DbFogEdgeTable();

namespace {

uint8_t* Block(const DbBytes& b)
{
    uint8_t* p = static_cast<uint8_t*>(MemAllocZeroed(b.size(), 1));
    memcpy(p, b.data(), b.size());
    return p;
}

struct Terrain : ::testing::Test {
    static uint16_t screen[640 * 480];
    uint16_t* saved;
    int32_t pitch;
    void SetUp() override {
        saved = gBackBuffer; pitch = gBackBufferPitch;
        gBackBuffer = screen; gBackBufferPitch = 1280;
        TilesLayout(640, 480);
        PixSetFormat(565);
        BlendBuildTables(565);
        DbBytes set = DbTileSet(0);
        gTileSetData = Block(set);
        gTileCount = int32_t((set.size() - 512) / 1024);
        gTilePalette = reinterpret_cast<uint16_t*>(gTileSetData);
        PixShadeTable();
        gFogMasks[0] = Block(DbFogMasks(false));
        gFogMasks[1] = Block(DbFogMasks(true));
        memset(gDirtyTiles, 1, size_t(gTileColumns) * gTileRows);
    }
    void TearDown() override {
        TileSetFree();
        BlendTablesFree();
        gBackBuffer = saved; gBackBufferPitch = pitch;
    }
    uint16_t Px(int row, int col, int x, int y) { return screen[(row * 32 + y) * 640 + col * 32 + x]; }
    uint16_t Plain(int tile, int x, int y) { return gTilePalette[gTileSetData[512 + tile * 1024 + y * 32 + x]]; }
};
uint16_t Terrain::screen[640 * 480];

}  // namespace

TEST_F(Terrain, FogShapesPickThePaint)
{
    TerrainDrawTile(0, 0, 3, 0, 15);    // explored and seen: the plain tile
    TerrainDrawTile(0, 1, 3, 15, 15);   // explored, not seen now: half brightness
    TerrainDrawTile(0, 2, 3, 0, 0);     // unexplored, no explored neighbour: black
    TerrainDrawTile(0, 3, 3, 0, 1);     // explored corner at the top left
    TerrainDrawTile(0, 4, 9999, 0, 15); // a tile the set lacks: tile 0
    TerrainDrawTile(0, 5, -7, 0, 15);   // so is a negative one
    for (int y = 0; y < 32; y += 7)
        for (int x = 0; x < 32; x += 5) {
            ASSERT_EQ(Px(0, 0, x, y), Plain(3, x, y));
            ASSERT_EQ(Px(0, 1, x, y), uint16_t((Plain(3, x, y) & 0xF7DE) >> 1));
            ASSERT_EQ(Px(0, 2, x, y), 0);
            ASSERT_EQ(Px(0, 4, x, y), Plain(0, x, y));
            ASSERT_EQ(Px(0, 5, x, y), Plain(0, x, y));
        }
    EXPECT_EQ(Px(0, 3, 0, 0), gShadeTable[gFogMasks[1][1024 + 0]][gTileSetData[512 + 3 * 1024]]);
    EXPECT_EQ(Px(0, 3, 31, 31), 0);                    // the far corner stays dark
    EXPECT_NE(Px(0, 3, 0, 0), 0);
    EXPECT_EQ(gTileShapeCache[1], 15 << 4 | 15);
    EXPECT_EQ(gTileDrawnMap[3], 1 << 1 | 1);
}

TEST_F(Terrain, OnlyDirtyOrChangedTilesRepaint)
{
    TerrainDrawTile(1, 1, 5, 0, 15);
    uint16_t before = Px(1, 1, 3, 3);
    EXPECT_EQ(gDirtyTiles[gTileColumns + 1], 0);
    // Same shapes, another tile number: left as it was.
    TerrainDrawTile(1, 1, 12, 0, 15);
    EXPECT_EQ(Px(1, 1, 3, 3), before);
    EXPECT_EQ(gTileDrawnMap[gTileColumns + 1], 15 << 1);
    // A shape change repaints; so does the dirty byte.
    TerrainDrawTile(1, 1, 12, 15, 15);
    EXPECT_EQ(Px(1, 1, 3, 3), uint16_t((Plain(12, 3, 3) & 0xF7DE) >> 1));
    ScreenInvalidateAll();
    TerrainDrawTile(1, 1, 12, 15, 15);
    EXPECT_EQ(gTileDrawnMap[gTileColumns + 1], 15 << 1 | 1);
}

TEST_F(Terrain, ViewPassNumbersPanelAndStatusTiles)
{
    static uint16_t panel[160 * 768], status[864 * 32];
    for (int i = 0; i < 160 * 768; i++) panel[i] = uint16_t(i / (32 * 160) * 5 + (i % 160) / 32 + 100);
    for (int i = 0; i < 864 * 32; i++) status[i] = uint16_t(7000 + (i % 864) / 32);
    gPanelBuffer = panel; gPanelBufferRows = 768;
    gStatusBarBuffer = status; gStatusBarCapacity = 864 * 32;
    gTerrainCellFn = [](int c, int r, int* tile, int* vis, int* expl) { *tile = (c + r) % 64; *vis = 0; *expl = 15; };
    TerrainDrawView();
    EXPECT_EQ(Px(2, 3, 10, 10), Plain(5, 10, 10));
    EXPECT_EQ(Px(0, 15, 0, 0), 100);        // panel tile 0 at the right of row 0
    EXPECT_EQ(Px(1, 15, 0, 0), 105);        // panel tiles count on across rows
    EXPECT_EQ(Px(14, 19, 0, 0), 100 + 14 * 5 + 4);   // the status row's panel tiles
    EXPECT_EQ(Px(14, 2, 0, 0), 7002);       // status bar tile 2
    for (int i = 0; i < gTileColumns * gTileRows; i++) ASSERT_EQ(gDirtyTiles[i], 0);
    gTerrainCellFn = nullptr;
    gPanelBuffer = nullptr; gStatusBarBuffer = nullptr;
    gPanelBufferRows = 0; gStatusBarCapacity = 0;
}

TEST(TerrainEdges, TableGivesCornerShapes)
{
    DbBytes t = DbFogEdgeTable();
    ASSERT_EQ(t.size(), 256u);
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[1], 1);          // the top-left neighbour lights the top-left corner
    EXPECT_EQ(t[128], 8);
    EXPECT_EQ(t[2], 1 | 2);      // the one above lights both top corners
    for (uint8_t v : t) EXPECT_LE(v, 15);
    DbBytes m = DbFogMasks(true);
    ASSERT_EQ(m.size(), 16u * 1024);
    for (uint8_t v : m) ASSERT_LE(v, 31);
}
