#include <gtest/gtest.h>

#include <cstring>

#include "defs/buildings.h"
#include "engine/blend.h"
#include "world/fog.h"
#include "world/map.h"

namespace {

void FogWorld(int w, int h, int shown)
{
    MapClearAll();
    MapSetSize(w, h);
    for (int i = 0; i < MAP_CELLS; i++) gMapCells[i].tile = MAP_TILE_FOGGED;
    FogClear();
    gShownSides = shown;
}

int CountedCells(int side)
{
    int n = 0;
    for (int x = 0; x < 256; x++)
        for (int y = 0; y < 256; y++) n += SightCount(x, y, side) ? 1 : 0;
    return n;
}

TEST(FogSight, AddRemoveOverlapAndWrap)
{
    FogWorld(64, 64, 1);
    SightAdd(0, 10, 10, 3);
    EXPECT_EQ(CountedCells(0), 21);
    EXPECT_FALSE(MapCellAt(10, 8).tile & MAP_TILE_FOGGED);
    EXPECT_TRUE(MapCellAt(10, 8).tile & MAP_TILE_EXPLORED);
    EXPECT_EQ(MapCellAt(10, 8).seenBy, 1);
    EXPECT_TRUE(MapCellAt(12, 8).tile & MAP_TILE_FOGGED);  // outside the radius-3 shape

    SightAdd(0, 11, 10, 3);  // overlap
    SightRemove(0, 10, 10, 3);
    EXPECT_FALSE(MapCellAt(11, 10).tile & MAP_TILE_FOGGED);
    EXPECT_TRUE(MapCellAt(8, 10).tile & MAP_TILE_FOGGED);
    SightRemove(0, 11, 10, 3);
    EXPECT_EQ(CountedCells(0), 0);
    EXPECT_EQ(MapCellAt(10, 10).tile & (MAP_TILE_FOGGED | MAP_TILE_EXPLORED), MAP_TILE_FOGGED | MAP_TILE_EXPLORED);
    EXPECT_EQ(SightEverSeen(10, 10), 1);
    EXPECT_EQ(gSightUnderflows, 0);

    // A side that is not shown changes only the counters and the ever-seen mask.
    SightAdd(3, 30, 30, 2);
    EXPECT_EQ(SightCount(30, 30, 3), 1);
    EXPECT_EQ(SightEverSeen(30, 30), 1 << 3);
    EXPECT_TRUE(MapCellAt(30, 30).tile & MAP_TILE_FOGGED);
    EXPECT_EQ(MapCellAt(30, 30).seenBy, 0);

    // Sharing its vision later shows what it has seen and sees.
    gShownSides = 1 | 1 << 3;
    VisionRecompute();
    EXPECT_FALSE(MapCellAt(30, 30).tile & MAP_TILE_FOGGED);
    EXPECT_EQ(MapCellAt(10, 10).tile & (MAP_TILE_FOGGED | MAP_TILE_EXPLORED), MAP_TILE_FOGGED | MAP_TILE_EXPLORED);
    EXPECT_EQ(MapCellAt(50, 50).tile & (MAP_TILE_FOGGED | MAP_TILE_EXPLORED), MAP_TILE_FOGGED);

    // Round the corner of the map.
    SightAdd(0, 0, 0, 2);
    EXPECT_EQ(SightCount(63, 63, 0), 1);
    EXPECT_EQ(SightCount(1, 63, 0), 1);
    EXPECT_EQ(SightCount(63, 1, 0), 1);

    // The radius-9 shape reaches one row further down than up.
    SightAdd(1, 32, 32, 9);
    EXPECT_EQ(SightCount(32, 41, 1), 1);
    EXPECT_EQ(SightCount(32, 23, 1), 0);
    EXPECT_EQ(SightCount(32, 24, 1), 1);

    // A removal without its add leaves the counter at zero and is counted.
    SightRemove(2, 5, 5, 1);
    EXPECT_EQ(SightCount(5, 5, 2), 0);
    EXPECT_EQ(gSightUnderflows, 1);
}

TEST(FogSight, BuildingCountsOnceAndCountersNeverWrap)
{
    FogWorld(128, 128, 1);
    BuildingType& bt = gBuildingTypes[9];
    std::memset(bt.footprint, 1, sizeof bt.footprint);
    // 99 large buildings on one spot and 99 units in the middle of them: far past 255 circles
    // if every footprint cell counted its own.
    for (int i = 0; i < 99; i++) SightAddFootprint(0, 40, 40, 9, 12);
    for (int i = 0; i < 99; i++) SightAdd(0, 45, 45, 12);
    EXPECT_EQ(SightCount(45, 45, 0), 198);
    EXPECT_EQ(SightCount(31, 45, 0), 99);   // only the buildings' union reaches here
    for (int i = 0; i < 99; i++) SightRemoveFootprint(0, 40, 40, 9, 12);
    for (int i = 0; i < 99; i++) SightRemove(0, 45, 45, 12);
    EXPECT_EQ(CountedCells(0), 0);
    EXPECT_EQ(gSightUnderflows, 0);
    EXPECT_TRUE(MapCellAt(45, 45).tile & MAP_TILE_FOGGED);
    EXPECT_TRUE(MapCellAt(45, 45).tile & MAP_TILE_EXPLORED);
    // 300 circles over one cell: the counter stops at 255 instead of wrapping to 44, so the
    // cell stays seen while the first removes come.
    for (int i = 0; i < 300; i++) SightAdd(0, 45, 45, 3);
    EXPECT_EQ(SightCount(45, 45, 0), 255);
    for (int i = 0; i < 100; i++) SightRemove(0, 45, 45, 3);
    EXPECT_EQ(SightCount(45, 45, 0), 155);
    EXPECT_FALSE(MapCellAt(45, 45).tile & MAP_TILE_FOGGED);
    for (int i = 0; i < 200; i++) SightRemove(0, 45, 45, 3);
    EXPECT_EQ(CountedCells(0), 0);
    EXPECT_TRUE(MapCellAt(45, 45).tile & MAP_TILE_FOGGED);
    gSightUnderflows = 0;
    // On a map smaller than the shape, a circle still counts each cell once.
    FogWorld(8, 8, 1);
    SightAdd(0, 4, 4, 12);
    for (int x = 0; x < 8; x++)
        for (int y = 0; y < 8; y++) EXPECT_LE(SightCount(x, y, 0), 1);
    SightRemove(0, 4, 4, 12);
    EXPECT_EQ(CountedCells(0), 0);
}


TEST(FogSight, EdgeShapesFromTheNeighbours)
{
    FogWorld(16, 16, 1);
    uint8_t saved[256];
    std::memcpy(saved, gFogEdgeTable, sizeof saved);
    for (int i = 0; i < 256; i++) gFogEdgeTable[i] = (uint8_t)(i ^ 0x5A);   // one value per pattern
    SightAdd(0, 8, 8, 2);  // explores and unfogs 7..9 x 7..9
    SightRemove(0, 8, 8, 2);
    MapCellAt(8, 8).tile &= (uint16_t)~MAP_TILE_EXPLORED;  // one unexplored hole in the middle
    gFogQueryX = 8; gFogQueryY = 8;
    FogEdgeShape();
    EXPECT_EQ(gFogEdgeExplored, gFogEdgeTable[255]);
    gFogQueryX = 7; gFogQueryY = 7;
    FogEdgeShape();
    EXPECT_EQ(gFogEdgeExplored, 15);
    EXPECT_EQ(gFogEdgeFogged, 15);
    // A seen cell next to fog on its left column only: bits 0, 3 and 5.
    SightAdd(0, 8, 8, 2);
    SightRemove(0, 8, 8, 2);
    for (int y = 7; y <= 9; y++) SightAdd(0, 8, y, 1), SightAdd(0, 9, y, 1);
    gFogQueryX = 8; gFogQueryY = 8;
    FogEdgeShape();
    EXPECT_EQ(gFogEdgeFogged, gFogEdgeTable[1 | 8 | 32]);
    std::memcpy(gFogEdgeTable, saved, sizeof saved);
}

}  // namespace
