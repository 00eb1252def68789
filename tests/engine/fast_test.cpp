/*
 * Pins the random draws, the 16-bit pixel fills and the grid helpers to exact results. Seeds live
 * in shared gRandomSeeds slots, so a check seeds its slot first and then depends on the order of
 * draws. The grids keep 256 bytes per row whatever the active size, and cells beyond the shape or
 * area are read back to catch overruns.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "engine/fast.h"

TEST(FastRandom, FirstSeedsAndCycle)
{
    // From seed 0, 0x9248 rotated right by three bits gives 0x1249; then 0x1249 + 0x9248 = 0xA491
    // gives 0x3492.
    RandSetSeed(5, 0);
    const int want[4] = {0x1249, 0x3492, 0x58DB, 0x7D64};
    for (int v : want) EXPECT_EQ(RandNext(5), v);

    RandSetSeed(5, 0);
    int steps = 0, ffff = 0;
    // The bound of 70000 exceeds the 65536 possible seeds, so the loop ends even if the seed never
    // returns to 0.
    do {
        int s = RandNext(5);
        steps++;
        if (s == 0xFFFF) ffff++;
    } while (gRandomSeeds[5] != 0 && steps < 70000);
    EXPECT_EQ(steps, 63331);
    EXPECT_EQ(ffff, 1);
}

TEST(FastRandom, RangeEndsAndTableSafeDraws)
{
    // The seed before 0xFFFF: x with ror3(x + 0x9248) == 0xFFFF.
    int before = (0xFFFF - 0x9248) & 0xFFFF;
    RandSetSeed(3, before);
    EXPECT_EQ(RandRange(3, 0, 10), 10);
    RandSetSeed(3, before);
    EXPECT_EQ(RandUnit(3), 1.0);
    // Wide ranges need a 64-bit product.
    RandSetSeed(3, before);
    EXPECT_EQ(RandRange(3, -100000, 100000), 100000);

    RandomSeed(before);
    // The draw 0xFFFF reaches the inclusive top of RandRange, but RandomGame(7) must stop at 6 to
    // serve as an index.
    EXPECT_EQ(RandomGame(7), 6);
    RandomSeedOther(before);
    EXPECT_EQ(RandomOther(3), 2);
    EXPECT_EQ(gRandomSeeds[0], 0xFFFF);
    RandomSeed(0);
    EXPECT_EQ(RandomGame(0), 0);
    for (int i = 0; i < 70000; i++) { int v = RandomGame(5); ASSERT_TRUE(v >= 0 && v < 5); }
    RandSetSeed(0, 0x12345);
    EXPECT_EQ(gRandomSeeds[0], 0x2345);
}

TEST(FastFill, OddAndEvenCounts)
{
    uint16_t buf[9];
    for (int n : {0, 1, 4, 7}) {
        for (auto& v : buf) v = 0xAAAA;
        PixFill16(buf + 1, n, 0x1234);
        EXPECT_EQ(buf[0], 0xAAAA);
        for (int i = 0; i < n; i++) EXPECT_EQ(buf[1 + i], 0x1234);
        EXPECT_EQ(buf[1 + n], 0xAAAA);
    }
    uint16_t src[5] = {1, 2, 3, 4, 5}, dst[5] = {};
    PixCopy16(dst, src, 5);
    EXPECT_EQ(0, memcmp(src, dst, sizeof src));
}

TEST(FastGrid, StampWrapsAtFarCorner)
{
    std::vector<uint8_t> g(256 * 256, 0xC1);
    const uint8_t mask[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    // The first coordinate wraps from 63 to 0 and the second from 31 to 0; the cell's high bits
    // survive, so 0xC1 becomes 0xC5.
    GridStampShape(g.data(), 64, 32, mask, 3, 3, 63, 31, 5);
    for (int a : {63, 0, 1})
        for (int b : {31, 0, 1}) EXPECT_EQ(g[a * 256 + b], 0xC5) << a << "," << b;
    EXPECT_EQ(g[2 * 256 + 2], 0xC1);
    EXPECT_EQ(GridShapeMatches(g.data(), 64, 32, mask, 3, 3, 63, 31, 0xC5), 1);
    EXPECT_EQ(GridShapeMatches(g.data(), 64, 32, mask, 3, 3, 62, 31, 0xC5), 0);
    EXPECT_EQ(GridShapeFree(g.data(), 64, 32, mask, 3, 3, 63, 31), 0);   // level 5 > 3
}

TEST(FastGrid, BordersGrowADiamond)
{
    std::vector<uint8_t> g(256 * 256, 0);
    g[10 * 256 + 10] = 4;
    // A pass must not build on cells it has just marked: two passes reach distance 2 and no
    // further.
    GridMarkBorders(g.data(), 32, 32, 4, 4);
    GridMarkBorders(g.data(), 32, 32, 4, 4);
    for (int a = 0; a < 32; a++)
        for (int b = 0; b < 32; b++) {
            int d = abs(a - 10) + abs(b - 10);
            EXPECT_EQ(g[a * 256 + b], d <= 2 ? 4 : 0) << a << "," << b;
        }
    GridFillBelow(g.data(), 32, 32, 3, 9);
    EXPECT_EQ(g[0], 9);
    EXPECT_EQ(g[10 * 256 + 10], 4);
    EXPECT_EQ(g[40], 0);   // outside the area
}

