/*
 * Gathers mouse and keyboard input into two event rings and turns it into game and menu state.
 * InputOnMessage feeds the rings, from the platform devices where they exist and otherwise from
 * the window message itself. MousePoll drains the mouse ring for the game screens, while
 * InputPollKey and InputPollMouse take events for the menus and report them through gMenuEvent.
 * Both sides empty the same rings, so an event read by one is gone for the other. MouseStart and
 * KeyboardStart come first: they set the pointer's bounds and switch key events on.
 */
#include "engine/input.h"
#include "engine/clock.h"
#include "engine/effects.h"
#include "engine/tiles.h"
#include "platform/plat_display.h"
#include "platform/plat_input.h"
#include "platform/plat.h"
#include <cstring>

InputRing gKeyEventRing;
InputRing gMouseEventRing;
uint8_t   gKeyState[128];

// The mouse position the drawing reads is engine/surface.cpp's.

uint8_t  gMenuEvent;
int32_t  gMenuMouseX, gMenuMouseY;
int32_t  gMenuKeyScan, gMenuKeyChar;
// gMenuNow must be on the scale of InputEventTime, because InputPollKey compares it with repeat
// times worked out from key events.
uint32_t gMenuKeyRepeatAt = 0xFFFFFFFFu, gMenuClickTime, gMenuDoubleClickTime = 500, gMenuNow;

// No uint32 is greater, so with the repeat time set to this the repeat test in InputPollKey cannot
// pass.
static const uint32_t kNever = 0xFFFFFFFFu;

// The library's own mouse.
static int32_t sMx, sMy, sBoundW = 640, sBoundH = 480, sButtons, sWheel;
static int32_t sThreshold = 100, sDivisor = 1;
static int     sUsers, sKeyEventsOn;

// Menu key state.
static InputEvent sHeld;
// sHeldFlag says that sHeld is an event not yet delivered; sReleasedFlag says that no key is down,
// so there is nothing to repeat.
static int        sHeldFlag, sReleasedFlag = 1;
static int32_t    sMenuCurX, sMenuCurY, sMenuPrevX, sMenuPrevY;

uint32_t InputEventTime(uint32_t tick)
{
    return tick - gClock.startTick;
}

// ---- Rings ----

static int RingFull(const InputRing* r) { return (r->head + 1) % INPUT_RING == r->tail; }

// A full ring drops the new event and keeps the older ones. One entry stays unused, so that head
// == tail can only mean empty.
static void RingAdd(InputRing* r, const InputEvent& e)
{
    if (RingFull(r)) return;
    r->ev[r->head] = e;
    r->head = (r->head + 1) % INPUT_RING;
}

static int RingPop(InputRing* r, InputEvent* out)
{
    if (r->head == r->tail) return 0;
    if (out) *out = r->ev[r->tail];
    r->tail = (r->tail + 1) % INPUT_RING;
    return 1;
}

// INPUT_RING is added for a head that has wrapped: head 2 and tail INPUT_RING - 3 give 5.
int InputRingCount(const InputRing* r) { return (r->head - r->tail + INPUT_RING) % INPUT_RING; }
int KeyEventsEmpty()   { return gKeyEventRing.head == gKeyEventRing.tail; }
int MouseEventsEmpty() { return gMouseEventRing.head == gMouseEventRing.tail; }
void KeyEventPop(InputEvent* out)   { RingPop(&gKeyEventRing, out); }
void MouseEventPop(InputEvent* out) { RingPop(&gMouseEventRing, out); }

// ---- Library ----

int InputCreate() { sUsers++; return 0; }
void InputRelease() { if (sUsers > 0) sUsers--; }

static void KeyAdd(int scan, int extended, int down, uint32_t time)
{
    scan &= 0x7F;
    // Bits 1 and 2 mean held now, for the plain and the extended key of a scan code. A press also
    // sets 4 or 8, which the release leaves set, so test with 3 for keys that are down.
    if (down) gKeyState[scan] |= extended ? 10 : 5;
    else      gKeyState[scan] &= uint8_t(extended ? ~2 : ~1);
    if (!sKeyEventsOn) return;
    InputEvent e{};
    e.w[0] = scan;
    e.w[1] = (down ? KEV_DOWN : KEV_UP) | (extended ? KEV_EXTENDED : 0);
    e.w[8] = int32_t(time);
    RingAdd(&gKeyEventRing, e);
}

// Clears the state and drops waiting events, so nothing pressed earlier carries over. It returns 1
// even when the device could not be created.
int KeyboardStart()
{
    sKeyEventsOn = 1;
    memset(gKeyState, 0, sizeof gKeyState);
    gKeyEventRing.head = gKeyEventRing.tail = 0;
    if (PlatKeyboardCreate() == 0) InputCreate();
    return 1;
}

void KeyboardStop()
{
    if (!PlatKeyboardExists()) return;
    PlatKeyboardDestroy();
    InputRelease();
}

int MouseStart(int width, int height)
{
    // Bounds of at least 1 keep the clamping range 0 to bound - 1 from turning upside down.
    sBoundW = width > 0 ? width : 1;
    sBoundH = height > 0 ? height : 1;
    sMx = width / 2;
    sMy = height / 2;
    sThreshold = 100;
    sDivisor = 1;
    sWheel = 0;
    sButtons = 0;
    if (PlatMouseCreate(PlatDisplayIsFullScreen()) == 0) InputCreate();
    return 0;
}

void MouseStop()
{
    if (!PlatMouseExists()) return;
    PlatMouseDestroy();
    InputRelease();
}

void MouseSetSpeed(int threshold, int divisor)
{
    sThreshold = threshold;
    sDivisor = divisor > 0 ? divisor : 1;
}

static int Clamp(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

void CursorWarp(int x, int y)
{
    // The library follows the system pointer, so a held pointer stays where it was put.
    sMx = Clamp(x, 0, sBoundW - 1);
    sMy = Clamp(y, 0, sBoundH - 1);
    PlatMouseWarp(sMx, sMy);
}

static void DiMouseReadBuffered()
{
    PlatMouseItem items[PLAT_MOUSE_BUFFER];
    int n = PlatMouseRead(items, PLAT_MOUSE_BUFFER);
    for (int i = 0; i < n; i++) {
        // Both mouse paths fill w alike: 0 buttons, 1 kind, 2 and 3 movement, 4 wheel step, 5 and
        // 6 position, 7 wheel total, 8 time. Here each axis item makes its own event, so a
        // diagonal move gives two.
        InputEvent e{};
        e.w[8] = int32_t(InputEventTime(items[i].time));
        int d;
        switch (items[i].what) {
        case PLAT_MOUSE_X:
        case PLAT_MOUSE_Y:
            d = items[i].data / sDivisor;
            // Fast movement counts double: with divisor 1 and threshold 100 a step of 120 becomes
            // 240, while 100 stays 100. The event keeps this step even where the position is
            // clamped.
            if (d > sThreshold || d < -sThreshold) d *= 2;
            if (items[i].what == PLAT_MOUSE_X) { sMx = Clamp(sMx + d, 0, sBoundW - 1); e.w[2] = d; }
            else                               { sMy = Clamp(sMy + d, 0, sBoundH - 1); e.w[3] = d; }
            e.w[1] = MEV_MOVED;
            break;
        case PLAT_MOUSE_WHEEL:
            e.w[4] = items[i].data;
            sWheel += items[i].data;
            e.w[1] = MEV_MOVED;
            break;
        case PLAT_MOUSE_BUTTON0:
            if (items[i].data) { e.w[1] = MEV_LDOWN; sButtons |= 1; }
            else               { e.w[1] = MEV_LUP;   sButtons &= ~1; }
            break;
        case PLAT_MOUSE_BUTTON1:
            if (items[i].data) { e.w[1] = MEV_RDOWN; sButtons |= 2; }
            else               { e.w[1] = MEV_RUP;   sButtons &= ~2; }
            break;
        default: break;
        }
        e.w[0] = sButtons;
        e.w[5] = sMx;
        e.w[6] = sMy;
        e.w[7] = sWheel;
        RingAdd(&gMouseEventRing, e);
    }
}

static void MouseFromMessage(const PlatMsg* m)
{
    int kind;
    switch (m->message) {
    case WM_MOUSEMOVE:   kind = MEV_MOVED; break;
    case WM_LBUTTONDOWN: kind = MEV_LDOWN; break;
    case WM_LBUTTONUP:   kind = MEV_LUP;   break;
    case WM_RBUTTONDOWN: kind = MEV_RDOWN; break;
    case WM_RBUTTONUP:   kind = MEV_RUP;   break;
    case WM_MOUSEWHEEL:  kind = MEV_MOVED; break;
    default: return;
    }
    // Positions are 16-bit words, negative left of and above the client area while the mouse
    // is captured; they are clamped to the screen like the device's.
    int x = Clamp(int16_t(uint32_t(m->lParam) & 0xFFFF), 0, sBoundW - 1);
    int y = Clamp(int16_t((uint32_t(m->lParam) >> 16) & 0xFFFF), 0, sBoundH - 1);
    InputEvent e{};
    if (kind == MEV_LDOWN) sButtons |= 1;
    if (kind == MEV_LUP)   sButtons &= ~1;
    if (kind == MEV_RDOWN) sButtons |= 2;
    if (kind == MEV_RUP)   sButtons &= ~2;
    if (m->message == WM_MOUSEWHEEL) {
        // The step is the signed high word: 0xFF88 becomes -120.
        e.w[4] = int16_t(uint16_t(m->wParam >> 16));
        sWheel += e.w[4];
    }
    // A button message at a new position carries MEV_MOVED as well; InputPollMouse tests the
    // button bits first, so it still counts as a click.
    if (x != sMx || y != sMy) {
        kind |= MEV_MOVED;
        e.w[2] = x - sMx;
        e.w[3] = y - sMy;
        sMx = x;
        sMy = y;
    }
    e.w[0] = sButtons;
    e.w[1] = kind;
    e.w[5] = sMx;
    e.w[6] = sMy;
    e.w[7] = sWheel;
    e.w[8] = int32_t(InputEventTime(m->time));
    RingAdd(&gMouseEventRing, e);
}

static void KeyboardPoll()
{
    PlatKeyItem it;
    while (PlatKeyboardRead(&it))
        KeyAdd(it.code & 0x7F, it.code & 0x80, it.down, InputEventTime(it.time));
}

void InputOnMessage(const PlatMsg* m)
{
    if (!m) return;
    // Mouse and keyboard choose their source separately. With a device, any message serves as the
    // moment to read its buffer.
    if (PlatMouseExists()) DiMouseReadBuffered();
    else MouseFromMessage(m);
    if (PlatKeyboardExists()) { KeyboardPoll(); return; }
    switch (m->message) {
    case WM_KEYDOWN: case WM_SYSKEYDOWN: case WM_KEYUP: case WM_SYSKEYUP: {
        uint32_t lp = uint32_t(m->lParam);
        bool down = m->message == WM_KEYDOWN || m->message == WM_SYSKEYDOWN;
        // In a key message's lParam the scan code starts at bit 16 and bit 24 marks an extended
        // key.
        KeyAdd((lp >> 16) & 0x7F, (lp >> 24) & 1, down, InputEventTime(m->time));
        break;
    }
    default: break;
    }
}

// ---- Characters ----

struct CharRow { char normal, shifted; };
// Indexed by scan code; 0 where a key gives no character.
static const CharRow kScanChars[58] = {
    {0, 0},       {27, 27},     {'1', '!'},   {'2', '@'},   {'3', '#'},   {'4', '$'},    //  0.. 5
    {'5', '%'},   {'6', '^'},   {'7', '&'},   {'8', '*'},   {'9', '('},   {'0', ')'},    //  6..11
    {'-', '_'},   {'=', '+'},   {0, 0},       {0, 0},       {'q', 'Q'},   {'w', 'W'},    // 12..17
    {'e', 'E'},   {'r', 'R'},   {'t', 'T'},   {'y', 'Y'},   {'u', 'U'},   {'i', 'I'},    // 18..23
    {'o', 'O'},   {'p', 'P'},   {'[', '['},   {']', ']'},   {10, 10},     {0, 0},        // 24..29
    {'a', 'A'},   {'s', 'S'},   {'d', 'D'},   {'f', 'F'},   {'g', 'G'},   {'h', 'H'},    // 30..35
    {'j', 'J'},   {'k', 'K'},   {'l', 'L'},   {';', ':'},   {'\'', '"'},  {'`', '~'},    // 36..41
    {0, 0},       {'\\', '|'},  {'z', 'Z'},   {'x', 'X'},   {'c', 'C'},   {'v', 'V'},    // 42..47
    {'b', 'B'},   {'n', 'N'},   {'m', 'M'},   {',', '<'},   {'.', '>'},   {'/', '?'},    // 48..53
    {0, 0},       {'*', '*'},   {0, 0},       {' ', ' '},                                // 54..57
};

int KeyScanToChar(int scan, int shifted)
{
    if (scan < 0 || scan >= 58) return 0;
    return uint8_t(shifted ? kScanChars[scan].shifted : kScanChars[scan].normal);
}

// With an empty ring out is left as it was.
void KeyEventToChar(InputEvent* out)
{
    if (KeyEventsEmpty()) return;
    KeyEventPop(out);
    int scan = out->w[0] & 0x7F;
    int ext = (out->w[1] & KEV_EXTENDED) != 0;
    // Shift (42, 54) and caps lock (58) count only while held, by the state at the time of reading
    // and not of the key press.
    int shifted = ((gKeyState[54] | gKeyState[42] | gKeyState[58]) & 3) != 0;
    // A negative result falls back to the fixed table; 0 is accepted as it is.
    int c = PlatKeyChar(scan, ext, shifted);
    out->w[2] = c >= 0 ? c : KeyScanToChar(scan, shifted);
}

// ---- Game-screen mouse ----

void MouseSetup(int width, int height)
{
    // MouseStart goes first, as CursorWarp clamps to the bounds it sets.
    MouseStart(width, height);
    MouseSetSpeed(100, 1);
    CursorWarp(width / 2, height / 2);
    gMouseX = gMouseScreenX = width / 2;
    gMouseY = gMouseScreenY = height / 2;
    gClipBottom = height;
}

// Buttons pressed and released again between two polls: held for the one frame, up at the next.
static int32_t sMouseReleaseNext;

void MousePoll()
{
    gMouseDX = gMouseDY = 0;
    gMousePrevX = gMouseX;
    gMousePrevY = gMouseY;
    // Start from the last unzoomed position, so a frame without events keeps the pointer.
    gMouseX = gMouseScreenX;
    gMouseY = gMouseScreenY;
    gMouseButtons &= ~sMouseReleaseNext;
    sMouseReleaseNext = 0;
    int32_t pressed = 0;
    InputEvent e{};
    while (!MouseEventsEmpty()) {
        MouseEventPop(&e);
        pressed |= e.w[0] & ~gMouseButtons;
        gMouseButtons = e.w[0];
        // In relative mode the pointer is put back after each event, and only the summed movement
        // is passed on.
        if (gMouseAbsoluteMode) { gMouseX = e.w[5]; gMouseY = e.w[6]; }
        else CursorWarp(gMouseX, gMouseY);
        gMouseDX += e.w[2];
        gMouseDY += e.w[3];
    }
    // The frames read the buttons' state, so a click shorter than a frame (a slow frame on a busy
    // machine) would otherwise never be seen.
    sMouseReleaseNext = pressed & ~gMouseButtons;
    gMouseButtons |= sMouseReleaseNext;
    gMenuMouseX = gMouseX;
    gMenuMouseY = gMouseY;
    ScreenZoomMouse();
}

int MouseButtons() { return gMouseButtons; }

// ---- Menu input ----

int InputPollKey()
{
    // With no new event but a key still down, control goes on to the repeat test below, where
    // sHeld still holds the last press.
    if (!sHeldFlag) {
        if (!KeyEventsEmpty()) {
            KeyEventToChar(&sHeld);
            sHeldFlag = 1;
            sReleasedFlag = 0;
        } else if (sReleasedFlag) {
            return 0;
        }
    }
    // Holds for a delivered press, whose time was set to kNever, and for a release later than a
    // repeat still due. Such a release stays in sHeld until the repeats before it are given out.
    if (uint32_t(sHeld.w[8]) > gMenuKeyRepeatAt) {
        if (gMenuNow < gMenuKeyRepeatAt) return 0;
        gMenuKeyRepeatAt += 150;
        gMenuEvent = 1;
        return 1;
    }
    sHeldFlag = 0;
    gMenuKeyChar = sHeld.w[2];
    // The menus read extended keys with bit 7 set (Home 199 ... Del 211).
    gMenuKeyScan = (sHeld.w[0] & 0x7F) | ((sHeld.w[1] & KEV_EXTENDED) ? 0x80 : 0);
    if (sHeld.w[1] & KEV_DOWN) {
        gMenuEvent = 1;
        // A key pressed at 1000 first repeats at 1400, then at 1550 and 1700.
        gMenuKeyRepeatAt = uint32_t(sHeld.w[8]) + 400;
        sHeld.w[8] = int32_t(kNever);
    } else {
        gMenuEvent = 2;
        sReleasedFlag = 1;
        gMenuKeyRepeatAt = kNever;
    }
    return 1;
}

int InputPollMouse()
{
    if (MouseEventsEmpty()) return 0;
    InputEvent e{};
    MouseEventPop(&e);
    gMouseX = gMenuMouseX = sMenuCurX = e.w[5];
    gMouseY = gMenuMouseY = sMenuCurY = e.w[6];
    gMouseScreenX = gMouseX;
    gMouseScreenY = gMouseY;
    uint32_t t = uint32_t(e.w[8]);
    int k = e.w[1];
    if (k & MEV_LUP) {
        // A second release less than gMenuDoubleClickTime after the first is a double click, if
        // the pointer is where the previous polled event, of whatever kind, left it.
        if (t - gMenuClickTime < gMenuDoubleClickTime && sMenuCurX == sMenuPrevX &&
            sMenuCurY == sMenuPrevY) {
            gMenuEvent = 8;
            // Moves the click time back by the whole interval, so a quick third click counts as a
            // single one.
            gMenuClickTime = t - gMenuDoubleClickTime;
        } else {
            gMenuEvent = 4;
            gMenuClickTime = t;
        }
    } else if (k & MEV_LDOWN) gMenuEvent = 3;
    else if (k & MEV_RUP)     gMenuEvent = 6;
    else if (k & MEV_RDOWN)   gMenuEvent = 5;
    else                      gMenuEvent = 7;
    sMenuPrevX = sMenuCurX;
    sMenuPrevY = sMenuCurY;
    return 1;
}

void InputFlush()
{
    // Draining through InputPollMouse keeps the pointer at its last reported position, though
    // gMenuEvent is overwritten on the way.
    while (InputPollMouse()) {}
    InputEvent e{};
    while (!KeyEventsEmpty()) KeyEventToChar(&e);
    // Forgets the key that was down, so it does not repeat until a new press arrives.
    sReleasedFlag = 1;
    sHeldFlag = 0;
    gMenuKeyRepeatAt = kNever;
}
