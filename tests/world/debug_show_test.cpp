// The order executor's debug actions: the random one draws exactly one number of stream 0
// into the line and shows nothing; the transit one changes no table.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/fast.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "world/debug_show.h"
#include "world/digest.h"
#include "world/loop.h"

namespace {

TEST(DebugShow, RandomTakesOneDrawOfTheGameStreamAndTransitsChangeNothing) {
    TablesClear();
    gGameTime = 12.5;
    RandomSeed(0x1234);
    RandomGame(100);
    const uint16_t afterOne = gRandomSeeds[0];
    RandomSeed(0x1234);
    const int expected = RandomGame(100);
    RandomSeed(0x1234);
    const uint16_t other = gRandomSeeds[1];
    gExecDebugLine[0] = 0;
    DebugShowRandom();
    EXPECT_EQ(gRandomSeeds[0], afterOne);                 // one draw, like every peer
    EXPECT_EQ(gRandomSeeds[1], other);                    // not the sound stream
    char line[64];
    snprintf(line, sizeof line, "random 12.50  %d", expected);
    EXPECT_STREQ(gExecDebugLine, line);

    gTransits[2][3].carrierType = 40;
    gTransits[2][3].people = 7;
    const uint64_t before = WorldDigest();
    EXPECT_EQ(DebugShowTransits(2), 1);
    for (int side : {-1, 8, 1000}) EXPECT_EQ(DebugShowTransits(side), 0);
    EXPECT_EQ(WorldDigest(), before);
    EXPECT_EQ(gRandomSeeds[0], afterOne);
}

}  // namespace
