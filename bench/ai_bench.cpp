// The computer player's whole-map work on the wide eight-start map with eight active records:
// rebuilding every side's influence rings and threat marks, and the reach test's worst case
// (an area the base cannot reach), each beside one simulation step of the same state with the
// computer player off.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <algorithm>
#include <chrono>

#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "engine/fast.h"
#include "engine/res.h"
#include "objects/create.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/save.h"
#include "world/session.h"
#include "tests/support/session_runner.h"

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

// ---- The computer player's share of a step with eight sides ----

// Eight computer sides of both races, all enemies, on the wide map after twenty game minutes
// with the computer player at work; the planet file and the side tables it leaves out are the
// snapshot each measurement starts from.
struct EightSnapshot {
    bool ready = false;
    PlayerRecord players[8];
    ResearchState research[8][MAX_RESEARCH_NODES];
    uint16_t seeds[RAND_STREAMS];
    double time = 0;
};
EightSnapshot sEight;

bool EightAtTwentyMinutes() {
    static int done = -1;
    if (done >= 0) return done == 1;
    done = 0;
    if (SessionRunnerInit() != 0) return false;
    if (SessionRunnerStartNetwork(SessionNetEightComputerEnemies()) != 0) return false;
    SessionRunnerSteps(12000);
    if (!SavePlanetState(gCurrentPlanet)) return false;
    memcpy(sEight.players, gPlayers, sizeof gPlayers);
    memcpy(sEight.research, gResearchStates, sizeof gResearchStates);
    memcpy(sEight.seeds, gRandomSeeds, sizeof sEight.seeds);
    sEight.time = gGameTime;
    done = 1;
    return true;
}

bool EightRestore() {
    if (!LoadPlanetState(gCurrentPlanet)) return false;
    memcpy(gPlayers, sEight.players, sizeof gPlayers);
    memcpy(gResearchStates, sEight.research, sizeof gResearchStates);
    memcpy(gRandomSeeds, sEight.seeds, sizeof sEight.seeds);
    gGameTime = gTimeAccum = sEight.time;
    return true;
}

// Ten steps of 0.1 s: the AiUpdate calls timed on their own, then the rest of each step with
// the computer player off. Counters: the computer player's time against the simulation's,
// and the slowest single AiUpdate against the mean simulation step.
void BM_AiShareOfTenSteps(benchmark::State& state) {
    if (!EightAtTwentyMinutes()) { state.SkipWithError("the eight-side run did not start"); return; }
    using Clock = std::chrono::steady_clock;
    double ai = 0, sim = 0, slowest = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!EightRestore()) { state.SkipWithError(gSaveError); return; }
        state.ResumeTiming();
        for (int k = 0; k < 10; k++) {
            gStepTime = 0.1;
            gGameTime += gStepTime;
            gTimeAccum = gGameTime;
            auto t0 = Clock::now();
            AiUpdate(gStepTime);
            auto t1 = Clock::now();
            gAiEnabled = 0;
            GameTick();
            gAiEnabled = 1;
            auto t2 = Clock::now();
            double a = std::chrono::duration<double, std::micro>(t1 - t0).count();
            ai += a;
            sim += std::chrono::duration<double, std::micro>(t2 - t1).count();
            slowest = std::max(slowest, a);
            steps++;
        }
    }
    state.counters["ai_over_sim"] = sim > 0 ? ai / sim : 0;
    state.counters["slowest_ai_us"] = slowest;
    state.counters["sim_step_us"] = steps ? sim / double(steps) : 0;
    state.counters["slowest_over_step"] = sim > 0 ? slowest / (sim / double(steps)) : 0;
}
BENCHMARK(BM_AiShareOfTenSteps)->Unit(benchmark::kMillisecond);

}  // namespace
