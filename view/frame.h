// The frame driver of the real-time game (above the simulation): the frames by game state, the
// clock that turns wall time into game time and how many steps run now.
#pragma once
#include <cstdint>

// Local times, never fed to the simulation: the wall clock of the last frame and the twenty
// frame times the frame rate is measured over.
extern double  gRealTime;
extern double  gFrameWallTime;
extern double  gFrameTimes[20];
extern int32_t gFrameTimeIndex;
extern double  gFrameRate;
// Longest step a single-player frame may make; a longer frame loses the excess.
extern double  gMaxSinglePlayerStep;

// The network wait of the lockstep hold (the vote's clock, gNetVoteTime, is net/net.h's).
extern int32_t gNetWaiting;
extern int32_t gNetCountdown;      // 60 at rest
extern double  gNetWaitTime;       // 1.0 at rest

void GameFrame();
void GameFrameNoInput();
void GameStepNoDraw();
void NetWaitFrame();
void GameClockUpdate();
void GameRunTicks();
// The time spent waiting or loading is not turned into game time: the clock starts again now.
void RefreshClocks();
void NetSendTimeFactor();
// After each step: acts on the events the lockstep needs before the next step (the pause).
void FrameStepEvents();

// The view's drain of the simulation's outbox (view/drain.cpp): applies each event by the
// local side and the screen, then empties the outbox. Once before a frame's input and once
// before it is drawn.
void ViewDrainOutbox();
// What the view and the clock do when a battle starts (also at program start-up): the wall
// clock, the placement mode, shake, zoom (reset modes 0 and 2), cues and message log, and for
// a network game the chat recipients.
void ViewSessionStart(int gameType, int mode);
