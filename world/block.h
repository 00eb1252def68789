// Packed blocks of the save game, the planet state files and "setup.dat": u32 packed size,
// u32 raw size, then the stream. Written as LZW; read as LZW, or as LZSS when the stream has
// no LZW signature.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

enum {
    BLOCK_PACKED_MAX = 600000,   // a larger packed block cannot be read back
    BLOCK_HEADER     = 8,
};

// 0 when the block was written, 1 when not (a packed form above BLOCK_PACKED_MAX included).
int WriteBlock(const void* data, uint32_t rawSize, FILE* f);
// 0 when a block of exactly expectedSize raw bytes was read into data; 1 on any failure, and
// data is then left as it was. A block of another raw size is skipped by its packed size, so
// the next block can still be read and named.
int ReadBlock(void* data, uint32_t expectedSize, FILE* f);

// Why the last ReadBlock or WriteBlock failed.
extern char gBlockError[160];
