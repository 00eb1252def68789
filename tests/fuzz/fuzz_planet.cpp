// A planet state file through the reader's staging and checks, with the demo data loaded (the
// checks compare against its definitions); nothing is taken over.
#include <cstddef>
#include <cstdint>

#include "tests/fuzz/fuzz_demo_data.h"
#include "world/save.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzDemoDataLoad("planet");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlanetFileCheck(data, size);
    return 0;
}
