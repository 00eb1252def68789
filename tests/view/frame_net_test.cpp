// The lockstep hold of a network game: a peer that reaches the common time waits there,
// keeps announcing itself, and goes on once the slower peer's time moves past it.
#include <gtest/gtest.h>

#include "engine/clock.h"
#include "net/net.h"
#include "objects/tables.h"
#include "view/frame.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/session.h"

namespace {

uint32_t sMs;
uint32_t FakeTicks() { return sMs; }

void Frame(uint32_t ms) {
    sMs += ms;
    TimerNow();
    GameClockUpdate();
    GameRunTicks();
}

TEST(LoopNet, HeldAtTheCommonTimeUntilThePeerMovesOn) {
    ClockSetTickSource(FakeTicks);
    sMs = 1000;
    TimerStart(100);
    TimerNow();
    TablesClear();
    OrderQueuesClear();
    for (int s = 0; s < 8; s++) gPlayers[s].flags = 0;
    gPlayers[0].flags = gPlayers[1].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
    gPlayers[1].netId = 5;
    gLocalSide = 0;
    gGameType = GAME_NET;
    gGameSpeed = 1.0;
    gRealTime = ClockSeconds();
    gGameTime = gTimeAccum = 0;
    gNetWaiting = 0; gNetCountdown = 60; gNetWaitTime = 1.0; gNetVoteTime = -1.0;
    gNetDelay = 0.5;
    gNetDelayAdaptTime = 1e9;
    gLastProposalTime = 0.05;
    gNetAnnouncedTime[1] = 0.05;
    gCommonTime = 0.05;

    Frame(50);
    EXPECT_EQ(gNetWaiting, 1);
    EXPECT_DOUBLE_EQ(gLastProposalTime, 0.5);    // the local time is announced ahead
    EXPECT_DOUBLE_EQ(gCommonTime, 0.05);         // but the peer holds it
    for (int i = 0; i < 30; i++) Frame(50);
    EXPECT_DOUBLE_EQ(gGameTime, 0.0);            // no step ran
    EXPECT_NEAR(gTimeAccum, 0.05, 1e-12);        // held at the common time
    EXPECT_LT(gNetCountdown, 60);                // keep-alives went out, about once a second
    EXPECT_GE(gNetCountdown, 57);
    gNetAnnouncedTime[1] = 0.5;                  // the peer moves on
    Frame(50);
    Frame(50);
    EXPECT_EQ(gNetWaiting, 0);
    EXPECT_EQ(gNetCountdown, 60);
    Frame(50);
    EXPECT_NEAR(gGameTime, 0.1, 1e-9);           // fixed steps of 0.1 again
    for (int i = 0; i < 20; i++) Frame(50);
    EXPECT_LE(gGameTime, 0.5 + 1e-12);           // never past what the peer announced
    EXPECT_GT(gGameTime, 0.35);
    gGameType = GAME_CAMPAIGN;
    ClockSetTickSource(nullptr);
}

}  // namespace
