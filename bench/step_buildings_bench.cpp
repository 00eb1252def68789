// One simulation step of the building ticks with 8 sides of 99 working buildings each (power,
// housing, mines, training and research), the economy sums gathered as the game loop does;
// and the power recompute of one side's 99 buildings. Read it beside BM_StepEightSidesOf90.
#include <benchmark/benchmark.h>

#include <cstring>

#include "defs/defs.h"
#include "defs/handlers.h"
#include "objects/buildings.h"
#include "objects/create.h"
#include "objects/economy.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/session.h"

namespace {

enum { T_PLANT = 1, T_HOUSE, T_MINE, T_CAMP, T_LAB, U_SOLDIER = 1 };

void DefineType(int t, int cls, int act) {
    BuildingType& b = gBuildingTypes[t];
    memset(&b, 0, sizeof b);
    b.typeClass = uint8_t(cls);
    b.sizeA = b.sizeB = 2;
    for (int x = 0; x < 2; x++)
        for (int y = 0; y < 2; y++) b.footprint[x][y] = 1;
    b.maxHitPoints = 100;
    b.buildTime = 10;
    b.buildStep = 0.5;
    b.hitPointsStep = 5;
    b.overlayCount = 1;
    b.sight = 3;
    b.power = cls == 23 ? 500 : 10;
    b.human = 5;
    b.defaultActivity = act;
    b.workParam = 50;
    b.capacity[1] = 1000;
    b.usesPeople = cls == 23 || cls == 22 || cls == 21 || cls == 31;
}

void Setup() {
    DefsClearTables();
    MapClearAll();
    MapSetSize(256, 256);
    for (int i = 0; i < MAP_CELLS; i++) gPassability[i] = 1;
    TablesClear();
    BuildingTablesClear();
    ResearchStatesClear();
    LoopEconomyReset();
    gGameTime = 0;
    gCurrentPlanet = 1;
    gMineEntryCount = 4;
    DefineType(T_PLANT, 23, 134);
    DefineType(T_HOUSE, 24, 135);
    DefineType(T_MINE, 22, 114);
    DefineType(T_CAMP, 21, 108);
    DefineType(T_LAB, 31, 137);
    gBuildingTypes[T_MINE].mineKinds[0] = 1;
    gBuildingTypes[T_MINE].mineAmounts[0] = 5;
    gBuildingTypes[T_CAMP].productionTimes[U_SOLDIER] = 1.0;
    UnitType& u = gUnitTypes[U_SOLDIER];
    memset(&u, 0, sizeof u);
    u.typeClass = 12;
    u.buildTime = 4;
    u.moveCodeA = 15;
    gProjectDefs[1].buildingClass = 31;
    gProjectDefs[1].buildTime = 1e9;   // researching for the whole run
    RegisterOrderHandlers();
    RegisterBuildingKindHandlers();
    for (int d = 0; d < 64 * 64; d++) gDepositMap[d].words[1] = gDepositMap[d].words[0] = 60000;
    static const int kMix[] = {T_PLANT, T_HOUSE, T_HOUSE, T_MINE, T_CAMP, T_LAB};
    for (int side = 0; side < 8; side++) {
        gPlayers[side].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_COMPUTER;
        gPopulation[side].exactTotal = gPopulation[side].total = gPopulation[side].free = 5000;
        gResourceStocks[side].amount[1] = 1000000;
        gPlayerLimits[side].capacity[0] = 1000000;
        for (int i = 0; i < 99; i++) {
            int x = (side % 4) * 64 + (i % 11) * 3, y = (side / 4) * 128 + (i / 11) * 3;
            int t = kMix[i % 6];
            // Types without a free record of their own stand in as housing.
            int slot = PlaceBuilding(x, y, t, -1, side, CREATE_LIMIT_SETUP);
            if (!slot) slot = PlaceBuilding(x, y, T_HOUSE, -1, side, CREATE_LIMIT_SETUP);
            if (!slot) continue;
            Building& b = gBuildings[side][slot];
            b.activity = uint16_t(gBuildingTypes[b.type].defaultActivity);
            b.animSet = 1;
            b.flags = 3;
            b.progressFraction = 1.0;
            if (TrainingSlot* ts = BuildingTraining(side, slot)) ts->queued[U_SOLDIER] = ts->queued[0] = 50;
            if (LabSlot* ls = BuildingLab(side, slot)) ls->project = 1;
        }
    }
}

// The building half of the game loop's side step: sums taken over and cleared, then every
// building ticked.
void StepSide(int side) {
    gTickSide = uint16_t(side);
    Population& pop = gPopulation[side];
    pop.capacity = pop.capacityGathered;
    memcpy(gPlayerLimits[side].capacity, gPlayerLimits[side].contributions, sizeof gPlayerLimits[side].capacity);
    memcpy(gStorageLimits[side].limits, gStorageLimits[side].gathered, sizeof gStorageLimits[side].limits);
    PowerBalance& pw = gPowerBalance[side];
    if (pw.supplied != pw.lastSupplied || pw.demanded != pw.lastDemanded) PowerRatioUpdate(side);
    pw.supplied = pw.demanded = 0;
    pop.capacityGathered = pop.healthGathered = pop.maxHealthGathered = 0;
    memset(gPlayerLimits[side].contributions, 0, sizeof gPlayerLimits[side].contributions);
    memset(gStorageLimits[side].gathered, 0, sizeof gStorageLimits[side].gathered);
    for (int s = 1; s < SIDE_SLOTS; s++) {
        if (!gBuildings[side][s].type) continue;
        gTickSlot = uint16_t(s);
        gTickBuilding = &gBuildings[side][s];
        BuildingTick();
    }
    // The produced units have nowhere to go without docks; keep the unit tables from filling.
    UnitHeaderLimitCount(side) = 0;
}

void BM_BuildingStepEightSidesOf99(benchmark::State& state) {
    Setup();
    for (auto _ : state) {
        gGameTime += 0.1;
        for (int side = 0; side < 8; side++) StepSide(side);
    }
    state.SetItemsProcessed(state.iterations() * 8 * 99);
    // Game seconds per wall second at 0.1 s a step.
    state.counters["game_s_per_s"] = benchmark::Counter(0.1 * double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_PowerRecompute99(benchmark::State& state) {
    Setup();
    for (auto _ : state) PowerComputeQuiet(0);
}

}  // namespace

BENCHMARK(BM_BuildingStepEightSidesOf99)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PowerRecompute99)->Unit(benchmark::kMicrosecond);
