// The computer player's military planning, tactic step and move step on small hand-made
// worlds: side 0 the computer side, side 1 its enemy.
#include <gtest/gtest.h>
#include <cstring>
#include "ai/ai.h"
#include "ai/ai_military.h"
#include "ai/ai_moves.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"
#include "tests/support/ai_fixture.h"

namespace {

enum { INF = 1, TANK = 2, HELI = 3, PLANE = 4 };
enum { HOUSE = 1, TOWER = 2, BASE = 3 };

class AiForces : public ::testing::Test {
protected:
    void SetUp() override {
        DefsClearTables();
        TablesClear();
        memset(gMapCells, 0, sizeof gMapCells);
        memset(gPassability, 1, sizeof gPassability);
        gMapWidth = gMapHeight = 64;
        MapSizeDerive();
        OrderQueuesClear();
        gUnitTypeCount = 5;
        const int classes[5] = {0, 3, 12, 15, 17}, kinds[5] = {0, 1, 2, 6, 7};
        for (int t = 1; t < 5; t++) {
            gUnitTypes[t].typeClass = classes[t];
            gUnitTypes[t].aiUnit = kinds[t];
            gUnitTypes[t].weapons[0] = {uint8_t(t == HELI ? 3 : 1), 1};
            gUnitTypes[t].sight = 4;
            for (int s = 0; s < DEF_SIDES; s++) gUnitTypes[t].armourPercent[s] = 100;
        }
        gWeaponDefCount = 4;
        SetWeapon(1, 0x01, 10.0, 4);   // ground gun
        SetWeapon(3, 0x03, 8.0, 3);    // ground and air
        SetWeapon(2, 0x03, 20.0, 6);   // tower gun, hits aircraft too
        gBuildingTypeCount = 4;
        const int bcls[4] = {0, 4, 5, 6};
        for (int t = 1; t < 4; t++) {
            BuildingType& b = gBuildingTypes[t];
            b.typeClass = uint8_t(bcls[t]);
            b.sizeA = b.sizeB = 1;
            b.footprint[0][0] = 1;
            b.maxHitPoints = 100;
        }
        gBuildingTypes[TOWER].weapon = 2;
        AiInitMap();
        gAiPlayerCount = 2;
        for (int s = 0; s < 2; s++) {
            gPlayers[s].flags |= PLAYER_ACTIVE;
            AiPlayer& p = gAiPlayers[s];
            p.nActive = 1;
            p.nStrategy = 7;
            p.nBaseX = p.nBaseY = s ? 40 : 10;
            for (int e = 0; e < AI_TYPE_IDS; e++) p.typeIds[e] = -1;
            p.typeIds[0] = BASE;
            p.typeIds[1] = HOUSE;
            for (int k = 0; k < 5; k++) AiTaskForceNew(s);
            p.taskForce[0].nKind = AIK_DEFA;
            p.taskForce[1].nKind = AIK_TRSH;
            p.taskForce[2].nKind = p.taskForce[3].nKind = p.taskForce[4].nKind = AIK_BAYF;
            for (int k = 0; k < 8; k++) p.relation[k] = k == s ? 1 : -1;
        }
    }
    static void SetWeapon(int i, int mask, double power, int range) { AiFixtureWeapon(i, mask, power, range); }
    static int Unit_(int side, int type, int x, int y, int force = -1) {
        int u = AiFixtureUnit(side, type, x, y);
        if (!u) return 0;
        Unit& m = gUnits[side][u];
        m.weapons[0].weaponDef = gUnitTypes[type].weapons[0].weapon;
        m.weapons[0].active = 1;
        if (gUnitTypes[type].typeClass < 15) AiFixtureOccupyByUnit(side, u, x, y);
        if (force >= 0) AiTaskForceAddMember(side, force, u);
        return u;
    }
    static int Building_(int side, int type, int x, int y) {
        int b = AiFixtureBuilding(side, type, x, y);
        if (b) AiFixtureOccupyByBuilding(side, b, x, y);
        return b;
    }
    static int Orders(int code, int unit = -1) {
        int n = 0;
        for (int i = 0; i < gOrderCount; i++) n += gOrderQueue[i].codeA == code && (unit < 0 || gOrderQueue[i].target == unit);
        return n;
    }
    static int OfKind(int s, int kind) {
        int n = 0;
        for (int f = 5; f < gAiPlayers[s].nTaskForces; f++) n += gAiPlayers[s].taskForce[f].nKind == kind;
        return n;
    }
};

// Timed attacks: none with nMaxAttacks 0; one short of strength is skipped for good; the next
// pair forms an attack force from the pools.
TEST_F(AiForces, TimedAttacks) {
    AiPlayer& p = gAiPlayers[0];
    Building_(1, BASE, 40, 40);
    for (int i = 0; i < 4; i++) Unit_(0, TANK, 5 + i, 5, 0);
    int keepMax = nMaxAttacks;
    nMaxAttacks = 0;
    p.fTimePlay = 1000;
    AiAttackStep(0);
    EXPECT_EQ(OfKind(0, AIK_ATAK), 0);
    EXPECT_EQ(p.nAttackIndex, 0);
    nMaxAttacks = 2;
    fAttackTime[0] = fAttackTime[1] = 10;
    nAttackStrength[0] = 1000;   // far beyond four tanks
    nAttackStrength[1] = 15;
    AiAttackStep(0);
    EXPECT_EQ(OfKind(0, AIK_ATAK), 0);
    EXPECT_EQ(p.nAttackIndex, 1) << "skipped for good";
    AiAttackStep(0);
    EXPECT_EQ(OfKind(0, AIK_ATAK), 0) << "its time has not come again";
    p.fTimePlay += 20;
    AiAttackStep(0);
    ASSERT_EQ(OfKind(0, AIK_ATAK), 1);
    const AiTaskForce& t = p.taskForce[5];
    EXPECT_EQ(t.nUnits, 2) << "two tanks of 10 reach 15";
    EXPECT_EQ(t.nTargetSide, 1);
    EXPECT_EQ(t.orders[t.nOrders - 1].order, AIO_AT_FINDTARGET);
    EXPECT_EQ(p.nAttackIndex, 2);
    nMaxAttacks = keepMax;
}

// Posture 3 turns a running base attack home, posture 2 keeps it going; two forces made in one
// step both live through the walk and are reinforced later.
TEST_F(AiForces, BaseAttackPostureAndTheWalk) {
    AiPlayer& p = gAiPlayers[0];
    Building_(1, BASE, 40, 40);
    for (int i = 0; i < 12; i++) Unit_(0, INF, 2 + i, 3, 2);
    p.nPosture = 2;
    AiMilitaryPlanning(0);
    EXPECT_EQ(OfKind(0, AIK_GRLA), 1);
    EXPECT_EQ(OfKind(0, AIK_BREV), 1);
    EXPECT_EQ(p.nTaskForces, 7) << "both new forces, still empty, survive the walk";
    int brev = p.taskForce[5].nKind == AIK_BREV ? 5 : 6;
    const AiTaskForce& b = p.taskForce[brev];
    EXPECT_EQ(b.orders[1].order, AIO_CREATEP);
    EXPECT_EQ(b.orders[2].order, AIO_MOVE);
    EXPECT_EQ(b.orders[2].x1, 40);
    AiTacticStep(0);
    EXPECT_GT(b.nUnits, 0);
    AiMilitaryPlanning(0);
    EXPECT_EQ(b.orders[0].order, AIO_MOVE) << "posture 2 keeps it going";
    // Reinforced: a lost member is replaced from the ground pool (twice over).
    for (int i = 0; i < 3; i++) Unit_(0, INF, 2 + i, 8, 2);
    p.taskForce[brev].nReplace = 1;
    int before = b.nUnits;
    AiMilitaryPlanning(0);
    EXPECT_EQ(b.nUnits, before + 2);
    EXPECT_EQ(b.nReplace, 0);
    p.nPosture = 3;
    AiMilitaryPlanning(0);
    EXPECT_EQ(b.orders[0].order, AIO_CENTER);
    EXPECT_EQ(b.orders[1].order, AIO_HOMERUN);
    EXPECT_EQ(b.orders[2].order, AIO_JOINDEF);
}

// A base attack on a side without a base building goes to its start cell.
TEST_F(AiForces, BaseAttackWithoutABaseGoesToTheStartCell) {
    AiPlayer& p = gAiPlayers[0];
    gCurrentPlanet = 5;
    gPlayers[1].startX[5] = 33;
    gPlayers[1].startY[5] = 44;
    for (int i = 0; i < 5; i++) Unit_(0, INF, 2 + i, 3, 2);
    p.nPosture = 2;
    AiBaseAttackStep(0);
    ASSERT_EQ(OfKind(0, AIK_BREV), 1);
    EXPECT_EQ(p.taskForce[5].orders[2].x1, 33);
    EXPECT_EQ(p.taskForce[5].orders[2].y1, 44);
}

// CREATEP of 5 takes five units in one step, or fewer when the pools run dry.
TEST_F(AiForces, CreatePTakesItsUnitsInOneStep) {
    for (int have : {8, 3}) {
        SetUp();
        AiPlayer& p = gAiPlayers[0];
        for (int i = 0; i < have; i++) Unit_(0, i % 2 ? TANK : INF, 2 + i, 3, i < 2 ? 0 : 2);
        int f = AiTaskForceNew(0);
        AiTaskForcePushOrder(0, f, AIO_CREATEP, 0x183, 20, 20, 0, 0, 5);
        AiTaskForcePushOrder(0, f, AIO_MOVE, 0x19B, 50, 50, 0, 0, 0);
        AiTacticStep(0);
        EXPECT_EQ(p.taskForce[f].nUnits, have < 5 ? have : 5) << have;
        EXPECT_EQ(p.taskForce[f].orders[0].order, AIO_MOVE) << have;
        EXPECT_EQ(p.taskForce[f].orders[0].started, 1);
    }
}

// Arrival: 7 of 10 near is enough, 6 is not; members in state 4 count neither way.
TEST_F(AiForces, Arrival) {
    struct Case { int near, far, other; int arrived; } cases[] = {
        {7, 3, 0, 1}, {6, 4, 0, 0}, {0, 0, 5, 1}, {3, 0, 4, 1}, {6, 3, 1, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        int f = AiTaskForceNew(0);
        gAiPlayers[0].taskForce[f].orders[0].x1 = 30;
        gAiPlayers[0].taskForce[f].orders[0].y1 = 30;
        for (int i = 0; i < c.near + c.far + c.other; i++) {
            int u = Unit_(0, INF, i < c.near ? 30 : 2, 30 + i % 5, f);
            gUnits[0][u].aiState = uint8_t(i < c.near + c.far ? 1 : 4);
        }
        EXPECT_EQ(AiForceArrived(0, f), c.arrived) << c.near << " near, " << c.far << " far";
    }
}

// With nothing to attack an attack force goes home; the late side's army (AT_FINDTARGET, then
// IDLEI) does not sit on IDLEI but runs home and disbands; GUERILLA without members returns.
TEST_F(AiForces, NothingToAttackGoesHome) {
    AiPlayer& p = gAiPlayers[0];
    int f = AiTaskForceNew(0);
    p.taskForce[f].nKind = AIK_ATAK;
    Unit_(0, TANK, 40, 5, f);   // far from home
    AiTaskForcePushOrder(0, f, AIO_AT_FINDTARGET, 0x183, 0, 0, 0, 0, 0);
    AiTaskForcePushOrder(0, f, AIO_IDLEI, 0x183, 0, 0, 0, 0, 0);
    AiTacticStep(0);
    EXPECT_EQ(p.taskForce[f].orders[0].order, AIO_HOMERUN);
    EXPECT_EQ(p.taskForce[f].orders[1].order, AIO_DISBAND);
    EXPECT_EQ(p.taskForce[f].nOrders, 2);
    int g = AiTaskForceNew(0);
    AiTaskForcePushOrder(0, g, AIO_GUERILLA, 0x193, -1, -1, 0, 0, 1000);
    AiTacticStep(0);
    ASSERT_LT(g, p.nTaskForces);
    EXPECT_NE(p.taskForce[g].orders[0].order, AIO_GUERILLA);
    EXPECT_NE(p.taskForce[g].orders[0].order, AIO_MOVE) << "no rounds without members";
}

// An attack force finds the enemy's building; a helicopter strike queues each anti-air tower
// near its target once, behind the target's attack.
TEST_F(AiForces, FindTargetsAndTheAntiAirTowerOnce) {
    AiPlayer& p = gAiPlayers[0];
    AiPlayer& e = gAiPlayers[1];
    e.typeIds[6] = HOUSE;   // counts as its mine for the target choice
    e.classCount[10] = 1;
    int house = Building_(1, HOUSE, 40, 40);
    int tower = Building_(1, TOWER, 43, 40);
    gMapCells[MapIndex(44, 40)] = gMapCells[MapIndex(43, 40)];   // a tower over two cells
    int f = AiTaskForceNew(0);
    p.taskForce[f].nKind = AIK_HELI;
    Unit_(0, HELI, 5, 5, f);
    AiTaskForcePopOrder(0, f);   // its creation NOP
    AiTaskForcePushOrder(0, f, AIO_HF_FINDTARGET, 0, 0, 0, 0, 0, 0);
    AiStartOrder(0, f);
    AiStartOrder(0, f);   // the FINDTARGET again, after its target attack was put in front
    const AiTaskForce& t = p.taskForce[f];
    int towerAttacks = 0;
    for (int i = 0; i < t.nOrders; i++) towerAttacks += t.orders[i].order == AIO_ATTACKTARGET && t.orders[i].y1 == tower;
    EXPECT_EQ(towerAttacks, 1);
    int g = AiTaskForceNew(0);
    p.taskForce[g].nKind = AIK_ATAK;
    AiTaskForcePopOrder(0, g);
    AiTaskForcePushOrder(0, g, AIO_AT_FINDTARGET, 0x383, 0, 0, 0, 0, 0);
    AiStartOrder(0, g);
    EXPECT_EQ(p.taskForce[g].orders[0].order, AIO_ATTACKTARGET);
    EXPECT_EQ(p.taskForce[g].orders[0].x1, 1 | 0x40);
    EXPECT_TRUE(p.taskForce[g].orders[0].y1 == house || p.taskForce[g].orders[0].y1 == tower);
    EXPECT_EQ(p.taskForce[g].orders[1].order, AIO_AT_FINDTARGET);
}

// Target scores: in the base area and attacking the base building 3, doomed 2; found twice,
// listed once; a tower aiming at another side keeps its victim fields 0.
TEST_F(AiForces, ForceTargetScores) {
    AiPlayer& p = gAiPlayers[0];
    int base = Building_(0, BASE, 10, 10);
    p.grid[12 * 256 + 12] = 2;
    int raider = Unit_(1, TANK, 12, 12);
    gUnits[1][raider].targetOwner = 0 | 0x40;
    gUnits[1][raider].targetSlot = uint16_t(base);
    nForceTargets = 0;
    AiAddForceTarget(0, 1 | 0x80, raider);
    AiAddForceTarget(0, 1 | 0x80, raider);
    ASSERT_EQ(nForceTargets, 1);
    EXPECT_EQ(gAiForceTargets[0].nPriority, 3);
    EXPECT_EQ(gAiForceTargets[0].nFlags, 0x08 | 0x06);
    gUnits[1][raider].aiIncomingFire = 60;
    nForceTargets = 0;
    AiAddForceTarget(0, 1 | 0x80, raider);
    EXPECT_EQ(gAiForceTargets[0].nPriority, 2);
    int tower = Building_(1, TOWER, 30, 30);
    gBuildings[1][tower].subSlot = 1;
    gTowerSlots[1][1].building = uint16_t(tower);
    gTowerSlots[1][1].targetOwner = 2 | 0x80;
    gTowerSlots[1][1].targetSlot = 7;
    AiAddForceTarget(0, 1 | 0x40, tower);
    EXPECT_EQ(gAiForceTargets[1].nPriority, 1);
    EXPECT_EQ(gAiForceTargets[1].nVictimWord, 0);
    EXPECT_EQ(gAiForceTargets[1].nVictimSlot, 0);
    EXPECT_EQ(gAiForceTargets[1].nRangeSq, 36);
}

// Every capable member goes at the top target before the second gets anyone; the home guard
// is not sent at a tower whose reach misses the base area; the attackers list is emptied.
TEST_F(AiForces, MoveStepSendsTheGuardsAtTheTopTarget) {
    AiPlayer& p = gAiPlayers[0];
    int base = Building_(0, BASE, 10, 10);
    for (int x = 5; x < 16; x++) for (int y = 5; y < 16; y++) p.grid[x * 256 + y] = 2;
    int raider = Unit_(1, TANK, 12, 12);
    gUnits[1][raider].targetOwner = 0 | 0x40;
    gUnits[1][raider].targetSlot = uint16_t(base);
    int other = Unit_(1, INF, 14, 12);
    int guards[3];
    for (int i = 0; i < 3; i++) guards[i] = Unit_(0, INF, 11 + i, 14, 0);
    p.nAttackers = 3;
    AiMoveStep(0);
    EXPECT_EQ(p.nAttackers, 0);
    int atRaider = 0, atOther = 0;
    for (int i = 0; i < gOrderCount; i++) {
        if ((gOrderQueue[i].params[5] & 0x0F) != 1) continue;
        atRaider += gOrderQueue[i].params[6] == raider;
        atOther += gOrderQueue[i].params[6] == other;
    }
    EXPECT_EQ(atRaider, 3);
    EXPECT_EQ(atOther, 0);
    for (int g : guards) EXPECT_TRUE(gUnits[0][g].aiFlags & 0x8000) << g;
    EXPECT_GT(gUnits[1][raider].aiIncomingFire, 0);
    EXPECT_EQ(p.taskForce[0].orders[0].order, AIO_WAITFORFREE);

    SetUp();
    AiPlayer& q = gAiPlayers[0];
    for (int x = 5; x < 16; x++) for (int y = 5; y < 16; y++) q.grid[x * 256 + y] = 2;
    Building_(1, TOWER, 30, 30);
    int guard = Unit_(0, INF, 27, 30, 0);
    AiMoveStep(0);
    EXPECT_EQ(gOrderCount, 0) << "a tower out of reach of the base is left alone";
    EXPECT_FALSE(gUnits[0][guard].aiFlags & 0x8000);
}


// Near a force: the ground occupant of a cell and the flying units chained in it.
TEST_F(AiForces, TargetsNearAForceTakeFlyersToo) {
    int f = AiTaskForceNew(0);
    Unit_(0, TANK, 20, 20, f);
    int tank = Unit_(1, TANK, 22, 20);
    int heli = Unit_(1, HELI, 20, 22);
    gMapCells[MapIndex(20, 22)].unitHead = uint16_t((1 << 12) | heli);
    nForceTargets = 0;
    EXPECT_EQ(AiTargetsNearForce(0, f), 2);
    ASSERT_EQ(nForceTargets, 2);
    bool sawTank = false, sawHeli = false;
    for (int i = 0; i < nForceTargets; i++) {
        sawTank |= gAiForceTargets[i].nWord == (1 | 0x80) && gAiForceTargets[i].nSlot == tank;
        sawHeli |= gAiForceTargets[i].nWord == (1 | 0x20) && gAiForceTargets[i].nSlot == heli;
    }
    EXPECT_TRUE(sawTank);
    EXPECT_TRUE(sawHeli);
}

}  // namespace
