// The computer player's whole-map work on the wide eight-start map with eight active records:
// rebuilding every side's influence rings and threat marks, and the reach test's worst case
// (an area the base cannot reach), each beside one simulation step of the same state with the
// computer player off.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "engine/res.h"
#include "objects/create.h"
#include "objects/tables.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/session.h"

namespace {

bool EightComputerSides() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    setenv("VELMORA_DATA", VM_DEMO_DIR, 0);
    ResBankOpen("vl_ex");
    if (ResBankOpen("vl") != 0) { ready = 0; return false; }
    InitGameData();
    DefsLoadAll(1);
    RegisterBuildingKindHandlers();
    snprintf(gPlanets[2].mapFolder, sizeof gPlanets[2].mapFolder, "dane\\");
    snprintf(gPlanets[2].mapName, sizeof gPlanets[2].mapName, "Wide256.map");
    gStarSystems[1].planets[0] = 2;
    ResetGameSession(0);
    gGameType = GAME_NET_SOLO;
    gCurrentPlanet = 2;
    if (LoadPlanet(2) < 0) { ready = 0; return false; }
    for (int s = 0; s < 8; s++)
        SetupPlayerSlot(s, PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_COMPUTER, 1 + s % 2, 0.0, s, "cpu", -1);
    SetupAlliances();
    PlaceSides(2);
    SessionSetLive(1);
    // A tower and a housing block beside every start, so that rings and discs exist.
    for (int s = 0; s < 8; s++) {
        int off = gPlayers[s].race == 1 ? 20 : 0, tower = 0, housing = 0;
        for (int t = 1; t < gBuildingTypeCount; t++) {
            if (!tower && gBuildingTypes[t].typeClass == 5 + off) tower = t;
            if (!housing && gBuildingTypes[t].typeClass == 4 + off) housing = t;
        }
        int x = gPlayers[s].startX[2], y = gPlayers[s].startY[2];
        SpawnBuilding(s, tower, x + 3, y + 3);
        SpawnBuilding(s, housing, x - 5, y + 2);
    }
    gAiEnabled = 0;
    for (int i = 0; i < 5; i++) { gStepTime = 0.1; gGameTime += gStepTime; GameTick(); }
    ready = 1;
    return true;
}

void BM_AiStepOff(benchmark::State& state) {
    if (!EightComputerSides()) { state.SkipWithError("demo data missing"); return; }
    gAiEnabled = 0;
    for (auto _ : state) { gStepTime = 0.1; gGameTime += gStepTime; GameTick(); }
}
BENCHMARK(BM_AiStepOff);

void BM_AiRebuildAllGrids(benchmark::State& state) {
    if (!EightComputerSides()) { state.SkipWithError("demo data missing"); return; }
    int active = 0;
    for (int s = 0; s < gAiPlayerCount; s++) active += gAiPlayers[s].nActive;
    for (auto _ : state) {
        for (int s = 0; s < gAiPlayerCount; s++) gAiPlayers[s].nGridDirty = gAiPlayers[s].nThreatDirty = 1;
        AiUpdate(0.0);
    }
    state.counters["active"] = active;
}
BENCHMARK(BM_AiRebuildAllGrids);

// An island in a sea of blocked cells wider than a hop: the whole reachable map is flooded.
void BM_AiAreaUnreachable(benchmark::State& state) {
    if (!EightComputerSides()) { state.SkipWithError("demo data missing"); return; }
    static uint8_t keep[MAP_CELLS];
    memcpy(keep, gPassability, sizeof keep);
    int cx = (gPlayers[0].startX[2] + 128) & 255, cy = (gPlayers[0].startY[2] + 128) & 255;
    for (int i = -24; i <= 24; i++)
        for (int j = -24; j <= 24; j++) gPassability[MapIndex((cx + i) & 255, (cy + j) & 255)] = (i * i + j * j < 4) ? 1 : 0;
    int r = 0;
    for (auto _ : state) benchmark::DoNotOptimize(r = AiAreaReachable(0, cx, cy, 1, 1));
    state.counters["reached"] = r;
    memcpy(gPassability, keep, sizeof keep);
}
BENCHMARK(BM_AiAreaUnreachable);

}  // namespace
