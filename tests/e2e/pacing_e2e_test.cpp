// Frame pacing end to end: with the frame limit on, the menu presents at about the refresh rate
// and the program idles between frames; headless runs stay unpaced by default, and a film shows
// each of its frames once.
#include "tests/support/prog_run.h"
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <gtest/gtest.h>

namespace {

// User and system time of the whole process, in seconds.
double ProcessCpu(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* f = fopen(path.c_str(), "r");
    if (!f) return -1;
    char buf[1024];
    size_t n = fread(buf, 1, sizeof buf - 1, f);
    fclose(f);
    buf[n] = 0;
    // The fields after the command name, which may hold spaces: state is the third field.
    const char* p = strrchr(buf, ')');
    unsigned long utime = 0, stime = 0;
    if (!p || sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return -1;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

long LastPresent(const ProgResult& r) {
    std::vector<long> v = r.Values("present");
    return v.empty() ? 0 : v.back();
}

}  // namespace

TEST(PacingE2e, FrameLimitPacesTheMenuToTheRefreshRate) {
    ProgRun run("pacing");
    run.Env("VELMORA_FRAME_LIMIT", "1");
    run.Script("@state=3+5 key Escape");   // the intro film
    ASSERT_TRUE(run.Start());
    ASSERT_TRUE(run.WaitTrace("state", 3)) << run.Wait().stderrText;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!run.TraceNow().HasKey("script") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));   // the film's end, the menu back

    double cpu0 = ProcessCpu(run.Pid());
    long shown0 = LastPresent(run.TraceNow());
    auto t0 = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(2));
    double cpu1 = ProcessCpu(run.Pid());
    long shown1 = LastPresent(run.TraceNow());
    double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    run.Signal(SIGTERM);
    ProgResult r = run.Wait();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_GE(cpu0, 0);

    std::vector<long> refresh = r.Values("refresh");
    ASSERT_FALSE(refresh.empty());
    EXPECT_FALSE(r.Has("pace", 0)) << "the limit was not on";
    // The dummy display names no rate of its own, so 60 Hz: about 120 presents in 2 s.
    double expected = double(refresh.back()) * wall;
    long presents = shown1 - shown0;
    EXPECT_GT(presents, long(expected / 2)) << "presents in " << wall << " s";
    EXPECT_LT(presents, long(expected * 2)) << "presents in " << wall << " s";
    // Unpaced, the menu takes a whole core; paced, a small part of one.
    EXPECT_LT((cpu1 - cpu0) / wall, 0.4) << "cpu " << cpu1 - cpu0 << " s in " << wall << " s";
}

TEST(PacingE2e, HeadlessRunsUnpacedAndAFilmShowsEachFrameOnce) {
    ProgRun run("pacingfilm");
    run.Script("@state=3+2 close");
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.Has("pace", 0));
    EXPECT_FALSE(r.Has("pace", 1) || r.Has("pace", 2));

    // The start-up's logo film: 25 frames at 10 a second, all different pictures. Its first
    // frame follows the two black presents that clear the screen, on the paint it starts at.
    long start = r.FirstPaint("state", 7);
    ASSERT_GE(start, 0);
    long end = -1;
    for (const ProgTraceLine& t : r.trace)
        if (t.key == "state" && long(t.paint) > start) { end = long(t.paint); break; }
    ASSERT_GT(end, start);
    std::vector<std::string> film;
    for (const ProgTraceLine* l : r.Lines("present"))
        if (long(l->paint) >= start && long(l->paint) < end) film.push_back(l->rest.substr(l->rest.rfind(' ') + 1));
    ASSERT_GE(film.size(), 3u);
    film.erase(film.begin(), film.begin() + 2);
    std::set<std::string> distinct(film.begin(), film.end());
    EXPECT_EQ(distinct.size(), film.size()) << "a film frame was presented more than once";
    // A loaded machine may step past a frame now and then.
    EXPECT_GE(film.size(), 20u);
    EXPECT_LE(film.size(), 25u);
}
