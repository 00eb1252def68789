// The check of the save games and the planet state files of the temp folder a game writes into
// its data folder, each through the game's own reader and checks ("setup.dat" is checked with
// the loose files).
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "defs/defs.h"
#include "engine/base.h"
#include "world/block.h"
#include "world/save.h"
#include "world/session.h"
#include "world/setup.h"

namespace fs = std::filesystem;

static std::vector<uint8_t> DbSavesRead(const fs::path& p) {
    std::vector<uint8_t> b;
    FILE* f = fopen(p.c_str(), "rb");
    if (!f) return b;
    uint8_t chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) b.insert(b.end(), chunk, chunk + n);
    fclose(f);
    return b;
}

// Needs the banks open: the checks compare the saved numbers with the definitions.
int DbCheckSaves(const char* dir) {
    fs::path base(dir);
    std::error_code ec;
    int failed = 0, files = 0;
    bool defs = false;
    auto needDefs = [&] {
        if (defs) return;
        defs = true;
        gDefsQuiet = 1;
        InitGameData();
        ResetResearch();
        DefsLoadAll(1);
    };
    for (const char* sub : {"save", "save/temp"}) {
        for (const auto& e : fs::directory_iterator(base / sub, ec)) {
            std::string ext = e.path().extension().string();
            bool save = strcmp(sub, "save") == 0 && ext == ".sav";
            bool planet = strcmp(sub, "save/temp") == 0 && ext == ".dat";
            if (!save && !planet) continue;
            needDefs();
            files++;
            std::vector<uint8_t> b = DbSavesRead(e.path());
            int bad = save ? SaveGameCheck(b.data(), b.size()) : PlanetFileCheck(b.data(), b.size());
            if (bad) {
                printf("%s: %s\n", e.path().c_str(), gSaveError);
                failed++;
            }
        }
    }
    if (files) printf("%s: %d saved files, %d failed\n", dir, files, failed);
    return failed;
}
