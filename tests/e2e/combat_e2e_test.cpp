// Combat through the real program: the start unit sent to a site with Shift and a right
// click shows the placement preview, lands and becomes the base.
#include "tests/support/prog_run.h"
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>

namespace {

int Differing(const ProgImage& a, const ProgImage& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < a.height && y < b.height; y++)
        for (int x = x0; x < x1 && x < a.width && x < b.width; x++) {
            size_t i = (size_t(y) * a.width + x) * 3;
            n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
        }
    return n;
}

}  // namespace

TEST(CombatE2e, StartUnitDeploysIntoTheBase) {
    ProgRun run("deploy");
    ScriptNewGameSelectStartUnit(&run);
    run.Script("@selected=1+2 shot before.ppm");
    ScriptStartUnitGoto(&run);
    run.Script("@selected=1+12 shot preview.ppm");
    run.Script("@local_buildings=1+5 shot base.ppm");
    run.Script("@local_buildings=1+8 key Escape");   // the in-game menu
    run.Script("@ingame_menu=1+3 key Q");            // quit to the main menu
    run.Script("@ingame_menu=1+7 key Y");           // yes, leave the battle
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.TimeoutMs(60000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("selected", 1));
    ASSERT_TRUE(r.Has("local_buildings", 1)) << "the start unit never became a building";
    ProgImage before, preview, base;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/before.ppm", &before));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/preview.ppm", &preview));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/base.ppm", &base));
    // The markers of the preview over the site round the clicked cell, then the site without
    // the start unit (the base shows its sprites once the building cycles run).
    EXPECT_GT(Differing(before, preview, 176, 304, 304, 432), 200);
    EXPECT_GT(Differing(before, base, 176, 304, 304, 432), 2000);
}
