// Headless sessions of groups, squads, docks and battle ends on the demo data.
#include <gtest/gtest.h>

#include <cstring>

#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/units.h"
#include "objects/create.h"
#include "objects/docking.h"
#include "objects/flymove.h"
#include "objects/squads.h"
#include "objects/tables.h"
#include "tests/support/packed_value.h"
#include "tests/support/session_runner.h"
#include "world/fog.h"
#include "world/geom.h"
#include "world/issue_building.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/outcome.h"
#include "world/pathstore.h"
#include "world/region.h"
#include "world/rules.h"
#include "world/rules_local.h"
#include "world/session.h"

namespace {

// Works out the population a side should be using from the unit table itself: each living unit
// adds its type's squadSize, so one five-man record and five single soldiers both give 5. Slot 0
// is left out and type 0 marks an empty slot. The squad test compares the sum with
// gPlayerLimits[side].used[1] after the spawn, the split and the joins.
int Recount(int side)
{
    int n = 0;
    for (int s = 1; s < SIDE_SLOTS; s++) {
        const Unit& u = gUnits[side][s];
        if (u.type && u.hitPoints > 0 && gUnitTypes[u.type].squadSize > 0) n += gUnitTypes[u.type].squadSize;
    }
    return n;
}

// Gives each test a freshly started two-side session. SetUp can also be called from inside a test
// to begin again, which the rooms test uses to compare two runs. There is no teardown, so a test
// that changes the game type puts it back itself.
class OrdersSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SessionRunnerInit(), 0);
        SessionRunConfig cfg;
        cfg.sides = 2;
        ASSERT_EQ(SessionRunnerStart(cfg), 0);
    }
    // The rooms map replaces the planet's: nothing of the old map stays on it.
    void RoomsMap()
    {
        char tiles[32];
        ASSERT_EQ(MapLoad("dane\\", "Rooms256.map", tiles, gCurrentPlanet), 1);
        ASSERT_EQ(gMapWidth, 256);
        TablesClear();
        PathStoreClear();
        FogClear();
        for (int x = 0; x < 256; x++)
            for (int y = 0; y < 256; y++) SightEverSeen(x, y) = 0xFF;
    }
};

// What one crossing left behind. arrived and stuck are counted by separate conditions and need not
// add up to 20: a unit close to its target but not in state 1 counts in both. onePerCell starts
// true and a single mismatch clears it.
struct CrossingResult { uint64_t digest; int arrived, stuck; bool onePerCell; };

// Spawns 20 tanks, orders them all to one cell, steps the session until they rest or 12000 steps
// have passed, and then measures. RoomsMap must have run first. The tank type is changed for the
// run and put back at the end, so a second call begins with the same type data.
CrossingResult CrossTheRooms()
{
    CrossingResult r{0, 0, 0, true};
    int type = DefsFindUnit("U_H_TANK");
    // Without the type the zeroed result goes back, and the caller's check for 20 arrivals fails.
    if (type <= 0) return r;
    UnitType saved = gUnitTypes[type];
    // Speeds are pinned for each side, so the step limit below does not depend on the values in
    // the unit data.
    for (int s = 0; s < DEF_SIDES; s++) { gUnitTypes[type].stepSpeed[s] = 0.004; gUnitTypes[type].turnSpeed[s] = 0.004; }
    int units[20], n = 0;
    for (int i = 0; i < 20; i++) {
        // The grid is 5 wide and 4 high on every second cell, x 18 to 26 and y 28 to 34; unit 7
        // asks for (18 + 2 * 2, 28 + 1 * 2) = (22, 30).
        units[i] = SpawnUnitNear(18 + (i % 5) * 2, 28 + (i / 5) * 2, type, 0, CREATE_LIMIT_SETUP);
        if (units[i] > 0) n++;
    }
    // Room (0, 0) to room (3, 0): through the corridors of rooms 1 and 2, not over the edge.
    const int tx = 3 * 64 + 30, ty = 31;
    SessionRunOrder orders[20];
    const UnitType& t = gUnitTypes[type];
    for (int i = 0; i < 20; i++) {
        orders[i] = SessionUnitOrder(0, (uint16_t)units[i], OWNER_UNIT | 0, t.moveCodeA, t.moveCodeB);
        // The target x is 3 * 64 + 30 = 222. Measured over the map edge that is only 52 to 60
        // cells from the start grid, against 196 to 204 through the rooms, so a route that ignored
        // the walls would choose the edge.
        orders[i].params[0] = tx;
        orders[i].params[1] = ty;
        orders[i].params[12] = 9;
    }
    SessionRunnerSteps(1, orders, 20);
    for (int step = 0; step < 12000; step++) {
        SessionRunnerSteps(1);
        bool moving = false;
        // State 1 is the resting state, and one moving unit keeps the loop going. The orders must
        // have taken effect by the first look: if all units were still in state 1 the loop would
        // end at once, and the arrival count would show it.
        for (int i = 0; i < 20; i++) moving = moving || gUnits[0][units[i]].state != 1;
        if (!moving) break;
    }
    for (int i = 0; i < 20; i++) {
        const Unit& u = gUnits[0][units[i]];
        const MapCell& c = MapCellAt(u.cellX, u.cellY);
        // A cell names a single occupant, so if two units stood on the same cell at least one of
        // them would not find its own number there.
        if (c.occupant != units[i] || c.occupantKind != OCCUPANT_UNIT) r.onePerCell = false;
        // The units cannot all stand on the ordered cell, so each is measured twice: within 2
        // cells of its own target cell, and that within a crowd of 12 cells around the ordered
        // one.
        bool there = MapDistance(u.cellX, u.cellY, u.targetCellX, u.targetCellY) <= 2 &&
                     MapDistance(u.cellX, u.cellY, tx, ty) <= 12;
        if (there) r.arrived++;
        // Column 128 is where room 2 begins, halfway across. A unit resting at x 100, in room 1,
        // counts as stuck even though it has stopped properly.
        if (u.state != 1 || u.cellX < 128) r.stuck++;
    }
    // Taken at the same point in each run, before the type is restored, so that the digests of two
    // runs can be compared.
    r.digest = SessionRunnerDigest();
    gUnitTypes[type] = saved;
    (void)n;
    return r;
}

TEST_F(OrdersSession, TwentyUnitsCrossTheRoomsThroughTheCorridors)
{
    RoomsMap();
    // The island is walled off: no region route leads in.
    EXPECT_FALSE(RegionRoute(RegionCellPack(20, 20), RegionCellPack(2 * 64 + 40, 2 * 64 + 40)));
    CrossingResult a = CrossTheRooms();
    EXPECT_TRUE(a.onePerCell);
    EXPECT_EQ(a.arrived, 20);
    EXPECT_EQ(a.stuck, 0);
    // Path slots are a limited store per side. A unit that came to rest without handing its slot
    // back would leave this count below PATH_SLOTS.
    EXPECT_EQ(gPathSlotsFree[0], PATH_SLOTS);
    // The same run again gives the same state.
    SetUp();
    // The restarted session is on the planet's own map again, so the rooms have to be loaded a
    // second time.
    RoomsMap();
    CrossingResult b = CrossTheRooms();
    EXPECT_EQ(a.digest, b.digest);
}

// Splits one five-man unit into single soldiers and joins them again through orders, the way a
// player would. The population count is checked against Recount after each stage, since neither
// splitting nor joining may change the total of 5.
TEST_F(OrdersSession, SquadSplitsOntoNeighboursAndTheSoldiersJoinAgain)
{
    // The marine types are reached by offset: the five-man type is two above the named one and the
    // single soldier four below that. The two asserts guard this layout, as all later checks rest
    // on it.
    int five = DefsFindUnit("U_H_MARINES") + 2, one = five - 4;
    ASSERT_EQ(gUnitTypes[five].squadSize, 5);
    ASSERT_EQ(gUnitTypes[one].squadSize, 1);
    TablesClear();
    PathStoreClear();
    int cx = 20, cy = 20;
    for (int dx = -3; dx <= 3; dx++)
        for (int dy = -3; dy <= 3; dy++)
            if (!gPassability[MapIndex(cx + dx, cy + dy)]) gPassability[MapIndex(cx + dx, cy + dy)] = 1;
    // Built after the 7 by 7 block around (20, 20) was opened, because the graph has to describe
    // the passability the units will meet.
    RegionGraphBuild();
    int s = SpawnUnitNear(cx, cy, five, 0, CREATE_LIMIT_SETUP);
    ASSERT_GT(s, 0);
    EXPECT_EQ(gPlayerLimits[0].used[1], Recount(0));
    SessionRunOrder split = SessionUnitOrder(0, (uint16_t)s, OWNER_UNIT | 0, 1, 50);
    SessionRunnerSteps(2, &split, 1);
    EXPECT_EQ(Val(gUnits[0][s].type), one);
    // The split keeps the original record as one of the soldiers, so s goes in first. The scan can
    // find the other four by type alone because the tables were cleared before the spawn.
    int soldiers[5] = {s}, n = 1;
    for (int k = 1; k < SIDE_SLOTS && n < 5; k++)
        if (k != s && gUnits[0][k].type == one) soldiers[n++] = k;
    EXPECT_EQ(n, 5);
    EXPECT_EQ(gPlayerLimits[0].used[1], Recount(0));
    SessionRunnerSteps(30);   // the soldiers walk to their cell centres
    // Each joins the first squad next to it, one after another.
    for (int i = 1; i < 5; i++) {
        const Unit& u = gUnits[0][soldiers[i]];
        // The order carries the session's present step, unlike the split, which was given at step
        // 0.
        SessionRunOrder join = SessionUnitOrder(SessionRunnerStep(), (uint16_t)soldiers[i], OWNER_UNIT | 0, 51, 51);
        join.params[0] = gUnits[0][s].cellX;
        join.params[1] = gUnits[0][s].cellY;
        (void)u;
        // Three steps let this join finish before the next soldier is sent, so each order finds
        // the squad as the last one left it.
        SessionRunnerSteps(3, &join, 1);
    }
    EXPECT_EQ(gUnitTypes[gUnits[0][s].type].squadSize, 5);
    // The unit's type and its member chain record the squad size separately; both must say 5.
    EXPECT_EQ(SquadChainLength(0, s), 5);
    EXPECT_EQ(gPlayerLimits[0].used[1], Recount(0));
    const char* why = nullptr;
    EXPECT_EQ(SquadTableCheck(gSquadMembers, gUnits, &why), 0) << why;
}

// Takes a half-damaged tank through the whole dock cycle: enter, be repaired to full strength, and
// leave by the exit cell. Each stage steps the session up to a limit, and the check after it fails
// if the limit ran out first.
TEST_F(OrdersSession, DamagedUnitDocksAtARepairDockAndLeaves)
{
    TablesClear();
    PathStoreClear();
    int factory = DefsFindBuilding("B_H_FACTORY");
    int tank = DefsFindUnit("U_H_TANK");
    ASSERT_GT(factory, 0);
    ASSERT_GT(tank, 0);
    int bx = 30, by = 30;
    // Opens cells 28 to 38 both ways and empties their records, which covers the building's corner
    // at (30, 30) and the tank's spawn point at (36, 36).
    for (int dx = -2; dx <= 8; dx++)
        for (int dy = -2; dy <= 8; dy++) { gPassability[MapIndex(bx + dx, by + dy)] = 1; MapCellAt(bx + dx, by + dy) = MapCell{}; }
    RegionGraphBuild();
    int slot = PlaceBuilding(bx, by, factory, 0, 0, CREATE_LIMIT_SETUP);
    ASSERT_GT(slot, 0);
    Building& b = gBuildings[0][slot];
    // The building's state is written directly so that the dock can be used at once, without
    // running its construction.
    b.flags = 3;
    b.animSet = 2;
    b.activity = 119;   // finished and idle
    b.progress = 0;
    int d = b.subSlot;
    ASSERT_GE(d, 1);
    // A reference into the live table, so the checks further down read the dock as it is then and
    // not as it was here.
    const DockSlot& k = gDockSlots[0][d];
    int u = SpawnUnitNear(bx + 6, by + 6, tank, 0, CREATE_LIMIT_SETUP);
    ASSERT_GT(u, 0);
    gUnits[0][u].hitPoints = gUnitTypes[tank].maxHitPoints / 2;
    for (int s = 0; s < DEF_SIDES; s++) gUnitTypes[tank].stepSpeed[s] = 0.004;
    ASSERT_GT(UnitCmdEnterDockDirect(0, u, d), 0);
    for (int n = 0; n < 3000 && gUnits[0][u].state != 31; n++) SessionRunnerSteps(1);
    ASSERT_EQ(gUnits[0][u].state, 31);
    EXPECT_EQ(k.unitCount, 1);
    EXPECT_EQ(k.units[0], u);
    // The panel's resume starts the dock's repair cycle, which brings the unit back up.
    for (int r = 0; r < 10; r++) gResourceStocks[0].amount[r] = 10000;
    ASSERT_GT(BuildingCmdResumeCycle(0, slot), 0);
    double before = gUnits[0][u].hitPoints;
    // Stocks and progressFraction are set again after each step, because the session may change
    // them while it runs.
    for (int n = 0; n < 20000 && gUnits[0][u].hitPoints < gUnitTypes[tank].maxHitPoints; n++) {
        SessionRunnerSteps(1);
        // Staffed and powered in full, with the repair costs in store.
        b.progressFraction = 1.0;
        for (int r = 0; r < 10; r++) gResourceStocks[0].amount[r] = 1000;
    }
    EXPECT_GT(gUnits[0][u].hitPoints, before);
    // The loop also ends if the hit points pass the maximum, so this equality is what shows that
    // the repair stops exactly there.
    EXPECT_DOUBLE_EQ(gUnits[0][u].hitPoints, gUnitTypes[tank].maxHitPoints);
    gPopulation[0].free = 20;   // the crew is found at home
    DockUnitLeave(0, u);
    for (int n = 0; n < 3000 && gUnits[0][u].state != 1; n++) SessionRunnerSteps(1);
    EXPECT_EQ(gUnits[0][u].state, 1);
    // Both the unit list and the reservation have to be empty, or the dock would still look taken
    // to the next unit.
    EXPECT_EQ(k.unitCount, 0);
    EXPECT_EQ(k.reservedUnit, 0);
    EXPECT_EQ(gUnits[0][u].cellX, k.exitX);
    EXPECT_EQ(gUnits[0][u].cellY, k.exitY);
    const char* why = nullptr;
    EXPECT_EQ(DockTableCheck(gDockSlots, gBuildings, gUnits, &why), 0) << why;
}

TEST_F(OrdersSession, LastEnemyLossWinsThePlanetAndTheSystem)
{
    // Side 1 loses its last building and unit on the current planet; the other planets of the
    // system are won already.
    int cp = gCurrentPlanet;
    int sys = gCurrentSystem;
    int others = 0;
    OutboxClear();
    for (int i = 0; i < 32; i++) {
        // Zero entries are unused places in the system's list. The current planet is skipped
        // because PlayerCheckDefeat has to win it.
        int p = gStarSystems[sys].planets[i];
        if (p <= 0 || p == cp) continue;
        gResearchStates[0][gPlanets[p].node].done = 1;
        gPlanetState[p] = 2;
        others++;
    }
    // In a system of one planet the test would not show that earlier wins are taken into account.
    ASSERT_GT(others, 0);
    // The defeat rule goes by these counters, so the units and buildings themselves can stay in
    // the tables.
    gPlayers[1].unitsOnPlanet[cp] = 0;
    gPlayers[1].buildingsOnPlanet[cp] = 0;
    // Another side still active would keep the system from being won, so only sides 0 and 1
    // remain.
    for (int s = 2; s < SIDES; s++) gPlayers[s].flags &= ~PLAYER_ACTIVE;
    PlayerCheckDefeat(1, 0);
    bool won = false, end3 = false;
    for (int i = 0; i < OutboxCount(); i++) {
        const OutEvent* e = OutboxAt(i);
        if (e->kind == OUT_MESSAGE_PAIR && e->id == 123) won = true;
        if (e->kind == OUT_BATTLE_WON && e->id == 3 && e->side == 0) end3 = true;
    }
    EXPECT_TRUE(won);
    EXPECT_TRUE(end3);
}

}  // namespace

namespace {

// Sends a bomber out of an airfield dock until it is flying, then brings it back in. Take-off runs
// entirely through the session; for the landing the test sets up the end of the descent by hand
// and lets the session do the taxiing.
TEST_F(OrdersSession, FlyerTaxisOutOfItsDockAndBackIn)
{
    TablesClear();
    PathStoreClear();
    int airfield = DefsFindBuilding("B_H_AIRFIELD");
    int bomber = DefsFindUnit("U_H_BOMBER");
    ASSERT_GT(airfield, 0);
    ASSERT_GT(bomber, 0);
    int bx = 30, by = 30;
    for (int dx = -2; dx <= 8; dx++)
        for (int dy = -2; dy <= 8; dy++) { gPassability[MapIndex(bx + dx, by + dy)] = 1; MapCellAt(bx + dx, by + dy) = MapCell{}; }
    int slot = PlaceBuilding(bx, by, airfield, 0, 0, CREATE_LIMIT_SETUP);
    ASSERT_GT(slot, 0);
    Building& b = gBuildings[0][slot];
    b.flags = 3;
    b.animSet = 2;
    int d = b.subSlot;
    const DockSlot& k = gDockSlots[0][d];
    gPopulation[0].free = 20;
    // The record is made by hand because the flyer has to begin inside the dock, not on a map
    // cell. Registering it at the site then enters it in the dock's list.
    int u = UnitSlotFindFree(0, CREATE_LIMIT_SETUP);
    InitSteppingUnitRecord(u, bomber, 0);
    RegisterAtProductionSite(0, u, d);
    ASSERT_EQ(k.unitCount, 1);
    // Take-off: along the exit path, then the climb leaves the dock.
    DockUnitLeave(0, u);
    for (int n = 0; n < 2000 && gUnits[0][u].state != 21; n++) SessionRunnerSteps(1);
    EXPECT_EQ(gUnits[0][u].state, 21);
    EXPECT_EQ(k.unitCount, 0);
    EXPECT_EQ(k.reservedUnit, 0);
    EXPECT_EQ(MapCellAt(gUnits[0][u].cellX, gUnits[0][u].cellY).unitHead, ObjectId(0, u));
    // Landing: the reservation is taken with the path slot; the descent (the combat states)
    // parks the unit in the list, and it taxis in along the entry path.
    CellChainRemove(0, u);
    // Path slots count from 0, unlike unit and building slots, so 0 is a good result here.
    int ps = PathSlotFind(0);
    ASSERT_GE(ps, 0);
    ASSERT_EQ(DockMayLand(0, u, d), 1);
    // Written after DockMayLand has agreed and before the landing starts, so the dock is held for
    // this flyer while it comes down.
    gDockSlots[0][d].reservedUnit = u;
    DockLandStart(0, u, d, ps);
    EXPECT_EQ(gUnits[0][u].state, 22);
    // Stands in for the descent: the flyer is put on the exit cell at step 31, the last of a
    // 32-step track, and joins the list before the session goes on.
    gUnits[0][u].cellX = (uint8_t)k.exitX;
    gUnits[0][u].cellY = (uint8_t)k.exitY;
    gUnits[0][u].step = 31;
    DockSlotAddUnit(0, u, d);
    gUnits[0][u].state = 42;
    for (int n = 0; n < 2000 && gUnits[0][u].state != 31; n++) SessionRunnerSteps(1);
    EXPECT_EQ(gUnits[0][u].state, 31);
    EXPECT_EQ(k.unitCount, 1);
    // Once parked the flyer is held by the list alone; the reservation and the path slot must both
    // have been given back.
    EXPECT_EQ(k.reservedUnit, 0);
    EXPECT_EQ(gUnits[0][u].path, PATH_NONE);
}

TEST_F(OrdersSession, ThreeSideNetworkGameWithAlliedVictoryEndsWithCode5)
{
    // The least network set-up the rule needs: three human sides, 0 and 1 mutual allies.
    gGameType = GAME_NET;
    gAlliedVictory = 1;
    for (int s = 0; s < 3; s++) gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
    for (int s = 3; s < SIDES; s++) gPlayers[s].flags = 0;
    // Each side is its own ally: pairs (0, 1) and (2, 2) get 1, while (0, 2) and (2, 1) get 2.
    for (int a = 0; a < 3; a++)
        for (int c = 0; c < 3; c++) AllianceSet(a, c, a == c || (a < 2 && c < 2) ? 1 : 2);
    int cp = gCurrentPlanet;
    gPlayers[2].unitsOnPlanet[cp] = 0;
    gPlayers[2].buildingsOnPlanet[cp] = 0;
    OutboxClear();
    uint64_t before = SessionRunnerDigest();
    PlayerCheckDefeat(2, 0);
    EXPECT_NE(SessionRunnerDigest(), before);   // the side record changed on every peer alike
    const OutEvent* e = nullptr;
    for (int i = 0; i < OutboxCount(); i++)
        if (OutboxAt(i)->kind == OUT_DEFEAT_CHECK) e = OutboxAt(i);
    ASSERT_NE(e, nullptr);
    // Each peer's drain: the two allies win, the third peer has lost.
    EXPECT_EQ(NetOutcomeFor(e->id, e->a, e->b, 0).endCode, 5);
    EXPECT_EQ(NetOutcomeFor(e->id, e->a, e->b, 1).endCode, 5);
    EXPECT_EQ(NetOutcomeFor(e->id, e->a, e->b, 2).endCode, 4);
    // These are globals that outlive the test, so they go back to campaign values for whatever
    // runs next.
    gGameType = GAME_CAMPAIGN;
    gAlliedVictory = 0;
}

}  // namespace
