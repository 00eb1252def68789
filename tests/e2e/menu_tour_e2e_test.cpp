// A tour of the menus from the running program: the intro again, the credits scrolling over
// their picture until a key, the quit prompt answered no, a new game as the aliens, the
// options changed (display mode, music volume dragged) and kept with OK, changed again and
// put back with Cancel, back to the main menu, and the quit prompt answered yes.
#include "engine/settings.h"
#include "frontend/frontend.h"
#include "tests/support/prog_run.h"
#include "tests/support/test_data_dir.h"
#include "world/setup.h"
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <gtest/gtest.h>

namespace {

int CountPixels(const ProgImage& img, int x0, int y0, int x1, int y1, bool (*pred)(const uint8_t*)) {
    int n = 0;
    for (int y = y0; y < y1 && y < img.height; y++)
        for (int x = x0; x < x1 && x < img.width; x++)
            if (pred(&img.rgb[(size_t(y) * img.width + x) * 3])) n++;
    return n;
}
bool Greenish(const uint8_t* p) { return p[1] > 110 && p[1] > p[0] + 30 && p[1] > p[2] + 30; }
bool White(const uint8_t* p) { return p[0] > 240 && p[1] > 240 && p[2] > 240; }
bool Lime(const uint8_t* p) { return p[0] > 180 && p[1] > 230 && p[2] < 120; }
bool Gold(const uint8_t* p) { return p[0] > 180 && p[1] > 150 && p[1] < 190 && p[2] < 90; }

}  // namespace

TEST(MenuTourE2e, IntroCreditsQuitPromptOptionsAndQuit) {
    ProgRun run("menu_tour");
    run.Script("@state=3+5 key Escape");               // the intro film of the first start
    run.Script("@state=3+20 shot main.ppm");
    run.Script("@state=3+24 key I");                   // the intro again
    run.Script("@state=3+34 key Escape");
    run.Script("@state=3+50 key C");                   // the credits
    run.Script("@credits_y=360+1 shot credits.ppm");   // 120 pixels up: four seconds
    run.Script("@credits_y=360+3 key Space");          // a key ends them
    run.Script("@credits_end=1+6 key Q");              // the quit prompt ...
    run.Script("@credits_end=1+10 shot quit.ppm");
    run.Script("@credits_end=1+12 key N");             // ... no: the menu stays
    run.Script("@credits_end=1+16 shot stayed.ppm");
    run.Script("@credits_end=1+17 move 220 340");      // onto the network entry, in steps
    run.Script("@credits_end=1+17 move 120 370");      // small enough to be taken as they are
    run.Script("@credits_end=1+17 move 100 372");
    run.Script("@credits_end=1+19 shot nethover.ppm");
    run.Script("@credits_end=1+21 move 200 300");      // and back to the middle
    run.Script("@credits_end=1+21 move 300 250");
    run.Script("@credits_end=1+21 move 320 240");
    run.Script("@credits_end=1+24 key G");             // the race screen, and Escape back
    run.Script("@race_screen=1+6 key Escape");
    run.Script("@race_screen=1+12 shot raceback.ppm");
    run.Script("@race_screen=1+14 key G");             // a new game as the aliens
    run.Script("@race_screen=2+8 move 400 150");
    run.Script("@race_screen=2+9 move 401 151");
    run.Script("@race_screen=2+11 shot race.ppm");
    run.Script("@race_screen=2+13 key A");
    run.Script("@race_chosen=2+10 key Escape");        // the aliens' film
    run.Script("@state=2+20 key Escape");              // the in-game menu
    run.Script("@ingame_menu=1+5 key O");              // options
    run.Script("@options=1+5 key D");                  // 800 x 600
    run.Script("@options=1+7 move 0 0");
    run.Script("@options=1+8 move 320 130");
    run.Script("@options=1+9 move 321 130");
    run.Script("@options=1+11 down 321 130 left");     // the music volume slider, dragged
    run.Script("@options=1+13 move 350 130");
    run.Script("@options=1+15 up 350 130 left");
    run.Script("@options=1+17 shot options.ppm");
    run.Script("@options=1+19 key Return");            // OK
    run.Script("@options_saved=1+4 key Escape");       // back to the battle
    run.Script("@options_saved=1+14 key Escape");
    run.Script("@ingame_menu=2+5 key O");
    run.Script("@options=2+5 key D");                  // 1024 x 768, then Cancel
    run.Script("@options=2+7 key Escape");
    run.Script("@options_cancelled=1+4 key Escape");
    run.Script("@options_cancelled=1+14 key Escape");
    run.Script("@ingame_menu=3+4 key Q");              // quit to the main menu
    run.Script("@ingame_menu=3+8 key Y");
    run.Script("@menu_return=1+10 key Q");             // the quit prompt: yes
    run.Script("@menu_return=1+14 key Y");
    run.TimeoutMs(120000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.Has("quit_program", 1));
    EXPECT_EQ(r.Values("quit_program").size(), 1u);      // the first prompt was answered no
    EXPECT_TRUE(r.Has("credits_end", 1));
    EXPECT_TRUE(r.Has("race_chosen", 2));
    EXPECT_TRUE(r.Has("campaign_race", 2));
    EXPECT_TRUE(r.Has("options_cancelled", 1));

    ProgImage main, credits, quit, stayed, race, raceback, nethover;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/raceback.ppm", &raceback));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/main.ppm", &main));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/credits.ppm", &credits));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/quit.ppm", &quit));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/stayed.ppm", &stayed));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/race.ppm", &race));
    // The network entry at its place on the main menu's picture; hovered, its highlight rims
    // it and its words still show.
    EXPECT_GT(CountPixels(main, 2, 348, 232, 402, Greenish), 40);
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/nethover.ppm", &nethover));
    EXPECT_GT(CountPixels(nethover, 2, 348, 232, 402, Lime), CountPixels(main, 2, 348, 232, 402, Lime) + 200);
    EXPECT_GT(CountPixels(nethover, 8, 354, 226, 396, Greenish), CountPixels(main, 8, 354, 226, 396, Greenish) * 3 / 4);
    // The credits: their title (in the hot-key colour) and white text in the column over their
    // framed picture, and nothing of it left of the column.
    EXPECT_GT(CountPixels(credits, 340, 0, 640, 480, Lime), 30);
    EXPECT_EQ(CountPixels(credits, 0, 0, 340, 480, Lime), 0);
    EXPECT_GT(CountPixels(credits, 340, 0, 640, 480, White), 100);
    EXPECT_GT(CountPixels(credits, 0, 0, 640, 4, Gold), 400);
    // The quit box over the menu, and gone after no.
    EXPECT_NE(quit.rgb, main.rgb);
    EXPECT_GT(CountPixels(quit, 120, 160, 520, 320, Greenish), CountPixels(main, 120, 160, 520, 320, Greenish) + 100);
    EXPECT_EQ(CountPixels(stayed, 120, 160, 520, 320, Greenish), CountPixels(main, 120, 160, 520, 320, Greenish));
    // Escape on the race screen is back on the main menu.
    EXPECT_EQ(CountPixels(raceback, 0, 90, 236, 406, Greenish), CountPixels(main, 0, 90, 236, 406, Greenish));
    // The alien picture lit under the mouse.
    EXPECT_GT(CountPixels(race, 310, 72, 460, 274, Greenish), 300);

    // "setup.dat" holds what OK kept: the display mode and the dragged music volume; Cancel
    // changed nothing.
    ASSERT_TRUE(run.DataExists("setup.dat"));
    std::string dir = TestDataDirMake("menu-tour-setup");
    std::filesystem::copy_file(run.DataPath("setup.dat"), dir + "/setup.dat", std::filesystem::copy_options::overwrite_existing);
    SetupDefaults();
    ASSERT_EQ(SetupLoad(), 1);
    EXPECT_EQ(gSetup.displayMode, 1);
    EXPECT_GE(gSetup.musicVolume, 40);
    EXPECT_LE(gSetup.musicVolume, 55);
    EXPECT_TRUE(r.HasKey("first_intro"));

    // The intro played once: a second start with that "setup.dat" goes straight to the menu.
    std::ifstream in(run.DataPath("setup.dat"), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ProgRun again("menu_tour_again");
    again.WriteData("setup.dat", bytes);
    again.Script("@state=3+20 key Q");
    again.Script("@state=3+24 key Y");
    ProgResult r2 = again.Run();
    ASSERT_EQ(r2.exitCode, 0) << r2.stderrText;
    EXPECT_FALSE(r2.HasKey("first_intro")) << "the intro played again";
    EXPECT_TRUE(r2.Has("quit_program", 1));
}

// A language the data's labels are not in (Lang=DE over the English demo) keeps the hot keys
// the labels show, and says so; an unknown language and a damaged line say so too.
TEST(MenuTourE2e, ALanguageTheLabelsAreNotInKeepsTheirHotKeys) {
    struct Case { const char* cfg; const char* warning; };
    const Case kCases[] = {
        {"SrcPath=.\nLang=DE\n", "the labels are in another language"},
        {"SrcPath=.\nLang=XX\n\x01\x02garbage\n", "Lang=XX in velmora.cfg is not a known language"},
    };
    for (const Case& c : kCases) {
        ProgRun run("menu_lang");
        run.WriteData("velmora.cfg", c.cfg);
        run.Script("@state=3+5 key Escape");          // the intro film
        run.Script("@state=3+40 key G");              // new game, by the English label's letter
        run.Script("@race_screen=1+10 key Escape");   // back to the main menu
        run.Script("@race_screen=1+40 key Q");
        run.Script("@race_screen=1+44 key Y");
        run.Frames("none");
        run.TimeoutMs(120000);
        ProgResult r = run.Run();
        EXPECT_EQ(r.exitCode, 0) << c.cfg << r.stderrText;
        EXPECT_TRUE(r.Has("race_screen", 1)) << c.cfg << "G did not open the new game";
        EXPECT_NE(r.stderrText.find(c.warning), std::string::npos) << c.cfg << r.stderrText;
    }
}
