// A full 1024 x 768 frame (terrain tiles with fog edges, side panel and status bar, 200
// clipped run-length sprites) against one memcpy of the 1.5 MB back buffer; and the cost of
// presenting one frame in each display mode.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <vector>

#include "engine/base.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "platform/plat.h"
#include "platform/plat_display.h"

namespace {

struct Scene {
    bool ready = false;
    std::vector<uint16_t> panel, status;
};

Scene& Setup()
{
    static Scene s;
    if (s.ready) return s;
    s.ready = true;
    ResBankCloseAll();
    ResBankOpenIn(VM_DEMO_DIR, "vl");
    DisplayInit(1024, 768);
    BlendTablesInit();
    LoadCommonBanks();
    uint8_t flags[BANK_COUNT] = {};
    flags[51] = 1;
    LoadPlanetBanks(flags);
    TileSetLoad("Jungle.tlo");
    s.panel.assign(160 * 768, 0x4208);
    s.status.assign(864 * 32, 0x2104);
    gPanelBuffer = s.panel.data();
    gPanelBufferRows = 768;
    gStatusBarBuffer = s.status.data();
    gStatusBarCapacity = 864 * 32;
    // Every view cell a different mix of tiles and fog shapes: a third plain, a third with
    // fog edges, the rest unseen or unexplored.
    gTerrainCellFn = [](int c, int r, int* tile, int* vis, int* expl) {
        int k = (c * 7 + r * 13) % 9;
        *tile = (c + r * 3) % 64;
        *vis = k < 3 ? 0 : k < 5 ? 1 + (c + r) % 14 : 15;
        *expl = k == 8 ? 1 + (c * r) % 14 : 15;
    };
    return s;
}

int FrameSprite(int i)
{
    if (i % 8 == 0) return 500 + (i / 8 % 30) * 11 + 4;   // a working building
    if (i % 8 == 1) return 900 + i % 32;                   // explosions, muzzle flashes
    return 200 + (i % 18) * 16 + (i % 2) * 8 + i % 8;      // unit facings and shadows
}

void DrawFrame()
{
    ScreenInvalidateAll();
    PanelInvalidate();
    TerrainDrawView();
    // 200 sprites over the view, a good share crossing its edges: units with their shadows,
    // one building in eight, an effect in eight.
    for (int i = 0; i < 200; i++) SpriteDraw(FrameSprite(i), (i * 97) % (gViewWidth + 80) - 40,
                                             (i * 61) % (gViewHeight + 80) - 40);
}

void BM_DrawFullFrame(benchmark::State& state)
{
    Setup();
    if (!gTileSetData || !gSpritePixels) { state.SkipWithError("demo data not found"); return; }
    std::vector<uint16_t> copy(size_t(1024) * 768);
    // The baseline in the same run: one copy of the whole back buffer.
    auto t0 = std::chrono::steady_clock::now();
    const int copies = 200;
    for (int i = 0; i < copies; i++) {
        memcpy(copy.data(), gBackBuffer, copy.size() * 2);
        benchmark::ClobberMemory();
    }
    double memcpyNs = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - t0).count() / copies;
    double frameNs = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto f0 = std::chrono::steady_clock::now();
        DrawFrame();
        benchmark::ClobberMemory();
        frameNs += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - f0).count();
        frames++;
    }
    state.counters["memcpy_us"] = memcpyNs / 1000;
    state.counters["frame_us"] = frameNs / double(frames) / 1000;
    state.counters["x_memcpy"] = frameNs / double(frames) / memcpyNs;
}
BENCHMARK(BM_DrawFullFrame)->Unit(benchmark::kMicrosecond);

void BM_MemcpyBackBuffer(benchmark::State& state)
{
    std::vector<uint16_t> a(size_t(1024) * 768, 1), b(a.size());
    for (auto _ : state) {
        memcpy(b.data(), a.data(), a.size() * 2);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(a.size() * 2));
}
BENCHMARK(BM_MemcpyBackBuffer)->Unit(benchmark::kMicrosecond);

// One present: the streaming-texture update and copy to the window (dummy video driver
// when run headless), plus the headless driver's hook.
void BM_PresentMode(benchmark::State& state)
{
    static bool window = false;
    if (!window) {
        window = true;
        PlatInit();
        PlatWindowCreate("bench", 1024, 768, [](uint32_t m, uintptr_t w, intptr_t l) { return PlatDefWindowProc(m, w, l); });
    }
    static const int modes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    Setup();
    // The window takes the mode's size, as in the game: the copy is not scaled.
    DisplaySetResolution(modes[state.range(0)][0], modes[state.range(0)][1]);
    for (auto _ : state) ScreenFlip();
    state.SetLabel(std::to_string(modes[state.range(0)][0]) + "x" + std::to_string(modes[state.range(0)][1]));
    DisplaySetResolution(1024, 768);
}
BENCHMARK(BM_PresentMode)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
void BM_DrawTerrainOnly(benchmark::State& state)
{
    Setup();
    for (auto _ : state) { ScreenInvalidateAll(); PanelInvalidate(); TerrainDrawView(); benchmark::ClobberMemory(); }
}
BENCHMARK(BM_DrawTerrainOnly)->Unit(benchmark::kMicrosecond);
void BM_DrawSpritesOnly(benchmark::State& state)
{
    Setup();
    for (auto _ : state) {
        for (int i = 0; i < 200; i++)
            SpriteDraw(FrameSprite(i), (i * 97) % (gViewWidth + 80) - 40, (i * 61) % (gViewHeight + 80) - 40);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DrawSpritesOnly)->Unit(benchmark::kMicrosecond);
}
