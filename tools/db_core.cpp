// Pending banks, loose files, fuzz seeds and the run of all writers.
#include "tools/databuild.h"
#include "engine/lzw.h"
#include "engine/res.h"
#include <cstdio>
#include <cstring>
#include <filesystem>

// Collects bank entries in memory, packing each as it is added, and writes the banks out only
// after every writer has succeeded. DbBuildAll sets the two folders, clears old state, runs the
// writers and flushes. Loose files and seeds skip the pending banks and go to disk at once, so
// they stay there even when a later writer fails. All disk output passes through DbWriteFile,
// which needs the folder globals set first.
std::string gDbOutDir;
std::string gDbSeedDir;

struct DbPendingEntry {
    std::string name;      // game name as written to the index (backslashes, case kept)
    std::string key;       // lower-cased, for replacing
    // The bytes exactly as they go into the data file: an LZW stream for a packed entry, the plain
    // bytes otherwise.
    DbBytes     stored;
    uint32_t    unpackedSize;
};

struct DbPendingBank {
    std::string base;
    std::vector<DbPendingEntry> entries;
};

static std::vector<DbPendingBank> sDbBanks;
// DbBankAdd returns nothing, so refused entries are counted here and DbFlushBanks then writes no
// bank at all.
static int sDbBadAdds;

enum { DB_SEED_MAX = 64 * 1024 };   // fuzz seeds are kept small so the fuzzers stay fast

static std::string DbLower(const std::string& s) {
    std::string r = s;
    for (char& c : r) if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return r;
}

// Finds the bank or creates it empty. The pointer goes into sDbBanks, so it holds only until
// another bank is created.
static DbPendingBank* DbPendingFor(const std::string& base) {
    for (auto& pb : sDbBanks) if (pb.base == base) return &pb;
    sDbBanks.push_back(DbPendingBank{base, {}});
    return &sDbBanks.back();
}

void DbBankAdd(const char* name, const void* data, size_t size, bool pack, const char* bank) {
    std::string n = name ? name : "";
    for (char& c : n) if (c == '/') c = '\\';
    std::string base = bank && *bank ? bank : "vl";
    // DbBankImage copies the name into a 52-byte field with no length check of its own and relies
    // on this limit. Sizes must fit the index's 32-bit fields.
    if (n.empty() || n.size() > RES_NAME_MAX || size > 0xFFFFFFFFu) {
        fprintf(stderr, "vm_databuild: %s: bad bank entry \"%s\" (%zu bytes)\n", base.c_str(), n.c_str(), size);
        sDbBadAdds++;
        return;
    }
    DbPendingEntry e;
    e.name = n;
    e.key = DbLower(n);
    e.unpackedSize = uint32_t(size);
    const uint8_t* src = static_cast<const uint8_t*>(data);
    if (pack) {
        // The buffer takes the bound LzwBound gives, then shrinks to the packed length; a length
        // of 0 means packing failed.
        e.stored.resize(LzwBound(size));
        size_t packed = LzwCompress(src, size, e.stored.data(), e.stored.size());
        if (packed == 0) {
            fprintf(stderr, "vm_databuild: %s: cannot pack \"%s\"\n", base.c_str(), n.c_str());
            sDbBadAdds++;
            return;
        }
        e.stored.resize(packed);
    } else if (size) {
        e.stored.assign(src, src + size);
    }
    DbPendingBank* b = DbPendingFor(base);
    for (auto& old : b->entries) {
        // A repeated name replaces the entry in its old position. Adding "init/A.SCR" and then
        // "INIT\a.scr" leaves one entry, with the second spelling and bytes.
        if (old.key == e.key) { old = std::move(e); return; }
    }
    b->entries.push_back(std::move(e));
}

int DbWriteFile(const std::string& path, const void* data, size_t size) {
    std::error_code ec;
    std::filesystem::path p(path);
    if (p.has_parent_path()) std::filesystem::create_directories(p.parent_path(), ec);
    // Writing beside the target and renaming at the end means a failed write leaves an existing
    // file as it was.
    std::string tmp = path + ".tmp";
    FILE* f = fopen(tmp.c_str(), "wb");
    if (!f) { fprintf(stderr, "vm_databuild: cannot write %s\n", tmp.c_str()); return -1; }
    bool ok = size == 0 || fwrite(data, 1, size, f) == size;
    // fclose stands first so that it runs even after a short write; its result counts because
    // buffered bytes may fail only at this point.
    ok = fclose(f) == 0 && ok;
    if (!ok || rename(tmp.c_str(), path.c_str()) != 0) {
        remove(tmp.c_str());
        fprintf(stderr, "vm_databuild: cannot write %s\n", path.c_str());
        return -1;
    }
    return 0;
}

// A relative name with '/' separators, or "" when it would leave the folder.
static std::string DbRelPath(const char* rel) {
    std::string r = rel ? rel : "";
    for (char& c : r) if (c == '\\') c = '/';
    if (r.empty() || r[0] == '/') return "";
    size_t start = 0;
    while (start <= r.size()) {
        size_t end = r.find('/', start);
        if (end == std::string::npos) end = r.size();
        // Only a whole segment of two dots is refused: "a/../b" gives "", while "a..b" passes.
        if (r.compare(start, end - start, "..") == 0) return "";
        start = end + 1;
    }
    return r;
}

int DbWriteLoose(const char* relPath, const void* data, size_t size) {
    std::string r = DbRelPath(relPath);
    if (r.empty() || gDbOutDir.empty()) {
        fprintf(stderr, "vm_databuild: refused loose file \"%s\"\n", relPath ? relPath : "");
        return -1;
    }
    return DbWriteFile(gDbOutDir + "/" + r, data, size);
}

void DbSeed(const char* fuzzer, const char* name, const void* data, size_t size) {
    // Without a seed folder this does nothing. A seed that cannot be written does not fail the
    // build either.
    if (gDbSeedDir.empty()) return;
    std::string f = DbRelPath(fuzzer), n = DbRelPath(name);
    if (f.empty() || n.empty()) return;
    // Flattens the name into one file in the fuzzer's folder: "vl_init\ai.scr" becomes
    // "vl_init_ai.scr".
    for (char& c : n) if (c == '/') c = '_';
    DbWriteFile(gDbSeedDir + "/" + f + "/" + n, data, size);
}

// The two files of a bank pair as bytes.
static void DbBankImage(const DbPendingBank& b, size_t first, size_t count, DbBytes* nam, DbBytes* rsr) {
    nam->clear();
    rsr->clear();
    for (size_t i = first; i < first + count && i < b.entries.size(); i++) {
        const DbPendingEntry& e = b.entries[i];
        char name[52] = {};
        memcpy(name, e.name.data(), e.name.size());
        DbPutBytes(*nam, name, sizeof name);
        // The offset is the data size before this entry's bytes are appended, so stored sizes 10
        // and 20 give offsets 0 and 10. Offsets count from the slice's own start, which makes a
        // slice a complete small bank.
        DbPutU32(*nam, uint32_t(rsr->size()));
        DbPutU32(*nam, uint32_t(e.stored.size()));
        DbPutU32(*nam, e.unpackedSize);
        DbPutBytes(*rsr, e.stored.data(), e.stored.size());
    }
}

// Small packed streams for the LZW fuzzer and a few small banks for the bank fuzzer, whose
// input is u32 index size, the index, then the data file.
static void DbSeedBank(const DbPendingBank& b) {
    int lzwSeeds = 0;
    for (const auto& e : b.entries) {
        if (lzwSeeds >= 12 || e.unpackedSize > DB_SEED_MAX || e.stored.size() < 4 ||
            memcmp(e.stored.data(), "LZW ", 4) != 0) continue;
        DbSeed("fuzz_lzw", (b.base + "_" + e.key).c_str(), e.stored.data(), e.stored.size());
        lzwSeeds++;
    }
    // Takes slices of three entries until four seeds are written. Seven entries give slices at 0,
    // 3 and 6, the last holding one; a slice that is too big is skipped without counting.
    for (size_t first = 0, n = 0; first < b.entries.size() && n < 4; first += 3) {
        DbBytes nam, rsr, seed;
        DbBankImage(b, first, 3, &nam, &rsr);
        if (nam.size() + rsr.size() > DB_SEED_MAX) continue;
        DbPutU32(seed, uint32_t(nam.size()));
        DbPutBytes(seed, nam.data(), nam.size());
        DbPutBytes(seed, rsr.data(), rsr.size());
        DbSeed("fuzz_bank", (b.base + "_" + std::to_string(first)).c_str(), seed.data(), seed.size());
        n++;
    }
}

int DbFlushBanks() {
    // Starting from the refused adds makes the loop stop before its first bank if there were any.
    int failed = sDbBadAdds;
    if (gDbOutDir.empty()) {
        fprintf(stderr, "vm_databuild: no output folder for the banks\n");
        failed++;
    }
    for (const auto& b : sDbBanks) {
        if (failed) break;
        size_t total = 0;
        for (const auto& e : b.entries) total += e.stored.size();
        // Index offsets are 32-bit, so the stored total is checked before any offset is cut to
        // that width.
        if (total > 0xFFFFFFFFu) {
            fprintf(stderr, "vm_databuild: %s.rsr would pass 4 GB\n", b.base.c_str());
            failed++;
            break;
        }
        DbBytes nam, rsr;
        DbBankImage(b, 0, b.entries.size(), &nam, &rsr);
        // The data file first: an index never names bytes that are not there.
        if (DbWriteFile(gDbOutDir + "/" + b.base + ".rsr", rsr.data(), rsr.size()) != 0 ||
            DbWriteFile(gDbOutDir + "/" + b.base + ".nam", nam.data(), nam.size()) != 0) {
            failed++;
            break;
        }
        DbSeedBank(b);
    }
    // Pending entries are dropped on success and failure alike, so a retry has to run the writers
    // again.
    DbReset();
    return failed ? -1 : 0;
}

void DbReset() {
    sDbBanks.clear();
    sDbBadAdds = 0;
}

int DbBuildAll(const char* dir, const char* seedDir) {
    gDbOutDir = dir;
    gDbSeedDir = seedDir ? seedDir : "";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (!gDbSeedDir.empty()) std::filesystem::create_directories(gDbSeedDir, ec);
    // A writer failure returns below without flushing, so entries from such a run could still be
    // pending here.
    DbReset();
    // Order matters where two writers add the same name to one bank: the later one's entry wins.
    struct { const char* name; int (*fn)(); } writers[] = {
        {"shell", DbBuildShell}, {"panel", DbBuildPanel}, {"defs", DbBuildDefs}, {"gfx", DbBuildGfx},
        {"maps", DbBuildMaps},   {"sound", DbBuildSound}, {"films", DbBuildFilms},
        {"tactical", DbBuildTactical},
        {"ai", DbBuildAi},
        {"screens", DbBuildScreens},
        {"layouts", DbBuildLayouts},
        {"lobby", DbBuildLobby},
        {"menu", DbBuildMenu},
    };
    for (auto& w : writers) {
        if (w.fn() != 0) { fprintf(stderr, "vm_databuild: the %s writer failed\n", w.name); return 1; }
    }
    // The game opens both banks at start and stops when one is missing; the demo has
    // nothing to override, so its "vl_ex" may well be empty.
    DbPendingFor("vl_ex");
    DbPendingFor("vl");
    return DbFlushBanks();
}
