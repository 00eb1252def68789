// A battle does not depend on what ran before it in the process: the same battle started twice
// after one set-up begins and ends with one digest, part by part (two peers that ran other
// things before a game, or a second campaign after the menu, must not drift apart).
#include <gtest/gtest.h>

#include "tests/support/session_runner.h"
#include "world/digest.h"

namespace {

struct RunDigests {
    WorldDigestParts start, end;
};

RunDigests RunBattle() {
    SessionRunConfig cfg;
    cfg.sides = 4;
    cfg.computerPlayers = true;
    cfg.sessionSeed = 7;
    RunDigests r;
    EXPECT_EQ(SessionRunnerStart(cfg), 0);
    WorldDigestCompute(&r.start);
    SessionRunnerSteps(600);
    WorldDigestCompute(&r.end);
    return r;
}

}  // namespace

TEST(SessionRepeat, SameBattleTwiceInOneProcessEndsAlike) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    RunDigests first = RunBattle();
    RunDigests second = RunBattle();
    for (int i = 0; i < DIGEST_PARTS; i++) {
        EXPECT_EQ(first.start.part[i], second.start.part[i]) << "at set-up, part " << WorldDigestPartName(i);
        EXPECT_EQ(first.end.part[i], second.end.part[i]) << "at the end, part " << WorldDigestPartName(i);
    }
    EXPECT_EQ(first.start.all, second.start.all);
    EXPECT_EQ(first.end.all, second.end.all);
}
