// The in-game menu's save and the main menu's load screen from the running program: a battle
// saved under a typed name, left for the main menu, loaded again from the list, and the save
// deleted from the list (no keeps it, yes removes it).
#include "tests/support/prog_run.h"
#include <cstdio>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>

// raceKey: "H" human or "A" alien, the race screen's hot keys.
static void SaveAndLoadWithRace(const char* raceKey, int race) {
    ProgRun run(race == 1 ? "menu_save" : "menu_save_alien");
    run.Script("@state=3+5 key Escape");            // the intro film
    run.Script("@state=3+40 key G");
    run.Script(std::string("@state=3+48 key ") + raceKey);
    run.Script("@state=3+60 key Escape");           // the new-game film
    run.Script("@state=2+20 key F10");              // the in-game menu (Escape opens it too)
    run.Script("@ingame_menu=1+5 shot ingame.ppm");
    run.Script("@ingame_menu=1+8 key S");           // save game
    run.Script("@ingame_menu=1+14 key M");
    run.Script("@ingame_menu=1+15 key Y");
    run.Script("@ingame_menu=1+17 key B");
    run.Script("@ingame_menu=1+18 key X");
    run.Script("@ingame_menu=1+19 key Backspace");
    run.Script("@ingame_menu=1+20 key A");
    run.Script("@ingame_menu=1+22 shot save.ppm");
    run.Script("@ingame_menu=1+24 key Return");
    run.Script("@game_saved=1+10 key F10");
    run.Script("@ingame_menu=2+5 key Q");           // quit to the main menu
    run.Script("@ingame_menu=2+9 key Y");           // yes, leave the battle
    run.Script("@menu_return=1+10 key L");          // load game
    run.Script("@menu_return=1+16 shot load.ppm");
    run.Script("@menu_return=1+18 key Return");     // the newest save is the first row
    run.Script("@game_loaded=1+10 shot loaded.ppm");
    run.Script("@game_loaded=1+12 key Escape");     // the in-game menu again
    run.Script("@ingame_menu=3+3 key Q");
    run.Script("@ingame_menu=3+7 key Y");           // yes, leave the battle
    run.Script("@menu_return=2+10 key L");          // the load screen again: delete
    run.Script("@menu_return=2+16 key Delete");
    run.Script("@menu_return=2+20 shot ask.ppm");
    run.Script("@menu_return=2+22 key N");          // no keeps the file
    run.Script("@menu_return=2+26 key Delete");
    run.Script("@menu_return=2+30 key Y");          // yes removes it
    run.Script("@save_deleted=1+4 key Escape");     // back to the main menu
    run.Script("@save_deleted=1+10 key Q");
    run.Script("@save_deleted=1+14 key Y");        // yes, quit the program
    run.Frames("last");
    run.Env("VELMORA_DIGEST_PARTS", "1");           // each table group's hash in stderr
    run.TimeoutMs(120000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.Has("game_saved", 1)) << r.stderrText;
    EXPECT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    EXPECT_TRUE(r.Has("save_deleted", 1)) << r.stderrText;
    EXPECT_EQ(r.Values("save_deleted").size(), 1u);   // the first question was answered no
    EXPECT_FALSE(run.DataExists("save/myba.sav"));
    std::vector<long> saved = r.Values("save_digest"), loaded = r.Values("load_digest");
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(saved[0], loaded[0]) << r.stderrText;
    // Back in the battle after the load.
    long loadedAt = r.FirstPaint("game_loaded", 1), battleAt = -1;
    for (const ProgTraceLine* l : r.Lines("state"))
        if (l->value == 2 && long(l->paint) >= loadedAt) { battleAt = l->paint; break; }
    EXPECT_GE(battleAt, loadedAt) << "no battle after the load";
    EXPECT_TRUE(r.Has("campaign_race", race));
}

TEST(MenuSaveE2e, SaveFromIngameMenuAndLoadFromMainMenu) { SaveAndLoadWithRace("H", 1); }
TEST(MenuSaveE2e, SaveAndLoadAsTheAliens) { SaveAndLoadWithRace("A", 2); }

// Options from the in-game menu: the display mode changed and kept with OK (the battle comes
// back at 800 x 600 and "setup.dat" is written), changed again and put back with Cancel; F1
// opens them alone, and their Cancel goes straight back to the battle.
TEST(MenuSaveE2e, OptionsOkKeepsAndCancelPutsBack) {
    ProgRun run("menu_options");
    run.Script("@state=3+5 key Escape");            // the intro film
    run.Script("@state=3+40 key G");
    run.Script("@state=3+48 key H");        // the human race
    run.Script("@state=3+60 key Escape");           // the new-game film
    run.Script("@state=2+20 key Escape");           // the in-game menu
    run.Script("@ingame_menu=1+5 key O");           // options
    run.Script("@options=1+5 key D");               // 800 x 600
    run.Script("@options=1+7 key M");               // music off
    run.Script("@options=1+9 shot options.ppm");
    run.Script("@options=1+11 key Return");         // OK
    run.Script("@options_saved=1+4 key Escape");    // back to the battle
    run.Script("@options_saved=1+14 key Escape");
    run.Script("@ingame_menu=2+5 key O");
    run.Script("@ingame_menu=2+10 key D");          // 1024 x 768, then Cancel
    run.Script("@ingame_menu=2+12 key Escape");
    run.Script("@options_cancelled=1+4 key Escape");   // back to the battle
    run.Script("@options_cancelled=1+14 key F1");      // the options alone
    run.Script("@options=3+5 key Escape");             // Cancel: straight back to the battle
    run.Script("@options_cancelled=2+10 key Escape");
    run.Script("@ingame_menu=3+4 key Q");
    run.Script("@ingame_menu=3+8 key Y");
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.Frames("last");
    run.TimeoutMs(120000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.Has("options_saved", 1)) << r.stderrText;
    EXPECT_TRUE(r.Has("options_display", 2));
    EXPECT_TRUE(r.Has("options_cancelled", 1));
    EXPECT_TRUE(r.Has("options_cancelled", 2));
    // F1's options went back to the battle itself, not to the in-game menu.
    long f1Closed = r.FirstPaint("options_cancelled", 2), battleAt = -1;
    for (const ProgTraceLine* l : r.Lines("state"))
        if (l->value == 2 && long(l->paint) >= f1Closed) { battleAt = l->paint; break; }
    EXPECT_GE(battleAt, f1Closed);
    EXPECT_TRUE(r.Has("ingame_menu", 3));
    EXPECT_TRUE(run.DataExists("setup.dat"));
    bool wide = false;
    for (const ProgTraceLine* l : r.Lines("present"))
        if (long(l->paint) > r.FirstPaint("options_saved", 1) && l->rest.find("800x600") != std::string::npos) wide = true;
    EXPECT_TRUE(wide) << "the battle did not come back at 800 x 600";
}

// A damaged save chosen on the load screen: refused with the game's words and the reader's
// reason (in the box and on stderr), the menu stays, and the file is left as it was.
TEST(MenuSaveE2e, DamagedSaveIsRefusedWithItsReason) {
    ProgRun run("menu_save_damaged");
    const std::string junk = "VELMORA SAVE? not really, only forty-odd bytes of junk";
    std::filesystem::create_directories(run.DataPath("save"));
    run.WriteData("save/broken.sav", junk);
    run.Script("@state=3+5 key Escape");            // the intro film
    run.Script("@state=3+40 key L");                // load game
    run.Script("@state=3+46 key Return");           // its one row
    run.Script("@game_loaded=0+6 shot refused.ppm");
    run.Script("@game_loaded=0+8 key Return");      // the box's OK
    run.Script("@game_loaded=0+14 key Escape");     // back to the main menu
    run.Script("@game_loaded=0+20 key Q");
    run.Script("@game_loaded=0+24 key Y");          // yes, quit the program
    run.TimeoutMs(120000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.Has("game_loaded", 0)) << r.stderrText;
    EXPECT_FALSE(r.Has("game_loaded", 1));
    EXPECT_NE(r.stderrText.find("velmora: load: "), std::string::npos) << r.stderrText;
    FILE* f = fopen(run.DataPath("save/broken.sav").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    std::string back(256, '\0');
    back.resize(fread(back.data(), 1, back.size(), f));
    fclose(f);
    EXPECT_EQ(back, junk);
}

// Keys typed as soon as the save screen opens reach the name field, and the first of them
// takes the place of the offered name (the newest save's) instead of adding to it.
TEST(MenuSaveE2e, KeysTypedAtOnceReachTheNameAndReplaceTheOfferedName) {
    ProgRun run("menu_save_typed");
    run.Script("@state=3+5 key Escape");            // the intro film
    run.Script("@state=3+40 key G");
    run.Script("@state=3+48 key H");
    run.Script("@state=3+60 key Escape");           // the new-game film
    run.Script("@state=2+20 key F10");
    const char* const kNames[2] = {"good", "best"};
    for (int n = 0; n < 2; n++) {
        std::string menu = "@ingame_menu=" + std::to_string(n + 1);
        run.Script(menu + "+8 key S");
        for (int k = 0; k < 4; k++) run.Script(menu + "+" + std::to_string(9 + k) + " key " + std::string(1, char(kNames[n][k] - 32)));
        run.Script(menu + "+18 key Return");
        run.Script(menu + "+30 key F10");           // back in the battle: the menu again
    }
    run.Script("@ingame_menu=3+5 key Q");
    run.Script("@ingame_menu=3+9 key Y");
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");
    run.Frames("none");
    run.TimeoutMs(120000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_EQ(r.Values("save_digest").size(), 2u) << r.stderrText;   // two saves written
    EXPECT_TRUE(run.DataExists("save/good.sav")) << "the first typed key was lost";
    EXPECT_TRUE(run.DataExists("save/best.sav")) << "the typed name did not replace the offered one";
    EXPECT_FALSE(run.DataExists("save/goodbest.sav"));
}
