// One work buffer for the packed bytes, as the format's limit is one; unpacking goes to a
// scratch copy so a broken block never half-fills a table.
#include "world/block.h"

#include <cstring>

#include "engine/base.h"
#include "engine/lzw.h"
#include "engine/res.h"
#include "world/lzss.h"

// Writes a table as one packed block of a file and reads it back. WriteBlock packs into a heap
// buffer sized by PackBlockBound, while ReadBlock fills the static buffer, header first, then
// picks the unpacker by the stream's first four bytes. Both return 0 on success. A failure goes
// through BlockFail, which leaves its reason here; a later success does not clear the text.
char gBlockError[160];

static uint8_t sBlockWork[BLOCK_HEADER + BLOCK_PACKED_MAX];

// Returns 1 so that a caller can fail in one statement. Both numbers are passed to the format; one
// that needs a single number ends in %.0u, which prints nothing for 0.
static int BlockFail(const char* fmt, uint32_t a, uint32_t b) {
    snprintf(gBlockError, sizeof gBlockError, fmt, a, b);
    return 1;
}

int WriteBlock(const void* data, uint32_t rawSize, FILE* f) {
    if (!f || (!data && rawSize)) return BlockFail("no file or no data (%u %u)", rawSize, 0);
    size_t cap = PackBlockBound(rawSize);
    void* work = MemAllocZeroed(cap, 1);
    if (!work) return BlockFail("no memory to pack %u bytes%.0u", rawSize, 0);
    size_t n = PackBlock(rawSize, data, work, cap);
    int r = 0;
    if (n == 0) r = BlockFail("block of %u bytes could not be packed%.0u", rawSize, 0);
    else if (n - BLOCK_HEADER > BLOCK_PACKED_MAX)
        r = BlockFail("block of %u bytes packs to %u bytes, above the readable limit", rawSize, uint32_t(n - BLOCK_HEADER));
    else if (fwrite(work, 1, n, f) != n) r = BlockFail("write of a %u-byte block failed%.0u", rawSize, 0);
    MemFree(work);
    return r;
}

int ReadBlock(void* data, uint32_t expectedSize, FILE* f) {
    if (!f || !data) return BlockFail("no file or no data (%u %u)", expectedSize, 0);
    uint8_t* head = sBlockWork;
    if (fread(head, 1, BLOCK_HEADER, f) != BLOCK_HEADER) return BlockFail("block header missing (%u bytes expected)%.0u", expectedSize, 0);
    // The sizes are stored low byte first: 10 27 00 00 reads as 0x2710, or 10000, on any machine.
    uint32_t packed = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    uint32_t raw = uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24;
    if (packed > BLOCK_PACKED_MAX) return BlockFail("packed size %u above the limit (block of %u raw bytes)", packed, raw);
    if (raw != expectedSize) {
        fseek(f, long(packed), SEEK_CUR);
        return BlockFail("raw size %u where %u was expected", raw, expectedSize);
    }
    if (fread(sBlockWork + BLOCK_HEADER, 1, packed, f) != packed)
        return BlockFail("block of %u raw bytes ends early (%u packed)", raw, packed);
    // An expected size of 0 still allocates one byte, so a null result can only mean lack of
    // memory.
    uint8_t* out = static_cast<uint8_t*>(MemAllocZeroed(expectedSize ? expectedSize : 1, 1));
    if (!out) return BlockFail("no memory for a %u-byte block%.0u", expectedSize, 0);
    const uint8_t* stream = sBlockWork + BLOCK_HEADER;
    bool lzw = packed >= 4 && (uint32_t(stream[0]) | uint32_t(stream[1]) << 8 | uint32_t(stream[2]) << 16 |
                               uint32_t(stream[3]) << 24) == LZW_SIGNATURE;
    uint32_t got = 0;
    // A result of -1, from a missing signature or from UnpackBlock itself, sends the stream to
    // LZSS; other errors count as broken LZW.
    int r = lzw ? UnpackBlock(sBlockWork, size_t(packed) + BLOCK_HEADER, out, expectedSize, &got) : -1;
    int bad = 0;
    if (r == -1) {
        if (LzssUnpack(sBlockWork, size_t(packed) + BLOCK_HEADER, out, expectedSize) != 0)
            bad = BlockFail("broken LZSS stream in a %u-byte block%.0u", expectedSize, 0);
    } else if (r != 0 || got != expectedSize) {
        bad = BlockFail("broken LZW stream in a %u-byte block%.0u", expectedSize, 0);
    }
    if (!bad) memcpy(data, out, expectedSize);
    MemFree(out);
    return bad;
}
