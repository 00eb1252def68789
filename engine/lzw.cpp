// LZW codec of the banks and the save games.
#include "engine/lzw.h"
#include <cstring>

enum {
    LZW_RESET    = 256,
    LZW_END      = 257,
    LZW_FIRST    = 258,
    LZW_LAST     = 4096,          // defined at a fill, never sent
    LZW_DICT_MAX = LZW_LAST - LZW_FIRST + 1,   // 3839 strings
};

const char* gLzwError = "";

// Encoder dictionary: per-prefix chains of {prefix, byte}, first and last link per prefix.
static uint16_t sEncPrefix[LZW_LAST + 1];
static uint8_t  sEncByte[LZW_LAST + 1];
static uint16_t sEncNext[LZW_LAST + 1];
static uint16_t sEncHead[LZW_LAST + 1];
static uint16_t sEncTail[LZW_LAST + 1];

// Decoder dictionary: every string is already in the output, so an entry is where it starts
// there and its length; writing a string copies it forward from that place.
static uint32_t sDecPos[LZW_LAST + 1];
static uint16_t sDecLen[LZW_LAST + 1];

static void PutU32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}

static uint32_t GetU32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

size_t LzwBound(size_t n) {
    // Every input byte costs at most one 12-bit code; each fill adds a reset pair, and the
    // stream has its opening reset, the end code and the flush code.
    uint64_t codes = uint64_t(n) + 2 * (uint64_t(n) / (LZW_DICT_MAX - 1) + 1) + 3;
    return size_t(LZW_HEADER_SIZE + (codes * 12 + 7) / 8);
}

struct LzwBitOut {
    uint8_t* out;
    size_t   cap;
    size_t   pos;
    uint32_t acc;
    int      bits;
    int      full;
};

static void EmitCode(LzwBitOut* o, uint32_t code, int width) {
    o->acc |= code << o->bits;
    o->bits += width;
    while (o->bits >= 8) {
        if (o->pos < o->cap) o->out[o->pos++] = uint8_t(o->acc);
        else o->full = 1;
        o->acc >>= 8;
        o->bits -= 8;
    }
}

static void EncClear() {
    memset(sEncHead, 0, sizeof sEncHead);
}

size_t LzwCompress(const void* data, size_t size, void* out, size_t cap) {
    const uint8_t* in = static_cast<const uint8_t*>(data);
    uint8_t* dst = static_cast<uint8_t*>(out);
    if (cap < LZW_HEADER_SIZE || size > 0xFFFFFFFFu) return 0;
    PutU32(dst, LZW_SIGNATURE);
    PutU32(dst + 4, uint32_t(size));
    PutU32(dst + 8, 0);
    LzwBitOut o{dst, cap, LZW_HEADER_SIZE, 0, 0, 0};

    size_t i = 0;
    int width = 9;
    int dict = 0;
    EncClear();
    EmitCode(&o, LZW_RESET, width);
    bool open = i < size;          // a string w is being extended
    uint32_t w = open ? in[i++] : 0;
    while (open && i < size) {
        uint8_t k = in[i++];
        uint32_t c = sEncHead[w];
        while (c && sEncByte[c] != k) c = sEncNext[c];
        if (c) { w = c; continue; }
        EmitCode(&o, w, width);
        uint32_t code = LZW_FIRST + dict;
        sEncPrefix[code] = uint16_t(w);
        sEncByte[code] = k;
        sEncNext[code] = 0;
        if (sEncHead[w]) sEncNext[sEncTail[w]] = uint16_t(code);
        else sEncHead[w] = uint16_t(code);
        sEncTail[w] = uint16_t(code);
        dict++;
        if (dict == 255 || dict == 767 || dict == 1791) width++;
        if (dict == LZW_DICT_MAX) {
            EmitCode(&o, k, width);
            EmitCode(&o, LZW_RESET, width);
            EncClear();
            dict = 0;
            width = 9;
            EmitCode(&o, LZW_RESET, width);
            open = i < size;       // input that ends at the fill ends with the end code alone
            if (open) w = in[i++];
            continue;
        }
        w = k;
    }
    if (open) EmitCode(&o, w, width);
    EmitCode(&o, LZW_END, width);
    EmitCode(&o, 0, width);        // pushes the last partial byte out; what is left is dropped
    if (o.full) return 0;
    PutU32(dst + 8, uint32_t(o.pos));
    return o.pos;
}

int64_t LzwUnpackedSize(const void* stream, size_t streamSize) {
    const uint8_t* in = static_cast<const uint8_t*>(stream);
    if (streamSize < LZW_HEADER_SIZE || GetU32(in) != LZW_SIGNATURE) return -1;
    return GetU32(in + 4);
}

static int64_t LzwFail(const char* why) {
    gLzwError = why;
    return LZW_BROKEN;
}

int64_t LzwDecompress(const void* stream, size_t streamSize, void* out, size_t cap) {
    const uint8_t* in = static_cast<const uint8_t*>(stream);
    uint8_t* dst = static_cast<uint8_t*>(out);
    if (streamSize < 4 || GetU32(in) != LZW_SIGNATURE) {
        if (streamSize > cap) return LzwFail("plain data larger than the output");
        if (streamSize) memcpy(dst, in, streamSize);
        return LZW_PLAIN;
    }
    if (streamSize < LZW_HEADER_SIZE) return LzwFail("LZW header ends early");
    uint32_t stated = GetU32(in + 4);
    uint32_t budget = GetU32(in + 8);
    size_t limit = cap < stated ? cap : stated;

    size_t pos = LZW_HEADER_SIZE;
    uint64_t acc = 0;
    int bits = 0;
    size_t written = 0;
    int width = 9;
    uint32_t mask = 0x1FF;
    int dict = 0;
    size_t oldPos = 0, oldLen = 0;   // where the previous code's string was written
    bool haveOld = false;

    for (;;) {
        if (bits < width) {
            if (pos + 4 <= streamSize) {
                // Room for a whole word: take as many bytes as fit the accumulator at once.
                uint64_t word = GetU32(in + pos);
                int take = (63 - bits) >> 3;
                if (take > 4) take = 4;
                acc |= (word & ((uint64_t(1) << (take * 8)) - 1)) << bits;
                pos += size_t(take);
                bits += take * 8;
            } else {
                while (bits < width) {
                    if (pos >= streamSize) return LzwFail("LZW stream ends before its end code");
                    acc |= uint64_t(in[pos++]) << bits;
                    bits += 8;
                }
            }
        }
        uint32_t code = uint32_t(acc) & mask;
        acc >>= width;
        bits -= width;

        if (code == LZW_RESET) {
            if (budget <= 1) return LzwFail("LZW stream resets more often than its size allows");
            budget--;
            width = 9;
            mask = 0x1FF;
            dict = 0;
            haveOld = false;
            continue;
        }
        if (code == LZW_END) return int64_t(written);

        uint32_t next = LZW_FIRST + dict;
        if (!haveOld) {
            if (code >= LZW_FIRST) return LzwFail("LZW code above the next free code");
        } else {
            if (code > next) return LzwFail("LZW code above the next free code");
            if (next > LZW_LAST) return LzwFail("LZW dictionary overflows");
            // old's string followed by the first byte of the next one, which is where old's
            // string stands in the output with one byte more.
            sDecPos[next] = uint32_t(oldPos);
            sDecLen[next] = uint16_t(oldLen + 1);
            dict++;
            if (dict == 254 || dict == 766 || dict == 1790) { width++; mask = mask * 2 + 1; }
        }

        size_t at = written;
        size_t len;
        if (code < 256) {
            if (written >= limit) return LzwFail("LZW stream writes past its unpacked size");
            dst[written++] = uint8_t(code);
            len = 1;
        } else {
            len = sDecLen[code];
            if (len > limit - written) return LzwFail("LZW stream writes past its unpacked size");
            // Forward copy: for the code being defined the source runs into the bytes written.
            const uint8_t* src = dst + sDecPos[code];
            uint8_t* d = dst + written;
            if (src + len <= d) memcpy(d, src, len);
            else for (size_t i = 0; i < len; i++) d[i] = src[i];
            written += len;
        }
        oldPos = at;
        oldLen = len;
        haveOld = true;
    }
}
