#include <gtest/gtest.h>

#include "create_fixture.h"
#include "defs/anims.h"
#include "defs/defs.h"
#include "tests/support/packed_value.h"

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
    EXPECT_EQ(Val(gUnits[0][s].state), 1);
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
    EXPECT_EQ(Val(gUnits[0][s].state), 3);
    EXPECT_LE(gSpins, 2 * (UNIT_HANDLER_GUARD + 2));

    // A handler that cannot pay gives its budget back: the next tick gets both steps' time.
    FxWorld(32, 32);
    s = SpawnUnitNear(3, 3, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    gUnitTypes[FX_GROUND].stepSpeed[0] = 0.15;
    FxMove(0, s, 3, 10, 0);
    FxStep(0.1);  // plans
    FxStep(0.1);  // cannot afford a turn or step of 0.15 before 0.1 more
    EXPECT_EQ(Val(gUnits[0][s].step), 31);
    FxStep(0.1);
    EXPECT_EQ(Val(gUnits[0][s].cellY), 4);
}

// The game's own handler table: every state ends the unit's step within a few calls, so no
// state (an attack, a dock state, the death states) is turned into a removal by the guard.
TEST(TickUnit, EveryRegisteredStateEndsItsStepWithoutTheGuard)
{
    for (int state = 1; state < STATE_HANDLER_COUNT; state++) {
        FxWorld(32, 32);
        RegisterOrderHandlers();
        int s = SpawnUnitNear(3, 3, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
        ASSERT_GT(s, 0);
        gUnits[0][s].state = uint16_t(state);
        int trips = gUnitGuardTrips;
        FxStep();
        EXPECT_EQ(gUnitGuardTrips, trips) << "state " << state;
        if (state != 3) { EXPECT_NE(Val(gUnits[0][s].state), 3) << "state " << state; }
    }
    FxSetHandlers();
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

struct RunResult { uint64_t before, after; int movedUnits; };

RunResult RunMixedScenario()
{
    FxWorld(64, 64);
    for (int y = 10; y < 50; y++) gPassability[MapIndex(32, y)] = 0;
    FxMapReady();
    int units[12];
    for (int i = 0; i < 10; i++) units[i] = SpawnUnitNear(20 + i % 5, 20 + i / 5, FX_GROUND, i % 2, CREATE_LIMIT_ORDERS);
    units[10] = SpawnAirUnit(10, 10, FX_FLYER, 0, CREATE_LIMIT_ORDERS);
    units[11] = SpawnAirUnit(50, 50, FX_FLYER, 1, CREATE_LIMIT_ORDERS);
    for (int i = 0; i < 10; i++) FxMove(i % 2, units[i], 45, 25 + i, i % 2 ? 3 : 0);
    FxMove(0, units[10], 60, 40, 0);
    FxMove(1, units[11], 2, 3, 0);
    RunResult r{Digest(), 0, 0};
    int startX[12], startY[12];
    for (int i = 0; i < 12; i++) {
        startX[i] = gUnits[i < 10 ? i % 2 : i - 10][units[i]].cellX;
        startY[i] = gUnits[i < 10 ? i % 2 : i - 10][units[i]].cellY;
    }
    for (int n = 0; n < 400; n++) FxStep(0.07);
    r.after = Digest();
    for (int i = 0; i < 12; i++) {
        const Unit& u = gUnits[i < 10 ? i % 2 : i - 10][units[i]];
        r.movedUnits += u.cellX != startX[i] || u.cellY != startY[i];
    }
    return r;
}

TEST(TickUnit, TwoRunsGiveTheSameDigest)
{
    RunResult a = RunMixedScenario();
    // The run moved the state: a step that does nothing would agree with itself too.
    EXPECT_NE(a.before, a.after);
    EXPECT_EQ(a.movedUnits, 12);
    RunResult b = RunMixedScenario();
    EXPECT_EQ(a.before, b.before);
    EXPECT_EQ(a.after, b.after);
}


TEST(TickUnit, ReloadsDamageAndSmoke)
{
    FxWorld(32, 32);
    std::memset(&gWeaponDefs[3], 0, sizeof gWeaponDefs[3]);
    gWeaponDefs[3].projectileKind = 1;
    gWeaponDefs[3].ammo = 6;
    int s = SpawnUnitNear(3, 3, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    Unit& u = gUnits[0][s];
    u.weapons[0] = {3, 1, 0, 0.5, 0, 2};
    FxStep(0.3);
    EXPECT_EQ(Val(u.weapons[0].loaded), 0);
    FxStep(0.3);
    EXPECT_EQ(Val(u.weapons[0].loaded), 1);
    EXPECT_EQ(Val(u.weapons[0].roundsLeft), 6);  // an empty magazine is refilled
    // A squad of four reloads four times as fast.
    gUnitTypes[FX_GROUND].squadSize = 4;
    u.weapons[0] = {3, 1, 0, 0.8, 1, 2};
    FxStep(0.2);
    EXPECT_EQ(Val(u.weapons[0].loaded), 1);
    EXPECT_EQ(Val(u.weapons[0].roundsLeft), 1);
    gUnitTypes[FX_GROUND].squadSize = 0;

    // Damage smoke: level from the lost share, frames carried over the step.
    gUnitTypes[FX_GROUND].vehicleFlag = 1;
    gAnimFrames[100] = {1, 1, 0.25};
    gAnimFrames[101] = {2, 0, 0.25};
    gAnimFrames[102] = {3, 0, 0.0};  // a zero-length frame that links to itself
    gSmokeAnims[2] = 100;
    gSmokeAnims[3] = 102;
    u.pendingDamage = 60.0;
    FxStep(0.1);
    EXPECT_DOUBLE_EQ(Val(u.hitPoints), 40.0);
    EXPECT_EQ(Val(u.animActive), 2);
    EXPECT_EQ(Val(u.animFrame), 100);
    FxStep(0.3);
    EXPECT_EQ(Val(u.animFrame), 101);
    u.pendingDamage = 20.0;
    FxStep(0.1);
    EXPECT_EQ(Val(u.animActive), 3);
    FxStep(0.5);  // must come back despite the zero-length loop
    EXPECT_EQ(Val(u.animFrame), 102);

    // Death: the live count drops and the destroyed state runs at once, leaving the fading
    // wreck; no more damage after.
    double live = UnitHeaderLive(0);
    u.pendingDamage = 100.0;
    FxStep(0.1);
    EXPECT_EQ(Val(u.hitPoints), 0.0);
    EXPECT_EQ(Val(u.state), 4);
    EXPECT_DOUBLE_EQ(UnitHeaderLive(0), live - 1.0);
    u.pendingDamage = 5.0;
    FxStep(0.1);
    EXPECT_DOUBLE_EQ(Val(u.pendingDamage), 5.0);
}

}  // namespace
