// The frame driver: the step lengths of single-player and network games.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "defs/defs.h"
#include "objects/tables.h"
#include "view/frame.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"
#include "tests/support/loop_fixture.h"
#include "tests/support/packed_value.h"

namespace {

TEST_F(Loop, SinglePlayerRunsOneStepPerFrame) {
    gTimeAccum = 6.0;              // a 3 s frame at speed 2.0
    GameRunTicks();
    EXPECT_DOUBLE_EQ(gStepTime, 6.0);
    EXPECT_DOUBLE_EQ(gGameTime, 6.0);
    EXPECT_EQ(Val(gPopulation[0].levelClock), 5.0);   // one population pass, its stamp by 5.0
    GameRunTicks();                               // nothing new: no step
    EXPECT_DOUBLE_EQ(gGameTime, 6.0);
    gTimeAccum = 6.0 + 3600.0;                    // a machine that slept
    GameRunTicks();
    EXPECT_DOUBLE_EQ(gGameTime, 6.0 + gMaxSinglePlayerStep);
}

TEST_F(Loop, NetworkRunsFixedStepsAndCarriesTheRest) {
    gGameType = GAME_NET;
    Put(0, 1);
    gTimeAccum = 0.35;
    int64_t before = gStepsRun;
    GameRunTicks();
    EXPECT_EQ(gStepsRun - before, 3);
    EXPECT_NEAR(gGameTime, 0.3, 1e-12);
    EXPECT_NEAR(gTimeAccum - gGameTime, 0.05, 1e-12);
    EXPECT_EQ(gLog.size(), 3u);
    gGameType = GAME_CAMPAIGN;
}

}  // namespace
