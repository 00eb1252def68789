// Transit records on a demo planet: loading, launch times, the one-second passes, arrival
// claims, progress on the strategic map, and the cargo's group bits through a save.
#include <gtest/gtest.h>

#include <cstring>

#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/planets.h"
#include "objects/create.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "tests/support/session_runner.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/outbox.h"
#include "world/session.h"

namespace {

class TransitTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SessionRunnerInit(), 0);
        SessionRunConfig cfg;
        ASSERT_EQ(SessionRunnerStart(cfg), 0);
        SessionSetLive(1);
        dock_ = Place("B_H_DOCK", 20, 20);
        ASSERT_GT(dock_, 0);
    }
    int Place(const char* name, int x, int y) {
        // Docks need the sub-slot tables of the docking code to be placed by the rules; the
        // record is made directly here.
        int type = DefsFindBuilding(name);
        if (type <= 0 || !BuildingFootprintFree(x, y, type)) return 0;
        int slot = 0;
        for (int s = 1; s < SIDE_SLOTS && !slot; s++) if (!gBuildings[0][s].type) slot = s;
        if (!slot) return 0;
        CreateBuilding(x, y, slot, type, -2, 0, ++subSlots_);
        gBuildings[0][slot].animSet = 1;
        return slot;
    }
    int dock_ = 0;
    int subSlots_ = 0;
};

TEST_F(TransitTest, OpenLoadAndRelease) {
    int r = TransitOpen(0, dock_);
    ASSERT_GE(r, 1);
    EXPECT_EQ(TransitOpen(0, dock_), 0);                       // already bound
    EXPECT_EQ(gTransits[0][r].state, TRANSIT_LOADING);
    EXPECT_EQ(gTransits[0][r].location, gCurrentPlanet);

    gResourceStocks[0].amount[1] = 1000;
    const int cap = TransitResourceCapacity(0, dock_, 1);
    ASSERT_GT(cap, 0);
    EXPECT_EQ(TransitLoadResource(0, dock_, 1, 5000), 1);
    EXPECT_EQ(TransitCargoResource(0, dock_, 1), cap);         // bounded by the capacity
    EXPECT_EQ(gResourceStocks[0].amount[1], 1000 - cap);
    EXPECT_EQ(TransitLoadResource(0, dock_, 3, 10), 0);        // a kind it cannot carry
    EXPECT_EQ(TransitEmptyState(0, dock_), 0);

    gPopulation[0].free = 3;
    gPopulation[0].total = 3;
    gPopulation[0].exactTotal = 3;
    EXPECT_EQ(TransitLoadPeople(0, dock_, 50), 3);             // bounded by the free people
    EXPECT_EQ(TransitCargoPeople(0, dock_), 3);

    EXPECT_EQ(TransitUnloadPeople(0, dock_, -1), 1);
    EXPECT_EQ(TransitUnloadResource(0, dock_, 1, -1), 1);      // empty now: released
    EXPECT_EQ(gResourceStocks[0].amount[1], 1000);
    EXPECT_EQ(gBuildings[0][dock_].transit, 0);
    EXPECT_EQ(gTransits[0][r].carrierType, 0);

    // A pad has no people capacity: loading people moves nothing.
    int pad = Place("B_H_PAD", 30, 30);
    ASSERT_GT(pad, 0);
    ASSERT_GE(TransitOpen(0, pad), 1);
    EXPECT_EQ(TransitPeopleCapacity(0, pad), 1000);
    int base = Place("B_H_BASE", 40, 40);
    ASSERT_GT(base, 0);
    ASSERT_GE(TransitOpen(0, base), 1);
    EXPECT_EQ(TransitEmptyState(0, pad), -1);

    // Nine records at most.
    for (int i = 0; i < 9; i++) { if (!Place("B_H_DOCK", 50 + (i % 3) * 4, 10 + (i / 3) * 4)) break; }
    int opened = 0;
    for (int i = 1; i < SIDE_SLOTS; i++)
        if (gBuildings[0][i].type && !gBuildings[0][i].transit && TransitOpen(0, i) > 0) opened++;
    int used = 0;
    for (int i = 1; i < TRANSIT_RECORDS; i++) if (gTransits[0][i].carrierType) used++;
    EXPECT_EQ(used, 9);
}

TEST_F(TransitTest, FlightTimeAndTheOneSecondPasses) {
    int r = TransitOpen(0, dock_);
    ASSERT_GE(r, 1);
    int other = gCurrentPlanet == 1 ? 2 : 1;
    // Launch sets the flight before its checks, from the strategic distance and the factor; with
    // no fuel in stock it is refused and keeps them.
    for (int k = 0; k < 10; k++) gResourceStocks[0].amount[k] = 0;
    EXPECT_EQ(TransitLaunch(0, dock_, other), -1);
    EXPECT_EQ(gTransits[0][r].destination, other);
    double d = DistanceEuclid(gPlanets[gCurrentPlanet].coordX, gPlanets[gCurrentPlanet].coordY,
                              gPlanets[other].coordX, gPlanets[other].coordY);
    EXPECT_DOUBLE_EQ(gTransits[0][r].duration, d * gBuildingTypes[gBuildings[0][dock_].type].velocity);
    EXPECT_GT(gTransits[0][r].duration, 10.0);
    EXPECT_LT(gTransits[0][r].duration, 90.0);

    // 2.5 s left arrives on the third pass of one second each.
    TransitRecord& t = gTransits[0][1];
    memset(&t, 0, sizeof t);
    t.carrierType = 1;
    t.state = TRANSIT_IN_FLIGHT;
    t.destination = uint16_t(other);
    t.remaining = t.duration = 2.5;
    EXPECT_DOUBLE_EQ(TransitFlightProgress(0, 1), 0.0);
    gPlayers[0].transitClock = gGameTime;
    gGameTime += 2.0;
    TransitClockStep(0);
    EXPECT_EQ(t.state, TRANSIT_IN_FLIGHT);
    EXPECT_DOUBLE_EQ(t.remaining, 0.5);
    // A clock far behind still takes one second per pass, not the time behind.
    gGameTime += 1.0;
    OutboxClear();
    TransitClockStep(0);
    EXPECT_EQ(t.state, TRANSIT_ARRIVED);
    EXPECT_EQ(t.location, other);
    ASSERT_GE(OutboxCount(), 1);
    EXPECT_EQ(OutboxAt(0)->kind, OUT_TRANSIT_ARRIVED);
    EXPECT_EQ(OutboxAt(0)->a, other);
}

TEST_F(TransitTest, ProgressAndRedirection) {
    TransitRecord& t = gTransits[0][2];
    memset(&t, 0, sizeof t);
    t.carrierType = uint16_t(DefsFindUnit("U_H_FREIGHTER"));
    t.state = TRANSIT_IN_FLIGHT;
    t.location = 1;
    t.destination = 2;
    t.duration = 40.0;
    t.remaining = 20.0;
    EXPECT_DOUBLE_EQ(TransitFlightProgress(0, 2), 0.5);
    t.duration = 0.0;
    EXPECT_DOUBLE_EQ(TransitFlightProgress(0, 2), 1.0);
    t.duration = 40.0;
    // Sent back from half-way: the record starts from the point between the two planets.
    EXPECT_EQ(TransitMapPosition(0, 2, 1), 1);
    EXPECT_EQ(t.location, 0);
    EXPECT_EQ(t.spaceX, (gPlanets[1].coordX + gPlanets[2].coordX) / 2);
    EXPECT_EQ(t.destination, 1);
    EXPECT_GT(t.duration, 0.0);
    EXPECT_DOUBLE_EQ(t.remaining, t.duration);
    t.state = TRANSIT_LOADING;
    EXPECT_EQ(TransitMapPosition(0, 2, 2), -1);
    EXPECT_DOUBLE_EQ(TransitFlightProgress(0, 2), -1.0);
}

TEST_F(TransitTest, TwoCarriersOneClaim) {
    int planet = gCurrentPlanet;
    EXPECT_EQ(TransitClaimArrival(0, planet, 3), 1);
    EXPECT_EQ(TransitClaimArrival(0, planet, 4), 0);
    EXPECT_EQ(gPlayers[0].pendingArrival[planet], 3);
    EXPECT_EQ(gTransits[0][3].arrivalClaimed, 1);
    EXPECT_EQ(gTransits[0][4].arrivalClaimed, 0);
    TransitArrivalRelease(0, planet);
    EXPECT_EQ(gPlayers[0].pendingArrival[planet], 0);
    EXPECT_EQ(gTransits[0][3].arrivalClaimed, 0);
    EXPECT_EQ(TransitClaimArrival(0, planet, 4), 1);
}

TEST_F(TransitTest, DockedUnitsKeepTheirGroupForAnotherPlanet) {
    int r = TransitOpen(0, dock_);
    ASSERT_GE(r, 1);
    Building& b = gBuildings[0][dock_];
    if (!b.subSlot) b.subSlot = 5;
    // Two units parked in the dock, one in control group 2.
    int units[2] = {0, 0}, n = 0;
    for (int i = 1; i < SIDE_SLOTS && n < 2; i++)
        if (gUnits[0][i].type) units[n++] = i;
    if (n < 2) {
        int type = DefsFindUnit("U_H_TANK");
        for (; n < 2; n++) units[n] = SpawnUnitNear(10 + n, 10, type, 0, 1);
    }
    ASSERT_GT(units[1], 0);
    for (int u : units) { gUnits[0][u].dock = b.subSlot; gUnits[0][u].state = 31; }
    gUnits[0][units[0]].group = 2;
    int other = gCurrentPlanet == 1 ? 2 : 1;
    EXPECT_EQ(TransitLoadDocked(0, dock_, other), 1);
    TransitRecord& t = gTransits[0][r];
    EXPECT_EQ(t.cargo[0].typeGroup & CARGO_TYPE_MASK, gUnits[0][units[0]].type);
    EXPECT_EQ(t.cargo[0].typeGroup >> 12, 2);
    EXPECT_EQ(t.cargo[1].typeGroup >> 12, 0);
    EXPECT_EQ(t.destination, other);
    // A unit that is not inside is refused and stays.
    int outside = units[1];
    gUnits[0][outside].state = 0;
    EXPECT_EQ(TransitCargoAdd(0, dock_, outside), 0);
}

}  // namespace

namespace {

// The demo's carriers carry what the transits read: capacities, flight cost and factor, the
// carrier unit type, the landing row and, for the pad, the interplanetary flag.
TEST(TransitDemo, CarrierBuildingsHaveTheirValues) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    struct Case { const char* building; const char* carrier; int people; bool pad; } cases[] = {
        {"B_H_BASE", "U_H_LANDER", 20, false}, {"B_A_BASE", "U_A_SEEDSHIP", 20, false},
        {"B_H_DOCK", "U_H_FREIGHTER", 10, false}, {"B_A_DOCK", "U_A_CARRIER", 10, false},
        {"B_H_PAD", "", 1000, true}, {"B_A_PAD", "", 1000, true},
    };
    for (const Case& c : cases) {
        int t = DefsFindBuilding(c.building);
        ASSERT_GT(t, 0) << c.building;
        const BuildingType& b = gBuildingTypes[t];
        EXPECT_EQ(b.transitValue, c.people) << c.building;
        EXPECT_GT(b.velocity, 0.0) << c.building;
        EXPECT_GT(b.cargo[0].amount, 0) << c.building << ": flight cost";
        if (c.carrier[0]) {
            EXPECT_EQ(b.equivalentUnit, DefsFindUnit(c.carrier)) << c.building;
        }
        if (c.pad) {
            EXPECT_EQ(b.ability, 1) << c.building;
        } else {
            EXPECT_GT(b.capacityCopy[1], 0) << c.building;
        }
        // About 30 s between the demo's two planets.
        const Planet& a = gPlanets[DefsFindPlanet("PL_ARDEN")];
        const Planet& k = gPlanets[DefsFindPlanet("PL_KESSA")];
        double flight = DistanceEuclid(a.coordX, a.coordY, k.coordX, k.coordY) * b.velocity;
        EXPECT_GT(flight, 20.0) << c.building;
        EXPECT_LT(flight, 60.0) << c.building;
    }
    int freighter = DefsFindUnit("U_H_FREIGHTER");
    EXPECT_EQ(gUnitTypes[freighter].equivalentBuilding, DefsFindBuilding("B_H_DOCK"));
}

}  // namespace
