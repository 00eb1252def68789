// The computer player's strategy step and its routines.
#include "ai/ai.h"
#include "ai/ai_economy.h"
#include "ai/ai_military.h"
#include "ai/ai_queue.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "objects/create.h"
#include "objects/tables.h"
#include "world/issue_building.h"
#include "world/issue_unit.h"
#include "world/session.h"
#include <cmath>

// The strategy step refreshes what a side knows about itself and the others, chooses its posture,
// and then lets production, economy, repair, the build queue and military planning act on it.
// These counts come first because the development stage, the posture and the base tests read
// classCount. Estimates of the active sides must likewise be rebuilt before the posture compares
// them. A side still waiting to enter spawns its start units and does nothing else in that step.
void AiCountKeyBuildings(int side) {
    if (side < 0 || side >= AI_SIDES) return;
    AiPlayer& p = gAiPlayers[side];
    // Entries 9 and 10 have no key; they are filled by class below and include requests still in
    // the queue, so a planned tower or mine already counts.
    static const int keys[12] = {1, 32, 33, 35, 34, 16, 17, 18, 19, -1, -1, 48};
    for (int i = 0; i < 12; i++) if (keys[i] >= 0) p.classCount[i] = AiCountByKey(side, keys[i]);
    int tower = p.nAlien ? 5 : 25, mine = p.nAlien ? 2 : 22;
    p.classCount[9] = AiCountByClass(side, tower) + AiQueuedClass(side, tower);
    p.classCount[10] = AiCountByClass(side, mine) + AiQueuedClass(side, mine);
}

int AiDevelopmentStage(int side) {
    if (side < 0 || side >= AI_SIDES) return 0;
    const int32_t* c = gAiPlayers[side].classCount;
    // The stage is the first gap in the chain, so losing an early building drops it to 0 even when
    // all later ones stand.
    if (c[5] == 0 || c[1] == 0) return 0;    // keys 16, 32
    if (c[2] == 0 || c[6] == 0) return 1;    // keys 33, 17
    if (c[11] == 0) return 2;                // key 48
    if (c[7] == 0) return 3;                 // key 18
    if (c[8] == 0 || c[3] == 0 || c[4] == 0) return 4;   // keys 19, 35, 34
    return 5;
}

void AiUpdatePosture(int side) {
    if (side < 0 || side >= AI_SIDES) return;
    AiPlayer& p = gAiPlayers[side];
    p.nStage = AiDevelopmentStage(side);
    bool alarm = false;
    // Alarms are used up here: another one must be raised for the posture to be 3 again at the
    // next step.
    for (int i = 0; i < 8; i++)
        if (i != side && p.alarmBy[i]) { alarm = true; p.alarmBy[i] = 0; }
    if (alarm) { p.nPosture = 3; return; }
    int n = gAiPlayerCount < AI_SIDES ? gAiPlayerCount : AI_SIDES;
    // Sides without an active computer player get their counts refreshed here, so that their stage
    // is current as well.
    for (int i = 0; i < n; i++)
        if (!gAiPlayers[i].nActive) {
            AiCountKeyBuildings(i);
            gAiPlayers[i].nStage = AiDevelopmentStage(i);
        }
    int best = -1;
    for (int i = 0; i < n; i++)
        if (i != side && i < SIDES && (gPlayers[i].flags & PLAYER_ACTIVE) &&
            (best < 0 || p.sideEstimate[i].nPower > p.sideEstimate[best].nPower))
            best = i;
    // With no other active side the old posture stays.
    if (best < 0) return;
    const AiSideEstimate& e = p.sideEstimate[best];
    const AiSideEstimate& own = p.sideEstimate[side];
    // Posture 2 needs enough units and enough power: with nAttackOverKill at 150, an opponent of
    // power 200 calls for at least 300. Otherwise reaching the stage goal gives 1.
    if (e.nPower == 0 && e.nBuildings == 0) p.nPosture = 0;
    else if (int64_t(own.nPower) * 100 >= int64_t(e.nPower) * nAttackOverKill &&
             own.nUnits1 + own.nUnits2 >= nMinAttackStr) p.nPosture = 2;
    else if (p.nStage >= p.nStageGoal) p.nPosture = 1;
    else p.nPosture = 0;
}

static void RingStatistics(AiPlayer& p) {
    int64_t spend = 0, income = 0;
    for (int i = 0; i < 32; i++)
        for (int r = 0; r < 4; r++) {
            spend += int64_t(r + 1) * p.spendRing[i][r];
            income += int64_t(r + 1) * p.incomeRing[i][r];
        }
    p.nSpendSum = int32_t(spend);
    p.nIncomeSum = int32_t(income);
    // No income gives a huge ratio instead of a division by zero.
    p.dSpendRatio = p.nIncomeSum == 0 ? 1e13 : double(p.nSpendSum) / double(p.nIncomeSum);
    // Moved on after the sums, so what the queue spends later in this step lands in the next slot.
    p.nRingIndex = (p.nRingIndex + 1) & 31;
}

void AiStrategyStep(int side) {
    if (side < 0 || side >= AI_SIDES || side >= SIDES) return;
    if (!(gPlayers[side].flags & PLAYER_ACTIVE)) return;
    AiPlayer& p = gAiPlayers[side];
    if (p.nEnterPending) {
        AiSpawnStartUnits(side);
        AiEntryAttack(side);
        return;
    }
    // Runs once; nPlaced is set even when no unit could be spawned.
    if (p.nPlaced == 0) {
        int type = FindStartUnitType(p.nAlien ? 2 : 1);
        int u = type > 0 ? SpawnAirUnit(p.nBaseX, (p.nBaseY + 1) & gMapMaskY, type, side, CREATE_LIMIT_SETUP) : 0;
        if (u > 0) UnitCmdGotoDirect(side, u, p.nBaseX, p.nBaseY);
        p.nPlaced = 1;
    }
    RingStatistics(p);
    if (p.classCount[0] != 0) {
        int64_t ext = AiBaseExtent(side, p.nBaseX, p.nBaseY);
        p.nBaseRadius = ext > 0 ? int32_t(std::sqrt(double(ext))) : 0;
    } else {
        // Without a key 1 building there is no extent to measure.
        p.nBaseRadius = 5;
    }
    AiCountKeyBuildings(side);
    for (int i = 0; i < SIDES && i < 8; i++)
        if (gPlayers[i].flags & PLAYER_ACTIVE) AiBuildSideEstimate(i, &p.sideEstimate[i]);
    AiUpdatePosture(side);
    bool based = p.nPlaced && p.classCount[0] != 0;
    if ((p.nStrategy & 2) && based) AiUnitProductionStep(side);
    if ((p.nStrategy & 1) && based) { AiEconomyStep(side); AiRepairStep(side); }
    if (based) PlayerCmdCompleteProjectsDirect(side);
    // The queue runs after production and economy, and even without a base.
    AiProcessBuildQueue(side);
    if ((p.nStrategy & 4) && p.nPlaced) AiMilitaryPlanning(side);
    // A positive relation to itself keeps the side out of its own enemy tests.
    p.relation[side] = 1;
}
