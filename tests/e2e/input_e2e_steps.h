// Script steps of the hands' end-to-end runs: the pointer moves from its last place in steps
// (the game reads the mouse by its motion), then presses, boxes and keys at traced states.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>
#include <gtest/gtest.h>

#include "tests/support/prog_run.h"
#include "tests/support/session_runner.h"

inline int sX, sY;   // where the pointer was left

inline void Hover(ProgRun* run, const std::string& at, int step, int x, int y) {
    MoveTo(run, at + "+" + std::to_string(step), sX, sY, x, y);
    sX = x;
    sY = y;
}

inline void Hover(ProgRun* run, const std::string& at, int step, const std::string& xy) {
    int x = 0, y = 0;
    sscanf(xy.c_str(), "%d %d", &x, &y);
    Hover(run, at, step, x, y);
}

inline void Click(ProgRun* run, const std::string& at, int step, int x, int y, const char* button = "left") {
    std::string xy = std::to_string(x) + " " + std::to_string(y);
    Hover(run, at, step, x, y);
    run->Script(at + "+" + std::to_string(step + 2) + " down " + xy + " " + button);
    run->Script(at + "+" + std::to_string(step + 4) + " up " + xy + " " + button);
}

// A drag from one point to another with the left button.
inline void Box(ProgRun* run, const std::string& at, int step, int x0, int y0, int x1, int y1) {
    MoveTo(run, at + "+" + std::to_string(step), sX, sY, x0, y0);
    run->Script(at + "+" + std::to_string(step + 2) + " down " + std::to_string(x0) + " " + std::to_string(y0) + " left");
    MoveTo(run, at + "+" + std::to_string(step + 4), x0, y0, x1, y1);
    run->Script(at + "+" + std::to_string(step + 8) + " up " + std::to_string(x1) + " " + std::to_string(y1) + " left");
    sX = x1;
    sY = y1;
}

// A quick second right press: two presses a paint apart.
inline void QuickRight(ProgRun* run, const std::string& at, int step, const std::string& xy) {
    Hover(run, at, step, xy);
    for (int k = 0; k < 2; k++) {
        run->Script(at + "+" + std::to_string(step + 3 + 2 * k) + " down " + xy + " right");
        run->Script(at + "+" + std::to_string(step + 4 + 2 * k) + " up " + xy + " right");
    }
}

inline void Key(ProgRun* run, const std::string& at, int step, const char* key) {
    run->Script(at + "+" + std::to_string(step) + " key " + key);
}

// A shot kept in the build's test output for a person to look at.
inline void KeepShot(ProgRun* run, const char* shot, const char* as) {
    std::filesystem::path out = std::filesystem::current_path() / "input_shots";
    std::filesystem::create_directories(out);
    std::error_code ec;
    std::filesystem::copy_file(run->Dir() + "/frames/" + shot, out / as, std::filesystem::copy_options::overwrite_existing, ec);
}

// The run keeps its step log in its folder.
inline std::string StepLogOn(ProgRun* run) {
    std::string path = run->Dir() + "/steps.log";
    run->Env("VELMORA_STEPLOG", path);
    return path;
}

// The run's steps fed again into the session runner from the save the run loaded: every digest
// the program logged is met, and the last equals the final one the program traced, so the
// input reached the simulation through its orders alone. A run whose world was changed outside
// the steps (a tactical battle) is replayed to that point: `toTheEnd` false, its last digest
// before the change is the one met.
inline void ExpectReplayed(const ProgResult& r, const std::string& log, const char* save, bool toTheEnd = true) {
    SessionReplayResult rr;
    int got = SessionRunnerReplay(save, log.c_str(), &rr);
    EXPECT_EQ(got, 0) << rr.error;
    std::vector<long> lo = r.Values("steplog_digest_lo"), hi = r.Values("steplog_digest_hi");
    ASSERT_FALSE(lo.empty()) << "the program traced no digest of its step log";
    ASSERT_FALSE(hi.empty());
    EXPECT_GT(rr.steps, 20) << "the replay fed the run's steps";
    EXPECT_GE(rr.marks, 2);
    EXPECT_EQ(rr.digest, rr.logged) << "the replay reached the log's last digest";
    // (A trace key is written when its value changes: the last of each is the final value.)
    auto traced = [](const std::vector<long>& v, uint32_t want) {
        for (long x : v) if (uint32_t(x) == want) return true;
        return false;
    };
    if (toTheEnd) {
        uint64_t last = uint64_t(uint32_t(lo.back())) | uint64_t(uint32_t(hi.back())) << 32;
        EXPECT_EQ(rr.digest, last) << "the replay reached the run's final digest";
    } else {
        EXPECT_TRUE(traced(lo, uint32_t(rr.logged)) && traced(hi, uint32_t(rr.logged >> 32)))
            << "the digest the replay met is one the program traced";
    }
}
