// Saving, loading and travelling from the running program: F5 saves "quick", F8 travels to the
// next planet of the star system, F9 loads the save; the data check reads what was written.
#include "tests/support/prog_run.h"
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <gtest/gtest.h>

TEST(SaveE2e, QuickSaveTravelAndQuickLoad) {
    ProgRun run("save");
    run.Script("@state=3+5 key Escape");            // the intro film
    run.Script("@state=3+40 key G");
    run.Script("@state=3+48 key H");        // the human race
    run.Script("@state=3+60 key Escape");           // the new-game film
    run.Script("@state=2+20 key F5");
    run.Script("@game_saved=1+5 key F8");
    run.Script("@planet=2+20 key F9");
    run.Script("@game_loaded=1+10 key Escape");    // the in-game menu
    run.Script("@ingame_menu=1+3 key Q");          // quit to the main menu
    run.Script("@ingame_menu=1+7 key Y");           // yes, leave the battle
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.TimeoutMs(60000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.Has("game_saved", 1)) << r.stderrText;
    EXPECT_TRUE(r.Has("planet", 2)) << r.stderrText;
    EXPECT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    EXPECT_TRUE(r.Has("planet", 2));
    EXPECT_TRUE(run.DataExists("save/quick.sav"));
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
