// The demo data in a scratch data folder of this process, for the targets whose readers check a
// file against the running data (definitions, animations, maps): the data builder's writers of
// those parts (not the pictures, sounds and films, which take most of its time) write it once,
// its banks are opened and its definitions loaded as the program loads them. The folder goes when
// the process ends.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <string>

#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/handlers.h"
#include "engine/files.h"
#include "engine/res.h"
#include "tools/databuild.h"
#include "world/session.h"

// The demo's tile set of that variant (tools/db_gfx.cpp); 0 is the one every demo planet uses.
DbBytes DbTileSet(int variant);

inline std::string& FuzzDemoDir() {
    static std::string dir;
    return dir;
}

inline void FuzzDemoDataLoad(const char* name) {
    std::string tmpl = "/tmp/vm_fuzz_" + std::string(name) + "_XXXXXX";
    if (!mkdtemp(tmpl.data())) abort();
    FuzzDemoDir() = tmpl;
    atexit([] { std::error_code ec; std::filesystem::remove_all(FuzzDemoDir(), ec); });
    setenv("VELMORA_DATA", tmpl.c_str(), 1);
    DbReset();
    gDbOutDir = tmpl;
    gDbSeedDir = "";
    if (DbBuildShell() != 0 || DbBuildDefs() != 0 || DbBuildMaps() != 0 || DbBuildAi() != 0 ||
        DbBuildLayouts() != 0)
        abort();
    DbBankAdd("Jungle.tlo", DbTileSet(0), true);
    if (DbFlushBanks() != 0)
        abort();
    if (GameFolderMake("save") != 0 || GameFolderMake("save\\temp") != 0) abort();
    ResBankOpen("vl_ex");
    if (ResBankOpen("vl") != 0) abort();
    InitGameData();
    ResetResearch();
    DefsLoadAll(1);
    RegisterBuildingKindHandlers();
    FinishBuildingTypes();
}
