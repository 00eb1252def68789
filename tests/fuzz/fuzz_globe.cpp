// Two picture blocks of any bytes, the sky and the shade picture, through the globe tables
// (from the banks and as loose files); the split point comes from the first byte.
#include "view/globe.h"
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2) return 0;
    size_t split = 1 + (size_t(data[0]) * (size - 1)) / 255;
    std::vector<uint8_t> sky(data + 1, data + split), globe(data + split, data + size);
    bool files = data[0] & 1;
    GlobeBuild(sky.empty() ? nullptr : sky.data(), uint32_t(sky.size()), files,
               globe.empty() ? nullptr : globe.data(), uint32_t(globe.size()), files);
    return 0;
}
