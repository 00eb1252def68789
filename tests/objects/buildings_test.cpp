// Buildings at work: the tick's time budget, the training pick's refusal word, the mining
// step, repair paid per time worked, and the fire spots of damage.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/docking.h"
#include "tests/objects/bld_fixture.h"

namespace {

// Checks single building mechanics on the small fixture world, with times and amounts small enough
// to work out by hand. Most cases set a building's activity code and the clock, run one tick or
// call one state handler directly, and read the record back. Each fixture test starts from a new
// world, and loops whose cases would disturb each other build it again inside. The later groups
// check that damaged tables are refused and that a removed dock deals with its units.
class Buildings : public ::testing::Test {
protected:
    void SetUp() override { BxWorld(); }
};

// One building goes through all the cases on a running clock: 5, 9, 10, 11, 30 and 31.5 s. Each
// tick works with the time since the one before, so changing one time changes the budget of the
// next case.
TEST_F(Buildings, TickBudgetCases) {
    // Not powered and staffed: no budget, construction stands still.
    int a = PlaceBuilding(10, 10, BX_HOUSE, -1, 0, CREATE_LIMIT_SETUP);
    Building& b = gBuildings[0][a];
    // One of the two bits of 3 is missing, which is enough to stop the work.
    b.flags = 1;
    gGameTime = 5.0;
    BxTick(0, a);
    EXPECT_DOUBLE_EQ(b.progress, 0.0);
    EXPECT_DOUBLE_EQ(b.stepTime, 5.0) << "the time is dropped, not carried";
    // Operating: 4 s of work at full rate.
    b.flags = 3;
    b.progressFraction = 1.0;
    // The last tick left stepTime at 5.0, so 9.0 gives 4 s. Had the first 5 s been carried over,
    // progress would be 9.
    gGameTime = 9.0;
    BxTick(0, a);
    EXPECT_DOUBLE_EQ(b.progress, 4.0);
    // A code without a handler of its own becomes 1, then idle, in the same step.
    b.activity = 111;
    b.animSet = 1;
    gGameTime = 10.0;
    BxTick(0, a);
    EXPECT_EQ(b.activity, 136);
    // A code from a save beyond the table runs the default handler.
    b.activity = 300;
    gGameTime = 11.0;
    BxTick(0, a);
    EXPECT_EQ(b.activity, 136);
    // The ruin frees the slot once 20 s are carried after its sight has faded.
    b.activity = 4;
    // Stands for sight that has already faded, so the wait counts from the tick at 11.0: 30.0
    // makes 19 s, one too few, and 31.5 makes 20.5 s.
    b.cycleFrames[0] = 0;
    gGameTime = 30.0;
    BxTick(0, a);
    EXPECT_EQ(b.type, BX_HOUSE) << "19 s carried";
    gGameTime = 31.5;
    BxTick(0, a);
    EXPECT_EQ(b.type, 0);
}

TEST_F(Buildings, AMineStepOf25SecondsRunsTwoMiningSteps) {
    int m = BxPut(0, BX_MINE, 20, 20);
    // A limit has to be set, since a mine takes nothing when the storage has no room.
    gStorageLimits[0].limits[1] = 1000;
    gDepositMap[DepositIndex(20, 20)].words[1] = 100;
    // The block holds a single kind, so word 0 gets the same amount as that kind's word.
    gDepositMap[DepositIndex(20, 20)].words[0] = 100;
    Building& b = gBuildings[0][m];
    b.activity = 114;
    gGameTime = 25.0;
    BxTick(0, m);
    // A mining step takes 10 s and yields 10, so 25 s give two steps and 20 ore, leave 80 in the
    // block and carry 5 s over as progress.
    EXPECT_EQ(gResourceStocks[0].amount[1], 20);
    EXPECT_EQ(b.activity, 116);
    EXPECT_NEAR(b.progress, 5.0, 1e-9);
    EXPECT_EQ(gDepositMap[DepositIndex(20, 20)].words[1], 80);
}

TEST_F(Buildings, TheMiningStepTakesWhatTheBlockAndTheStorageAllow) {
    int m = BxPut(0, BX_MINE, 20, 20);   // footprint 20..21 x 20..21, centre (21, 21)
    MineSlot* rec = BuildingMine(0, m);
    ASSERT_NE(rec, nullptr);
    // dx is the deposit's distance from the mine's centre and room is the storage limit. The
    // amount taken is the smallest of perStep, amount and room: with 10, 6 and 1000 it is 6, which
    // empties the block.
    struct Case { const char* what; int dx, amount, room; int perStep, taken, left; };
    const Case cases[] = {
        {"under the footprint: full output", 0, 100, 1000, 10, 10, 90},
        {"three cells away: half", 5, 100, 1000, 5, 5, 95},
        {"five or more cells away: a tenth", 7, 100, 1000, 1, 1, 99},
        {"the block's rest", 0, 6, 1000, 10, 6, 0},
        {"full storage takes nothing", 0, 100, 0, 10, 0, 100},
    };
    for (const Case& c : cases) {
        // Clears the block of the case before, so that the search can find only the new one.
        memset(gDepositMap, 0, sizeof gDepositMap);
        gResourceStocks[0].amount[1] = 0;
        gStorageLimits[0].limits[1] = c.room;
        int x = 21 + c.dx, y = 21;
        DepositBlock& d = gDepositMap[DepositIndex(x, y)];
        d.words[1] = uint16_t(c.amount);
        d.words[0] = uint16_t(c.amount);
        // Has to run before MineStep, because it finds the block and fills in the output per step
        // that the mining step uses.
        MineFindDeposit(0, 0, m);
        EXPECT_EQ(rec->entries[0].amountPerStep, c.perStep) << c.what;
        MineStep(0, m);
        EXPECT_EQ(gResourceStocks[0].amount[1], c.taken) << c.what;
        EXPECT_EQ(d.words[1], c.left) << c.what;
        if (c.left == 0) {
            EXPECT_EQ(d.words[0], 0) << "word 0 rebuilt";
        }
    }
}

TEST_F(Buildings, TrainingPickKeepsTheRefusalWord) {
    // cap0 is the capacity of limit category 0, which the tank needs; the solo unit's category 1
    // stays at 50, so only the tank can be refused for a full category.
    struct Case { const char* what; int tankKind, soloStock, tankStock; int cap0; int activity, animSet; };
    // Solo wants kind 2, the tank the kind given; the pick tries solo, then the tank.
    const Case cases[] = {
        {"both short of one kind each: 137", 3, 0, 0, 50, 110, 137},
        {"one short, one category full: 0", 3, 0, 0, 0, 110, 0},
        {"the same refusal twice keeps it", 2, 0, 0, 50, 110, 139},
        {"a later pass overrides the refusal", 3, 0, 10, 50, 109, 2},
    };
    for (const Case& c : cases) {
        // Each case changes costs, stocks, limits and the queue, so it needs a world of its own.
        BxWorld();
        int camp = BxPut(0, BX_CAMP, 10, 10);
        TrainingSlot* ts = BuildingTraining(0, camp);
        ASSERT_NE(ts, nullptr);
        gUnitTypes[UX_SOLO].cost[0] = DefCost{2, 5};
        gUnitTypes[UX_TANK].cost[0] = DefCost{c.tankKind, 5};
        gResourceStocks[0].amount[2] = c.soloStock;
        gResourceStocks[0].amount[3] = c.tankStock;
        gPlayerLimits[0].capacity[1] = 50;
        gPlayerLimits[0].capacity[0] = c.cap0;
        ts->queued[UX_SOLO] = 1;
        ts->queued[UX_TANK] = 1;
        // queued[0] must equal the sum over the types, here 1 + 1.
        ts->queued[0] = 2;
        gBuildings[0][camp].activity = 108;
        gTickSide = 0;
        gTickSlot = uint16_t(camp);
        gTickBuilding = &gBuildings[0][camp];
        // Called directly and not through BxTick, so the checks see the codes as one pick leaves
        // them, before a tick can carry the camp on to another state.
        TrainingStatePick();
        EXPECT_EQ(gBuildings[0][camp].activity, c.activity) << c.what;
        EXPECT_EQ(gBuildings[0][camp].animSet, c.animSet) << c.what;
    }
    // A queue of types the camp cannot train picks nothing and goes idle.
    BxWorld();
    int camp = BxPut(0, BX_CAMP, 10, 10);
    // A production time of 0 means that this building cannot train the type.
    gBuildingTypes[BX_CAMP].productionTimes[UX_SOLO] = 0;
    BuildingTraining(0, camp)->queued[UX_SOLO] = BuildingTraining(0, camp)->queued[0] = 1;
    gBuildings[0][camp].activity = 108;
    gGameTime = 1.0;
    BxTick(0, camp);
    EXPECT_EQ(gBuildings[0][camp].activity, 136);
}

TEST_F(Buildings, RepairPaysPerTimeWorked) {
    // One paid step is 0.5 s of work; a point takes (0.5 / 5) / rate seconds of it.
    struct Case { double rate; double points, seconds; };
    // At rate 1 a point takes 0.1 s, so the paid 0.5 s gives 5 points. At rate 0.5 a point takes
    // 0.2 s and only whole points are worked: two make 0.4 s, so a third is needed, ending at 0.6
    // s.
    for (const Case& c : {Case{1.0, 5, 0.5}, Case{0.5, 3, 0.6}}) {
        BxWorld();
        int h = BxPut(0, BX_HOUSE, 10, 10);
        Building& b = gBuildings[0][h];
        b.hitPoints = 50;
        b.activity = 106;
        b.progressFraction = c.rate;
        gTickSide = 0;
        gTickSlot = uint16_t(h);
        gTickBuilding = &b;
        // Far more than one paid step needs, so the payment ends the loop and not the budget; the
        // amount missing afterwards is the time worked.
        gStepBudget = 100.0;
        // The limit of 100 calls keeps a state that never moves on from hanging the test.
        for (int n = 0; n < 100 && b.activity == 106; n++) BuildingStateRepair();
        EXPECT_EQ(b.activity, 105) << "the next step is paid for";
        EXPECT_DOUBLE_EQ(b.hitPoints, 50 + c.points) << c.rate;
        EXPECT_NEAR(100.0 - gStepBudget, c.seconds, 1e-9) << c.rate;
    }
    // The paid start: refused when short, and nothing charged at full hit points.
    BxWorld();
    gBuildingTypes[BX_HOUSE].costB[0] = DefCost{1, 3};
    int h = BxPut(0, BX_HOUSE, 10, 10);
    Building& b = gBuildings[0][h];
    b.hitPoints = 50;
    b.activity = 105;
    gGameTime = 1.0;
    BxTick(0, h);
    EXPECT_EQ(b.activity, 135) << "no ore: back to its default";
    // There is enough ore now, so only the full hit points can explain why the stock stays at 100.
    gResourceStocks[0].amount[1] = 100;
    b.hitPoints = 100;
    b.activity = 105;
    gGameTime = 2.0;
    BxTick(0, h);
    EXPECT_EQ(gResourceStocks[0].amount[1], 100);
    EXPECT_EQ(b.activity, 135);
}

TEST_F(Buildings, DamageShowsAsFireSpotsAndDestroysTheBuilding) {
    int h = BxPut(0, BX_HOUSE, 10, 10);
    Building& b = gBuildings[0][h];
    b.hitPoints = 50;
    BuildingUpdateDamageFires(0, h);
    EXPECT_EQ(b.damageMarks, 4) << "trunc(0.5 x 2 x 4)";
    // Only the sum over the two spots is checked, not how the four levels are shared between them.
    EXPECT_EQ(b.damageLevels[0] + b.damageLevels[1], 4);
    EXPECT_LE(b.damageLevels[0], 4);
    EXPECT_EQ(b.damageLevels[2] + b.damageLevels[3], 0) << "two spots only";
    gPlayers[0].buildingsOnPlanet[1] = 1;
    // Damage waits in the record until the tick applies it. 500 against 50 hit points destroys the
    // building in one go.
    b.pendingDamage = 500;
    gGameTime = 1.0;
    BxTick(0, h);
    EXPECT_EQ(b.activity, 4);
    EXPECT_EQ(MapCellAt(10, 10).occupantKind, 0) << "off the map";
    EXPECT_EQ(gPlayers[0].buildingsLost[1], 1);
    EXPECT_DOUBLE_EQ(double(BuildingHeaderLive(0)), 0.0);
    bool named = false;
    // Other events may be in the outbox too, so it is searched and not read at a fixed place.
    for (int i = 0; i < OutboxCount(); i++) {
        const OutEvent* e = OutboxAt(i);
        if (e->kind == OUT_NAMED_MESSAGE && e->id == 5 && e->side == 0) named = true;
    }
    EXPECT_TRUE(named) << "the destruction line goes out for its side";
}

}  // namespace

namespace {

// What a save or planet file may carry: the check refuses each damaged record.
TEST(BuildingTables, TheCheckRefusesWhatDoesNotFit) {
    // Each case damages one thing and gets both building slots, of which it uses what it needs.
    // The lambdas capture nothing, so they convert to plain function pointers.
    struct Case { const char* what; void (*damage)(int camp, int mine); };
    const Case cases[] = {
        {"an activity past the table", [](int camp, int) { gBuildings[0][camp].activity = 255; }},
        {"a type without a class", [](int camp, int) { gBuildings[0][camp].type = 99; }},
        {"a record that does not name its building", [](int camp, int) { gTrainingSlots[0][gBuildings[0][camp].subSlot].building = 7; }},
        {"queue counts that miss their total", [](int camp, int) { BuildingTraining(0, camp)->queued[UX_SOLO] = 3; }},
        {"a queue over 50", [](int camp, int) { TrainingSlot* t = BuildingTraining(0, camp); t->queued[UX_SOLO] = t->queued[0] = 51; }},
        {"a mine kind of 8", [](int, int mine) { BuildingMine(0, mine)->entries[1].kind = 8; }},
        {"a deposit block past the map", [](int, int mine) { BuildingMine(0, mine)->entries[0].blockX = 64; }},
        {"a frame past the table", [](int camp, int) { gBuildings[0][camp].cycleFrames[3] = MAX_ANIM_FRAMES; }},
        {"a fire level of 5", [](int camp, int) { gBuildings[0][camp].damageLevels[2] = 5; }},
        {"a negative stock", [](int, int) { gResourceStocks[3].amount[4] = -1; }},
        {"a negative population", [](int, int) { gPopulation[2].inUnits = -5; }},
        {"a population past what the step's count holds", [](int, int) { gPopulation[4].exactTotal = 6.4e257; }},
        {"hit points that are not a number", [](int camp, int) { gBuildings[0][camp].hitPoints = std::nan(""); }},
        {"an endless cycle timer", [](int, int mine) { gBuildings[0][mine].cycleTimers[5] = INFINITY; }},
        {"a research byte of 2", [](int, int) { gResearchStates[5][17].done = 2; }},
        {"a list entry past the types", [](int, int) { gPanelBuildLists[1][0] = 100; }},
    };
    for (const Case& c : cases) {
        BxWorld();
        int camp = BxPut(0, BX_CAMP, 10, 10), mine = BxPut(0, BX_MINE, 20, 20);
        TrainingSlot* t = BuildingTraining(0, camp);
        // Gives the intact tables a queue that adds up, so that setting three solo units without
        // touching the total makes 5 against 2.
        t->queued[UX_TANK] = t->queued[0] = 2;
        // Shows that the tables pass before the damage, so the refusal that follows comes from the
        // damage alone.
        ASSERT_EQ(BuildingTablesCheck(), 1) << "intact, before: " << c.what;
        c.damage(camp, mine);
        EXPECT_EQ(BuildingTablesCheck(), 0) << c.what;
    }
}

}  // namespace

namespace {

TEST(BuildingDocks, ADockLeavingTheMapTakesItsUnitsAlong) {
    BxWorld();
    BuildingType& dock = BxType(BX_CAMP, 28, 2, 2);
    // BX_CAMP now has class 28, a dock, in place of the training camp that BxWorld defined. The
    // handlers were registered for the old class, so they are registered again before the building
    // is placed.
    dock.defaultActivity = 119;
    RegisterBuildingKindHandlers();
    int d = BxPut(0, BX_CAMP, 10, 10);
    // The building's subSlot is the index of its dock record, and 0 would mean that it has none.
    int r = gBuildings[0][d].subSlot;
    ASSERT_GT(r, 0);
    int inside = SpawnUnitAtCell(30, 30, UX_SOLO, 0), outside = SpawnUnitAtCell(32, 30, UX_SOLO, 0);
    ASSERT_GT(inside, 0);
    gUnits[0][inside].dock = uint8_t(r);
    // A docked unit is recorded on both sides, in its own dock field and in the dock's list. The
    // outside unit gets only the field.
    DockSlotAddUnit(0, inside, r);
    gUnits[0][outside].dock = uint8_t(r);   // on its way in, not listed
    DockSlot& k = gDockSlots[0][r];
    // Removal walks this list, so it must get past an entry whose slot holds no unit.
    k.units[k.unitCount++] = 77;            // a stale entry: no unit there
    BuildingRemoveFromMap(0, d);
    // Either outcome counts as deleted: the slot is free already, or the unit is in state 4.
    EXPECT_TRUE(gUnits[0][inside].type == 0 || gUnits[0][inside].state == 4) << "deleted with its dock";
    EXPECT_EQ(gUnits[0][outside].dock, 0) << "no longer bound to the gone dock";
    EXPECT_GT(gUnits[0][outside].hitPoints, 0);
    EXPECT_EQ(gDockSlots[0][r].building, 0) << "the record is free";
}

}  // namespace
