// The player's hands through the real program: the start unit taken by a box, stored as
// control group 1 with Ctrl+1, dropped by a click on open ground, taken back with 1 and
// sent off by a right click.
#include "defs/defs.h"
#include "objects/tables.h"
#include "tests/support/prog_run.h"
#include "tests/support/runner_save.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "world/map.h"
#include "world/save.h"
#include "world/session.h"
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <vector>
#include <string>
#include <gtest/gtest.h>

TEST(InputE2e, BoxControlGroupAndOrder) {
    ProgRun run("input_e2e");
    run.Script("@state=3+5 key Escape");   // the intro film
    run.Script("@state=3+42 key G");
    run.Script("@state=3+50 key H");        // the human race
    run.Script("@state=3+60 key Escape");  // the new-game film
    run.Script("@state=2+3 move 639 479");
    run.Script("@state=2+3 move 0 0");
    MoveTo(&run, "@state=2+3", 0, 0, 320, 240);
    MoveTo(&run, "@state=2+12", 320, 240, 120, 60);
    run.Script("@state=2+12 down 120 60 left");
    MoveTo(&run, "@state=2+16", 120, 60, 360, 300);
    run.Script("@state=2+20 up 360 300 left");
    // Ctrl+1 stores it; a click on open ground in the corner drops it; 1 takes it back.
    run.Script("@selected=1+3 keydown 224");
    run.Script("@selected=1+4 key 30");   // SDL_SCANCODE_1
    run.Script("@selected=1+5 keyup 224");
    MoveTo(&run, "@selected=1+6", 360, 300, 20, 20);
    run.Script("@selected=1+8 down 20 20 left");
    run.Script("@selected=1+10 up 20 20 left");
    run.Script("@selected=0+3 key 30");   // SDL_SCANCODE_1
    MoveTo(&run, "@group_key=1010+2", 20, 20, 60, 380);
    run.Script("@group_key=1010+4 down 60 380 right");
    run.Script("@group_key=1010+6 up 60 380 right");
    run.Script("@order_move=1+3 close");
    run.TimeoutMs(60000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("selected", 1));
    EXPECT_TRUE(r.Has("group_key", 1011)) << "Ctrl+1 stored the one unit";
    EXPECT_TRUE(r.Has("selected", 0)) << "the click on open ground dropped it";
    EXPECT_TRUE(r.Has("group_key", 1010)) << "1 took the group back";
    EXPECT_LT(r.FirstPaint("group_key", 1011), r.FirstPaint("selected", 0));
    EXPECT_LT(r.FirstPaint("selected", 0), r.FirstPaint("group_key", 1010));
    EXPECT_TRUE(r.Has("order_move", 1)) << "the group's right click gave its move";
}

// The keys of the display, the zoom and the chat line in the running program, with the hint
// line: before the base stands the first planet's advice shows; F7 and F5 switch the display
// keeping the view's middle; F8 held zooms in, F9 held out; Shift+Enter opens the console
// line and its prompt; Esc closes it. The F7 and F5 shots stay in the build's test output.
TEST(InputE2e, DisplayZoomAndChatKeys) {
    ProgRun run("input_keys_e2e");
    run.Script("@state=3+5 key Escape");   // the intro film
    run.Script("@state=3+42 key G");
    run.Script("@state=3+48 key H");        // the human race
    run.Script("@state=3+60 key Escape");  // the new-game film
    run.Script("@state=2+3 move 320 240");
    run.Script("@state=2+10 key F7");
    run.Script("@display_mode=2+8 shot f7.ppm");
    run.Script("@display_mode=2+10 key F5");
    run.Script("@display_mode=0+8 shot f5.ppm");
    run.Script("@display_mode=0+10 keydown 65");    // F8 held until the zoom is full
    run.Script("@zoom=200+1 keyup 65");
    run.Script("@zoom=200+3 shot zoomed.ppm");
    run.Script("@zoom=200+5 keydown 66");           // F9 held until it is back
    run.Script("@zoom=100+1 keyup 66");
    run.Script("@zoom=100+4 keydown 225");          // Shift+Enter: the console line
    run.Script("@zoom=100+5 key Return");
    run.Script("@zoom=100+6 keyup 225");
    run.Script("@chat_mode=3+4 shot console.ppm");
    run.Script("@chat_mode=3+6 key Escape");       // closes it
    run.Script("@chat_mode=3+12 close");
    run.Frames("last");
    run.TimeoutMs(60000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.Has("hint_text", 158)) << "no advice before the base";
    ASSERT_TRUE(r.Has("display_mode", 2));
    ASSERT_TRUE(r.Has("display_mode", 0));
    // Held, each key went on stepping past its first frame's two steps, to the end of its range.
    std::vector<long> zoom = r.Values("zoom");
    ASSERT_GE(zoom.size(), 4u);
    EXPECT_EQ(zoom.front(), 114);
    EXPECT_TRUE(r.Has("zoom", 200));
    EXPECT_EQ(zoom.back(), 100);
    EXPECT_TRUE(r.Has("chat_mode", 3));
    EXPECT_TRUE(r.Has("hint_text", 0)) << "the console's prompt";
    bool sizes[2] = {};
    for (const ProgTraceLine* l : r.Lines("present")) {
        sizes[0] |= l->rest.find("1024x768") != std::string::npos;
        sizes[1] |= long(l->paint) > r.FirstPaint("display_mode", 0) && l->rest.find("640x480") != std::string::npos;
    }
    EXPECT_TRUE(sizes[0] && sizes[1]);
    std::filesystem::path out = std::filesystem::current_path() / "input_shots";
    std::filesystem::create_directories(out);
    for (const char* shot : {"f7.ppm", "f5.ppm", "zoomed.ppm", "console.ppm"}) {
        ProgImage img;
        ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/" + shot, &img)) << shot;
        std::filesystem::copy_file(run.Dir() + "/frames/" + shot, out / shot, std::filesystem::copy_options::overwrite_existing);
    }
    ProgImage f7, f5;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/f7.ppm", &f7));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/f5.ppm", &f5));
    EXPECT_EQ(f7.width, 1024);
    EXPECT_EQ(f5.width, 640);
}

namespace {

// Two squads of the local side and one more unit (its side and type) three cells east of them,
// the view on them, written as a save by the session runner into the run's data; the script
// loads it from the in-game menu and box-selects both squads. The target unit's cell is 8 cells
// right and 6 down of the view's corner; its sprite stands about a cell up and left of the cell.
const int kTargetX = 8 * 32 - 14, kTargetY = 6 * 32 - 14;

void SquadsAndATarget(ProgRun* run, const char* name, int targetSide, const char* targetType) {
    std::string dir = TestDataDirMake(name);
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    int marines = DefsFindUnit("U_H_MARINES"), target = DefsFindUnit(targetType);
    ASSERT_GT(marines, 0);
    ASSERT_GT(target, 0);
    int sx = gPlayers[0].startX[cfg.planet], sy = gPlayers[0].startY[cfg.planet];
    std::vector<SessionRunOrder> orders;
    for (int i = 0; i < 2; i++) {
        SessionRunOrder o = SessionUnitOrder(0, 0, 0, 235, 0);
        o.params[1] = marines;
        o.params[4] = (sx - 1) & gCellMaskX;
        o.params[5] = (sy + 2 * i) & gCellMaskY;
        orders.push_back(o);
    }
    SessionRunOrder t = SessionUnitOrder(0, 0, uint16_t(targetSide), 235, 0);
    t.params[1] = target;
    t.params[4] = (sx + 3) & gCellMaskX;
    t.params[5] = (sy + 1) & gCellMaskY;
    orders.push_back(t);
    SessionRunnerSteps(2, orders.data(), int(orders.size()));
    int targets = 0;
    for (int s = 1; s < SIDE_SLOTS; s++) targets += gUnits[targetSide][s].type == target;
    ASSERT_EQ(targets, 1);
    gViewCellX = (sx - 5) & gCellMaskX;
    gViewCellY = (sy - 5) & gCellMaskY;

    SaveInto(run, dir, "squads");
    if (::testing::Test::HasFatalFailure()) return;

    run->Script("@state=3+5 key Escape");            // the intro film
    run->Script("@state=3+40 key G");
    run->Script("@state=3+48 key H");                // the human race
    run->Script("@state=3+60 key Escape");           // the new-game film
    run->Script("@state=2+20 key Escape");           // the in-game menu's load screen
    run->Script("@ingame_menu=1+6 key L");
    run->Script("@ingame_menu=1+12 key Return");     // the only save is the first row
    run->Script("@game_loaded=1+10 move 639 479");
    run->Script("@game_loaded=1+11 move 0 0");
    MoveTo(run, "@game_loaded=1+11", 0, 0, 100, 140);
    run->Script("@game_loaded=1+14 down 100 140 left");
    MoveTo(run, "@game_loaded=1+16", 100, 140, 190, 270);
    run->Script("@game_loaded=1+20 up 190 270 left");
    MoveTo(run, "@selected=2+4", 190, 270, kTargetX, kTargetY);
}

void KeepShot(ProgRun* run, const char* shot, const char* as) {
    std::filesystem::path out = std::filesystem::current_path() / "input_shots";
    std::filesystem::create_directories(out);
    std::error_code ec;
    std::filesystem::copy_file(run->Dir() + "/frames/" + shot, out / as, std::filesystem::copy_options::overwrite_existing, ec);
}

}  // namespace

// An attack order given by hand: the pointer rests on a foreign vehicle beside the two loaded
// own squads (the foreign cursor) and a right click on it gives the attack orders.
TEST(InputE2e, RightClickOnAForeignVehicleAttacksIt) {
    ProgRun run("input_attack_e2e");
    SquadsAndATarget(&run, "input_attack_e2e", 1, "U_A_SKIMMER");
    if (HasFatalFailure()) return;
    const std::string x = std::to_string(kTargetX), y = std::to_string(kTargetY);
    run.Script("@selected=2+14 shot hover.ppm");
    run.Script("@selected=2+16 down " + x + " " + y + " right");
    run.Script("@selected=2+18 up " + x + " " + y + " right");
    run.Script("@selected=2+30 key Escape");
    run.Script("@ingame_menu=2+3 key Q");
    run.Script("@ingame_menu=2+7 key Y");
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.Frames("last");
    run.TimeoutMs(60000);
    ProgResult r = run.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    ASSERT_TRUE(r.Has("selected", 2)) << "the box takes both squads";
    // (The hint line keeps the first planet's advice: no base stands yet.)
    EXPECT_TRUE(r.Has("hint_text", 158));
    EXPECT_TRUE(r.Has("cursor", 2)) << "the foreign cursor";
    EXPECT_TRUE(r.Has("order_attack", 2)) << "both squads ordered to attack";
    EXPECT_FALSE(r.HasKey("order_move")) << "the right click was no move";
    KeepShot(&run, "hover.ppm", "hover.ppm");
}

// The attack-own order by hand: a Shift+Ctrl right click on an own truck beside the two loaded
// squads orders them to shoot it, until it is destroyed.
TEST(InputE2e, ShiftCtrlRightClickOnAnOwnVehicleShootsItDown) {
    ProgRun run("input_attack_own_e2e");
    SquadsAndATarget(&run, "input_attack_own_e2e", 0, "U_H_ENGINEER");
    if (HasFatalFailure()) return;
    const std::string x = std::to_string(kTargetX), y = std::to_string(kTargetY);
    run.Script("@selected=2+14 keydown 225");       // left Shift
    run.Script("@selected=2+15 keydown 224");       // left Ctrl
    run.Script("@selected=2+16 down " + x + " " + y + " right");
    run.Script("@selected=2+18 up " + x + " " + y + " right");
    run.Script("@selected=2+19 keyup 224");
    run.Script("@selected=2+20 keyup 225");
    run.Script("@map_effects=1+2 shot fire.ppm");
    run.Script("@order_attack=2+2000 close");       // the run's end if the truck stands
    run.Frames("last");
    run.TimeoutMs(90000);
    ProgResult r = run.Run();
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    ASSERT_TRUE(r.Has("selected", 2)) << "the box takes both squads";
    EXPECT_TRUE(r.Has("order_attack", 2)) << "both squads ordered to attack the own truck";
    EXPECT_FALSE(r.HasKey("order_move")) << "the right click was no move";
    std::vector<long> units = r.Values("local_units");
    ASSERT_FALSE(units.empty());
    long first = -1;
    for (const ProgTraceLine* l : r.Lines("local_units"))
        if (long(l->paint) >= r.FirstPaint("game_loaded", 1) && first < 0) first = l->value;
    EXPECT_EQ(units.back(), first - 1) << "the truck was shot down";
    KeepShot(&run, "fire.ppm", "fire_own.ppm");
}
