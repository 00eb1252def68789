// Every read stays inside the block and every write inside the r bytes of the output; a
// stream that would leave either is broken rather than trusted.
#include "world/lzss.h"

const char* gLzssError = "";

static int LzssBroken(const char* why) {
    gLzssError = why;
    return 1;
}

int LzssUnpack(const void* block, size_t blockSize, void* out, size_t cap) {
    const uint8_t* in = static_cast<const uint8_t*>(block);
    uint8_t* o = static_cast<uint8_t*>(out);
    if (blockSize < LZSS_HEADER_SIZE + 2) return LzssBroken("block shorter than its header");
    uint32_t raw = uint32_t(in[4]) | uint32_t(in[5]) << 8 | uint32_t(in[6]) << 16 | uint32_t(in[7]) << 24;
    if (raw > cap) return LzssBroken("raw size larger than the output");
    size_t pos = LZSS_HEADER_SIZE;
    uint32_t flags = uint32_t(in[pos]) | uint32_t(in[pos + 1]) << 8;
    pos += 2;
    int bitsLeft = 16;
    size_t w = 0;
    bool flagMissing = false;   // the sixteenth bit was taken but no flag word followed
    // Takes one flag bit; the next flag word is read the moment the sixteenth bit is used.
    auto takeBit = [&](int* bit) -> bool {
        if (flagMissing) return false;
        *bit = (flags >> 15) & 1;
        flags = (flags << 1) & 0xFFFF;
        if (--bitsLeft == 0) {
            if (blockSize - pos < 2) {
                flagMissing = true;
            } else {
                flags = uint32_t(in[pos]) | uint32_t(in[pos + 1]) << 8;
                pos += 2;
                bitsLeft = 16;
            }
        }
        return true;
    };
    while (w < raw) {
        int bit = 0;
        if (!takeBit(&bit)) return LzssBroken("flag word missing");
        if (bit == 0) {
            if (pos >= blockSize) return LzssBroken("literal past the end of the block");
            o[w++] = in[pos++];
            continue;
        }
        int v = 0;
        for (int k = 0; k < 3; k++) {
            if (!takeBit(&bit)) return LzssBroken("flag word missing");
            v = v << 1 | bit;
        }
        if (pos >= blockSize) return LzssBroken("match offset past the end of the block");
        size_t dist = 256 - size_t(in[pos++]);
        size_t len = size_t(v) + 2;
        if (dist > w) return LzssBroken("match before the start of the output");
        if (len > raw - w) return LzssBroken("match past the raw size");
        for (size_t k = 0; k < len; k++, w++) o[w] = o[w - dist];
    }
    // A flag word owed after the last item must still lie inside the block.
    if (flagMissing) return LzssBroken("flag word missing after the last item");
    return 0;
}
