// A loop fixture shared by the step and frame driver tests: clear tables, every side present,
// and a unit type whose handler logs the order in which units are stepped.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "defs/defs.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"

namespace loopfix {

enum { LOG_STATE = 200, UNIT_TYPE = 9, BUILDING_TYPE = 9 };

inline std::vector<int> gLog;   // side * 1000 + slot, in the order units were stepped

inline void LogHandler() {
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

}  // namespace loopfix

using loopfix::Loop;
using loopfix::gLog;
using loopfix::LOG_STATE;
using loopfix::UNIT_TYPE;
using loopfix::BUILDING_TYPE;
