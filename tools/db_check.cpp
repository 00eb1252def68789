// The data checker: every bank entry through the game's own readers, failures by name.
#include "tools/databuild.h"
#include "engine/base.h"
#include "engine/reader.h"
#include "engine/res.h"
#include <cstdio>
#include <cstring>

enum { DB_CHECK_MAX_READERS = 64 };

struct DbCheckReader {
    char      suffix[16];
    DbCheckFn fn;
};

static DbCheckReader sDbReaders[DB_CHECK_MAX_READERS];
static int sDbReaderCount;

int DbCheckAddReader(const char* suffix, DbCheckFn fn) {
    if (!suffix || !fn || strlen(suffix) >= sizeof sDbReaders[0].suffix ||
        sDbReaderCount >= DB_CHECK_MAX_READERS) return -1;
    DbCheckReader* r = &sDbReaders[sDbReaderCount++];
    for (size_t i = 0; i <= strlen(suffix); i++) {
        char c = suffix[i];
        r->suffix[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    r->fn = fn;
    return 0;
}

// .GFX pictures: i16 width, i16 height and that many RGB565 pixels.
static int DbCheckGfx(const char*, const uint8_t* data, size_t size, std::string* why) {
    ByteReader r = RdOpen(data, size);
    int w = RdI16(&r), h = RdI16(&r);
    if (!RdOk(&r)) { *why = "picture header ends early"; return 1; }
    if (w <= 0 || h <= 0) { *why = "picture of " + std::to_string(w) + " x " + std::to_string(h); return 1; }
    if (RdLeft(&r) < size_t(w) * size_t(h) * 2) {
        *why = "pixels end early (" + std::to_string(w) + " x " + std::to_string(h) + ")";
        return 1;
    }
    return 0;
}
static int sDbGfxReg = DbCheckAddReader(".gfx", DbCheckGfx);

static bool DbEndsWith(const char* name, const char* suffix) {
    size_t n = strlen(name), s = strlen(suffix);
    return n >= s && strcmp(name + n - s, suffix) == 0;   // bank names are lower-cased
}

// Names the raw index stores without a terminator (the reader cuts them at 51 characters).
static int DbCheckNames(const char* dir, const char* base) {
    std::string p = std::string(dir) + "/" + base + ".nam";
    FILE* f = fopen(p.c_str(), "rb");
    if (!f) return 0;
    int bad = 0;
    uint8_t e[64];
    long index = 0;
    while (fread(e, 1, 64, f) == 64) {
        if (!memchr(e, 0, 52)) {
            printf("%s.nam: entry %ld: name without its terminator (\"%.51s\")\n", base, index, (const char*)e);
            bad++;
        }
        index++;
    }
    long tail = ftell(f) % 64;
    if (tail) printf("%s.nam: %ld bytes after the last whole entry are ignored\n", base, tail);
    fclose(f);
    return bad;
}

int DbCheck(const char* dir) {
    (void)sDbGfxReg;
    ResBankCloseAll();
    int failed = 0;
    const char* bases[] = {"vl_ex", "vl"};
    for (const char* base : bases) {
        if (ResBankOpenIn(dir, base) != 0) {
            if (strcmp(base, "vl") == 0) {
                printf("%s: cannot open the bank pair %s.nam / %s.rsr\n", dir, base, base);
                failed++;
            }
            continue;
        }
        failed += DbCheckNames(dir, base);
    }
    long entries = 0;
    for (int b = 0; b < gResBankCount; b++) {
        for (uint32_t i = 0; i < gResBanks[b].count; i++) {
            const ResBankEntry* e = &gResBanks[b].entries[i];
            entries++;
            void* data = nullptr;
            uint32_t size = 0;
            if (ResLoadEntry(b, i, &data, &size) != 0) {
                printf("%s\n", gResError);
                failed++;
                continue;
            }
            for (int k = 0; k < sDbReaderCount; k++) {
                if (!DbEndsWith(e->name, sDbReaders[k].suffix)) continue;
                std::string why;
                if (sDbReaders[k].fn(e->name, static_cast<const uint8_t*>(data), size, &why) != 0) {
                    printf("%s.rsr: %s: %s\n", gResBanks[b].base, e->name, why.empty() ? "unreadable" : why.c_str());
                    failed++;
                }
            }
            MemFree(data);
        }
    }
    printf("%s: %ld entries in %d banks, %d failed\n", dir, entries, gResBankCount, failed);
    failed += DbCheckSaves(dir);
    ResBankCloseAll();
    return failed;
}
