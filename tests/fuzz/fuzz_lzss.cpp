// The LZSS reader on any bytes, into an output exactly as large as the stated raw size, so the
// sanitizer sees any write past r.
#include "world/lzss.h"
#include <cstdint>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    uint32_t r = uint32_t(data[4]) | uint32_t(data[5]) << 8 | uint32_t(data[6]) << 16 | uint32_t(data[7]) << 24;
    if (r > (1u << 20)) r = 1u << 20;
    std::unique_ptr<uint8_t[]> out(new uint8_t[r ? r : 1]);
    LzssUnpack(data, size, out.get(), r);
    return 0;
}
