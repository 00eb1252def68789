// The frame driver's waiting in a network game, one peer alone: the others' announcements
// stop, so the clock is held at the common time, the countdown runs once a second of waiting,
// and at its end the leader starts the vote (three players or more) or drops the silent one
// (two); a vote nobody answers times out. The delay adapts inside its bounds.
#include "net/net.h"
#include "net/net_local.h"
#include "engine/gamestate.h"
#include "world/outbox.h"
#include "engine/clock.h"
#include "objects/tables.h"
#include "view/frame.h"
#include "view/view.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/session.h"
#include <cstring>
#include <vector>
#include <gtest/gtest.h>

namespace {

struct NetWait : ::testing::Test {
    void Prepare(int humans) {
        NetReset();
        OrderQueuesClear();
        memset(gPlayers, 0, sizeof gPlayers);
        for (int s = 0; s < 8; s++) gPlayers[s].netId = -1;
        for (int s = 0; s < humans; s++) {
            gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
            gPlayers[s].netId = 100 * (s + 1);
            gNetAnnouncedTime[s] = 5.0;
        }
        gLocalSide = 0;
        gNetLocalId = 100;
        gGameType = GAME_NET;
        gGameSpeed = 1.0;
        gGameTime = gTimeAccum = 4.95;
        gLastProposalTime = 15.0;
        gNetDelayAdaptTime = 1e9;
        NetActivePlayers();
        NetCommonTime();
        gNetWaiting = 0;
        gNetCountdown = 60;
        gNetWaitTime = 1.0;
    }
    // One frame of dt wall seconds: the clock update alone, as the frame driver runs it.
    static void Frame(double dt) {
        gRealTime = ClockSeconds() - dt;
        GameClockUpdate();
    }
    void TearDown() override { gGameType = GAME_CAMPAIGN; }
};

TEST_F(NetWait, TheClockIsHeldAndTheCountdownRunsOnceASecond) {
    Prepare(3);
    ASSERT_DOUBLE_EQ(gCommonTime, 5.0);
    EXPECT_EQ(NetSlowestPlayerId(), 200);
    for (int i = 0; i < 10; i++) Frame(0.1);
    EXPECT_LT(gTimeAccum, gCommonTime);                 // strictly below it
    EXPECT_EQ(gNetWaiting, 1);
    for (int i = 0; i < 50; i++) Frame(0.1);            // six seconds of waiting in all
    EXPECT_GE(gNetCountdown, 54);
    EXPECT_LE(gNetCountdown, 56);
    EXPECT_FALSE(gNetSessionFlags & 0x80);
}

TEST_F(NetWait, AtTheCountdownsEndTheLeaderVotesAndAnUnansweredVoteTimesOut) {
    Prepare(3);
    for (int i = 0; i < 640 && !(gNetSessionFlags & 0x80); i++) Frame(0.1);
    ASSERT_TRUE(gNetSessionFlags & 0x80);                // the vote about side 1 runs
    EXPECT_EQ(gNetVoteAnswers[1][2], 6);
    EXPECT_FALSE(NetPlayerGone(1));
    for (int i = 0; i < 40; i++) Frame(0.1);             // four seconds: still running
    EXPECT_FALSE(NetPlayerGone(1));
    for (int i = 0; i < 20; i++) Frame(0.1);
    EXPECT_TRUE(NetPlayerGone(1));                        // past five seconds: dropped
    EXPECT_FALSE(gNetSessionFlags & 0x80);
    ASSERT_EQ(gIncomingCount, 1);
    EXPECT_EQ(gOrderIncoming[0].codeA, ORDER_SPECIAL_LEFT);
    EXPECT_DOUBLE_EQ(gOrderIncoming[0].time, 5.0);
    EXPECT_EQ(NetActivePlayers(), 2);
}

TEST_F(NetWait, WithTwoPlayersTheSilentOneIsDroppedAtOnce) {
    Prepare(2);
    for (int i = 0; i < 640 && !NetPlayerGone(1); i++) Frame(0.1);
    EXPECT_TRUE(NetPlayerGone(1));
    EXPECT_FALSE(gNetSessionFlags & 0x80);
    // Alone now: nothing holds the clock any more.
    EXPECT_DOUBLE_EQ(gCommonTime, gLastProposalTime);
}

TEST_F(NetWait, TheDelayAdaptsInsideItsBounds) {
    Prepare(2);
    gCommonTime = 1e9;                                    // nobody is waited for here
    gFrameRate = 30.0;
    // Many late notices raise it by a tenth per minute while it is below 3.0.
    gNetDelay = 2.5;
    for (int k = 0; k < 5; k++) {
        gNetLateNotices = 100;
        gNetDelayAdaptTime = gGameTime;
        Frame(0.0);
    }
    EXPECT_DOUBLE_EQ(gNetDelay, 2.5 * 1.1 * 1.1);         // 2.75, then 3.025: no further
    // None lower it, never below 0.5 / (1 + frames per second).
    for (int k = 0; k < 200; k++) {
        gNetLateNotices = 0;
        gNetDelayAdaptTime = gGameTime;
        Frame(0.0);
    }
    EXPECT_GE(gNetDelay, 0.5 / (1.0 + gFrameRate) - 1e-12);
    EXPECT_LE(gNetDelay, 0.5 / (1.0 + gFrameRate) * 1.1);
}

// The leader's synchronised pause is due at the next step, which a peer held at the common time
// runs only when its wait ends. A resume that came while it waited ends that pause before it
// begins; a pause that began first still holds the peer until the resume.
TEST_F(NetWait, APauseWhoseResumeCameDuringTheWaitNeverBegins) {
    Prepare(3);
    gLocalSide = 1;                                      // side 0 leads, side 2 is silent
    gNetLocalId = 200;
    gNetAnnouncedTime[0] = 50.0;
    NetCommonTime();
    gGameState = GS_GAME;
    gNetWaitLeave = NetWaitLeave;                        // the view's, as the program installs it
    for (int i = 0; i < 10; i++) Frame(0.1);
    ASSERT_EQ(gNetWaiting, 1);
    const int waiting = gGameState;
    double two = 2.0;
    std::vector<uint8_t> pause = {4, 13}, resume = {4, 14};
    pause.insert(pause.end(), reinterpret_cast<uint8_t*>(&two), reinterpret_cast<uint8_t*>(&two) + 8);
    auto apply = [](const std::vector<uint8_t>& b) { return NetDatagramApply(100, b.data(), int32_t(b.size())); };
    auto due = [] {                                      // the step where the pause order runs
        OutboxPost(OUT_NET_PAUSE, OUTBOX_ALL_SIDES, 0, -1, -1);
        FrameStepEvents();
    };
    ASSERT_EQ(apply(pause), 0);
    EXPECT_EQ(gNetPendingPause, 1.0);
    ASSERT_EQ(apply(resume), 0);
    EXPECT_EQ(gGameState, waiting);                      // no pause to leave: the wait stays
    due();
    EXPECT_NE(gGameState, GS_NETWAIT);
    EXPECT_FALSE(gNetSessionFlags & 0x40);
    ASSERT_EQ(apply(pause), 0);
    due();
    EXPECT_EQ(gGameState, GS_NETWAIT);
    EXPECT_TRUE(gNetSessionFlags & 0x40);
    ASSERT_EQ(apply(resume), 0);
    EXPECT_NE(gGameState, GS_NETWAIT);
    EXPECT_FALSE(gNetSessionFlags & 0x40);
    EXPECT_EQ(gNetBadMessages, 0);
    gNetWaitLeave = nullptr;
    gGameState = GS_GAME;
}

}  // namespace
