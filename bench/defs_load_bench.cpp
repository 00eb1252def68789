// Loading the demo definitions (both passes, the linker and every builder) against a plain
// scan of the same UTF-16 text that only counts its lines.
#include <benchmark/benchmark.h>

#include <vector>

#include "defs/defs.h"
#include "engine/base.h"
#include "engine/res.h"

namespace {

// Texts copies the two definition texts out of the demo bank once, so both benchmarks work on the
// same bytes in memory. One builds the definitions from them, the other only walks them, and both
// report throughput over the summed sizes, which makes the two rates comparable.
struct DefsTexts {
    std::vector<uint8_t> init, lang;
};

const DefsTexts& Texts() {
    static DefsTexts t;
    static bool ready = false;
    if (ready) return t;
    // Set before loading, so a failed load is not tried again; the vectors stay empty and the load
    // benchmark skips itself.
    ready = true;
    ResBankCloseAll();
    ResBankOpenIn(VM_DEMO_DIR, "vl");
    uint32_t n = 0;
    if (void* p = ResLoad("init\\INIT.CFG", &n)) {
        t.init.assign(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
        MemFree(p);
    }
    if (void* p = ResLoad("init\\INITLANG.CFG", &n)) {
        t.lang.assign(static_cast<uint8_t*>(p), static_cast<uint8_t*>(p) + n);
        MemFree(p);
    }
    ResBankCloseAll();
    return t;
}

void BM_DefsLoadDemo(benchmark::State& state) {
    const DefsTexts& t = Texts();
    if (t.init.empty()) {
        state.SkipWithError("demo definitions not found");
        return;
    }
    gDefsQuiet = 1;
    for (auto _ : state) {
        // Each pass starts from cleared tables, so no iteration builds on the definitions of the
        // last.
        DefsClearTables();
        ResetGameTexts();
        int r = DefsLoadImages(t.init.data(), t.init.size(), t.lang.data(), t.lang.size());
        benchmark::DoNotOptimize(r);
    }
    DefsFree();
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.init.size() + t.lang.size()));
}
BENCHMARK(BM_DefsLoadDemo)->Unit(benchmark::kMillisecond);

void BM_DefsScanBaseline(benchmark::State& state) {
    const DefsTexts& t = Texts();
    for (auto _ : state) {
        size_t lines = 0;
        // Bytes 0A 00, low byte first, count as a line. The i + 1 bound drops an odd last byte and
        // copes with an empty text.
        for (const std::vector<uint8_t>* f : {&t.init, &t.lang})
            for (size_t i = 0; i + 1 < f->size(); i += 2)
                lines += (*f)[i] == '\n' && (*f)[i + 1] == 0;
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(t.init.size() + t.lang.size()));
}
BENCHMARK(BM_DefsScanBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
