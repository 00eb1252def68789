#include <gtest/gtest.h>

#include "create_fixture.h"

namespace {

int gSpins;
void SpinForever() { gSpins++; }

TEST(TickUnit, StateOutsideTheTableGoesIdleAndIsCounted)
{
    FxWorld(32, 32);
    int s = SpawnUnitNear(3, 3, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    gUnits[0][s].state = 300;
    FxStep();
    EXPECT_EQ(gUnitStateRefused, 1);
    EXPECT_EQ(gUnits[0][s].state, 1);
    gUnits[0][s].state = 0xFFFF;
    FxStep();
    EXPECT_EQ(gUnitStateRefused, 2);
}

TEST(TickUnit, RunawayHandlerIsStoppedAndBudgetCarries)
{
    FxWorld(32, 32);
    int s = SpawnUnitNear(3, 3, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    gUnitStateHandlers[200] = SpinForever;
    gUnitStateHandlers[3] = SpinForever;  // removal not built here: it must not hang either
    gUnits[0][s].state = 200;
    int trips = gUnitGuardTrips;
    FxStep();
    EXPECT_GT(gUnitGuardTrips, trips);
    EXPECT_EQ(gUnits[0][s].state, 3);
    EXPECT_LE(gSpins, 2 * (UNIT_HANDLER_GUARD + 2));

    // A handler that cannot pay gives its budget back: the next tick gets both steps' time.
    FxWorld(32, 32);
    s = SpawnUnitNear(3, 3, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    gUnitTypes[FX_GROUND].stepSpeed[0] = 0.15;
    FxMove(0, s, 3, 10, 0);
    FxStep(0.1);  // plans
    FxStep(0.1);  // cannot afford a turn or step of 0.15 before 0.1 more
    EXPECT_EQ(gUnits[0][s].step, 31);
    FxStep(0.1);
    EXPECT_EQ(gUnits[0][s].cellY, 4);
}

TEST(TickUnit, TurningTakesTheShortWayAndOppositeGoesDown)
{
    EXPECT_EQ(UnitTurnStep(1, 13), 24);
    EXPECT_EQ(UnitTurnStep(24, 13), 23);
    EXPECT_EQ(UnitTurnStep(22, 1), 23);
    EXPECT_EQ(UnitTurnStep(23, 1), 24);
    EXPECT_EQ(UnitTurnStep(24, 1), 1);
    EXPECT_EQ(UnitTurnStep(5, 3), 4);
}

// FNV-1a over the simulation tables the movement writes.
uint64_t Digest()
{
    uint64_t h = 1469598103934665603ull;
    auto mix = [&](const void* p, size_t n) {
        const uint8_t* b = (const uint8_t*)p;
        for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 1099511628211ull;
    };
    mix(gUnits, sizeof gUnits);
    mix(gPassability, sizeof gPassability);
    mix(gSightCounts, sizeof gSightCounts);
    mix(gPathStore, sizeof gPathStore);
    mix(gMapCells, sizeof gMapCells);
    return h;
}

uint64_t RunMixedScenario()
{
    FxWorld(64, 64);
    for (int y = 10; y < 50; y++) gPassability[MapIndex(32, y)] = 0;
    int units[12];
    for (int i = 0; i < 10; i++) units[i] = SpawnUnitNear(20 + i % 5, 20 + i / 5, FX_GROUND, i % 2, CREATE_LIMIT_ORDERS);
    units[10] = SpawnAirUnit(10, 10, FX_FLYER, 0, CREATE_LIMIT_ORDERS);
    units[11] = SpawnAirUnit(50, 50, FX_FLYER, 1, CREATE_LIMIT_ORDERS);
    for (int i = 0; i < 10; i++) FxMove(i % 2, units[i], 45, 25 + i, i % 2 ? 3 : 0);
    FxMove(0, units[10], 60, 40, 0);
    FxMove(1, units[11], 2, 3, 0);
    for (int n = 0; n < 400; n++) FxStep(0.07);
    return Digest();
}

TEST(TickUnit, TwoRunsGiveTheSameDigest)
{
    uint64_t a = RunMixedScenario();
    uint64_t b = RunMixedScenario();
    EXPECT_EQ(a, b);
}

}  // namespace
