/*
 * Stamps discs from the shared circle table on a 16 by 16 grid, then checks their cell counts and
 * that clearing empties it.
 */
#include <gtest/gtest.h>
#include <vector>
#include "ai/ai.h"
#include "engine/fast.h"

TEST(FastGrid, CircleMarksAndClears)
{
    AiBuildCircleTable();
    std::vector<uint8_t> g(256 * 256, 0), z(256 * 256, 0);
    const uint8_t mask[1] = {1};
    GridMarkCircle(g.data(), 16, 16, 0, 0, 1);
    EXPECT_EQ(g[0], 0x40);
    // Offset -1 wraps at the map size 16, not at the row stride 256.
    EXPECT_EQ(g[15 * 256], 0x40);
    EXPECT_EQ(g[15], 0x40);
    EXPECT_EQ(GridShapeFree(g.data(), 16, 16, mask, 1, 1, 1, 0), 0);
    EXPECT_EQ(GridShapeAllowed(g.data(), 16, 16, mask, 1, 1, 5, 5), 0);
    int marked = 0;
    for (uint8_t v : g) marked += v == 0x40;
    EXPECT_EQ(marked, 5);
    GridMarkCircle(g.data(), 16, 16, 8, 8, 2);
    marked = 0;
    for (uint8_t v : g) marked += v == 0x40;
    // The second disc spans 6 to 10, clear of the first, so the counts add up.
    EXPECT_EQ(marked, 5 + 13);
    GridClearMarks(g.data(), 16, 16);
    EXPECT_EQ(g, z);
}
