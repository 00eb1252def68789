// The game's own LZW: 12-byte header "LZW " + unpacked size + packed size, then 9..12-bit
// codes packed LSB first (256 reset, 257 end). Packs bank entries and save-game blocks.
// The working memory is static: main thread only, one call at a time.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    LZW_HEADER_SIZE = 12,
    LZW_SIGNATURE   = 0x20575A4C,   // "LZW "
};
enum {
    LZW_PLAIN  = -1,   // no signature: the bytes were copied unchanged
    LZW_BROKEN = -2,   // damaged stream, or it does not fit the output
};

// Worst-case packed size of n raw bytes (incompressible data grows to about 1.4 x n).
size_t LzwBound(size_t n);

// Packs size bytes of data into out (cap bytes). Returns the packed size (header included,
// also stored in the header), or 0 when out is smaller than needed or size is over 4 GB.
size_t LzwCompress(const void* data, size_t size, void* out, size_t cap);

// Unpacks a stream of streamSize bytes into out (cap bytes). Returns the count written, or
// LZW_PLAIN after copying data without the signature unchanged (LZW_BROKEN when it does not fit),
// or LZW_BROKEN for a damaged stream: a code above the next free code, codes running past the
// input, output past cap, or more resets than the header allows. gLzwError names the fault.
int64_t LzwDecompress(const void* stream, size_t streamSize, void* out, size_t cap);

// The header's unpacked size, or -1 when the data is no LZW stream.
int64_t LzwUnpackedSize(const void* stream, size_t streamSize);

extern const char* gLzwError;   // reason of the last LZW_BROKEN
