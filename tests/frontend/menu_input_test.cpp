// The menu engine's hit test and key activation on a small screen of its own.
#include "engine/display.h"
#include "engine/input.h"
#include "frontend/frontend.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

// Drives the menu engine by hand: a three-item screen is put at the menu head, raw key events are
// queued in the input ring, and MenuHandleInput works through them. The outcome is read back from
// globals such as gMenuActivated and gMenuHoverItem, so each test must start with these and the
// ring cleared.
int Done() { return 1; }

MenuItem MakeItem(int x, int y, int w, int h, int key, uint8_t flagsA = 0, uint8_t flagsB = 0) {
    MenuItem it = {};
    it.action = Done;
    it.flagsA = flagsA;
    it.flagsB = flagsB;
    it.x = x;
    it.y = y;
    it.width = w;
    it.height = h;
    it.hotKey = key;
    it.maskIndex = 0;
    return it;
}

// Queues one event without looking at the reading end, so fewer than INPUT_RING may be pending.
// The extended flag tells the arrow keys from the keypad, which shares scan codes such as 0x48 and
// 0x50.
void PushKey(int scan, bool down, bool extended = false) {
    InputEvent e{};
    e.w[0] = scan;
    e.w[1] = (down ? KEV_DOWN : KEV_UP) | (extended ? KEV_EXTENDED : 0);
    gKeyEventRing.ev[gKeyEventRing.head] = e;
    gKeyEventRing.head = (gKeyEventRing.head + 1) % INPUT_RING;
}

struct MenuInputTest : ::testing::Test {
    MenuItem a = MakeItem(10, 100, 200, 30, 'g');
    MenuItem b = MakeItem(10, 140, 200, 30, 'q');
    MenuItem off = MakeItem(10, 180, 200, 30, 't', 0x40);   // disabled
    MenuItem* items[4] = {&a, &off, &b, nullptr};
    MenuScreen screen = {items, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};
    void SetUp() override {
        InputFlush();
        gMenuNow = 0;
        gMenuDisplayFlags = 0x01;
        gMenuPopup = nullptr;
        gMenuHead = &screen;
        // These may still point at items of the previous test's fixture, which is gone by now.
        gMenuActivated = gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
        MenuScreenCentre(&screen);
    }
    void TearDown() override {
        gMenuHead = nullptr;
        MemFreeMasks();
    }
    // Only forgets the pointers: the mask in use is a static array, not a heap block.
    static void MemFreeMasks() {
        for (int i = 0; i < MENU_HIT_MASKS; i++) gMenuHitMasks[i] = nullptr;
    }
};

}  // namespace

TEST_F(MenuInputTest, HitTestTakesTheFirstEnabledItemAndItsMask) {
    // A screen without decoration covers the display.
    EXPECT_EQ(screen.width, gScreenWidth);
    // Right and bottom edges lie outside: 10 + 200 = 210 already misses a.
    const struct { int x, y; MenuItem* want; } kCases[] = {
        {10, 100, &a}, {209, 129, &a}, {210, 110, nullptr}, {9, 110, nullptr},
        {50, 130, nullptr}, {50, 150, &b}, {50, 185, nullptr},   // the disabled item is not hit
    };
    for (const auto& c : kCases) EXPECT_EQ(MenuItemAt(&screen, c.x, c.y), c.want) << c.x << "," << c.y;
    // With a hit mask only its set bits count, even inside the rectangle.
    static uint8_t mask[200 * 30 / 8 + 1];
    memset(mask, 0, sizeof mask);
    // One bit per pixel, rows packed without padding, lowest bit first: pixel (3, 5) is bit 1003,
    // so byte 125, bit 3. On screen that is (13, 105), as a begins at (10, 100).
    mask[(5 * 200 + 3) / 8] |= uint8_t(1u << ((5 * 200 + 3) % 8));
    gMenuHitMasks[0] = mask;
    gMenuHitMaskWidth[0] = 200;
    gMenuHitMaskHeight[0] = 30;
    a.flagsB |= 0x01;
    EXPECT_EQ(MenuItemAt(&screen, 13, 105), &a);
    EXPECT_EQ(MenuItemAt(&screen, 14, 105), nullptr);
}

TEST_F(MenuInputTest, HotKeyActivatesOnReleaseAndDisabledKeysDoNothing) {
    PushKey(0x14, true);   // 't' of the disabled item
    PushKey(0x14, false);
    EXPECT_EQ(MenuHandleInput(), 0);
    EXPECT_EQ(gMenuActivated, nullptr);
    PushKey(0x10, true);   // 'q'
    EXPECT_EQ(MenuHandleInput(), 0);
    EXPECT_EQ(gMenuPressed, &b);
    PushKey(0x10, false);
    EXPECT_EQ(MenuHandleInput(), 1);
    EXPECT_EQ(gMenuActivated, &b);
}

TEST_F(MenuInputTest, ArrowsWalkTheEnabledItemsAndEnterTakesTheHighlighted) {
    // Nothing is highlighted at first, so the first Down lands on a and the second on b, all
    // within one MenuHandleInput call.
    PushKey(0x50, true, true);    // down: the topmost item
    PushKey(0x50, false, true);
    PushKey(0x50, true, true);    // down again: past the disabled one
    PushKey(0x50, false, true);
    EXPECT_EQ(MenuHandleInput(), 0);
    EXPECT_EQ(gMenuHoverItem, &b);
    PushKey(0x48, true, true);    // up
    PushKey(0x48, false, true);
    PushKey(0x1C, true);          // Enter
    PushKey(0x1C, false);
    EXPECT_EQ(MenuHandleInput(), 1);
    EXPECT_EQ(gMenuActivated, &a);
}

TEST_F(MenuInputTest, HotKeyOfALabelIsTheLetterAfterTheAmpersand) {
    EXPECT_EQ(MenuHotkeyOf(u"&Quit"), 'q');
    EXPECT_EQ(MenuHotkeyOf(u"New &Game"), 'g');
    EXPECT_EQ(MenuHotkeyOf(u"Credits"), 0);
    EXPECT_EQ(MenuHotkeyOf(u"Tail&"), 0);
}
