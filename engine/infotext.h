// The encyclopaedia's text file: UTF-16 little-endian with a byte-order mark, a sequence of
// sections each opened by "<FILE name>" and a line break, the body running to the next marker.
// The index keeps offsets into the text; nothing is written into it.
#pragma once
#include <cstddef>
#include <cstdint>

enum { INFO_SECTIONS_MAX = 1024, INFO_NAME_MAX = 64, INFO_TEXT_BYTES_MAX = 4 << 20 };

struct InfoSection {
    uint32_t nameAt, nameLength;   // code units
    uint32_t bodyAt, bodyLength;
};
struct InfoTextIndex {
    const char16_t* text;          // the file's text after the byte-order mark
    uint32_t        length;
    int32_t         count;
    InfoSection     sections[INFO_SECTIONS_MAX];
};

// Reads the file's bytes into *text (a new block of length + 1 units, terminated; the caller
// frees it with MemFree) and indexes its sections. 0, or -1 with why: a missing byte-order mark,
// a marker without '>', a name longer than INFO_NAME_MAX, too many sections or too big a file.
// An odd last byte is left out.
int InfoTextLoad(const uint8_t* bytes, size_t size, char16_t** text, InfoTextIndex* index, const char** why);
// The section whose name is exactly name (8-bit characters), -1 when none.
int InfoTextFind(const InfoTextIndex* index, const char* name);
