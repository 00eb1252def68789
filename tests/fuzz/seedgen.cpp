// vm_fuzzseeds DIR: writes the seed corpus of every fuzz target into DIR/<target>/, the one
// kept in tests/fuzz/seeds. Everything comes from the data builder's writers: the seeds it
// keeps while writing the demo data (the smallest few of each target), cut-down copies of the
// two large text files, a few path-tracer and building-table inputs built here, and what the
// game itself writes in a headless session on the demo data: a save game, a planet state file
// and "setup.dat" (the LZSS block comes from the tests' packer: the game never writes one).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "frontend/frontend.h"
#include "objects/buildings.h"
#include "objects/panel_lists.h"
#include "objects/tables.h"
#include "tests/support/lzss_pack.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "tools/databuild.h"
#include "world/loop.h"
#include "world/save.h"
#include "world/session.h"

namespace fs = std::filesystem;

namespace {

enum { SEED_MAX = 20 * 1024, SEEDS_PER_TARGET = 4, TEXT_CUT = 3000 };

DbBytes ReadAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return DbBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int Write(const fs::path& dir, const std::string& name, const DbBytes& b) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (DbWriteFile((dir / name).string(), b.data(), b.size()) != 0) {
        fprintf(stderr, "vm_fuzzseeds: cannot write %s\n", (dir / name).string().c_str());
        return 1;
    }
    return 0;
}

// The head of a text file, cut after the last line end within limit bytes; UTF-16 texts
// (a byte-order mark) are cut on a whole character.
DbBytes TextHead(const DbBytes& t, size_t limit) {
    bool wide = t.size() >= 2 && t[0] == 0xFF && t[1] == 0xFE;
    size_t end = std::min(limit, t.size());
    size_t cut = 0;
    for (size_t i = 0; i < end; i += wide ? 2 : 1)
        if (t[i] == '\n' && (!wide || (i + 1 < t.size() && t[i + 1] == 0))) cut = i + (wide ? 2 : 1);
    return DbBytes(t.begin(), t.begin() + long(cut ? cut : end));
}

// A path-tracer input: map size codes, two cells, the state, arrival and flags, then a wall
// pattern the terrain is repeated from.
DbBytes PathSeed(int sizeCode, int x1, int y1, int x2, int y2, int state, const char* terrain) {
    DbBytes b = {uint8_t(sizeCode), uint8_t(sizeCode), uint8_t(x1), uint8_t(y1), uint8_t(x2), uint8_t(y2),
                 uint8_t(state), 1, 0, 3, 2, 5, 0, 0x40, 7, 0};
    for (const char* p = terrain; *p; p++) b.push_back(*p == '#' ? 0 : 1);
    return b;
}

// A buildings input: one building record in slot 5 (the first byte makes it the only one,
// the second names the slot), then the side's sub-slot records and economy in the order the
// harness takes them. kind 1 is a plain building, 5 one that trains, 4 a mine.
DbBytes BuildingsSeed(int type) {
    Building b = {};
    b.slot = 4 << 8;
    b.type = uint16_t(type);
    b.activity = 136;
    b.hitPoints = 80;
    b.cellX = 20;
    b.cellY = 22;
    b.subSlot = type == 1 ? 0 : 1;
    static TrainingSlot training[TRAINING_RECORDS];
    static LabSlot labs[LAB_RECORDS];
    static MineSlot mines[MINE_RECORDS];
    memset(training, 0, sizeof training);
    memset(labs, 0, sizeof labs);
    memset(mines, 0, sizeof mines);
    if (type == 5) {
        training[1].building = 5;
        training[1].unitType = 1;
        training[1].queued[1] = 2;
        training[1].queued[0] = 2;
    }
    if (type == 4) {
        mines[1].building = 5;
        mines[1].entries[0] = {1, 5, 5, 3};
    }
    ResourceStock stock = {};
    for (int32_t& a : stock.amount) a = 500;
    Population people = {};
    people.total = 20;
    people.capacity = 40;
    people.exactTotal = 20;
    PowerBalance power = {};
    power.ratio = 1.0;
    DbBytes d;
    DbPutBytes(d, &b, sizeof b);
    DbPutBytes(d, training, sizeof training);
    DbPutBytes(d, labs, sizeof labs);
    DbPutBytes(d, mines, sizeof mines);
    DbPutBytes(d, &stock, sizeof stock);
    DbPutBytes(d, &people, sizeof people);
    DbPutBytes(d, &power, sizeof power);
    for (int i = 0; i < 256; i++) d.push_back(uint8_t(i % 5 == 0 ? 0x31 : 0));   // a few deposits
    return d;
}

// A battle input for fuzz_combat: weapon and unit values, record bytes and the cells of the
// units, from a small fixed generator (no records for seed 0, whose battle runs as defined).
DbBytes CombatSeed(uint32_t seed, size_t size) {
    DbBytes b(size);
    uint32_t x = seed * 2654435761u + 1;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        v = uint8_t(x >> 16);
    }
    if (seed == 0) b[60] = b[61] = 0;
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: vm_fuzzseeds DIR\n");
        return 2;
    }
    fs::path out = fs::absolute(argv[1]);
    // The game's own files are written into a data folder of this run (read once per process).
    const std::string game = TestDataDirMake("fuzzseeds");
    fs::path tmp = fs::temp_directory_path() / ("vm_fuzzseeds." + std::to_string(getpid()));
    std::error_code ec;
    fs::create_directories(tmp / "data", ec);
    if (DbBuildAll((tmp / "data").string().c_str(), (tmp / "seeds").string().c_str()) != 0) {
        fprintf(stderr, "vm_fuzzseeds: the data builder failed\n");
        fs::remove_all(tmp, ec);
        return 1;
    }
    int bad = 0;
    for (const auto& target : fs::directory_iterator(tmp / "seeds")) {
        std::string name = target.path().filename().string();
        std::vector<std::pair<uintmax_t, fs::path>> seeds;
        for (const auto& f : fs::directory_iterator(target.path()))
            seeds.push_back({f.file_size(), f.path()});
        std::sort(seeds.begin(), seeds.end());
        int kept = 0;
        for (const auto& s : seeds) {
            DbBytes b = ReadAll(s.second);
            std::string file = s.second.filename().string();
            // A save game and a planet file are whole or nothing: they are kept as they are.
            bool whole = name == "fuzz_save" || name == "fuzz_planet";
            if (b.size() > SEED_MAX && !whole) {
                // The two large text files are kept as their heads.
                if (name == "fuzz_sndcfg") b = TextHead(b, TEXT_CUT);
                else if (name == "fuzz_defs") {
                    // The first byte picks where the rules end: all rules, or all texts.
                    DbBytes head = TextHead(b, TEXT_CUT);
                    b = {uint8_t(file == "init.cfg" ? 255 : 0)};
                    DbPutBytes(b, head.data(), head.size());
                } else continue;
            }
            if (kept++ >= SEEDS_PER_TARGET) break;
            bad += Write(out / name, file, b);
        }
    }
    // The path tracer and the building tables read no file of their own: inputs made here.
    const fs::path path = out / "fuzz_path";
    bad += Write(path, "open", PathSeed(2, 1, 1, 12, 9, 4, "...................."));
    bad += Write(path, "wall", PathSeed(3, 2, 16, 28, 16, 9, "..............#..............#......."));
    bad += Write(path, "maze", PathSeed(4, 0, 0, 60, 61, 17, "..#...#.##...#....##.#.#...#.###.#.."));
    const fs::path buildings = out / "fuzz_buildings";
    bad += Write(buildings, "plain", BuildingsSeed(1));
    bad += Write(buildings, "training", BuildingsSeed(5));
    bad += Write(buildings, "mine", BuildingsSeed(4));
    const char* text = "The older block packing: runs of runs of runs, and a few literals.";
    bad += Write(out / "fuzz_lzss", "text", LzssPackForTest(text, strlen(text)));
    DbBytes zeros(600, 0);
    bad += Write(out / "fuzz_lzss", "zeros", LzssPackForTest(zeros.data(), zeros.size()));

    SetupDefaults();
    if (SetupSave() != 1) bad++;
    else bad += Write(out / "fuzz_setup", "setup.dat", ReadAll(fs::path(game) / "setup.dat"));
    SessionRunConfig cfg;
    if (SessionRunnerInit() != 0 || SessionRunnerStart(cfg) != 0) {
        fprintf(stderr, "vm_fuzzseeds: no session on the demo data: %s\n", gSessionError);
        bad++;
    } else {
        SessionRunnerSteps(30);
        if (SavePlanetState(gCurrentPlanet) != 1 || SaveGame("seed") != 1) {
            fprintf(stderr, "vm_fuzzseeds: cannot save: %s\n", gSaveError);
            bad++;
        } else {
            bad += Write(out / "fuzz_planet", "planet.dat",
                         ReadAll(fs::path(game) / "save" / "temp" / ("save0" + std::to_string(gCurrentPlanet) + ".dat")));
            bad += Write(out / "fuzz_save", "seed.sav", ReadAll(fs::path(game) / "save" / "seed.sav"));
            // Damaged panel lists, which the checks refuse: a building type twice in a planet
            // file, a project list with a gap in a save game.
            int32_t builds[2] = {gPanelBuildLists[0][0], gPanelBuildLists[0][1]};
            int32_t projects[2] = {gPanelProjectLists[0][0][0], gPanelProjectLists[0][0][1]};
            gPanelBuildLists[0][0] = gPanelBuildLists[0][1] = 5;
            if (SavePlanetState(gCurrentPlanet) == 1)
                bad += Write(out / "fuzz_planet", "panel_twice.dat",
                             ReadAll(fs::path(game) / "save" / "temp" / ("save0" + std::to_string(gCurrentPlanet) + ".dat")));
            gPanelBuildLists[0][0] = builds[0];
            gPanelBuildLists[0][1] = builds[1];
            gPanelProjectLists[0][0][0] = 0;
            gPanelProjectLists[0][0][1] = 3;
            if (SaveGame("gap") == 1) bad += Write(out / "fuzz_save", "panel_gap.sav", ReadAll(fs::path(game) / "save" / "gap.sav"));
            gPanelProjectLists[0][0][0] = projects[0];
            gPanelProjectLists[0][0][1] = projects[1];
        }
    }
    // The combat harness reads definitions and records from the input: a few patterned ones.
    const fs::path combat = out / "fuzz_combat";
    for (int k = 0; k < 3; k++) {
        DbBytes c;
        for (int i = 0; i < 512; i++) c.push_back(uint8_t((i * (k + 3) + k * 17) & 0xFF));
        bad += Write(combat, "pattern" + std::to_string(k), c);
    }
    // And battles from a small fixed generator: a plain one, one with records, a long one.
    bad += Write(combat, "battle", CombatSeed(0, 400));
    bad += Write(combat, "records", CombatSeed(1, 900));
    bad += Write(combat, "long", CombatSeed(2, 2000));
    // The region harness builds its blocks from the input: a few patterned ones with a
    // plausible header now and then (the low bit of byte 3).
    const fs::path region = out / "fuzz_region";
    for (int k = 0; k < 3; k++) {
        DbBytes c;
        for (int i = 0; i < 256; i++) c.push_back(uint8_t((i * (k + 5) + k * 29) & 0xFF));
        c[0] = uint8_t(3 + k);
        c[1] = uint8_t(2 + k);
        c[2] = uint8_t(k + 1);
        c[3] = uint8_t(k != 1 ? 1 : 3);
        bad += Write(region, "pattern" + std::to_string(k), c);
    }
    fs::remove_all(tmp, ec);
    fs::remove_all(game, ec);
    return bad ? 1 : 0;
}
