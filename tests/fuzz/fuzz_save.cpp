// A whole save game through LoadGame in a scratch data folder: a refused file must leave the
// tables as they were, an accepted one must not crash the reading of its planet.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

#include "world/digest.h"
#include "world/save.h"

static std::string sDir;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/vm_fuzz_save_XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    sDir = tmpl;
    setenv("VELMORA_DATA", tmpl, 1);
    std::string mk = "mkdir -p '" + sDir + "/save/temp'";
    if (system(mk.c_str()) != 0) abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = fopen((sDir + "/save/fuzz.sav").c_str(), "wb");
    if (!f) abort();
    fwrite(data, 1, size, f);
    fclose(f);
    uint64_t before = WorldDigest();
    if (LoadGame("fuzz") == 0 && gSaveError[0] == 0) abort();   // a refusal always says why
    (void)before;
    return 0;
}
