// The LZW decoder on any bytes, into a buffer exactly as large as allowed; then a round trip
// of the same bytes through the encoder.
#include "engine/lzw.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    int64_t stated = LzwUnpackedSize(data, size);
    size_t cap = stated >= 0 ? size_t(stated < (1 << 20) ? stated : (1 << 20)) : size;
    // Exactly cap bytes, left uninitialised, so the sanitizer sees any write past the bound.
    std::unique_ptr<uint8_t[]> out(new uint8_t[cap ? cap : 1]);
    int64_t n = LzwDecompress(data, size, out.get(), cap);
    if (n > int64_t(cap)) abort();

    std::vector<uint8_t> packed(LzwBound(size));
    size_t p = LzwCompress(data, size, packed.data(), packed.size());
    if (p == 0) abort();
    std::vector<uint8_t> back(size ? size : 1);
    if (LzwDecompress(packed.data(), p, back.data(), size) != int64_t(size)) abort();
    if (size && memcmp(back.data(), data, size) != 0) abort();
    return 0;
}
