// The program from start to exit on the demo data: loading with its bar, the menus, the close
// path, the missing settings file and the single-instance guard.
#include "tests/support/prog_run.h"
#include "engine/base.h"
#include "engine/res.h"
#include "frontend/frontend.h"
#include <csignal>
#include <gtest/gtest.h>

TEST(ShellE2e, LoadsToTheMenusAndClosesCleanly) {
    ProgRun run("close");
    run.Script("@state=3+10 close");
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    // Every loading step ran in order, then the menus.
    std::vector<long> steps = r.Values("loadstep");
    ASSERT_FALSE(steps.empty());
    for (size_t i = 1; i < steps.size(); i++) EXPECT_EQ(steps[i], steps[i - 1] + 1);
    EXPECT_EQ(steps.back(), 10);
    EXPECT_TRUE(r.Has("state", 3));
    EXPECT_GE(r.FirstPaint("state", 3), r.FirstPaint("loadstep", 9));
    EXPECT_TRUE(r.Has("state", 0));   // the close path ran
    EXPECT_FALSE(r.HasKey("msgbox")) << r.stderrText;
    EXPECT_TRUE(run.DataExists("setup.dat"));
    EXPECT_TRUE(run.DataExists("save/temp"));
}

TEST(ShellE2e, LoadingScreenShowsTheBackgroundAndAGrowingBar) {
    ProgRun run("bar");
    run.Script("@loadstep=5 shot loading5.ppm");
    run.Script("@state=3+2 close");
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;

    std::vector<long> bars = r.Values("bar");
    ASSERT_FALSE(bars.empty());
    for (size_t i = 1; i < bars.size(); i++) EXPECT_GE(bars[i], bars[i - 1]);
    // The first loading frame has no bar; the bar is full at step 9.
    EXPECT_GT(r.FirstPaint("bar", bars.front()), r.FirstPaint("loadstep", 0));

    ASSERT_EQ(ResBankOpenIn(VM_DEMO_DIR, "vl_ex"), 0);
    ASSERT_EQ(ResBankOpenIn(VM_DEMO_DIR, "vl"), 0);
    uint32_t size = 0;
    void* block = ResLoad("menu\\LOADBAR.GFX", &size);
    GfxImage* bar = GfxImageFromBlock(block, size);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bars.back(), bar->width & ~15);
    MemFree(block);
    block = ResLoad("menu\\RACEBCK.GFX", &size);
    GfxImage* back = GfxImageFromBlock(block, size);
    ASSERT_NE(back, nullptr);

    ProgImage shot;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/loading5.ppm", &shot));
    ASSERT_EQ(shot.width, 640);
    ASSERT_EQ(shot.height, 480);
    // Row 20 lies above the waiting text and the bar: the background as it is.
    int mismatches = 0;
    for (int x = 0; x < 640 && x < back->width; x++) {
        uint8_t want[3];
        ProgRgbOf565(GfxPixels(back)[20 * back->width + x], want);
        const uint8_t* got = &shot.rgb[(20 * 640 + x) * 3];
        mismatches += memcmp(want, got, 3) != 0;
    }
    EXPECT_EQ(mismatches, 0);
    MemFree(block);
    ResBankCloseAll();
}

TEST(ShellE2e, MissingSettingsFileShowsTextSevenAndExits) {
    ProgRun run("nocfg");
    run.RemoveData("velmora.cfg");
    ProgResult r = run.Run();
    EXPECT_NE(r.exitCode, 0);
    EXPECT_LT(r.exitCode, 128) << "ended by a signal";
    std::vector<const ProgTraceLine*> boxes = r.Lines("msgbox");
    ASSERT_EQ(boxes.size(), 1u) << r.stderrText;
    // Text 7 of the demo's Msgs.dat.
    EXPECT_NE(boxes[0]->rest.find("velmora.cfg"), std::string::npos) << boxes[0]->rest;
    EXPECT_FALSE(r.Has("state", 3));
    EXPECT_FALSE(r.Has("loadstep", 1));
}

TEST(ShellE2e, SecondInstanceExitsWhileTheFirstRuns) {
    ProgRun first("first");
    ASSERT_TRUE(first.Start());
    ASSERT_TRUE(first.WaitTrace("state", 3)) << first.Wait().stderrText;

    ProgRun second("second");
    second.ShareDataWith(first);
    ProgResult r2 = second.Run();
    EXPECT_EQ(r2.exitCode, 0) << r2.stderrText;
    EXPECT_FALSE(r2.HasKey("state"));        // it never made a window
    EXPECT_TRUE(first.WaitTrace("raise", 0, 10000));

    first.Signal(SIGTERM);                   // the session's quit: a clean close
    ProgResult r1 = first.Wait();
    EXPECT_EQ(r1.exitCode, 0) << r1.stderrText;
    EXPECT_TRUE(first.DataExists("setup.dat"));
}

TEST(ShellE2e, NoFrameRunsWhileTheWindowIsInactive) {
    ProgRun run("inactive");
    run.Script("@state=3+5 focus lost");
    run.Script("@state=3+6 focus gained");   // due only after a paint: comes while idle
    run.Script("@state=3+20 close");
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    std::vector<const ProgTraceLine*> s = r.Lines("script");
    ASSERT_EQ(s.size(), 3u);
    EXPECT_EQ(s[0]->paint, s[1]->paint);        // no paint between losing and regaining focus
    EXPECT_EQ(s[2]->paint, s[1]->paint + 15);   // frames run again afterwards
}

TEST(ShellE2e, MissingBankClosesWithAMessageAndAFailureCode) {
    ProgRun run("nobank");
    run.RemoveData("vl.rsr");
    ProgResult r = run.Run();
    EXPECT_EQ(r.exitCode, 1) << r.stderrText;
    EXPECT_NE(r.stderrText.find("vl"), std::string::npos) << r.stderrText;
    EXPECT_TRUE(r.HasKey("msgbox"));
    EXPECT_FALSE(r.Has("loadstep", 1));
    EXPECT_TRUE(run.DataExists("setup.dat"));   // the close path still ran
}

TEST(ShellE2e, DamagedDataEndsWithAMessageNotACrash) {
    ProgRun run("damaged");
    std::string head;
    {
        FILE* f = fopen((std::string(VM_DEMO_DIR) + "/vl.rsr").c_str(), "rb");
        ASSERT_NE(f, nullptr);
        head.resize(5000);
        head.resize(fread(head.data(), 1, head.size(), f));
        fclose(f);
    }
    run.WriteData("vl.rsr", head);   // the index promises far more than the data holds
    run.Script("@state=3+5 close");
    ProgResult r = run.Run();
    EXPECT_GT(r.exitCode, 0);
    EXPECT_LT(r.exitCode, 124) << "crashed or hung:\n" << r.stderrText;
    EXPECT_TRUE(r.HasKey("msgbox"));
    EXPECT_NE(r.stderrText.find("vl.rsr"), std::string::npos) << r.stderrText;
}

// A close while a film plays: the film's sound thread is stopped before anything it uses is
// released, and the program still ends the normal way.
TEST(ShellE2e, CloseDuringAFilmEndsTheFilmFirst) {
    struct Case { const char* name; const char* script; };
    const Case cases[] = {
        {"logoclose", "@state=7+3 close"},   // the start-up's logo film
        {"logoquit",  "@state=7+3 quit"},
        {"introclose", "@state=3+3 close"},  // the menus' intro film, first start
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProgRun run(c.name);
        run.Script(c.script);
        ProgResult r = run.Run();
        EXPECT_EQ(r.exitCode, 0) << r.stderrText;
        EXPECT_TRUE(r.Has("state", 0));
        EXPECT_TRUE(run.DataExists("setup.dat"));
        // scripts/test runs this case in its thread-sanitizer tree too, where a race is reported here.
        EXPECT_EQ(r.stderrText.find("ThreadSanitizer"), std::string::npos) << r.stderrText;
    }
}

// Without any audio output the game runs silent: once a game starts its music, the music's
// notifications must not keep the message loop from painting.
TEST(ShellE2e, NoAudioDeviceRunsSilentIntoAGame) {
    ProgRun run("noaudio");
    run.Env("SDL_AUDIODRIVER", "no-such-driver");
    run.Script("@state=3+5 key Escape");    // the intro film
    run.Script("@state=3+30 key G");        // a new game
    run.Script("@state=3+38 key H");        // the human race
    run.Script("@state=3+45 key Escape");   // its film
    run.Script("@state=2+30 close");
    ProgResult r = run.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.Has("state", 2)) << r.stderrText;
    EXPECT_EQ(r.Lines("script").size(), 5u) << "the close never came: no paints in the game";
    EXPECT_TRUE(run.DataExists("setup.dat"));
}
