// The clock on a hand-driven tick source: pauses, resumes and the 32-bit wrap.
#include "engine/clock.h"
#include <gtest/gtest.h>

static uint32_t gFakeTick;
static uint32_t FakeTick() { return gFakeTick; }

struct ClockTest : ::testing::Test {
    void SetUp() override { ClockSetTickSource(FakeTick); }
    void TearDown() override { ClockSetTickSource(nullptr); }
};

TEST_F(ClockTest, SecondsFollowTheLastUpdateOnly) {
    gFakeTick = 1000;
    TimerStart(100);
    gFakeTick = 3500;
    EXPECT_EQ(TimerNow(), 2500u);
    EXPECT_DOUBLE_EQ(ClockSeconds(), 2.5);
    gFakeTick = 9000;   // no update yet: both readings of the frame agree
    EXPECT_DOUBLE_EQ(ClockSeconds(), 2.5);
    EXPECT_DOUBLE_EQ(ClockSeconds(), 2.5);
}

TEST_F(ClockTest, PausedTimeNeverCounts) {
    gFakeTick = 0;
    TimerStart(100);
    gFakeTick = 1000;
    TimerNow();
    gFakeTick = 1200;
    TimerPause();
    gFakeTick = 5000;
    TimerPause();                       // a second pause keeps the first pause tick
    // Paints still arrive while inactive; they must not move the time on.
    EXPECT_EQ(TimerNow(), 1200u);
    gFakeTick = 60000;
    EXPECT_EQ(TimerNow(), 1200u);
    EXPECT_DOUBLE_EQ(ClockSeconds(), 1.2);
    gFakeTick = 80000;
    TimerResume();
    TimerResume();                      // a resume while running does nothing
    gFakeTick = 80300;
    EXPECT_EQ(TimerNow(), 1500u);       // only the time outside the pause
}

TEST_F(ClockTest, TickWrapIsHarmless) {
    gFakeTick = 0xFFFFFF00u;
    TimerStart(100);
    gFakeTick = 0x00000100u;            // 512 ms later, across the wrap
    EXPECT_EQ(TimerNow(), 512u);
    TimerPause();
    gFakeTick = 0x00001000u;
    TimerResume();
    gFakeTick = 0x00001010u;
    EXPECT_EQ(TimerNow(), 528u);
    EXPECT_DOUBLE_EQ(ClockSeconds(), 0.52);   // 10 ms resolution, truncated
}
