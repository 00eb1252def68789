// One whole frame of the battle view at 1024 x 768 (8 sides at work for a while, the computer
// players on, then 200 units of every demo type and 40 buildings of the eight sides round the
// view, fighting, so that every drawing path, shots and effects are on screen; fog edges, every
// tile dirty, the minimap), against one memcpy of the back buffer and against the terrain pass
// alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/display.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "world/fog.h"
#include "world/issue_unit.h"
#include "tests/support/session_runner.h"
#include "view/view.h"
#include "world/map.h"
#include "world/session.h"

namespace {

struct Battle {
    int ready = -1;
    std::vector<uint16_t> screen, panel, bar;
};

Battle& Busy() {
    static Battle b;
    if (b.ready >= 0) return b;
    SessionRunConfig cfg;
    cfg.sides = 8;
    cfg.computerPlayers = true;
    if (SessionRunnerInit() != 0 || SessionRunnerStart(cfg) != 0) {
        b.ready = 0;
        return b;
    }
    const int settled = 600;
    SessionRunnerSteps(settled);
    // The program's loading order: banks, then the building types completed from them.
    LoadCommonBanks();
    FinishBuildingTypes();
    const int cx = gPlayers[gLocalSide].startX[gCurrentPlanet], cy = gPlayers[gLocalSide].startY[gCurrentPlanet];
    std::vector<SessionRunOrder> orders;
    for (int k = 0; k < 40; k++) {
        SessionRunOrder o = SessionUnitOrder(settled, 0, uint16_t(k % 8), 242, 0);
        o.params[0] = 1 + k % (gBuildingTypeCount - 1);
        o.params[4] = (cx - 12 + (k % 8) * 3) & gCellMaskX;
        o.params[5] = (cy - 10 + (k / 8) * 5) & gCellMaskY;
        orders.push_back(o);
    }
    for (int k = 0; k < 200; k++) {
        SessionRunOrder o = SessionUnitOrder(settled, 0, uint16_t(k % 8), 235, 0);
        o.params[1] = 1 + k % (gUnitTypeCount - 1);
        o.params[4] = (cx - 13 + (k * 7) % 27) & gCellMaskX;
        o.params[5] = (cy - 11 + (k * 5) % 23) & gCellMaskY;
        orders.push_back(o);
    }
    SessionRunnerSteps(1, orders.data(), int(orders.size()));
    // Every unit attacks one of the next side's, and the fight runs a few seconds.
    for (int side = 0; side < 8; side++)
        for (int s = 1, t = 1; s < SIDE_SLOTS; s++) {
            if (!gUnits[side][s].type) continue;
            int other = (side + 1) % 8;
            while (t < SIDE_SLOTS && !gUnits[other][t].type) t++;
            if (t >= SIDE_SLOTS) break;
            UnitCmdAttackDirect(side, s, other, t++, WEAPON_CHOICE_ANY);
        }
    SessionRunnerSteps(30);
    gShownSides = 0xFF;
    VisionRecompute();
    b.screen.assign(size_t(1024) * 768, 0);
    b.panel.assign(size_t(PANEL_WIDTH) * 768, 0);
    b.bar.assign(size_t(864) * 32, 0);
    gBackBuffer = b.screen.data();
    gBackBufferPitch = 2048;
    gScreenWidth = 1024;
    gScreenHeight = 768;
    gPanelBuffer = b.panel.data();
    gPanelBufferRows = 768;
    gStatusBarBuffer = b.bar.data();
    gStatusBarCapacity = 864 * 32;
    LayoutGameView();
    // The view over the local side's start, where its units and buildings stand.
    if (SideValid(gLocalSide)) {
        SetViewCellX((gPlayers[gLocalSide].startX[gCurrentPlanet] - 13) & gCellMaskX);
        SetViewCellY((gPlayers[gLocalSide].startY[gCurrentPlanet] - 11) & gCellMaskY);
    }
    b.ready = 1;
    return b;
}

template <typename Fn> double NsPer(Fn fn, int n) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < n; i++) {
        fn();
        benchmark::ClobberMemory();
    }
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / n;
}

void BM_GameViewFrame(benchmark::State& state) {
    Battle& b = Busy();
    if (b.ready != 1) {
        state.SkipWithError("the demo battle could not start");
        return;
    }
    std::vector<uint16_t> copy(b.screen.size());
    double memcpyNs = NsPer([&] { memcpy(copy.data(), gBackBuffer, copy.size() * 2); }, 200);
    double terrainNs = NsPer([] { ScreenInvalidateAll(); TerrainDrawView(); }, 50);
    double frameNs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto f0 = std::chrono::steady_clock::now();
        ScreenInvalidateAll();
        DrawGameView();
        benchmark::ClobberMemory();
        frameNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - f0).count();
        frames++;
    }
    double per = frameNs / double(frames);
    int units = 0, buildings = 0;
    for (int side = 0; side < 8; side++)
        for (int s = 1; s < SIDE_SLOTS; s++) {
            units += gUnits[side][s].type != 0;
            buildings += gBuildings[side][s].type != 0;
        }
    int32_t shots = 0, effects = 0;
    memcpy(&shots, &gProjectiles[0].inUse, 4);
    memcpy(&effects, &gMapEffects[0].inUse, 4);
    state.counters["units"] = units;
    state.counters["buildings"] = buildings;
    state.counters["shots"] = shots;
    state.counters["effects"] = effects;
    state.counters["frame_us"] = per / 1000;
    state.counters["x_memcpy"] = per / memcpyNs;
    state.counters["x_terrain"] = per / terrainNs;
}
BENCHMARK(BM_GameViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
