// Resource banks and the packed blocks of the save files.
#include "engine/res.h"
#include "engine/base.h"
#include "engine/lzw.h"
#include "engine/reader.h"
#include "platform/plat_files.h"
#include <cstring>
#include <filesystem>
#include <string>
#include <strings.h>

char gSourceFolder[SOURCE_PATH_MAX];

ResBank gResBanks[RES_MAX_BANKS];
int     gResBankCount;
char    gResError[256];

static FILE* ResOpenGameFile(const char* gameName) {
    return PlatFileOpen(gameName, "rb");
}

// Measures by seeking to the end and then rewinds, so a caller can read from the first byte
// straight away. Any failing step gives -1.
static int64_t ResFileSize(FILE* f) {
    if (fseek(f, 0, SEEK_END) != 0) return -1;
    long n = ftell(f);
    if (n < 0 || fseek(f, 0, SEEK_SET) != 0) return -1;
    return n;
}

// Only A to Z are changed, whatever the locale, and a longer name is cut to cap - 1 characters.
// cap must be at least 1, since the terminator is written in any case.
static void ResLowerName(char* dst, const char* src, size_t cap) {
    size_t i = 0;
    for (; i + 1 < cap && src[i]; i++) {
        char c = src[i];
        dst[i] = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    dst[i] = 0;
}

// nam is closed on every path, while rsr stays open in the bank for ResLoadEntry to read from. The
// bank slot is taken only after the whole index has been read, so a failure leaves gResBankCount
// as it was.
int ResBankOpenFiles(FILE* nam, FILE* rsr, const char* base) {
    if (!nam || !rsr || gResBankCount >= RES_MAX_BANKS) {
        if (nam) fclose(nam);
        if (rsr) fclose(rsr);
        return -1;
    }
    int64_t namSize = ResFileSize(nam);
    int64_t rsrSize = ResFileSize(rsr);
    // The upper limit allows one million index entries, which bounds the two allocations below and
    // keeps the count well within 32 bits.
    if (namSize < 0 || rsrSize < 0 || namSize > int64_t(64) * 1000000) {
        fclose(nam); fclose(rsr);
        return -1;
    }
    // Bytes after the last full record are ignored: an index of 130 bytes gives 2 entries.
    uint32_t count = uint32_t(namSize / 64);
    // At least one record is allocated, so that a null pointer means lack of memory and not an
    // empty index.
    uint8_t* raw = static_cast<uint8_t*>(MemAllocZeroed(count ? count : 1, 64));
    ResBankEntry* entries = static_cast<ResBankEntry*>(MemAllocZeroed(count ? count : 1, sizeof(ResBankEntry)));
    if (!raw || !entries || (count && fread(raw, 64, count, nam) != count)) {
        MemFree(raw); MemFree(entries);
        fclose(nam); fclose(rsr);
        return -1;
    }
    fclose(nam);
    // The four fields take 52 + 4 + 4 + 4 = 64 bytes, so the reader walks the records exactly and
    // cannot run out inside the loop.
    ByteReader r = RdOpen(raw, size_t(count) * 64);
    for (uint32_t i = 0; i < count; i++) {
        ResBankEntry* e = &entries[i];
        char name[52];
        RdBytes(&r, name, 52);
        name[RES_NAME_MAX] = 0;   // a name without its terminator stops short of the offsets
        ResLowerName(e->name, name, sizeof e->name);
        e->offset = RdU32(&r);
        e->size = RdU32(&r);
        e->unpackedSize = RdU32(&r);
    }
    MemFree(raw);
    ResBank* b = &gResBanks[gResBankCount++];
    b->data = rsr;
    b->dataSize = rsrSize;
    b->entries = entries;
    b->count = count;
    snprintf(b->base, sizeof b->base, "%s", base);
    return 0;
}

int ResBankOpen(const char* base) {
    std::string n = std::string(base) + ".nam";
    FILE* nam = ResOpenGameFile(n.c_str());
    if (!nam) {
        snprintf(gResError, sizeof gResError, "%s: %s", n.c_str(), PlatFileError());
        return -1;
    }
    std::string d = std::string(base) + ".rsr";
    FILE* rsr = ResOpenGameFile(d.c_str());
    if (!rsr) {
        snprintf(gResError, sizeof gResError, "%s: %s", d.c_str(), PlatFileError());
        fclose(nam);
        return -1;
    }
    // Clears the text of an older failure, so that the test after the open does not take it for
    // the reason of this one.
    gResError[0] = 0;
    int r = ResBankOpenFiles(nam, rsr, base);
    if (r != 0 && !gResError[0]) snprintf(gResError, sizeof gResError, "%s: damaged", n.c_str());
    return r;
}

// dir/name, or the one file in dir whose name matches without regard to ASCII case (banks
// copied from another system often arrive as "VL.NAM").
static FILE* ResOpenInDir(const char* dir, const std::string& name) {
    std::string exact = std::string(dir) + "/" + name;
    FILE* f = PlatHostFileOpen(exact.c_str());
    if (f) return f;
    // With the error code, a folder that cannot be opened gives an empty range instead of an
    // exception.
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
        std::string n = e.path().filename().string();
        if (n.size() == name.size() && strcasecmp(n.c_str(), name.c_str()) == 0)
            return PlatHostFileOpen(e.path().string().c_str());
    }
    return nullptr;
}

int ResBankOpenIn(const char* dir, const char* base) {
    FILE* nam = ResOpenInDir(dir, std::string(base) + ".nam");
    if (!nam) return -1;
    // A missing .rsr arrives as null, and ResBankOpenFiles then closes nam and returns -1.
    return ResBankOpenFiles(nam, ResOpenInDir(dir, std::string(base) + ".rsr"), base);
}

// Pointers from ResBankFind lead into the entries freed here and must not be used afterwards.
void ResBankCloseAll() {
    for (int i = 0; i < gResBankCount; i++) {
        if (gResBanks[i].data) fclose(gResBanks[i].data);
        MemFree(gResBanks[i].entries);
        gResBanks[i] = ResBank{};
    }
    gResBankCount = 0;
}

const ResBankEntry* ResBankFind(const char* name, int* bank) {
    if (!name) return nullptr;
    // One character more than a stored name can have fits here. A name of 52 or more characters
    // therefore shows up as too long, instead of being cut to 51 and matching the wrong entry.
    char key[RES_NAME_MAX + 2];
    ResLowerName(key, name, sizeof key);
    if (strlen(key) > RES_NAME_MAX) return nullptr;   // longer than any stored name
    for (int b = 0; b < gResBankCount; b++) {
        for (uint32_t i = 0; i < gResBanks[b].count; i++) {
            if (strcmp(gResBanks[b].entries[i].name, key) == 0) {
                if (bank) *bank = b;
                return &gResBanks[b].entries[i];
            }
        }
    }
    return nullptr;
}

// Reads the stored bytes, then hands them over as they are or unpacks them into a second block.
// The caller owns *out; on failure it is null, *size is 0 and gResError holds the reason.
int ResLoadEntry(int bank, uint32_t index, void** out, uint32_t* size) {
    *out = nullptr;
    if (size) *size = 0;
    if (bank < 0 || bank >= gResBankCount || index >= gResBanks[bank].count) {
        snprintf(gResError, sizeof gResError, "no such bank entry");
        return -1;
    }
    const ResBank* b = &gResBanks[bank];
    const ResBankEntry* e = &b->entries[index];
    // The sum is made in 64 bits because it could wrap in 32: offset 0xFFFFFFF0 plus size 0x20
    // would become 0x10 and pass.
    if (uint64_t(e->offset) + e->size > uint64_t(b->dataSize)) {
        snprintf(gResError, sizeof gResError, "%s.rsr: %s: offset %u + size %u runs past the data file (%lld bytes)",
                 b->base, e->name, e->offset, e->size, (long long)b->dataSize);
        return -1;
    }
    // An entry without bytes still gets a block, so a successful load never returns null.
    uint8_t* stored = static_cast<uint8_t*>(MemAllocZeroed(e->size ? e->size : 1, 1));
    if (!stored) {
        snprintf(gResError, sizeof gResError, "%s.rsr: %s: out of memory", b->base, e->name);
        return -1;
    }
    if (fseek(b->data, long(e->offset), SEEK_SET) != 0 ||
        (e->size && fread(stored, 1, e->size, b->data) != e->size)) {
        MemFree(stored);
        snprintf(gResError, sizeof gResError, "%s.rsr: %s: read failed", b->base, e->name);
        return -1;
    }
    // The data itself decides whether it is packed: without a header that LzwUnpackedSize accepts,
    // the bytes are plain, and the unpackedSize of the index plays no part.
    if (e->size < 4 || LzwUnpackedSize(stored, e->size) < 0) {
        *out = stored;
        if (size) *size = e->size;
        return 0;
    }
    // No code gives more than 3840 bytes and every code takes more than a byte, so a larger
    // size can only be damage; refusing it spares a huge allocation.
    if (uint64_t(e->unpackedSize) > uint64_t(e->size) * 3840) {
        MemFree(stored);
        snprintf(gResError, sizeof gResError, "%s.rsr: %s: unpacked size %u impossible for %u stored bytes",
                 b->base, e->name, e->unpackedSize, e->size);
        return -1;
    }
    uint8_t* unpacked = static_cast<uint8_t*>(MemAllocZeroed(e->unpackedSize ? e->unpackedSize : 1, 1));
    if (!unpacked) {
        MemFree(stored);
        snprintf(gResError, sizeof gResError, "%s.rsr: %s: out of memory", b->base, e->name);
        return -1;
    }
    int64_t n = LzwDecompress(stored, e->size, unpacked, e->unpackedSize);
    MemFree(stored);
    // A stream that ends early counts as damage too. A count of 0 or more is reported against the
    // expected size; a negative one takes its reason from gLzwError.
    if (n != int64_t(e->unpackedSize)) {
        MemFree(unpacked);
        if (n >= 0)
            snprintf(gResError, sizeof gResError, "%s.rsr: %s: LZW stream gives %lld of %u bytes",
                     b->base, e->name, (long long)n, e->unpackedSize);
        else
            snprintf(gResError, sizeof gResError, "%s.rsr: %s: %s", b->base, e->name, gLzwError);
        return -1;
    }
    *out = unpacked;
    if (size) *size = e->unpackedSize;
    return 0;
}

void* ResLoad(const char* name, uint32_t* size) {
    if (size) *size = 0;
    int bank = 0;
    const ResBankEntry* e = ResBankFind(name, &bank);
    if (!e) return nullptr;
    void* out = nullptr;
    // ResBankFind returns a pointer into the bank's array, so the difference from its start is the
    // entry index. A missing name has already returned silently; only a failed load is printed.
    if (ResLoadEntry(bank, uint32_t(e - gResBanks[bank].entries), &out, size) != 0) {
        fprintf(stderr, "velmora: %s\n", gResError);
        return nullptr;
    }
    return out;
}

// Ask directly after the failed ResLoad, because a later load can replace gResError. The text lies
// in a static buffer that the next call may overwrite.
const char* ResWhyNot(const char* name) {
    static char why[300];
    if (!ResBankFind(name)) return "missing from the resource banks";
    snprintf(why, sizeof why, "damaged (%s)", gResError);
    return why;
}

// Answers from the index alone and does not touch the data file.
uint32_t ResSize(const char* name) {
    const ResBankEntry* e = ResBankFind(name);
    return e ? e->unpackedSize : 0;
}

uint32_t Res0Size(const char* name) {
    if (!name) return 0;
    std::string n = std::string("res\\") + name;
    FILE* f = ResOpenGameFile(n.c_str());
    if (!f) return 0;
    int64_t s = ResFileSize(f);
    fclose(f);
    return s > 0 && s <= int64_t(0xFFFFFFFFu) ? uint32_t(s) : 0;
}

// --- packed blocks -------------------------------------------------------------------------

size_t PackBlockBound(size_t rawSize) {
    // The 8 bytes are the two 32-bit sizes in front of the stream.
    return 8 + LzwBound(rawSize);
}

size_t PackBlock(size_t rawSize, const void* data, void* out, size_t cap) {
    uint8_t* o = static_cast<uint8_t*>(out);
    // A cap below 8 would wrap around in cap - 8, and a raw size above 32 bits would not fit its
    // header field.
    if (cap < 8 || rawSize > 0xFFFFFFFFu) return 0;
    // The stream is written behind the header space first, because the header needs its length.
    size_t n = LzwCompress(data, rawSize, o + 8, cap - 8);
    if (n == 0) return 0;
    // Both sizes go out low byte first, as RdU32 reads them back: 300 becomes 2C 01 00 00.
    uint32_t h[2] = {uint32_t(n), uint32_t(rawSize)};
    for (int i = 0; i < 2; i++)
        for (int k = 0; k < 4; k++) o[i * 4 + k] = uint8_t(h[i] >> (8 * k));
    return n + 8;
}

int UnpackBlock(const void* block, size_t blockSize, void* out, size_t cap, uint32_t* rawSize) {
    if (rawSize) *rawSize = 0;
    ByteReader r = RdOpen(block, blockSize);
    uint32_t packed = RdU32(&r);
    uint32_t raw = RdU32(&r);
    // A block shorter than its header or its stated stream fails here, before the stream is
    // touched. Extra bytes behind the stream are allowed.
    if (!RdOk(&r) || packed > RdLeft(&r)) return 1;
    const uint8_t* stream = static_cast<const uint8_t*>(block) + 8;
    int64_t n = LzwDecompress(stream, packed, out, cap);
    if (n == LZW_PLAIN) {
        if (rawSize) *rawSize = packed;
        return -1;
    }
    // cap alone limits the writing; the raw size from the header is compared only afterwards, so
    // out may already have been changed when 1 is returned.
    if (n < 0 || n != int64_t(raw)) return 1;
    if (rawSize) *rawSize = raw;
    return 0;
}
