// The real program headless: the frames it presents come through the display layer at the
// logical screen size, and a display forced to RGB555 shows the same picture.
#include <gtest/gtest.h>
#include "tests/support/prog_run.h"

TEST(DisplayE2e, LoadingFrameIsTheSameInBothPixelFormats)
{
    ProgImage shots[2];
    for (int f = 0; f < 2; f++) {
        ProgRun run(f ? "display555" : "display565");
        run.Env("VELMORA_PIXEL555", f ? "1" : "0");
        run.Script("@loadstep=5 shot loading.ppm");
        run.Script("@state=3+2 close");
        ProgResult r = run.Run();
        ASSERT_EQ(r.exitCode, 0) << r.stderrText;
        ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/loading.ppm", &shots[f]));
        EXPECT_EQ(shots[f].width, 640);
        EXPECT_EQ(shots[f].height, 480);
    }
    ASSERT_EQ(shots[0].rgb.size(), shots[1].rgb.size());
    // RGB555 keeps the top five bits of every channel of the RGB565 picture.
    int differ = 0, lit = 0;
    for (size_t i = 0; i < shots[0].rgb.size(); i++) {
        differ += (shots[0].rgb[i] >> 3) != (shots[1].rgb[i] >> 3);
        lit += shots[0].rgb[i] > 16;
    }
    EXPECT_EQ(differ, 0);
    EXPECT_GT(lit, 10000);
}
