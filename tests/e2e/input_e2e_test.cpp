// The player's hands through the real program: the start unit taken by a box, stored as
// control group 1 with Ctrl+1, dropped by a click on open ground, taken back with 1 and
// sent off by a right click.
#include "tests/support/prog_run.h"
#include <cstdlib>
#include <string>
#include <gtest/gtest.h>

namespace {

}  // namespace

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
