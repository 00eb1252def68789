// Input library: keyboard and mouse events into two rings, the game-screen mouse poll, the
// character translation and the menu input with key repeat and double click.
#pragma once
#include <cstdint>

struct PlatMsg;             // platform/plat.h

// 14 words. Mouse: buttons, kind bits, dx, dy, wheel, x, y, wheel total, time.
// Key: scan code 0..127, 0x100 down / 0x80 up (+0x200 extended), character, -, ..., time.
// Words the kind leaves unused are 0.
struct InputEvent {
    int32_t w[14];
};
static_assert(sizeof(InputEvent) == 56);

enum {
    INPUT_RING = 128,
    MEV_MOVED = 1, MEV_LDOWN = 2, MEV_LUP = 4, MEV_RDOWN = 8, MEV_RUP = 16,
    KEV_DOWN = 0x100, KEV_UP = 0x80, KEV_EXTENDED = 0x200,
    MENU_NEVER = -1,   // as u32: 0xFFFFFFFF
};

struct InputRing {
    InputEvent ev[INPUT_RING];
    int32_t head, tail;   // next to write, next to read
};
extern InputRing gKeyEventRing;
extern InputRing gMouseEventRing;
extern uint8_t   gKeyState[128];   // bits 0/2 normal key down/pressed, 1/3 extended

// Game-screen mouse.
extern int32_t gMouseX, gMouseY, gMousePrevX, gMousePrevY, gMouseDX, gMouseDY;
extern int32_t gMouseButtons, gMouseAbsoluteMode;

// Menu input.
extern uint8_t  gMenuEvent;   // 1 key press/repeat, 2 key up, 3 left down, 4 click, 5 right
                              // down, 6 right up, 7 other mouse, 8 double click
extern int32_t  gMenuMouseX, gMenuMouseY;
extern int32_t  gMenuKeyScan;   // scan code, | 0x80 for an extended key (199..211 for the
                                // arrows, Home, End, PgUp, PgDn, Ins, Del)
extern int32_t  gMenuKeyChar;
extern uint32_t gMenuKeyRepeatAt, gMenuClickTime, gMenuDoubleClickTime, gMenuNow;

// Library.
int  InputCreate();
void InputRelease();
int  KeyboardStart();
void KeyboardStop();
int  MouseStart(int width, int height);
void MouseStop();
void MouseSetSpeed(int threshold, int divisor);
void CursorWarp(int x, int y);
void InputOnMessage(const PlatMsg* msg);
int  KeyEventsEmpty();
int  MouseEventsEmpty();
void KeyEventPop(InputEvent* out);
void MouseEventPop(InputEvent* out);
int  InputRingCount(const InputRing* ring);

// Layers.
void KeyEventToChar(InputEvent* out);
int  KeyScanToChar(int scan, int shifted);   // the built-in table
void MouseSetup(int width, int height);
void MousePoll();
int  MouseButtons();
int  InputPollKey();
int  InputPollMouse();
void InputFlush();
// Clock milliseconds of a platform tick (tick - the clock's start tick).
uint32_t InputEventTime(uint32_t tick);
