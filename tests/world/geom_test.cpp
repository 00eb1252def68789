// Wrapping geometry: deltas and distances the short way round, direction codes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "world/geom.h"
#include "world/map.h"

namespace {

// A map size in cells, two points and the signed step expected from the first to the second. A
// difference over half the ring loses one ring: in the first 64 x 256 row, 40 exceeds 32 and gives
// 40 - 64 = -24, and 200 exceeds 128 and gives 200 - 256 = -56.
struct RingCase { int w, h, x1, y1, x2, y2, dx, dy; };

TEST(GeomWrap, DeltasTakeTheShortWayRound) {
    const RingCase cases[] = {
        {128, 128, 10, 0, 100, 0, -38, 0},     // across the edge
        {128, 128, 0, 0, 64, 0, 64, 0},        // the tie keeps the direct way
        {128, 128, 64, 0, 0, 0, -64, 0},
        {128, 128, 5, 5, 5, 5, 0, 0},
        {128, 64, 120, 60, 3, 2, 11, 6},       // non-square: each axis on its own ring
        {128, 64, 3, 2, 120, 60, -11, -6},
        {64, 256, 0, 0, 40, 200, -24, -56},
        {64, 256, 0, 0, 20, 100, 20, 100},
        {256, 256, 255, 255, 0, 0, 1, 1},
    };
    // The size is set before the calls because the expected deltas depend on it. MapWrapDelta
    // returns dy as well as storing it, and the distance is the sum of both absolute deltas, not
    // the straight line.
    for (const RingCase& c : cases) {
        MapSetSize(c.w, c.h);
        int dx = 0, dy = 0;
        EXPECT_EQ(MapWrapDelta(c.x1, c.y1, c.x2, c.y2, &dx, &dy), c.dy);
        EXPECT_EQ(dx, c.dx) << c.w << "x" << c.h << " from " << c.x1 << "," << c.y1;
        EXPECT_EQ(dy, c.dy);
        EXPECT_EQ(MapWrapDx(c.x1, 0, c.x2, 0), c.dx);
        EXPECT_EQ(MapWrapDy(0, c.y1, 0, c.y2), c.dy);
        EXPECT_EQ(MapDistance(c.x1, c.y1, c.x2, c.y2), std::abs(c.dx) + std::abs(c.dy));
    }
    MapSetSize(128, 128);
    EXPECT_EQ(MapDistance(0, 0, 127, 127), 2);
}

TEST(GeomWrap, PixelDeltasUseThePixelRing) {
    MapSetSize(8, 16);   // 256 x 512 pixels
    int32_t dx, dy;
    // In x, 250 - 10 = 240 is over half of 256, so 240 - 256 = -16. In y, 20 - 500 = -480 is
    // beyond half of 512, so -480 + 512 = 32.
    MapWrapDeltaPixels(10, 500, 250, 20, &dx, &dy);
    EXPECT_EQ(dx, -16);
    EXPECT_EQ(dy, 32);
    double fx, fy;
    MapWrapDeltaPixelsF(10, 500, 250, 20, &fx, &fy);
    EXPECT_EQ(fx, -16.0);
    EXPECT_EQ(fy, 32.0);
    EXPECT_EQ(MapWrapDyPixels(0, 500, 0, 20), 32);
    EXPECT_DOUBLE_EQ(DistanceEuclid(0, 0, 300000, 400000), 500000.0);   // never wraps
}

struct DirCase { int w, x1, y1, x2, y2, code; };

// The 24 codes split a full turn into steps of 15 degrees, so a quarter turn adds 6: +y is 1, the
// diagonal towards -x is 4, -x is 7.
TEST(GeomDirection, CodesRunClockwiseFromPlusY) {
    const DirCase cases[] = {
        {256, 100, 100, 100, 200, 1},
        {256, 100, 100, 0, 100, 7},
        {256, 100, 100, 100, 0, 13},
        {256, 100, 100, 200, 100, 19},
        {256, 100, 100, 0, 200, 4},
        {256, 100, 100, 200, 0, 16},
        {256, 100, 100, 200, 200, 22},
        {256, 100, 100, 0, 0, 10},
        {8, 10, 100, 250, 100, 7},      // 256 pixels wide: the short way is -x
        {8, 250, 100, 10, 100, 19},
    };
    for (const DirCase& c : cases) {
        MapSetSize(c.w, 256);
        EXPECT_EQ(DirectionTo(c.x1, c.y1, c.x2, c.y2), c.code)
            << c.x1 << "," << c.y1 << " -> " << c.x2 << "," << c.y2;
    }
    MapSetSize(256, 256);
    EXPECT_EQ(DirectionTo(5, 5, 5, 5), 1);          // equal points: a fixed code
    EXPECT_EQ(DirectionTo128(5, 5, 5, 5), 1);
    EXPECT_EQ(DirectionTo128(100, 100, 100, 200), 1);
    EXPECT_EQ(DirectionTo128(100, 100, 0, 100), 33);
    EXPECT_EQ(DirectionTo128(100, 100, 100, 0), 65);
    EXPECT_EQ(DirectionToCell(0, 0, 0, 1), 1);
    EXPECT_EQ(DirectionToCell(0, 0, -1, 0), 7);
    EXPECT_EQ(DirectionToCell(0, 0, 100, 0), 19);   // no wrapping for cell codes
    // Every code comes out somewhere on a full turn, and only 1..24.
    int seen[25] = {0};
    // The angle starts at +y and turns towards -x, the order of the codes. The ASSERTs stand
    // before seen[c] so that a bad code ends the test instead of writing outside the array.
    for (int a = 0; a < 360; a++) {
        double r = a * 3.14159265358979 / 180.0;
        int c = DirectionTo(1000, 1000, 1000 - int(400 * std::sin(r)), 1000 + int(400 * std::cos(r)));
        ASSERT_GE(c, 1);
        ASSERT_LE(c, 24);
        seen[c]++;
    }
    for (int c = 1; c <= 24; c++) EXPECT_GT(seen[c], 0) << c;
}

}  // namespace
