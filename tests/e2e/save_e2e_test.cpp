// Saving and loading from the running program: the in-game menu saves the battle under a typed
// name, the battle runs on, the in-game menu's load screen brings the save back; the data check
// reads what was written.
#include "tests/support/prog_run.h"
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {
// "<key> <part> <hash>" as the program writes it, the hash alone.
std::string PartLine(const std::string& text, const std::string& key, const std::string& part) {
    std::string head = key + " " + part + " ";
    size_t at = text.find(head);
    return at == std::string::npos ? std::string() : text.substr(at + head.size(), 8);
}
}  // namespace

TEST(SaveE2e, SaveAndLoadThroughTheIngameMenu) {
    ProgRun run("save");
    run.Script("@state=3+5 key Escape");            // the intro film
    run.Script("@state=3+40 key G");
    run.Script("@state=3+48 key H");        // the human race
    run.Script("@state=3+60 key Escape");           // the new-game film
    run.Script("@state=2+20 key Escape");           // the in-game menu
    run.Script("@ingame_menu=1+6 key S");           // save game, named "trip"
    run.Script("@ingame_menu=1+12 key T");
    run.Script("@ingame_menu=1+13 key R");
    run.Script("@ingame_menu=1+14 key I");
    run.Script("@ingame_menu=1+15 key P");
    run.Script("@ingame_menu=1+18 key Return");
    run.Script("@game_saved=1+200 key Escape");     // the battle ran on meanwhile
    run.Script("@ingame_menu=2+6 key L");           // load game: the only save is the first row
    run.Script("@ingame_menu=2+12 key Return");
    run.Script("@game_loaded=1+10 key Escape");     // the in-game menu
    run.Script("@ingame_menu=3+3 key Q");           // quit to the main menu
    run.Script("@ingame_menu=3+7 key Y");           // yes, leave the battle
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.Env("VELMORA_DIGEST_PARTS", "1");
    run.TimeoutMs(120000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.Has("game_saved", 1)) << r.stderrText;
    EXPECT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    // The load undid what ran on: each part of the state is the one saved before it.
    ASSERT_EQ(r.Values("save_digest").size(), 1u);
    ASSERT_EQ(r.Values("load_digest").size(), 1u);
    for (const char* part : {"units", "buildings", "map", "deposits", "orders", "random", "sight", "paths", "time",
                             "session", "combat", "ai", "sides"}) {
        std::string a = PartLine(r.stderrText, "save_digest", part), b = PartLine(r.stderrText, "load_digest", part);
        EXPECT_FALSE(a.empty()) << part;
        EXPECT_EQ(a, b) << part;
    }
    EXPECT_TRUE(run.DataExists("save/trip.sav"));
    // The program empties its temp folder when it ends; the save game carries the planets.
    EXPECT_FALSE(run.DataExists("save/temp/save01.dat"));
    // The data check reads the save game through the game's own checks. (The run's folder is
    // made of links to the demo data, which the check of loose files counts apart.)
    std::string out = run.Dir() + "/check.txt";
    std::string cmd = std::string(VM_DATABUILD) + " check '" + run.DataDir() + "' > '" + out + "' 2>&1";
    (void)system(cmd.c_str());
    std::ifstream f(out);
    std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("1 saved files, 0 failed"), std::string::npos) << text;
}
