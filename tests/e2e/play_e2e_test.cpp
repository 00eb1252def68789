// The play path end to end: the main menu after loading, a new campaign from it, the map
// view with a unit that moves on a right click, back to the menu, a second game, and quit.
#include "tests/support/prog_run.h"
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>

namespace {

int CountPixels(const ProgImage& img, int x0, int y0, int x1, int y1, bool (*pred)(const uint8_t*)) {
    int n = 0;
    for (int y = y0; y < y1 && y < img.height; y++)
        for (int x = x0; x < x1 && x < img.width; x++) n += pred(&img.rgb[(size_t(y) * img.width + x) * 3]);
    return n;
}

bool Greenish(const uint8_t* p) { return p[1] > 120 && p[1] > p[0] + 40 && p[1] > p[2] + 40; }
bool NotBlack(const uint8_t* p) { return p[0] + p[1] + p[2] > 60; }

int CellDistance(long a, long b) {
    int dx = std::abs(int(a >> 8) - int(b >> 8)), dy = std::abs(int(a & 0xFF) - int(b & 0xFF));
    return dx + dy;
}

}  // namespace

TEST(PlayE2e, MenuNewGameMoveOrderBackToMenuAndQuit) {
    ProgRun run("play");
    run.Script("@state=3+5 key Escape");            // the intro film
    run.Script("@state=3+30 move 320 400");
    run.Script("@state=3+40 shot menu.ppm");
    run.Script("@state=3+42 key G");
    run.Script("@state=3+50 key H");        // the human race
    run.Script("@state=3+60 key Escape");           // the new-game film
    // The game reads the mouse as a device: moves of more than 100 pixels count double. The
    // pointer is put in the corner first, then walked in short steps.
    run.Script("@state=2+3 move 639 479");
    run.Script("@state=2+3 move 0 0");
    MoveTo(&run, "@state=2+3", 0, 0, 320, 240);
    run.Script("@state=2+10 shot game.ppm");
    // A box over the middle of the view takes the start unit.
    MoveTo(&run, "@state=2+12", 320, 240, 120, 60);
    run.Script("@state=2+12 down 120 60 left");
    MoveTo(&run, "@state=2+16", 120, 60, 360, 300);
    run.Script("@state=2+20 up 360 300 left");
    MoveTo(&run, "@selected=1+3", 360, 300, 60, 380);
    run.Script("@selected=1+5 down 60 380 right");
    run.Script("@selected=1+8 up 60 380 right");
    run.Script("@unit_moved=1+2 key Escape");      // the in-game menu
    run.Script("@ingame_menu=1+3 key Q");          // quit to the main menu
    run.Script("@ingame_menu=1+7 key Y");           // yes, leave the battle
    run.Script("@menu_return=1+10 key G");
    run.Script("@menu_return=1+18 key H");        // the human race
    run.Script("@menu_return=1+30 key Escape");    // the film again
    run.Script("@campaign=2+20 key Escape");
    run.Script("@ingame_menu=2+3 key Q");
    run.Script("@ingame_menu=2+7 key Y");           // yes, leave the battle
    run.Script("@menu_return=2+10 key Q");
    run.Script("@menu_return=2+14 key Y");        // yes, quit the program
    run.TimeoutMs(120000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_FALSE(r.HasKey("msgbox")) << r.stderrText;
    EXPECT_TRUE(run.DataExists("setup.dat"));

    // The menu: entries in the menu font's green over the left column, and not the loading bar's green.
    ProgImage menu;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/menu.ppm", &menu));
    EXPECT_GT(CountPixels(menu, 4, 137, 223, 167, Greenish), 50);
    EXPECT_GT(CountPixels(menu, 4, 298, 223, 328, Greenish), 50);
    EXPECT_EQ(CountPixels(menu, 150, 400, 480, 440, Greenish), 0) << "the loading bar is still shown";

    // The game: terrain around the start unit.
    ProgImage game;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/game.ppm", &game));
    EXPECT_GT(CountPixels(game, 160, 120, 320, 320, NotBlack), 160 * 200 / 2);

    // The box selected the start unit and the right click on open ground sent it towards
    // the clicked cell.
    ASSERT_TRUE(r.Has("selected", 1));
    ASSERT_TRUE(r.Has("order_move", 1));
    std::vector<long> target = r.Values("order_cell");
    ASSERT_EQ(target.size(), 1u);
    ASSERT_TRUE(r.Has("unit_moved", 1)) << "the unit never left its cell";
    long orderPaint = r.FirstPaint("order_move", 1), movedPaint = r.FirstPaint("unit_moved", 1);
    long atOrder = -1, moved = -1;
    for (const ProgTraceLine* l : r.Lines("selcell")) {
        if (long(l->paint) <= orderPaint) atOrder = l->value;
        if (long(l->paint) <= movedPaint) moved = l->value;
    }
    ASSERT_GE(atOrder, 0);
    EXPECT_GT(CellDistance(atOrder, target[0]), 3);
    EXPECT_LT(CellDistance(moved, target[0]), CellDistance(atOrder, target[0]));

    // Escape left the battle for the menu twice, and the second game started like the first.
    EXPECT_TRUE(r.Has("campaign", 2));
    EXPECT_TRUE(r.Has("menu_return", 2));
    EXPECT_LT(r.FirstPaint("menu_return", 1), r.FirstPaint("campaign", 2));
    EXPECT_TRUE(r.Has("state", 0));
}

TEST(PlayE2e, IntroEntryPlaysTheFilmAgainAndComesBack) {
    ProgRun run("intro");
    run.Script("@state=3+5 key Escape");
    run.Script("@state=3+30 shot before.ppm");
    run.Script("@state=3+32 key I");
    run.Script("@state=3+45 shot film.ppm");
    run.Script("@state=3+47 key Escape");
    run.Script("@state=3+70 shot after.ppm");
    run.Script("@state=3+72 key Q");
    run.Script("@state=3+76 key Y");        // yes, quit the program
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ProgImage before, film, after;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/before.ppm", &before));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/film.ppm", &film));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/after.ppm", &after));
    EXPECT_NE(before.rgb, film.rgb);
    // Back on the main menu: its entries as they were.
    EXPECT_EQ(CountPixels(after, 4, 98, 223, 328, Greenish), CountPixels(before, 4, 98, 223, 328, Greenish));
    EXPECT_GT(CountPixels(after, 4, 98, 223, 328, Greenish), 100);
}
