// Order executor: a table of order codes against their effect on a unit, a building and a
// side, the keep-for-later rules, and the refusal of out-of-range orders.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ai/ai.h"
#include "defs/defs.h"
#include "engine/fast.h"
#include "objects/tables.h"
#include "world/exec.h"
#include "world/issue_building.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/orders.h"
#include "world/session.h"
#include "tests/support/packed_value.h"

namespace {

// GROUND and FLYER index gUnitTypes while TOWER_TYPE and NEXT_TYPE index gBuildingTypes. NEXT_TYPE
// appears just as the upgrade target of TOWER_TYPE; SetUp gives it no definition of its own.
enum { GROUND = 5, FLYER = 6, TOWER_TYPE = 7, NEXT_TYPE = 8 };

// Each test starts with a ground unit of side 1 in slot 3 and a complete building of side 1 in
// slot 4. The owner word of an order holds the side in its low bits and the kind above them: 0x81
// with target 3 reaches gUnits[1][3], 0x41 with target 4 reaches gBuildings[1][4], and 0x02
// addresses side 2 itself.
class Exec : public ::testing::Test {
protected:
    void SetUp() override {
        TablesClear();
        OrderQueuesClear();
        MapSetSize(64, 64);
        LoopEconomyReset();
        gGameType = GAME_CAMPAIGN;
        gLocalSide = 0;
        gGameTime = 10.0;
        gSessionCheats = 0;
        // The speed of 1.0 is the base from which the side order 232 is later expected to reach
        // 1.2.
        for (int s = 0; s < 8; s++) { gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE; gSideSpeeds[s] = 1.0; }
        gPlayers[0].flags |= PLAYER_HUMAN;
        // The definition is zeroed first, so a field not set below is 0 whatever ran before in the
        // same program.
        memset(&gUnitTypes[GROUND], 0, sizeof(UnitType));
        gUnitTypes[GROUND].typeClass = 3;
        gUnitTypes[GROUND].moveCodeA = 15;
        gUnitTypes[GROUND].moveCodeB = 10;
        gUnitTypes[GROUND].maxHitPoints = 50;
        memset(&gUnitTypes[FLYER], 0, sizeof(UnitType));
        gUnitTypes[FLYER].typeClass = 16;
        memset(&gBuildingTypes[TOWER_TYPE], 0, sizeof(BuildingType));
        gBuildingTypes[TOWER_TYPE].typeClass = 2;
        gBuildingTypes[TOWER_TYPE].maxHitPoints = 100;
        gBuildingTypes[TOWER_TYPE].upgradeNext = NEXT_TYPE;
        gBuildingTypes[TOWER_TYPE].buildTime = 40;
        PutUnit(1, 3, GROUND);
        PutBuilding(1, 4, TOWER_TYPE);
    }
    // Writes just the fields the tests rely on and raises the side's slot count on each call, so a
    // second call for the same slot would count it twice. The unit rests on a cell, which lets an
    // order take effect at once instead of being kept.
    static Unit& PutUnit(int side, int slot, int type) {
        Unit& u = gUnits[side][slot];
        u.type = uint16_t(type);
        u.hitPoints = 50;
        u.state = 1;
        u.step = UNIT_STEP_REST;
        u.cellX = 7; u.cellY = 8;
        u.weaponChoice = WEAPON_CHOICE_ANY;
        UnitHeaderSlots(side)++;
        return u;
    }
    // A nonzero animSet marks the building as complete; with 0 the executor ignores orders that
    // need a finished one. As with PutUnit, each call adds one to the side's count.
    static Building& PutBuilding(int side, int slot, int type) {
        Building& b = gBuildings[side][slot];
        b.type = uint16_t(type);
        b.hitPoints = 100;
        b.animSet = 1;
        b.activity = 114;
        BuildingHeaderSlots(side)++;
        return b;
    }
    // Parameters go through a shared staging area that OrderQueueAdd turns into a queued order.
    // Clearing it first leaves every parameter missing from the list as not given, which the
    // executor treats differently from a given 0.
    static void Queue(uint16_t target, uint16_t owner, uint16_t a, uint16_t b,
                      std::initializer_list<std::pair<int, int32_t>> params = {}) {
        OrderParamsClear();
        for (auto& p : params) OrderParamSet(p.first, p.second);
        OrderQueueAdd(target, owner, a, b);
    }
};

TEST_F(Exec, UnitOrderWritesOrderStateAndGivenParameters) {
    Unit& u = gUnits[1][3];
    // Two marker values: the pixel target must survive because P3 is not given, and the blocked
    // count must be reset to 0 by any accepted order of this kind.
    u.targetPixelX = 1234;
    u.blockedCount = 9;
    // Code A becomes the order and code B the state. P0 and P1 are the target cell, P5 and P6 the
    // target's owner and slot (0x82 with 9 is unit 9 of side 2), P7 the weapon choice and P12 the
    // order tag.
    Queue(3, 0x81, 20, 12, {{0, 30}, {1, 40}, {5, 0x82}, {6, 9}, {7, 2}, {12, 77}});
    EXPECT_EQ(OrderQueueExecute(), 0);
    EXPECT_EQ(Val(u.order), 20);
    EXPECT_EQ(Val(u.state), 12);
    EXPECT_EQ(Val(u.targetCellX), 30);
    EXPECT_EQ(Val(u.targetCellY), 40);
    EXPECT_EQ(Val(u.targetOwner), 0x82);
    EXPECT_EQ(Val(u.targetSlot), 9);
    EXPECT_EQ(Val(u.weaponChoice), 2);
    EXPECT_EQ(Val(u.orderTag), 77);
    EXPECT_EQ(Val(u.targetPixelX), 1234);      // P3 not given: kept
    EXPECT_EQ(Val(u.blockedCount), 0);
    // The order's start is the cell the unit stands on when the order is applied, here the 7, 8
    // from PutUnit.
    EXPECT_EQ(Val(u.orderStartX), 7);
    EXPECT_EQ(Val(u.orderStartY), 8);
    EXPECT_DOUBLE_EQ(Val(u.stepTime), 0.03);   // a target set: the start is spread by slot
}

// An order that cannot be applied yet stays in the queue and marks the unit as waiting; one that
// makes no sense in the unit's state is dropped. Both leave the state alone, so the kept count is
// what tells them apart.
TEST_F(Exec, UnitOrdersWaitOrDropByState) {
    // keptAfter serves twice, as the number of orders left in the queue and as the unit's
    // orderWaiting flag. In the first two rows state 15 gets the same code 12: at step 10 the
    // order is kept and the state stays 15, at step 31 it is applied and the state becomes 12.
    struct Case { const char* what; int state, step, codeB, type; int keptAfter; int stateAfter; };
    const Case cases[] = {
        {"between two cells", 15, 10, 12, GROUND, 1, 15},
        {"at rest on a cell", 15, 31, 12, GROUND, 0, 12},
        {"docked, not a leave order", 31, 31, 12, GROUND, 1, 31},
        {"docked, split order", 31, 31, 50, GROUND, 0, 31},
        {"exit wait turns to stay", 34, 31, 35, GROUND, 0, 35},
        {"leave order outside a dock", 1, 31, 32, GROUND, 0, 1},
        {"flyer climbing", 21, 31, 12, FLYER, 1, 21},
        {"aim order keeps state", 15, 10, 29, GROUND, 0, 15},
    };
    for (const Case& c : cases) {
        // A row that keeps its order leaves it queued, and without this the next row would execute
        // it as well.
        OrderQueuesClear();
        Unit& u = gUnits[1][3];
        u.type = uint16_t(c.type);
        u.state = uint16_t(c.state);
        u.step = c.step;
        u.orderWaiting = 0;
        u.stepRow = 0;
        // A resting step such as 31 may lie past the substeps of the table, so the facing then
        // comes from entry 0 and the index stays in range.
        u.facing = gStepTable[0][c.step < STEP_SUBSTEPS ? c.step : 0].facing;
        Queue(3, 0x81, 20, uint16_t(c.codeB));
        EXPECT_EQ(OrderQueueExecute(), Val(c.keptAfter)) << c.what;
        EXPECT_EQ(Val(u.state), Val(c.stateAfter)) << c.what;
        EXPECT_EQ(Val(u.orderWaiting), Val(c.keptAfter)) << c.what;
    }
    // A dead unit drops everything.
    OrderQueuesClear();
    // The last row set the unit to state 15 at step 10, where the first row keeps a code 12 order.
    // The 0 expected here therefore comes from the missing hit points.
    gUnits[1][3].hitPoints = 0;
    Queue(3, 0x81, 20, 12);
    EXPECT_EQ(OrderQueueExecute(), 0);
}

TEST_F(Exec, BuildingOrdersChangeTheActivity) {
    // The order code and the resulting activity need not match: 106 starts activity 105, and 116
    // returns the building to 114. An unchanged activity means that the order did not apply, as
    // when an upgrade meets 99 of 100 hit points.
    struct Case { const char* what; uint16_t code; std::initializer_list<std::pair<int, int32_t>> params;
                  int activityBefore; double hp; int activityAfter; };
    const Case cases[] = {
        {"stop", 116, {}, 120, 100, 114},
        {"resume only from 119", 121, {}, 119, 100, 120},
        {"resume elsewhere", 121, {}, 118, 100, 118},
        {"repair", 106, {}, 114, 60, 105},
        {"upgrade at full hit points", 130, {}, 114, 100, 130},
        {"upgrade when damaged", 130, {}, 114, 99, 114},
        {"a mine trains nothing", 109, {{0, 5}, {1, 3}}, 114, 100, 114},
        {"a mine researches nothing", 137, {{7, 12}}, 114, 100, 114},
        {"dismantle", 107, {}, 114, 100, 107},
        {"any other code starts it", 125, {}, 114, 100, 125},
        {"211 is a launch, not an activity", 211, {{6, 1}}, 114, 100, 114},
    };
    for (const Case& c : cases) {
        OrderQueuesClear();
        Building& b = gBuildings[1][4];
        // Activity, hit points and animSet are all set again for each row, because the row before
        // may have changed them.
        b.activity = uint16_t(c.activityBefore);
        b.hitPoints = c.hp;
        b.progress = 5;
        b.animSet = 1;   // dismantling shows the construction frames again
        Queue(4, 0x41, c.code, 0, c.params);
        OrderQueueExecute();
        EXPECT_EQ(Val(b.activity), Val(c.activityAfter)) << c.what;
    }
    // An incomplete building (no animSet) ignores what needs one.
    Building& b = gBuildings[1][4];
    // In the table the same code 116 turned activity 120 into 114, so a 100 that stays shows the
    // order was ignored.
    b.animSet = 0;
    b.activity = 100;
    Queue(4, 0x41, 116, 0);
    OrderQueueExecute();
    EXPECT_EQ(Val(b.activity), 100);
}

// All the orders are queued first and run in one pass, so the values they work on, such as the
// unit's hit points, are set before the call to OrderQueueExecute.
TEST_F(Exec, SideOrdersActOnTheSide) {
    gResourceStocks[2].amount[3] = 200;
    Queue(0, 0x02, 237, 0, {{2, -300}, {3, 3}});
    Queue(0, 0x02, 237, 0, {{2, 50}, {3, 1}});
    Queue(0, 0x02, 236, 0, {{1, 12}});
    // Code 52 sets the flag bit numbered by P0 on the unit in the target slot, so P0 = 4 gives 1
    // << 4 = 16. Code 53 further down clears the same bit.
    Queue(3, 0x01, 52, 0, {{0, 4}});
    Queue(0, 0x00, 232, 0);
    Queue(0, 0x01, 244, 0, {{2, 5}, {3, 0x102}});
    Queue(0, 0x01, 246, 0, {{2, 0x81}, {3, 3}});
    // One hit point keeps the unit alive but damaged, so that the 246 order for owner 0x81, slot 3
    // has something to restore.
    gUnits[1][3].hitPoints = 1;
    uint16_t seed = gRandomSeeds[0];
    Queue(0, 0x00, 231, 0);
    EXPECT_EQ(OrderQueueExecute(), 0);
    EXPECT_EQ(Val(gResourceStocks[2].amount[3]), 0);       // -300 from 200 leaves 0
    EXPECT_EQ(Val(gResourceStocks[2].amount[1]), 50);
    EXPECT_EQ(Val(gPopulation[2].total), 12);
    EXPECT_EQ(Val(gUnits[1][3].flags), 1 << 4);
    EXPECT_DOUBLE_EQ(gSideSpeeds[0], 1.2);
    EXPECT_EQ(gAlliances[1][5], 2);                   // low byte of P3
    EXPECT_DOUBLE_EQ(Val(gUnits[1][3].hitPoints), 50);     // restored to the type's maximum
    EXPECT_NE(gRandomSeeds[0], seed);                 // code 231 still draws from stream 0
    Queue(3, 0x01, 53, 0, {{0, 4}});
    OrderQueueExecute();
    EXPECT_EQ(Val(gUnits[1][3].flags), 0);
}

// Orders whose side, slot, type or parameter is out of range are refused, never applied.
TEST_F(Exec, OutOfRangeOrdersAreRefused) {
    // Each row has one bad value among otherwise acceptable ones, many just past the limit: cell
    // 64 on a map 64 wide, or a pixel row of 64 * 32 = 2048 for 64 cells of 32 pixels. Sides come
    // from the owner's low bits, so 0x89 is side 9 and 0x8C side 12. The values near 2147483647
    // would overflow in careless arithmetic.
    struct Case { const char* what; uint16_t target, owner, a, b; std::initializer_list<std::pair<int, int32_t>> params; };
    const Case cases[] = {
        {"unit slot 100", 100, 0x81, 20, 12, {}},
        {"unit slot 0", 0, 0x81, 20, 12, {}},
        {"unit side 9", 3, 0x89, 20, 12, {}},
        {"unit state 255", 3, 0x81, 20, 255, {}},
        {"target cell off the map", 3, 0x81, 20, 12, {{0, 64}}},
        {"target owner side 12", 3, 0x81, 20, 12, {{5, 0x8C}, {6, 1}}},
        {"target slot 300", 3, 0x81, 20, 12, {{5, 0x82}, {6, 300}}},
        {"weapon choice 7", 3, 0x81, 20, 12, {{7, 7}}},
        {"aim point far off the map", 3, 0x81, 26, 12, {{3, -2147483647}, {4, 10}}},
        {"aim point below the map", 3, 0x81, 26, 12, {{3, 10}, {4, 64 * 32}}},
        {"followed point off the map", 3, 0x81, 30, 30, {{8, 5}, {9, 2147483647}, {10, 0x82}, {11, 1}}},
        {"building slot 200", 200, 0x41, 116, 0, {}},
        {"train type 100", 4, 0x41, 109, 0, {{0, 100}, {1, 1}}},
        {"train a negative count", 4, 0x41, 109, 0, {{0, 5}, {1, -4}}},
        {"research node 300", 4, 0x41, 137, 0, {{7, 300}}},
        {"transit kind 10", 4, 0x41, 221, 0, {{2, 5}, {3, 10}}},
        {"launch to planet 40", 4, 0x41, 212, 0, {{6, 40}}},
        {"place type 0", 4, 0x41, 234, 0, {{0, 0}, {4, 1}, {5, 1}}},
        {"flag bit 40", 3, 0x01, 52, 0, {{0, 40}}},
        {"flag on slot 150", 150, 0x01, 52, 0, {{0, 1}}},
        {"resource kind 12", 0, 0x01, 237, 0, {{2, 5}, {3, 12}}},
        {"spawn type 200", 0, 0x01, 235, 0, {{1, 200}, {4, 1}, {5, 1}}},
        {"alliance with side 8", 0, 0x01, 244, 0, {{2, 8}, {3, 1}}},
        {"destroy slot 0", 0, 0x01, 248, 0, {{2, 0x81}, {3, 0}}},
        {"destroy side 10", 0, 0x01, 248, 0, {{2, 0x8A}, {3, 3}}},
    };
    // The copies are taken once for all rows, since no refused order may change the unit or the
    // building. Comparing whole records also catches a change in a field that no row names.
    const Unit u0 = gUnits[1][3];
    const Building b0 = gBuildings[1][4];
    for (const Case& c : cases) {
        OrderQueuesClear();
        // The counter keeps running across orders, so each row compares it with its own earlier
        // value and expects exactly one more.
        int before = gOrderRefused;
        Queue(c.target, c.owner, c.a, c.b, c.params);
        OrderQueueExecute();
        EXPECT_EQ(gOrderRefused, before + 1) << c.what;
        EXPECT_EQ(memcmp(&gUnits[1][3], &u0, sizeof u0), 0) << c.what;
        EXPECT_EQ(memcmp(&gBuildings[1][4], &b0, sizeof b0), 0) << c.what;
    }
    // Console codes from a peer's datagram are refused in a network game, whatever the
    // session allows; the same code queued directly (the computer player) is carried out.
    gGameType = GAME_NET;
    gResourceStocks[1].amount[1] = 0;
    for (int cheats = 0; cheats < 2; cheats++) {
        gSessionCheats = cheats;   // no session option lets them through
        OrderRecord in{};
        in.time = 0.0;
        in.owner = 0x01;
        in.codeA = 237;
        // The zeros from in{} would be real values, such as cell 0, so unused parameters are set
        // to -1.
        for (int& v : in.params) v = -1;
        in.params[2] = 500;
        in.params[3] = 1;
        int refused = gOrderIncomingRefused;
        EXPECT_EQ(OrderIncomingAdd(in), 0);
        EXPECT_EQ(gOrderIncomingRefused, refused + 1);
        EXPECT_EQ(gIncomingCount, 0);
        // The record is accepted although its P2 is still 500, which is no side. Arrival rejects
        // by code here, while a bad alliance side is refused on execution, as the row for side 8
        // shows.
        in.codeA = 244;   // alliances are no console code
        EXPECT_EQ(OrderIncomingAdd(in), 1);
        // Drops the accepted alliance order, so that the next round again finds an empty list.
        gIncomingCount = 0;
    }
    gSessionCheats = 0;
    EXPECT_EQ(Val(gResourceStocks[1].amount[1]), 0);
    // The game type is still GAME_NET here, so the change from 0 to 500 shows that the direct path
    // is open where the incoming one is closed.
    EXPECT_GT(PlayerCmdResourceChangeDirect(1, 1, 500), 0);
    OrderQueueExecute();
    EXPECT_EQ(Val(gResourceStocks[1].amount[1]), 500);
    Queue(0, 0x01, 244, 0, {{2, 3}, {3, 1}});       // alliances are no console code
    OrderQueueExecute();
    EXPECT_EQ(gAlliances[1][3], 1);
    gGameType = GAME_CAMPAIGN;
}

TEST_F(Exec, PlaceBuildingNeedsAFreeFootprintAndPresence) {
    enum { HOUSE = 11 };
    memset(&gBuildingTypes[HOUSE], 0, sizeof(BuildingType));
    gBuildingTypes[HOUSE].typeClass = 3;
    gBuildingTypes[HOUSE].sizeA = gBuildingTypes[HOUSE].sizeB = 2;
    gBuildingTypes[HOUSE].maxHitPoints = 80;
    // All four cells count, so a house placed at 20, 20 covers 20 to 21 in both directions.
    for (int i = 0; i < 2; i++) for (int j = 0; j < 2; j++) gBuildingTypes[HOUSE].footprint[i][j] = 1;
    MapClearAll();
    // Every cell starts free, which leaves the one cleared below as the sole obstacle.
    for (int i = 0; i < MAP_CELLS; i++) gPassability[i] = 1;
    gCurrentPlanet = 1;
    gTutorialStep = 0;
    // Presence is kept per planet, and index 1 matches gCurrentPlanet set above.
    gPlayers[2].presence[1] = 0;
    Queue(5, 0x42, 234, 234, {{0, HOUSE}, {1, 0}, {4, 20}, {5, 20}});
    OrderQueueExecute();
    EXPECT_EQ(BuildingHeaderSlots(2), 0);          // no presence on the planet
    gPlayers[2].presence[1] = 1;
    // The far corner of the footprint is blocked, not the cell named in the order, so a check of
    // the placing cell alone would fail this test.
    gPassability[MapIndex(21, 21)] = 0;
    Queue(5, 0x42, 234, 234, {{0, HOUSE}, {1, 0}, {4, 20}, {5, 20}});
    OrderQueueExecute();
    EXPECT_EQ(BuildingHeaderSlots(2), 0);          // a blocked footprint cell
    gPassability[MapIndex(21, 21)] = 1;
    Queue(5, 0x42, 234, 234, {{0, HOUSE}, {1, 0}, {4, 20}, {5, 20}});
    OrderQueueExecute();
    EXPECT_EQ(BuildingHeaderSlots(2), 1);
    // The slot is looked up by type, so the test does not depend on which one the executor picks.
    int slot = 0;
    for (int s = 1; s < SIDE_SLOTS && !slot; s++) if (gBuildings[2][s].type == HOUSE) slot = s;
    ASSERT_GT(slot, 0);
    EXPECT_EQ(Val(gBuildings[2][slot].cellX), 20);
    // A building created at once (242) where the footprint is taken: the computer player hears of
    // the refusal, so its request does not wait for ever.
    AiInitMap();
    gAiPlayerCount = 3;
    gAiPlayers[2].nActive = 1;
    gAiPlayers[2].nBuildQueue = 1;
    // The request's kind 0x81 has bit 0x40 clear, so finding that bit set afterwards proves that
    // the refusal reached the computer player. Its cell and type match the order that follows.
    gAiPlayers[2].buildQueue[0] = AiBuildRequest{0x81, HOUSE, 20, 20, {0, 0, 0, 0}, -1};
    PlayerCmdCreateBuildingDirect(20, 20, HOUSE, 2);
    OrderQueueExecute();
    EXPECT_EQ(BuildingHeaderSlots(2), 1) << "nothing more placed";
    EXPECT_TRUE(gAiPlayers[2].buildQueue[0].nKind & 0x40) << "the request was told";
}

TEST_F(Exec, FindAndApplyTakeTheQueuedOrder) {
    Queue(9, 0x41, 116, 0);
    Queue(3, 0x81, 20, 12, {{0, 11}});
    Queue(3, 0x81, 21, 13);
    // Entries 1 and 2 both address unit 3 of side 1, and the earlier one is returned. Asking for a
    // building in slot 3 finds nothing, because the queued building order is for slot 9.
    EXPECT_EQ(OrderQueueFind(1, 3, 0x80), 1);
    EXPECT_EQ(OrderQueueFind(1, 3, 0x40), -1);
    // A marker different from the queued code 12, to show that applying an order this way leaves
    // the state alone, unlike OrderQueueExecute.
    gUnits[1][3].state = 47;
    OrderApplyToUnit(1, 3, 1);
    EXPECT_EQ(Val(gUnits[1][3].order), 20);
    EXPECT_EQ(Val(gUnits[1][3].state), 47);      // only the order word changes
    EXPECT_EQ(Val(gUnits[1][3].targetCellX), 11);
    // Applying entry 1 also removes it: three orders become two, and the one with code 21 moves
    // down from index 2 to 1.
    EXPECT_EQ(gOrderCount, 2);
    EXPECT_EQ(Val(gOrderQueue[1].codeA), 21);
}

}  // namespace
