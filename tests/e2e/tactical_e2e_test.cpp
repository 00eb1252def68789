// The way to an assault through the real program: the session runner writes a quick save with
// two marine squads beside a foreign fortress and the view on them; the program loads it with
// F9 and the squads are box-selected in the loaded view.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "defs/defs.h"
#include "objects/tables.h"
#include "tests/support/prog_run.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "world/map.h"
#include "world/save.h"
#include "world/session.h"

namespace {

int Lit(const ProgImage& im, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < im.height; y++)
        for (int x = x0; x < x1 && x < im.width; x++) {
            const uint8_t* p = &im.rgb[size_t(y * im.width + x) * 3];
            n += p[0] + p[1] + p[2] > 60;
        }
    return n;
}

TEST(TacticalE2e, QuickLoadedSquadsBesideAFortressAreSelected) {
    std::string dir = TestDataDirMake("tactical_e2e");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    int marines = DefsFindUnit("U_H_MARINES"), fortress = DefsFindBuilding("B_A_FORTRESS");
    ASSERT_GT(marines, 0);
    ASSERT_GT(fortress, 0);
    int sx = gPlayers[0].startX[cfg.planet], sy = gPlayers[0].startY[cfg.planet];
    std::vector<SessionRunOrder> orders;
    SessionRunOrder f = SessionUnitOrder(0, 0, 1, 242, 0);   // side 1's fortress
    f.params[0] = fortress;
    f.params[4] = (sx + 3) & gCellMaskX;
    f.params[5] = sy & gCellMaskY;
    orders.push_back(f);
    for (int i = 0; i < 2; i++) {
        SessionRunOrder o = SessionUnitOrder(0, 0, 0, 235, 0);
        o.params[1] = marines;
        o.params[4] = (sx - 1) & gCellMaskX;
        o.params[5] = (sy + 2 * i) & gCellMaskY;
        orders.push_back(o);
    }
    SessionRunnerSteps(2, orders.data(), int(orders.size()));
    int squads = 0, forts = 0;
    for (int s = 1; s < SIDE_SLOTS; s++) squads += gUnits[0][s].type == marines;
    for (int s = 1; s < SIDE_SLOTS; s++) forts += gBuildings[1][s].type == fortress;
    ASSERT_EQ(squads, 2);
    ASSERT_EQ(forts, 1);
    gViewCellX = (sx - 5) & gCellMaskX;
    gViewCellY = (sy - 5) & gCellMaskY;

    ProgRun run("tactical_e2e");
    ASSERT_EQ(SaveGame("quick"), 1) << gSaveError;
    std::ifstream in(dir + "/save/quick.sav", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 1000u);
    std::filesystem::create_directories(run.DataPath("save/temp"));
    run.WriteData("save/quick.sav", bytes);

    run.Script("@state=3+5 key Escape");            // the intro film
    run.Script("@state=3+40 key G");
    run.Script("@state=3+48 key H");        // the human race
    run.Script("@state=3+60 key Escape");           // the new-game film
    run.Script("@state=2+20 key F9");
    run.Script("@game_loaded=1+10 shot loaded.ppm");
    run.Script("@game_loaded=1+11 move 639 479");
    run.Script("@game_loaded=1+11 move 0 0");
    MoveTo(&run, "@game_loaded=1+11", 0, 0, 100, 140);
    run.Script("@game_loaded=1+14 down 100 140 left");
    MoveTo(&run, "@game_loaded=1+16", 100, 140, 190, 270);
    run.Script("@game_loaded=1+20 up 190 270 left");
    run.Script("@selected=2+4 shot selected.ppm");
    // The assault order from here (a Shift right-press on the fortress) is not reached yet: the
    // press gives a move order (trace order_move), the fortress is not taken as the hovered
    // enemy. The mode itself runs from the real frame dispatch in tests/tactical.
    run.Script("@selected=2+8 key Escape");
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.Frames("none");
    run.TimeoutMs(60000);
    ProgResult r = run.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    EXPECT_TRUE(r.Has("selected", 2)) << "the box selection takes both squads";
    ProgImage shot;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/selected.ppm", &shot));
    EXPECT_GT(Lit(shot, 100, 140, 200, 280), 100 * 140 / 2) << "the squads in the loaded view";
}

}  // namespace
