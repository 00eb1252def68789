// The player's hands through the real program: the start unit taken by a box, stored as
// control group 1 with Ctrl+1, dropped by a click on open ground, taken back with 1 and
// sent off by a right click.
#include "ai/ai.h"
#include "defs/defs.h"
#include "objects/tables.h"
#include "tests/e2e/input_e2e_steps.h"
#include "tests/support/prog_run.h"
#include "tests/support/runner_save.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "world/map.h"
#include "world/rules.h"
#include "world/save.h"
#include "world/session.h"
#include "objects/create.h"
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

}  // namespace

// An attack order given by hand: the pointer rests on a foreign vehicle beside the two loaded
// own squads (the foreign cursor) and a right click on it gives the attack orders.
TEST(InputE2e, RightClickOnAForeignVehicleAttacksIt) {
    ProgRun run("input_attack_e2e");
    // An unarmed target: an armed one could kill a squad before the click on a slow machine.
    SquadsAndATarget(&run, "input_attack_e2e", 1, "U_A_CRAWLER");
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
    run.Script("@local_units=3+10 close");          // the truck is down: two squads and the start unit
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

namespace {

// Cells of the hands' planet (64 x 64): the local start 4 cells from the right edge, the
// computer's start in sight of it. The view's corner is 7 cells up and left of the local
// start, so cell (x, y) is drawn at ((x - 53) * 32, (y - 25) * 32), the right edge at 352.
const int kViewX = 53, kViewY = 25;
// The computer's vehicle, and how far east of the tanks the far move goes.
const int kVehicleX = 2, kVehicleY = 38;
int sFarK;
int Px(int cell, int corner) { return ((cell - corner) & 63) * 32; }

// Where the pointer rests on a unit: a ground unit's sprite stands about half a cell up and
// left of its cell, a flying one's three and a half cells up.
std::string At(int cx, int cy) {
    return std::to_string(Px(cx, kViewX) - 14) + " " + std::to_string(Px(cy, kViewY) - 14);
}
std::string AtAir(int cx, int cy) {
    return std::to_string(Px(cx, kViewX) + 8) + " " + std::to_string(Px(cy, kViewY) - 110);
}

int PlaceFinished(const char* name, int side, int x, int y) {
    int type = DefsFindBuilding(name);
    EXPECT_GT(type, 0) << name;
    int slot = type > 0 ? PlaceBuilding(x, y, type, 0, side, CREATE_LIMIT_SETUP) : 0;
    EXPECT_GT(slot, 0) << name;
    if (slot <= 0) return 0;
    Building& b = gBuildings[side][slot];
    b.flags = 3;
    b.animSet = 2;
    b.activity = uint16_t(gBuildingTypes[type].defaultActivity);
    b.progress = 0;
    b.hitPoints = gBuildingTypes[type].maxHitPoints;
    return slot;
}

// The hands' planet as a lobby game with one human and one computer place starts it, with the
// computer's flying start unit and a vehicle of its side, three tanks on both sides of the right edge, two marine squads,
// a finished defence tower, written as a save by the session runner; the script loads it
// from the main menu. The orders the runner gave are in the save's queue (none left).
void StartOnHandsPlanet(ProgRun* run, const char* name) {
    std::string dir = TestDataDirMake(name);
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionNetConfig cfg;
    cfg.flags[1] = 11;
    cfg.mapFile = "Input.mpm";
    cfg.computerPlayers = true;
    ASSERT_EQ(SessionRunnerStartNetwork(cfg), 0) << gSessionError;
    ASSERT_EQ(gPlayers[0].startX[NETGAME_PLANET], 60);
    ASSERT_EQ(gPlayers[0].startY[NETGAME_PLANET], 32);
    int ship = SpawnAirUnit(gPlayers[1].startX[NETGAME_PLANET], gPlayers[1].startY[NETGAME_PLANET],
                            DefsFindUnit("U_A_SEEDSHIP"), 1, CREATE_LIMIT_SETUP);
    ASSERT_GT(ship, 0);
    gPlayers[1].startUnit[NETGAME_PLANET] = ship;
    // The computer's vehicle in the view's lower right corner: unarmed, and out of the reach of
    // the tower, the tanks and the squads, so it stands there whenever the right click comes.
    SessionRunOrder vehicle = SessionUnitOrder(0, 0, 1, 235, 0);
    vehicle.params[1] = DefsFindUnit("U_A_CRAWLER");
    vehicle.params[4] = kVehicleX;
    vehicle.params[5] = kVehicleY;
    std::vector<SessionRunOrder> orders{vehicle};
    auto unit = [&](const char* type, int x, int y) {
        SessionRunOrder o = SessionUnitOrder(0, 0, 0, 235, 0);
        o.params[1] = DefsFindUnit(type);
        o.params[4] = x;
        o.params[5] = y;
        ASSERT_GT(o.params[1], 0) << type;
        orders.push_back(o);
    };
    unit("U_H_TANK", 62, 29);
    unit("U_H_TANK", 63, 29);
    unit("U_H_TANK", 0, 29);
    unit("U_H_MARINES", 54, 36);
    unit("U_H_MARINES", 54, 38);
    ASSERT_GT(PlaceFinished("B_H_TOWER", 0, 57, 30), 0);
    SessionRunnerSteps(2, orders.data(), int(orders.size()));
    ASSERT_EQ(int(UnitHeaderLive(0)), 6) << "the lander, three tanks, two squads";
    ASSERT_EQ(MapCellAt(kVehicleX, kVehicleY).occupantKind & OWNER_SIDE_MASK, 1) << "the vehicle on its cell";
    // The far move's goal, east of the tanks across the map's edge: clear ground round it, seen
    // before (a group move towards ground never seen stops at the nearest seen cell).
    RevealMap(0);
    sFarK = 0;
    for (int k = 20; k <= 26 && !sFarK; k++) {
        bool clear = true;
        for (int x = 60 + k; x <= 66 + k && clear; x++)
            for (int y = 26; y <= 32 && clear; y++) {
                int i = MapIndex(x & gCellMaskX, y);
                clear = gPassability[i] != 0 && gMapCells[i].occupantKind == 0;
            }
        if (clear) sFarK = k;
    }
    ASSERT_GT(sFarK, 0) << "no clear ground 20 to 26 cells east of the tanks";
    // The computer side stands still, so its ship is where the script points however slowly
    // the paints come.
    gAiPlayers[1].nActive = 0;
    gViewCellX = kViewX;
    gViewCellY = kViewY;
    SaveInto(run, dir, "hands");
    if (::testing::Test::HasFatalFailure()) return;
    run->Script("@state=3+5 key Escape");        // the intro film
    run->Script("@state=3+40 key L");            // load game
    run->Script("@state=3+48 key Return");       // the only row
}

}  // namespace

// The player's hands on their own planet, through the real program: over an own tank and the
// computer's flying ship the hints and cursors; the tower alone fires at the ship; the start
// unit deploys by a quick second right press; a building type from the panel is refused on the
// base, placed on free ground, and a second one given up by a right press; the base's workers;
// three tanks boxed across the map's right edge, kept as group 1, dropped by a click on open
// ground and taken back with 1; Alt+1 and a right press on the minimap send them far across the
// edge until all three stand there; a right click on the computer's vehicle gives the attack
// orders; one squad joins the other by a quick second right press; the display and zoom keys and
// the panel, bar, log, minimap, follow, mark and split keys. The run's steps, replayed from its
// save in the session runner, reach its final digest.
TEST(InputE2e, HandsPlanetMilestone) {
    ProgRun run("input_hands_e2e");
    StartOnHandsPlanet(&run, "input_hands_e2e");
    if (HasFatalFailure()) return;
    const std::string ship = AtAir(56, 33), tank = At(62, 29), vehicle = At(kVehicleX, kVehicleY);
    std::string at = "@game_loaded=1";
    run.Script(at + "+10 move 639 479");
    run.Script(at + "+11 move 0 0");
    sX = sY = 0;
    Hover(&run, at, 11, tank);
    run.Script(at + "+20 shot own.ppm");
    // The tower alone, its hint and cursor over the computer's ship, and a right click on the
    // ship: the tower fires (first, while the ship still hangs where it started).
    Click(&run, at, 21, Px(57, kViewX) + 4, Px(30, kViewY) + 6);
    Hover(&run, at, 28, ship);
    // Pressed once the pointer is over the ship (its hint shows): on a slow machine the ship
    // may have drifted from its start by a fixed paint.
    run.Script("@hint_text=133+1 shot foreign.ppm");
    run.Script("@hint_text=133+2 down " + ship + " right");
    run.Script("@hint_text=133+3 up " + ship + " right");
    // The lander alone, then the quick second right press south of it: it lands as the base
    // (early: the flying units drift about as the game goes on).
    at = "@order_tower=1";
    Box(&run, at, 2, Px(60, kViewX) - 34, Px(32, kViewY) - 144, Px(60, kViewX) + 36, Px(32, kViewY) - 74);
    QuickRight(&run, at, 14, At(60, 35));
    // The panel's build list, its first type refused on the base and placed on free ground;
    // the second time a right press over the view gives it up.
    at = "@building_done=1";
    Click(&run, at, 10, 505, 180);                 // the buildings tab
    Click(&run, at, 20, 520, 210);                 // the build-list button
    Click(&run, at, 32, 530, 270);                 // the first type of the list: armed
    Click(&run, at, 42, Px(60, kViewX) + 16, Px(35, kViewY) + 16);   // on the base: refused
    Click(&run, at, 52, Px(0, kViewX) + 16, Px(34, kViewY) + 16);    // free ground: placed
    at = "@local_buildings=3";
    Click(&run, at, 10, 530, 270);                 // armed again
    Click(&run, at, 20, Px(2, kViewX) + 16, Px(36, kViewY) + 16, "right");   // given up
    // The base's workers: the base selected, Insert one more in, End all out.
    Click(&run, at, 30, Px(60, kViewX) + 30, Px(35, kViewY) + 20);
    Key(&run, at, 40, "Insert");
    Key(&run, at, 43, "End");
    // The three tanks across the edge; Ctrl+1; a click on open ground; 1.
    Box(&run, at, 50, Px(61, kViewX) + 8, Px(28, kViewY) + 8, Px(0, kViewX) + 40, Px(29, kViewY) + 28);
    at = "@selected=3";
    run.Script(at + "+2 keydown 224");
    Key(&run, at, 3, "30");
    run.Script(at + "+4 keyup 224");
    Click(&run, "@group_key=1031", 1, Px(3, kViewX) + 16, Px(27, kViewY) + 16);
    Key(&run, "@group_key=1031", 9, "30");
    // Alt+1 centres the view on the group's first tank (its cell becomes the view's middle, 7
    // cells in from the corner); the minimap, at zoom 2 for this map, starts 24 cells left of
    // and 24 up from the view's corner. A right press on it sFarK cells east of that tank, across
    // the map's edge, waited for until all three stand there; Space takes the view back to where
    // it was (Alt+1 left the old middle as the mark).
    at = "@group_key=1030";
    run.Script(at + "+4 keydown 226");
    Key(&run, at, 5, "30");
    run.Script(at + "+6 keyup 226");
    const int mmX = 480 + 6 + 2 * (31 + sFarK) + 1, mmY = 6 + 2 * 31 + 1;
    Hover(&run, at, 8, mmX, mmY);
    run.Script(at + "+14 down " + std::to_string(mmX) + " " + std::to_string(mmY) + " right");
    run.Script(at + "+15 up " + std::to_string(mmX) + " " + std::to_string(mmY) + " right");
    run.Script("@sel_at_goal=3+4 shot moved.ppm");
    // A right click on the computer's vehicle: the attack orders.
    at = "@sel_at_goal=3";
    Key(&run, at, 6, "Space");
    Hover(&run, at, 8, vehicle);
    run.Script(at + "+14 down " + vehicle + " right");
    run.Script(at + "+15 up " + vehicle + " right");
    // One squad onto the other by a quick second right press: they join.
    at = "@order_attack=3";
    Box(&run, at, 1, Px(54, kViewX) - 8, Px(36, kViewY) - 8, Px(54, kViewX) + 40, Px(36, kViewY) + 28);
    QuickRight(&run, at, 12, std::to_string(Px(54, kViewX) - 16) + " " + std::to_string(Px(38, kViewY) - 18));
    at = "@order_join=1";
    // The display modes and the other keys.
    Key(&run, at, 10, "F7");
    run.Script("@display_mode=2+8 shot f7.ppm");
    Key(&run, "@display_mode=2", 10, "F5");
    at = "@display_mode=0";
    run.Script(at + "+8 shot f5.ppm");
    const char* keys[] = {"Q", "W", "E", "R", "R", "K", "M", "M", "S", "S", "Space"};
    int step = 10;
    for (const char* k : keys) Key(&run, at, step += 3, k);
    run.Script(at + "+" + std::to_string(step += 3) + " keydown 65");   // F8 held to the full zoom
    run.Script("@zoom=200+1 keyup 65");
    run.Script("@zoom=200+3 keydown 66");                                // F9 held until it is back
    run.Script("@zoom=100+1 keyup 66");
    Key(&run, "@zoom=100", 3, "Z");
    Key(&run, "@zoom=100", 9, "Escape");
    run.Script("@ingame_menu=1+3 key Q");
    run.Script("@ingame_menu=1+7 key Y");
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");
    run.Frames("last");
    run.TimeoutMs(240000);   // a loaded machine paints slowly: the steps wait on traced states
    const std::string log = StepLogOn(&run);
    ProgResult r = run.Run();
    if (getenv("INPUT_E2E_TRACE"))
        for (const ProgTraceLine& l : r.trace)
            if (l.key != "present" && l.key != "map_effects" && l.key != "selcell" && l.key != "script")
                fprintf(stderr, "%u %s %s\n", l.paint, l.key.c_str(), l.rest.c_str());
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    // Hints and cursors: an own unit, the computer's ship.
    EXPECT_TRUE(r.Has("hint_text", 132));
    EXPECT_TRUE(r.Has("hint_text", 133)) << "the foreign unit's hint";
    EXPECT_TRUE(r.Has("cursor", 12));
    EXPECT_TRUE(r.Has("cursor", 2)) << "the foreign cursor";
    // The box across the edge, the group kept, dropped and taken back, in that order.
    EXPECT_TRUE(r.Has("selected", 3)) << "the box across the right edge took the three tanks";
    EXPECT_LT(r.FirstPaint("selected", 3), r.FirstPaint("group_key", 1031));
    EXPECT_LT(r.FirstPaint("group_key", 1031), r.FirstPaint("group_key", 1030));
    // The orders: attack, tower fire, join, the landing, the group's move to its end.
    EXPECT_TRUE(r.Has("order_attack", 3));
    EXPECT_TRUE(r.Has("order_tower", 1));
    EXPECT_TRUE(r.Has("order_join", 1)) << "the squad's quick second press on the other";
    EXPECT_TRUE(r.Has("building_done", 1)) << "the start unit landed as the base";
    EXPECT_TRUE(r.Has("sel_at_goal", 3)) << "all three tanks reached the move's cell";
    // The far move: its goal sFarK cells east of the first tank, across the map's right edge,
    // where the first tank went from the left of the edge, on through its right, to the goal.
    ASSERT_TRUE(r.Has("order_move", 3));
    const long ordered = r.FirstPaint("order_move", 3);
    long goal = -1;
    for (const ProgTraceLine* l : r.Lines("order_cell"))
        if (long(l->paint) == ordered) goal = l->value;
    EXPECT_LE(std::abs(int(goal / 256) - ((62 + sFarK) & 63)), 2) << "goal " << goal / 256 << "," << goal % 256;
    EXPECT_EQ(goal % 256, 29);
    long leftOfEdge = -1, rightOfEdge = -1;
    for (const ProgTraceLine* l : r.Lines("selcell")) {
        if (long(l->paint) < ordered || long(l->paint) > r.FirstPaint("sel_at_goal", 3)) continue;
        int x = int(l->value / 256);
        if (x >= 56 && leftOfEdge < 0) leftOfEdge = l->paint;
        if (x >= 1 && x <= 12 && rightOfEdge < 0) rightOfEdge = l->paint;
    }
    EXPECT_GE(leftOfEdge, 0) << "the first tank set out left of the edge";
    EXPECT_GT(rightOfEdge, leftOfEdge) << "and crossed it on the way";
    // Placement: refused on the base and still armed, placed on free ground, given up.
    ASSERT_TRUE(r.HasKey("panel_place_refused"));
    ASSERT_TRUE(r.HasKey("panel_placed"));
    EXPECT_LT(r.Lines("panel_place_refused")[0]->paint, r.Lines("panel_placed")[0]->paint);
    EXPECT_EQ(r.Lines("panel_placed").size(), 1u);
    EXPECT_TRUE(r.HasKey("place_cancel")) << "the right press gave up the second one";
    EXPECT_TRUE(r.Has("hint_text", 128)) << "the placing hint";
    // The keys reached their targets.
    EXPECT_TRUE(r.Has("display_mode", 2));
    EXPECT_TRUE(r.Has("display_mode", 0));
    for (int scan : {0x10, 0x11, 0x12, 0x13, 0x25, 0x32, 0x1F, 0x39, 0x42, 0x43, 0x2C})
        EXPECT_TRUE(r.Has("main_key", scan)) << "key " << scan;
    EXPECT_TRUE(r.Has("zoom", 200)) << "F8 held zoomed in all the way";
    EXPECT_TRUE(r.Has("zoom", 100)) << "F9 held zoomed back out";
    EXPECT_TRUE(r.Has("people_key", 1));
    EXPECT_TRUE(r.Has("people_key", -10000));
    EXPECT_TRUE(r.Has("ingame_menu", 1)) << "Esc opened the in-game menu";
    ExpectReplayed(r, log, "hands");
    for (const char* k : {"own", "foreign", "tower", "tower2", "moved", "f7", "f5"}) KeepShot(&run, (std::string(k) + ".ppm").c_str(), (std::string("hands_") + k + ".ppm").c_str());
}

