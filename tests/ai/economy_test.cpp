// The computer player's economy on small hand-made sides: the opening list, people and their
// reserve, docks by unit counts, the mine review, power relays and unit production.
#include <gtest/gtest.h>
#include <cstring>
#include "ai/ai.h"
#include "ai/ai_params.h"
#include "ai/ai_economy.h"
#include "ai/ai_queue.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/research.h"
#include "defs/units.h"
#include "objects/buildings.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/orders.h"

namespace {

enum { BASE = 1, HOUSE, POWER, MINE, TRAIN, DOCK32, K48, RELAY, WORK, TYPES };
enum { INF = 1, TANK = 2 };

class AiEconomy : public ::testing::Test {
protected:
    void SetUp() override {
        DefsClearTables();
        TablesClear();
        BuildingTablesClear();
        ResearchStatesClear();
        memset(gMapCells, 0, sizeof gMapCells);
        memset(gPassability, 1, sizeof gPassability);
        memset(gDepositMap, 0, sizeof gDepositMap);
        memset(gPopulation, 0, sizeof gPopulation);
        memset(gPlayerLimits, 0, sizeof gPlayerLimits);
        gMapWidth = gMapHeight = 256;
        MapSizeDerive();
        OrderQueuesClear();
        const int cls[TYPES] = {0, 6, 4, 3, 2, 1, 8, 11, 15, 14};
        gBuildingTypeCount = TYPES;
        for (int t = 1; t < TYPES; t++) {
            BuildingType& b = gBuildingTypes[t];
            b.typeClass = uint8_t(cls[t]);
            b.sizeA = b.sizeB = 2;
            for (int i = 0; i < 2; i++) for (int j = 0; j < 2; j++) b.footprint[i][j] = 1;
            b.maxHitPoints = 100;
            b.hitPointsStep = 10;
        }
        for (int k = 0; k < 4; k++) {
            gBuildingTypes[MINE].mineKinds[k] = k + 1;
            gBuildingTypes[MINE].mineAmounts[k] = 100;
        }
        gBuildingTypes[TRAIN].productionTimes[INF] = 5;
        gBuildingTypes[TRAIN].productionTimes[TANK] = 5;
        gBuildingTypes[K48].usesPeople = 1;
        gBuildingTypes[K48].human = 10;
        gBuildingTypes[WORK].usesPeople = 1;
        gBuildingTypes[WORK].human = 100;
        gUnitTypeCount = 3;
        gUnitTypes[INF].aiUnit = 1;
        gUnitTypes[TANK].aiUnit = 2;
        gUnitTypes[TANK].aiLevel = 3;
        AiInitMap();
        // The defaults: the set-up reads the scripts of whatever banks a battle run earlier in
        // this process left open.
        AiParamsReset();
        gAiPlayerCount = 1;
        AiPlayer& p = gAiPlayers[0];
        p.nActive = 1;
        p.nAlien = 1;
        p.nBaseX = p.nBaseY = 20;
        const int ids[][2] = {{0, BASE}, {1, HOUSE}, {2, POWER}, {6, MINE}, {13, TRAIN},
                              {20, DOCK32}, {5, K48}, {12, RELAY}};
        for (int e = 0; e < AI_TYPE_IDS; e++) p.typeIds[e] = -1;
        for (auto& r : ids) p.typeIds[r[0]] = r[1];
    }
    static int Add(int type, int x, int y, int activity = 1) {
        for (int b = 1; b < SIDE_SLOTS; b++) {
            Building& bd = gBuildings[0][b];
            if (bd.type) continue;
            bd.type = uint16_t(type);
            bd.cellX = uint8_t(x);
            bd.cellY = uint8_t(y);
            bd.hitPoints = 100;
            bd.activity = uint16_t(activity);
            bd.flags = 3;
            return b;
        }
        return 0;
    }
    // Research node n makes an object of that kind available to side 0.
    static void Enable(int n, int kind, int object) {
        gResearchNodes[n].kind = uint8_t(kind);
        gResearchNodes[n].enabled = uint16_t(object);
        gResearchStates[0][n].available = 1;
    }
    static int Orders(int code, int target = -1, int* param = nullptr, int index = 1) {
        int n = 0;
        for (int i = 0; i < gOrderCount; i++)
            if (gOrderQueue[i].codeA == code && (target < 0 || gOrderQueue[i].target == target)) {
                n++;
                if (param) *param = gOrderQueue[i].params[index];
            }
        return n;
    }
    static int Queued(int type) {
        int n = 0;
        for (int i = 0; i < gAiPlayers[0].nBuildQueue; i++)
            n += (gAiPlayers[0].buildQueue[i].nKind & 0x0F) == 1 && gAiPlayers[0].buildQueue[i].nType == type;
        return n;
    }
};

// The opening waits while the queue is busy, takes the first available entry (the rest keep
// their order), holds up the step while nothing is available and the base is being built,
// and stops holding once the base stands.
TEST_F(AiEconomy, OpeningList) {
    AiPlayer& p = gAiPlayers[0];
    int base = Add(BASE, 20, 20, 100);
    Enable(1, 1, POWER);
    Enable(2, 1, BASE);
    p.nOpeningCount = 3;
    p.openingTypes[0] = HOUSE;   // never available
    p.openingTypes[1] = POWER;
    p.openingTypes[2] = TRAIN;   // never available
    AiEconomyStep(0);
    EXPECT_EQ(p.nBuildQueue, 1);
    EXPECT_EQ(Queued(POWER), 1);
    EXPECT_EQ(p.nOpeningNext, 1);
    EXPECT_EQ(p.openingTypes[0], POWER);
    EXPECT_EQ(p.openingTypes[1], HOUSE);
    EXPECT_EQ(p.openingTypes[2], TRAIN);
    p.nBuildQueue = 0;
    AiEconomyStep(0);
    EXPECT_EQ(p.nBuildQueue, 0) << "base being built, nothing available: the step ends";
    gBuildings[0][base].activity = 1;
    AiEconomyStep(0);
    EXPECT_EQ(Queued(POWER), 1) << "the base stands: the rest of the step runs";
    EXPECT_EQ(p.nOpeningNext, 1);
}

// Worker shares: the reserve, none at full population, the key-48 building never staffed.
TEST_F(AiEconomy, PeopleAndTheirReserve) {
    struct Case { int capacity, added; } cases[] = {{100, 100}, {200, 50}};
    for (const Case& c : cases) {
        SetUp();
        gPopulation[0].total = 100;
        gPopulation[0].capacity = c.capacity;
        int work = Add(WORK, 30, 30);
        int k48 = Add(K48, 40, 40);
        gBuildings[0][k48].workers = 5;
        gBuildings[0][work].flags = 1;   // not switched on
        AiAssignWorkers(0);
        int n = 0;
        EXPECT_EQ(Orders(126, work, &n), 1);
        EXPECT_EQ(n, c.added) << "capacity " << c.capacity;
        EXPECT_EQ(Orders(127, k48, &n), 1);
        EXPECT_EQ(n, 5);
        EXPECT_EQ(Orders(128, work), 1);
        EXPECT_EQ(Orders(128, k48), 0);
    }
}

// 120 people in units of category 1: key-32 docks until there are three.
TEST_F(AiEconomy, DocksByUnitCounts) {
    AiPlayer& p = gAiPlayers[0];
    Add(TRAIN, 30, 30);
    gPlayerLimits[0].used[1] = 120;
    for (int have = 0; have <= 3; have++) {
        p.nBuildQueue = 0;
        p.classCount[1] = have;
        AiBuildDocks(0);
        EXPECT_EQ(Queued(DOCK32), have < 3 ? 1 : 0) << have;
        AiBuildDocks(0);
        EXPECT_LE(Queued(DOCK32), 1) << "queued once";
    }
}

// Mines: none without a training building; the poor-mine rule takes every poor mine while each
// resource has output, and none while one has no output (then the balance rule takes the
// smallest mine lacking it).
TEST_F(AiEconomy, MineStepAndReview) {
    AiPlayer& p = gAiPlayers[0];
    p.buildingTypeState[MINE] = 1;
    AiMineStep(0);
    EXPECT_EQ(Queued(MINE), 0) << "no training building: no mine";
    p.classCount[5] = 1;
    AiMineStep(0);
    EXPECT_EQ(Queued(MINE), 1);

    struct Case { bool res2; int dismantled; } cases[] = {{true, 2}, {false, 1}};
    for (const Case& c : cases) {
        SetUp();
        auto block = [](int bx, int by) -> DepositBlock& { return gDepositMap[bx * MAP_DEPOSIT_DIM + by]; };
        for (int r = 1; r <= 4; r++) block(10, 10).words[r] = r == 2 && !c.res2 ? 0 : 500;
        block(22, 10).words[1] = 500;   // two blocks from mine b
        block(32, 10).words[1] = 500;   // two blocks from mine c
        Add(MINE, 40, 40);
        int b = Add(MINE, 80, 40), cc = Add(MINE, 120, 40);
        int totals[5];
        AiMineReview(0, totals, 1);
        EXPECT_EQ(Orders(107), c.dismantled) << "resource 2 " << c.res2;
        EXPECT_EQ(Orders(107, b), 1);
        EXPECT_EQ(Orders(107, cc), c.dismantled == 2 ? 1 : 0);
        EXPECT_EQ(totals[1], c.dismantled == 2 ? 100 : 110);
    }
}

// A relay goes halfway to the nearest powered building unless an own building lies on the way;
// a relay whose loss disconnects nothing is dismantled.
TEST_F(AiEconomy, PowerRelays) {
    for (bool blocked : {false, true}) {
        SetUp();
        AiPlayer& p = gAiPlayers[0];
        Add(BASE, 20, 20);
        int out = Add(WORK, 60, 20);
        gBuildings[0][out].flags = 2;   // not powered
        EXPECT_EQ(AiNearestPowered(0, 60, 20), 1);
        EXPECT_EQ(AiNearestPowered(0, 22, 22), -1) << "within squared distance 15";
        if (blocked) {
            gMapCells[MapIndex(40, 20)].occupantKind = 0x40;
            gMapCells[MapIndex(40, 20)].occupant = uint16_t(out);
        }
        AiPlaceRelays(0);
        EXPECT_EQ(Queued(RELAY), blocked ? 0 : 1) << blocked;
        if (!blocked) {
            EXPECT_EQ(p.buildQueue[0].nX, 40);
            EXPECT_EQ(p.buildQueue[0].nY, 20);
        }
    }
    for (bool needed : {false, true}) {
        SetUp();
        Add(BASE, 20, 20);
        int relay = Add(RELAY, 30, 20);
        gMapCells[MapIndex(30, 20)].occupantKind = 0x40;
        gMapCells[MapIndex(30, 20)].occupant = uint16_t(relay);
        if (needed) {
            int far = Add(WORK, 42, 20);
            gMapCells[MapIndex(42, 20)].occupantKind = 0x40;
            gMapCells[MapIndex(42, 20)].occupant = uint16_t(far);
        }
        AiPlaceRelays(0);
        EXPECT_EQ(Orders(107, relay), needed ? 0 : 1) << needed;
    }
}

// The first production step queues the start units and spends the allowance; later steps turn
// to the kind with the fewest requests and take its type of the highest value.
TEST_F(AiEconomy, UnitProduction) {
    AiPlayer& p = gAiPlayers[0];
    Add(TRAIN, 30, 30);
    Enable(3, 2, INF);
    gPlayerLimits[0].capacity[0] = gPlayerLimits[0].capacity[1] = 100;
    p.nUnitAllowance = 6;
    AiUnitProductionStep(0);
    EXPECT_EQ(p.nBuildQueue, 6);
    EXPECT_EQ(p.nUnitAllowance, 0);
    EXPECT_EQ(p.unitTypeQueued[INF], 6);
    Enable(4, 2, TANK);
    AiUnitProductionStep(0);
    EXPECT_EQ(p.unitTypeQueued[TANK], 1) << "the kind with fewer requests";
    gPlayerLimits[0].used[0] = 100;     // category 0 full: tanks have no producer
    AiUnitProductionStep(0);
    EXPECT_EQ(p.unitTypeQueued[TANK], 1);
    EXPECT_EQ(p.unitTypeQueued[INF], 6) << "the fifth of a type is refused without an allowance";
    // Held while the opening list has an available entry left.
    p.nOpeningCount = 1;
    p.openingTypes[0] = POWER;
    p.buildingTypeState[POWER] = 1;
    gPlayerLimits[0].used[0] = 0;
    int before = p.nBuildQueue;
    AiUnitProductionStep(0);
    EXPECT_EQ(p.nBuildQueue, before);
}

}  // namespace
