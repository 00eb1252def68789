// Buildings through the real program: the start unit lands and becomes the base, which the
// deploy completes at once; the research of the battle start names the star system on the
// message log. (The view draws neither building sprites nor the log's text yet: the trace
// says what it was given.)
#include "tests/support/prog_run.h"
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>

namespace {

}  // namespace

TEST(BuildingsE2e, TheLandedBaseIsCompleteAndTheLogGetsItsLines) {
    ProgRun run("base");
    ScriptNewGameSelectStartUnit(&run);
    ScriptStartUnitGoto(&run);
    run.Script("@building_done=1+30 shot base.ppm");
    run.Script("@building_done=1+32 key Escape");   // the in-game menu
    run.Script("@ingame_menu=1+3 key Q");          // quit to the main menu
    run.Script("@ingame_menu=1+7 key Y");           // yes, leave the battle
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.TimeoutMs(120000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("local_buildings", 1)) << "the start unit never became a building";
    ASSERT_TRUE(r.Has("building_done", 1)) << "the base was never completed";
    EXPECT_TRUE(r.Has("named_line", 119)) << "the star system offered at the battle start";
    EXPECT_LE(r.FirstPaint("building_done", 1), r.FirstPaint("local_buildings", 1));
}
