// Pending banks, loose files and the run of all writers.
#include "tools/databuild.h"
#include <cstdio>
#include <filesystem>

std::string gDbOutDir;
std::string gDbSeedDir;

void DbBankAdd(const char*, const void*, size_t, bool, const char*) {}
int DbWriteLoose(const char*, const void*, size_t) { return 0; }
void DbSeed(const char*, const char*, const void*, size_t) {}
int DbFlushBanks() { return 0; }
void DbReset() {}

int DbBuildAll(const char* dir, const char* seedDir) {
    gDbOutDir = dir;
    gDbSeedDir = seedDir ? seedDir : "";
    std::filesystem::create_directories(dir);
    struct { const char* name; int (*fn)(); } writers[] = {
        {"shell", DbBuildShell}, {"defs", DbBuildDefs}, {"gfx", DbBuildGfx},
        {"maps", DbBuildMaps},   {"sound", DbBuildSound}, {"films", DbBuildFilms},
    };
    for (auto& w : writers) {
        if (w.fn() != 0) { fprintf(stderr, "vm_databuild: the %s writer failed\n", w.name); return 1; }
    }
    return DbFlushBanks();
}
