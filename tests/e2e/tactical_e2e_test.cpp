// The assault through the real program: the session runner writes a save with two marine
// squads beside a foreign fortress and the view on them; the program loads it from the in-game
// menu's load screen, the squads are box-selected, and the quick right-press on the fortress
// starts the assault.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "defs/defs.h"
#include "objects/tables.h"
#include "tests/support/assault_script.h"
#include "tests/support/fortress_save.h"
#include "tests/support/prog_run.h"
#include "tools/databuild.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "world/loop.h"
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

// Pixels of the message screens' text colour (128, 255, 0 through 16-bit pixels).
int Ink(const ProgImage& im, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < im.height; y++)
        for (int x = x0; x < x1 && x < im.width; x++) {
            const uint8_t* p = &im.rgb[size_t(y * im.width + x) * 3];
            n += p[0] >= 120 && p[0] <= 135 && p[1] >= 248 && p[2] <= 8;
        }
    return n;
}

// Pixels that differ between two shots inside a rectangle.
int Differ(const ProgImage& a, const ProgImage& b, int x0, int y0, int x1, int y1) {
    if (a.width != b.width || a.height != b.height) return -1;
    int n = 0;
    for (int y = y0; y < y1 && y < a.height; y++)
        for (int x = x0; x < x1 && x < a.width; x++) {
            size_t i = size_t(y * a.width + x) * 3;
            n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
        }
    return n;
}

// The save: side 1's finished fortress (staffed and powered, so its working look is
// drawn, not the hollow scaffolding) three cells east of side 0's start, two marine squads
// west of it, the view on them. Made once per test program (the data folder is the process's
// first), written into each run's data as save/fortress.sav.
void MakeQuickSave(std::string* out) {
    std::string dir = TestDataDirMake("tactical_e2e");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    FortressLayout f;
    ASSERT_TRUE(FortressLayoutFind(cfg.planet, &f));
    std::vector<SessionRunOrder> orders = {FortressOrder(f, 0)};
    FortressSquadOrders(f, 0, &orders);
    gPopulation[1].free = 40;
    SessionRunnerSteps(2, orders.data(), int(orders.size()));
    ASSERT_EQ(FortressSquads(f), 2);
    int fort = FortressPowered(f);
    ASSERT_GT(fort, 0);
    SessionRunnerSteps(50);
    ASSERT_NE(gBuildings[1][fort].activity, 100) << "the fortress is built";
    ASSERT_TRUE(FortressSaveWrite(f, dir, "fortress", out)) << gSaveError;
}

void WriteQuickSave(ProgRun* run) {
    static std::string sBytes;
    if (sBytes.empty()) MakeQuickSave(&sBytes);
    ASSERT_FALSE(sBytes.empty());
    std::filesystem::create_directories(run->DataPath("save/temp"));
    run->WriteData("save/fortress.sav", sBytes);
}

TEST(TacticalE2e, AssaultFromTheViewThroughTheDoorChargeAndOut) {
    ProgRun run("tactical_e2e");
    WriteQuickSave(&run);
    if (HasFatalFailure()) return;
    ScriptLoadAndAssault(&run, true);
    ScriptChargeAndOut(&run, true);
    // Back in the game: the same cells.
    // The battle ends when the charge goes off, or before it when everyone is out.
    run.Script("@tac_building=0+30 shot after.ppm");
    run.Script("@tac_building=0+32 key Escape");
    run.Script("@ingame_menu=2+3 key Q");
    run.Script("@ingame_menu=2+7 key Y");
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.Frames("none");
    run.TimeoutMs(240000);
    ProgResult r = run.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    ASSERT_TRUE(r.Has("selected", 2)) << "the box selection takes both squads";
    ASSERT_TRUE(r.Has("assault", 1)) << "the press on the fortress starts the assault";
    EXPECT_TRUE(r.Has("state", 6));
    ASSERT_TRUE(r.HasKey("tac_soldiers"));
    EXPECT_GE(r.Values("tac_soldiers")[0], 6) << "both squads placed inside";
    ASSERT_TRUE(r.HasKey("tac_defenders"));
    EXPECT_GE(r.Values("tac_defenders")[0], 1) << "the defenders, counted apart from the player's soldiers";
    EXPECT_TRUE(r.Has("tac_arrived", 1)) << "the first soldier walked through the door";
    EXPECT_TRUE(r.HasKey("tac_charge"));
    ASSERT_TRUE(r.HasKey("tac_exited")) << "soldiers got out while the charge ticked";
    ASSERT_TRUE(r.HasKey("tac_out"));
    long out = r.Values("tac_out")[0];
    EXPECT_GE(out, 1);
    EXPECT_TRUE(r.Has("tac_explosion", 1) || r.Values("tac_exited").back() == out)
        << "the charge went off, or the battle ended with everyone out";
    EXPECT_TRUE(r.Has("tac_building", 0)) << "the charge by the target destroys the fortress";
    long end = r.FirstPaint("tac_building", 0), back = -1;
    for (const ProgTraceLine* l : r.Lines("state"))
        if (l->value == 2 && long(l->paint) >= end && back < 0) back = l->paint;
    EXPECT_GE(back, 0) << "back in the game after the battle";
    ProgImage before, after, inside, enter;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/before.ppm", &before));
    // The way in is announced over the game's screen: the box in the middle with its text in
    // the rich text's first colour.
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/enter.ppm", &enter));
    EXPECT_GT(Ink(enter, 120, 160, 520, 320), 200) << "the entry screen's text";
    EXPECT_LT(Ink(before, 120, 160, 520, 320), 50);
    EXPECT_LT(Differ(before, enter, 0, 0, 100, 140), 100) << "the game's screen around it";
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/interior.ppm", &inside));
    EXPECT_GT(Lit(before, 100, 140, 200, 280), 100 * 140 / 2) << "the squads in the loaded view";
    EXPECT_GT(Lit(inside, 0, 0, 480, 480), 480 * 480 / 4) << "the interior's floor";
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/after.ppm", &after));
    EXPECT_EQ(after.width, before.width) << "the resolution it left";
    // The same map cells away from the fortress, before and after: the game's tables are back.
    // (Game time goes on meanwhile, more of it on a loaded machine: an animated cell may
    // change, and the fog next to the fortress moves with the soldiers who came out, so the
    // cells compared keep 100 pixels away from it; a wrong layout or tile table changes nearly
    // every pixel.)
    EXPECT_LT(Differ(before, after, 0, 280, 200, 440), 200 * 160 / 50);
    // The bottom bar is back too; its figures may tick on while the game runs.
    EXPECT_LT(Differ(before, after, 0, 440, 480, 480), 480 * 40 / 50) << "the bottom bar";
    EXPECT_GT(Differ(before, after, 306, 210, 394, 298), 88 * 88 / 2) << "the fortress is gone";
}

// A scenario damaged in one line, put in front through the run's extension bank: the assault is
// refused with the file and the line, the game goes on, and the world is as it was.
TEST(TacticalE2e, DamagedScenarioIsRefusedAndTheGameGoesOnUnchanged) {
    ProgRun run("tactical_e2e_bad");
    WriteQuickSave(&run);
    if (HasFatalFailure()) return;
    DbReset();
    gDbOutDir = run.DataDir();
    int line = 0;
    for (int sys = 0; sys < 4; sys++) {
        std::string text = DbTacScenario(sys, true);
        size_t at = text.find("  ENERGY 100");
        ASSERT_NE(at, std::string::npos);
        text.replace(at, 12, "  ENERGY 999");
        line = 1;
        for (size_t i = 0; i < at; i++) line += text[i] == '\r';
        std::string name = "poz" + std::to_string(sys) + "l.dat";
        DbBankAdd(name.c_str(), text.data(), text.size(), false, "vl_ex");
    }
    ASSERT_EQ(DbFlushBanks(), 0);
    ScriptLoadAndAssault(&run, true);
    run.Script("@tac_refused=1+20 shot refused.ppm");
    run.Script("@tac_refused=1+22 key Escape");
    run.Script("@ingame_menu=2+3 key Q");
    run.Script("@ingame_menu=2+7 key Y");
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.Frames("none");
    ProgResult r = run.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("tac_refused", 1)) << r.stderrText;
    EXPECT_NE(r.stderrText.find("l.dat, line " + std::to_string(line) + ":"), std::string::npos) << r.stderrText;
    EXPECT_FALSE(r.HasKey("tac_soldiers")) << "nobody placed";
    // The refusal comes within the press's frame: the paint trace never sees state 6, and the
    // in-game menu opens from the game afterwards.
    EXPECT_FALSE(r.Has("state", 6));
    EXPECT_GT(r.FirstPaint("ingame_menu", 2), r.FirstPaint("tac_refused", 1)) << "the game goes on";
    ASSERT_TRUE(r.HasKey("assault_digest_lo"));
    ASSERT_TRUE(r.HasKey("assault_back_digest_lo"));
    EXPECT_EQ(r.Values("assault_back_digest_lo")[0], r.Values("assault_digest_lo")[0]);
    EXPECT_EQ(r.Values("assault_back_digest_hi")[0], r.Values("assault_digest_hi")[0]);
    ProgImage shot;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/refused.ppm", &shot));
    EXPECT_EQ(shot.width, 640);
}

}  // namespace
