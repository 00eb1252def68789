// The program on damaged or hostile copies of the demo folder: nothing outside the folder is
// touched, no broken game starts, and the message names the real cause.
#include "tests/support/prog_run.h"
#include "tools/databuild.h"
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

// Bank entries put into vl_ex of the run's folder, where they hide the good ones of vl.
void PutEntries(ProgRun* run, std::initializer_list<std::pair<const char*, std::string>> entries) {
    DbReset();
    gDbOutDir = run->DataDir();
    for (const auto& e : entries) DbBankAdd(e.first, e.second.data(), e.second.size(), false, "vl_ex");
    ASSERT_EQ(DbFlushBanks(), 0);
}

// A start into a new campaign from the main menu (the intro and the new-game film skipped).
void ScriptNewGame(ProgRun* run) {
    run->Script("@state=3+5 key Escape");
    run->Script("@state=3+42 key G");
    run->Script("@state=3+50 key H");        // the human race
    run->Script("@state=3+60 key Escape");
}

// Can a file be made in dir (root ignores permission bits; an immutable folder refuses it)?
bool Writable(const fs::path& dir) {
    fs::path probe = dir / ".probe";
    int fd = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    close(fd);
    unlink(probe.c_str());
    return true;
}

}  // namespace

TEST(HostileDataE2e, EachDamagedFolderEndsAsItShouldAndLeavesTheOutsideAlone) {
    struct Row {
        const char* name;
        std::function<bool(ProgRun*, const fs::path& outside)> prepare;   // false: cannot be made here
        int exitCode;                    // -1: any non-zero code below 124
        std::vector<std::string> words;  // in the message box (or stderr)
        std::function<void(ProgRun*, const ProgResult&)> extra;
    };
    std::vector<Row> rows = {
        {"link out of save/temp",
         [](ProgRun* run, const fs::path& out) {
             fs::create_directories(run->DataPath("save"));
             fs::create_directory_symlink(out, run->DataPath("save/temp"));
             return true;
         },
         1, {"save\\temp", "a link"}, nullptr},
        {"link at the temporary settings name",
         [](ProgRun* run, const fs::path& out) {
             fs::create_symlink(out / "keep.txt", run->DataPath("setup.dat.new"));
             run->Script("@state=3+5 close");
             return true;
         },
         0, {}, [](ProgRun* run, const ProgResult&) {
             EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(run->DataPath("setup.dat"))));
             EXPECT_TRUE(fs::is_symlink(fs::symlink_status(run->DataPath("setup.dat.new"))));
         }},
        {"short map",
         [](ProgRun* run, const fs::path&) {
             std::string cut(100, '\0');
             cut[0] = 'M';
             PutEntries(run, {{"dane\\Demo01.map", cut}, {"Demo01.map", cut}});
             ScriptNewGame(run);
             run->Script("@menu_return=1+5 close");
             return true;
         },
         0, {"The battle cannot start", "Demo01.map"}, [](ProgRun*, const ProgResult& r) {
             EXPECT_FALSE(r.Has("state", 2)) << "a battle started on a map that did not load";
             EXPECT_TRUE(r.HasKey("menu_return"));
         }},
        {"empty definition file and a damaged fog mask",
         [](ProgRun* run, const fs::path&) {
             PutEntries(run, {{"init\\INIT.CFG", std::string()}, {"POLALFA.DAT", "junk"}});
             run->Env("XDG_RUNTIME_DIR", "");   // lock and socket in the data folder
             fs::create_directories(run->DataPath("save/temp"));
             std::ofstream(run->DataPath("save/temp/planet01.tmp")) << "x";
             return true;
         },
         1, {"INIT.CFG", "defines no PLANET", "POLALFA.DAT"}, [](ProgRun* run, const ProgResult& r) {
             EXPECT_FALSE(r.Has("state", 3));   // no menu on a folder without definitions
             EXPECT_TRUE(fs::is_empty(run->DataPath("save/temp")));
             EXPECT_FALSE(run->DataExists(".velmora.sock"));
         }},
        {"damaged and missing menu pictures",
         [](ProgRun* run, const fs::path&) {
             // Two pictures of the menus, each cut short: one message names both.
             PutEntries(run, {{"menu\\CRDTSBCK.GFX", std::string("\x10\x00", 2)}, {"menu\\RACEHM.GFX", "junk"}});
             return true;
         },
         1, {"CRDTSBCK.GFX", "RACEHM.GFX"}, [](ProgRun*, const ProgResult& r) {
             EXPECT_FALSE(r.Has("state", 2));
         }},
        {"damaged sprite bank",
         [](ProgRun* run, const fs::path&) {
             PutEntries(run, {{"dane\\BANK_02.BNK", std::string(64, '\x5a')}});
             return true;
         },
         1, {"BANK_02.BNK", "damaged"}, [](ProgRun*, const ProgResult& r) {
             EXPECT_FALSE(r.Has("state", 3)) << "the menus came up with pictures missing";
         }},
        {"FIFO for a bank index",
         [](ProgRun* run, const fs::path&) {
             run->RemoveData("vl.nam");
             return mkfifo(run->DataPath("vl.nam").c_str(), 0644) == 0;
         },
         1, {"vl.nam", "not a regular file"}, nullptr},
        {"empty index",
         [](ProgRun* run, const fs::path&) {
             run->WriteData("vl.nam", "");
             return true;
         },
         1, {"vl.nam", "is empty"}, nullptr},
        {"read-only folder",
         [](ProgRun* run, const fs::path&) {
             // Permission bits do not stop root: an immutable folder does.
             chmod(run->DataDir().c_str(), 0555);
             if (Writable(run->DataDir()))
                 if (system(("chattr +i " + run->DataDir() + " 2>/dev/null").c_str()) != 0) return false;
             return !Writable(run->DataDir());
         },
         1, {"cannot be written"}, nullptr},
    };
    std::vector<std::string> skipped;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ProgRun run("hostile");
        run.TimeoutMs(40000);
        fs::path outside = fs::path(run.Dir()) / "outside";
        fs::create_directories(outside);
        std::ofstream(outside / "keep.txt") << "not the game's\n";
        if (!row.prepare(&run, outside)) {
            skipped.push_back(row.name);
            continue;
        }
        ProgResult r = run.Run();
        system(("chattr -i " + run.DataDir() + " 2>/dev/null").c_str());
        chmod(run.DataDir().c_str(), 0755);
        if (row.exitCode >= 0) EXPECT_EQ(r.exitCode, row.exitCode) << r.stderrText;
        else EXPECT_TRUE(r.exitCode > 0 && r.exitCode < 124) << r.exitCode << "\n" << r.stderrText;
        std::string said;
        for (const ProgTraceLine* l : r.Lines("msgbox")) said += l->rest + "\n";
        said += r.stderrText;
        for (const std::string& w : row.words) EXPECT_NE(said.find(w), std::string::npos) << w << " in:\n" << said;
        if (row.words.size() && row.exitCode != 0) EXPECT_EQ(r.Lines("msgbox").size(), 1u) << said;
        // Outside the folder: the one file as it was, nothing added.
        EXPECT_EQ(ReadAll(outside / "keep.txt"), "not the game's\n");
        int entries = 0;
        for (const auto& e : fs::directory_iterator(outside)) entries += e.path().filename() != "";
        EXPECT_EQ(entries, 1);
        if (row.extra) row.extra(&run, r);
    }
    if (!skipped.empty()) GTEST_SKIP() << "could not be made here: " << skipped[0] << " (the other rows ran)";
}

TEST(HostileDataE2e, HangUpInBattleEmptiesTheTemporaryFolder) {
    ProgRun run("hup");
    fs::create_directories(run.DataPath("save/temp"));
    std::ofstream(run.DataPath("save/temp/planet03.tmp")) << "left from a battle";
    ScriptNewGame(&run);
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitTrace("state", 2)) << run.Wait().stderrText;
    run.Signal(SIGHUP);
    ProgResult r = run.Wait();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;   // a close, not a kill
    EXPECT_TRUE(fs::is_empty(run.DataPath("save/temp")));
    EXPECT_TRUE(run.DataExists("setup.dat"));
}

TEST(HostileDataE2e, AFirstCopyThatDoesNotAnswerIsSaid) {
    ProgRun run("mute");
    run.Env("XDG_RUNTIME_DIR", "");   // the lock then lives in the data folder
    int fd = open((run.DataDir() + "/.velmora.lock").c_str(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(flock(fd, LOCK_EX), 0);   // held, and no socket answers
    ProgResult r = run.Run();
    close(fd);
    EXPECT_EQ(r.exitCode, 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("another copy is running but does not answer"), std::string::npos) << r.stderrText;
    EXPECT_FALSE(r.HasKey("state"));
}
