// The computer player's build queue and site search on a small open map.
#include <gtest/gtest.h>
#include <cstring>
#include "ai/ai.h"
#include "ai/ai_queue.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/orders.h"
#include "tests/support/ai_fixture.h"

namespace {

enum { HOUSE = 1, TOWER = 2, MINE = 3, INFANTRY = 1 };

class AiQueue : public ::testing::Test {
protected:
    void SetUp() override {
        DefsClearTables();
        TablesClear();
        memset(gMapCells, 0, sizeof gMapCells);
        memset(gPassability, 1, sizeof gPassability);
        memset(gDepositMap, 0, sizeof gDepositMap);
        gMapWidth = gMapHeight = 64;
        MapSizeDerive();
        OrderQueuesClear();
        gUnitTypeCount = 2;
        gUnitTypes[INFANTRY].typeClass = 3;
        gUnitTypes[INFANTRY].aiUnit = 1;
        gUnitTypes[INFANTRY].cost[0] = {1, 100};
        gUnitTypes[INFANTRY].cost[1] = {6, 9};      // not a queued resource
        gBuildingTypeCount = 4;
        const int cls[4] = {0, 4, 5, 2};
        for (int t = 1; t < 4; t++) {
            BuildingType& b = gBuildingTypes[t];
            b.typeClass = uint8_t(cls[t]);
            b.sizeA = b.sizeB = 2;
            for (int i = 0; i < 2; i++) for (int j = 0; j < 2; j++) b.footprint[i][j] = 1;
            b.maxHitPoints = 100;
            b.hitPointsStep = 30;
        }
        gBuildingTypes[HOUSE].cost[0] = {1, 500};
        gBuildingTypes[HOUSE].cost[1] = {2, 200};
        gBuildingTypes[HOUSE].productionTimes[INFANTRY] = 5;
        gBuildingTypes[TOWER].cost[0] = {1, 300};
        gBuildingTypes[MINE].mineKinds[0] = 1;
        gBuildingTypes[MINE].mineKinds[1] = 2;
        AiInitMap();
        gAiPlayerCount = 1;
        AiPlayer& p = gAiPlayers[0];
        p.nActive = 1;
        p.nAlien = 1;
        p.nBaseX = p.nBaseY = 20;
    }
    static int AddBuilding(int side, int type, int x, int y) {
        int b = AiFixtureBuilding(side, type, x, y);
        if (b) gBuildings[side][b].animSet = 1;
        return b;
    }
    static int Orders(int code, int* amount = nullptr) {
        int n = 0;
        for (int i = 0; i < gOrderCount; i++)
            if (gOrderQueue[i].codeA == code) { n++; if (amount) *amount = gOrderQueue[i].params[2]; }
        return n;
    }
};

TEST_F(AiQueue, OrderStopsThePassAndTopsUpWhatCannotBeMined) {
    AiPlayer& p = gAiPlayers[0];
    ASSERT_EQ(AiQueueAdd(0, HOUSE, 10, 10), 0);
    ASSERT_EQ(AiQueueAdd(0, TOWER, 30, 30), 0);
    EXPECT_EQ(p.buildQueue[0].amount[0], 500);
    EXPECT_EQ(p.buildQueue[0].amount[1], 200);
    EXPECT_EQ(p.buildQueue[0].nObject, -1);
    p.budget[0] = 400;           // enough for the tower, not for the house at index 0
    p.mineOutput[1] = 5;         // resource 1 is mined: no top-up for it
    AiProcessBuildQueue(0);
    EXPECT_EQ(p.buildQueue[0].nKind, 1);
    EXPECT_EQ(p.buildQueue[1].nKind, 1) << "a later affordable entry waits behind the first";
    int amount = 0;
    EXPECT_EQ(Orders(237, &amount), 1);
    EXPECT_EQ(amount, 200);      // resource 2 in full
    // Affordable: both placed, paid from the budget and recorded as spent.
    p.budget[0] = 1000;
    p.budget[1] = 200;
    OrderQueuesClear();
    for (int r = 1; r < TOWER_SLOTS; r++) gTowerSlots[0][r].building = 99;
    AiProcessBuildQueue(0);
    EXPECT_EQ(p.buildQueue[0].nKind, 0x81);
    // The place issuer refuses a tower while every tower record is taken: given up, unpaid.
    EXPECT_EQ(p.buildQueue[1].nKind, 0xC1);
    EXPECT_EQ(p.budget[0], 500);
    EXPECT_EQ(p.budget[1], 0);
    EXPECT_EQ(p.spentTotal[0], 500);   // resource 1 at index 0, as the budget
    EXPECT_EQ(Orders(234), 1);
    // The 65th add is refused; finished entries go at the next pass.
    while (p.nBuildQueue < AI_REQUESTS) ASSERT_EQ(AiQueueAdd(0, TOWER, -1, 0), 0);
    EXPECT_EQ(AiQueueAdd(0, TOWER, -1, 0), 1);
    EXPECT_EQ(AiQueueUnit(0, INFANTRY), 1);
    p.buildQueue[0].nKind |= 0x40;
    p.budget[0] = 0;
    AiProcessBuildQueue(0);
    EXPECT_EQ(p.nBuildQueue, AI_REQUESTS - 2);
    EXPECT_EQ(p.buildQueue[0].nKind, 1);
}

TEST_F(AiQueue, UnitsAlternateTrainedAndProduced) {
    AiPlayer& p = gAiPlayers[0];
    p.nUnitAllowance = 1;
    for (int i = 0; i < 4; i++) ASSERT_EQ(AiQueueUnit(0, INFANTRY), 0);
    EXPECT_EQ(p.unitTypeQueued[INFANTRY], 4);
    EXPECT_EQ(p.unitKindQueued[1], 4);
    p.budget[0] = 10000;
    AiProcessBuildQueue(0);
    for (int i = 0; i < 4; i++) EXPECT_EQ(p.buildQueue[i].nKind, 0) << "no training building: waits";
    int house = AddBuilding(0, HOUSE, 5, 5);
    EXPECT_EQ(AiFindTrainingBuilding(0, INFANTRY), house);
    AiProcessBuildQueue(0);
    const uint8_t want[4] = {0x80, 0xC0, 0x80, 0xC0};
    for (int i = 0; i < 4; i++) EXPECT_EQ(p.buildQueue[i].nKind, want[i]) << i;
    EXPECT_EQ(p.budget[0], 10000 - 200);   // only the trained ones are paid
    EXPECT_EQ(p.spentTotal[0], 200);
    EXPECT_EQ(p.spentTotal[6], 0);
    // Without an allowance the fifth of a type is refused (nMaxSameObjects 4).
    p.nUnitAllowance = 0;
    p.nBuildQueue = 0;
    for (int i = 0; i < 4; i++) ASSERT_EQ(AiQueueUnit(0, INFANTRY), 0);
    EXPECT_EQ(AiQueueUnit(0, INFANTRY), 1);
    AiQueueCancelUnits(0);
    EXPECT_EQ(p.buildQueue[3].nKind, 0xC0);
    EXPECT_EQ(p.unitTypeQueued[INFANTRY], 4);
}

TEST_F(AiQueue, BlockedSitesAndLostBuildings) {
    AiPlayer& p = gAiPlayers[0];
    p.budget[0] = p.budget[1] = 100000;
    AiQueueAdd(0, TOWER, 40, 40);
    AiQueueAdd(0, HOUSE, 44, 44);
    gPassability[MapIndex(40, 40)] = 0;
    gPassability[MapIndex(45, 45)] = 0;
    AiProcessBuildQueue(0);
    EXPECT_EQ(p.buildQueue[0].nKind, 0x41) << "a tower whose site is blocked is dropped";
    EXPECT_EQ(p.buildQueue[1].nKind, 1);
    EXPECT_EQ(p.buildQueue[1].nX, 0xFFFF) << "another building searches anew";
    // A building lost under construction goes back to waiting at its site; a finished
    // one is queued again at its corner.
    p.nBuildQueue = 0;
    AiQueueAdd(0, HOUSE, 12, 12);
    p.buildQueue[0].nKind = 0x81;
    p.buildQueue[0].nObject = 7;
    AiQueueCancelFor(0, 7);
    EXPECT_EQ(p.nBuildQueue, 1);
    EXPECT_EQ(p.buildQueue[0].nKind, 1);
    int b = AddBuilding(0, HOUSE, 33, 34);
    AiQueueCancelFor(0, b);
    ASSERT_EQ(p.nBuildQueue, 2);
    EXPECT_EQ(p.buildQueue[1].nX, 33);
    EXPECT_EQ(p.buildQueue[1].nY, 34);
    // Repairs count their steps, a type that never gets there the bound.
    gBuildings[0][b].hitPoints = 35;
    ASSERT_EQ(AiQueueRepair(0, b), 0);
    EXPECT_EQ(p.buildQueue[2].nType, 3);
    gBuildingTypes[HOUSE].hitPointsStep = 0;
    ASSERT_EQ(AiQueueRepair(0, b), 0);
    EXPECT_EQ(p.buildQueue[3].nType, 255);
    AiQueueToFront(0);
    EXPECT_EQ(p.buildQueue[0].nKind, 3);
    EXPECT_EQ(p.buildQueue[1].nX, 12);
    AiQueueRemove(0, 0);
    EXPECT_EQ(p.nBuildQueue, 3);
    EXPECT_EQ(p.buildQueue[0].nX, 12);
}

TEST_F(AiQueue, SitesNearestFirstAndMinesWorthIt) {
    AiPlayer& p = gAiPlayers[0];
    memset(p.grid, 0, sizeof p.grid);
    // Two 2 x 2 patches of influence 2 at the same distance from the base (20, 20).
    for (int i = 0; i < 2; i++)
        for (int j = 0; j < 2; j++) {
            p.grid[(24 + i) * 256 + 20 + j] = 2;
            p.grid[(16 + i) * 256 + 20 + j] = 2;
            p.grid[(50 + i) * 256 + 50 + j] = 2;
        }
    AiFindBuildSite(0, HOUSE);
    ASSERT_EQ(gAiSiteCount, 3);
    EXPECT_EQ(gAiSiteList[0].x, 16) << "equal distances: the one found first";
    EXPECT_EQ(gAiSiteList[1].x, 24);
    EXPECT_EQ(gAiSiteList[2].x, 50);
    // A queued house without a site takes the nearest and stamps it.
    p.budget[0] = p.budget[1] = 100000;
    AiQueueAdd(0, HOUSE, -1, 0);
    AiProcessBuildQueue(0);
    EXPECT_EQ(p.buildQueue[0].nKind, 0x81);
    EXPECT_EQ(p.buildQueue[0].nX, 16);
    EXPECT_EQ(p.grid[16 * 256 + 20], 4);
    // Nowhere to build: the request is cancelled.
    memset(p.grid, 0, sizeof p.grid);
    AiQueueAdd(0, HOUSE, -1, 0);
    AiProcessBuildQueue(0);
    EXPECT_EQ(p.buildQueue[1].nKind, 0xC1);

    // Mines: resource 3 is mined elsewhere (output), resource 4 is not and the block lacks it.
    DepositBlock& blk = gDepositMap[(32 / 4) * MAP_DEPOSIT_DIM + 32 / 4];
    blk.words[1] = 1000;
    blk.words[2] = 1000;
    p.mineOutput[3] = p.mineOutput[4] = 1;
    EXPECT_EQ(AiMineWorth(0, MINE, 33, 33), 1);   // 4000 + 2000 >= 3000
    p.mineOutput[4] = 0;
    EXPECT_EQ(AiMineWorth(0, MINE, 33, 33), 0) << "lacks resource 4 that nothing yields";
    p.mineOutput[4] = 1;
    blk.words[1] = 100;
    EXPECT_EQ(AiMineWorth(0, MINE, 33, 33), 0);   // 400 + 2000 < 3000
    blk.words[1] = 1000;
    AddBuilding(0, HOUSE, 20, 20);   // the reach search starts from the side's buildings
    p.nSites = 2;
    p.sites[0] = {2, 2, 0, 0, 0};     // worth nothing
    p.sites[1] = {8, 8, 0, 0, 0};
    AiFindBuildSite(0, MINE);
    ASSERT_EQ(gAiSiteCount, 1);
    EXPECT_EQ(gAiSiteList[0].flag, 1);
    EXPECT_EQ(p.sites[1].planX, gAiSiteList[0].x);
    EXPECT_EQ(p.sites[0].owner, 0);
}

TEST_F(AiQueue, TowersKeepTheirShare) {
    AiPlayer& p = gAiPlayers[0];
    p.typeIds[8] = TOWER;
    p.buildingTypeState[TOWER] = 1;
    p.nBaseRadius = 10;
    memset(p.grid, 0, sizeof p.grid);
    p.grid[40 * 256 + 40] = 2;    // a ring cell beside the base's edge
    p.grid[41 * 256 + 40] = 3;
    for (int i = 0; i < 4; i++) AddBuilding(0, TOWER, 2 + 3 * i, 60);
    for (int i = 0; i < 15; i++) AddBuilding(0, HOUSE, 2 + 3 * i, 2);
    EXPECT_EQ(AiPlaceTower(0, 4), 1) << "400 > 15 x 20";
    EXPECT_EQ(p.nBuildQueue, 0);
    for (int i = 0; i < 5; i++) AddBuilding(0, HOUSE, 2 + 3 * i, 8);
    ASSERT_EQ(AiPlaceTower(0, 4), 0);
    ASSERT_EQ(p.nBuildQueue, 1);
    EXPECT_EQ(p.buildQueue[0].nType, TOWER);
    EXPECT_EQ(p.buildQueue[0].nX, 40);
    EXPECT_EQ(p.buildQueue[0].nY, 40);
    EXPECT_EQ(AiPlaceTower(0, 4), 1) << "one is queued already";
    // A blocked only candidate gives up instead of drawing forever.
    p.nBuildQueue = 0;
    gPassability[MapIndex(40, 40)] = 0;
    memset(p.grid, 0, sizeof p.grid);   // the stamp made cells beside it candidates too
    p.grid[40 * 256 + 40] = 2;
    p.grid[41 * 256 + 40] = 3;
    EXPECT_EQ(AiPlaceTower(0, 4), 1);
}


// The tower type and its cell each take one draw among what fits, blocked cells left out.
TEST_F(AiQueue, TowerChoiceDrawsOnce) {
    AiPlayer& p = gAiPlayers[0];
    p.typeIds[8] = p.typeIds[10] = TOWER;
    p.buildingTypeState[TOWER] = 1;
    p.nBaseRadius = 10;
    memset(p.grid, 0, sizeof p.grid);
    for (int x : {30, 40, 50}) { p.grid[x * 256 + 40] = 2; p.grid[(x + 1) * 256 + 40] = 3; }
    gPassability[MapIndex(30, 40)] = 0;
    for (int i = 0; i < 15; i++) AddBuilding(0, HOUSE, 2 + 3 * i, 2);
    for (int seed : {1, 77, 4242}) {
        p.nBuildQueue = 0;
        RandSetSeed(2, seed);
        RandNext(2);
        RandNext(2);
        int after = RandNext(2);
        RandSetSeed(2, seed);
        ASSERT_EQ(AiPlaceTower(0, 4), 0) << seed;
        EXPECT_EQ(RandNext(2), after) << "two draws, seed " << seed;
        EXPECT_NE(p.buildQueue[0].nX, 30) << "the blocked cell is never drawn";
        memset(p.grid, 0, sizeof p.grid);   // the stamp changed the ring
        for (int x : {30, 40, 50}) { p.grid[x * 256 + 40] = 2; p.grid[(x + 1) * 256 + 40] = 3; }
    }
}

}  // namespace
