// Seams between the platform files. Not for code outside platform/.
#pragma once
#include <cstdint>

union SDL_Event;
struct SDL_Window;

SDL_Window* PlatSdlWindow();                     // the game window, or null
void PlatInputOnEvent(const SDL_Event* ev);      // keyboard, mouse and text events
void PlatDisplayOnEvent(const SDL_Event* ev);    // window size and exposure events
// Each presented frame, for the headless driver (pixels: 16-bit, pitch in bytes).
void PlatHeadlessOnPresent(const uint16_t* pixels, int width, int height, int pitch, int is555);

// The event translation of the message loop: SDL event -> window messages and the input and
// display seams. The headless driver feeds its scripted events through it too.
void PlatEventDispatch(SDL_Event* ev);
// Paints delivered so far (the headless script counts in them).
uint32_t PlatPaintCount();
// Sleeps up to ms, translating window events into messages as they come. With wakeOnPress it
// returns 1 as soon as a key or button press or a close came in; otherwise 0.
int  PlatWaitEvents(uint32_t ms, int wakeOnPress);

// Headless driver (plat_headless.cpp).
void PlatHeadlessInit();                         // reads the environment; from PlatInit
void PlatHeadlessShutdown();
// Once per pass of the message loop. idle: the loop would wait (no paint pending); the next
// scripted event is then due at once. Returns 1 when it injected something.
int  PlatHeadlessPump(int idle);
int  PlatHeadlessMsgBoxAnswer(int fallback);     // the configured answer, else fallback
// Appends "<paint> <text>" to the trace file, when one is configured.
void PlatHeadlessTrace(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
