// LZW unpacking of the demo data's packed bank entries against zlib's inflate of the same
// bytes, both in MB/s of unpacked output.
#include "engine/base.h"
#include "engine/lzw.h"
#include "engine/res.h"
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <vector>

namespace {

// Set fills the three lists once, before any timing, and both benchmarks unpack all entries in
// each iteration. Index i means the same entry in every list, and rawBytes is the sum of the
// unpacked sizes, so both rates are measured against the same output.
struct BenchSet {
    std::vector<std::vector<uint8_t>> raw, lzw, deflated;
    size_t rawBytes = 0;
};

// Every entry of the demo banks, packed both ways; a synthetic block when the demo is absent.
const BenchSet& Set() {
    static BenchSet s;
    static bool ready = false;
    if (ready) return s;
    ready = true;
    ResBankCloseAll();
    ResBankOpenIn(VM_DEMO_DIR, "vl_ex");
    ResBankOpenIn(VM_DEMO_DIR, "vl");
    for (int b = 0; b < gResBankCount; b++) {
        for (uint32_t i = 0; i < gResBanks[b].count; i++) {
            void* p = nullptr;
            uint32_t n = 0;
            if (ResLoadEntry(b, i, &p, &n) != 0 || n == 0) continue;
            const uint8_t* u = static_cast<const uint8_t*>(p);
            s.raw.emplace_back(u, u + n);
            MemFree(p);
        }
    }
    ResBankCloseAll();
    if (s.raw.empty()) {
        std::vector<uint8_t> v(1 << 20);
        // A repeatable pattern that shifts every 512 bytes: i = 600 gives 2657, whose low byte 97
        // xor 1 is 96.
        for (size_t i = 0; i < v.size(); i++) v[i] = uint8_t((i * 31 / 7) ^ (i >> 9));
        s.raw.push_back(v);
    }
    for (auto& r : s.raw) {
        // Sized for the worst case, then cut to the length the packer returns, so the unpacker is
        // given only real packed bytes.
        std::vector<uint8_t> l(LzwBound(r.size()));
        l.resize(LzwCompress(r.data(), r.size(), l.data(), l.size()));
        s.lzw.push_back(l);
        // Goes in as the buffer's capacity and comes back from compress2 as the packed length.
        uLongf dn = compressBound(uLong(r.size()));
        std::vector<uint8_t> d(dn);
        compress2(d.data(), &dn, r.data(), uLong(r.size()), 6);
        d.resize(dn);
        s.deflated.push_back(d);
        s.rawBytes += r.size();
    }
    return s;
}

void BM_LzwUnpack(benchmark::State& state) {
    const BenchSet& s = Set();
    std::vector<uint8_t> out;
    // One buffer as large as the biggest entry serves them all, which keeps allocation out of the
    // timed loop.
    for (auto& r : s.raw) if (r.size() > out.size()) out.resize(r.size());
    for (auto _ : state) {
        for (size_t i = 0; i < s.lzw.size(); i++)
            benchmark::DoNotOptimize(LzwDecompress(s.lzw[i].data(), s.lzw[i].size(), out.data(), s.raw[i].size()));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.rawBytes));
    // The set's size is multiplied by the iterations and divided by the time: 3 MB unpacked 100
    // times in 2 s shows 150.
    state.counters["MB/s"] = benchmark::Counter(double(s.rawBytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_LzwUnpack);

void BM_ZlibInflate(benchmark::State& state) {
    const BenchSet& s = Set();
    std::vector<uint8_t> out;
    for (auto& r : s.raw) if (r.size() > out.size()) out.resize(r.size());
    for (auto _ : state) {
        for (size_t i = 0; i < s.deflated.size(); i++) {
            // Must be set again for each entry, since uncompress overwrites it with the length
            // produced; a small entry would otherwise leave too little room for a larger one after
            // it.
            uLongf n = uLongf(out.size());
            benchmark::DoNotOptimize(uncompress(out.data(), &n, s.deflated[i].data(), uLong(s.deflated[i].size())));
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.rawBytes));
    state.counters["MB/s"] = benchmark::Counter(double(s.rawBytes) / 1e6, benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_ZlibInflate);

}  // namespace
