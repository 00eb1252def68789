// One simulation step of a full battle: 8 sides of 90 units attacking their neighbours'
// units, with 1499 projectiles in flight and 9999 map effects playing; and area damage at 16
// rings. Compare with BM_StepEightSidesOf90 (movement only) in the same binary.
#include <benchmark/benchmark.h>

#include <cstring>

#include "defs/anims.h"
#include "defs/handlers.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/create.h"
#include "objects/handlers.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "objects/unittick.h"
#include "objects/weapons.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/pathstore.h"

namespace {

// Builds a battlefield from constants alone: Setup clears the global tables, has Definitions fill
// the one weapon and unit type in use, and places the units. Both benchmarks start from Setup
// because they work on those shared tables. The combat benchmark then gives targets through
// Orders, and each iteration refills shots and effects with TopUp, advances the clock, ticks
// units, projectiles and effects, and calls Orders again.
void Definitions()
{
    gAnimFrameCount = 100;
    for (int i = 1; i < 100; i++) gAnimFrames[i] = {1, i % 4 ? 1 : 0, 1000.0};   // effects that last
    WeaponDef& w = gWeaponDefs[1];
    std::memset(&w, 0, sizeof w);
    w.projectileKind = 1;
    w.targetMask = 3;
    w.shortTime = 0.5;
    w.ammo = 10;
    w.pocket = -1;
    w.length = 200;
    w.speed = 1.0;
    w.bulletAnim = 1;
    w.hitEffect = 5;
    for (int s = 0; s < DEF_SIDES; s++) {
        w.rangeMin[s] = 0;
        w.rangeMax[s] = 12;
        w.missing[s] = 10;
        w.power[s] = 0.001;   // the battle goes on for the whole run
        w.fireRange[s] = 2.0;
    }
    UnitType& t = gUnitTypes[1];
    std::memset(&t, 0, sizeof t);
    t.typeClass = 12;
    t.moveCodeA = 15;
    t.moveCodeB = 10;
    t.defaultCode = 1;
    t.sight = 6;
    // Far more than the weapon's 0.001 power can wear down, so the number of fighting units stays
    // steady while iterations add up.
    t.maxHitPoints = 1e9;
    t.weapons[0] = {1, 1};
    t.attackParam = 24;
    for (int s = 0; s < DEF_SIDES; s++) {
        t.stepSpeed[s] = 0.01;
        t.turnSpeed[s] = 0.01;
        t.armourPercent[s] = 100;
    }
}

void Setup()
{
    MoveTablesInit();
    MapClearAll();
    MapSetSize(256, 256);
    for (int i = 0; i < MAP_CELLS; i++) gPassability[i] = 1;
    TablesClear();
    FogClear();
    PathStoreClear();
    gShownSides = 1;
    gGameTime = 0.0;
    RandomSeed(5);
    Definitions();
    static const struct { int code; StateHandler h; } kRows[] = {
        {1, UnitStateStand}, {10, UnitStatePlanGroundMove}, {12, UnitStateStartMove}, {15, UnitStateWalkGround},
        {26, UnitStateAttackUnit}, {2, UnitStateDestroyed}, {4, UnitStateFading},
    };
    // Every code gets the idle handler first and the listed rows then replace theirs, so a unit
    // entering an unlisted state does nothing instead of calling a leftover handler.
    for (int i = 0; i < STATE_HANDLER_COUNT; i++) gUnitStateHandlers[i] = UnitStateIdle;
    for (const auto& r : kRows) gUnitStateHandlers[r.code] = r.h;
    // Sides in pairs, face to face four cells apart.
    for (int side = 0; side < 8; side++)
        for (int i = 0; i < 90; i++) {
            // Sides 2n and 2n + 1 share a 64-cell strip, in rows of ten. Side 3, i = 25 gives x =
            // 64 + 10 = 74 and y = 4 + 100 + 20 = 124; side 2 has its match at 74, 120.
            int x = (side / 2) * 64 + (i % 10) * 2, y = (side % 2) * 4 + 100 + (i / 10) * 10;
            SpawnUnitNear(x, y, 1, side, CREATE_LIMIT_ORDERS);
        }
}

void Orders()
{
    for (int side = 0; side < 8; side++)
        for (int s = 1; s < SIDE_SLOTS; s++) {
            Unit& u = gUnits[side][s];
            // This runs after every step, so units still attacking keep their target and only
            // those that left state 26 are sent back.
            if (!u.type || u.state == 26) continue;
            // Flipping the lowest bit gives the facing side of the pair: 0 and 1, up to 6 and 7.
            // It must agree with the placement in Setup.
            int enemy = side ^ 1;
            u.targetOwner = uint16_t(enemy | OWNER_UNIT);
            u.targetSlot = uint16_t(s);
            if (!gUnits[enemy][s].type) continue;
            int px, py;
            UnitPixelPosition(uint16_t(enemy), uint16_t(s), &px, &py);
            u.targetPixelX = px;
            u.targetPixelY = py;
            u.state = 26;
            u.order = 1;
            u.weaponChoice = WEAPON_CHOICE_ANY;
        }
}

void TopUp()
{
    int32_t p, e;
    // Record 0 holds the table's count of used records, read here as a 32-bit value.
    memcpy(&p, &gProjectiles[0].inUse, 4);
    memcpy(&e, &gMapEffects[0].inUse, 4);
    // Launches only the shortfall: with a table of 1500 and 1400 in use, 99 are added. A full
    // table adds none.
    for (int i = p; i < PROJECTILES - 1; i++)
        LaunchProjectile(1000 + i % 500, 3000, 0, 7000 - i % 700, 5000, 0, 1, 1, 0, 0, uint16_t(OWNER_UNIT), 1);
    for (int i = e; i < MAP_EFFECTS - 1; i++) AddMapEffect(i % 8000, i % 8000, 1 + 4 * (i % 20), gGameTime, i % 3);
}

void BM_CombatStepEightSidesOf90(benchmark::State& state)
{
    Setup();
    Orders();
    for (auto _ : state) {
        TopUp();
        gGameTime += 0.1;
        for (int side = 0; side < 8; side++) UnitTickSide(side);
        ProjectilesStep();
        EffectsStep();
        Orders();
    }
    int32_t p, e, attacking = 0;
    memcpy(&p, &gProjectiles[0].inUse, 4);
    memcpy(&e, &gMapEffects[0].inUse, 4);
    for (int side = 0; side < 8; side++)
        for (int s = 1; s < SIDE_SLOTS; s++) attacking += gUnits[side][s].state == 26;
    state.counters["projectiles"] = p;
    state.counters["effects"] = e;
    state.counters["attacking"] = attacking;
    // An item is one unit's step, 720 an iteration, whether or not the unit is attacking.
    state.SetItemsProcessed(state.iterations() * 8 * 90);
    state.counters["game_s_per_wall_s"] = benchmark::Counter(0.1 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_AreaDamage16Rings(benchmark::State& state)
{
    Setup();
    for (auto _ : state) {
        ApplyAreaDamage(10, 104, 1, 1.0, 16, 0, uint16_t(1 | OWNER_UNIT), 1);
        // Clears what this pass added, so damage does not pile up from one iteration to the next.
        for (int side = 0; side < 8; side++)
            for (int s = 1; s < SIDE_SLOTS; s++) gUnits[side][s].pendingDamage = 0.0;
    }
}

}  // namespace

BENCHMARK(BM_CombatStepEightSidesOf90)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AreaDamage16Rings)->Unit(benchmark::kMicrosecond);
