// The game's only door to the operating system: window, messages, time, files, settings,
// the single-instance lock and the message box. Backed by SDL2; nothing above platform/
// includes a system or SDL header.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "platform/plat_files.h"

// Window messages the window procedure switches on. The values are ours.
enum PlatMsgCode : uint32_t {
    WM_NULL = 0,
    WM_CREATE,
    WM_DESTROY,
    WM_ACTIVATE,      // wParam low word: 0 deactivated, 1 activated by click, 2 activated otherwise
    WM_PAINT,
    WM_CLOSE,
    WM_QUIT,          // wParam: exit code
    WM_ERASEBKGND,
    WM_ACTIVATEAPP,
    WM_SYSCOMMAND,    // wParam: SC_SCREENSAVE or another system command
    WM_KEYDOWN,       // lParam bits 16-23 set-1 scan code, bit 24 extended, bit 30 previous state
    WM_KEYUP,
    WM_SYSKEYDOWN,
    WM_SYSKEYUP,
    WM_CHAR,          // wParam: the character (Windows-1252)
    WM_MOUSEMOVE,     // lParam: x | y << 16 in window client pixels of the logical screen
    WM_LBUTTONDOWN,
    WM_LBUTTONUP,
    WM_RBUTTONDOWN,
    WM_RBUTTONUP,
    WM_MOUSEWHEEL,    // wParam high word: signed wheel delta, 120 a notch
    MM_MCINOTIFY,     // music track notifications (wParam: notify code, lParam: device id)
    WM_RAISE,         // another instance asked us to come to the front
    WM_USER = 0x400,
};
enum : uint32_t { SC_SCREENSAVE = 0xF140 };

struct PlatMsg {
    uint32_t  message;
    uintptr_t wParam;
    intptr_t  lParam;
    uint32_t  time;   // PlatTicks() when the message was made
};

typedef intptr_t (*PlatWndProc)(uint32_t message, uintptr_t wParam, intptr_t lParam);

// Start and stop the layer (video, audio and timer subsystems). 0 on success.
int  PlatInit();
void PlatShutdown();

// The one game window. PlatWindowCreate sends WM_CREATE to proc before it returns.
int  PlatWindowCreate(const char* title, int width, int height, PlatWndProc proc);
int  PlatWindowDestroy();                  // sends WM_DESTROY once; 0 when destroyed
int  PlatWindowExists();
void PlatWindowShow();
void PlatWindowRaise();
void PlatWindowResize(int width, int height);
void PlatCursorShow(int show);

// Message loop, in the shape the game's shell expects.
int  PlatPeekMessage(PlatMsg* msg);        // 1 and removes the next message, 0 when none waits
intptr_t PlatDispatchMessage(const PlatMsg* msg);
void PlatWaitMessage();                    // returns at once when a paint is pending
// Sleeps up to ms while input is queued as messages; 1 early when a key or button was pressed
// or the window asked to close, 0 when the time ran out.
int  PlatWaitInput(uint32_t ms);
void PlatInvalidate();                     // makes one WM_PAINT pending
void PlatPostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam);
void PlatPostQuit(int code);
intptr_t PlatDefWindowProc(uint32_t message, uintptr_t wParam, intptr_t lParam);

// Time: one millisecond source for the clock and the input time stamps. Wraps at 2^32.
uint32_t PlatTicks();
void     PlatSleep(uint32_t ms);

// Single instance. 1: this is the only instance; 0: another runs and was asked to come to the
// front; -2: another runs but does not answer; -1: the lock could not be made.
int  PlatInstanceLock();
void PlatInstanceUnlock();

// Every way out of the program, the fatal path and a quit signal during a message box too,
// empties this folder of its regular files and releases the instance lock and socket.
int  PlatExitEmptyDir(const char* gameName);   // 0 when the folder is registered
void PlatExitCleanup();                        // what the fatal path calls before it ends

// Modal message box; returns the id of the button pressed: 1 OK, 2 cancel, 4 second button.
// Headless, the text goes to stderr and the configured default answers.
// Texts are UTF-8.
int  PlatMessageBox(const char* caption, const char* text, const char* okCaption,
                    const char* secondCaption, const char* cancelCaption);

// Splash picture (RGB565 rows, top first) in a borderless window centred on the desktop for
// ms milliseconds, pumping nothing of the game's. Headless: no window and no wait.
void PlatSplashShow(const uint16_t* rgb565, int width, int height, uint32_t ms);

int  PlatIsHeadless();
uint32_t PlatDoubleClickTime();            // ms

// Program trace for the end-to-end tests: with VELMORA_TRACE naming a file, each call whose
// value differs from the last one under that key appends "frame key value" to it.
void PlatTrace(const char* key, int value);
