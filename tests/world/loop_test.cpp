// Game loop: the fixed order of work in a step, the periodic economy passes and the game
// speed. The step lengths of single-player and network games are the frame driver's
// (tests/view/frame_test.cpp).
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "defs/defs.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"
#include "tests/support/loop_fixture.h"
#include "tests/support/packed_value.h"

namespace {

TEST_F(Loop, StepWalksSidesUpwardThenSlotsUpward) {
    Put(3, 40); Put(0, 7); Put(3, 2); Put(6, 99); Put(0, 1);
    gPlayers[5].flags = PLAYER_PRESENT;          // inactive: skipped entirely
    Unit& skipped = Put(5, 1);
    gBuildings[2][5].type = BUILDING_TYPE;
    gBuildings[2][5].hitPoints = 5;
    BuildingHeaderSlots(2) = 1;
    Step(0.5);
    const std::vector<int> want = {1, 7, 3002, 3040, 6099};
    EXPECT_EQ(gLog, want);
    EXPECT_EQ(Val(skipped.stepTime), 0.0);
    EXPECT_EQ(Val(gBuildings[2][5].stepTime), 0.5);
}

TEST_F(Loop, WalkCountsOccupiedSlotsNotLiveOnes) {
    Put(1, 3, 0.0);                // dying: hit points 0, slot still in use
    Put(1, 8);
    UnitHeaderLive(1) = 1;         // the live count leaves the dying one out
    Step(0.1);
    EXPECT_EQ(gLog, (std::vector<int>{1003, 1008}));
}

TEST_F(Loop, OrdersRunBeforeTheUnitsOfTheSameStep) {
    Unit& u = Put(4, 12);
    u.state = 1;
    gUnitTypes[UNIT_TYPE].defaultCode = 1;   // standing units do not log
    OrderParamsClear();
    OrderQueueAdd(12, 0x84, 5, LOG_STATE);
    Step(0.1);
    EXPECT_EQ(gLog, (std::vector<int>{4012}));
    EXPECT_EQ(gOrderCount, 0);
}

TEST_F(Loop, TransitStampAdvancesPerWholeSecond) {
    Step(3.5);
    EXPECT_DOUBLE_EQ(Val(gPlayers[0].transitClock), 3.0);
    SessionSetLive(0);             // a planet being set up: no transit passes
    Step(2.0);
    EXPECT_DOUBLE_EQ(Val(gPlayers[0].transitClock), 3.0);
}

TEST_F(Loop, GatheredValuesComeIntoForceNextStep) {
    gPlayerLimits[2].contributions[1] = 7;
    gPopulation[2].capacityGathered = 30;
    gStorageLimits[2].gathered[4] = 500;
    gPowerBalance[2].supplied = 3;
    gPowerBalance[2].demanded = 7;
    Step(0.1);
    EXPECT_EQ(Val(gPlayerLimits[2].capacity[1]), 7);
    EXPECT_EQ(Val(gPlayerLimits[2].contributions[1]), 0);
    EXPECT_EQ(Val(gPopulation[2].capacity), 30);
    EXPECT_EQ(Val(gStorageLimits[2].limits[4]), 500);
    EXPECT_DOUBLE_EQ(Val(gPowerBalance[2].ratio), 0.5);
    EXPECT_EQ(Val(gPowerBalance[2].supplied), 0);
}

TEST_F(Loop, ResourceCheckTrimsStockAboveTheLimit) {
    gResourceStocks[1].amount[2] = 1000;
    gStorageLimits[1].gathered[2] = 500;
    gStorageLimits[1].checkTime = 0;
    Step(5.0);
    EXPECT_EQ(Val(gResourceStocks[1].amount[2]), 950);
}

TEST_F(Loop, GameSpeedStepsAndLimits) {
    for (int s = 0; s < 8; s++) { gPlayers[s].flags = 0; gSideSpeeds[s] = 1.0; }
    GameSpeedUpdate();
    EXPECT_DOUBLE_EQ(gGameSpeed, 1.0);            // no active human side
    gPlayers[2].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
    const double up[] = {1.2, 1.44, 1.728, 2.0736, 2.0736};
    for (double want : up) { GameSpeedUp(2); EXPECT_NEAR(gGameSpeed, want, 1e-12); }
    for (int i = 0; i < 20; i++) GameSpeedDown(2);
    EXPECT_GT(gSideSpeeds[2], 0.2);
    EXPECT_LE(gSideSpeeds[2], 0.25);
    gPlayers[3].flags = gPlayers[2].flags;
    gSideSpeeds[3] = 2.0;
    GameSpeedUpdate();
    EXPECT_NEAR(gGameSpeed, gSideSpeeds[2] * 2.0, 1e-12);
    for (int s = 0; s < 8; s++) gSideSpeeds[s] = 1.0;
    gGameSpeed = 1.0;
}

}  // namespace
