// A whole save game through LoadGame in a scratch folder with the demo data loaded, so a good
// file gets past every check: a refused file must say why, an accepted one is committed and its
// planet's state read without a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "tests/fuzz/fuzz_demo_data.h"
#include "world/save.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzDemoDataLoad("save");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (GameFileWrite("save\\fuzz.sav", data, size) != 0) abort();
    if (LoadGame("fuzz") == 0 && gSaveError[0] == 0) abort();   // a refusal always says why
    return 0;
}
