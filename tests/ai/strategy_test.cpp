// The computer player's strategy step: census, development stage and posture.
#include <gtest/gtest.h>
#include <cstring>
#include "ai/ai.h"
#include "ai/ai_params.h"
#include "defs/defs.h"
#include "objects/tables.h"
#include "world/map.h"
#include "world/session.h"

namespace {

class AiStrategy : public ::testing::Test {
protected:
    void SetUp() override {
        DefsClearTables();
        TablesClear();
        gMapWidth = gMapHeight = 64;
        MapSizeDerive();
        AiInitMap();
        AiParamsReset();   // the defaults, not what a battle run before in this process read
        gAiPlayerCount = 2;
        gAiPlayers[0].nActive = gAiPlayers[1].nActive = 1;
        gAiPlayers[0].nStageGoal = 6;
        for (int i = 0; i < 3; i++) gPlayers[i].flags |= PLAYER_ACTIVE;
    }
};

TEST_F(AiStrategy, StageTable) {
    AiPlayer& p = gAiPlayers[0];
    // classCount index of each key: 32 -> 1, 33 -> 2, 35 -> 3, 34 -> 4, 16..19 -> 5..8, 48 -> 11.
    struct C { int zero; int stage; } cases[] = {
        {5, 0}, {1, 0}, {2, 1}, {6, 1}, {11, 2}, {7, 3}, {8, 4}, {3, 4}, {4, 4}, {-1, 5},
    };
    for (const C& c : cases) {
        for (int i = 0; i < 12; i++) p.classCount[i] = 1;
        if (c.zero >= 0) p.classCount[c.zero] = 0;
        EXPECT_EQ(AiDevelopmentStage(0), c.stage) << "index " << c.zero;
    }
}

TEST_F(AiStrategy, PostureFromAlarmAndStrength) {
    AiPlayer& p = gAiPlayers[0];
    for (int i = 0; i < 12; i++) p.classCount[i] = 1;
    // An attack since the last step: defend, whatever the strength; the alarms are cleared.
    p.alarmBy[1] = 3;
    p.alarmBy[5] = 1;
    p.sideEstimate[0].nPower = 1000000;
    AiUpdatePosture(0);
    EXPECT_EQ(p.nPosture, 3);
    for (int i = 0; i < 8; i++) EXPECT_EQ(p.alarmBy[i], 0);
    // An enemy with nothing: build up.
    AiUpdatePosture(0);
    EXPECT_EQ(p.nPosture, 0);
    // Twice as strong (nAttackOverKill 200) with enough units: attack.
    p.sideEstimate[1].nPower = 500000;
    p.sideEstimate[0].nUnits1 = 6;
    p.sideEstimate[0].nUnits2 = 4;
    AiUpdatePosture(0);
    EXPECT_EQ(p.nPosture, 2);
    p.sideEstimate[0].nUnits2 = 3;   // nine units are below nMinAttackStr 10
    AiUpdatePosture(0);
    EXPECT_EQ(p.nPosture, 0) << "stage 5 never reaches the goal of 6: never developed";
    EXPECT_EQ(p.nStage, 5);
    // A beaten side's stale estimate counts for nothing.
    p.sideEstimate[0].nUnits2 = 4;
    gPlayers[1].flags &= ~PLAYER_ACTIVE;
    p.sideEstimate[1].nPower = 900000000;
    gAiPlayerCount = 3;
    p.sideEstimate[2].nPower = 100;
    AiUpdatePosture(0);
    EXPECT_EQ(p.nPosture, 2);
}

}  // namespace
