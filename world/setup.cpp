// The version tag and the packed blocks of "setup.dat" and the save files, and the save folders.
// The settings file itself is the front end's (frontend/setup_file.cpp).
#include "world/setup.h"
#include "engine/base.h"
#include "engine/res.h"
#include "platform/plat_files.h"
#include <cstring>


enum { BLOCK_WORK_MAX = 600000 };

void VersionTagMake(int version, uint8_t out[VERSION_TAG_SIZE]) {
    static const char* const kTags[5] = {
        " Kestrovanmire, ver 1.0",
        " Kestrovanmire, ver 1.01",
        " Kestrovanmire, ver 1.02",
        " Kestrovanmire, ver 1.03",
        " 'Velmora' ver 1.00",
    };
    if (version < 1 || version > 5) version = 5;
    memset(out, ' ', 34);
    memset(out + 34, 0, 6);
    memcpy(out, kTags[version - 1], strlen(kTags[version - 1]));
}

int SetupWriteBlock(const void* data, uint32_t rawSize, FILE* f) {
    if (!f || (!data && rawSize)) return 1;
    size_t cap = PackBlockBound(rawSize);
    void* work = MemAllocZeroed(cap, 1);
    if (!work) return 1;
    size_t n = PackBlock(rawSize, data, work, cap);
    int r = (n > 0 && n - 8 <= BLOCK_WORK_MAX && fwrite(work, 1, n, f) == n) ? 0 : 1;
    MemFree(work);
    return r;
}

int SetupReadBlock(void* data, uint32_t expectedSize, FILE* f) {
    if (!f || !data) return 1;
    uint8_t head[8];
    if (fread(head, 1, 8, f) != 8) return 1;
    uint32_t packed = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
    uint32_t raw = uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24;
    if (raw != expectedSize || packed > BLOCK_WORK_MAX) return 1;
    uint8_t* work = static_cast<uint8_t*>(MemAllocZeroed(size_t(packed) + 8, 1));
    if (!work) return 1;
    memcpy(work, head, 8);
    int r = 1;
    if (fread(work + 8, 1, packed, f) == packed) {
        // Unpack into a scratch copy, so a broken block leaves the table as it was.
        uint8_t* out = static_cast<uint8_t*>(MemAllocZeroed(expectedSize ? expectedSize : 1, 1));
        uint32_t got = 0;
        if (out && UnpackBlock(work, size_t(packed) + 8, out, expectedSize, &got) == 0 && got == expectedSize) {
            memcpy(data, out, expectedSize);
            r = 0;
        }
        MemFree(out);
    }
    MemFree(work);
    return r;
}

void SaveFoldersCreate() {
    PlatMakeDir("save");
    PlatMakeDir("save\\temp");
}

// Only the regular files in it: a link or a folder planted there is left as it is.
void TempFolderClear() { PlatEmptyDir("save\\temp"); }
