// The program's step log for the end-to-end runs (VELMORA_STEPLOG names the file): every step
// the game ran, as the loop hands it up, and the digest at step boundaries, written for the
// headless session runner to replay the run (world/steplog.h has the records).
#pragma once

// At start-up: installs the loop's hook when the environment names a log.
void AppStepLogStart();
// After every frame, with the game state before it: leaving the real-time game (the in-game
// menu, the tactical mode) marks the digest and writes the log.
void AppStepLogFrame(int stateBefore);
// A mark now, at a step boundary (before something outside the steps changes the world).
void AppStepLogMark();
// At shutdown: a last mark when the game still runs, and the log written.
void AppStepLogEnd();
