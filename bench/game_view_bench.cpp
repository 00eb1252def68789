// One whole frame of the battle view at 1024 x 768 (8 sides at work for a while, the computer
// players on, every tile dirty, the minimap), against one memcpy of the back buffer and
// against the terrain pass alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/display.h"
#include "engine/tiles.h"
#include "objects/tables.h"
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
    SessionRunnerSteps(600);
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
    state.counters["frame_us"] = per / 1000;
    state.counters["x_memcpy"] = per / memcpyNs;
    state.counters["x_terrain"] = per / terrainNs;
}
BENCHMARK(BM_GameViewFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
