// The data check's reader registry, apart from the check itself so that the writers (and the
// simulation's tests that use them) need no media: each writer registers the reader of its format.
#include "tools/databuild.h"
#include "engine/reader.h"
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
int DbCheckGfxImage(const char*, const uint8_t* data, size_t size, std::string* why) {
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
static int sDbGfxReg = DbCheckAddReader(".gfx", DbCheckGfxImage);

int DbCheckReaderCount() { (void)sDbGfxReg; return sDbReaderCount; }
const char* DbCheckReaderSuffix(int i) { return i >= 0 && i < sDbReaderCount ? sDbReaders[i].suffix : ""; }
DbCheckFn DbCheckReaderFn(int i) { return i >= 0 && i < sDbReaderCount ? sDbReaders[i].fn : nullptr; }
