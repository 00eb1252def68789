/*
 * Puts one dock building on the map and follows squads through its door, checking the dock record,
 * the unit states and the exit cell as they change. The helpers build on each other: FxWorld comes
 * first, DefineDock fills the types and state handlers, PlaceDock opens the dock record, and
 * Docked lists units inside without a walk to the door. Some tests run whole journeys with FxStep,
 * others call a single function or handler on a prepared record. The housing sum, the unit list
 * and the door reservation are shared state that has to agree after each move.
 */
#include <gtest/gtest.h>

#include "create_fixture.h"
#include "defs/buildings.h"
#include "objects/docking.h"
#include "world/exec.h"
#include "world/issue_unit.h"
#include "world/orders.h"
#include "objects/squads.h"
#include "world/outbox.h"
#include "tests/support/packed_value.h"

namespace {

enum { DOCK_TYPE = 20, SQ1 = 10 };

// A 3 x 3 building of the given class: entry cell inside at (1, 1), exit cell below the door.
void DefineDock(int cls)
{
    BuildingType& t = gBuildingTypes[DOCK_TYPE];
    std::memset(&t, 0, sizeof t);
    t.typeClass = cls;
    t.maxHitPoints = 500.0;
    for (int x = 0; x < 3; x++)
        for (int y = 0; y < 3; y++) t.footprint[x][y] = 1;
    t.dockEntryX = 1;
    t.dockEntryY = 1;
    t.dockExitX = 1;
    t.dockExitY = 3;
    t.entryPath[0] = 255;
    t.exitPath[0] = 255;
    for (int k = 0; k < 5; k++) {
        // Types SQ1 to SQ1 + 4 are squads of 1 to 5, so a squad of n is type SQ1 + n - 1. Hit
        // points follow the size, 20 for each soldier.
        UnitType& s = gUnitTypes[SQ1 + k];
        std::memset(&s, 0, sizeof s);
        s.typeClass = 1;
        s.moveCodeA = 15;
        s.moveCodeB = 10;
        s.defaultCode = 1;
        s.squadSize = k + 1;
        s.soldierType = 7;
        s.human = 2;
        s.maxHitPoints = 20.0 * (k + 1);
        for (int d = 0; d < DEF_SIDES; d++) { s.stepSpeed[d] = 0.01; s.turnSpeed[d] = 0.01; }
    }
    static const struct { int code; StateHandler h; } kRows[] = {
        {32, UnitStateDockExit},   {33, UnitStateDockRollOut}, {34, UnitStateDockExitWait},
        {35, UnitStateDockExitCancel}, {36, UnitStateDockEnter}, {37, UnitStateDockQueue},
        {38, UnitStateDockRollIn}, {56, UnitStateDockCheck},
    };
    // FxStep can only carry a unit through the door if the docking states have their handlers, so
    // they are entered here by state code.
    for (const auto& r : kRows) gUnitStateHandlers[r.code] = r.h;
}

int PlaceDock(int x, int y)
{
    // The building goes into slot 5 of side 0, but the value returned is its dock record. Callers
    // must not mix the two numbers: orders and dock fields take the record, while
    // DockSlot::building holds the 5.
    CreateBuilding(x, y, 5, DOCK_TYPE, 0, 0, 0);
    Building& b = gBuildings[0][5];
    // Flags, door phase and activity are set by hand, so no test has to wait for construction or a
    // door cycle first.
    b.flags = 3;
    b.animSet = 2;
    b.activity = 140;
    return b.subSlot;
}

// A unit docked inside: listed, in state 31 on the entry cell.
int Docked(int type, int dock)
{
    int s = UnitSlotFindFree(0, CREATE_LIMIT_ORDERS);
    InitUnitRecord(s, type, 0);
    RegisterAtProductionSite(0, s, dock);
    return s;
}

TEST(Docking, RecordOpensWithTheBuildingAndTheGraphLosesTheFootprint)
{
    FxWorld(32, 32);
    DefineDock(7);
    int d = PlaceDock(10, 10);
    ASSERT_GE(d, 1);
    const DockSlot& k = gDockSlots[0][d];
    EXPECT_EQ(k.building, 5);
    // The type's offsets are added to the corner (10, 10): entry 10 + 1 = 11 on both axes, exit
    // row 10 + 3 = 13, just below the footprint rows 10 to 12.
    EXPECT_EQ(k.entryX, 11);
    EXPECT_EQ(k.entryY, 11);
    EXPECT_EQ(k.exitX, 11);
    EXPECT_EQ(k.exitY, 13);
    EXPECT_EQ(gDockSlots[0][0].building, 1);
    EXPECT_EQ(gRegionMap[MapIndex(11, 11)].region, 0);
    const char* why = nullptr;
    EXPECT_EQ(DockTableCheck(gDockSlots, gBuildings, gUnits, &why), 0) << why;
    // The damage is done to a copy, refreshed before the second case, so each failure has one
    // cause and the live table stays intact.
    DockSlot bad[8][DOCK_RECORDS];
    std::memcpy(bad, gDockSlots, sizeof bad);
    bad[0][d].unitCount = 51;
    EXPECT_EQ(DockTableCheck(bad, gBuildings, gUnits, &why), -1);
    std::memcpy(bad, gDockSlots, sizeof bad);
    bad[0][d].units[0] = 40;
    bad[0][d].unitCount = 1;   // a free unit slot listed
    EXPECT_EQ(DockTableCheck(bad, gBuildings, gUnits, &why), -1);
}

TEST(Docking, HousingAdmitsWhatFits)
{
    struct Case { int squads5, singles; int mover; bool admitted; };
    const Case cases[] = {
        {10, 0, 1, false},    // housing 50: nobody
        {9, 4, 1, true},      // 49: one soldier fits
        {9, 4, 2, false},     // 49: no squad of two
        {9, 3, 2, true},      // 48: a squad of two fits
    };
    for (const Case& c : cases) {
        FxWorld(32, 32);
        DefineDock(7);
        int d = PlaceDock(10, 10);
        for (int i = 0; i < c.squads5; i++) Docked(SQ1 + 4, d);
        for (int i = 0; i < c.singles; i++) Docked(SQ1, d);
        EXPECT_EQ(gDockSlots[0][d].housing, 5 * c.squads5 + c.singles);
        // The mover stands on the exit cell and names the dock in its record before it asks to
        // enter.
        int s = SpawnUnitNear(11, 13, SQ1 + c.mover - 1, 0, CREATE_LIMIT_ORDERS);
        gUnits[0][s].dock = (uint8_t)d;
        // The whole squad must fit within 50: 49 + 1 is admitted, 49 + 2 is refused, and 48 + 2
        // just fits.
        EXPECT_EQ(DockMayEnter(0, s, d), c.admitted ? 1 : 0) << c.squads5 << "/" << c.singles << "/" << c.mover;
    }
}

TEST(Docking, AUnitRollsInAndOutThroughTheDoor)
{
    FxWorld(32, 32);
    DefineDock(8);   // barracks: they take soldiers
    int d = PlaceDock(10, 10);
    int s = SpawnUnitNear(20, 20, SQ1 + 1, 0, CREATE_LIMIT_ORDERS);
    ASSERT_GT(UnitCmdEnterDockDirect(0, s, d), 0);
    // The command only queues the order; the unit does not set off until the queue is executed.
    OrderQueueExecute();
    Unit& u = gUnits[0][s];
    // The step limit turns a unit stuck at the door into a failed check instead of an endless
    // loop.
    for (int n = 0; n < 2000 && u.state != 31; n++) FxStep();
    ASSERT_EQ(Val(u.state), 31);
    EXPECT_EQ(gDockSlots[0][d].unitCount, 1);
    EXPECT_EQ(gDockSlots[0][d].housing, 2);
    // Once inside, the unit must have given up both the door reservation and the exit cell, or
    // nobody else could pass.
    EXPECT_EQ(gDockSlots[0][d].reservedUnit, 0);
    EXPECT_EQ(MapCellAt(11, 13).occupant, 0);
    // Out again: order 32 from the panel.
    DockUnitLeave(0, s);
    for (int n = 0; n < 500 && u.state != 1; n++) FxStep();
    EXPECT_EQ(Val(u.state), 1);
    EXPECT_EQ(Val(u.cellX), 11);
    EXPECT_EQ(Val(u.cellY), 13);
    EXPECT_EQ(MapCellAt(11, 13).occupant, s);
    EXPECT_EQ(gDockSlots[0][d].unitCount, 0);
    EXPECT_EQ(gDockSlots[0][d].housing, 0);
    EXPECT_EQ(gDockSlots[0][d].reservedUnit, 0);
}

TEST(Docking, TwoLeavingAtOnceTakeTurnsAndClass27StartsAtMinus32)
{
    FxWorld(32, 32);
    DefineDock(27);
    int d = PlaceDock(10, 10);
    gPopulation[0].free = 10;
    int a = Docked(SQ1, d), b = Docked(SQ1, d);
    DockUnitLeave(0, a);
    DockUnitLeave(0, b);
    // The handler takes no arguments and works on the unit named by these globals, so side, slot,
    // record and step budget must be set before a direct call.
    gTickSide = 0;
    gTickSlot = (uint16_t)a;
    gTickUnit = &gUnits[0][a];
    gStepBudget = 1.0;
    UnitStateDockExit();
    EXPECT_EQ(gDockSlots[0][d].reservedUnit, a);
    EXPECT_EQ(gUnits[0][a].step, -32);
    gTickSlot = (uint16_t)b;
    gTickUnit = &gUnits[0][b];
    // The door is already reserved for the first unit, so the second goes to the waiting state 34
    // and is counted in waitingCount.
    UnitStateDockExit();
    EXPECT_EQ(Val(gUnits[0][b].state), 34);
    EXPECT_EQ(gDockSlots[0][d].waitingCount, 1);
    gTickUnit = nullptr;
    int steps = 0;
    while (gUnits[0][a].state != 1 && steps < 1000) { FxStep(0.01); steps++; }
    EXPECT_EQ(Val(gUnits[0][a].state), 1);
    // The first stands on the exit cell; the second can go once the cell is free again.
    EXPECT_EQ(gDockSlots[0][d].reservedUnit, 0);
    UnitCmdMoveDirect(0, a, 20, 20, 0);
    OrderQueueExecute();
    for (int n = 0; n < 2000 && gUnits[0][b].state != 1; n++) FxStep();
    EXPECT_EQ(Val(gUnits[0][b].state), 1);
    EXPECT_EQ(gDockSlots[0][d].waitingCount, 0);
}

TEST(Docking, PadCarriesItsCountAndTellsTheSide)
{
    FxWorld(32, 32);
    DefineDock(13);
    gBuildingTypes[DOCK_TYPE].unitBytes[SQ1] = 1;   // one soldier of the family
    int d = PlaceDock(10, 10);
    // This soldier uses up the family's single place, so the second one is refused although the
    // dock holds just one.
    Docked(SQ1, d);
    int s = SpawnUnitNear(11, 13, SQ1, 0, CREATE_LIMIT_ORDERS);
    Unit& u = gUnits[0][s];
    u.dock = (uint8_t)d;
    u.state = 36;
    // Emptied first, so that message 802 can only come from the refusal below.
    OutboxClear();
    EXPECT_EQ(DockMayEnter(0, s, d), 0);
    bool told = false;
    for (int i = 0; i < OutboxCount(); i++)
        if (OutboxAt(i)->kind == OUT_MESSAGE_PAIR && OutboxAt(i)->id == 802) told = true;
    EXPECT_TRUE(told);
}

TEST(Docking, RelinkDropsDeadUnitsAndTheExecutorRefusesADocklessBuilding)
{
    FxWorld(32, 32);
    DefineDock(7);
    int d = PlaceDock(10, 10);
    int a = Docked(SQ1 + 2, d), b = Docked(SQ1, d);
    gUnits[0][a].hitPoints = 0.0;
    gUnits[0][b].dock = 0;
    // Relinking rebuilds the list from 4 soldiers to 1: the squad of 3 has no hit points and is
    // dropped, while the living soldier stays and gets its lost dock number written back.
    DockSlotRelinkUnits(0, d);
    EXPECT_EQ(gDockSlots[0][d].unitCount, 1);
    EXPECT_EQ(gDockSlots[0][d].units[0], b);
    EXPECT_EQ(gDockSlots[0][d].housing, 1);
    EXPECT_EQ(Val(gUnits[0][b].dock), d);
    // Order 230 on a building without a dock is refused and counted.
    std::memset(&gBuildingTypes[21], 0, sizeof gBuildingTypes[21]);
    gBuildingTypes[21].typeClass = 3;
    gBuildings[0][7].type = 21;
    gBuildings[0][7].hitPoints = 10;
    // The refusal counter is a running total, so the checks compare it with its value just before
    // the order.
    int before = gOrderRefused;
    OrderQueueAdd(7, 0x40, 230, 230);
    OrderQueueExecute();
    EXPECT_EQ(gOrderRefused, before + 1);
    // Code 50 on a unit that is no squad likewise.
    int single = SpawnUnitNear(20, 20, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    before = gOrderRefused;
    OrderQueueAdd((uint16_t)single, 0x80, 1, 50);
    OrderQueueExecute();
    EXPECT_EQ(gOrderRefused, before + 1);
}

}  // namespace
