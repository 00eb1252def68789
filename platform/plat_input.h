// Keyboard and mouse on SDL2, in two shapes: buffered devices that the input library drains
// (keyboard 32 items, mouse 256), and window messages (WM_KEYDOWN ... WM_MOUSEWHEEL) posted to
// the message queue. Keys are PC set-1 scan codes 0..127 with an extended flag.
#pragma once
#include <cstdint>

struct PlatKeyItem {
    uint8_t  code;      // set-1 scan code, | 0x80 for an extended key
    uint8_t  down;
    uint32_t time;      // PlatTicks()
};
enum { PLAT_MOUSE_X, PLAT_MOUSE_Y, PLAT_MOUSE_WHEEL, PLAT_MOUSE_BUTTON0, PLAT_MOUSE_BUTTON1 };
struct PlatMouseItem {
    int32_t  what;      // PLAT_MOUSE_*
    int32_t  data;      // motion in logical pixels, wheel delta (120 a notch), button down
    uint32_t time;
};
enum { PLAT_KEY_BUFFER = 32, PLAT_MOUSE_BUFFER = 256 };

// Devices. Create returns 0 when the device exists afterwards. With VELMORA_NO_DEVICES=1
// (or PlatInputDevicesAllowed(0)) no device is made and the window messages serve.
void PlatInputDevicesAllowed(int allowed);
int  PlatKeyboardCreate();
void PlatKeyboardDestroy();
int  PlatKeyboardExists();
int  PlatKeyboardRead(PlatKeyItem* out);                // 1 item taken, 0 none
// The mouse device exists only when exclusive (full screen) and relative mode can be had:
// the system pointer hidden and held, the motion counted. Otherwise (a window, or relative mode
// refused) no device is made and the window messages serve with the system pointer's
// positions, the pointer kept inside the window while it has the focus.
int  PlatMouseCreate(int exclusive);
void PlatMouseDestroy();
int  PlatMouseExists();
int  PlatMouseRead(PlatMouseItem* out, int max);        // items taken
void PlatMouseWarp(int x, int y);                       // logical screen pixels

// Set-1 code of an SDL scan code (| 0x100 when extended), -1 when it has none.
int  PlatScanFromSdl(int sdlScancode);
// The system's character for a key under the current layout and shift state (Enter 10,
// Backspace 8, Tab 9, Escape 27), or -1 when it gives none.
int  PlatKeyChar(int scan, int extended, int shifted);

// What the event pump feeds in (also used by tests, with SDL scan code values).
void PlatInputKey(int sdlScancode, int down, int repeat);
void PlatInputMouseMove(int x, int y, int dx, int dy);  // logical position and motion
void PlatInputMouseButton(int button, int down, int x, int y);   // 0 left, 1 right
void PlatInputMouseWheel(int notches);
void PlatInputChar(uint32_t codePoint);
// UTF-8 text (an SDL text event, up to its 32 bytes): one WM_CHAR per code point that the
// game's 8-bit text (Windows-1252) holds and prints; others and malformed bytes are skipped.
void PlatInputText(const char* utf8);
