// "setup.dat" through SetupLoad in a scratch data folder.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/settings.h"
#include "frontend/frontend.h"

// Each run writes the input as setup.dat into a temporary folder made once at start-up, resets the
// settings and loads the file; a load that returns 1 must leave a terminated player name.
static std::string sDir;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char tmpl[] = "/tmp/vm_fuzz_setup_XXXXXX";
    if (!mkdtemp(tmpl)) abort();
    sDir = tmpl;
    atexit([] { std::error_code ec; std::filesystem::remove_all(sDir, ec); });   // the folder goes with the process
    // mkdtemp has replaced the X letters in tmpl, so this is the real folder.
    setenv("VELMORA_DATA", tmpl, 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FILE* f = fopen((sDir + "/setup.dat").c_str(), "wb");
    if (!f) abort();
    fwrite(data, 1, size, f);
    fclose(f);
    SetupDefaults();
    if (SetupLoad() == 1 && !memchr(gSetup.playerName, 0, sizeof gSetup.playerName)) abort();
    return 0;
}
