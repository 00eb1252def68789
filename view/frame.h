// The frame driver of the real-time game (above the simulation): the frames by game state, the
// clock that turns wall time into game time and how many steps run now.
#pragma once
#include <cstdint>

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
