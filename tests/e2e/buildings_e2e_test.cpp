// Buildings through the real program: the start unit lands and becomes the base, which the
// deploy completes at once (its landing cycle plays); a building placed from the panel's build
// list then goes through its construction and its completion line reaches the message log.
#include "tests/support/prog_run.h"
#include <cstdlib>
#include <filesystem>
#include <string>
#include <gtest/gtest.h>

namespace {

int sX, sY;   // where the last scripted mouse move ended

void Click(ProgRun* run, const std::string& at, int step, int x, int y) {
    std::string xs = std::to_string(x), ys = std::to_string(y);
    MoveTo(run, at + "+" + std::to_string(step), sX, sY, x, y);
    sX = x;
    sY = y;
    run->Script(at + "+" + std::to_string(step + 2) + " down " + xs + " " + ys + " left");
    run->Script(at + "+" + std::to_string(step + 4) + " up " + xs + " " + ys + " left");
}

}  // namespace

TEST(BuildingsE2e, TheBaseLandsAndAPlacedBuildingIsConstructedWithItsLine) {
    ProgRun run("base");
    ScriptNewGameSelectStartUnit(&run);
    ScriptStartUnitGoto(&run);
    const int vw = 480;   // the 640 x 480 view left of the panel
    const std::string at = "@building_done=1";
    run.Script(at + "+6 shot base.ppm");
    sX = 240;
    sY = 368;
    Click(&run, at, 10, vw + 25, 180);      // the buildings tab
    Click(&run, at, 20, vw + 40, 210);      // the build-list button
    Click(&run, at, 30, vw + 50, 270);      // the first type of the list: armed
    // Placed on the map; a refused cell keeps the type armed, so two more tries follow.
    Click(&run, at, 40, 380, 300);
    Click(&run, at, 46, 100, 300);
    Click(&run, at, 52, 380, 120);
    run.Script(at + "+90 shot construction.ppm");
    run.Script("@building_done=2+4 shot completed.ppm");
    run.Script("@building_done=2+8 key Escape");   // the in-game menu
    run.Script("@ingame_menu=1+3 key Q");           // quit to the main menu
    run.Script("@ingame_menu=1+7 key Y");           // yes, leave the battle
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.TimeoutMs(240000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("local_buildings", 1)) << "the start unit never became a building";
    ASSERT_TRUE(r.Has("building_done", 1)) << "the base was never completed";
    EXPECT_TRUE(r.Has("named_line", 119)) << "the star system offered at the battle start";
    EXPECT_LE(r.FirstPaint("building_done", 1), r.FirstPaint("local_buildings", 1));
    ASSERT_TRUE(r.HasKey("panel_placed")) << "the armed type was not placed";
    ASSERT_TRUE(r.Has("building_done", 2)) << "the placed building was never completed";
    // The completion line (text 116) comes with the completion, after a construction that took
    // its time: the placement and the completion are paints apart.
    EXPECT_TRUE(r.Has("named_line", 116)) << "no completion line on the message log";
    EXPECT_GT(r.FirstPaint("building_done", 2), r.FirstPaint("panel_placed", r.Values("panel_placed").front()) + 20);
    if (getenv("VM_KEEP_E2E")) {
        std::filesystem::path out = std::filesystem::current_path() / "buildings_shots";
        std::filesystem::create_directories(out);
        for (const char* shot : {"base.ppm", "construction.ppm", "completed.ppm"}) {
            std::error_code ec;
            std::filesystem::copy_file(std::filesystem::path(run.Dir()) / "frames" / shot, out / shot,
                                       std::filesystem::copy_options::overwrite_existing, ec);
        }
    }
}
