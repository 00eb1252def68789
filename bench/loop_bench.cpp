// Game seconds simulated per wall second for an idle session with all eight sides placed:
// the loop's own cost (order pass, economy passes, the walks over the tables).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "ai/ai.h"
#include "defs/defs.h"
#include "engine/fast.h"
#include "engine/res.h"
#include "objects/tables.h"
#include "world/digest.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/session.h"

namespace {

bool IdleSession() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    setenv("VELMORA_DATA", VM_DEMO_DIR, 0);
    ResBankOpen("vl_ex");
    if (ResBankOpen("vl") != 0) { ready = 0; return false; }
    InitGameData();
    DefsLoadAll(1);
    RegisterBuildingKindHandlers();
    // The wide network map, eight human sides: every side gets its start unit.
    snprintf(gPlanets[1].mapFolder, sizeof gPlanets[1].mapFolder, "dane\\");
    snprintf(gPlanets[1].mapName, sizeof gPlanets[1].mapName, "Wide256.map");
    gStarSystems[1].planets[0] = 1;
    ResetGameSession(0);
    gGameType = GAME_NET_SOLO;
    gCurrentPlanet = 1;
    if (LoadPlanet(1) < 0) { ready = 0; return false; }
    for (int s = 0; s < 8; s++)
        SetupPlayerSlot(s, PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN, 1 + s % 2, 0.0, s, "side", -1);
    SetupAlliances();
    PlaceSides(1);
    SessionSetLive(1);
    RandomSeed(0);
    gAiEnabled = 0;
    ready = 1;
    return true;
}

void BM_LoopIdleEightSides(benchmark::State& state) {
    if (!IdleSession()) { state.SkipWithError("demo data missing"); return; }
    double start = gGameTime;
    for (auto _ : state) {
        gStepTime = 0.1;
        gGameTime += gStepTime;
        GameTick();
    }
    double simulated = gGameTime - start;
    int units = 0;
    for (int s = 0; s < SIDES; s++) units += UnitHeaderSlots(s);
    state.counters["units"] = units;
    state.counters["game_s_per_wall_s"] =
        benchmark::Counter(simulated, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LoopIdleEightSides);

// Baseline: one digest of every simulation table, the cost a consistency check would add.
void BM_WorldDigest(benchmark::State& state) {
    if (!IdleSession()) { state.SkipWithError("demo data missing"); return; }
    for (auto _ : state) benchmark::DoNotOptimize(WorldDigest());
}
BENCHMARK(BM_WorldDigest);

}  // namespace
