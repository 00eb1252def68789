// The older block packing read besides LZW: u32 packed size, u32 raw size r, then 16-bit flag
// words (bits taken from the top) interleaved with data bytes. Flag 0: one literal byte; flag 1:
// three more flag bits give a length 2..9, then one byte o: copy from 256 - o bytes back.
// Nothing in the program writes it.
#pragma once
#include <cstddef>
#include <cstdint>

enum { LZSS_HEADER_SIZE = 8 };

// Unpacks a block of blockSize bytes (header included) into out, which holds cap bytes; the
// header's r must fit cap. 0 when exactly r bytes came out; 1 for a broken stream: a read past
// the block (the flag word after the last item included), a match before the start of the
// output or past r. gLzssError names the fault.
int LzssUnpack(const void* block, size_t blockSize, void* out, size_t cap);

extern const char* gLzssError;
