// A side's economy on demo planet 1, headless: the base, then a power plant, housing, a
// mine, a training camp and barracks bought by order 234, a squad trained, a project
// researched with its upgrade, and a building destroyed whose ruin frees its slot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "defs/defs.h"
#include "objects/buildings.h"
#include "objects/create.h"
#include "objects/economy.h"
#include "objects/panel_lists.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "tests/support/place_finished.h"
#include "tests/support/session_runner.h"
#include "world/digest.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/session.h"

namespace {

// Plays whole sessions through the headless runner and judges them by checks at each stage and by
// world digests compared between runs. One test plays the same economy path twice and compares the
// digests taken along the way; the other plays a two-sided network game once with each side local
// and compares the final digest. Orders are built with the runner's current step and handed to
// SessionRunnerSteps at once. Waits go through SessionRunnerUntil with predicates that capture
// nothing, so the sWatch variables must be set before each wait.
int Type(const char* name) { return DefsFindBuilding(name); }

// Returns the lowest live slot of the type, or 0 for none, which works because real slots start at
// 1. It identifies a newly placed building only while the side has no other live one of that type.
int SlotOfType(int side, int type) {
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gBuildings[side][s].type == type && gBuildings[side][s].hitPoints > 0) return s;
    return 0;
}

// Order 234 carries the building type in params[0] and the cell in params[4] and params[5].
SessionRunOrder Place(int side, int type, int x, int y) {
    SessionRunOrder o = SessionUnitOrder(SessionRunnerStep(), 0, uint16_t(side), 234, 0);
    // The owner is the side number with bit 0x40 set, so side 0 becomes 64. BuildingOrder and the
    // target of order 248 use the same form, while SideOrder keeps the plain side number.
    o.owner = uint16_t(side | 0x40);
    o.target = 1;
    o.params[0] = type;
    o.params[1] = -2;
    o.params[4] = x;
    o.params[5] = y;
    return o;
}

// Addresses the side itself: slot 0 and no 0x40 bit. The caller fills in the parameters.
SessionRunOrder SideOrder(int side, int code) {
    SessionRunOrder o = SessionUnitOrder(SessionRunnerStep(), 0, uint16_t(side), uint16_t(code), 0);
    return o;
}

SessionRunOrder BuildingOrder(int side, int slot, int code) {
    return SessionUnitOrder(SessionRunnerStep(), uint16_t(slot), uint16_t(side | 0x40), uint16_t(code), 0);
}

// Inputs of the wait predicates, which take no arguments. They keep their values between waits, so
// a later wait needs to change only what differs.
int sWatchSide, sWatchSlot, sWatchActivity;
bool ActivityReached() { return gBuildings[sWatchSide][sWatchSlot].activity == sWatchActivity; }
// Type 0 marks a free slot.
bool SlotFreed() { return gBuildings[sWatchSide][sWatchSlot].type == 0; }


// A full run stores 11 digests: one for the base, six for the chain, then one each for the mine,
// the squad, the research and the ruin. Added points must keep count within the 16 places.
struct Milestone {
    uint64_t digests[16];
    int count = 0;
};

// Places a building of `type` near (cx, cy) through order 234, runs until it completes.
int BuildAndComplete(int side, int type, int cx, int cy) {
    int x, y;
    if (!FreeSpot(type, cx, cy, &x, &y)) return 0;
    SessionRunOrder o = Place(side, type, x, y);
    // One step carries out the order, so the building can be looked up right afterwards.
    SessionRunnerSteps(1, &o, 1);
    int slot = SlotOfType(side, type);
    if (!slot) return 0;
    sWatchSide = side;
    sWatchSlot = slot;
    sWatchActivity = gBuildingTypes[type].defaultActivity;
    // Activity 100 lasts as long as the construction does, so leaving it means the building is
    // complete, whatever code it takes up next.
    SessionRunnerUntil([] { return gBuildings[sWatchSide][sWatchSlot].activity != 100; }, 2000);
    // The wait can also end at its limit of 2000 steps, so the activity is tested again and 0
    // reports a building that was not finished.
    return gBuildings[side][slot].activity != 100 ? slot : 0;
}

// An ASSERT in here leaves only this function, so the caller has to ask HasFatalFailure before it
// goes on.
void RunMilestone(Milestone* m) {
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    const int side = 0;
    const int base = Type("B_H_BASE");
    ASSERT_GT(base, 0);
    int su = gPlayers[side].startUnit[gCurrentPlanet];
    ASSERT_GT(su, 0);
    int cx = gUnits[side][su].cellX, cy = gUnits[side][su].cellY;
    // The start unit lands where it is sent and becomes the base.
    ASSERT_TRUE(UnitCmdGotoDirect(side, su, (cx + 3) & gCellMaskX, (cy + 3) & gCellMaskY));
    sWatchSide = side;
    // For this wait sWatchSlot holds the base's type, not a slot, because the predicate hands it
    // to SlotOfType. It gets the real slot before the next wait.
    sWatchSlot = base;
    SessionRunnerUntil([] { return SlotOfType(sWatchSide, sWatchSlot) != 0; }, 3000);
    int bslot = SlotOfType(side, base);
    ASSERT_GT(bslot, 0) << "the start unit never landed";
    const Building& bb = gBuildings[side][bslot];
    int bx = bb.cellX, by = bb.cellY;
    sWatchSide = side;
    sWatchSlot = bslot;
    sWatchActivity = 139;
    SessionRunnerUntil(ActivityReached, 600);
    ASSERT_EQ(gBuildings[side][bslot].activity, 139) << "the base becomes the headquarters";
    EXPECT_EQ(gPlayers[side].presence[gCurrentPlanet], bslot);
    EXPECT_EQ(gResourceStocks[side].amount[1], 500);
    EXPECT_EQ(gPopulation[side].total, 20);
    SessionRunnerSteps(2);
    EXPECT_DOUBLE_EQ(gPowerBalance[side].ratio, 1.0);
    m->digests[m->count++] = WorldDigest();

    // The order matters twice. Each building's node must already be available when its turn comes,
    // and later checks address the results by index: 1 housing, 2 mine, 3 training camp, 4
    // barracks, 5 laboratory.
    const char* const kChain[] = {"B_H_POWER", "B_H_HOUSING", "B_H_MINE", "B_H_TRAINING", "B_H_BARRACKS", "B_H_LAB"};
    int slots[6] = {};
    for (int i = 0; i < 6; i++) {
        int t = Type(kChain[i]);
        ASSERT_GT(t, 0) << kChain[i];
        EXPECT_TRUE(ResearchAvailable(side, gBuildingTypes[t].enablingNode)) << kChain[i];
        bool listed = false;
        for (int32_t e : gPanelBuildLists[side]) listed |= e == t;
        EXPECT_TRUE(listed) << kChain[i] << " on the side's buildable list";
        int ore = gResourceStocks[side].amount[1];
        int cost = gBuildingTypes[t].cost[0].amount;
        slots[i] = BuildAndComplete(side, t, bx + 1, by + 1);
        ASSERT_GT(slots[i], 0) << kChain[i];
        // Stock can come in while the building goes up, so the bound allows 200 above the plain
        // difference: with 500 ore and a cost of 250, at most 450 may remain.
        EXPECT_LE(gResourceStocks[side].amount[1], ore - cost + 200) << kChain[i] << " paid";
        // The node was only available before the order; completing the building is what makes it
        // done.
        EXPECT_TRUE(ResearchDone(side, gBuildingTypes[t].enablingNode)) << kChain[i];
        const Population& p = gPopulation[side];
        // Every person is in exactly one place, so the free count must equal the total less those
        // in buildings and units after each completion.
        EXPECT_EQ(p.free, p.total - p.inBuildings - p.inUnits) << kChain[i];
        EXPECT_GT(p.inBuildings, 0) << kChain[i];
        EXPECT_GE(gPowerBalance[side].lastSupplied, gPowerBalance[side].lastDemanded) << kChain[i];
        EXPECT_DOUBLE_EQ(gPowerBalance[side].ratio, 1.0) << kChain[i];
        EXPECT_EQ(gBuildings[side][slots[i]].flags, 3) << kChain[i] << " powered and staffed";
        m->digests[m->count++] = WorldDigest();
    }
    // The mine has extracted all four kinds after a minute.
    int before[5];
    // Kinds count from 1, so before[0] stays unused.
    for (int k = 1; k <= 4; k++) before[k] = gResourceStocks[side].amount[k];
    // The session runs 10 steps a second, so 600 steps are the minute.
    SessionRunnerSteps(600);
    for (int k = 1; k <= 4; k++) EXPECT_GT(gResourceStocks[side].amount[k], before[k]) << "kind " << k;
    const MineSlot* mine = BuildingMine(side, slots[2]);
    ASSERT_NE(mine, nullptr);
    for (int i = 0; i < 4; i++) EXPECT_EQ(mine->entries[i].kind, i + 1);
    EXPECT_EQ(gBuildings[side][slots[2]].activity, 116);
    // The housing's places count from the next step on: base and housing.
    EXPECT_EQ(gPopulation[side].capacity, gBuildingTypes[base].human + gBuildingTypes[Type("B_H_HOUSING")].human);
    m->digests[m->count++] = WorldDigest();

    // Ore for the squad and the project, granted by order 237.
    SessionRunOrder g = SideOrder(side, 237);
    g.params[2] = 400;
    g.params[3] = 1;
    SessionRunnerSteps(1, &g, 1);
    // The camp trains one squad.
    int marines = DefsFindUnit("U_H_MARINES");
    ASSERT_GT(marines, 0);
    EXPECT_TRUE(ResearchAvailable(side, gUnitTypes[marines].enablingNode)) << "made available by the barracks";
    // The barracks' workParam becomes the capacity of limit category 1, of which the finished
    // squad later uses its squadSize.
    EXPECT_EQ(gPlayerLimits[side].capacity[1], gBuildingTypes[Type("B_H_BARRACKS")].workParam);
    // Read after the grant and before the training order, since the checks below expect exact
    // differences from these values.
    int ore = gResourceStocks[side].amount[1], units = UnitHeaderLimitCount(side), people = gPopulation[side].free;
    SessionRunOrder tr = BuildingOrder(side, slots[3], 109);
    tr.params[0] = marines;
    tr.params[1] = 1;
    SessionRunnerSteps(1, &tr, 1);
    EXPECT_EQ(gBuildings[side][slots[3]].activity, 109) << "training";
    EXPECT_EQ(gResourceStocks[side].amount[1], ore - gUnitTypes[marines].cost[0].amount) << "paid at the pick";
    EXPECT_EQ(gPopulation[side].free, people - gUnitTypes[marines].squadSize) << "the squad's people";
    // The squad counts toward the unit limit from the moment training starts, not when it appears.
    EXPECT_EQ(int(UnitHeaderLimitCount(side)), units + 1);
    // queued[0] is the total over all types; the pick has already taken the only entry out.
    EXPECT_EQ(BuildingTraining(side, slots[3])->queued[0], 0);
    SessionRunnerSteps(200);
    EXPECT_EQ(gBuildings[side][slots[3]].activity, 136) << "idle again";
    // The squad appears at the barracks: docked in its dock record.
    int squad = 0;
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gUnits[side][s].type == marines && gUnits[side][s].hitPoints > 0) squad = s;
    ASSERT_GT(squad, 0) << "no squad was produced";
    EXPECT_EQ(gUnits[side][squad].dock, gBuildings[side][slots[4]].subSlot) << "in the barracks' dock";
    // Still one more than before: the squad was counted at the start of training and must not be
    // counted again on appearing.
    EXPECT_EQ(int(UnitHeaderLimitCount(side)), units + 1);
    EXPECT_EQ(gPlayerLimits[side].used[1], gUnitTypes[marines].squadSize);
    m->digests[m->count++] = WorldDigest();
    // The laboratory researches its project; the upgrade that depends on it changes the marines.
    int project = 0;
    // Keeps the last project whose building class is 31, the laboratory's; index 0 is skipped
    // because 0 means none found.
    for (int p = 1; p < MAX_PROJECT_DEFS; p++)
        if (gProjectDefs[p].buildingClass == 31) project = p;
    ASSERT_GT(project, 0);
    int armour = gUnitTypes[marines].armourPercent[side];
    SessionRunOrder rs = BuildingOrder(side, slots[5], 137);
    rs.params[7] = project;
    SessionRunnerSteps(1, &rs, 1);
    EXPECT_EQ(gBuildings[side][slots[5]].activity, 137);
    // sWatchSide still holds this side from the earlier waits, so only the slot changes.
    sWatchSlot = slots[5];
    SessionRunnerUntil([] { return gBuildings[sWatchSide][sWatchSlot].activity != 137; }, 3000);
    EXPECT_EQ(gBuildings[side][slots[5]].activity, 136) << "the default code, then idle";
    EXPECT_TRUE(ResearchDone(side, gProjectDefs[project].node));
    EXPECT_LT(gUnitTypes[marines].armourPercent[side], armour) << "the upgrade applied on availability";
    // No earlier value was kept for the other sides, so two of them are compared with each other;
    // an upgrade that reached just one would show.
    EXPECT_EQ(gUnitTypes[marines].armourPercent[1], gUnitTypes[marines].armourPercent[8]) << "other sides unchanged";
    m->digests[m->count++] = WorldDigest();
    // Order 248 destroys the housing; its ruin frees the slot once its sight has faded.
    SessionRunOrder kill = SideOrder(side, 248);
    kill.params[2] = side | 0x40;
    kill.params[3] = slots[1];
    SessionRunnerSteps(1, &kill, 1);
    EXPECT_EQ(gBuildings[side][slots[1]].activity, 4) << "a ruin";
    EXPECT_EQ(gPlayers[side].buildingsLost[gCurrentPlanet], 1);
    sWatchSlot = slots[1];
    // Returns the number of steps waited, which is compared with the expected fading time below.
    int64_t n = SessionRunnerUntil(SlotFreed, 2000);
    // Sight 3 fades one cell per 5 s, then 20 s carried: 35 s.
    EXPECT_EQ(gBuildings[side][slots[1]].type, 0);
    // With a sight of 3 this is 10 x (5 x 3 + 20) = 350 steps, give or take 2.
    EXPECT_NEAR(double(n), 10.0 * (5 * gBuildingTypes[Type("B_H_HOUSING")].sight + 20), 2.0);
    SessionRunnerSteps(60);
    EXPECT_EQ(gPopulation[side].capacity, gBuildingTypes[base].human) << "its places are gone";
    m->digests[m->count++] = WorldDigest();
}

TEST(BuildingsSession, MilestoneOnDemoPlanet1) {
    Milestone a, b;
    RunMilestone(&a);
    // Without this the second run would start although the first broke off early.
    if (HasFatalFailure()) return;
    RunMilestone(&b);
    ASSERT_EQ(a.count, b.count);
    // Comparing point by point shows the first stage at which the two runs part, which a single
    // final digest could not.
    for (int i = 0; i < a.count; i++) EXPECT_EQ(a.digests[i], b.digests[i]) << "point " << i;
}

}  // namespace

namespace {

// Two humans of a network game, each side's bases, a laboratory and a project: the run is the
// same whichever side is the local one.
int sWhy;   // which stage of the run failed
// Returns the final digest, or 0 with sWhy set to the stage that failed. The seed is fixed, so the
// local side is the only input that differs between two calls.
uint64_t NetworkRun(int localSide) {
    SessionNetConfig cfg;
    cfg.localSide = localSide;
    cfg.seed = 5;
    if (SessionRunnerStartNetwork(cfg) != 0) { sWhy = 1; return 0; }
    const char* const kRace[2] = {"B_H_", "B_A_"};
    int labs[2] = {}, bx[2], by[2];
    for (int side = 0; side < 2; side++) {
        char name[32];
        snprintf(name, sizeof name, "%sBASE", kRace[side]);
        int base = Type(name);
        int su = gPlayers[side].startUnit[gCurrentPlanet];
        // The found cell is kept in bx and by because the laboratory is placed relative to it
        // later.
        if (!su || !FreeSpot(base, gUnits[side][su].cellX + 2, gUnits[side][su].cellY + 2, &bx[side], &by[side])) { sWhy = 2; return 0; }
        if (!SpawnBuilding(side, base, bx[side], by[side])) { sWhy = 3; return 0; }
    }
    SessionRunnerSteps(400);
    // The laboratories once the bases have brought their people.
    for (int side = 0; side < 2; side++) {
        char name[32];
        snprintf(name, sizeof name, "%sLAB", kRace[side]);
        int lab = Type(name), x, y;
        // The chain of earlier buildings is not played here, so the laboratory's node is made
        // available by hand.
        ResearchMakeAvailable(side, gBuildingTypes[lab].enablingNode);
        if (!FreeSpot(lab, bx[side] + 4, by[side], &x, &y)) { sWhy = 4; return 0; }
        labs[side] = SpawnBuilding(side, lab, x, y);
        PlayerResourceAdd(side, 1, 300);
        PlayerResourceAdd(side, 2, 100);
    }
    SessionRunnerSteps(100);
    for (int side = 0; side < 2; side++) {
        if (gPlayers[side].presence[gCurrentPlanet] == 0) { sWhy = 5; return 0; }
        // The class is read from the placed laboratory, so the same search serves both sides'
        // building types.
        int cls = gBuildingTypes[gBuildings[side][labs[side]].type].typeClass;
        int project = 0;
        for (int p = 1; p < MAX_PROJECT_DEFS; p++)
            if (gProjectDefs[p].buildingClass == cls) project = p;
        SessionRunOrder o = BuildingOrder(side, labs[side], 137);
        o.params[7] = project;
        // One step runs per side, so side 1's order goes in a step after side 0's. The order of
        // sides is the same in both runs, whichever is local.
        SessionRunnerSteps(1, &o, 1);
        if (gBuildings[side][labs[side]].activity != 137) { sWhy = 6; return 0; }
    }
    SessionRunnerSteps(1500);
    // After 1500 steps, or 150 s, research still in progress or a lost base counts as a failure,
    // so a digest is returned only for a run that got through the whole path.
    for (int side = 0; side < 2; side++)
        if (gBuildings[side][labs[side]].activity == 137 || gPlayers[side].presence[gCurrentPlanet] == 0) { sWhy = 7; return 0; }
    return WorldDigest();
}

TEST(BuildingsSession, TwoHumansReachTheSameStateWhicheverIsLocal) {
    uint64_t a = NetworkRun(0);
    // 0 is the failure value, so it has to be ruled out before the digests are compared; two
    // failed runs would otherwise agree.
    ASSERT_NE(a, 0u) << "side 0 local: bases, laboratories and research; step " << sWhy;
    uint64_t b = NetworkRun(1);
    ASSERT_NE(b, 0u);
    EXPECT_EQ(a, b);
    // gGameType is global and outlives the test, so it is put back for tests that run later in the
    // same process.
    gGameType = GAME_CAMPAIGN;
}

}  // namespace
