// One simulation step of the unit ticks with 8 sides of 90 moving units each (80 walking on
// the ground, 10 flying), on an open 256 x 256 map. Units that arrive get a new target.
#include <benchmark/benchmark.h>

#include <cstring>

#include "defs/handlers.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/create.h"
#include "objects/handlers.h"
#include "objects/tables.h"
#include "objects/unittick.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/pathstore.h"

namespace {

// Measures the cost of UnitTickSide for eight sides. Setup rebuilds the world, fills two unit
// types through DefineType, installs the state handlers and spawns the units. The timed loop then
// advances gGameTime by 0.1, ticks each side, and hands units found in state 1 or 46 to Retarget,
// so that the load stays one of moving units. Fixed seeds make the targets follow the same
// pseudo-random sequence in each run.
void DefineType(int index, int cls, int a, int b, int idle)
{
    UnitType& t = gUnitTypes[index];
    std::memset(&t, 0, sizeof t);
    t.typeClass = cls;
    t.moveCodeA = (uint8_t)a;
    t.moveCodeB = (uint8_t)b;
    t.defaultCode = (uint8_t)idle;
    t.sight = 6;
    t.maxHitPoints = 100.0;
    t.airHeight = 96;
    for (int s = 0; s < DEF_SIDES; s++) {
        t.stepSpeed[s] = 0.01;
        t.turnSpeed[s] = 0.01;
    }
}

void Retarget(int side, int slot, uint32_t* seed)
{
    Unit& u = gUnits[side][slot];
    const UnitType& t = gUnitTypes[u.type];
    *seed = *seed * 1103515245u + 12345u;
    // The column offset is 20 to 59 and the row offset 0 to 39. The cast wraps modulo 256, which
    // matches the 256-cell map: column 230 plus 40 becomes 14.
    u.targetCellX = (uint8_t)(u.cellX + 20 + (*seed >> 8) % 40);
    u.targetCellY = (uint8_t)(u.cellY + (*seed >> 16) % 40);
    u.order = t.moveCodeA;
    // moveCodeB is the planning state, 10 on the ground and 11 in the air, so a path is planned
    // before the walking state named by order.
    u.state = t.moveCodeB;
    u.orderStartX = u.cellX;
    u.orderStartY = u.cellY;
    u.orderTag = 0;
}

void Setup()
{
    MoveTablesInit();
    MapClearAll();
    MapSetSize(256, 256);
    for (int i = 0; i < MAP_CELLS; i++) {
        gPassability[i] = 1;
        gMapCells[i].tile = MAP_TILE_FOGGED;
    }
    TablesClear();
    FogClear();
    PathStoreClear();
    gShownSides = 1;
    gGameTime = 0.0;
    RandomSeed(99);
    DefineType(1, 3, 15, 10, 1);
    DefineType(2, 15, 18, 11, 19);
    static const struct { int code; StateHandler h; } kRows[] = {
        {1, UnitStateStand}, {10, UnitStatePlanGroundMove}, {11, UnitStatePlanMove},
        {12, UnitStateStartMove}, {15, UnitStateWalkGround}, {16, UnitStatePatrolTurn},
        {17, UnitStateWalk}, {18, UnitStateWalk}, {19, UnitStateSidestep}, {44, UnitStateWalk},
        {45, UnitStateShortPath}, {46, UnitStateCircle}, {47, UnitStateCircle}, {55, UnitStateCircle},
    };
    // Each state gets a handler first, so that a state without a row in kRows still has a function
    // to call.
    for (int i = 0; i < STATE_HANDLER_COUNT; i++) gUnitStateHandlers[i] = UnitStateIdle;
    for (const auto& r : kRows) gUnitStateHandlers[r.code] = r.h;
    uint32_t seed = 1;
    for (int side = 0; side < 8; side++)
        for (int i = 0; i < 90; i++) {
            // Sides stand in a 4 x 2 grid, 64 columns and 128 rows apart, with ten units to a row.
            // Side 5, unit 37 starts at x = 64 + 14 = 78, y = 128 + 9 = 137.
            int x = (side % 4) * 64 + (i % 10) * 2, y = (side / 4) * 128 + (i / 10) * 3;
            int s = i < 80 ? SpawnUnitNear(x, y, 1, side, CREATE_LIMIT_ORDERS)
                           : SpawnAirUnit(x, y + 1, 2, side, CREATE_LIMIT_ORDERS);
            // Slot 0 means nothing was spawned.
            if (s) Retarget(side, s, &seed);
        }
}

void BM_StepEightSidesOf90(benchmark::State& state)
{
    Setup();
    uint32_t seed = 7;
    for (auto _ : state) {
        gGameTime += 0.1;
        for (int side = 0; side < 8; side++) UnitTickSide(side);
        // New targets are given only after all eight sides have ticked, and this scan is part of
        // the measured time.
        for (int side = 0; side < 8; side++)
            for (int s = 1; s < SIDE_SLOTS; s++) {
                const Unit& u = gUnits[side][s];
                if (u.type && (u.state == 1 || u.state == 46)) Retarget(side, s, &seed);
            }
    }
    state.SetItemsProcessed(state.iterations() * 8 * 90);
}

}  // namespace

BENCHMARK(BM_StepEightSidesOf90)->Unit(benchmark::kMicrosecond);
