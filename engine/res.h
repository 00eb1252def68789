// Resource banks: pairs of "<base>.nam" (64-byte index entries) and "<base>.rsr" (data), opened
// from the data folder and searched in opening order, so "vl_ex" shadows "vl". LZW entries are
// unpacked on load. Also the packed-block wrappers of the save games.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include "engine/text.h"   // the string and conversion helpers that go with the banks

#pragma pack(push, 1)
struct ResBankEntry {
    char     name[52];       // lower-cased when loaded, always terminated at [51]
    uint32_t offset;         // in the data file
    uint32_t size;           // stored bytes
    uint32_t unpackedSize;   // equals size for plain entries
};
#pragma pack(pop)
static_assert(sizeof(ResBankEntry) == 64);

enum { RES_MAX_BANKS = 16, RES_NAME_MAX = 51, SOURCE_PATH_MAX = 260 };

// The source folder (settings value SrcPath + '\'), empty when there is none: films and
// subtitles missing from the data folder are looked for there. Set by app/ at start-up.
extern char gSourceFolder[SOURCE_PATH_MAX];

struct ResBank {
    FILE*         data;
    int64_t       dataSize;
    ResBankEntry* entries;
    uint32_t      count;
    char          base[64];
};

extern ResBank gResBanks[RES_MAX_BANKS];
extern int     gResBankCount;
extern char    gResError[256];   // reason of the last failed ResLoad, naming the entry

// Opens "<base>.nam" and "<base>.rsr" (game names in the data folder). 0 on success, -1 on
// failure, leaving no trace of the bank.
int   ResBankOpen(const char* base);
// The same from a plain file-system folder (tests, the data checker).
int   ResBankOpenIn(const char* dir, const char* base);
// The same from two open files, which the bank takes over (closed on failure too).
int   ResBankOpenFiles(FILE* nam, FILE* rsr, const char* base);
void  ResBankCloseAll();
// The entry of that name (ASCII letters compared without case), or null; *bank gets its bank.
const ResBankEntry* ResBankFind(const char* name, int* bank = nullptr);
// A new block of the unpacked bytes (caller frees with MemFree), or null when the name is
// missing, memory is short or the entry is damaged (reason in gResError and on stderr).
void* ResLoad(const char* name, uint32_t* size = nullptr);
// Loads entry index of bank; 0 on success, -1 with gResError set.
int   ResLoadEntry(int bank, uint32_t index, void** out, uint32_t* size);
uint32_t ResSize(const char* name);   // unpacked size, 0 when missing
// Why the last ResLoad of name gave nothing: "missing from the resource banks", or "damaged"
// with the reader's reason.
const char* ResWhyNot(const char* name);
// Size of the loose file "res\<name>" in the data folder, 0 when missing or empty. No banks.
uint32_t Res0Size(const char* name);

// Packed block of the save files: u32 packed size (the stream, its header included), u32 raw
// size, the LZW stream. PackBlock returns the bytes written to out (8 + packed), 0 when cap is
// too small; PackBlockBound(n) is always enough.
size_t PackBlockBound(size_t rawSize);
size_t PackBlock(size_t rawSize, const void* data, void* out, size_t cap);
// 0 unpacked (*rawSize = bytes written), -1 not packed (the stored bytes were copied to out),
// 1 broken or too large for cap (out may hold partial data, nothing past cap is written).
int    UnpackBlock(const void* block, size_t blockSize, void* out, size_t cap, uint32_t* rawSize = nullptr);
