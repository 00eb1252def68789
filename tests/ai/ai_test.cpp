// The computer player's shared tables, evaluations, task forces, hooks and scheduler on small
// hand-made worlds.
#include <gtest/gtest.h>
#include <cstring>
#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/tables.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/digest.h"
#include "tests/support/ai_fixture.h"

namespace {

// A W x H map, all open, no objects; side 0 an active record with its five forces.
class AiWorld : public ::testing::Test {
protected:
    void SetUp() override { Make(64, 64); }
    void Make(int w, int h) {
        DefsClearTables();
        TablesClear();
        memset(gMapCells, 0, sizeof gMapCells);
        memset(gPassability, 1, sizeof gPassability);
        memset(gDepositMap, 0, sizeof gDepositMap);
        gMapWidth = w;
        gMapHeight = h;
        MapSizeDerive();
        gOrderCount = 0;
        // Types: 1 infantry (AI kind 1), 2 tank (class 12), 3 helicopter (class 15), 4 bomber (17).
        gUnitTypeCount = 5;
        const int classes[5] = {0, 3, 12, 15, 17};
        for (int t = 1; t < 5; t++) {
            gUnitTypes[t].typeClass = classes[t];
            gUnitTypes[t].aiUnit = t == 1 ? 1 : 2;
            gUnitTypes[t].moveCodeA = 15;   // ground walkers: they may step aside
            for (int s = 0; s < DEF_SIDES; s++) { gUnitTypes[t].armourPercent[s] = 100; gUnitTypes[t].stepSpeed[s] = 0.05; }
        }
        gWeaponDefCount = 4;
        SetWeapon(1, 0x01, 10.7, 5);   // ground
        SetWeapon(2, 0x01, 5.6, 7);
        SetWeapon(3, 0x02, 9.0, 6);    // air only
        SetWeapon(4, 0x03, 20.0, 9);   // tower gun
        // Buildings: 1 housing (class 4, 2 x 2), 2 tower (class 5, 1 x 1), 3..6 docks 7, 8, 27, 28.
        gBuildingTypeCount = 7;
        const int bcls[7] = {0, 4, 5, 7, 8, 27, 28};
        for (int t = 1; t < 7; t++) {
            BuildingType& b = gBuildingTypes[t];
            b.typeClass = uint8_t(bcls[t]);
            int size = t == 2 ? 1 : 2;
            b.sizeA = b.sizeB = uint8_t(size);
            for (int i = 0; i < size; i++) for (int j = 0; j < size; j++) b.footprint[i][j] = 1;
            b.maxHitPoints = 100;
        }
        gBuildingTypes[2].weapon = 4;
        gBuildingTypes[1].aiBuilding = 2;
        AiInitMap();
        gAiPlayerCount = 1;
        AiPlayer& p = gAiPlayers[0];
        p.nActive = 1;
        p.nAlien = 1;
        for (int k = 0; k < 5; k++) AiTaskForceNew(0);
        p.taskForce[2].nKind = p.taskForce[3].nKind = p.taskForce[4].nKind = AIK_BAYF;
    }
    static void SetWeapon(int i, int mask, double power, int range) { AiFixtureWeapon(i, mask, power, range); }
    static int AddUnit(int side, int type, int x, int y) {
        int u = AiFixtureUnit(side, type, x, y);
        if (u) AiFixtureOccupyByUnit(side, u, x, y);
        return u;
    }
    static int AddBuilding(int side, int type, int x, int y) { return AiFixtureBuilding(side, type, x, y); }
    // The chain invariant: first to last in nUnits links, every member naming its force.
    static void ExpectChains(int s) {
        const AiPlayer& p = gAiPlayers[s];
        int seen[SIDE_SLOTS] = {};
        for (int f = 0; f < p.nTaskForces; f++) {
            const AiTaskForce& t = p.taskForce[f];
            int n = 0, prev = 0;
            for (int u = t.firstUnit; u; u = gUnits[s][u].aiNextInForce) {
                ASSERT_LT(n, SIDE_SLOTS);
                EXPECT_EQ(gUnits[s][u].aiForce, f);
                EXPECT_EQ(gUnits[s][u].aiPrevInForce, prev);
                EXPECT_EQ(seen[u]++, 0) << "unit " << u << " in two forces";
                prev = u;
                n++;
            }
            EXPECT_EQ(n, t.nUnits) << "force " << f;
            if (n) EXPECT_EQ(t.lastUnit, prev);
        }
        for (int u = 1; u < SIDE_SLOTS && p.nActive; u++)
            if (gUnits[s][u].type && gUnits[s][u].aiForce != AI_NO_FORCE) EXPECT_EQ(seen[u], 1) << "unit " << u;
    }
};

TEST_F(AiWorld, TorusGeometryAndCircle) {
    struct D { int x1, y1, x2, y2; uint32_t d; } dist[] = {
        {0, 0, 63, 0, 1}, {0, 0, 32, 0, 1024}, {0, 0, 33, 0, 31 * 31}, {5, 60, 5, 2, 36}, {10, 10, 10, 10, 0},
    };
    for (const D& c : dist) EXPECT_EQ(TorusDistSq(c.x1, c.y1, c.x2, c.y2), c.d) << c.x1 << "," << c.x2;
    struct M { int x1, x2, x; } mid[] = {{60, 2, 63}, {2, 60, 63}, {10, 20, 15}, {20, 10, 15}, {0, 32, 16}, {63, 0, 63}};
    for (const M& c : mid) {
        int x, y;
        TorusMidpoint(c.x1, 5, c.x2, 5, &x, &y);
        EXPECT_EQ(x, c.x) << c.x1 << " -> " << c.x2;
        EXPECT_EQ(y, 5);
    }
    EXPECT_EQ(gAiCircleCount, 50617);
    const int reach[][2] = {{0, 1}, {1, 5}, {2, 13}, {3, 29}, {127, 50617}};
    for (auto& r : reach) EXPECT_EQ(gAiCircleReach[r[0]], r[1]);
    EXPECT_EQ(gAiCircle[0][0], 0);
    EXPECT_EQ(gAiCircle[0][1], 0);
    for (int k = 1; k < 5; k++) EXPECT_EQ(gAiCircle[k][0] * gAiCircle[k][0] + gAiCircle[k][1] * gAiCircle[k][1], 1);
    // Equal lengths in generation order (dx outer, dy inner).
    EXPECT_EQ(gAiCircle[1][0], -1);
    EXPECT_EQ(gAiCircle[2][0], 0);
    EXPECT_EQ(gAiCircle[2][1], -1);
}

TEST_F(AiWorld, FootprintMasksOfTheDockClasses) {
    // Type 3 class 7, 4 class 8, 5 class 27: footprint at rows/cols 1..2, a ring 0..3, the
    // far block rows 4..7, cols 4..7. Type 6 class 28: one row lower, its block rows 0..3.
    for (int t : {3, 4, 5}) {
        EXPECT_EQ(gAiFootprintShift[t], 0);
        for (int a = 0; a < 8; a++)
            for (int b = 0; b < 8; b++) {
                bool ring = a <= 3 && b <= 3;
                bool block = a >= 4 && b >= 4;
                EXPECT_EQ(gAiFootprint[t][a][b], (ring || block) ? 1 : 0) << t << " " << a << "," << b;
            }
    }
    EXPECT_EQ(gAiFootprintShift[6], -1);
    for (int a = 0; a < 8; a++)
        for (int b = 0; b < 8; b++) {
            bool ring = a >= 1 && a <= 4 && b <= 3;
            bool block = a <= 3 && b >= 4;
            EXPECT_EQ(gAiFootprint[6][a][b], (ring || block) ? 1 : 0) << a << "," << b;
        }
}

TEST_F(AiWorld, RingsThreatsAndReach) {
    AiPlayer& p = gAiPlayers[0];
    int b = AddBuilding(0, 1, 20, 20);
    ASSERT_GT(b, 0);
    p.grid[30 * 256 + 21] |= 0x40;   // a threat mark in the rings' way
    AiStampBuilding(0, 1, 20, 20);
    EXPECT_EQ(p.nGridDirty, 1);
    AiRebuildInfluence(0);
    auto at = [&](int x, int y) { return p.grid[x * 256 + y]; };
    EXPECT_EQ(at(20, 20), 4);
    EXPECT_EQ(at(22, 20), 3);
    EXPECT_EQ(at(23, 20), 3);
    EXPECT_EQ(at(24, 20), 2);
    EXPECT_EQ(at(38, 20), 2);
    EXPECT_EQ(at(39, 20), 1);
    EXPECT_EQ(at(48, 20), 1);
    EXPECT_EQ(at(49, 20), 0);
    EXPECT_EQ(at(30, 21), 0x40);     // neither takes nor passes a level
    // Another side's tower marks its disc on side 0's grid.
    gAiPlayerCount = 2;
    int t = AddBuilding(1, 2, 40, 40);
    ASSERT_GT(t, 0);
    AiRebuildThreats(0);
    EXPECT_EQ(at(30, 21) & 0x40, 0);  // the hand-made mark is gone
    EXPECT_TRUE(at(40, 49) & 0x40);
    EXPECT_FALSE(at(40, 50) & 0x40);
    // Reach: next to the building at once; an island behind 20 blocked rows is not.
    EXPECT_EQ(AiAreaReachable(0, 24, 20, 2, 2), 1);
    EXPECT_EQ(AiAreaReachable(0, 50, 50, 2, 2), 1);   // open map: hop after hop
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++)
            if (x >= 24 || y >= 24) gPassability[MapIndex(x, y)] = 0;
    for (int x = 42; x < 46; x++) for (int y = 42; y < 46; y++) gPassability[MapIndex(x, y)] = 1;
    EXPECT_EQ(AiAreaReachable(0, 43, 43, 2, 2), 0);
    EXPECT_EQ(AiAreaReachable(0, 10, 10, 1, 1), 1);
    // A refused site cleared over a standing building stamps that building again.
    AiUnstampBuilding(0, 1, 19, 19);
    EXPECT_EQ(at(20, 20), 4);
}

TEST_F(AiWorld, FirepowerAndEstimates) {
    int a = AddUnit(0, 2, 5, 5);
    gUnits[0][a].weapons[0] = {1, 1, 1, 0, 0, 0};
    gUnits[0][a].weapons[1] = {2, 1, 1, 0, 0, 0};
    int v = AddUnit(1, 2, 6, 5);
    gUnitTypes[2].armourPercent[1] = 50;
    EXPECT_EQ(AiObjectFirepower(0, a, 1 | 0x80, v), 7);   // trunc(trunc(10 + 5.6) * 50 / 100)
    int aa = AddUnit(0, 1, 7, 7);
    gUnits[0][aa].weapons[0] = {3, 1, 1, 0, 0, 0};
    EXPECT_EQ(AiObjectFirepower(0, aa, 1 | 0x80, v), 1);  // anti-air only against a tank
    // Ground power of a class-3 squad with power 4, a weapon after an empty slot not counted.
    SetWeapon(1, 0x01, 4.0, 5);
    gUnits[0][aa].weapons[0] = {1, 1, 1, 0, 0, 0};
    gUnits[0][aa].weapons[2] = {1, 1, 1, 0, 0, 0};
    EXPECT_EQ(AiUnitGroundPower(0, aa), 12);
    EXPECT_EQ(AiUnitPower(0, aa), 8);
    // Estimate: kind 1 counts in group 1 even when its class would be group 4.
    gUnitTypes[4].aiUnit = 1;
    int bomber = AddUnit(2, 4, 9, 9);
    (void)bomber;
    AiSideEstimate e;
    AiBuildSideEstimate(2, &e);
    EXPECT_EQ(e.nUnits1, 1);
    EXPECT_EQ(e.nUnits4, 0);
    // Only mines and towers: the base extent is 0 once a base exists; -1 without one.
    EXPECT_EQ(AiBaseExtent(0, -1, -1), -1);
}

TEST_F(AiWorld, TaskForcesDeleteInsertCentreAndTags) {
    AiPlayer& p = gAiPlayers[0];
    int f5 = AiTaskForceNew(0), f6 = AiTaskForceNew(0), f7 = AiTaskForceNew(0);
    ASSERT_EQ(f7, 7);
    p.taskForce[f7].nKind = AIK_ATAK;
    int u1 = AddUnit(0, 2, 10, 10), u2 = AddUnit(0, 2, 20, 10), u3 = AddUnit(0, 3, 30, 30);
    AiTaskForceAddMember(0, f7, u1);
    AiTaskForceAddMember(0, f7, u2);
    p.taskForce[f6].nKind = AIK_AIRS;
    p.taskForce[f6].nLinkedForce = uint16_t(f7);
    AiTaskForceAddMember(0, f6, u3);
    ExpectChains(0);
    // The mended centre: the mean of the members' offsets.
    int cx, cy;
    AiTaskForceCentre(0, f7, &cx, &cy);
    EXPECT_EQ(cx, 15);
    EXPECT_EQ(cy, 10);
    // Deleting force 5 moves force 7 into index 5, its members and its supporter follow.
    AiTaskForceDelete(0, f5);
    EXPECT_EQ(p.nTaskForces, 7);
    EXPECT_EQ(p.taskForce[5].nKind, AIK_ATAK);
    EXPECT_EQ(gUnits[0][u1].aiForce, 5);
    EXPECT_EQ(p.taskForce[6].nLinkedForce, 5);
    ExpectChains(0);
    // Deleting the supported force sends the supporter's members away (to their pool).
    AiTaskForceRemoveMember(0, 5, u1);
    AiTaskForceRemoveMember(0, 5, u2);
    AiTaskForceDelete(0, 5);
    EXPECT_EQ(p.taskForce[5].nUnits, 0);
    EXPECT_EQ(gUnits[0][u3].aiForce, 3);
    ExpectChains(0);
    // Order lists: a full list takes nothing; an insert puts the old first order back unstarted.
    AiTaskForce& t0 = p.taskForce[0];
    t0.orders[0].started = 1;
    AiTaskForceInsertOrder(0, 0, AIO_CENTER, 3, 1, 2, 3, 4, 5);
    EXPECT_EQ(t0.orders[0].order, AIO_CENTER);
    EXPECT_EQ(t0.orders[1].order, AIO_NOP);
    EXPECT_EQ(t0.orders[1].started, 0);
    while (t0.nOrders < AI_ORDERS) AiTaskForcePushOrder(0, 0, AIO_MOVE, 0, 0, 0, 0, 0, 0);
    AiTaskForceInsertOrder(0, 0, AIO_RETURN, 0, 0, 0, 0, 0, 0);
    EXPECT_EQ(t0.orders[0].order, AIO_CENTER);
    EXPECT_EQ(t0.nOrders, AI_ORDERS);
    AiTaskForcePopOrder(0, 0);
    EXPECT_EQ(t0.orders[0].order, AIO_NOP);
    // Group tags: after 255 comes 1.
    gGroupTagCounter[0] = 255;
    gAiMoveCount = 1;
    gAiMoveList[0] = uint16_t(u1);
    AiMoveListTo(0, 40, 40);
    EXPECT_EQ(gGroupTagCounter[0], 1);
    // Full force table.
    while (p.nTaskForces < AI_FORCES) ASSERT_GE(AiTaskForceNew(0), 0);
    EXPECT_EQ(AiTaskForceNew(0), -1);
}

TEST_F(AiWorld, GuardSpreadAndMakeWay) {
    AiPlayer& p = gAiPlayers[0];
    // Nine guards gather around the rally cell (one of the level-1 cells), ten spread over
    // the level-1 cells.
    for (int n : {9, 10}) {
        Make(64, 64);
        for (int i = 0; i < n; i++) AiTaskForceAddMember(0, 0, AddUnit(0, 1, 2 + i, 2));
        for (int y = 0; y < 64; y++) p.grid[40 * 256 + y] = 1;
        gOrderCount = 0;
        AiSpreadGuards(0, 0);
        EXPECT_EQ(gOrderCount, n) << n;
        EXPECT_EQ(p.nSpreadCount, n);
        int onColumn = 0, nearColumn = 0;
        for (int i = 0; i < gOrderCount; i++) {
            onColumn += gOrderQueue[i].params[0] == 40;
            nearColumn += gOrderQueue[i].params[0] >= 39 && gOrderQueue[i].params[0] <= 41;
        }
        EXPECT_EQ(nearColumn, n) << n;
        if (n == 10) EXPECT_EQ(onColumn, 10);
        else EXPECT_LT(onColumn, n) << "gathered around one cell, not spread along the column";
    }
    // More guards than level-1 cells: every cell is a spot, the nearest guards take them.
    Make(64, 64);
    for (int i = 0; i < 12; i++) AiTaskForceAddMember(0, 0, AddUnit(0, 1, 2 + i, 2));
    p.grid[40 * 256 + 3] = p.grid[41 * 256 + 3] = p.grid[42 * 256 + 3] = 1;
    gOrderCount = 0;
    AiSpreadGuards(0, 0);
    EXPECT_EQ(gOrderCount, 3);
    // Make way: a free neighbour of lowest direction; a boxed-in unit orders a chain.
    Make(64, 64);
    int u = AddUnit(0, 2, 10, 10);
    gOrderCount = 0;
    EXPECT_EQ(AiMakeWay(0, u), 1);
    // Box: (10,10) surrounded by own units except one pocket chain leading to a free cell.
    Make(64, 64);
    u = AddUnit(0, 2, 10, 10);
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++)
            if (dx || dy) {
                if (dx == 1 && dy == 1) AddUnit(0, 2, 11, 11);
                else gPassability[MapIndex(10 + dx, 10 + dy)] = 0;
            }
    // Around (11, 11): everything closed but the cell (12, 12).
    for (int dx = -1; dx <= 1; dx++)
        for (int dy = -1; dy <= 1; dy++) {
            int x = 11 + dx, y = 11 + dy;
            if ((dx || dy) && !(x == 10 && y == 10) && !(x == 12 && y == 12) && gMapCells[MapIndex(x, y)].occupantKind == 0)
                gPassability[MapIndex(x, y)] = 0;
        }
    gOrderCount = 0;
    EXPECT_EQ(AiMakeWay(0, u), 2);
    EXPECT_EQ(gOrderCount, 2);
    // Hemmed in completely: nothing.
    gPassability[MapIndex(12, 12)] = 0;
    gOrderCount = 0;
    EXPECT_EQ(AiMakeWay(0, u), 0);
    EXPECT_EQ(gOrderCount, 0);
}

// A trained unit ends its started request whether it is delivered into a dock (to its pool)
// or beside the building (to the home guard); a request ended without a unit ends too.
TEST_F(AiWorld, DeliveredUnitsEndTheirRequests) {
    AiPlayer& p = gAiPlayers[0];
    for (int i = 0; i < 3; i++) {
        p.buildQueue[i] = AiBuildRequest{};
        p.buildQueue[i].nKind = 0x80;   // unit requests, started
        p.buildQueue[i].nType = 2;
    }
    p.nBuildQueue = 3;
    int outside = AddUnit(0, 2, 10, 10), docked = AddUnit(0, 2, 11, 10);
    gUnits[0][docked].state = 31;
    AiNoteUnitCreated(0, 2, outside, 1);
    EXPECT_EQ(gUnits[0][outside].aiForce, 0);
    EXPECT_EQ(p.buildQueue[0].nKind, 0xC0) << "delivered beside the building";
    AiNoteUnitCreated(0, 2, docked, 1);
    EXPECT_EQ(gUnits[0][docked].aiForce, 2);
    EXPECT_EQ(p.buildQueue[1].nKind, 0xC0) << "delivered into a dock";
    AiNoteUnitCreated(0, 2, 0, 2);
    EXPECT_EQ(p.buildQueue[2].nKind, 0xC0) << "ended without a unit";
    ExpectChains(0);
}

TEST_F(AiWorld, HooksKeepTheRecordsInStep) {
    AiPlayer& p = gAiPlayers[0];
    gAiPlayerCount = 4;
    p.relation[1] = 1;    // ally
    p.relation[2] = 0;    // neutral
    p.relation[3] = -1;
    int v = AddUnit(0, 2, 10, 10);
    AiNoteUnitCreated(0, 2, v, 4);
    EXPECT_EQ(gUnits[0][v].aiForce, 0);
    int fresh = AddUnit(0, 1, 11, 10);
    gUnits[0][fresh].aiForce = 0;    // a new record's word before the hook ran
    AiNoteUnitCreated(0, 1, fresh, 4);
    EXPECT_EQ(p.taskForce[0].nUnits, 2);
    ExpectChains(0);
    AiNoteUnitCreated(0, 2, v, 4);   // reported twice: moved, not linked to itself
    gUnits[0][v].state = 31;
    AiNoteUnitCreated(0, 2, v, 1);   // then delivered docked: to the ground pool
    EXPECT_EQ(gUnits[0][v].aiForce, 2);
    ExpectChains(0);
    int ally = AddUnit(1, 2, 12, 10), neutral = AddUnit(2, 2, 13, 10), heli = AddUnit(3, 3, 14, 10);
    AiNoteAttack(v, 0x80, ally, 0x81, 0);
    AiNoteAttack(v, 0x80, neutral, 0x82, 0);
    AiNoteAttack(v, 0x80, heli, 0x83, 0);
    AiNoteAttack(v, 0x80, heli, 0x83, 0);   // listed once
    AiNoteAttack(v, 0x80, 0, 0x01, 0);      // a blast without a kind names nobody
    AiNoteAttack(v, 0x80, v, 0x80, 0);      // own fire
    EXPECT_EQ(p.relation[1], 1);
    EXPECT_EQ(p.relation[2], -1);
    EXPECT_EQ(p.nAttackers, 3);
    EXPECT_EQ(p.attackers[2].attackerWord, 0x23);
    EXPECT_EQ(p.attackers[2].victimForce, 2);
    EXPECT_EQ(p.attacksBy[3], 2);
    AiNoteUnitLost(0x23, heli, 0);
    EXPECT_EQ(p.nAttackers, 2);
    // Firepower sums: two attackers, one drops its target.
    int a1 = AddUnit(3, 2, 15, 15), a2 = AddUnit(3, 2, 16, 15);
    for (int a : {a1, a2}) {
        gUnits[3][a].weapons[0] = {1, 1, 1, 0, 0, 0};
        gUnits[3][a].targetOwner = 0x80;
        gUnits[3][a].targetSlot = uint16_t(v);
        AiNoteTargetFirepower(3, a, 0);
    }
    EXPECT_EQ(gUnits[0][v].aiIncomingFire, 20);
    AiNoteTargetFirepower(3, a1, 1);
    EXPECT_EQ(gUnits[0][v].aiIncomingFire, 10);
    EXPECT_EQ(gUnits[3][a1].aiFirepower, 0);
    // Income: whole amounts of resources 1..4 only.
    AiNoteIncome(0, 5, 100);
    AiNoteIncome(0, 2, 0);
    AiNoteIncome(0, 2, 7.9);
    AiNoteIncome(0, 2, -50);
    EXPECT_EQ(p.budget[1], 7);
    EXPECT_EQ(p.budget[0] + p.budget[2] + p.budget[3], 0);
    // A repair request with 0 steps left still has its cost taken off.
    p.nBuildQueue = 1;
    p.buildQueue[0] = AiBuildRequest{131, 0, 0, 0, {5, 1, 0, 0}, 9};
    AiNoteConstruction(0, 9, 0);
    EXPECT_EQ(p.budget[0], -5);
    EXPECT_EQ(p.buildQueue[0].nType, 0);
    AiNoteConstruction(0, 9, 1);
    EXPECT_EQ(p.buildQueue[0].nKind, 131 | 0x40);
    // A dock left by a unit in no force changes no count; one entered joins its pool.
    int w = AddUnit(0, 4, 20, 20);
    AiReassignUnit(0, w, 1, 0);
    AiReassignUnit(0, w, 1, 1);
    EXPECT_EQ(gUnits[0][w].aiForce, 4);
    ExpectChains(0);
    // Losing a member of a force from 5 on that empties it retires the force.
    int f = AiTaskForceNew(0);
    AiTaskForceMoveMember(0, 4, f, w);
    AiNoteUnitLost(0x80, w, 0);
    EXPECT_EQ(p.nTaskForces, f);
    ExpectChains(0);
    EXPECT_EQ(AiSetRelation(0, 3, 0), -1);
}

TEST_F(AiWorld, SchedulerCatchUpAndObserver) {
    gAiPlayerCount = 2;
    AiInitObserver(1, 0);
    AiPlayer& p = gAiPlayers[0];
    p.fTimePlay = 0.001f;
    p.fTimeStrategy = p.fTimeTactic = p.fTimeMove = 0;
    memset(gAiStepCounts, 0, sizeof gAiStepCounts);
    AiUpdate(25.0);
    EXPECT_EQ(gAiStepCounts[0][0], 3);    // 0, 10, 20
    EXPECT_EQ(gAiStepCounts[0][1], 6);    // 0 .. 25
    EXPECT_EQ(gAiStepCounts[0][2], 26);
    EXPECT_EQ(gAiStepCounts[1][0] + gAiStepCounts[1][1] + gAiStepCounts[1][2], 0);
    EXPECT_EQ(gAiStepCounts[1][3], 25);   // from 0.125: 0.125 .. 24.125
    EXPECT_FLOAT_EQ(gAiPlayers[1].fTimeStrategy, 1.25f + 30.0f);
    // Staggered clocks of a set-up: side 3 with the default periods.
    AiInitObserver(3, 0);
    EXPECT_FLOAT_EQ(gAiPlayers[3].fTimeStrategy, 3.75f);
    EXPECT_FLOAT_EQ(gAiPlayers[3].fTimeTactic, 1.875f);
    EXPECT_FLOAT_EQ(gAiPlayers[3].fTimeMove, 0.375f);
}

TEST_F(AiWorld, SetUpSitesOpeningAndCheck) {
    // Two rich blocks at equal distance keep the scan order; a block whose sum equals the
    // worth exactly is no site but is marked.
    gDepositMap[2 * MAP_DEPOSIT_DIM + 0].words[1] = 3001;    // block (2, 0)
    gDepositMap[0 * MAP_DEPOSIT_DIM + 2].words[1] = 3001;    // block (0, 2)
    gDepositMap[5 * MAP_DEPOSIT_DIM + 5].words[1] = 3000;    // exactly the worth
    gBuildingTypes[1].aiBuilding = 2;   // housing: no mine type in this world
    AiInitPlayer(1, 1, 0, 0);
    const AiPlayer& p = gAiPlayers[1];
    EXPECT_EQ(gAiPlayerCount, 2);
    ASSERT_EQ(p.nSites, 2);
    EXPECT_EQ(p.sites[0].bx, 2);   // row 0 scanned first
    EXPECT_EQ(p.sites[1].by, 2);
    EXPECT_EQ(p.grid[20 * 256 + 20] & 0x80, 0x80);
    EXPECT_EQ(p.nTaskForces, 5);
    EXPECT_EQ(p.taskForce[0].nKind, AIK_DEFA);
    EXPECT_EQ(p.taskForce[0].orders[1].tac, 0x1D3);
    EXPECT_EQ(p.typeIds[1], 1);
    EXPECT_EQ(p.typeIds[6], -1);
    EXPECT_EQ(p.nOpeningCount, 1);       // housing only
    EXPECT_EQ(p.openingTypes[0], 1);
    EXPECT_FLOAT_EQ(p.fTimeStrategy, 1.25f);
    const char* why = nullptr;
    EXPECT_EQ(AiTablesCheck(&why), 1) << why;
    gAiPlayers[1].taskForce[2].nUnits = 3;   // a chain shorter than its count
    EXPECT_EQ(AiTablesCheck(&why), 0);
    EXPECT_NE(strstr(why, "side 1"), nullptr);
}

}  // namespace

namespace {

// Each damage a stored record set may carry is refused by the block check, with the side named.
TEST_F(AiWorld, BlockCheckRefusesDamagedRecords) {
    int u = AddUnit(0, 2, 3, 3);
    AiTaskForceAddMember(0, 2, u);
    static AiPlayer good[AI_SIDES];
    memcpy(good, gAiPlayers, sizeof good);
    const int32_t count = 1;
    const char* why = nullptr;
    ASSERT_EQ(AiCheckBlocks(&count, good, &why), 1) << why;
    struct Case { const char* what; void (*damage)(AiPlayer&); } cases[] = {
        {"forces", [](AiPlayer& p) { p.nTaskForces = 33; }},
        {"standing forces", [](AiPlayer& p) { p.nTaskForces = 4; }},
        {"attackers", [](AiPlayer& p) { p.nAttackers = 65; }},
        {"requests", [](AiPlayer& p) { p.nBuildQueue = -1; }},
        {"sites", [](AiPlayer& p) { p.nSites = 1025; }},
        {"order code", [](AiPlayer& p) { p.taskForce[3].orders[0].order = 25; }},
        {"order count", [](AiPlayer& p) { p.taskForce[3].nOrders = 65; }},
        {"kind", [](AiPlayer& p) { p.taskForce[3].nKind = 12; }},
        {"linked force", [](AiPlayer& p) { p.taskForce[3].nKind = AIK_AIRS; p.taskForce[3].nLinkedForce = 5; }},
        {"request kind", [](AiPlayer& p) { p.nBuildQueue = 1; p.buildQueue[0].nKind = 0x85; }},
        {"request type", [](AiPlayer& p) { p.nBuildQueue = 1; p.buildQueue[0].nKind = 1; p.buildQueue[0].nType = 100; }},
        {"type ids", [](AiPlayer& p) { p.typeIds[4] = 100; }},
        {"opening", [](AiPlayer& p) { p.nOpeningNext = 33; }},
        {"opening count", [](AiPlayer& p) { p.nOpeningCount = int32_t(0x80000021); }},
        {"attack index", [](AiPlayer& p) { p.nAttackIndex = 33; }},
        {"stage", [](AiPlayer& p) { p.nStage = 6; }},
        {"posture", [](AiPlayer& p) { p.nPosture = -1; }},
        {"clock", [](AiPlayer& p) { p.fTimeMove = __builtin_nanf(""); }},
        {"chain count", [](AiPlayer& p) { p.taskForce[2].nUnits = 2; }},
        {"chain head", [](AiPlayer& p) { p.taskForce[1].firstUnit = p.taskForce[2].firstUnit; p.taskForce[1].nUnits = 1; p.taskForce[1].lastUnit = p.taskForce[2].firstUnit; }},
        {"dead member", [](AiPlayer& p) { p.taskForce[4].firstUnit = p.taskForce[4].lastUnit = 50; p.taskForce[4].nUnits = 1; }},
    };
    static AiPlayer bad[AI_SIDES];
    for (const Case& c : cases) {
        memcpy(bad, good, sizeof bad);
        c.damage(bad[0]);
        why = nullptr;
        EXPECT_EQ(AiCheckBlocks(&count, bad, &why), 0) << c.what;
        if (why) EXPECT_NE(strstr(why, "computer player block"), nullptr) << why;
    }
    const int32_t tooMany = 9;
    EXPECT_EQ(AiCheckBlocks(&tooMany, good, &why), 0);
    // The live records are untouched by every check.
    EXPECT_EQ(memcmp(gAiPlayers, good, sizeof good), 0);
}

}  // namespace

namespace {

TEST_F(AiWorld, SchedulerAndHooksChangeOnlyTheirOwnTables) {
    gAiPlayerCount = 3;
    AiInitObserver(2, 0);
    AiPlayer& p = gAiPlayers[0];
    int b = AddBuilding(0, 1, 20, 20), t = AddBuilding(1, 2, 30, 30);
    int u = AddUnit(0, 2, 10, 10), v = AddUnit(1, 3, 12, 10), w = AddUnit(0, 1, 11, 11);
    gUnits[1][v].weapons[0] = {1, 1, 1, 0, 0, 0};
    gUnits[1][v].targetOwner = 0x80;
    gUnits[1][v].targetSlot = uint16_t(u);
    const uint64_t before = AiOutsideDigest();
    struct Call { const char* what; void (*run)(int, int, int, int, int); } calls[] = {
        {"update", [](int, int, int, int, int) { gAiPlayers[0].nGridDirty = gAiPlayers[0].nThreatDirty = 1; AiUpdate(25.0); }},
        {"created", [](int u, int, int, int, int) { AiNoteUnitCreated(0, 2, u, 4); }},
        {"created again", [](int, int, int, int, int w) { AiNoteUnitCreated(0, 1, w, 4); AiNoteUnitCreated(0, 1, w, 1); }},
        {"fire on", [](int, int v, int, int, int) { AiNoteTargetFirepower(1, v, 0); }},
        {"fire off", [](int, int v, int, int, int) { AiNoteTargetFirepower(1, v, 1); }},
        {"state", [](int u, int, int, int, int) { AiNoteUnitState(0, u, 100); AiNoteUnitState(0, u, 101); }},
        {"attack", [](int u, int v, int b, int, int) { AiNoteAttack(u, 0x80, v, 0x81, 0); AiNoteAttack(b, 0x40, v, 0x81, 0); }},
        {"placed", [](int, int, int b, int, int) { AiNoteBuildingEvent(0, b, 1, 20, 20, 0); AiNoteBuildingEvent(0, b, 1, 20, 20, 1); }},
        {"refused", [](int, int, int, int, int) { AiNoteBuildingEvent(0, 0, 1, 40, 40, 2); }},
        {"dock", [](int u, int, int, int, int) { AiReassignUnit(0, u, 1, 1); AiReassignUnit(0, u, 1, 0); }},
        {"income", [](int, int, int, int, int) { AiNoteIncome(0, 1, 50.5); }},
        {"repair", [](int, int, int b, int, int) { AiNoteConstruction(0, b, 0); AiNoteConstruction(0, b, 2); }},
        {"relation", [](int, int, int, int, int) { AiSetRelation(0, 1, 0); }},
        {"tower lost", [](int, int, int, int t, int) { AiNoteUnitLost(0x41, t, 0); }},
        {"unit lost", [](int, int v, int, int, int) { AiNoteUnitLost(0x81, v, 0); }},
    };
    for (const Call& c : calls) {
        c.run(u, v, b, t, w);
        EXPECT_EQ(AiOutsideDigest(), before) << c.what;
    }
    (void)p;
    ExpectChains(0);
}

}  // namespace
