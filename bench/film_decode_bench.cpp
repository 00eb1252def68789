// Film and animation decoding on the demo data. One intro frame (320 x 240) into display pixels
// against a plain copy of the same bytes, and one frame of the menus' FLC animation.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base.h"
#include "engine/flc.h"
#include "engine/res.h"
#include "engine/video.h"

namespace {

void BM_FilmFrameDecode(benchmark::State& state) {
    setenv("VELMORA_DATA", VM_DEMO_DIR, 0);
    AviPlayer p;
    if (AviOpen(&p, "intro\\INTRO.AVI") != 0 || AviOpenStream(&p, "vids", 0) != 0 || AviAudioDecompress(&p) != 0) {
        state.SkipWithError("no demo film");
        return;
    }
    uint32_t ms = 0, step = 1000 / 12;
    for (auto _ : state) {
        AviVideoDecompress(&p, ms);   // loops round the film, back to its first key frame
        ms += step;
        benchmark::DoNotOptimize(p.out);
    }
    AviClose(&p);
}
BENCHMARK(BM_FilmFrameDecode)->Unit(benchmark::kMicrosecond);

void BM_FilmFrameCopyBaseline(benchmark::State& state) {
    std::vector<uint16_t> src(320 * 240, 0x1234), dst(320 * 240);
    for (auto _ : state) {
        memcpy(dst.data(), src.data(), src.size() * 2);
        benchmark::DoNotOptimize(dst.data());
    }
}
BENCHMARK(BM_FilmFrameCopyBaseline)->Unit(benchmark::kMicrosecond);

void BM_FlcFrame(benchmark::State& state) {
    setenv("VELMORA_DATA", VM_DEMO_DIR, 0);
    ResBankOpen("vl");
    uint32_t size = 0;
    uint8_t* image = static_cast<uint8_t*>(ResLoad("menu\\BLUE1.FLC", &size));
    FlcPlayer p;
    if (!image || FlcOpen(image, size, &p) != FLC_OK) {
        state.SkipWithError("no demo animation");
        MemFree(image);
        return;
    }
    std::vector<uint8_t> frame(size_t(p.pixelCount));
    for (auto _ : state) {
        FlcNextFrame(&p, frame.data(), 1);
        benchmark::DoNotOptimize(frame.data());
    }
    MemFree(image);
    ResBankCloseAll();
}
BENCHMARK(BM_FlcFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
