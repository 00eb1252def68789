// Beyond the first battle, through the real program: battles prepared in the headless session
// runner are saved with the program's own SaveGame and loaded through the main menu's load
// screen; then the building actions box from the panel's sell button, and the battle's end
// with its pop-up, the results counting up and the next battle. The shots stay in the build's
// test output (screens_shots/) for a person to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/planets.h"
#include "defs/research.h"
#include "objects/create.h"
#include "objects/economy.h"
#include "objects/panel_lists.h"
#include "objects/research.h"
#include "objects/transits.h"
#include "objects/tables.h"
#include "tests/support/place_finished.h"
#include "tests/support/prog_run.h"
#include "tests/support/runner_save.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "frontend/strat_screen.h"
#include "world/issue_building.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/outcome.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/save.h"
#include "world/session.h"

namespace {

int sX, sY;
void Click(ProgRun* run, const std::string& at, int step, int x, int y, const char* button = "left") {
    std::string xs = std::to_string(x), ys = std::to_string(y);
    MoveTo(run, at + "+" + std::to_string(step), sX, sY, x, y);
    sX = x;
    sY = y;
    run->Script(at + "+" + std::to_string(step + 2) + " down " + xs + " " + ys + " " + button);
    run->Script(at + "+" + std::to_string(step + 4) + " up " + xs + " " + ys + " " + button);
}

// From the main menu: the load screen, its newest row.
void ScriptLoadNewest(ProgRun* run) {
    run->Script("@state=3+5 key Escape");        // the intro film
    run->Script("@state=3+40 key L");            // load game
    run->Script("@state=3+48 key Return");       // the newest row
}

// Run the game again after the main menu's load: the mouse from the top left corner.
void ScriptLoadNewestMouseHome(ProgRun* run) {
    ScriptLoadNewest(run);
    sX = sY = 0;
    run->Script("@game_loaded=1+2 move 0 0");
}

// From the in-game menu: quit to the main menu, then quit the program.
void ScriptQuitFromIngameMenu(ProgRun* run) {
    run->Script("@ingame_menu=1+3 key Q");
    run->Script("@ingame_menu=1+7 key Y");
    run->Script("@menu_return=1+10 key Q");
    run->Script("@menu_return=1+14 key Y");
}

// SCREENS_E2E_TRACE prints the run's trace, less the lines every frame repeats.
// presentAsked: SCREENS_E2E_PRESENT lets the present lines through.
void TraceIfAsked(const ProgResult& r, bool presentAsked, bool skipShipX) {
    if (!getenv("SCREENS_E2E_TRACE")) return;
    for (const ProgTraceLine& l : r.trace)
        if ((l.key != "present" || (presentAsked && getenv("SCREENS_E2E_PRESENT"))) && l.key != "local_buildings" &&
            l.key != "map_effects" && l.key != "selcell" && (!skipShipX || l.key != "strat_ship_x"))
            fprintf(stderr, "%u %s %s\n", l.paint, l.key.c_str(), l.rest.c_str());
}

// The first paint at or after `from` in the battle state (2); -1 when none.
long BattlePaintFrom(const ProgResult& r, long from) {
    for (const ProgTraceLine* l : r.Lines("state"))
        if (l->value == 2 && long(l->paint) >= from) return l->paint;
    return -1;
}

void KeepShots(ProgRun& run, std::initializer_list<const char*> shots) {
    std::filesystem::path out = std::filesystem::current_path() / "screens_shots";
    std::filesystem::create_directories(out);
    for (const char* s : shots) {
        std::error_code ec;
        std::filesystem::copy_file(run.Dir() + "/frames/" + s, out / s, std::filesystem::copy_options::overwrite_existing, ec);
    }
}

// A finished building of side 0 near its start.
int PlaceFinished(const char* name, int x, int y) {
    int type = DefsFindBuilding(name);
    EXPECT_GT(type, 0) << name;
    return PlaceFinishedBuilding(type, x, y, name);
}

TEST(ScreensE2e, SellOpensTheBuildingActionsBoxAndDismantles) {
    std::string scratch = TestDataDirMake("screens_actions");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    int sx = gPlayers[0].startX[cfg.planet], sy = gPlayers[0].startY[cfg.planet];
    int slot = PlaceFinished("B_H_POWER", (sx + 3) & gCellMaskX, sy & gCellMaskY);
    ASSERT_GT(slot, 0);
    SessionRunnerSteps(2);
    gViewCellX = (sx - 4) & gCellMaskX;
    gViewCellY = (sy - 4) & gCellMaskY;
    ProgRun run("screens_actions");
    SaveInto(&run, scratch, "actions");
    ScriptLoadNewestMouseHome(&run);
    const int vw = 640 - 160;
    const std::string at = "@game_loaded=1";
    Click(&run, at, 6, vw + 25, 180);              // the buildings tab
    Click(&run, at, 16, vw + 120, 210);            // the buildings-list button
    run.Script(at + "+26 shot actions_list.ppm");
    Click(&run, at, 28, vw + 14, 295);             // the first row's sell button
    run.Script("@actions_box=1+6 shot actions_box.ppm");
    // Two buttons, dismantle then no, under the box in the middle of 640 x 480.
    sX = vw + 14;
    sY = 295;
    Click(&run, "@actions_box=1", 8, 259, 308);
    run.Script("@actions_dismantle=1+20 shot actions_after.ppm");
    run.Script("@actions_dismantle=1+24 key Escape");   // the in-game menu
    ScriptQuitFromIngameMenu(&run);
    run.Frames("none");
    run.TimeoutMs(120000);
    ProgResult r = run.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    TraceIfAsked(r, true, false);
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    ASSERT_TRUE(r.Has("door_actions", slot)) << "the sell button did not name the building";
    EXPECT_TRUE(r.Has("actions_box", 1));
    EXPECT_TRUE(r.Has("actions_dismantle", 1)) << "the dismantle order was not given";
    // The box went and the battle ran on.
    long after = r.FirstPaint("actions_dismantle", 1), battle = BattlePaintFrom(r, after);
    EXPECT_GE(battle, after);
    KeepShots(run, {"actions_list.ppm", "actions_box.ppm", "actions_after.ppm"});
}

// A right click on a build-list row opens its encyclopaedia page over the running game; the
// pages turn (the statistics, then the text) and close returns to the game.
TEST(ScreensE2e, BuildListRightClickOpensTheInfoPage) {
    std::string scratch = TestDataDirMake("screens_info");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    int sx = gPlayers[0].startX[cfg.planet], sy = gPlayers[0].startY[cfg.planet];
    int base = PlaceFinished("B_H_BASE", (sx + 3) & gCellMaskX, sy & gCellMaskY);
    ASSERT_GT(base, 0);
    gPlayers[0].presence[cfg.planet] = base;   // the side stands on the planet: its build list
    ResearchUnlockBuilding(0, DefsFindBuilding("B_H_POWER"));
    ASSERT_GT(gPanelBuildLists[0][0], 0);
    SessionRunnerSteps(2);
    gViewCellX = (sx - 4) & gCellMaskX;
    gViewCellY = (sy - 4) & gCellMaskY;
    ProgRun run("screens_info");
    SaveInto(&run, scratch, "info");
    ScriptLoadNewestMouseHome(&run);
    const int vw = 640 - 160;
    const std::string at = "@game_loaded=1";
    Click(&run, at, 6, vw + 25, 180);              // the buildings tab: the build list, the base stands
    run.Script(at + "+26 shot info_list.ppm");
    Click(&run, at, 28, vw + 120, 270, "right");   // the first type's row, right half: its page
    run.Script("@info_screen=1+6 shot info_page0.ppm");
    run.Script("@info_film_changes=2+1 shot info_film.ppm");
    run.Script("@info_film_changes=2+3 key Down");   // the film has moved on: the next page
    run.Script("@info_page=1+6 shot info_page1.ppm");
    // The close button is hit through its mask: its cut corner does nothing, its middle closes.
    Click(&run, "@info_page=1", 8, 415, 332);
    Click(&run, "@info_page=1", 16, 435, 344);
    run.Script("@info_closed=1+10 shot info_after.ppm");
    run.Script("@info_closed=1+12 key Escape");    // the in-game menu
    ScriptQuitFromIngameMenu(&run);
    run.Frames("none");
    run.TimeoutMs(120000);
    ProgResult r = run.Run();
    KeepShots(run, {"info_list.ppm", "info_page0.ppm", "info_film.ppm", "info_page1.ppm", "info_after.ppm"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    TraceIfAsked(r, false, false);
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    ASSERT_TRUE(r.Has("info_screen", 1)) << "the right click did not open the page";
    std::vector<long> pages = r.Values("info_pages");
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_GE(pages[0], 2);
    EXPECT_TRUE(r.Has("info_page", 1));
    // The film in the window loops on while the page shows.
    EXPECT_TRUE(r.Has("info_film_changes", 2)) << "the page's film did not move";
    EXPECT_FALSE(r.HasKey("info_film_missing"));
    ASSERT_TRUE(r.Has("info_closed", 1)) << "a click in the close button's middle did not close the page";
    EXPECT_GE(r.FirstPaint("info_closed", 1), r.FirstPaint("info_page", 1) + 18) << "the close button's cut corner closed the page";
    long closed = r.FirstPaint("info_closed", 1), battle = BattlePaintFrom(r, closed);
    EXPECT_GE(battle, closed) << "the game did not come back";
    // The two pages differ on the screen.
    ProgImage a, b;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/info_page0.ppm", &a));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/info_page1.ppm", &b));
    EXPECT_NE(a.rgb, b.rgb);
}

// The tutorial from the main menu: the wait screen, the welcome panel (OK), step 1's text in
// the box, its reaction done with clicks (the lander deployed), step 2's text; Escape opens the
// in-game menu over it, whose return goes back to the tutorial and whose quit ends it for the
// main menu.
TEST(ScreensE2e, TutorialWelcomeStepsAndBackToTheMenu) {
    ProgRun run("screens_tutorial");
    run.Script("@state=3+5 key Escape");            // the intro film
    run.Script("@state=3+40 key T");                // the tutorial
    run.Script("@tutorial=1+6 shot tut_welcome.ppm");
    run.Script("@tutorial=1+8 key Return");         // OK
    run.Script("@tutorial_welcome_ok=1+6 shot tut_step1.ppm");
    // The lander in the middle of the view: a box round it, then a Shift right click south.
    run.Script("@tutorial_welcome_ok=1+8 move 0 0");
    MoveTo(&run, "@tutorial_welcome_ok=1+8", 0, 0, 120, 60);
    run.Script("@tutorial_welcome_ok=1+12 down 120 60 left");
    MoveTo(&run, "@tutorial_welcome_ok=1+14", 120, 60, 360, 300);
    run.Script("@tutorial_welcome_ok=1+18 up 360 300 left");
    MoveTo(&run, "@tutorial_welcome_ok=1+20", 360, 300, 240, 368);
    run.Script("@tutorial_welcome_ok=1+22 keydown 225");
    run.Script("@tutorial_welcome_ok=1+23 down 240 368 right");
    run.Script("@tutorial_welcome_ok=1+25 up 240 368 right");
    run.Script("@tutorial_welcome_ok=1+26 keyup 225");
    run.Script("@tutorial_step=2+6 shot tut_step2.ppm");
    run.Script("@tutorial_step=2+8 key Escape");    // the in-game menu over the tutorial
    run.Script("@ingame_menu=1+6 shot tut_menu.ppm");
    run.Script("@ingame_menu=1+8 key R");           // return: the tutorial goes on
    run.Script("@tutorial_resume=1+8 shot tut_back.ppm");
    run.Script("@tutorial_resume=1+10 key Escape");
    run.Script("@ingame_menu=2+6 key Q");           // quit to the menu
    run.Script("@ingame_menu=2+10 key Y");
    run.Script("@tutorial_quit=1+10 key Q");
    run.Script("@tutorial_quit=1+14 key Y");        // yes, quit the program
    run.Frames("none");
    run.TimeoutMs(180000);
    ProgResult r = run.Run();
    KeepShots(run, {"tut_welcome.ppm", "tut_step1.ppm", "tut_step2.ppm", "tut_menu.ppm", "tut_back.ppm"});
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    TraceIfAsked(r, false, false);
    ASSERT_TRUE(r.Has("tutorial", 1)) << r.stderrText;
    EXPECT_TRUE(r.Has("tutorial_steps", 7));
    EXPECT_TRUE(r.Has("tutorial_welcome_ok", 1));
    EXPECT_TRUE(r.Has("tutorial_step", 2)) << "the lander was not deployed";
    EXPECT_TRUE(r.Has("tutorial_build_limit", 23)) << "step 2 did not hold the build list to power plants";
    EXPECT_TRUE(r.Has("ingame_menu", 2)) << "Escape did not open the in-game menu twice";
    EXPECT_FALSE(r.Has("tutorial_end", 1)) << "Escape took the tutorial's end screen";
    EXPECT_TRUE(r.Has("tutorial_quit", 1));
    EXPECT_TRUE(r.Has("tutorial_resume", 1));
    EXPECT_TRUE(r.HasKey("menu_return"));
    // The welcome panel stands over the whole game screen: the side panel below the minimap
    // and the status bar are drawn, not left black.
    ProgImage w;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/tut_welcome.ppm", &w));
    auto lit = [&](int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1 && y < w.height; y++)
            for (int x = x0; x < x1 && x < w.width; x++) {
                const uint8_t* p = &w.rgb[(size_t(y) * w.width + x) * 3];
                n += p[0] + p[1] + p[2] > 60;
            }
        return n;
    };
    EXPECT_GT(lit(480, 150, 640, 440), 2000) << "the side panel under the welcome is black";
    EXPECT_GT(lit(0, 450, 480, 480), 300) << "the status bar under the welcome is black";
}

// The planet-mode button opens the strategic screen; the planet under the mouse types its
// details; a click on the planet where a freighter of ours waits in orbit asks, and the travel
// there runs with the ship crossing the screen until the trace shows the other planet.
TEST(ScreensE2e, StrategicScreenTravelsToThePlanetOfALandedTransit) {
    std::string scratch = TestDataDirMake("screens_strat");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    int home = gCurrentPlanet, kessa = DefsFindPlanet("PL_KESSA");
    ASSERT_GT(kessa, 0);
    ASSERT_NE(kessa, home);
    gStarSystems[1].planets[1] = kessa;
    gResearchStates[0][gPlanets[kessa].node].available = 1;
    // A freighter of ours in orbit of the other planet.
    TransitRecord& t = gTransits[0][1];
    t = {};
    t.carrierType = uint16_t(DefsFindUnit("U_H_FREIGHTER"));
    t.buildingClass = 32;
    t.state = TRANSIT_ARRIVED;
    t.location = t.destination = uint16_t(kessa);
    ASSERT_TRUE(PlayerPresentOnPlanet(0, kessa));
    SessionRunnerSteps(2);
    ProgRun run("screens_strat");
    SaveInto(&run, scratch, "strat");
    StratLayout(640, 480);
    ASSERT_EQ(gStratPlanetCount, 2);
    int kx = gStratPlanets[1].x + 16, ky = gStratPlanets[1].y + 16;
    ScriptLoadNewestMouseHome(&run);
    const int vw = 640 - 160;
    const std::string at = "@game_loaded=1";
    Click(&run, at, 6, vw + 130, 180);             // the planet tab
    Click(&run, at, 16, vw + 40, 210);             // the strategic screen's button
    sX = vw + 40;
    sY = 210;
    MoveTo(&run, "@strat_screen=1+6", sX, sY, kx, ky);
    run.Script("@strat_screen=1+14 shot strat_typing.ppm");
    run.Script("@strat_typed=1+2 shot strat_hover.ppm");
    run.Script("@strat_typed=1+4 down " + std::to_string(kx) + " " + std::to_string(ky) + " left");
    run.Script("@strat_typed=1+6 up " + std::to_string(kx) + " " + std::to_string(ky) + " left");
    run.Script("@strat_box=613+4 shot strat_ask.ppm");
    run.Script("@strat_box=613+6 key Y");          // yes, travel
    run.Script("@strat_box=613+20 shot strat_travel.ppm");
    run.Script("@planet=" + std::to_string(kessa) + "+30 shot strat_arrived.ppm");
    run.Script("@planet=" + std::to_string(kessa) + "+32 key Escape");
    ScriptQuitFromIngameMenu(&run);
    run.Frames("none");
    run.TimeoutMs(180000);
    ProgResult r = run.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    TraceIfAsked(r, true, true);
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    ASSERT_TRUE(r.Has("strat_screen", 1)) << "the planet mode's button did not open the strategic screen";
    EXPECT_TRUE(r.Has("strat_planets", 2));
    // Both planets turn: Arden's own film, Kessa the stand-in's.
    EXPECT_TRUE(r.Has("strat_animations", 2));
    EXPECT_GE(r.Values("strat_anim_frames").size(), 3u) << "the planets did not turn";
    ASSERT_TRUE(r.Has("strat_planet", kessa));
    ASSERT_TRUE(r.HasKey("strat_travel_steps"));
    // The ship crossed: its x went from the start planet's towards the other's.
    std::vector<long> xs = r.Values("strat_ship_x");
    ASSERT_GE(xs.size(), 2u);
    EXPECT_NE(xs.front(), xs.back());
    EXPECT_TRUE(r.Has("planet", kessa)) << "the current planet did not change";
    EXPECT_TRUE(r.Has("strat_closed", 1));
    KeepShots(run, {"strat_typing.ppm", "strat_hover.ppm", "strat_ask.ppm", "strat_travel.ppm", "strat_arrived.ppm"});
}

// A one-planet star system whose last enemy unit is near its end under our tank's fire: the
// battle is won in the program, the pop-up leads to the results, they count up (skip), and
// continue starts the battle on the first planet of the demo's second star system.
int PrepareLastEnemy(int* enemy) {
    SessionRunConfig cfg;
    cfg.sides = 2;
    if (SessionRunnerStart(cfg) != 0) return -1;
    int cp = gCurrentPlanet;
    gStarSystems[1] = {};
    gStarSystems[1].planets[0] = cp;
    // Side 1 has nothing on the planet but one crawler south-east of our start.
    if (gPlayers[1].buildingsOnPlanet[cp] > 0) return -2;
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gUnits[1][s].type) return -2;
    int sx = gPlayers[0].startX[cp], sy = gPlayers[0].startY[cp];
    *enemy = SpawnUnitNear((sx + 4) & gCellMaskX, (sy + 4) & gCellMaskY, DefsFindUnit("U_A_CRAWLER"), 1, CREATE_LIMIT_SETUP);
    if (*enemy <= 0) return -2;
    const Unit& e = gUnits[1][*enemy];
    int tank = DefsFindUnit("U_H_TANK");
    int ours = SpawnUnitNear(e.cellX, (e.cellY + 3) & gCellMaskY, tank, 0, CREATE_LIMIT_SETUP);
    if (ours <= 0) return -3;
    gUnits[1][*enemy].hitPoints = gUnitTypes[gUnits[1][*enemy].type].maxHitPoints * 0.2;
    if (UnitCmdAttackDirect(0, ours, 1, *enemy, 4) <= 0) return -4;
    // A battle with some history to count: what the two sides made and lost before.
    gPlayers[0].unitsMade[cp] += 80;
    gPlayers[0].buildingsMade[cp] += 12;
    gPlayers[0].enemyUnitsKilled[cp] += 45;
    gPlayers[1].unitsMade[cp] += 50;
    gPlayers[1].unitsLost[cp] += 7;
    SessionRunnerSteps(2);
    gViewCellX = (e.cellX - 6) & gCellMaskX;
    gViewCellY = (e.cellY - 5) & gCellMaskY;
    return ours;
}

TEST(ScreensE2e, LastEnemyDestroyedLeadsThroughTheResultsToTheNextBattle) {
    std::string scratch = TestDataDirMake("screens_results");
    ASSERT_EQ(SessionRunnerInit(), 0);
    int enemy = 0;
    int ours = PrepareLastEnemy(&enemy);
    ASSERT_GT(ours, 0) << "the prepared battle failed at step " << -ours;
    ProgRun run("screens_results");
    SaveInto(&run, scratch, "lastenemy");
    // The same battle goes on in the runner: the enemy falls and the system is won, so the
    // program, loading the save, sees the same.
    bool won = false;
    for (int n = 0; n < 3000 && !won; n++) {
        SessionRunnerSteps(1);
        for (int i = 0; i < OutboxCount(); i++)
            if (OutboxAt(i)->kind == OUT_BATTLE_WON && OutboxAt(i)->id == 3) won = true;
        OutboxClear();
    }
    ASSERT_TRUE(won) << "the prepared battle is not won in the simulation";
    ScriptLoadNewest(&run);
    run.Script("@battle_popup=1+6 shot popup.ppm");
    run.Script("@battle_popup=1+8 key C");           // continue: the results
    run.Script("@results=1+10 shot counting.ppm");
    run.Script("@results=1+12 key S");               // skip
    run.Script("@results_done=1+4 shot results.ppm");
    run.Script("@results_done=1+6 key C");           // continue: the next battle
    run.Script("@next_battle=1+30 shot next.ppm");
    run.Script("@next_battle=1+32 key Escape");      // the in-game menu
    ScriptQuitFromIngameMenu(&run);
    run.Frames("none");
    run.TimeoutMs(180000);
    ProgResult r = run.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    TraceIfAsked(r, true, false);
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    ASSERT_TRUE(r.Has("battle_end", 3)) << "the system was not won in the program";
    EXPECT_TRUE(r.Has("battle_popup", 1));
    ASSERT_TRUE(r.Has("results", 1));
    std::vector<long> steps = r.Values("results_steps");
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_GT(steps[0], 2) << "nothing to count";
    // Skipped: the count ended in fewer steps than it has.
    ASSERT_TRUE(r.HasKey("results_skip"));
    std::vector<long> done = r.Values("results_end_step");
    ASSERT_EQ(done.size(), 1u);
    EXPECT_LE(done[0], steps[0] + 1);
    EXPECT_TRUE(r.Has("results_continue", 2));   // the next battle
    // The table's panel slid in to its place and, on leaving, out past the screen's left edge.
    EXPECT_TRUE(r.Has("results_panel_in", 0));
    EXPECT_TRUE(r.Has("results_panel_out", -320 - 640));
    ASSERT_TRUE(r.Has("next_battle", 1)) << r.stderrText;
    EXPECT_TRUE(r.Has("system", 2));
    int torva = DefsFindPlanet("PL_TORVA");
    ASSERT_GT(torva, 0);
    EXPECT_EQ(gStarSystems[2].planets[0], torva);
    EXPECT_TRUE(r.Has("planet", torva)) << "the next battle is not on the second system's planet";
    long next = r.FirstPaint("next_battle", 1), battle = BattlePaintFrom(r, next);
    EXPECT_GE(battle, next) << "no battle after the results";
    KeepShots(run, {"popup.ppm", "counting.ppm", "results.ppm", "next.ppm"});
}

// A landing pad of ours next to the base: its page's pick-planet button opens the strategic
// screen in pick mode, the other planet is clicked, the pad lifts off; the strategic screen
// opened again shows the ship's icon moving between the planets.
TEST(ScreensE2e, PickPlanetLaunchesAndTheFlightCrossesTheScreen) {
    std::string scratch = TestDataDirMake("screens_pick");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    int home = gCurrentPlanet, kessa = DefsFindPlanet("PL_KESSA");
    ASSERT_GT(kessa, 0);
    ASSERT_NE(kessa, home);
    gResearchStates[0][gPlanets[kessa].node].available = 1;
    int sx = gPlayers[0].startX[cfg.planet], sy = gPlayers[0].startY[cfg.planet];
    int base = PlaceFinished("B_H_BASE", (sx + 3) & gCellMaskX, sy & gCellMaskY);
    ASSERT_GT(base, 0);
    gPlayers[0].presence[cfg.planet] = base;
    int pad = PlaceFinished("B_H_PAD", (sx + 3) & gCellMaskX, (sy + 5) & gCellMaskY);
    ASSERT_GT(pad, 0);
    for (int k = 1; k < 10; k++) gResourceStocks[0].amount[k] = 500;   // the flight's fuel
    gPopulation[0].free = gPopulation[0].total = 10;
    gPopulation[0].exactTotal = 10;
    SessionRunnerSteps(2);
    gViewCellX = (sx - 4) & gCellMaskX;
    gViewCellY = (sy - 4) & gCellMaskY;
    ProgRun run("screens_pick");
    SaveInto(&run, scratch, "pick");
    // The runner takes the same order: the pad leaves and its record flies.
    ASSERT_EQ(BuildingCmdTransitLaunch(0, pad, kessa), 1);
    int flying = 0;
    for (int n = 0; n < 3000 && !flying; n++) {
        SessionRunnerSteps(1);
        for (int k = 1; k < TRANSIT_RECORDS; k++)
            if (gTransits[0][k].state == TRANSIT_IN_FLIGHT && gTransits[0][k].destination == kessa) flying = n + 1;
    }
    ASSERT_GT(flying, 0) << "the launch never flew in the simulation";

    StratLayout(640, 480);
    ASSERT_EQ(gStratPlanetCount, 2);
    ASSERT_EQ(gStratPlanets[1].planet, kessa);
    int kx = gStratPlanets[1].x + 16, ky = gStratPlanets[1].y + 16;

    ScriptLoadNewestMouseHome(&run);
    const int vw = 640 - 160;
    const std::string at = "@game_loaded=1";
    Click(&run, at, 6, vw + 25, 180);              // the buildings tab
    Click(&run, at, 16, vw + 120, 210);            // the buildings-list button
    Click(&run, at, 28, vw + 50, 320);             // the pad's row: its page
    run.Script(at + "+40 shot pick_page.ppm");
    Click(&run, at, 42, vw + 135, 285);            // its pick-planet button
    run.Script("@strat_pick_mode=1+8 shot pick_screen.ppm");
    sX = vw + 135;
    sY = 285;
    Click(&run, "@strat_pick_mode=1", 10, kx, ky);   // the other planet: the launch's target
    // Back in the battle the pad lifts off; the strategic screen again, until the ship flies.
    sX = kx;
    sY = ky;
    Click(&run, "@strat_launch=1", 10, vw + 130, 180);   // the planet tab
    Click(&run, "@strat_launch=1", 20, vw + 40, 210);    // the strategic screen's button
    run.Script("@strat_flight_moves=1+1 shot pick_flight1.ppm");
    run.Script("@strat_flight_moves=4+1 shot pick_flight2.ppm");
    run.Script("@strat_flight_moves=4+3 key Escape");   // closes the screen
    run.Script("@strat_flight_moves=4+12 key Escape");  // the in-game menu
    ScriptQuitFromIngameMenu(&run);
    run.Frames("none");
    run.TimeoutMs(240000);
    ProgResult r = run.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    TraceIfAsked(r, true, true);
    KeepShots(run, {"pick_page.ppm", "pick_screen.ppm", "pick_flight1.ppm", "pick_flight2.ppm"});
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    ASSERT_TRUE(r.Has("strat_pick_mode", 1)) << "the pick-planet button did not open the screen to pick";
    EXPECT_TRUE(r.Has("strat_pick", kessa));
    ASSERT_TRUE(r.Has("strat_launch", 1)) << "the launch order was refused";
    EXPECT_TRUE(r.Has("strat_screen", 2));
    ASSERT_TRUE(r.Has("strat_flight_moves", 4)) << "the ship did not fly across the screen";
    // The ship's icon is elsewhere between the two shots.
    ProgImage a, b;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/pick_flight1.ppm", &a));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/pick_flight2.ppm", &b));
    EXPECT_NE(a.rgb, b.rgb);
}

}  // namespace
