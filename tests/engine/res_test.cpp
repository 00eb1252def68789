/*
 * Checks resource banks from the builder to the loader. A test adds entries with DbBankAdd, writes
 * them with DbFlushBanks into its own folder, opens the banks from there and reads them by name.
 * Some tests rewrite the .nam index or .rsr data between writing and opening, to see how damage is
 * reported. The list of open banks and the builder's state are global, so the fixture resets both
 * around a test; the last test uses the demo data folder instead.
 */
#include "engine/base.h"
#include "engine/lzw.h"
#include "engine/res.h"
#include "platform/plat.h"
#include "tools/databuild.h"
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

std::string TempDir(const char* tag) {
    // The tag and process id keep tests and parallel runs out of each other's folders; leftovers
    // under the same name are removed first.
    auto p = std::filesystem::temp_directory_path() / ("vm_res_" + std::string(tag) + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

DbBytes Text(const char* s) { return DbBytes(s, s + strlen(s)); }

// The "<null>" text tells a failed load from an empty entry. The loaded buffer belongs to the
// caller, so it is freed once copied.
std::string Load(const char* name) {
    uint32_t size = 0;
    char* p = static_cast<char*>(ResLoad(name, &size));
    if (!p) return "<null>";
    std::string s(p, size);
    MemFree(p);
    return s;
}

DbBytes ReadFile(const std::string& path) {
    DbBytes b;
    FILE* f = fopen(path.c_str(), "rb");
    if (!f) return b;
    int c;
    while ((c = fgetc(f)) != EOF) b.push_back(uint8_t(c));
    fclose(f);
    return b;
}

// Writes low byte first over four existing bytes; the vector does not grow, so at + 3 must lie
// inside it.
void PutU32At(DbBytes& b, size_t at, uint32_t v) { for (int i = 0; i < 4; i++) b[at + i] = uint8_t(v >> (8 * i)); }

struct ResBanks : ::testing::Test {
    std::string dir;
    void SetUp() override {
        // The 0 keeps a value already set in the environment.
        setenv("VELMORA_DATA", VM_DEMO_DIR, 0);   // the data folder is fixed at its first use
        ResBankCloseAll();
        dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        gDbOutDir = dir;
        DbReset();
    }
    void TearDown() override {
        ResBankCloseAll();
        std::filesystem::remove_all(dir);
    }
};

}  // namespace

TEST_F(ResBanks, ExShadowsBaseAndCaseFolds) {
    std::string big(50000, 'x');
    // The letters repeat every 13 bytes, so this entry packs well, which the size check below
    // relies on.
    for (size_t i = 0; i < big.size(); i++) big[i] = char('a' + (i * 7 % 13));
    DbBankAdd("menu\\Shared.GFX", Text("from vl"), false);
    DbBankAdd("menu\\Only.TXT", Text("only in vl"), true);
    DbBankAdd("init\\BIG.CFG", big.data(), big.size(), true);
    DbBankAdd("MENU\\shared.gfx", Text("from vl_ex"), true, "vl_ex");
    ASSERT_EQ(DbFlushBanks(), 0);
    ASSERT_EQ(ResBankOpen("no_such_bank"), -1);
    // Banks are searched in the order they were opened, so vl_ex must come first for its entries
    // to hide those of vl.
    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl_ex"), 0);
    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl"), 0);
    // The failed open above took no slot.
    EXPECT_EQ(gResBankCount, 2);
    EXPECT_EQ(Load("menu\\shared.gfx"), "from vl_ex");
    EXPECT_EQ(Load("Menu\\SHARED.gfx"), "from vl_ex");
    EXPECT_EQ(Load("menu\\only.txt"), "only in vl");
    EXPECT_EQ(Load("init\\big.cfg"), big);
    EXPECT_EQ(ResSize("INIT\\Big.cfg"), big.size());
    // Bank 1 is vl, opened second; entry 2 is BIG.CFG, the third one added to it.
    EXPECT_LT(gResBanks[1].entries[2].size, big.size());   // stored packed
    EXPECT_EQ(Load("menu\\missing"), "<null>");
    EXPECT_EQ(ResSize("menu\\missing"), 0u);
    int bank = -1;
    const ResBankEntry* e = ResBankFind("MENU\\ONLY.TXT", &bank);   // a literal stays untouched
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(bank, 1);
    EXPECT_STREQ(e->name, "menu\\only.txt");
    EXPECT_EQ(ResBankFind(std::string(200, 'a').c_str()), nullptr);
    ResBankCloseAll();
    EXPECT_EQ(gResBankCount, 0);
    EXPECT_EQ(Load("menu\\only.txt"), "<null>");
}

TEST_F(ResBanks, IndexOf130BytesHasTwoEntriesAndMissingDataFails) {
    DbBankAdd("a", Text("AAA"), false);
    DbBankAdd("b", Text("BB"), false);
    ASSERT_EQ(DbFlushBanks(), 0);
    DbBytes nam = ReadFile(dir + "/vl.nam");
    // Two index entries of 64 bytes.
    ASSERT_EQ(nam.size(), 128u);
    nam.push_back(0x55); nam.push_back(0x66);
    ASSERT_EQ(DbWriteFile(dir + "/vl.nam", nam.data(), nam.size()), 0);
    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl"), 0);
    // 130 / 64 rounds down to 2, so the two stray bytes are ignored.
    EXPECT_EQ(gResBanks[0].count, 2u);
    EXPECT_EQ(Load("b"), "BB");
    ResBankCloseAll();
    // An index without its data file must not leave a half-open bank behind.
    std::filesystem::remove(dir + "/vl.rsr");
    EXPECT_EQ(ResBankOpenIn(dir.c_str(), "vl"), -1);
    EXPECT_EQ(gResBankCount, 0);
}

TEST_F(ResBanks, DamagedEntriesFailByName) {
    std::string text(3000, 'q');
    for (size_t i = 0; i < text.size(); i++) text[i] = char('a' + (i * i % 26));
    const char* names[] = {"good", "offset", "size", "short", "long", "cut", "code", "huge"};
    // The order of names fixes the entry numbers used below: "good" is entry 0 and "offset" is 1.
    // The 51-letter name becomes entry 8.
    for (const char* n : names) DbBankAdd(n, text.data(), text.size(), true);
    DbBankAdd(std::string(51, 'n').c_str(), Text("fifty-one"), false);
    ASSERT_EQ(DbFlushBanks(), 0);
    DbBytes nam = ReadFile(dir + "/vl.nam");
    DbBytes rsr = ReadFile(dir + "/vl.rsr");
    // In a 64-byte entry the name fills bytes 0 to 51, then come the data offset at 52, the stored
    // size at 56 and the unpacked size at 60.
    auto field = [&](int entry, int at) -> size_t { return size_t(entry) * 64 + at; };
    uint32_t packed;
    // The eight entries hold the same text, so the stored size of entry 0 serves for the others.
    memcpy(&packed, &nam[field(0, 56)], 4);
    PutU32At(nam, field(1, 52), uint32_t(rsr.size()));              // offset at the very end
    PutU32At(nam, field(2, 56), packed + 1000000);                  // size runs past the file
    PutU32At(nam, field(3, 60), uint32_t(text.size() + 10));       // stream gives fewer bytes
    PutU32At(nam, field(4, 60), uint32_t(text.size() - 10));       // stream gives more bytes
    PutU32At(nam, field(5, 56), packed - 8);                        // stream ends early
    uint32_t off6;
    memcpy(&off6, &nam[field(6, 52)], 4);
    // Codes start after the 12-byte header, so byte 14 holds bits 16 to 23. Bits 16 and 17 are the
    // top of the second 9-bit code, which becomes at least 384 right after the opening reset, when
    // no string is defined yet.
    rsr[off6 + 14] = 0xFF; rsr[off6 + 15] = 0xFF;                   // codes far above the next free
    PutU32At(nam, field(7, 60), 0xFFFFFFF0u);                       // absurd unpacked size
    // Filling 52 bytes overwrites the terminator but stops just before the offset field.
    memset(&nam[field(8, 0)], 'n', 52);                             // name with no terminator
    ASSERT_EQ(DbWriteFile(dir + "/vl.nam", nam.data(), nam.size()), 0);
    ASSERT_EQ(DbWriteFile(dir + "/vl.rsr", rsr.data(), rsr.size()), 0);
    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl"), 0);

    EXPECT_EQ(Load("good"), text);
    // One bad entry must not spoil the bank: "good" has loaded, and these fail one by one with
    // their name in the error.
    for (const char* n : {"offset", "size", "short", "long", "cut", "code", "huge"}) {
        EXPECT_EQ(Load(n), "<null>") << n;
        EXPECT_NE(strstr(gResError, n), nullptr) << "error names the entry: " << gResError;
    }
    EXPECT_EQ(Load(std::string(51, 'n').c_str()), "fifty-one");   // cut at 51, offsets intact
}

// Through the platform's file layer, from the data folder: the demo's banks and loose res files.
TEST(ResDataFolder, DemoBanksAndLooseResFiles) {
    setenv("VELMORA_DATA", VM_DEMO_DIR, 0);
    // An earlier test or the environment may already have fixed another data folder, and the names
    // below exist only in the demo's.
    if (std::filesystem::canonical(VM_DEMO_DIR).string() != PlatDataDir()) GTEST_SKIP() << "data folder is " << PlatDataDir();
    ResBankCloseAll();
    ASSERT_EQ(ResBankOpen("vl_ex"), 0);
    ASSERT_EQ(ResBankOpen("vl"), 0);
    // A 4-byte header and two bytes for each of 640 by 480 pixels, 614404 in all.
    EXPECT_EQ(ResSize("MENU\\RACEBCK.GFX"), 4u + 640 * 480 * 2);
    EXPECT_EQ(ResBankOpen("..\\vl"), -1);
    ResBankCloseAll();
    EXPECT_EQ(Res0Size("no\\such.file"), 0u);
    std::error_code ec;
    // With an error code given, a missing res folder yields an empty range and not an exception.
    for (const auto& e : std::filesystem::recursive_directory_iterator(std::string(VM_DEMO_DIR) + "/res", ec)) {
        if (!e.is_regular_file() || e.file_size() == 0) continue;
        std::string rel = std::filesystem::relative(e.path(), std::string(VM_DEMO_DIR) + "/res").string();
        for (char& c : rel) if (c == '/') c = '\\';
        EXPECT_EQ(Res0Size(rel.c_str()), e.file_size()) << rel;
        // One non-empty file is enough.
        break;
    }
}
