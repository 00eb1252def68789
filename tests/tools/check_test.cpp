// vm_databuild check over a copy of the demo folder with one damaged entry for each reader:
// every one is named with its reason, and the program exits with 1.
#include "tools/databuild.h"
#include "engine/res.h"
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

// Shortens a file to its first bytes by reading it whole, removing it and writing a new one. A
// file already shorter than that keeps its contents.
static void Cut(const fs::path& p, size_t keep) {
    std::ifstream in(p, std::ios::binary);
    std::string d((std::istreambuf_iterator<char>(in)), {});
    in.close();
    fs::remove(p);
    std::ofstream(p, std::ios::binary) << d.substr(0, keep);
}

// All the damage is done first and examined in one run, so the checker must carry on after each
// failure to name the rest. The folder is a copy, and the demo data itself is not touched.
TEST(DataCheck, NamesOneDamagedEntryOfEachReader) {
    fs::path dir = fs::temp_directory_path() / ("vm_check_" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::copy(VM_DEMO_DIR, dir, fs::copy_options::recursive);
    // Bank entries: put into vl_ex, which hides the good ones of vl.
    struct Entry { const char* name; std::string bytes; const char* expect; } entries[] = {
        {"menu\\LOADBAR.GFX", std::string("\x10\0\x10\0ab", 6), "vl_ex.rsr: menu\\loadbar.gfx: pixels end early"},
        {"dane\\BANK_00.BNK", "junk", "vl_ex.rsr: dane\\bank_00.bnk:"},
        {"fnt\\FONTY08.FNT", "junk", "vl_ex.rsr: fnt\\fonty08.fnt:"},
        {"Jungle.tlo", "junk", "vl_ex.rsr: jungle.tlo:"},
        {"POLALFA.DAT", "junk", "vl_ex.rsr: polalfa.dat:"},
        {"TABPRZES.DAT", "junk", "vl_ex.rsr: tabprzes.dat:"},
        {"polalfa2.dat", std::string(16 * 1024, '\x14'), "vl_ex.rsr: polalfa2.dat: a visibility mask level above 15"},
        {"banki.dat", "junk", "vl_ex.rsr: banki.dat:"},
        {"wave\\CLICKDN.WAV", "RIFF\4\0\0\0WAVE", "vl_ex.rsr: wave\\clickdn.wav:"},
        {"menu\\BLUE1.FLC", std::string(200, 'f'), "vl_ex.rsr: menu\\blue1.flc:"},
        {"dane\\fx000.smp", "", "vl_ex.rsr: dane\\fx000.smp: empty sample"},
        {"dane\\Demo01.map", "MAP1", "vl_ex.rsr: dane\\demo01.map:"},
        {"init\\INIT.CFG", std::string("g\0a\0r\0b\0", 8), "definitions: init\\INIT.CFG defines no PLANET"},
        {"init\\AI02.SCR", "nMaxAttacks 2\r\n; a comment\r\n", "vl_ex.rsr: init\\ai02.scr: init\\ai02.scr line 2: \";\" names no parameter"},
        {"info\\CREDITS.TXT", "C\0r\0", "vl_ex.rsr: info\\credits.txt: no UTF-16 byte-order mark"},
        {"sound.cfg", "SOUND dane\\nosuch.smp\r\nEND\r\n", "sound.cfg: effect 0: sample dane\\nosuch.smp is not in the banks"},
    };
    // The queue is global, so it is emptied before this test adds its own entries, and the output
    // is pointed at the copy.
    DbReset();
    gDbOutDir = dir.string();
    // The stored length is passed on because several contents hold zero bytes, at which a plain
    // string would end.
    for (const Entry& e : entries) DbBankAdd(e.name, e.bytes.data(), e.bytes.size(), false, "vl_ex");
    ASSERT_EQ(DbFlushBanks(), 0);
    // Loose files.
    Cut(dir / "Maps/Duel.map", 100);
    Cut(dir / "Maps/Small/Rocks.mpm", 100);
    Cut(dir / "res/intro/LOGO.AVI", 30);
    std::ofstream(dir / "setup.dat", std::ios::binary) << " 'Velmora' ver";   // cut in its tag
    // The real file has to go first, as mkfifo fails on a name that exists. Opening a pipe that
    // has no writer would wait without end, so the checker has to look at the file's type before
    // opening it.
    fs::remove(dir / "music/track02.wav");
    ASSERT_EQ(mkfifo((dir / "music/track02.wav").c_str(), 0644), 0);
    // The link sits among the maps but its target is outside the folder, and that alone must get
    // it refused.
    fs::create_symlink("/etc/hostname", dir / "Maps/Out.map");
    const char* loose[] = {"Maps/Duel.map: the map sections are longer than the file",
                           "Maps/Small/Rocks.mpm: the map sections are longer than the file",
                           "res/intro/LOGO.AVI: not a film", "setup.dat: damaged",
                           "music/track02.wav: not a regular file",
                           "Maps/Out.map: a link that leads out of the data folder"};

    // The output goes beside the folder, not into it, so the checker does not come across its own
    // report.
    std::string out = dir.string() + ".out";
    // The time limit turns a hang into a failure: timeout ends with 124, which is not the expected
    // 1.
    std::string cmd = std::string("timeout 60 ") + VM_DATABUILD + " check " + dir.string() + " > " + out;
    int rc = system(cmd.c_str());
    // The exit code has a meaning only if the command ended by itself, so this is asked first.
    ASSERT_TRUE(WIFEXITED(rc));
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    std::ifstream f(out);
    std::string text((std::istreambuf_iterator<char>(f)), {});
    // On failure the whole report is printed, as the expected line may be there with another
    // reason.
    for (const Entry& e : entries) EXPECT_NE(text.find(e.expect), std::string::npos) << e.expect << "\n" << text;
    for (const char* l : loose) EXPECT_NE(text.find(l), std::string::npos) << l << "\n" << text;

    // An empty main index is a failure of its own.
    fs::resize_file(dir / "vl.nam", 0);
    cmd = std::string("timeout 60 ") + VM_DATABUILD + " check " + dir.string() + " > " + out;
    rc = system(cmd.c_str());
    EXPECT_EQ(WEXITSTATUS(rc), 1);
    std::ifstream g(out);
    text.assign((std::istreambuf_iterator<char>(g)), {});
    EXPECT_NE(text.find("vl.nam: the index is empty"), std::string::npos) << text;
    // The report lies outside the folder and has to be removed separately.
    fs::remove_all(dir);
    fs::remove(out);
}
