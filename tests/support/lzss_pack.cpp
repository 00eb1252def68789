/*
 * Packs bytes greedily into a block of flag words mixed with literals and back references.
 * LzssPackForTest picks the longest match at each position, FlagWriter keeps the flag bits in
 * 16-bit words reserved ahead of the bytes they describe, and LzssBlockForTest puts the two sizes
 * in front.
 */
#include "tests/support/lzss_pack.h"

#include <cstring>

namespace {
struct FlagWriter {
    std::vector<uint8_t>* out;
    size_t flagAt = 0;
    int used = 0;
    uint16_t word = 0;
    void Bit(int b) {
        // Bits fill from the top: the first lands in bit 15, the sixteenth in bit 0.
        word = uint16_t(word | (b & 1) << (15 - used));
        if (++used == 16) {
            (*out)[flagAt] = uint8_t(word);
            (*out)[flagAt + 1] = uint8_t(word >> 8);
            // The reader takes the next flag word right after the sixteenth bit.
            flagAt = out->size();
            out->push_back(0);
            out->push_back(0);
            used = 0;
            word = 0;
        }
    }
    void Flush() {
        (*out)[flagAt] = uint8_t(word);
        (*out)[flagAt + 1] = uint8_t(word >> 8);
    }
};
}  // namespace

std::vector<uint8_t> LzssBlockForTest(const std::vector<uint8_t>& stream, uint32_t rawSize) {
    std::vector<uint8_t> b(8);
    uint32_t p = uint32_t(stream.size());
    for (int k = 0; k < 4; k++) { b[k] = uint8_t(p >> (8 * k)); b[4 + k] = uint8_t(rawSize >> (8 * k)); }
    b.insert(b.end(), stream.begin(), stream.end());
    return b;
}

std::vector<uint8_t> LzssPackForTest(const void* data, size_t size) {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    std::vector<uint8_t> s(2, 0);
    FlagWriter fw{&s};
    size_t i = 0;
    while (i < size) {
        size_t bestLen = 0, bestDist = 0;
        // Three bits hold length minus 2, hence lengths 2 to 9; one byte holds 256 minus the
        // distance, hence distances 1 to 256.
        size_t maxLen = size - i < 9 ? size - i : 9;
        for (size_t dist = 1; dist <= 256 && dist <= i; dist++) {
            // A match may overlap the bytes it produces: "aaaa" becomes one literal and a match of
            // length 3 at distance 1.
            size_t len = 0;
            while (len < maxLen && in[i + len - dist] == in[i + len]) len++;
            if (len > bestLen) { bestLen = len; bestDist = dist; }
        }
        if (bestLen >= 2) {
            fw.Bit(1);
            int v = int(bestLen - 2);
            fw.Bit(v >> 2); fw.Bit(v >> 1); fw.Bit(v);
            s.push_back(uint8_t(256 - bestDist));
            i += bestLen;
        } else {
            fw.Bit(0);
            s.push_back(in[i++]);
        }
    }
    fw.Flush();
    return LzssBlockForTest(s, uint32_t(size));
}
