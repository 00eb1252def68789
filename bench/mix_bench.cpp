// Mixing cost of 32 channels: wall time per second of 22050 Hz output. The "cost" counter is
// that ratio, printed in time units (1000ms would mean the mixer only just keeps up). The baseline mixes the same channels the obvious
// way, with a multiplication per sample and no tables.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "engine/base.h"
#include "engine/sound.h"

namespace {

// Mixes one second of stereo output per iteration, once through the sound library and once through
// a plain loop over 32 looping samples. The library run needs SndInit before LoadChannels, and
// SndShutdown after its last mix. Both report the same inverted rate, so their costs compare
// directly.
void LoadChannels() {
    for (int c = 0; c < 32; c++) {
        char name[16];
        snprintf(name, sizeof(name), "b%d", c);
        uint32_t len = 4000 + uint32_t(c) * 97;
        uint8_t* d = static_cast<uint8_t*>(MemAllocZeroed(len, 1));
        // Each channel gets a ramp of its own slope that wraps at 256: channel 0 runs 0, 3, 6 up
        // to 255, then 2.
        for (uint32_t i = 0; i < len; i++) d[i] = uint8_t((i * (c + 3)) & 0xFF);
        SndLoadSample(name, d, len, 100, len - 100, 200);
        // Odd channels pass a plain number (209 for channel 1), even ones a rate marked with
        // SND_PERIOD_HZ (9000 for channel 2), so both forms are mixed.
        SndPlaySample(c, name, 100 + c * 4, c * 8, c % 2 ? 200 + uint32_t(c) * 9 : (SND_PERIOD_HZ | (8000 + uint32_t(c) * 500)));
    }
}

void BM_Mix32Channels(benchmark::State& state) {
    if (SndInit(32, 0) != 0) { state.SkipWithError("no sound library"); return; }
    LoadChannels();
    std::vector<int16_t> out(2 * SND_MIX_RATE);
    for (auto _ : state) {
        SndMixFrames(out.data(), SND_MIX_RATE);
        benchmark::DoNotOptimize(out.data());
    }
    // Iterations per second, inverted, are seconds per iteration, and an iteration yields one
    // second of sound.
    state.counters["cost"] = benchmark::Counter(double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    SndShutdown();
}
BENCHMARK(BM_Mix32Channels)->Unit(benchmark::kMillisecond);

void BM_Mix32NaiveBaseline(benchmark::State& state) {
    struct Ch { std::vector<int8_t> d; uint32_t pos, step, loop; int vol; };
    std::vector<Ch> chs(32);
    for (int c = 0; c < 32; c++) {
        chs[size_t(c)].d.resize(4000 + size_t(c) * 97);
        for (size_t i = 0; i < chs[size_t(c)].d.size(); i++) chs[size_t(c)].d[i] = int8_t((i * (c + 3)) & 0xFF);
        // Positions and steps have 8 fraction bits: 90 advances 90/256 of a sample per frame, and
        // channel 31 advances 245/256.
        chs[size_t(c)] = {chs[size_t(c)].d, 0, 90u + uint32_t(c) * 5, 100, 100 + c * 4};
    }
    std::vector<int32_t> acc(2 * SND_MIX_RATE);
    std::vector<int16_t> out(2 * SND_MIX_RATE);
    for (auto _ : state) {
        std::fill(acc.begin(), acc.end(), 0);
        for (Ch& ch : chs)
            for (int f = 0; f < SND_MIX_RATE; f++) {
                int s = ch.d[ch.pos >> 8] * ch.vol;
                acc[size_t(f) * 2] += s;
                acc[size_t(f) * 2 + 1] += s;
                ch.pos += ch.step;
                if ((ch.pos >> 8) >= ch.d.size()) ch.pos = ch.loop << 8;
            }
        // No clamp is needed: the volumes add up to 5184, so the largest sum is 5184 * 128 =
        // 663552, and the shift brings it to 20736.
        for (size_t i = 0; i < acc.size(); i++) out[i] = int16_t(acc[i] >> 5);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["cost"] = benchmark::Counter(double(state.iterations()),
        benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Mix32NaiveBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
