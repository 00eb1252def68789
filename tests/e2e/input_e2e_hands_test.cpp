// The hands' planet played from its start through the real program at 1024 x 768: the lander
// lands as the base, the quick types are built from the panel's list and placed by hand, the
// works train the ground type and squads into the yard and the quarters, a unit is let out and
// sent back into its dock by a quick second right press. And the assault from the view in a
// lobby game alone.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "defs/defs.h"
#include "engine/reader.h"
#include "objects/create.h"
#include "objects/economy.h"
#include "objects/panel_lists.h"
#include "objects/tables.h"
#include "tests/e2e/input_e2e_steps.h"
#include "tests/support/place_finished.h"
#include "tests/support/prog_run.h"
#include "tests/support/setup_file.h"
#include "tests/support/runner_save.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "engine/settings.h"
#include "world/block.h"
#include "world/loop.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/save.h"
#include "world/session.h"
#include "world/setup.h"

namespace {

// 1024 x 768: the view is 864 x 736 (27 x 23 cells), the panel right of it.
const int kVw = 1024 - 160;
// The view's corner as the loaded game shows it: the save's corner, kept for the smaller view
// the runner has, moves up and left by the load so that the middle stays. The lander at
// (60, 32) is drawn 19 cells right and 15 down of it. (The pointer never rests on the screen's
// edge, which would scroll the view.)
const int kSavedX = 48, kSavedY = 22, kViewX = 41, kViewY = 17;
int Px(int cell) { return ((cell - kViewX) & 63) * 32; }
int Py(int cell) { return ((cell - kViewY) & 63) * 32; }
std::string Xy(int x, int y) { return std::to_string(x) + " " + std::to_string(y); }
// A ground unit's sprite stands about half a cell up and left of its cell.
std::string AtUnit(int cx, int cy) { return Xy(Px(cx) - 14, Py(cy) - 14); }

void WriteSettings(ProgRun* run) {
    SetupBlock b{};
    b.displayMode = 2;
    b.effectsVolume = 50;
    b.musicVolume = 50;
    b.flags = 1;
    snprintf(b.playerName, sizeof b.playerName, "hands");
    WriteSetupFile(run, b);
}

// The hands' planet as the lobby starts it (one human, one computer place), the computer's
// seed ship beside the local lander (unless `ship` is false), its AI at rest so nothing moves
// but what the script orders; ore for the quick types and people to staff them. `extra` adds to
// the world before the save; the script loads it from the main menu.
void StartHands(ProgRun* run, const char* name, void (*extra)(), void (*before)() = nullptr, bool ship = true) {
    WriteSettings(run);
    std::string dir = TestDataDirMake(name);
    ASSERT_EQ(SessionRunnerInit(), 0);
    if (before) before();
    if (::testing::Test::HasFatalFailure()) return;
    SessionNetConfig cfg;
    cfg.flags[1] = 11;
    cfg.mapFile = "Input.mpm";
    cfg.computerPlayers = true;
    ASSERT_EQ(SessionRunnerStartNetwork(cfg), 0) << gSessionError;
    ASSERT_EQ(gGameType, GAME_NET_SOLO);
    ASSERT_EQ(gPlayers[0].startX[NETGAME_PLANET], 60);
    if (ship) {
        int su = SpawnAirUnit(gPlayers[1].startX[NETGAME_PLANET], gPlayers[1].startY[NETGAME_PLANET],
                              DefsFindUnit("U_A_SEEDSHIP"), 1, CREATE_LIMIT_SETUP);
        ASSERT_GT(su, 0);
        gPlayers[1].startUnit[NETGAME_PLANET] = su;
    }
    for (int k = 0; k < 4; k++) gResourceStocks[0].amount[k + 1] += 400;
    // A vehicle of the computer's far off, out of every gun's reach: the side is not beaten
    // when its ship falls.
    ASSERT_GT(SpawnUnitNear(28, 8, DefsFindUnit("U_A_SKIMMER"), 1, CREATE_LIMIT_SETUP), 0);
    if (extra) extra();
    if (::testing::Test::HasFatalFailure()) return;
    SessionRunnerSteps(2);
    gAiPlayers[1].nActive = 0;
    gViewCellX = kSavedX;
    gViewCellY = kSavedY;
    SaveInto(run, dir, "hands");
    if (::testing::Test::HasFatalFailure()) return;
    run->Script("@state=3+5 key Escape");        // the intro film
    run->Script("@state=3+40 key L");            // load game
    run->Script("@state=3+48 key Return");       // the only row
}

// The game follows the pointer by its motion: pressed against the far corner and then the
// near one, it is at (0, 0), and moved on in the same paint to the middle, so it never rests
// on the edge (which would scroll the view).
void PinPointer(ProgRun* run, const std::string& at) {
    run->Script(at + "+2 move 1023 767");
    run->Script(at + "+2 move 0 0");
    MoveTo(run, at + "+2", 0, 0, 400, 300);
    sX = 400;
    sY = 300;
}

void DumpTrace(const ProgResult& r) {
    if (!getenv("INPUT_E2E_TRACE")) return;
    for (const ProgTraceLine& l : r.trace)
        if (l.key != "present" && l.key != "map_effects" && l.key != "selcell" && l.key != "script")
            fprintf(stderr, "%u %s %s\n", l.paint, l.key.c_str(), l.rest.c_str());
}

}  // namespace


namespace {

const char* const kQuickTypes[4] = {"B_H_QUICKWORKS", "B_H_QUICKDOCK", "B_H_QUICKBARRACKS", "B_H_QUICKTOWER"};

struct HandsPlan {
    int row[4];        // each quick type's row in the build list once the base stands
    int cell[4][2];    // where each goes: free, seen ground clear of the base and of each other
    int size[4][2];
    int base[2];       // the base's corner cell
};
HandsPlan sPlan;

bool Reserved(const int (*rects)[4], int n, int x, int y) {
    for (int i = 0; i < n; i++)
        if (x >= rects[i][0] && x < rects[i][2] && y >= rects[i][1] && y < rects[i][3]) return true;
    return false;
}

// The build list's order comes from a landing in a world of its own; the places from the
// world that is saved, which the script loads.
void PlanRows() {
    SessionNetConfig cfg;
    cfg.flags[1] = 11;
    cfg.mapFile = "Input.mpm";
    ASSERT_EQ(SessionRunnerStartNetwork(cfg), 0) << gSessionError;
    int su = gPlayers[0].startUnit[NETGAME_PLANET];
    ASSERT_GT(su, 0);
    ASSERT_TRUE(UnitCmdGotoDirect(0, su, 60, 35));
    int base = gUnitTypes[gUnits[0][su].type].equivalentBuilding;
    for (int i = 0; i < 3000 && gUnits[0][su].type; i++) SessionRunnerSteps(1);
    SessionRunnerSteps(20);
    int b = 0;
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gBuildings[0][s].type == base) b = s;
    ASSERT_GT(b, 0) << "the base landed";
    sPlan.base[0] = gBuildings[0][b].cellX;
    sPlan.base[1] = gBuildings[0][b].cellY;
    if (sPlan.base[0] < 32) sPlan.base[0] += 64;   // the search's cells run on past the edge
    for (int i = 0; i < 4; i++) {
        int type = DefsFindBuilding(kQuickTypes[i]);
        sPlan.row[i] = -1;
        for (int k = 0; k < PANEL_LIST_ENTRIES; k++)
            if (gPanelBuildLists[0][k] == type) sPlan.row[i] = k;
        ASSERT_GE(sPlan.row[i], 0) << kQuickTypes[i];
        ASSERT_LT(sPlan.row[i], 9) << kQuickTypes[i] << " in the rows shown at once";
    }
}

void PlanCells() {
    // The base where it landed in the planning world, and a cell round it.
    int rects[8][4] = {{sPlan.base[0] - 1, sPlan.base[1] - 1, sPlan.base[0] + 4, sPlan.base[1] + 4}};
    int n = 1;
    for (int i = 0; i < 4; i++) {
        int type = DefsFindBuilding(kQuickTypes[i]);
        const BuildingType& t = gBuildingTypes[type];
        int w = t.sizeA, h = t.sizeB, found = 0;
        for (int y = 29; y <= 41 && !found; y++)
            for (int xx = 54; xx <= 65 && !found; xx++) {
                int x = xx & gCellMaskX;
                bool ok = FootprintIsFree(x, y, type, 8);
                for (int dx = -1; dx <= w && ok; dx++)
                    for (int dy = -1; dy <= h && ok; dy++) {
                        int cx = (x + dx) & gCellMaskX, cy = (y + dy) & gCellMaskY;
                        ok = !Reserved(rects, n, xx + dx, y + dy) && gPassability[MapIndex(cx, cy)] != 0 &&
                             MapCellAt(cx, cy).occupantKind == 0;
                    }
                if (!ok) continue;
                sPlan.cell[i][0] = xx;
                sPlan.cell[i][1] = y;
                sPlan.size[i][0] = w;
                sPlan.size[i][1] = h;
                rects[n][0] = xx - 1;
                rects[n][1] = y - 1;
                rects[n][2] = xx + w + 1;
                rects[n][3] = y + h + 1;
                n++;
                found = 1;
            }
        ASSERT_TRUE(found) << kQuickTypes[i] << " has no place";
        if (getenv("INPUT_E2E_TRACE")) fprintf(stderr, "plan %s at %d %d row %d\n", kQuickTypes[i], sPlan.cell[i][0], sPlan.cell[i][1], sPlan.row[i]);
    }
}

// A point well inside a building's picture, where a click picks it: half a cell down and right
// of its footprint's middle, which can fall on the picture's very edge (the yard's).
std::string Middle(int i) {
    return Xy(Px(sPlan.cell[i][0]) + sPlan.size[i][0] * 16 + 16, Py(sPlan.cell[i][1]) + sPlan.size[i][1] * 16 + 16);
}
void ClickXy(ProgRun* run, const std::string& at, int step, const std::string& xy, const char* button = "left") {
    int x = 0, y = 0;
    sscanf(xy.c_str(), "%d %d", &x, &y);
    Click(run, at, step, x, y, button);
}
int Row(int r) { return 248 + 52 * r + 20; }

}  // namespace

// The hands' planet from its start, by hand: the lander lands as the base; the four quick types
// are taken from the panel's build list and placed one after another, each once the one before
// stands; the works train three gunners and two squads with the panel's +, into the yard and
// the quarters; the yard lets its gunners out, and a quick second right press on the yard sends
// them back in.
TEST(InputE2e, HandsPlanetBuildTrainAndDock) {
    ProgRun run("input_hands_build");
    // No computer ship here: flying about the base until the tower gets it, it could be the
    // first thing under the quick press on the yard, which would then be an attack.
    StartHands(&run, "input_hands_build", [] { PlanCells(); }, [] { PlanRows(); }, false);
    if (HasFatalFailure()) return;
    std::string at = "@game_loaded=1";
    PinPointer(&run, at);
    run.Script(at + "+8 shot start.ppm");
    // The lander alone, a quick second right press south of it: it lands as the base. (The
    // first paints after the load take no press: the box starts a little later.)
    Box(&run, at, 40, Px(60) - 34, Py(32) - 144, Px(60) + 36, Py(32) - 74);
    QuickRight(&run, "@selected=1", 2, AtUnit(60, 35));
    // Each quick type from the list, placed once the one before stands.
    for (int i = 0; i < 4; i++) {
        at = "@building_done=" + std::to_string(i + 1);
        // The script takes its lines one paint at a time: each step gets paints to spare.
        Click(&run, at, 10, kVw + 25, 180);      // the buildings tab
        Click(&run, at, 30, kVw + 40, 210);     // the build list
        if (i == 0) run.Script(at + "+50 shot list.ppm");
        Click(&run, at, 52, kVw + 50, Row(sPlan.row[i]));
        if (i == 3) run.Script(at + "+70 shot tower.ppm");
        ClickXy(&run, at, 72, Xy(Px(sPlan.cell[i][0]) + 8, Py(sPlan.cell[i][1]) + 8));
    }
    // The works' page: three gunners and two squads with +.
    at = "@building_done=5";
    run.Script(at + "+4 shot built.ppm");
    ClickXy(&run, at, 10, Middle(0));
    run.Script(at + "+40 shot works.ppm");
    for (int k = 0; k < 3; k++) Click(&run, at, 42 + 20 * k, kVw + 17, 334);
    for (int k = 0; k < 2; k++) Click(&run, at, 102 + 20 * k, kVw + 17, 380);
    // The yard's page once all five stand: its gunners let out.
    at = "@local_units=5";
    run.Script(at + "+4 shot trained.ppm");
    ClickXy(&run, at, 10, Middle(1));
    run.Script(at + "+40 shot yard.ppm");
    Click(&run, at, 42, kVw + 40, 285);    // release
    // Out of the yard (the squads stay in their quarters), all three boxed, and a quick second
    // right press on the yard: they go back in.
    at = "@local_outside=3";
    run.Script(at + "+10 shot out.ppm");
    Box(&run, at, 20, 8, 200, kVw - 8, 728);
    QuickRight(&run, "@selected=3", 10, Middle(1));
    run.Script("@order_dock=3+2 shot dock.ppm");
    at = "@dock_entered=3";
    run.Script(at + "+10 shot in.ppm");
    Key(&run, at, 20, "Escape");
    run.Script("@ingame_menu=1+3 key Q");
    run.Script("@ingame_menu=1+7 key Y");
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");
    run.Frames("none");
    run.TimeoutMs(240000);   // a loaded machine paints slowly: the steps wait on traced states
    const std::string log = StepLogOn(&run);
    ProgResult r = run.Run();
    DumpTrace(r);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    EXPECT_TRUE(r.Has("building_done", 1)) << "the lander landed as the base";
    EXPECT_TRUE(r.Has("building_done", 5)) << "the four quick types stand";
    EXPECT_TRUE(r.Has("local_units", 5)) << "three gunners and two squads trained";
    EXPECT_TRUE(r.Has("panel_train", DefsFindUnit("U_H_QUICKGUN")));
    EXPECT_TRUE(r.Has("panel_train", DefsFindUnit("U_H_QUICKSQUAD")));
    EXPECT_TRUE(r.Has("local_docked", 5)) << "each trained unit went into its dock";
    EXPECT_TRUE(r.HasKey("panel_release")) << "the yard let its units out";
    EXPECT_TRUE(r.Has("local_docked", 2)) << "the gunners came out";
    EXPECT_TRUE(r.Has("selected", 3)) << "the box took the three gunners";
    EXPECT_TRUE(r.Has("order_dock", 3)) << "the quick press on the yard sent them in";
    EXPECT_TRUE(r.Has("dock_entered", 3)) << "all three entered the yard again";
    ExpectReplayed(r, log, "hands");
    for (const char* k : {"start", "list", "tower", "built", "works", "trained", "yard", "out", "dock", "in"})
        KeepShot(&run, (std::string(k) + ".ppm").c_str(), (std::string("build_") + k + ".ppm").c_str());
}

namespace {

int sFortX, sFortY;

// The computer's fortress built on free seen ground west of the lander (the building order
// and its steps, so it stands as a finished one does), two marine squads beside it.
void FortressAndSquads() {
    int type = DefsFindBuilding("B_A_FORTRESS");
    ASSERT_GT(type, 0);
    sFortX = 53;
    sFortY = 28;
    SessionRunOrder f = SessionUnitOrder(0, 0, 1, 242, 0);
    f.params[0] = type;
    f.params[4] = sFortX;
    f.params[5] = sFortY;
    std::vector<SessionRunOrder> orders{f};
    for (int i = 0; i < 2; i++) {
        SessionRunOrder o = SessionUnitOrder(0, 0, 0, 235, 0);
        o.params[1] = DefsFindUnit("U_H_MARINES");
        o.params[4] = 57;
        o.params[5] = 28 + 2 * i;
        orders.push_back(o);
    }
    gPopulation[1].free = 40;
    SessionRunnerSteps(2, orders.data(), int(orders.size()));
    int fort = 0;
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gBuildings[1][s].type == type) fort = s;
    ASSERT_GT(fort, 0) << "the fortress was placed";
    gBuildings[1][fort].flags |= 1;   // powered: no plant of its own nearby
    SessionRunnerSteps(60);
    ASSERT_NE(gBuildings[1][fort].activity, 100) << "the fortress is built";
}

}  // namespace

// The assault from the view in a lobby game alone (the tutorial's game type): both squads
// boxed, a Shift right press on the computer's fortress takes them in; Esc and Enter end the
// battle at once, and the game goes on where it was.
TEST(InputE2e, AssaultInALobbyGameAlone) {
    ProgRun run("input_hands_assault");
    StartHands(&run, "input_hands_assault", [] { FortressAndSquads(); });
    if (HasFatalFailure()) return;
    std::string at = "@game_loaded=1";
    PinPointer(&run, at);
    // Nothing own selected, a click on the fortress shows it in the panel.
    Click(&run, at, 40, Px(sFortX) + 48, Py(sFortY) + 48);
    Box(&run, "@selected=0", 20, Px(57) - 40, Py(28) - 40, Px(57) + 36, Py(30) + 30);
    // A plain right press on it: both squads attack it; Shift and another: the assault.
    at = "@selected=2";
    Click(&run, at, 2, Px(sFortX) + 48, Py(sFortY) + 48, "right");
    run.Script(at + "+18 shot fortress.ppm");
    run.Script(at + "+20 keydown 225");
    run.Script(at + "+21 down " + Xy(sX, sY) + " right");
    run.Script(at + "+23 up " + Xy(sX, sY) + " right");
    run.Script(at + "+24 keyup 225");
    run.Script("@state=6+20 key Escape");   // the prompt
    run.Script("@state=6+24 key Return");   // the battle ends
    run.Script("@tac_out=0+20 shot back.ppm");
    Key(&run, "@tac_out=0", 24, "Escape");
    run.Script("@ingame_menu=1+3 key Q");
    run.Script("@ingame_menu=1+7 key Y");
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");
    run.Frames("none");
    run.TimeoutMs(240000);
    const std::string log = StepLogOn(&run);
    ProgResult r = run.Run();
    DumpTrace(r);
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    ASSERT_TRUE(r.Has("selected", 2)) << "the box takes both squads";
    ASSERT_TRUE(r.HasKey("focus_building")) << "the click on the fortress showed it";
    EXPECT_TRUE(r.Has("order_attack", 2)) << "the plain press: both squads attack the fortress";
    EXPECT_TRUE(r.Has("assault", 1)) << "the Shift press on the fortress starts the assault";
    EXPECT_LT(r.FirstPaint("focus_building", r.Values("focus_building")[0]), r.FirstPaint("selected", 2));
    EXPECT_LT(r.FirstPaint("order_attack", 2), r.FirstPaint("assault", 1));
    EXPECT_TRUE(r.Has("state", 6));
    ASSERT_TRUE(r.HasKey("tac_out")) << "the battle ended";
    long end = r.FirstPaint("tac_out", 0), back = -1;
    for (const ProgTraceLine* l : r.Lines("state"))
        if (l->value == 2 && long(l->paint) >= end && back < 0) back = l->paint;
    EXPECT_GE(back, 0) << "back in the game after the battle";
    EXPECT_TRUE(r.Has("ingame_menu", 1)) << "the game went on: its menu opened";
    // The steps up to the assault: the battle takes units out of the world and puts back what
    // comes out of it outside the steps, which the session runner does not play.
    ExpectReplayed(r, log, "hands", false);
    KeepShot(&run, "fortress.ppm", "assault_fortress.ppm");
    KeepShot(&run, "back.ppm", "assault_back.ppm");
}
