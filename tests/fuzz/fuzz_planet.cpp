// A planet state file through the reader's staging and checks; nothing is taken over.
#include <cstddef>
#include <cstdint>

#include "world/save.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    PlanetFileCheck(data, size);
    return 0;
}
