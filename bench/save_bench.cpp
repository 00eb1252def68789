// Saving and loading a full 8-side planet beside writing and reading the same raw bytes; a
// planet switch there and back; LZSS unpacking beside zlib's inflate of the same blocks.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "defs/defs.h"
#include "defs/planets.h"
#include "objects/tables.h"
#include "tests/support/lzss_pack.h"
#include "tests/support/session_runner.h"
#include "world/loop.h"
#include "world/lzss.h"
#include "world/map.h"
#include "world/planetswitch.h"
#include "world/save.h"
#include "world/session.h"

namespace {

namespace fs = std::filesystem;

// The data folder of the program, set before anything reads it: links to the demo data and a
// save folder of its own.
std::string DataDirMake() {
    std::string dir = fs::temp_directory_path().string() + "/velmora-bench-save";
    std::error_code ec;
    // Starts from an empty folder, so saves and raw files of an earlier run can't be picked up.
    fs::remove_all(dir, ec);
    fs::create_directories(dir + "/save/temp", ec);
    for (const auto& e : fs::directory_iterator(VM_DEMO_DIR, ec)) {
        std::string n = e.path().filename().string();
        // The save folder is the one made above; linking the demo's own would mix its saves with
        // the benchmark's.
        if (n == "save" || n == "setup.dat" || n == ".built") continue;
        std::error_code lec;
        // Hard links avoid copying the data, but they can't cross file systems; on an error the
        // entry is copied instead.
        fs::copy(e.path(), fs::path(dir) / n, fs::copy_options::recursive | fs::copy_options::create_hard_links, lec);
        if (lec) fs::copy(e.path(), fs::path(dir) / n, fs::copy_options::recursive | fs::copy_options::overwrite_existing, ec);
    }
    setenv("VELMORA_DATA", dir.c_str(), 1);
    return dir;
}
// Initialising a global runs DataDirMake before main, so the environment variable is in place when
// the first benchmark starts.
const std::string sDir = DataDirMake();

// A campaign on the demo planet with every side's unit and building table full.
bool FullPlanet() {
    // -1 means not tried yet, 0 failed, 1 ready. A failure is remembered too, so later benchmarks
    // skip without another attempt.
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    SessionRunConfig cfg;
    cfg.sides = 8;
    if (SessionRunnerInit() != 0 || SessionRunnerStart(cfg) != 0) return (ready = 0) != 0;
    SessionRunnerSteps(10);
    // Zero stands for "none found", which works because the search starts at slot 1.
    int unit = 0, building = 0;
    for (int i = 1; i < SIDE_SLOTS; i++) {
        if (!unit && gUnits[0][i].type) unit = i;
        if (!building && gBuildings[0][i].type) building = i;
    }
    Unit u = gUnits[0][unit];
    for (int s = 0; s < SIDES; s++)
        for (int i = 1; i < SIDE_SLOTS; i++) {
            // The copy would carry the template's link, so it is set to the unit's own slot
            // number.
            if (!gUnits[s][i].type && unit) { gUnits[s][i] = u; gUnits[s][i].link = uint16_t(i); }
            if (!gBuildings[s][i].type && building) {
                gBuildings[s][i] = gBuildings[0][building];
                // Likewise a copied building gets its own slot number, and its subSlot is cleared.
                gBuildings[s][i].slot = uint16_t(i);
                gBuildings[s][i].subSlot = 0;
            }
        }
    // This save proves that the full planet can be written, and leaves the file BM_LoadGame reads
    // even when a filter runs that benchmark alone.
    ready = SaveGame("bench") == 1 ? 1 : 0;
    return ready == 1;
}

void BM_SaveGame(benchmark::State& st) {
    if (!FullPlanet()) { st.SkipWithError("no demo session"); return; }
    for (auto _ : st)
        if (!SaveGame("bench")) st.SkipWithError(gSaveError);
}
BENCHMARK(BM_SaveGame)->Unit(benchmark::kMillisecond);

void BM_LoadGame(benchmark::State& st) {
    if (!FullPlanet()) { st.SkipWithError("no demo session"); return; }
    for (auto _ : st)
        if (!LoadGame("bench")) st.SkipWithError(gSaveError);
}
BENCHMARK(BM_LoadGame)->Unit(benchmark::kMillisecond);

// The tables of a planet state file written and read raw, through a temporary file as well.
struct RawTable { void* p; size_t n; };
// Writer and reader both walk this list, and the file has no headers, so its order and sizes are
// the file's layout.
std::vector<RawTable> RawTables() {
    return {{gUnits, sizeof gUnits}, {gBuildings, sizeof gBuildings}, {gMapCells, sizeof gMapCells},
            {gMapDecorations, sizeof gMapDecorations}, {gMapObjectList, sizeof gMapObjectList},
            {gPassability, sizeof gPassability}, {gDepositMap, sizeof gDepositMap}, {gPlayers, sizeof gPlayers}};
}

void BM_RawWriteSameTables(benchmark::State& st) {
    if (!FullPlanet()) { st.SkipWithError("no demo session"); return; }
    std::string path = sDir + "/raw.bin";
    for (auto _ : st) {
        FILE* f = fopen((path + ".new").c_str(), "wb");
        for (const RawTable& t : RawTables()) fwrite(t.p, 1, t.n, f);
        // Hands the data to the system without forcing it onto the disk, so disk latency is not
        // fully counted.
        fflush(f);
        fclose(f);
        // On POSIX systems the rename replaces an older raw.bin in one step.
        rename((path + ".new").c_str(), path.c_str());
    }
}
BENCHMARK(BM_RawWriteSameTables)->Unit(benchmark::kMillisecond);

void BM_RawReadSameTables(benchmark::State& st) {
    if (!FullPlanet()) { st.SkipWithError("no demo session"); return; }
    std::string path = sDir + "/raw.bin";
    std::vector<uint8_t> stage;
    for (auto _ : st) {
        FILE* f = fopen(path.c_str(), "rb");
        // BM_RawWriteSameTables leaves this file and the folder is emptied at startup, so a filter
        // that picks only this benchmark ends here.
        if (!f) { st.SkipWithError("no raw file"); return; }
        for (const RawTable& t : RawTables()) {
            stage.resize(t.n);
            // Reading into a staging buffer first means a short read leaves the live table as it
            // was.
            if (fread(stage.data(), 1, t.n, f) == t.n) memcpy(t.p, stage.data(), t.n);
        }
        fclose(f);
    }
}
BENCHMARK(BM_RawReadSameTables)->Unit(benchmark::kMillisecond);

void BM_PlanetSwitchThereAndBack(benchmark::State& st) {
    if (!FullPlanet()) { st.SkipWithError("no demo session"); return; }
    int home = gCurrentPlanet, other = DefsFindPlanet("PL_KESSA");
    for (auto _ : st) {
        gTimeAccum = gGameTime;
        // The return switch is tried only if the first one worked, and either failure ends the
        // run.
        if (SwitchPlanet(other) < 0 || SwitchPlanet(home) < 0) { st.SkipWithError(gSaveError); return; }
        EnterPlanet();
    }
}
BENCHMARK(BM_PlanetSwitchThereAndBack)->Unit(benchmark::kMillisecond);

// The three lists run in parallel: index i is the same table raw, LZSS-packed and deflated. bytes
// is the raw total.
struct PackedSet { std::vector<std::vector<uint8_t>> raw, lzss, deflated; size_t bytes = 0; };

const PackedSet& Blocks() {
    static PackedSet s;
    // The set is built once from copies, so later changes to the tables don't reach it. An empty
    // raw tells the callers that there was no session.
    if (!s.raw.empty() || !FullPlanet()) return s;
    for (const RawTable& t : RawTables()) {
        const uint8_t* p = static_cast<const uint8_t*>(t.p);
        s.raw.emplace_back(p, p + t.n);
        s.lzss.push_back(LzssPackForTest(p, t.n));
        // compressBound gives the worst-case size; compress2 then overwrites dn with the real
        // length, to which the buffer is cut.
        uLongf dn = compressBound(uLong(t.n));
        std::vector<uint8_t> d(dn);
        compress2(d.data(), &dn, p, uLong(t.n), 6);
        d.resize(dn);
        s.deflated.push_back(d);
        s.bytes += t.n;
    }
    return s;
}

void BM_LzssUnpack(benchmark::State& st) {
    const PackedSet& s = Blocks();
    if (s.raw.empty()) { st.SkipWithError("no demo session"); return; }
    std::vector<uint8_t> out;
    for (auto _ : st)
        for (size_t i = 0; i < s.raw.size(); i++) {
            // The output length is taken from the raw block.
            out.resize(s.raw[i].size());
            if (LzssUnpack(s.lzss[i].data(), s.lzss[i].size(), out.data(), out.size())) st.SkipWithError(gLzssError);
        }
    // Throughput counts unpacked bytes, as for inflate, so the two rates compare whatever their
    // packed sizes.
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(s.bytes));
}
BENCHMARK(BM_LzssUnpack)->Unit(benchmark::kMillisecond);

void BM_ZlibInflateSameBlocks(benchmark::State& st) {
    const PackedSet& s = Blocks();
    if (s.raw.empty()) { st.SkipWithError("no demo session"); return; }
    std::vector<uint8_t> out;
    for (auto _ : st)
        for (size_t i = 0; i < s.raw.size(); i++) {
            out.resize(s.raw[i].size());
            // uncompress reads n as the room available and writes back the length produced, so it
            // is set afresh for each block.
            uLongf n = uLongf(out.size());
            uncompress(out.data(), &n, s.deflated[i].data(), uLong(s.deflated[i].size()));
        }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(s.bytes));
}
BENCHMARK(BM_ZlibInflateSameBlocks)->Unit(benchmark::kMillisecond);

}  // namespace
