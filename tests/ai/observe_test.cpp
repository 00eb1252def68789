// The observe step on a small hand-made world: side 1 is played by a person (observer record),
// side 0 is its enemy.
#include <gtest/gtest.h>
#include <cstring>
#include "ai/ai.h"
#include "ai/ai_observe.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"
#include "tests/support/ai_fixture.h"

namespace {

enum { INF = 1, TANK = 2, PLANE = 3 };
enum { HOUSE = 1, TOWER = 2 };
enum { ME = 1, FOE = 0 };

class AiObserve : public ::testing::Test {
protected:
    void SetUp() override {
        DefsClearTables();
        TablesClear();
        FogClear();
        memset(gMapCells, 0, sizeof gMapCells);
        memset(gPassability, 1, sizeof gPassability);
        gMapWidth = gMapHeight = 64;
        MapSizeDerive();
        OrderQueuesClear();
        gUnitTypeCount = 4;
        const int classes[4] = {0, 3, 12, 17};
        for (int t = 1; t < 4; t++) {
            gUnitTypes[t].typeClass = classes[t];
            gUnitTypes[t].weapons[0] = {1, 1};
            gUnitTypes[t].sight = 5;
            gUnitTypes[t].defaultCode = 1;
            for (int s = 0; s < DEF_SIDES; s++) gUnitTypes[t].armourPercent[s] = 100;
        }
        gWeaponDefCount = 3;
        SetWeapon(1, 0x01, 10.0, 3);   // ground only
        SetWeapon(2, 0x03, 20.0, 6);   // tower gun
        gBuildingTypeCount = 3;
        for (int t = 1; t < 3; t++) {
            BuildingType& b = gBuildingTypes[t];
            b.typeClass = uint8_t(t == TOWER ? 5 : 4);
            b.sizeA = b.sizeB = 1;
            b.footprint[0][0] = 1;
            b.maxHitPoints = 100;
        }
        gBuildingTypes[TOWER].weapon = 2;
        AiInitMap();
        gAiPlayerCount = 2;
        AiInitObserver(ME, 0);
        AiInitObserver(FOE, 1);
        for (int s = 0; s < 2; s++) {
            gPlayers[s].flags |= PLAYER_ACTIVE;
            gAiPlayers[s].relation[1 - s] = -1;
        }
        for (int x = 0; x < 64; x++) for (int y = 0; y < 64; y++) SightCount(x, y, ME) = 1;
    }
    static void SetWeapon(int i, int mask, double power, int range) { AiFixtureWeapon(i, mask, power, range); }
    static int Unit_(int side, int type, int x, int y, int order = 1, int state = 1) {
        int u = AiFixtureUnit(side, type, x, y);
        if (!u) return 0;
        Unit& m = gUnits[side][u];
        m.order = uint16_t(order);
        m.state = uint16_t(state);
        m.weapons[0].weaponDef = 1;
        m.weapons[0].active = 1;
        if (gUnitTypes[type].typeClass < 15)
            AiFixtureOccupyByUnit(side, u, x, y);
        else
            gMapCells[MapIndex(x, y)].unitHead = uint16_t((side << 12) | u);
        return u;
    }
    static int Building_(int side, int type, int x, int y) {
        int b = AiFixtureBuilding(side, type, x, y);
        if (b) AiFixtureOccupyByBuilding(side, b, x, y);
        return b;
    }
    static void ShotAt(int victim, int attackerWord, int attackerSlot) {
        AiAddAttacker(ME, ME | 0x80, victim, attackerWord, attackerSlot);
    }
    // The orders queued for one of side ME's units: code, target owner and slot of the attack
    // (params 5, 6) or the side target (params 10, 11).
    struct Given { int code = -1, owner = -1, slot = -1; };
    // The first order of the unit that is (side target) or is not (anything else) code 30.
    static Given OrderFor(int unit, bool sideTarget = false) {
        Given g;
        for (int i = 0; i < gOrderCount && g.code < 0; i++) {
            const OrderRecord& o = gOrderQueue[i];
            if (o.owner != (ME | 0x80) || o.target != unit || (o.codeA == 30) != sideTarget) continue;
            g.code = o.codeA;
            bool side = o.codeA == 30;
            g.owner = o.params[side ? 10 : 5];
            g.slot = o.params[side ? 11 : 6];
        }
        return g;
    }
    static int OrdersFor(int unit) {
        int n = 0;
        for (int i = 0; i < gOrderCount; i++) n += gOrderQueue[i].owner == (ME | 0x80) && gOrderQueue[i].target == unit;
        return n;
    }
};

// An idle unit that is shot at answers with attack-and-return at its attacker (it goes back
// to its place when done); its idle group mate joins in; an idle unit with no enemy in view
// and none of its group under fire stays put; the list is empty after the step.
TEST_F(AiObserve, IdleUnitsAnswerFireAndTheirGroupJoins) {
    int raider = Unit_(FOE, TANK, 20, 20);
    int hit = Unit_(ME, INF, 22, 20);
    int mate = Unit_(ME, INF, 40, 40, 16, 17);     // guard order, far away
    int stranger = Unit_(ME, INF, 50, 10);
    gUnits[ME][hit].flags = 1 << 3;
    gUnits[ME][mate].flags = (1 << 3) | 1;
    gUnits[ME][stranger].flags = 1;               // selected, in no group
    ShotAt(hit, FOE | 0x80, raider);
    AiObserveStep(ME);
    EXPECT_EQ(gAiPlayers[ME].nAttackers, 0);
    for (int u : {hit, mate}) {
        Given g = OrderFor(u);
        EXPECT_EQ(g.code, 27) << u;
        EXPECT_EQ(g.owner & 0x0F, FOE) << u;
        EXPECT_EQ(g.slot, raider) << u;
        EXPECT_EQ(gUnits[ME][u].aiFlags & 0x8001, 0x8001) << u;
    }
    EXPECT_EQ(OrdersFor(stranger), 0);
    EXPECT_GT(gUnits[FOE][raider].aiIncomingFire, 0);
}

// Units of a side at peace with the attacker, busy units and units already attacking are
// left to their orders.
TEST_F(AiObserve, NoAnswerToAFriendOrWhileBusy) {
    int raider = Unit_(FOE, TANK, 20, 20);
    int hit = Unit_(ME, INF, 22, 20);
    gAiPlayers[ME].relation[FOE] = 0;
    ShotAt(hit, FOE | 0x80, raider);
    AiObserveStep(ME);
    EXPECT_EQ(gOrderCount, 0);

    SetUp();
    raider = Unit_(FOE, TANK, 20, 20);
    int moving = Unit_(ME, INF, 22, 20, 2, 2);
    int attacking = Unit_(ME, INF, 21, 21);
    gUnits[ME][attacking].aiFlags = 0x8000;          // a person's own attack
    gUnits[ME][attacking].targetOwner = FOE | 0x40;
    gUnits[ME][attacking].followSlot = 7;            // and a side target: no opportunity fire
    ShotAt(moving, FOE | 0x80, raider);
    ShotAt(attacking, FOE | 0x80, raider);
    AiObserveStep(ME);
    EXPECT_NE(OrderFor(moving).code, 27);
    EXPECT_EQ(OrdersFor(attacking), 0);
}

// An automatic attack on a building is dropped for the default order when the unit is shot
// at; not while nobody shoots at it.
TEST_F(AiObserve, AutomaticBuildingAttackDroppedUnderFire) {
    int house = Building_(FOE, HOUSE, 30, 30);
    int raider = Unit_(FOE, TANK, 20, 20);
    int a = Unit_(ME, INF, 28, 30, 28, 28);
    int b = Unit_(ME, INF, 31, 31, 28, 28);
    for (int u : {a, b}) {
        gUnits[ME][u].aiFlags = 0x8001;
        gUnits[ME][u].targetOwner = FOE | 0x40;
        gUnits[ME][u].targetSlot = uint16_t(house);
        gUnits[ME][u].followSlot = uint16_t(house);
    }
    ShotAt(a, FOE | 0x80, raider);
    AiObserveStep(ME);
    EXPECT_EQ(OrderFor(a).code, 1);
    EXPECT_EQ(OrdersFor(b), 0);
}

// Opportunity fire: a unit on the move takes a side target among the enemies in view and keeps
// its order; the nearest seen one that can be hit and is not already doomed; never an enemy in
// a cell the side does not see, nor an aircraft with a ground gun.
TEST_F(AiObserve, OpportunityFirePicksTheNearestHittableEnemy) {
    struct Case { const char* what; int near, far, nearHidden, nearDoomed, nearPlane, want; };
    const Case cases[] = {
        {"nearest first",        1, 1, 0, 0, 0, 1},
        {"unseen cell skipped",  1, 1, 1, 0, 0, 2},
        {"doomed one skipped",   1, 1, 0, 1, 0, 2},
        {"aircraft out of reach", 1, 1, 0, 0, 1, 2},
        {"nothing in view",      0, 0, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SetUp();
        int near = 0, far = 0;
        if (c.near) near = Unit_(FOE, c.nearPlane ? PLANE : TANK, 12, 10);
        if (c.far) far = Unit_(FOE, TANK, 10, 14);
        if (c.nearHidden) SightCount(12, 10, ME) = 0;
        if (c.nearDoomed) gUnits[FOE][near].aiIncomingFire = 60;
        int walker = Unit_(ME, INF, 10, 10, 2, 2);
        AiObserveStep(ME);
        Given g = OrderFor(walker, true);
        if (!c.want) { EXPECT_EQ(OrdersFor(walker), 0) << c.what; continue; }
        EXPECT_EQ(g.code, 30) << c.what;
        EXPECT_EQ(g.slot, c.want == 1 ? near : far) << c.what;
        EXPECT_EQ(gUnits[ME][walker].order, 2) << c.what;
    }
}

// An idle unit takes on enemies in view by itself, a tower before a nearer unit.
TEST_F(AiObserve, IdleUnitFightsWhatItSeesTowersFirst) {
    int tank = Unit_(FOE, TANK, 11, 10);
    int tower = Building_(FOE, TOWER, 14, 10);
    int guard = Unit_(ME, TANK, 10, 10);
    AiObserveStep(ME);
    Given g = OrderFor(guard);
    EXPECT_TRUE(g.code == 28 || g.code == 1) << g.code;
    EXPECT_EQ(g.owner, FOE | 0x40);
    EXPECT_EQ(g.slot, tower);
    (void)tank;
}

}  // namespace
