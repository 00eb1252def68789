/*
 * Builds game data into a fresh temporary folder and reads it back through the engine's own bank
 * functions, so writer and reader are held to one format. Entries are queued first, DbFlushBanks
 * writes them out, and after that ResBankOpenIn can find them. The output folder, the queue and
 * the open banks are global, so the fixture sets them up and clears them around each of its tests.
 * The last test leaves the fixture aside and runs the finished checker program over the demo
 * folder.
 */
#include "engine/base.h"
#include "engine/res.h"
#include "tools/databuild.h"
#include <gtest/gtest.h>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The process number keeps runs side by side apart. The folder is removed first, so files left by
// an earlier run under the same name cannot satisfy a test.
std::string TempDir(const char* tag) {
    auto p = fs::temp_directory_path() / ("vm_db_" + std::string(tag) + "_" + std::to_string(getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p.string();
}

// A file that cannot be opened gives an empty string, so it shows up as a failed content or size
// check.
std::string ReadText(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The -1 sizes remain when an image could not be loaded, which no expected width or height
// matches.
struct Gfx { int w = -1, h = -1; size_t size = 0; };

Gfx LoadGfx(const char* name) {
    Gfx g;
    uint32_t size = 0;
    uint8_t* p = static_cast<uint8_t*>(ResLoad(name, &size));
    // Width and height take four bytes, so a shorter entry has no header to read. The block is
    // released on this path too.
    if (!p || size < 4) { MemFree(p); return g; }
    // Each size is 16 bits, low byte first: bytes 0x80 and 0x02 give 0x0280, which is 640.
    g.w = int16_t(p[0] | p[1] << 8);
    g.h = int16_t(p[2] | p[3] << 8);
    g.size = size;
    MemFree(p);
    return g;
}

struct Builder : ::testing::Test {
    std::string dir;
    void SetUp() override {
        // Banks are global, and one left open by another test would answer the loads of this one.
        ResBankCloseAll();
        dir = TempDir(::testing::UnitTest::GetInstance()->current_test_info()->name());
        gDbOutDir = dir;
        gDbSeedDir = "";
        // Drops whatever an earlier test had queued, which would otherwise end up in this test's
        // banks.
        DbReset();
    }
    void TearDown() override {
        // The banks read from files in the folder, so they are closed before it is removed.
        ResBankCloseAll();
        gDbSeedDir = "";
        fs::remove_all(dir);
    }
};

}  // namespace

TEST_F(Builder, ShellFilesAndLoadingImages) {
    ASSERT_EQ(DbBuildShell(), 0);
    ASSERT_EQ(DbFlushBanks(), 0);

    std::string msgs = ReadText(dir + "/Msgs.dat");
    std::istringstream lines(msgs);
    std::string line;
    int quoted = 0;
    while (std::getline(lines, line)) {
        size_t i = line.find_first_not_of(' ');
        // Counts lines whose first character after the blanks is a quote. Each must also close its
        // quote on the same line and stay below 256 characters.
        if (i != std::string::npos && line[i] == '"') {
            quoted++;
            EXPECT_LT(line.size(), 256u);
            EXPECT_NE(line.find('"', i + 1), std::string::npos) << line;
        }
    }
    EXPECT_EQ(quoted, 13);
    std::string cfg = ReadText(dir + "/velmora.cfg");
    EXPECT_NE(cfg.find("SrcPath=.\n"), std::string::npos);
    EXPECT_NE(cfg.find("Lang=EN\n"), std::string::npos);
    std::string splash = ReadText(dir + "/splash.gfx");
    // Four bytes of header and two for each pixel: 4 + 440 x 209 x 2 = 183924.
    ASSERT_EQ(splash.size(), 4u + 440 * 209 * 2);
    EXPECT_EQ(uint8_t(splash[0]) | uint8_t(splash[1]) << 8, 440);
    EXPECT_EQ(uint8_t(splash[2]) | uint8_t(splash[3]) << 8, 209);

    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl"), 0);
    Gfx bar = LoadGfx("menu\\LOADBAR.GFX"), empty = LoadGfx("menu\\LOADBARE.GFX");
    Gfx back = LoadGfx("menu\\RACEBCK.GFX"), wait = LoadGfx("menu\\TXTWAIT.GFX");
    EXPECT_GT(bar.w, 0);
    EXPECT_EQ(bar.w % 16, 0);
    EXPECT_EQ(empty.w, bar.w);
    EXPECT_EQ(empty.h, bar.h);
    EXPECT_EQ(back.w, 640);
    EXPECT_EQ(back.h, 480);
    EXPECT_LE(wait.w, 640);
    // The size stated in the header must match the stored bytes exactly, with nothing missing and
    // nothing left over.
    for (const Gfx* g : {&bar, &empty, &back, &wait}) EXPECT_EQ(g->size, 4u + size_t(g->w) * g->h * 2);
}

// The strategic screen takes image 20 + 3 x system + display mode: BACK0<mode>_<system>, each
// the size of its mode's screen.
TEST_F(Builder, StarSkiesFillTheirDisplayMode) {
    ASSERT_EQ(DbBuildShell(), 0);
    ASSERT_EQ(DbBuildMenu(), 0);
    ASSERT_EQ(DbFlushBanks(), 0);
    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl"), 0);
    static const int kModes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (int sys = 0; sys < 3; sys++)
        for (int mode = 0; mode < 3; mode++) {
            char name[40];
            // System 1 in mode 2 gives BACK02_b.GFX, which has to be 1024 by 768.
            snprintf(name, sizeof name, "menu\\BACK0%d_%c.GFX", mode, 'a' + sys);
            Gfx g = LoadGfx(name);
            EXPECT_EQ(g.w, kModes[mode][0]) << name;
            EXPECT_EQ(g.h, kModes[mode][1]) << name;
        }
}

TEST_F(Builder, LooseFilesStayInTheirFolder) {
    const char data[] = "x";
    // Backslashes separate folders, missing folders are made, and the letter case is kept.
    EXPECT_EQ(DbWriteLoose("res\\Sub\\A.TXT", data, 1), 0);
    EXPECT_TRUE(fs::exists(dir + "/res/Sub/A.TXT"));
    // The refused names climb out with either slash, start at a root, or are empty. The second
    // begins inside the folder and leaves it only at its second step up.
    for (const char* bad : {"../out.txt", "a\\..\\..\\b", "/tmp/abs", "\\abs", ""})
        EXPECT_NE(DbWriteLoose(bad, data, 1), 0) << bad;
    for (auto& e : fs::recursive_directory_iterator(dir))
        EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << "left a temporary file";
}

TEST_F(Builder, LaterEntryReplacesAndBadNamesFailTheFlush) {
    // Both names mean one entry, since case and slash direction do not count. The later one
    // replaces contents and spelling, with the slash turned into a backslash.
    DbBankAdd("init\\A.CFG", "one", 3, false);
    DbBankAdd("init/a.cfg", "two!", 4, true);
    ASSERT_EQ(DbFlushBanks(), 0);
    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl"), 0);
    EXPECT_EQ(gResBanks[0].count, 1u);
    EXPECT_STREQ(gResBanks[0].entries[0].name, "init\\a.cfg");
    // Four bytes are those of "two!", found under a third spelling.
    EXPECT_EQ(ResSize("INIT\\A.CFG"), 4u);
    ResBankCloseAll();
    // A name of 52 characters is too long for the index. Adding it reports nothing here; the flush
    // does.
    DbBankAdd(std::string(52, 'x').c_str(), "z", 1, false);
    EXPECT_NE(DbFlushBanks(), 0);
    DbBankAdd("fine", "z", 1, false);
    EXPECT_EQ(DbFlushBanks(), 0);   // the failure does not stick past the flush
}

TEST_F(Builder, SeedsWhenAsked) {
    gDbSeedDir = dir + "/seeds";
    std::string big(4000, 'k');
    DbBankAdd("a.txt", big.data(), big.size(), true);
    DbBankAdd("b.txt", "plain", 5, false);
    ASSERT_EQ(DbFlushBanks(), 0);
    // A missing folder makes is_empty throw, so this also proves that the folder was created.
    EXPECT_FALSE(fs::is_empty(gDbSeedDir + "/fuzz_lzw"));
    EXPECT_FALSE(fs::is_empty(gDbSeedDir + "/fuzz_bank"));
}

TEST_F(Builder, CheckReportsDamagedEntriesByName) {
    ASSERT_EQ(DbBuildShell(), 0);
    DbBankAdd("init\\BROKEN.CFG", std::string(5000, 'b').c_str(), 5000, true);
    // The header states 16 by 16 pixels, which needs 516 bytes, but the entry has 6.
    DbBankAdd("menu\\SHORT.GFX", "\x10\x00\x10\x00\x01\x02", 6, false);
    ASSERT_EQ(DbFlushBanks(), 0);
    std::string nam = ReadText(dir + "/vl.nam");
    // Index records are 64 bytes long and begin with the name, ended by a zero. The name is
    // compared as it was added, while the report prints it in lower case.
    for (size_t at = 0; at < nam.size(); at += 64) {
        if (strcmp(&nam[at], "init\\BROKEN.CFG") == 0) nam[at + 56] = 20;   // cut the stream
    }
    ASSERT_EQ(DbWriteFile(dir + "/vl.nam", nam.data(), nam.size()), 0);
    testing::internal::CaptureStdout();
    int failed = DbCheck(dir.c_str());
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(failed, 3) << out;   // the two, and no definitions to start a game on
    EXPECT_NE(out.find("init\\INIT.CFG: missing"), std::string::npos) << out;
    EXPECT_NE(out.find("init\\broken.cfg"), std::string::npos) << out;
    EXPECT_NE(out.find("menu\\short.gfx"), std::string::npos) << out;
    // The renamed pair must give the same three failures, so the bank files are found whatever the
    // case of their names.
    fs::rename(dir + "/vl.nam", dir + "/VL.NAM");   // as copied from another system
    fs::rename(dir + "/vl.rsr", dir + "/Vl.Rsr");
    testing::internal::CaptureStdout();
    EXPECT_EQ(DbCheck(dir.c_str()), 3);
    testing::internal::GetCapturedStdout();
    fs::remove(dir + "/VL.NAM");
    testing::internal::CaptureStdout();
    // Without an index no entries can be examined, so the three failures give way to a single one.
    EXPECT_EQ(DbCheck(dir.c_str()), 1);
    testing::internal::GetCapturedStdout();
}

TEST(BuilderDemo, CheckerReadsTheWholeDemoFolder) {
    for (const char* f : {"vl_ex.nam", "vl_ex.rsr", "vl.nam", "vl.rsr", "Msgs.dat", "velmora.cfg", "splash.gfx"})
        EXPECT_TRUE(fs::exists(std::string(VM_DEMO_DIR) + "/" + f)) << f;
    std::string cmd = std::string(VM_DATABUILD) + " check " + VM_DEMO_DIR + " > /dev/null";
    // The program's output is thrown away, so the message gives the command to run by hand to see
    // it.
    EXPECT_EQ(system(cmd.c_str()), 0) << "run: " << VM_DATABUILD << " check " << VM_DEMO_DIR;
}
