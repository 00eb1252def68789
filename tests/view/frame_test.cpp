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
#include "tests/support/packed_value.h"

namespace {

enum { LOG_STATE = 200, UNIT_TYPE = 9, BUILDING_TYPE = 9 };

std::vector<int> gLog;   // side * 1000 + slot, in the order units were stepped

void LogHandler() {
    gLog.push_back(gTickSide * 1000 + gTickSlot);
    gStepBudget = 0.0;
}

class Loop : public ::testing::Test {
protected:
    void SetUp() override {
        TablesClear();
        OrderQueuesClear();
        MapSetSize(64, 64);
        gGameTime = gTimeAccum = 0;
        LoopEconomyReset();
        gGameType = GAME_CAMPAIGN;
        SessionSetLive(1);
        for (int s = 0; s < 8; s++) { gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE; gPlayers[s].transitClock = 0; }
        memset(&gUnitTypes[UNIT_TYPE], 0, sizeof(UnitType));
        gUnitTypes[UNIT_TYPE].typeClass = 3;
        gUnitTypes[UNIT_TYPE].defaultCode = LOG_STATE;
        gUnitStateHandlers[LOG_STATE] = LogHandler;
        gLog.clear();
    }
    void TearDown() override { gUnitStateHandlers[LOG_STATE] = nullptr; }
    static Unit& Put(int side, int slot, double hp = 10) {
        Unit& u = gUnits[side][slot];
        u.type = UNIT_TYPE;
        u.hitPoints = hp;
        u.state = LOG_STATE;
        u.step = UNIT_STEP_REST;
        UnitHeaderSlots(side)++;
        return u;
    }
    static void Step(double dt) {
        gStepTime = dt;
        gGameTime += dt;
        GameTick();
    }
};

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
