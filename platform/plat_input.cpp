// Keyboard and mouse from SDL events: set-1 scan codes, buffered devices, window messages.
#include "platform/plat_input.h"
#include "platform/plat.h"
#include "platform/plat_local.h"
#include <SDL.h>
#include <cstring>

struct KeyRow {
    uint8_t sdl, set1, ext, vk;
};
// SDL scan code (USB usage) -> PC set-1 code, extended flag, virtual key for the messages.
static const KeyRow kKeyRows[] = {
    {  4, 30, 0, 'A' }, {  5, 48, 0, 'B' }, {  6, 46, 0, 'C' }, {  7, 32, 0, 'D' },
    {  8, 18, 0, 'E' }, {  9, 33, 0, 'F' }, { 10, 34, 0, 'G' }, { 11, 35, 0, 'H' },
    { 12, 23, 0, 'I' }, { 13, 36, 0, 'J' }, { 14, 37, 0, 'K' }, { 15, 38, 0, 'L' },
    { 16, 50, 0, 'M' }, { 17, 49, 0, 'N' }, { 18, 24, 0, 'O' }, { 19, 25, 0, 'P' },
    { 20, 16, 0, 'Q' }, { 21, 19, 0, 'R' }, { 22, 31, 0, 'S' }, { 23, 20, 0, 'T' },
    { 24, 22, 0, 'U' }, { 25, 47, 0, 'V' }, { 26, 17, 0, 'W' }, { 27, 45, 0, 'X' },
    { 28, 21, 0, 'Y' }, { 29, 44, 0, 'Z' },
    { 30,  2, 0, '1' }, { 31,  3, 0, '2' }, { 32,  4, 0, '3' }, { 33,  5, 0, '4' },
    { 34,  6, 0, '5' }, { 35,  7, 0, '6' }, { 36,  8, 0, '7' }, { 37,  9, 0, '8' },
    { 38, 10, 0, '9' }, { 39, 11, 0, '0' },
    { 40, 28, 0, 0x0D },   // Enter
    { 41,  1, 0, 0x1B },   // Escape
    { 42, 14, 0, 0x08 },   // Backspace
    { 43, 15, 0, 0x09 },   // Tab
    { 44, 57, 0, 0x20 },   // Space
    { 45, 12, 0, 0xBD },   // -
    { 46, 13, 0, 0xBB },   // =
    { 47, 26, 0, 0xDB },   // [
    { 48, 27, 0, 0xDD },   // ]
    { 49, 43, 0, 0xDC },   // backslash
    { 50, 43, 0, 0xDC },   // non-US hash, same key position
    { 51, 39, 0, 0xBA },   // ;
    { 52, 40, 0, 0xDE },   // '
    { 53, 41, 0, 0xC0 },   // `
    { 54, 51, 0, 0xBC },   // ,
    { 55, 52, 0, 0xBE },   // .
    { 56, 53, 0, 0xBF },   // /
    { 57, 58, 0, 0x14 },   // Caps Lock
    { 58, 59, 0, 0x70 }, { 59, 60, 0, 0x71 }, { 60, 61, 0, 0x72 }, { 61, 62, 0, 0x73 },
    { 62, 63, 0, 0x74 }, { 63, 64, 0, 0x75 }, { 64, 65, 0, 0x76 }, { 65, 66, 0, 0x77 },
    { 66, 67, 0, 0x78 }, { 67, 68, 0, 0x79 },   // F1..F10
    { 68, 87, 0, 0x7A }, { 69, 88, 0, 0x7B },   // F11, F12
    { 70, 55, 1, 0x2C },   // Print Screen
    { 71, 70, 0, 0x91 },   // Scroll Lock
    { 72, 69, 0, 0x13 },   // Pause
    { 73, 82, 1, 0x2D },   // Insert
    { 74, 71, 1, 0x24 },   // Home
    { 75, 73, 1, 0x21 },   // Page Up
    { 76, 83, 1, 0x2E },   // Delete
    { 77, 79, 1, 0x23 },   // End
    { 78, 81, 1, 0x22 },   // Page Down
    { 79, 77, 1, 0x27 },   // Right
    { 80, 75, 1, 0x25 },   // Left
    { 81, 80, 1, 0x28 },   // Down
    { 82, 72, 1, 0x26 },   // Up
    { 83, 69, 0, 0x90 },   // Num Lock
    { 84, 53, 1, 0x6F },   // keypad /
    { 85, 55, 0, 0x6A },   // keypad *
    { 86, 74, 0, 0x6D },   // keypad -
    { 87, 78, 0, 0x6B },   // keypad +
    { 88, 28, 1, 0x0D },   // keypad Enter
    { 89, 79, 0, 0x61 }, { 90, 80, 0, 0x62 }, { 91, 81, 0, 0x63 },   // keypad 1..3
    { 92, 75, 0, 0x64 }, { 93, 76, 0, 0x65 }, { 94, 77, 0, 0x66 },   // keypad 4..6
    { 95, 71, 0, 0x67 }, { 96, 72, 0, 0x68 }, { 97, 73, 0, 0x69 },   // keypad 7..9
    { 98, 82, 0, 0x60 },   // keypad 0
    { 99, 83, 0, 0x6E },   // keypad .
    {100, 86, 0, 0xE2 },   // non-US backslash
    {101, 93, 1, 0x5D },   // Menu
    {224, 29, 0, 0x11 },   // left Ctrl
    {225, 42, 0, 0x10 },   // left Shift
    {226, 56, 0, 0x12 },   // left Alt
    {227, 91, 1, 0x5B },   // left GUI
    {228, 29, 1, 0x11 },   // right Ctrl
    {229, 54, 0, 0x10 },   // right Shift
    {230, 56, 1, 0x12 },   // right Alt
    {231, 92, 1, 0x5C },   // right GUI
};

static const KeyRow* FindRow(int sdl)
{
    for (const KeyRow& r : kKeyRows)
        if (r.sdl == sdl) return &r;
    return nullptr;
}

int PlatScanFromSdl(int sdl)
{
    const KeyRow* r = FindRow(sdl);
    return r ? (r->set1 | (r->ext ? 0x100 : 0)) : -1;
}

// ---- Devices ----

static int sDevicesAllowed = -1;   // -1: not decided (environment)
static int sKeyboard, sMouse, sMouseExclusive;
static PlatKeyItem   sKeyBuf[PLAT_KEY_BUFFER];
static int           sKeyHead, sKeyTail;
static PlatMouseItem sMouseBuf[PLAT_MOUSE_BUFFER];
static int           sMouseHead, sMouseTail;
static int           sLastX = -1, sLastY = -1;
static uint8_t       sDown[256];       // by set-1 code | 0x80 extended
static int           sAltDown;

static uint32_t Now() { return PlatTicks(); }

static void Post(uint32_t msg, uintptr_t w, intptr_t l) { PlatPostMessage(msg, w, l); }

void PlatInputDevicesAllowed(int allowed) { sDevicesAllowed = allowed ? 1 : 0; }

static int DevicesAllowed()
{
    if (sDevicesAllowed < 0) {
        const char* v = SDL_getenv("VELMORA_NO_DEVICES");
        sDevicesAllowed = !(v && v[0] == '1');
    }
    return sDevicesAllowed;
}

int PlatKeyboardCreate()
{
    if (!DevicesAllowed()) return -1;
    sKeyboard = 1;
    sKeyHead = sKeyTail = 0;
    return 0;
}
void PlatKeyboardDestroy() { sKeyboard = 0; sKeyHead = sKeyTail = 0; }
int  PlatKeyboardExists() { return sKeyboard; }

int PlatKeyboardRead(PlatKeyItem* out)
{
    if (!sKeyboard || sKeyHead == sKeyTail) return 0;
    *out = sKeyBuf[sKeyTail];
    sKeyTail = (sKeyTail + 1) % PLAT_KEY_BUFFER;
    return 1;
}

// The device counts motion, so the game's pointer is the only pointer there is: that holds
// only in relative mode, where the system pointer is hidden and held in the window. In a
// window the system pointer stays the player's, so no device is made there and the window
// messages carry its positions: the drawn pointer is where the system pointer points and no
// drift builds up. The pointer is kept inside the window while it has the focus, so the view's
// edges still scroll.
int PlatMouseCreate(int exclusive)
{
    SDL_Window* w = PlatSdlWindow();
    if (!exclusive || !DevicesAllowed()) {
        if (w) SDL_SetWindowGrab(w, SDL_TRUE);
        return -1;
    }
    if (w && SDL_SetRelativeMouseMode(SDL_TRUE) != 0) {
        SDL_SetWindowGrab(w, SDL_TRUE);
        return -1;
    }
    sMouse = 1;
    sMouseHead = sMouseTail = 0;
    sMouseExclusive = 1;
    return 0;
}

void PlatMouseDestroy()
{
    if (sMouseExclusive && PlatSdlWindow()) SDL_SetRelativeMouseMode(SDL_FALSE);
    sMouse = sMouseExclusive = 0;
    sMouseHead = sMouseTail = 0;
}
int PlatMouseExists() { return sMouse; }

int PlatMouseRead(PlatMouseItem* out, int max)
{
    int n = 0;
    while (sMouse && n < max && sMouseHead != sMouseTail) {
        out[n++] = sMouseBuf[sMouseTail];
        sMouseTail = (sMouseTail + 1) % PLAT_MOUSE_BUFFER;
    }
    return n;
}

void PlatMouseWarp(int x, int y)
{
    sLastX = x;
    sLastY = y;
    SDL_Window* w = PlatSdlWindow();
    if (!w || sMouseExclusive) return;
    SDL_Renderer* r = SDL_GetRenderer(w);
    if (r) {
        // From logical pixels to window pixels (the renderer letterboxes the picture).
        SDL_Rect vp; float sx = 1, sy = 1;
        SDL_RenderGetViewport(r, &vp);
        SDL_RenderGetScale(r, &sx, &sy);
        x = int((x + vp.x) * sx);
        y = int((y + vp.y) * sy);
    }
    SDL_WarpMouseInWindow(w, x, y);
}

// A full buffer drops the newest item, as the device would.
static void AddKeyItem(uint8_t code, uint8_t down)
{
    if (!sKeyboard) return;
    int next = (sKeyHead + 1) % PLAT_KEY_BUFFER;
    if (next == sKeyTail) return;
    sKeyBuf[sKeyHead] = PlatKeyItem{code, down, Now()};
    sKeyHead = next;
}

static void AddMouseItem(int what, int data)
{
    if (!sMouse) return;
    int next = (sMouseHead + 1) % PLAT_MOUSE_BUFFER;
    if (next == sMouseTail) return;
    sMouseBuf[sMouseHead] = PlatMouseItem{what, data, Now()};
    sMouseHead = next;
}

// ---- Characters ----

static const KeyRow* FindSet1(int scan, int extended)
{
    for (const KeyRow& r : kKeyRows)
        if (r.set1 == scan && (r.ext != 0) == (extended != 0)) return &r;
    return nullptr;
}

int PlatKeyChar(int scan, int extended, int shifted)
{
    const KeyRow* r = FindSet1(scan, extended);
    if (!r) return -1;
    switch (r->sdl) {
    case 40: case 88: return 10;   // Enter, either one (as the built-in table)
    case 41: return 27;
    case 42: return 8;
    case 43: return 9;
    case 44: return 32;
    default: break;
    }
    if (r->sdl >= 89 && r->sdl <= 98) return r->sdl == 98 ? '0' : '1' + (r->sdl - 89);
    if (r->sdl == 84) return '/';
    if (r->sdl == 85) return '*';
    if (r->sdl == 86) return '-';
    if (r->sdl == 87) return '+';
    SDL_Keycode k = SDL_GetKeyFromScancode(SDL_Scancode(r->sdl));
    if (k >= 'a' && k <= 'z') return shifted ? int(k - 32) : int(k);
    // Other printable keys of the layout, unshifted only: the shifted symbols come from the
    // built-in table.
    if (!shifted && k >= 32 && k < 127) return int(k);
    if (!shifted && k >= 160 && k < 256) return int(k);
    return -1;
}

// ---- Event feed ----

void PlatInputKey(int sdl, int down, int repeat)
{
    const KeyRow* r = FindRow(sdl);
    if (!r) return;
    uint8_t code = uint8_t(r->set1 | (r->ext ? 0x80 : 0));
    if (r->set1 == 56) sAltDown = down;
    bool was = sDown[code];
    sDown[code] = uint8_t(down ? 1 : 0);
    // A repeat is a press for the device too (auto-repeat reaches the game as presses).
    if (!repeat || down) AddKeyItem(code, uint8_t(down ? 1 : 0));
    uint32_t lp = 1u | uint32_t(r->set1) << 16 | uint32_t(r->ext ? 1 : 0) << 24;
    if (sAltDown) lp |= 1u << 29;
    if (was) lp |= 1u << 30;
    if (!down) lp |= 1u << 31;
    bool sys = sAltDown || r->set1 == 68;   // Alt held, or F10
    uint32_t msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    Post(msg, r->vk, intptr_t(lp));
}

static intptr_t PosParam(int x, int y)
{
    return intptr_t(uint32_t(x & 0xFFFF) | uint32_t(y & 0xFFFF) << 16);
}

void PlatInputMouseMove(int x, int y, int dx, int dy)
{
    if (dx) AddMouseItem(PLAT_MOUSE_X, dx);
    if (dy) AddMouseItem(PLAT_MOUSE_Y, dy);
    sLastX = x;
    sLastY = y;
    Post(WM_MOUSEMOVE, 0, PosParam(x, y));
}

void PlatInputMouseButton(int button, int down, int x, int y)
{
    if (button < 0 || button > 1) return;
    AddMouseItem(button ? PLAT_MOUSE_BUTTON1 : PLAT_MOUSE_BUTTON0, down ? 0x80 : 0);
    uint32_t msg = button ? (down ? WM_RBUTTONDOWN : WM_RBUTTONUP)
                          : (down ? WM_LBUTTONDOWN : WM_LBUTTONUP);
    Post(msg, 0, PosParam(x, y));
}

void PlatInputMouseWheel(int notches)
{
    if (!notches) return;
    AddMouseItem(PLAT_MOUSE_WHEEL, notches * 120);
    uint32_t w = uint32_t(uint16_t(int16_t(notches * 120))) << 16;
    Post(WM_MOUSEWHEEL, w, PosParam(sLastX < 0 ? 0 : sLastX, sLastY < 0 ? 0 : sLastY));
}

// The Windows-1252 byte of a code point, 0 when the 8-bit text has none. 0x80..0x9F hold
// typographic characters there, not the C1 controls.
static uint8_t Cp1252Of(uint32_t cp)
{
    static const uint16_t kHigh[32] = {
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,   // 0x80..0x87
        0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,        // 0x88..0x8F
        0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,   // 0x90..0x97
        0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,   // 0x98..0x9F
    };
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return uint8_t(cp);
    for (int i = 0; i < 32; i++)
        if (kHigh[i] && kHigh[i] == cp) return uint8_t(0x80 + i);
    return 0;
}

void PlatInputChar(uint32_t cp)
{
    uint8_t c = Cp1252Of(cp);
    // Printable characters only: the keys give Enter, Tab and the others.
    if (c >= 32 && c != 127) Post(WM_CHAR, c, 0);
}

// The next code point of UTF-8 text at *s (before end), which moves past it; 0xFFFFFFFF for
// a malformed or cut sequence (its lead byte is skipped).
static uint32_t Utf8Next(const uint8_t** s, const uint8_t* end)
{
    const uint8_t* u = *s;
    int n = u[0] < 0x80 ? 0 : (u[0] & 0xE0) == 0xC0 ? 1 : (u[0] & 0xF0) == 0xE0 ? 2 : (u[0] & 0xF8) == 0xF0 ? 3 : -1;
    *s = u + 1;
    if (n < 0) return 0xFFFFFFFF;
    if (n == 0) return u[0];
    if (end - u <= n) return 0xFFFFFFFF;
    uint32_t cp = u[0] & (0x3F >> n);
    for (int i = 1; i <= n; i++) {
        if ((u[i] & 0xC0) != 0x80) return 0xFFFFFFFF;   // the next byte is read anew as a lead
        cp = cp << 6 | (u[i] & 0x3F);
    }
    static const uint32_t kLeast[4] = {0, 0x80, 0x800, 0x10000};
    *s = u + 1 + n;
    if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0xFFFFFFFF;
    return cp;
}

void PlatInputText(const char* utf8)
{
    if (!utf8) return;
    const uint8_t* s = reinterpret_cast<const uint8_t*>(utf8);
    // SDL's text events hold at most 32 bytes: never read past them, ended or not.
    const uint8_t* end = s + SDL_TEXTINPUTEVENT_TEXT_SIZE;
    while (s < end && *s) {
        uint32_t cp = Utf8Next(&s, end);
        if (cp != 0xFFFFFFFF) PlatInputChar(cp);
    }
}

void PlatInputOnEvent(const SDL_Event* ev)
{
    if (!ev) return;
    switch (ev->type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
        PlatInputKey(ev->key.keysym.scancode, ev->type == SDL_KEYDOWN, ev->key.repeat);
        break;
    case SDL_MOUSEMOTION: {
        // Positions come in logical pixels (the renderer's logical size maps them). The
        // device (relative mode) counts only the motion; the messages take the position.
        int dx = sMouseExclusive ? ev->motion.xrel : 0, dy = sMouseExclusive ? ev->motion.yrel : 0;
        PlatInputMouseMove(ev->motion.x, ev->motion.y, dx, dy);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        int b = ev->button.button == SDL_BUTTON_LEFT ? 0 : ev->button.button == SDL_BUTTON_RIGHT ? 1 : -1;
        if (b >= 0) PlatInputMouseButton(b, ev->type == SDL_MOUSEBUTTONDOWN, ev->button.x, ev->button.y);
        break;
    }
    case SDL_MOUSEWHEEL: {
        int n = ev->wheel.y;
        if (ev->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) n = -n;
        PlatInputMouseWheel(n);
        break;
    }
    case SDL_TEXTINPUT:
        PlatInputText(ev->text.text);
        break;
    default: break;
    }
}
