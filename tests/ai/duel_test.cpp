// The duel on the network planet's two-start map with no person: side 0 of race 1 builds from
// its prepared base file, side 1 of race 2 through its opening list, enemies. Up to an hour of
// game time in 0.1 s steps, until a side is beaten: each side forms its guerilla, air and attack
// forces first. The timeline printed, the same digests in a second process.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>
#include "ai/ai.h"
#include "engine/res.h"
#include "objects/tables.h"
#include "tests/support/ai_timeline.h"
#include "tests/support/session_runner.h"
#include "tests/support/twin_run.h"
#include "world/loop.h"
#include "world/session.h"

namespace {

enum { HOUR = 36000 };   // steps of 0.1 s

int StartDuel() {
    SessionNetConfig cfg;
    int flags[8] = {11, 11, 0, 0, 0, 0, 0, 0};
    int races[8] = {1, 2, 1, 1, 1, 1, 1, 1};
    memcpy(cfg.flags, flags, sizeof flags);
    memcpy(cfg.races, races, sizeof races);
    cfg.computerPlayers = true;
    cfg.mapFile = "Duel.map";
    cfg.alliances[0][1] = cfg.alliances[1][0] = 2;
    return SessionRunnerStartNetwork(cfg);
}

struct DuelOut {
    std::vector<uint64_t> digests;
    std::string fault;
    int openingReached[2] = {};
    int64_t steps = 0;
};

// Runs until a side is beaten or the hour is over.
void RunDuel(AiTimeline* t, DuelOut* out) {
    AiTimelineStart(t, 2);
    for (int64_t i = 0; i < HOUR; i++) {
        SessionRunnerSteps(1);
        // The digest of the whole state is the slow part: every step of the first minute, then
        // every game second.
        if (i < 600 || i % 10 == 9) out->digests.push_back(SessionRunnerDigest());
        AiTimelineSample(t);
        for (int s = 0; s < 2; s++)
            if (gAiPlayers[s].nOpeningNext > out->openingReached[s]) out->openingReached[s] = gAiPlayers[s].nOpeningNext;
        const char* why = nullptr;
        if (out->fault.empty() && i % 10 == 9 && !AiTablesCheck(&why)) out->fault = "step " + std::to_string(i) + ": " + why;
        out->steps = i + 1;
        if (t->at[0][AIE_DEFEAT] >= 0 || t->at[1][AIE_DEFEAT] >= 0) break;
    }
}

TEST(AiDuel, RaceOneFromItsLayoutAgainstRaceTwoThroughItsOpening) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    TwinRun twin;
    ASSERT_TRUE(TwinRunFork(&twin));
    // Each process reads the banks through files of its own.
    ResBankCloseAll();
    ResBankOpen("vl_ex");
    ASSERT_EQ(ResBankOpen("vl"), 0);
    static AiTimeline t;
    if (TwinRunIsChild(twin)) {
        DuelOut o;
        if (StartDuel() == 0) RunDuel(&t, &o);
        TwinRunSend(twin, o.digests);
    }

    ASSERT_EQ(StartDuel(), 0) << gSessionError;
    ASSERT_EQ(gAiPlayerCount, 2);
    EXPECT_EQ(gAiPlayers[0].nActive, 1);
    EXPECT_EQ(gAiPlayers[1].nActive, 1);
    DuelOut mine;
    RunDuel(&t, &mine);
    printf("%s", AiTimelineText(t).c_str());
    printf("ran %.1f game minutes; opening reached: side 0 %d, side 1 %d of %d\n", double(mine.steps) / 600.0,
           mine.openingReached[0], mine.openingReached[1], gAiPlayers[1].nOpeningCount & 0x7FFFFFFF);
    EXPECT_EQ(mine.fault, "");

    // Race 1 laid its base out from the file, once; race 2 worked through its opening list.
    EXPECT_EQ(gAiPlayers[0].reserved65600, 1);
    EXPECT_EQ(gAiPlayers[1].reserved65600, 0);
    // One side is beaten within the hour; the other is not.
    const int loser = t.at[0][AIE_DEFEAT] >= 0 ? 0 : 1, winner = 1 - loser;
    EXPECT_GE(t.at[loser][AIE_DEFEAT], 0) << "no side was beaten within the hour";
    EXPECT_LT(t.at[loser][AIE_DEFEAT], 3600.0);
    EXPECT_LT(t.at[winner][AIE_DEFEAT], 0);
    EXPECT_LT(t.at[winner][AIE_BASE_LOST], 0) << "the winner keeps its base";
    const double end = t.at[loser][AIE_DEFEAT];
    for (int s = 0; s < 2; s++) {
        const double* at = t.at[s];
        const double* force = t.force[s];
        EXPECT_GE(at[AIE_START_UNIT], 0) << s;
        EXPECT_GE(at[AIE_BASE_COMPLETE], at[AIE_START_UNIT]) << s;
        EXPECT_GE(at[AIE_MINE_OUTPUT], at[AIE_BASE_COMPLETE]) << s;
        EXPECT_GE(at[AIE_TRAINED_UNIT], at[AIE_BASE_COMPLETE]) << s;
        // Each side forms its guerilla from what its docks keep, an air force (helicopters or
        // an air strike) and an attack force (a base attack or a timed attack), all before the
        // battle ends, and gives attack orders on the enemy.
        EXPECT_GE(force[AIK_GRLA], at[AIE_TRAINED_UNIT]) << "side " << s << " formed no guerilla";
        double air = -1, attack = -1;
        for (int k : {AIK_HELI, AIK_ASTR})
            if (force[k] >= 0 && (air < 0 || force[k] < air)) air = force[k];
        for (int k : {AIK_BREV, AIK_ATAK})
            if (force[k] >= 0 && (attack < 0 || force[k] < attack)) attack = force[k];
        EXPECT_GE(air, at[AIE_TRAINED_UNIT]) << "side " << s << " formed no air force";
        EXPECT_GE(attack, at[AIE_TRAINED_UNIT]) << "side " << s << " formed no attack force";
        EXPECT_LE(air, end) << s;
        EXPECT_LE(attack, end) << s;
        EXPECT_GE(at[AIE_ATTACK_ORDER], at[AIE_TRAINED_UNIT]) << s;
        EXPECT_LE(at[AIE_ATTACK_ORDER], end) << s;
    }
    // Race 2 went through its whole opening.
    EXPECT_EQ(mine.openingReached[1], gAiPlayers[1].nOpeningCount & 0x7FFFFFFF);
    // The winner's attacks destroy the loser's buildings, its base, then the rest.
    EXPECT_GE(t.at[winner][AIE_ENEMY_BUILDING], t.at[winner][AIE_ATTACK_ORDER]);
    EXPECT_GE(t.at[loser][AIE_BASE_LOST], t.at[loser][AIE_BASE_COMPLETE]);
    EXPECT_GE(t.at[loser][AIE_BASE_LOST], t.at[winner][AIE_ENEMY_BUILDING]);
    EXPECT_GE(t.at[loser][AIE_DEFEAT], t.at[loser][AIE_BASE_LOST]);

    // The other process's digests, step by step.
    TwinDigests other = TwinRunCollect(&twin);
    ASSERT_TRUE(other.countRead);
    EXPECT_TRUE(other.exitedClean);
    ASSERT_EQ(other.digests.size(), mine.digests.size());
    for (size_t i = 0; i < other.digests.size(); i++)
        ASSERT_EQ(other.digests[i], mine.digests[i]) << "digest " << i;
}

}  // namespace
