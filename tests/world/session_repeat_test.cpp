// A battle does not depend on what ran before it in the process: the same battle started twice
// after one set-up begins and ends with one digest, part by part (two peers that ran other
// things before a game, or a second campaign after the menu, must not drift apart).
#include <gtest/gtest.h>

#include "defs/defs.h"
#include "objects/create.h"
#include "tests/support/session_runner.h"
#include "world/digest.h"
#include "world/session.h"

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

// A computer side's building raised in one game (its creation marks the next completion for
// the computer player) leaves no mark on the next game: the set-up digests agree.
TEST(SessionRepeat, AComputerBuildingOfOneGameLeavesNoMarkOnTheNext) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 4;
    cfg.computerPlayers = true;
    cfg.sessionSeed = 7;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    WorldDigestParts fresh, after;
    WorldDigestCompute(&fresh);
    int side = 0;
    for (int s = 1; s < 8 && !side; s++)
        if (gPlayers[s].flags & PLAYER_COMPUTER) side = s;
    ASSERT_GT(side, 0);
    int type = DefsFindBuilding("B_A_FORTRESS");
    ASSERT_GT(type, 0);
    int placed = 0;
    for (int y = 4; y < 60 && !placed; y += 6)
        for (int x = 4; x < 60 && !placed; x += 6)
            if (BuildingFootprintFree(x, y, type)) placed = SpawnBuilding(side, type, x, y);
    ASSERT_GT(placed, 0);
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    WorldDigestCompute(&after);
    for (int i = 0; i < DIGEST_PARTS; i++)
        EXPECT_EQ(fresh.part[i], after.part[i]) << "at set-up, part " << WorldDigestPartName(i);
}
