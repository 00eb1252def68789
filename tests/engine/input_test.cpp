/*
 * Drives keyboard and mouse input from both ends and checks what the game reads. Window messages
 * go through InputOnMessage, while the device path queues key and motion data that the next
 * message of any kind brings in. Both fill the same two event rings, which are then emptied by
 * direct pops, by the menu polls or by MousePoll once a frame. Rings, key states, button states
 * and the menu clock are globals, so the fixture resets the input state before each test and the
 * order of sending, pumping and polling matters.
 */
#include <gtest/gtest.h>
#include "engine/clock.h"
#include "engine/effects.h"
#include "engine/input.h"
#include "platform/plat.h"
#include "engine/tiles.h"
#include "platform/plat_input.h"
#include "platform/plat_local.h"
#include <SDL.h>
#include <vector>

namespace {

// SDL scan codes (USB usage numbers) of the keys used here.
enum { SDL_A = 4, SDL_RETURN = 40, SDL_HOME = 74, SDL_DELETE = 76, SDL_RIGHT = 79, SDL_UP = 82,
       SDL_KP_DIVIDE = 84, SDL_KP_ENTER = 88, SDL_KP_8 = 96, SDL_LSHIFT = 225, SDL_RCTRL = 228,
       SDL_RALT = 230 };

// Packs lParam as Windows does: repeat count 1 in the low word, the scan code from bit 16 and the
// extended flag in bit 24. Extended 72 gives 0x1480001. wParam stays 0, so these tests depend on
// the scan code and not on a virtual key.
PlatMsg KeyMsg(uint32_t msg, int scan, int extended, uint32_t time)
{
    return PlatMsg{msg, 0, intptr_t(1 | scan << 16 | extended << 24), time};
}

void Drain()
{
    InputEvent e;
    while (!KeyEventsEmpty()) KeyEventPop(&e);
    while (!MouseEventsEmpty()) MouseEventPop(&e);
}

struct Input : ::testing::Test {
    void SetUp() override {
        gClock.startTick = 0;
        // Must come before KeyboardStart and MouseStart: without devices, input arrives through
        // window messages, which is the path most tests feed by hand.
        PlatInputDevicesAllowed(0);
        KeyboardStart();
        MouseStart(640, 480);
        Drain();
        InputFlush();
        gMenuNow = 0;
        gMouseAbsoluteMode = 1;
        TilesLayout(640, 480);
    }
    void TearDown() override {
        KeyboardStop();
        MouseStop();
        PlatInputDevicesAllowed(1);
    }
};

}  // namespace

TEST_F(Input, ExtendedKeysMapToSet1CodesWithTheirFlag)
{
    // Main Enter and keypad Enter share code 28, as keypad 8 and the up arrow share 72; only the
    // 0x100 flag tells them apart.
    struct Row { int sdl, set1, ext; } rows[] = {
        {SDL_A, 30, 0}, {SDL_RETURN, 28, 0}, {SDL_KP_ENTER, 28, 1}, {SDL_UP, 72, 1},
        {SDL_KP_8, 72, 0}, {SDL_HOME, 71, 1}, {SDL_DELETE, 83, 1}, {SDL_KP_DIVIDE, 53, 1},
        {SDL_RCTRL, 29, 1}, {SDL_RALT, 56, 1}, {SDL_LSHIFT, 42, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(PlatScanFromSdl(r.sdl), r.set1 | (r.ext ? 0x100 : 0)) << r.sdl;
    EXPECT_EQ(PlatScanFromSdl(0), -1);
}

TEST_F(Input, MessagePathKeysStateAndMenuScanCodes)
{
    PlatMsg down = KeyMsg(WM_KEYDOWN, 72, 1, 100), up = KeyMsg(WM_KEYUP, 72, 1, 150);
    InputOnMessage(&down);
    // One state byte serves both keys that share a scan code. The extended key uses 2 while down
    // and 8 as a mark that outlives the release, so 10 falls to 8. The plain key uses 1 and 4,
    // which is why pressing keypad 8 adds 5 and leaves the arrow's mark alone.
    EXPECT_EQ(gKeyState[72], 10);
    InputOnMessage(&up);
    EXPECT_EQ(gKeyState[72], 8);
    PlatMsg pad = KeyMsg(WM_KEYDOWN, 72, 0, 160);
    InputOnMessage(&pad);
    EXPECT_EQ(gKeyState[72], 8 | 5);
    InputEvent e{};
    KeyEventPop(&e);
    EXPECT_EQ(e.w[0], 72);
    // An extended press carries 0x300 and its release 0x280: 0x200 is common to both, 0x100 marks
    // the press and 0x80 the release.
    EXPECT_EQ(e.w[1], 0x300);
    EXPECT_EQ(e.w[8], 100);
    KeyEventPop(&e);
    EXPECT_EQ(e.w[1], 0x280);
    // The menus read extended keys with bit 7 set; the keypad 8 stays 72.
    ASSERT_EQ(InputPollKey(), 1);
    EXPECT_EQ(gMenuEvent, 1);
    EXPECT_EQ(gMenuKeyScan, 72);
    Drain();
    InputFlush();
    const int sdlKeys[] = {SDL_HOME, SDL_UP, SDL_RIGHT, SDL_DELETE};
    // Home is 71, and 71 + 128 = 199; the other three follow the same sum.
    const int menuScan[] = {199, 200, 205, 211};
    for (int i = 0; i < 4; i++) {
        int code = PlatScanFromSdl(sdlKeys[i]);
        PlatMsg m = KeyMsg(WM_KEYDOWN, code & 0x7F, code >> 8, 200 + i);
        InputOnMessage(&m);
        ASSERT_EQ(InputPollKey(), 1);
        EXPECT_EQ(gMenuKeyScan, menuScan[i]);
        PlatMsg u = KeyMsg(WM_KEYUP, code & 0x7F, code >> 8, 200 + i);
        InputOnMessage(&u);
        ASSERT_EQ(InputPollKey(), 1);
        EXPECT_EQ(gMenuEvent, 2);
    }
}

TEST_F(Input, DevicePathFeedsTheSameEvents)
{
    PlatInputDevicesAllowed(1);
    KeyboardStart();
    MouseStop();
    MouseStart(640, 480);
    ASSERT_TRUE(PlatKeyboardExists());
    ASSERT_FALSE(PlatMouseExists()) << "a window keeps the system pointer: no mouse device";
    ASSERT_EQ(PlatMouseCreate(1), 0);   // the full-screen shape
    ASSERT_TRUE(PlatMouseExists());
    PlatInputKey(SDL_RCTRL, 1, 0);
    PlatInputKey(SDL_A, 1, 0);
    PlatInputKey(SDL_A, 1, 1);   // auto-repeat: another press
    PlatInputKey(SDL_A, 0, 0);
    // The message itself means nothing; passing any message to InputOnMessage is what moves the
    // waiting device data into the rings.
    PlatMsg any{WM_NULL, 0, 0, 0};
    InputOnMessage(&any);
    ASSERT_EQ(InputRingCount(&gKeyEventRing), 4);
    InputEvent e{};
    KeyEventPop(&e);
    EXPECT_EQ(e.w[0], 29);
    EXPECT_EQ(e.w[1], 0x300);
    EXPECT_EQ(gKeyState[29], 10);
    // KeyEventToChar takes the next event off the ring itself, here the first press of A, and adds
    // the character in w[2].
    KeyEventToChar(&e);
    EXPECT_EQ(e.w[0], 30);
    EXPECT_EQ(e.w[2], 'a');
    // Motion: 150 with threshold 100 moves 300; 100 moves 100; clamped to the screen.
    PlatInputMouseMove(0, 0, 150, 0);
    PlatInputMouseMove(0, 0, 0, 100);
    PlatInputMouseMove(0, 0, -5000, 0);
    PlatInputMouseButton(0, 1, 0, 0);
    PlatInputMouseWheel(-1);
    InputOnMessage(&any);
    // Moves are not merged: three motions, a press and a wheel step make five events. Words 2 and
    // 3 hold the motion, 4 the wheel, 5 and 6 the position. The pointer starts at the centre, so x
    // goes 320 + 300 = 620 and y 240 + 100 = 340, and one wheel step down is -120.
    ASSERT_EQ(InputRingCount(&gMouseEventRing), 5);
    MouseEventPop(&e);
    EXPECT_EQ(e.w[2], 300);
    EXPECT_EQ(e.w[5], 320 + 300);
    MouseEventPop(&e);
    EXPECT_EQ(e.w[3], 100);
    EXPECT_EQ(e.w[6], 340);
    MouseEventPop(&e);
    EXPECT_EQ(e.w[5], 0);
    MouseEventPop(&e);
    EXPECT_EQ(e.w[1], MEV_LDOWN);
    EXPECT_EQ(e.w[0], 1);
    MouseEventPop(&e);
    EXPECT_EQ(e.w[4], -120);
    EXPECT_EQ(e.w[7], -120);
}

// In a window the game's pointer is the system pointer: whatever jumps it makes, a press lands
// where the system pointer is, with no doubling of long moves to set the two apart.
TEST_F(Input, AWindowedPointerLandsWhereTheSystemPointerIs)
{
    PlatInputDevicesAllowed(1);
    MouseStop();
    MouseStart(640, 480);
    ASSERT_FALSE(PlatMouseExists());
    PlatMsg m;
    while (PlatPeekMessage(&m)) {}
    auto motion = [](int x, int y, int xrel, int yrel) {
        SDL_Event ev{};
        ev.type = SDL_MOUSEMOTION;
        ev.motion.x = x;
        ev.motion.y = y;
        ev.motion.xrel = xrel;
        ev.motion.yrel = yrel;
        PlatInputOnEvent(&ev);
    };
    // Several of these jumps exceed 100 pixels, the distance beyond which the device path doubles
    // a move. Going from x = 310 to 567 is 257, which doubling would turn into 514 and clamp at
    // the right edge.
    struct { int x, y; } path[] = {{0, 0}, {310, 111}, {567, 326}, {20, 460}, {639, 0}, {567, 326}};
    int px = 320, py = 240;
    for (const auto& p : path) {
        motion(p.x, p.y, p.x - px, p.y - py);
        px = p.x;
        py = p.y;
        while (PlatPeekMessage(&m)) InputOnMessage(&m);
        // Pumping the messages only queues events; gMouseX and gMouseY follow once MousePoll has
        // consumed them. That also leaves the ring empty, so the first event popped after the
        // press below is the press.
        MousePoll();
        EXPECT_EQ(gMouseX, p.x);
        EXPECT_EQ(gMouseY, p.y);
    }
    SDL_Event press{};
    press.type = SDL_MOUSEBUTTONDOWN;
    press.button.button = SDL_BUTTON_LEFT;
    press.button.state = SDL_PRESSED;
    press.button.x = 567;
    press.button.y = 326;
    PlatInputOnEvent(&press);
    while (PlatPeekMessage(&m)) InputOnMessage(&m);
    InputEvent e{};
    ASSERT_FALSE(MouseEventsEmpty());
    MouseEventPop(&e);
    EXPECT_EQ(e.w[1], MEV_LDOWN);
    EXPECT_EQ(e.w[5], 567);
    EXPECT_EQ(e.w[6], 326);
}

TEST_F(Input, RingsHold127AndDropTheRest)
{
    // 130 events go to each ring without a pop. The x position changes with each move, and the key
    // is pressed again without a release, so neither ring can fall short for lack of distinct
    // input.
    for (int i = 0; i < 130; i++) {
        PlatMsg m{WM_MOUSEMOVE, 0, intptr_t((i % 600) | 5 << 16), uint32_t(i)};
        InputOnMessage(&m);
        PlatMsg k = KeyMsg(WM_KEYDOWN, 30, 0, i);
        InputOnMessage(&k);
    }
    EXPECT_EQ(InputRingCount(&gMouseEventRing), 127);
    EXPECT_EQ(InputRingCount(&gKeyEventRing), 127);
    // Positions off the client area are clamped to the nearest edge: past the right and
    // bottom edges, and left of and above it (words 65535-style, that is negative).
    Drain();
    // The low word is x and the high word y, both read as signed 16-bit values. 0xFFFB is -5 and
    // lands on 0, and 0x8000 is -32768, the most negative y possible.
    struct { uint32_t word; int x, y; } cases[] = {
        {700u | 500u << 16, 639, 479},
        {0xFFFFu | 0xFFF0u << 16, 0, 0},
        {0xFFFBu | 200u << 16, 0, 200},
        {320u | 0x8000u << 16, 320, 0},
    };
    for (auto& c : cases) {
        PlatMsg off{WM_MOUSEMOVE, 0, intptr_t(c.word), 0};
        InputOnMessage(&off);
        InputEvent e{};
        MouseEventPop(&e);
        EXPECT_EQ(e.w[5], c.x) << std::hex << c.word;
        EXPECT_EQ(e.w[6], c.y) << std::hex << c.word;
    }
}

TEST_F(Input, DoubleClickThenPlainClick)
{
    // Sends one message and polls once, so gMenuEvent always describes the message just sent. The
    // codes are 7 for a move, 3 and 4 for left down and up, 5 and 6 for the right button, and 8
    // for a double click.
    auto send = [](uint32_t msg, uint32_t t) {
        PlatMsg m{msg, 0, intptr_t(100 | 100 << 16), t};
        InputOnMessage(&m);
        return InputPollMouse();
    };
    ASSERT_EQ(send(WM_MOUSEMOVE, 0), 1);
    EXPECT_EQ(gMenuEvent, 7);
    send(WM_LBUTTONDOWN, 1000);
    EXPECT_EQ(gMenuEvent, 3);
    send(WM_LBUTTONUP, 1000);
    EXPECT_EQ(gMenuEvent, 4);
    send(WM_LBUTTONDOWN, 1390);
    send(WM_LBUTTONUP, 1400);
    EXPECT_EQ(gMenuEvent, 8);
    // The releases at 1000 and 1400 made a double click. This one comes at 1800, again 400 later,
    // yet gives a plain release: a finished double click does not count as the first half of
    // another.
    send(WM_LBUTTONDOWN, 1790);
    send(WM_LBUTTONUP, 1800);
    EXPECT_EQ(gMenuEvent, 4);
    send(WM_RBUTTONDOWN, 1900);
    EXPECT_EQ(gMenuEvent, 5);
    send(WM_RBUTTONUP, 1900);
    EXPECT_EQ(gMenuEvent, 6);
}

TEST_F(Input, HeldKeyRepeatsAfter400ThenEvery150)
{
    PlatMsg down = KeyMsg(WM_KEYDOWN, 30, 0, 0);
    InputOnMessage(&down);
    std::vector<int> at;
    // The menu clock is moved by hand in steps of 10, so the repeat times come out exactly: the
    // press at 0, the first repeat at 400, then 550, 700 and so on.
    for (gMenuNow = 0; gMenuNow <= 1000; gMenuNow += 10)
        while (InputPollKey()) at.push_back(int(gMenuNow));
    std::vector<int> want = {0, 400, 550, 700, 850, 1000};
    EXPECT_EQ(at, want);
    PlatMsg up = KeyMsg(WM_KEYUP, 30, 0, 1005);
    InputOnMessage(&up);
    gMenuNow = 1010;
    // The next repeat would be due at 1150. The release is reported once, and the second poll
    // finds nothing left to repeat.
    ASSERT_EQ(InputPollKey(), 1);
    EXPECT_EQ(gMenuEvent, 2);
    EXPECT_EQ(InputPollKey(), 0);
}

TEST_F(Input, CharactersFromTheBuiltInTableAndShift)
{
    EXPECT_EQ(KeyScanToChar(28, 0), 10);
    EXPECT_EQ(KeyScanToChar(2, 1), '!');
    EXPECT_EQ(KeyScanToChar(3, 1), '@');
    EXPECT_EQ(KeyScanToChar(43, 1), '|');
    EXPECT_EQ(KeyScanToChar(14, 0), 0);
    PlatMsg shift = KeyMsg(WM_KEYDOWN, 42, 0, 0), q = KeyMsg(WM_KEYDOWN, 16, 0, 0);
    InputOnMessage(&shift);
    InputOnMessage(&q);
    InputEvent e{};
    // Shift is an event of its own, so the first call consumes it and the second one returns the
    // Q.
    KeyEventToChar(&e);
    KeyEventToChar(&e);
    EXPECT_EQ(e.w[2], 'Q');
    PlatMsg ent = KeyMsg(WM_KEYDOWN, 28, 1, 0);
    InputOnMessage(&ent);
    KeyEventToChar(&e);
    EXPECT_EQ(e.w[2], 10);   // both Enter keys give 10
}

TEST_F(Input, HeldPointerSumsMotion)
{
    gMouseScreenX = 200;
    gMouseScreenY = 100;
    gMouseAbsoluteMode = 0;
    // Sets the position from which the first motion is measured. The moves then go to 210, 220 and
    // 230, each measured from the one before, giving 10 + 10 + 10 = 30. Measured from the warp
    // point each time they would add up to 60. In this mode gMouseX itself must not move.
    CursorWarp(200, 100);
    for (int i = 1; i <= 3; i++) {
        PlatMsg m{WM_MOUSEMOVE, 0, intptr_t((200 + 10 * i) | (100 + i) << 16), 0};
        InputOnMessage(&m);
    }
    MousePoll();
    EXPECT_EQ(gMouseX, 200);
    EXPECT_EQ(gMouseY, 100);
    EXPECT_EQ(gMouseDX, 30);
    gMouseAbsoluteMode = 1;
    PlatMsg m{WM_MOUSEMOVE, 0, intptr_t(250 | 120 << 16), 0};
    InputOnMessage(&m);
    MousePoll();
    EXPECT_EQ(gMouseX, 250);
    // A frame without events keeps the pointer where it is.
    MousePoll();
    EXPECT_EQ(gMouseX, 250);
    EXPECT_EQ(gMouseY, 120);
    // A frame without events also brings the previous position up to the current one, so no motion
    // is left over between the two.
    EXPECT_EQ(gMousePrevX, 250);
}

// The frames read the buttons' state once each: a press and its release between two frames
// still show as one frame held, a press held over frames is not cut short, and a button that
// stays down while the other clicks stays down.
TEST_F(Input, AClickBetweenTwoFramesIsHeldForOneFrame)
{
    // wParam is 0 even for presses, so the held buttons must be worked out from the kinds of
    // message. Left counts as 1 and right as 2.
    auto send = [](uint32_t msg) {
        PlatMsg m{msg, 0, intptr_t(100 | 80 << 16), 0};
        InputOnMessage(&m);
    };
    MousePoll();
    ASSERT_EQ(MouseButtons(), 0);
    send(WM_LBUTTONDOWN);
    send(WM_LBUTTONUP);
    MousePoll();
    EXPECT_EQ(MouseButtons(), 1) << "the click is seen";
    EXPECT_EQ(gMouseX, 100);
    MousePoll();
    EXPECT_EQ(MouseButtons(), 0) << "and released at the next frame";
    MousePoll();
    EXPECT_EQ(MouseButtons(), 0);

    send(WM_RBUTTONDOWN);
    MousePoll();
    EXPECT_EQ(MouseButtons(), 2);
    MousePoll();
    EXPECT_EQ(MouseButtons(), 2) << "a held press stays";
    send(WM_LBUTTONDOWN);
    send(WM_LBUTTONUP);
    MousePoll();
    // 2 for the held right button plus 1 for the click, which came and went since the last poll.
    // Only the left bit may drop at the next one.
    EXPECT_EQ(MouseButtons(), 3);
    MousePoll();
    EXPECT_EQ(MouseButtons(), 2) << "the left click ends, the right button is still down";
    send(WM_RBUTTONUP);
    MousePoll();
    EXPECT_EQ(MouseButtons(), 0) << "a release of a press seen earlier is not delayed";
}

TEST_F(Input, PostedWindowMessagesFeedTheMessagePath)
{
    PlatMsg m;
    // Messages left from earlier would upset the count of seven expected below.
    while (PlatPeekMessage(&m)) {}
    PlatInputKey(SDL_RIGHT, 1, 0);
    PlatInputKey(SDL_RIGHT, 1, 1);
    PlatInputKey(SDL_RALT, 1, 0);
    PlatInputKey(SDL_A, 1, 0);         // with Alt held: a system key
    PlatInputMouseMove(300, 200, 0, 0);
    PlatInputMouseButton(1, 1, 301, 202);
    PlatInputMouseWheel(2);
    std::vector<PlatMsg> got;
    while (PlatPeekMessage(&m))
        if (m.message != WM_PAINT) got.push_back(m);
    ASSERT_EQ(got.size(), 7u);
    EXPECT_EQ(got[0].message, WM_KEYDOWN);
    EXPECT_EQ((got[0].lParam >> 16) & 0xFF, 77);
    EXPECT_EQ((got[0].lParam >> 24) & 1, 1);
    // Bit 30 tells whether the key was already down, so it is 0 for the first press and 1 for the
    // repeat.
    EXPECT_EQ((got[0].lParam >> 30) & 1, 0);
    EXPECT_EQ((got[1].lParam >> 30) & 1, 1);   // the repeat had the key down before
    EXPECT_EQ(got[3].message, WM_SYSKEYDOWN);
    EXPECT_EQ(got[5].message, WM_RBUTTONDOWN);
    EXPECT_EQ(got[6].message, WM_MOUSEWHEEL);
    // The wheel distance is the signed high word of wParam, 120 per step, so two steps give 240.
    EXPECT_EQ(int16_t(got[6].wParam >> 16), 240);
    for (const PlatMsg& g : got) InputOnMessage(&g);
    InputEvent e{};
    KeyEventPop(&e);
    EXPECT_EQ(e.w[0], 77);
    EXPECT_EQ(e.w[1], 0x300);
    KeyEventPop(&e);
    EXPECT_EQ(e.w[1], 0x300);                  // the repeat is another press
    ASSERT_EQ(InputRingCount(&gMouseEventRing), 3);
    MouseEventPop(&e);
    EXPECT_EQ(e.w[5], 300);
    MouseEventPop(&e);
    // The press came at (301, 202) after a move to (300, 200), so this one event reports both the
    // button and a motion of 1 in x.
    EXPECT_EQ(e.w[1], MEV_RDOWN | MEV_MOVED);
    EXPECT_EQ(e.w[2], 1);
    EXPECT_EQ(e.w[0], 2);
    MouseEventPop(&e);
    EXPECT_EQ(e.w[4], 240);
    // Alt is tracked by the platform layer, which the fixture does not reset. Releasing it and
    // emptying the queue keeps later letters from arriving as system keys.
    PlatInputKey(SDL_RALT, 0, 0);
    while (PlatPeekMessage(&m)) {}
}
