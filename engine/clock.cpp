// The clock. Paused time never counts: while paused an update keeps the elapsed time at
// (pause tick - start tick), and the resume shifts the start by the whole pause.
#include "engine/clock.h"
#include "platform/plat.h"

ClockState gClock;
static ClockTickFn sTickFn;

void ClockSetTickSource(ClockTickFn fn) { sTickFn = fn; }

static uint32_t ClockTick() { return sTickFn ? sTickFn() : PlatTicks(); }

void TimerStart(uint32_t rate) {
    if (rate == 0) rate = 100;
    uint32_t now = ClockTick();
    gClock.startTick = now;
    gClock.prevTick = now;
    gClock.curTick = now;
    gClock.ticksPerMs = rate / 1000.0;
    gClock.msPerTick = 1000.0 / rate;
    gClock.pauseTick = 0;
    gClock.paused = 0;
    gClock.elapsedMs = 0;
    gClock.elapsedTicks = 0;
}

uint32_t TimerNow() {
    gClock.prevTick = gClock.curTick;
    gClock.curTick = gClock.paused ? gClock.pauseTick : ClockTick();
    // Unsigned arithmetic: the tick's wrap at 2^32 is harmless.
    gClock.elapsedMs = gClock.curTick - gClock.startTick;
    gClock.elapsedTicks = uint32_t(gClock.elapsedMs * gClock.ticksPerMs);
    return gClock.elapsedMs;
}

double ClockSeconds() { return gClock.elapsedTicks / 100.0; }

void TimerPause() {
    if (gClock.paused) return;
    gClock.pauseTick = ClockTick();
    gClock.paused = 1;
}

void TimerResume() {
    if (!gClock.paused) return;
    uint32_t d = ClockTick() - gClock.pauseTick;
    gClock.startTick += d;
    gClock.prevTick += d;
    gClock.curTick += d;
    gClock.pauseTick = 0;
    gClock.paused = 0;
}
