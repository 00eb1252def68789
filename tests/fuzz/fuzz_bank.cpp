// The bank reader on any bank pair: input is u32 index size, the index, then the data file.
// Every entry is looked up and loaded.
#include "engine/base.h"
#include "engine/res.h"
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 4) return 0;
    uint32_t namSize = uint32_t(data[0] | data[1] << 8 | data[2] << 16 | uint32_t(data[3]) << 24);
    if (namSize > size - 4) return 0;
    // fmemopen wants writable buffers of at least one byte.
    static uint8_t nam[1 << 20], rsr[1 << 20];
    size_t rsrSize = size - 4 - namSize;
    if (namSize > sizeof nam || rsrSize > sizeof rsr) return 0;
    memcpy(nam, data + 4, namSize);
    memcpy(rsr, data + 4 + namSize, rsrSize);
    FILE* fn = namSize ? fmemopen(nam, namSize, "rb") : fopen("/dev/null", "rb");
    FILE* fr = rsrSize ? fmemopen(rsr, rsrSize, "rb") : fopen("/dev/null", "rb");
    if (ResBankOpenFiles(fn, fr, "fuzz") == 0) {
        for (uint32_t i = 0; i < gResBanks[0].count; i++) {
            const ResBankEntry* e = &gResBanks[0].entries[i];
            if (strlen(e->name) > RES_NAME_MAX) abort();
            if (e->unpackedSize > (1u << 24)) continue;   // keep the allocations sane
            if (!ResBankFind(e->name)) abort();
            void* p = nullptr;
            uint32_t got = 0;
            if (ResLoadEntry(0, i, &p, &got) == 0) MemFree(p);
        }
    }
    ResBankCloseAll();
    return 0;
}
