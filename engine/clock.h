// The program's only time base: milliseconds of the platform tick since the start, less the
// time spent paused (window inactive). Values change only when the clock is updated, at the
// start of every frame and whenever someone asks for the milliseconds. Only the main thread
// updates the clock; other threads read PlatTicks() directly.
#pragma once
#include <cstdint>

struct ClockState {
    uint32_t startTick;      // moved forward by every pause
    uint32_t prevTick;
    uint32_t curTick;
    uint32_t pauseTick;      // tick of the first pause; 0 while running
    uint32_t paused;         // 1 while paused (a pause tick may itself be 0)
    uint32_t elapsedMs;      // curTick - startTick, as of the last update
    uint32_t elapsedTicks;
    double   ticksPerMs;
    double   msPerTick;
};

extern ClockState gClock;

void     TimerStart(uint32_t rate);   // ticks per second; the start-up uses 100
uint32_t TimerNow();                  // updates and returns the elapsed milliseconds
double   ClockSeconds();              // elapsed ticks of the last update / 100, no update
void     TimerPause();
void     TimerResume();

// The tick source; tests replace it to drive the clock by hand (null = the platform's).
typedef uint32_t (*ClockTickFn)();
void ClockSetTickSource(ClockTickFn fn);
