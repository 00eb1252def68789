// The battle on screen in each display mode through the real program: the settings' mode,
// a new game from the main menu, the start unit box-selected (terrain, fog edges, the unit
// with its mark and red bar, the minimap), sent to deploy, the base selected and the speed
// key's line on the log. The shots stay in the build's test output for a person to look at.
#include "tests/support/prog_run.h"
#include "tests/support/setup_file.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>

#include "engine/settings.h"
#include "world/block.h"
#include "world/setup.h"

namespace {

const uint8_t* Px(const ProgImage& img, int x, int y) { return &img.rgb[(size_t(y) * img.width + x) * 3]; }

int Count(const ProgImage& img, int x0, int y0, int x1, int y1, bool (*pred)(const uint8_t*)) {
    int n = 0;
    for (int y = y0; y < y1 && y < img.height; y++)
        for (int x = x0; x < x1 && x < img.width; x++) n += pred(Px(img, x, y));
    return n;
}

bool NotBlack(const uint8_t* p) { return p[0] + p[1] + p[2] > 0; }
bool Black(const uint8_t* p) { return p[0] + p[1] + p[2] == 0; }
bool BarRed(const uint8_t* p) { return p[0] > 240 && p[1] == 0 && p[2] == 0; }
bool Bright(const uint8_t* p) { return p[0] > 200 && (p[1] > 200 || p[1] < 30) && (p[2] > 200 || p[2] < 30); }

// "setup.dat" as the settings writer makes it, with the display mode and target markers on.
void WriteSettings(ProgRun* run, int mode) {
    SetupBlock b{};
    b.displayMode = mode;
    b.musicOn = 0;
    b.effectsOn = 0;
    b.effectsVolume = 50;
    b.musicVolume = 50;
    b.flags = 1;
    snprintf(b.playerName, sizeof b.playerName, "tester");
    WriteSetupFile(run, b);
}

struct Mode { int mode, w, h, used; };

void RunMode(const Mode& m) {
    std::string name = "view_mode" + std::to_string(m.mode);
    ProgRun run(name.c_str());
    WriteSettings(&run, m.mode);
    int vw = m.w - 160, vh = m.used - 32, cx = vw / 2, cy = vh / 2;
    run.Script("@state=3+5 key Escape");
    run.Script("@state=3+42 key G");
    run.Script("@state=3+50 key H");        // the human race
    run.Script("@state=3+60 key Escape");
    run.Script("@state=2+3 move " + std::to_string(m.w - 1) + " " + std::to_string(m.h - 1));
    run.Script("@state=2+3 move 0 0");
    MoveTo(&run, "@state=2+3", 0, 0, cx - 120, cy - 164);
    run.Script("@state=2+10 down " + std::to_string(cx - 120) + " " + std::to_string(cy - 164) + " left");
    MoveTo(&run, "@state=2+14", cx - 120, cy - 164, cx + 120, cy + 76);
    run.Script("@state=2+18 up " + std::to_string(cx + 120) + " " + std::to_string(cy + 76) + " left");
    run.Script("@selected=1+3 shot unit.ppm");
    MoveTo(&run, "@selected=1+4", cx + 120, cy + 76, cx, cy + 144);
    run.Script("@selected=1+6 keydown 225");
    run.Script("@selected=1+7 down " + std::to_string(cx) + " " + std::to_string(cy + 144) + " right");
    run.Script("@selected=1+9 up " + std::to_string(cx) + " " + std::to_string(cy + 144) + " right");
    run.Script("@selected=1+10 keyup 225");
    // The base's picture is open in its middle: clicks with Ctrl held down its lower edge,
    // so that one lands on it and a miss clears nothing.
    run.Script("@building_done=1+2 keydown 224");
    int at = 3;
    for (int dy : {26, 38, 50}) {
        std::string x = std::to_string(cx - 20), y = std::to_string(cy + 144 + dy);
        run.Script("@building_done=1+" + std::to_string(at) + " move " + x + " " + y);
        run.Script("@building_done=1+" + std::to_string(at + 2) + " down " + x + " " + y + " left");
        run.Script("@building_done=1+" + std::to_string(at + 4) + " up " + x + " " + y + " left");
        at += 6;
    }
    run.Script("@building_done=1+" + std::to_string(at) + " keyup 224");
    run.Script("@building_done=1+24 key =");
    run.Script("@building_done=1+28 shot base.ppm");
    run.Script("@building_done=1+30 key Escape");   // the in-game menu
    run.Script("@ingame_menu=1+3 key Q");           // quit to the main menu
    run.Script("@ingame_menu=1+7 key Y");           // yes, leave the battle
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.TimeoutMs(180000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("selected", 1));
    ASSERT_TRUE(r.Has("local_buildings", 1)) << "the start unit never became a building";

    ProgImage unit, base;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/unit.ppm", &unit));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/base.ppm", &base));
    // Kept for a person to look at.
    std::filesystem::path out = std::filesystem::current_path() / "view_shots";
    std::filesystem::create_directories(out);
    std::string prefix = "mode" + std::to_string(m.mode) + "_";
    std::filesystem::copy_file(run.Dir() + "/frames/unit.ppm", out / (prefix + "unit.ppm"),
                               std::filesystem::copy_options::overwrite_existing);
    std::filesystem::copy_file(run.Dir() + "/frames/base.ppm", out / (prefix + "base.ppm"),
                               std::filesystem::copy_options::overwrite_existing);
    for (const ProgImage* img : {&unit, &base}) {
        EXPECT_EQ(img->width, m.w);
        EXPECT_EQ(img->height, m.h);
        // Terrain round the middle of the view, the minimap square at the panel's (6, 6) and
        // the panel's pages drawn below it.
        EXPECT_GT(Count(*img, cx - 120, cy - 120, cx + 120, cy + 120, NotBlack), 240 * 240 * 9 / 10);
        EXPECT_GT(Count(*img, vw + 6, 6, vw + 134, 134, NotBlack), 128 * 128 / 4);
        EXPECT_GT(Count(*img, vw, 140, m.w, m.used, NotBlack), 160 * (m.used - 140) / 2);
        // The unused lines of the 800 x 600 mode stay black.
        if (m.used < m.h) EXPECT_EQ(Count(*img, 0, m.used, m.w, m.h, Black), m.w * (m.h - m.used));
    }
    // The selected unit's red bar near the middle of the view; the base's after the click.
    EXPECT_GT(Count(unit, cx - 96, cy - 160, cx + 96, cy + 32, BarRed), 3);   // flying: drawn higher
    EXPECT_GT(Count(base, cx - 96, cy + 48, cx + 128, cy + 272, BarRed), 3);
    // The speed key's line at (10, 10).
    EXPECT_GT(Count(base, 10, 10, 200, 40, Bright), 10);
}

}  // namespace

TEST(ViewE2e, Mode0BattleOnScreen) { RunMode({0, 640, 480, 480}); }
TEST(ViewE2e, Mode1BattleOnScreen) { RunMode({1, 800, 600, 576}); }
TEST(ViewE2e, Mode2BattleOnScreen) { RunMode({2, 1024, 768, 768}); }
