// The side panel through the real program: a new game, the start unit deploys its base, then
// only clicks on the panel and the map: the build list, a type armed from it and placed, the
// buildings list, the planet and units tabs, a bookmark, the chat line. The shots stay in the
// build's test output for a person to look at.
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
// The demo panel's frame lines are gold; its texts green, red or yellow on dark.
bool FrameGold(const uint8_t* p) { return p[0] > 150 && p[1] > 120 && p[2] < 100; }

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


// The game reads the mouse by its motion: every move goes from the last position in steps.
int sX, sY;
void Click(ProgRun* run, const std::string& at, int step, int x, int y, const char* button = "left") {
    std::string xs = std::to_string(x), ys = std::to_string(y);
    MoveTo(run, at + "+" + std::to_string(step), sX, sY, x, y);
    sX = x;
    sY = y;
    run->Script(at + "+" + std::to_string(step + 2) + " down " + xs + " " + ys + " " + button);
    run->Script(at + "+" + std::to_string(step + 4) + " up " + xs + " " + ys + " " + button);
}

// A new human campaign at 1024 x 768: the start unit boxed and sent south with Shift and a
// right click, which lands it; the pointer ends there.
void NewGameLandedAt1024(ProgRun* run, int cx, int cy) {
    run->Script("@state=3+5 key Escape");
    run->Script("@state=3+42 key G");
    run->Script("@state=3+50 key H");        // the human race
    run->Script("@state=3+60 key Escape");
    run->Script("@state=2+3 move 0 0");
    MoveTo(run, "@state=2+3", 0, 0, cx - 120, cy - 164);
    run->Script("@state=2+10 down " + std::to_string(cx - 120) + " " + std::to_string(cy - 164) + " left");
    MoveTo(run, "@state=2+14", cx - 120, cy - 164, cx + 120, cy + 76);
    run->Script("@state=2+18 up " + std::to_string(cx + 120) + " " + std::to_string(cy + 76) + " left");
    MoveTo(run, "@selected=1+4", cx + 120, cy + 76, cx, cy + 144);
    run->Script("@selected=1+6 keydown 225");
    run->Script("@selected=1+7 down " + std::to_string(cx) + " " + std::to_string(cy + 144) + " right");
    run->Script("@selected=1+9 up " + std::to_string(cx) + " " + std::to_string(cy + 144) + " right");
    run->Script("@selected=1+10 keyup 225");
    sX = cx;
    sY = cy + 144;
}

TEST(PanelE2e, BuildStartedFromThePanel) {
    ProgRun run("panel_build");
    WriteSettings(&run, 2);
    const int w = 1024, vw = w - 160, cx = vw / 2, cy = (768 - 32) / 2;
    NewGameLandedAt1024(&run, cx, cy);
    const std::string at = "@building_done=1";
    Click(&run, at, 10, vw + 25, 180);                 // the buildings tab
    Click(&run, at, 20, vw + 40, 210);                 // the build-list button
    run.Script(at + "+30 shot buildlist.ppm");
    Click(&run, at, 32, vw + 50, 270);                 // the first type of the list: armed
    MoveTo(&run, at + "+40", vw + 50, 270, cx + 130, cy + 90);
    sX = cx + 130;
    sY = cy + 90;
    run.Script(at + "+44 shot armed.ppm");
    // Placed on the map; a refused cell keeps the type armed, so a second try follows.
    Click(&run, at, 46, cx + 130, cy + 90);
    Click(&run, at, 51, cx - 130, cy + 60);
    Click(&run, at, 56, vw + 120, 210);                // the buildings-list button
    run.Script(at + "+66 shot buildings.ppm");
    Click(&run, at, 68, vw + 50, 320);                 // the second building's row: its page
    run.Script(at + "+78 shot building.ppm");
    Click(&run, at, 80, vw + 130, 180);                // the planet tab
    run.Script(at + "+88 shot planet.ppm");
    Click(&run, at, 90, vw + 80, 180);                 // the units tab
    run.Script(at + "+98 shot units.ppm");
    Click(&run, at, 100, vw + 140, 10, "right");        // bookmark 0 stored
    Click(&run, at, 108, vw + 140, 10);                 // and jumped to
    run.Script(at + "+116 keydown 225");
    run.Script(at + "+117 key Return");
    run.Script(at + "+118 keyup 225");
    run.Script(at + "+120 key Q");
    run.Script(at + "+122 key W");
    run.Script(at + "+124 shot chat.ppm");
    run.Script(at + "+126 key Return");
    run.Script(at + "+132 key Escape");               // the in-game menu
    run.Script("@ingame_menu=1+3 key Q");              // quit to the main menu
    run.Script("@ingame_menu=1+7 key Y");              // yes, leave the battle
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.TimeoutMs(180000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("local_buildings", 1)) << "the start unit never became a building";
    if (getenv("PANEL_E2E_TRACE"))
        for (const ProgTraceLine& l : r.trace)
            if (l.key != "present" && l.key != "local_buildings" && l.key != "map_effects" && l.key != "selcell")
                fprintf(stderr, "%u %s %s\n", l.paint, l.key.c_str(), l.rest.c_str());
    EXPECT_TRUE(r.Has("panel_mode", 100)) << "the build list was not shown";
    EXPECT_TRUE(r.HasKey("panel_arm")) << "no type was armed from the build list";
    EXPECT_TRUE(r.HasKey("panel_placed")) << "the armed type was not placed";
    EXPECT_TRUE(r.Has("panel_mode", 110)) << "the buildings list was not shown";
    bool planet = false;   // mode word 0xx: the planet mode
    for (const ProgTraceLine* l : r.Lines("panel_mode")) planet |= l->value < 100;
    EXPECT_TRUE(planet) << "the planet tab was not shown";
    EXPECT_TRUE(r.HasKey("panel_building")) << "no building page was opened from the list";
    EXPECT_TRUE(r.Has("bookmark_store", 0));
    EXPECT_TRUE(r.Has("bookmark_jump", 0));
    std::filesystem::path out = std::filesystem::current_path() / "panel_shots";
    std::filesystem::create_directories(out);
    for (const char* shot : {"buildlist.ppm", "armed.ppm", "buildings.ppm", "building.ppm", "planet.ppm", "units.ppm", "chat.ppm"}) {
        ProgImage img;
        ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/" + shot, &img)) << shot;
        std::filesystem::copy_file(run.Dir() + "/frames/" + shot, out / shot,
                                   std::filesystem::copy_options::overwrite_existing);
        // The panel below the minimap is drawn, not blank.
        EXPECT_GT(Count(img, vw, 168, w, 768, NotBlack), 160 * 600 / 2) << shot;
        // The planet page's label lines run from y 280 inside one frame: no frame line
        // crosses them.
        if (strcmp(shot, "planet.ppm") == 0) EXPECT_EQ(Count(img, vw + 2, 278, w - 2, 360, FrameGold), 0);
    }
}

// The panel's doors and requests through the real program: the base's row on the buildings
// list takes a worker and gives one back, a right click on a group button stores the selection
// there, the menu button opens the in-game menu, the base's sell button reaches the building
// actions, and a right click on a build-list row asks for the type's information.
TEST(PanelE2e, DoorsPeopleAndGroupButtons) {
    ProgRun run("panel_doors");
    WriteSettings(&run, 2);
    const int w = 1024, vw = w - 160, cx = vw / 2, cy = (768 - 32) / 2;
    NewGameLandedAt1024(&run, cx, cy);
    const std::string at = "@building_done=1";
    Click(&run, at, 10, vw + 25, 180);                 // the buildings tab
    Click(&run, at, 20, vw + 40, 210);                 // the build-list button
    Click(&run, at, 40, vw + 120, 210);                // the buildings-list button
    run.Script(at + "+50 shot doors_list.ppm");
    Click(&run, at, 52, vw + 8, 264);                  // the base's row: a worker in
    Click(&run, at, 60, vw + 20, 264);                 // and out again
    Click(&run, at, 68, vw + 80, 180);                 // the units tab
    Click(&run, at, 78, vw + 10, 236, "right");        // group button 1: the selection stored
    run.Script(at + "+88 shot doors_units.ppm");
    Click(&run, at, 90, vw + 110, 154);                // the menu button
    run.Script("@ingame_menu=1+5 key R");              // back to the game
    const std::string back = "@ingame_menu=1";
    Click(&run, back, 12, vw + 25, 180);               // the buildings tab again
    Click(&run, back, 22, vw + 120, 210);              // the buildings list
    Click(&run, back, 32, vw + 14, 295);               // the base's sell button
    run.Script("@door_actions=1+6 key Escape");        // the actions box closed
    Click(&run, "@door_actions=1", 12, vw + 40, 210);  // the build-list button
    Click(&run, "@door_actions=1", 22, vw + 120, 270, "right");   // a row's information
    run.Script("@door_actions=1+60 close");
    run.TimeoutMs(180000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("local_buildings", 1)) << "the start unit never became a building";
    if (getenv("PANEL_E2E_TRACE"))
        for (const ProgTraceLine& l : r.trace)
            if (l.key == "panel_mode" || l.key == "ingame_menu" || l.key == "state" || l.key == "script" || l.key == "door_menu")
                fprintf(stderr, "%u %s %s\n", l.paint, l.key.c_str(), l.rest.c_str());
    bool info = false;
    for (const ProgTraceLine* l : r.Lines("door_info")) info |= l->value > 1000 && l->value < 2000;
    EXPECT_TRUE(info) << "the build-list row's information was not asked for";
    EXPECT_TRUE(r.Has("panel_people", 1)) << "no worker went in";
    EXPECT_TRUE(r.Has("panel_people", -1)) << "no worker came out";
    EXPECT_TRUE(r.HasKey("door_actions")) << "the sell button did not reach the building actions";
    EXPECT_TRUE(r.HasKey("group_assign")) << "the group button's right click stored nothing";
    EXPECT_TRUE(r.Has("door_menu", 1));
    EXPECT_TRUE(r.Has("ingame_menu", 1)) << "the menu button did not open the in-game menu";
    std::filesystem::path out = std::filesystem::current_path() / "panel_shots";
    std::filesystem::create_directories(out);
    for (const char* shot : {"doors_list.ppm", "doors_units.ppm"}) {
        ProgImage img;
        ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/" + shot, &img)) << shot;
        std::filesystem::copy_file(run.Dir() + "/frames/" + shot, out / shot, std::filesystem::copy_options::overwrite_existing);
        EXPECT_GT(Count(img, vw, 168, w, 768, NotBlack), 160 * 600 / 2) << shot;
    }
}

}  // namespace

// ---- A base standing already: its buildings' pages through the real program ----

#include "defs/defs.h"
#include "defs/buildings.h"
#include "defs/research.h"
#include "objects/create.h"
#include "objects/docking.h"
#include "objects/economy.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "tests/support/place_finished.h"
#include "tests/support/runner_save.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/session.h"

namespace {

// A finished, staffed building of side 0 with its research node done.
int PlaceStanding(const char* name, int x, int y) {
    int type = DefsFindBuilding(name);
    EXPECT_GT(type, 0) << name;
    if (type <= 0) return 0;
    int slot = PlaceFinishedBuilding(type, x, y, name);
    if (slot <= 0) return 0;
    if (gBuildingTypes[type].human > 0) BuildingAssignWorkers(0, slot, gBuildingTypes[type].human);
    ResearchMarkDone(0, gBuildingTypes[type].enablingNode);
    return slot;
}

int LiveUnits(int side) {
    int n = 0;
    for (int s = 1; s < SIDE_SLOTS; s++) n += gUnits[side][s].type != 0 && gUnits[side][s].hitPoints > 0;
    return n;
}

struct StandingBase {
    int slots[11];      // base, power, housing, training, lab, factory, dock, barracks, relay, depot, mine
    int units;          // live units of side 0 at the save
    int docked;         // the factory's unit inside
    int project;        // the human laboratory's project
};

// The session runner builds the base, the save goes into the run's data; the script loads it.
void WriteStandingBase(ProgRun* run, StandingBase* out) {
    std::string scratch = TestDataDirMake("panel_base");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    int sx = gPlayers[0].startX[cfg.planet], sy = gPlayers[0].startY[cfg.planet];
    // People enough to staff them all, within the housing the buildings give.
    Population& p = gPopulation[0];
    p.total += 40;
    p.free += 40;
    p.exactTotal = p.total;
    static const char* const kNames[11] = {"B_H_BASE", "B_H_POWER", "B_H_HOUSING", "B_H_TRAINING", "B_H_LAB",
                                           "B_H_FACTORY", "B_H_DOCK", "B_H_BARRACKS", "B_H_RELAY", "B_H_DEPOT", "B_H_MINE"};
    static const int kAt[11][2] = {{0, 0}, {4, 0}, {7, 0}, {0, 4}, {3, 4}, {6, 4}, {0, 8}, {4, 8}, {7, 8}, {9, 4}, {9, 0}};
    for (int i = 0; i < 11; i++) {
        out->slots[i] = PlaceStanding(kNames[i], (sx + kAt[i][0]) & gCellMaskX, (sy + kAt[i][1]) & gCellMaskY);
        ASSERT_GT(out->slots[i], 0) << kNames[i];
    }
    gPlayers[0].presence[cfg.planet] = out->slots[0];
    for (int k = 0; k < 4; k++) gResourceStocks[0].amount[k + 1] += 400;
    // Three squads beside the base, and a tank inside the factory.
    int marines = DefsFindUnit("U_H_MARINES"), tank = DefsFindUnit("U_H_TANK");
    ASSERT_GT(marines, 0);
    ASSERT_GT(tank, 0);
    for (int i = 0; i < 3; i++) ASSERT_GT(SpawnUnitNear((sx - 2) & gCellMaskX, (sy + 2 * i) & gCellMaskY, marines, 0, CREATE_LIMIT_ORDERS), 0);
    out->docked = ProduceGroundUnit(tank, 0, 0);
    ASSERT_GT(out->docked, 0) << "the factory took no unit";
    SessionRunnerSteps(2);
    ASSERT_EQ(gUnits[0][out->docked].state, 31) << "the tank is not inside";
    out->units = LiveUnits(0);
    int node = DefsFindProgress("P_J_H_ARMOUR");
    for (int j = 1; j < MAX_PROJECT_DEFS; j++)
        if (node > 0 && gProjectDefs[j].node == node) out->project = j;
    ASSERT_GT(out->project, 0);
    gViewCellX = (sx - 6) & gCellMaskX;
    gViewCellY = (sy - 4) & gCellMaskY;
    SaveInto(run, scratch, "standing");
}

}  // namespace

// Training, research, the factory's dock and the star dock's cargo, then the units mode with
// the group buttons and the group editor: only clicks on the panel, from a base standing.
TEST(PanelE2e, PagesOfAStandingBase) {
    ProgRun run("panel_base");
    WriteSettings(&run, 2);
    StandingBase base{};
    WriteStandingBase(&run, &base);
    if (HasFatalFailure()) return;
    const int vw = 1024 - 160, vh = 768 - 32;
    run.Script("@state=3+5 key Escape");        // the intro film
    run.Script("@state=3+40 key L");            // load game
    run.Script("@state=3+48 key Return");       // the newest row
    const std::string at = "@game_loaded=1";
    sX = sY = 0;
    run.Script(at + "+2 move 0 0");
    auto row = [&](int r) { return 248 + 52 * r + 20; };   // a row of the buildings list
    Click(&run, at, 6, vw + 25, 180);                      // the buildings tab
    Click(&run, at, 16, vw + 120, 210);                    // the buildings list
    run.Script(at + "+26 shot base_list.ppm");
    // The training camp: one squad with +.
    Click(&run, at, 28, vw + 50, row(3));
    run.Script(at + "+38 shot base_training0.ppm");
    Click(&run, at, 40, vw + 17, 334);
    // The count shows once the order is carried out: the shot waits a little.
    const std::string trained = "@panel_train=" + std::to_string(DefsFindUnit("U_H_MARINES"));
    run.Script(trained + "+91 shot base_training.ppm");
    // The laboratory: the first project.
    Click(&run, trained, 93, vw + 120, 210);
    Click(&run, trained, 103, vw + 50, row(4));
    Click(&run, trained, 113, vw + 80, 320);
    run.Script(trained + "+165 shot base_lab.ppm");
    // The factory: its cycle resumed, the tank inside let out, then the rest released.
    Click(&run, trained, 167, vw + 120, 210);
    Click(&run, trained, 177, vw + 50, row(5));
    run.Script(trained + "+187 shot base_factory.ppm");
    Click(&run, trained, 189, vw + 120, 285);
    Click(&run, trained, 199, vw + 80, 340);
    Click(&run, trained, 209, vw + 40, 285);
    // The star dock: ore loaded by holding + on its row.
    Click(&run, trained, 219, vw + 120, 210);
    Click(&run, trained, 229, vw + 50, row(6));
    MoveTo(&run, trained + "+239", sX, sY, vw + 54, 331);
    sX = vw + 54;
    sY = 331;
    run.Script(trained + "+241 down " + std::to_string(sX) + " 331 left");
    // Held past a second the steps grow tenfold: let go at the first step of ten.
    std::string held = "@panel_cargo=10";
    run.Script(held + "+2 shot base_cargo.ppm");
    run.Script(held + "+4 up " + std::to_string(sX) + " 331 left");
    // The power relay's and the storage depot's pages.
    Click(&run, held, 6, vw + 120, 210);
    Click(&run, held, 16, vw + 50, row(8));
    run.Script(held + "+28 shot base_relay.ppm");
    Click(&run, held, 30, vw + 120, 210);
    Click(&run, held, 40, vw + 50, row(9));
    run.Script(held + "+52 shot base_depot.ppm");
    // The mine, the eleventh row, past the ten the list shows: the list scrolled one row with
    // its down arrow, then its last visible row.
    Click(&run, held, 54, vw + 120, 210);
    Click(&run, held, 64, vw + 40, 236);
    Click(&run, "@panel_list_first=701", 2, vw + 50, row(9));
    run.Script("@panel_page=15+12 shot base_mine.ppm");
    // The units: all in the view boxed, group 1 assigned with the right button, one row kept.
    held = "@panel_page=15";
    MoveTo(&run, held + "+10", sX, sY, 4, 4);
    run.Script(held + "+12 down 4 4 left");
    MoveTo(&run, held + "+14", 4, 4, vw - 4, vh - 4);
    run.Script(held + "+18 up " + std::to_string(vw - 4) + " " + std::to_string(vh - 4) + " left");
    sX = vw - 4;
    sY = vh - 4;
    Click(&run, held, 22, vw + 80, 180);                   // the units tab
    Click(&run, held, 32, vw + 10, 236, "right");          // group button 1
    run.Script(held + "+44 shot base_units.ppm");
    // The group editor: the first two members dragged out of group 1.
    Click(&run, held, 46, vw + 120, 210);
    run.Script(held + "+58 shot base_groups0.ppm");
    MoveTo(&run, held + "+60", sX, sY, vw + 120, 296);
    run.Script(held + "+62 down " + std::to_string(vw + 120) + " 296 left");
    MoveTo(&run, held + "+64", vw + 120, 296, vw + 120, 312);
    run.Script(held + "+68 up " + std::to_string(vw + 120) + " 312 left");
    sX = vw + 120;
    sY = 312;
    run.Script(held + "+74 shot base_groups.ppm");
    Click(&run, held, 76, vw + 40, 210);                   // back to the selection
    Click(&run, held, 86, vw + 28, 290);                   // its first row: only that unit kept
    run.Script(held + "+98 shot base_kept.ppm");
    run.Script(held + "+100 key Escape");
    run.Script("@ingame_menu=1+3 key Q");
    run.Script("@ingame_menu=1+7 key Y");
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");
    run.TimeoutMs(180000);
    ProgResult r = run.Run();
    std::filesystem::path out = std::filesystem::current_path() / "panel_shots";
    std::filesystem::create_directories(out);
    const char* shots[] = {"base_list.ppm", "base_training0.ppm", "base_training.ppm", "base_lab.ppm", "base_factory.ppm",
                           "base_cargo.ppm", "base_relay.ppm", "base_depot.ppm", "base_mine.ppm", "base_units.ppm", "base_groups0.ppm", "base_groups.ppm", "base_kept.ppm"};
    for (const char* s : shots) {
        std::error_code ec;
        std::filesystem::copy_file(run.Dir() + "/frames/" + s, out / s, std::filesystem::copy_options::overwrite_existing, ec);
    }
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    if (getenv("PANEL_E2E_TRACE"))
        for (const ProgTraceLine& l : r.trace)
            if (l.key != "present" && l.key != "map_effects" && l.key != "selcell" && l.key != "cursor")
                fprintf(stderr, "%u %s %s\n", l.paint, l.key.c_str(), l.rest.c_str());
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    // Each building's page from its row, by its class: training, laboratory, factory, transport.
    // Each building's page from its row, by its class: training, laboratory, factory, transport,
    // power check, simple.
    for (int i : {3, 4, 5, 6, 8, 9}) EXPECT_TRUE(r.Has("panel_building", base.slots[i])) << "row " << i;
    for (int page : {7, 12, 8, 10, 16, 17, 15}) EXPECT_TRUE(r.Has("panel_page", page)) << "page " << page;
    EXPECT_TRUE(r.Has("panel_train", DefsFindUnit("U_H_MARINES"))) << "no squad was trained with +";
    long most = 0;
    for (long n : r.Values("local_units")) most = n > most ? n : most;
    EXPECT_GT(most, base.units) << "the trained squad never came out";
    EXPECT_TRUE(r.Has("panel_queued", 1)) << "the squad in training was not counted on its row";
    EXPECT_TRUE(r.Has("panel_research", base.project)) << "no project was started";
    EXPECT_TRUE(r.Has("panel_project", base.project)) << "the lab's page did not name its project";
    EXPECT_TRUE(r.Has("panel_resume", base.slots[5]));
    EXPECT_TRUE(r.Has("panel_dock_leave", base.docked)) << "the docked tank was not listed or not let out";
    EXPECT_TRUE(r.Has("panel_release", base.slots[5]));
    EXPECT_TRUE(r.Has("panel_cargo", 1)) << "the press loaded nothing";
    EXPECT_TRUE(r.Has("panel_cargo", 10)) << "the held button did not speed up";
    EXPECT_TRUE(r.Has("group_assign", 1));
    EXPECT_TRUE(r.Has("panel_mode", 221)) << "the group editor was not shown";
    EXPECT_TRUE(r.Has("group_rows", 2)) << "the drag did not take two rows";
    EXPECT_TRUE(r.HasKey("selection_keep"));
    for (const char* s : shots) {
        ProgImage img;
        ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/" + s, &img)) << s;
        EXPECT_GT(Count(img, vw, 168, 1024, 768, NotBlack), 160 * 600 / 2) << s;
        // The class pages' title line (y 289) sits inside the frame, no line through it.
        for (const char* titled : {"base_relay.ppm", "base_depot.ppm", "base_mine.ppm"})
            if (strcmp(s, titled) == 0) EXPECT_EQ(Count(img, vw + 2, 278, 1024 - 2, 302, FrameGold), 0) << s;
    }
}
