// The economy: refusal codes and their order, the cost check and charge with its refunds,
// stocks and people, and power over the 15-cell reach.
#include <gtest/gtest.h>

#include "tests/objects/bld_fixture.h"

namespace {

// Gives each test a fresh world. Tests that loop over cases call BxWorld again inside the loop, so
// stocks, counts and people from one case cannot decide the next.
class Economy : public ::testing::Test {
protected:
    void SetUp() override { BxWorld(); }
};

TEST_F(Economy, CanBuildUnitRefusesInItsOrder) {
    // The prepare function runs after the common set-up and just before the call, so it can
    // override any value from there. The lambdas capture nothing, which is what lets them convert
    // to plain function pointers.
    struct Case {
        const char* what;
        int type;
        void (*prepare)();
        int code;
    };
    // Several rows leave later conditions failing as well, which is how the order is proved. The
    // first row has an unmet research node, a full unit count and empty stocks, and still gets 19.
    // For a single short kind the code is 137 + 4 = 141, since kind 2 has 10 of the 5 needed and
    // kind 4 has none.
    const Case cases[] = {
        {"research first, even when all else is short", UX_SQUAD,
         [] { gUnitTypes[UX_SQUAD].enablingNode = 7; gResearchNodes[7].kind = 2; UnitHeaderLimitCount(0) = 90; }, 19},
        {"the 90-unit limit before the category", UX_SOLO, [] { UnitHeaderLimitCount(0) = 90; }, 6},
        {"category 1 full by the squad size", UX_SQUAD, [] { gPlayerLimits[0].capacity[1] = 3; }, 16},
        {"category 0 full", UX_TANK, [] { gPlayerLimits[0].used[0] = gPlayerLimits[0].capacity[0] = 2; }, 15},
        {"one kind short: 137 + kind", UX_SOLO, [] { gResourceStocks[0].amount[2] = 10; }, 141},
        {"two kinds short: 137", UX_SOLO, [] {}, 137},
        {"cost before people", UX_SQUAD, [] { gPopulation[0].free = 0; }, 137},
        {"too few free people", UX_SQUAD,
         [] { gResourceStocks[0].amount[2] = gResourceStocks[0].amount[4] = 100; gPopulation[0].free = 3; }, 9},
        {"built and charged", UX_SOLO, [] { gResourceStocks[0].amount[2] = gResourceStocks[0].amount[4] = 100; }, 0},
    };
    for (const Case& c : cases) {
        BxWorld();
        for (int u : {UX_SOLO, UX_SQUAD, UX_TANK}) {
            gUnitTypes[u].cost[0] = DefCost{2, 5};
            gUnitTypes[u].cost[1] = DefCost{4, 3};
        }
        // Generous limits and 10 people, so that only a row that lowers them can be refused for
        // category or people.
        gPlayerLimits[0].capacity[1] = 50;
        gPlayerLimits[0].capacity[0] = 50;
        gPopulation[0].free = gPopulation[0].total = 10;
        gPopulation[0].exactTotal = 10;
        c.prepare();
        // This is more than a query: an answer of 0 also takes the cost from the stocks and counts
        // the unit, so 100 becomes 95 and 97. A caller that then drops the unit has to call
        // UnitProductionRefund.
        EXPECT_EQ(CanBuildUnit(0, c.type), c.code) << c.what;
        if (c.code == 0) {
            EXPECT_EQ(gResourceStocks[0].amount[2], 95) << c.what;
            EXPECT_EQ(gResourceStocks[0].amount[4], 97) << c.what;
            EXPECT_EQ(int(UnitHeaderLimitCount(0)), 1) << c.what;
            EXPECT_EQ(gPlayerLimits[0].used[1], 0) << "a squad of size 0 weighs 0 in category 1";
            UnitProductionRefund(0, c.type);
            EXPECT_EQ(gResourceStocks[0].amount[2], 100) << "refunded whole";
            EXPECT_EQ(int(UnitHeaderLimitCount(0)), 0);
        } else {
            // The 90 was put there by the row itself; in the other refused rows the count must
            // still be 0.
            EXPECT_EQ(int(UnitHeaderLimitCount(0)), c.code == 6 || c.code == 19 ? 90 : 0) << "nothing counted";
        }
    }
}

TEST_F(Economy, CostsChargeOnlyWhenAllIsThere) {
    BuildingType& t = gBuildingTypes[BX_HOUSE];
    t.cost[0] = DefCost{1, 60};
    t.cost[1] = DefCost{3, 20};
    gResourceStocks[0].amount[1] = 100;
    gResourceStocks[0].amount[3] = 10;
    // Kind 1 is covered, but kind 3 has 10 of 20, hence 137 + 3. The charge must wait until both
    // kinds are checked, or the 60 of kind 1 would already be gone.
    EXPECT_EQ(CanBuildBuilding(0, BX_HOUSE), 140);
    EXPECT_EQ(gResourceStocks[0].amount[1], 100) << "a refusal charges nothing";
    gResourceStocks[0].amount[3] = 25;
    EXPECT_EQ(CanBuildBuilding(0, BX_HOUSE), 0);
    EXPECT_EQ(gResourceStocks[0].amount[1], 40);
    EXPECT_EQ(gResourceStocks[0].amount[3], 5);
    BuildingBuildRefund(0, BX_HOUSE);
    EXPECT_EQ(gResourceStocks[0].amount[1], 100);
    // Dismantling at half hit points gives back a quarter, truncated.
    int slot = BxPut(0, BX_HOUSE, 10, 10);
    gBuildings[0][slot].hitPoints = 50;
    // A quarter of the cost is 60 / 4 = 15 and 20 / 4 = 5, added to the 100 and 25 in stock after
    // the full refund.
    BuildingRefundDismantled(0, slot);
    EXPECT_EQ(gResourceStocks[0].amount[1], 115);
    EXPECT_EQ(gResourceStocks[0].amount[3], 30);
    // A take of 10 from 4 leaves 0; a stock 50 over its limit of 200 loses 5 at the check.
    gResourceStocks[0].amount[5] = 4;
    PlayerResourceTake(0, 5, 10);
    EXPECT_EQ(gResourceStocks[0].amount[5], 0);
    gResourceStocks[0].amount[6] = 250;
    gStorageLimits[0].limits[6] = 200;
    EXPECT_EQ(ResourceTrimExcess(0, 6), 1);
    EXPECT_EQ(gResourceStocks[0].amount[6], 245);
}

TEST_F(Economy, PopulationGrowsAndShrinksTowardsItsHousing) {
    Population& p = gPopulation[0];
    p.capacity = 100;
    PopulationAdd(0, 0);
    EXPECT_EQ(p.total, 0) << "nobody free, nobody grows";
    p.exactTotal = 120;
    p.total = 120;
    p.free = 120;
    // With an amount of 0 the call works out the loss itself: 20 people above the capacity of 100
    // cost 2 in one call.
    PopulationRemove(0, 0);
    EXPECT_EQ(p.total, 118);
    // Losing people takes them from the free first, then from the buildings one at a time.
    int a = BxPut(0, BX_PLANT, 10, 10), b = BxPut(0, BX_PLANT, 20, 10);
    p.exactTotal = p.total = 10;
    p.free = 10;
    p.inBuildings = 0;
    BuildingAssignWorkers(0, a, 4);
    BuildingAssignWorkers(0, b, 4);
    EXPECT_EQ(p.free, 2);
    // The 2 free people go first and the other 3 come from the 8 workers, leaving 5. Only the sum
    // over both plants is checked, so it does not matter which one gives them up.
    PopulationRemove(0, 5);
    EXPECT_EQ(p.total, 5);
    EXPECT_EQ(p.free, 0);
    EXPECT_EQ(gBuildings[0][a].workers + gBuildings[0][b].workers, 5);
    EXPECT_EQ(p.inBuildings, 5);
    // Asking for more than anybody holds ends after one pass.
    WorkersTake(0, 50);
    EXPECT_EQ(gBuildings[0][a].workers + gBuildings[0][b].workers, 0);
}

// Housing sums and counts as a damaged save can carry them: growth stays a number and the
// total stays inside what the load check takes.
TEST_F(Economy, PopulationGrowthFromDamagedSumsStaysInRange) {
    struct Case { const char* what; int32_t free, health, maxHealth; double start; int32_t total; } cases[] = {
        {"no health at all: 0 / 0", 50, -1, -1, 10, 10},
        {"negative health sum", 50, 5, -7, 10, 10},
        {"many taken people, great health", -2000000000, 2000000000, 0, 10, 0},
        {"many free, great health", 2000000000, 2000000000, 0, 10, 2000000000},
        {"sound sums still grow", 100, 9, 9, 10, 20},
    };
    for (const Case& c : cases) {
        BxWorld();
        Population& p = gPopulation[0];
        // The housing limit is moved out of the way, so the result depends on the damaged sums and
        // on the range kept for the total.
        p.capacity = INT32_MAX;
        p.free = c.free;
        p.healthGathered = c.health;
        p.maxHealthGathered = c.maxHealth;
        p.exactTotal = c.start;
        p.total = int32_t(c.start);
        PopulationAdd(0, 0);
        EXPECT_EQ(p.total, c.total) << c.what;
        // A NaN fails both comparisons, so this also catches a division of 0 by 0 that reached the
        // total.
        EXPECT_TRUE(p.exactTotal >= 0 && p.exactTotal <= 2.0e9) << c.what;
    }
}

TEST_F(Economy, PowerReachesFifteenCellsAndTheRatioFollowsTheSums) {
    int plant = BxPut(0, BX_PLANT, 10, 10);   // centre cell (11, 11)
    int near = BxPut(0, BX_HOUSE, 26, 10);   // footprint x 26..27: 15 cells on x
    int far = BxPut(0, BX_HOUSE, 11, 40);    // footprint y 40..41: 29 cells on y
    // The short way from column 59 to column 11 crosses the edge: 5 cells to column 64, which is
    // column 0, and 11 more.
    int edge = BxPut(0, BX_HOUSE, 58, 10);   // footprint x 58..59: 16 cells on x, wrapped
    (void)plant;
    PowerRecompute(0);
    EXPECT_TRUE(gBuildings[0][near].flags & 1) << "one footprint cell at 15 is enough";
    EXPECT_FALSE(gBuildings[0][far].flags & 1);
    EXPECT_FALSE(gBuildings[0][edge].flags & 1) << "16 cells away";
    // Chained: a powered working building passes the power on.
    int link = BxPut(0, BX_HOUSE, 11, 25);
    PowerRecompute(0);
    EXPECT_TRUE(gBuildings[0][link].flags & 1);
    EXPECT_TRUE(gBuildings[0][far].flags & 1) << "through the housing at 25";
    struct Case { int supplied, demanded; double ratio; };
    // Both ends are bounded: 0 / 9 is raised to 0.1, and 20 / 9 is cut to 1.0.
    for (const Case& c : {Case{0, 9, 0.1}, Case{20, 9, 1.0}, Case{4, 4, 1.0}}) {
        gPowerBalance[0].supplied = c.supplied;
        gPowerBalance[0].demanded = c.demanded;
        PowerRatioUpdate(0);
        EXPECT_DOUBLE_EQ(gPowerBalance[0].ratio, c.ratio);
    }
    // The query answers without changing a byte of the tables.
    Building before[SIDE_SLOTS];
    // A raw copy takes the padding bytes along, so the memcmp below compares like with like.
    memcpy(before, gBuildings[0], sizeof before);
    EXPECT_EQ(BuildingPowerCritical(0, link), 1) << "the far housing hangs on it";
    EXPECT_EQ(BuildingPowerCritical(0, far), 0);
    EXPECT_EQ(memcmp(before, gBuildings[0], sizeof before), 0);
}

}  // namespace

namespace {

// Checks how a flight's cost is split between the side's stock and the load of the transit record
// the building points to through its transit field.
TEST(EconomyTransit, AFlightIsPaidFromTheStockAndThenFromTheLoad) {
    BxWorld();
    BuildingType& base = gBuildingTypes[BX_BASE];
    base.cargo[0] = DefCost{3, 50};
    int b = BxPut(0, BX_BASE, 10, 10);
    gBuildings[0][b].transit = 2;
    gTransits[0][2].resources[3] = 30;
    gResourceStocks[0].amount[3] = 10;
    EXPECT_EQ(CanLaunchTransit(0, b, gCurrentPlanet), 0) << "to the current planet: free";
    EXPECT_EQ(gResourceStocks[0].amount[3], 10);
    // The code is 137 + 3 for the short kind, and the failed request must leave stock and load
    // untouched for the next try.
    EXPECT_EQ(CanLaunchTransit(0, b, 5), 140) << "10 in stock and 30 loaded are short of 50";
    gTransits[0][2].resources[3] = 45;
    // Now 10 + 45 covers the 50: the stock gives its 10 first, then the load gives 40 and keeps 5.
    EXPECT_EQ(CanLaunchTransit(0, b, 5), 0);
    EXPECT_EQ(gResourceStocks[0].amount[3], 0);
    EXPECT_EQ(gTransits[0][2].resources[3], 5) << "the 40 missing came out of the load";
    // The refund puts the full 50 into the stock, including the 40 that came from the load.
    TransitRefundFlight(0, b, 5);
    EXPECT_EQ(gResourceStocks[0].amount[3], 50);
    // The transit table is global and outlives the test, so the leftover load is cleared here.
    memset(gTransits, 0, sizeof gTransits);
}

}  // namespace
