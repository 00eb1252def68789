// The menu engine's layout and input, its widgets, text tools and services, on small screens
// and pixel buffers of their own and a hand-driven clock.
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/input.h"
#include "frontend/frontend.h"
#include "frontend/menu_services.h"
#include "frontend/menu_widgets.h"
#include "frontend/menu_startup.h"
#include "defs/anims.h"
#include "engine/textlayout.h"
#include <cstring>
#include <string>
#include <vector>
#include <gtest/gtest.h>

namespace {

uint32_t gTick;
uint32_t Tick() { return gTick; }

int gCalls;
int Count() { gCalls++; return 1; }

void PushKey(int scan, bool down, bool extended = false) {
    InputEvent e{};
    e.w[0] = scan;
    e.w[1] = (down ? KEV_DOWN : KEV_UP) | (extended ? KEV_EXTENDED : 0);
    gKeyEventRing.ev[gKeyEventRing.head] = e;
    gKeyEventRing.head = (gKeyEventRing.head + 1) % INPUT_RING;
}

void PushMouse(int kind, int x, int y, uint32_t time = 0) {
    InputEvent e{};
    e.w[1] = kind;
    e.w[5] = x;
    e.w[6] = y;
    e.w[8] = int32_t(time);
    gMouseEventRing.ev[gMouseEventRing.head] = e;
    gMouseEventRing.head = (gMouseEventRing.head + 1) % INPUT_RING;
}

MenuItem Item(int x, int y, int w, int h, uint8_t c = 0, uint8_t d = 0, uint8_t b = 0) {
    MenuItem it = {};
    it.flagsB = b;
    it.flagsC = c;
    it.flagsD = d;
    it.x = x;
    it.y = y;
    it.width = w;
    it.height = h;
    return it;
}

std::string Wide(const char16_t* t) {
    std::string s;
    for (; t && *t; t++) s += char(*t < 128 ? *t : '?');
    return s;
}

}  // namespace

TEST(MenuLayout, ItemFlagsPlaceTheirRectangles) {
    // A screen at (100, 50), 200 x 100; each row: the previous item, then the placed one.
    MenuScreen screen = {nullptr, -1, {nullptr, nullptr, nullptr}, nullptr, 100, 50, 200, 100};
    struct Row {
        const char* what;
        MenuItem prev, item;
        MenuCursorRect want;
    } kRows[] = {
        {"offsets from the screen corner", Item(0, 0, 40, 10), Item(5, 6, 30, 8), {105, 56, 30, 8}},
        {"width 0 is the screen width", Item(0, 0, 40, 10), Item(0, 0, 0, 8), {100, 50, 200, 8}},
        {"continue from the cursor", Item(10, 20, 40, 10), Item(3, 4, 30, 8, 0x02), {113, 74, 30, 8}},
        {"add width, negative insets", Item(10, 20, 40, 10), Item(5, 0, -10, 8, 0x06), {115, 70, 30, 8}},
        {"half shift by the previous width", Item(10, 20, 40, 10), Item(0, 0, 30, 8, 0x0A), {130, 70, 30, 8}},
        {"span the screen", Item(10, 20, 40, 10), Item(0, 2, 0, 8, 0x10), {100, 52, 200, 8}},
        {"span anchored at the bottom", Item(10, 20, 40, 10), Item(0, -8, 0, 8, 0x10, 0x02), {100, 142, 200, 8}},
        {"right anchor", Item(10, 20, 40, 10), Item(-30, 0, 30, 8, 0, 0x01), {270, 50, 30, 8}},
        {"stack below", Item(10, 20, 40, 10), Item(0, 2, 40, 8, 0x82), {110, 82, 40, 8}},
        {"stack above", Item(10, 20, 40, 10), Item(0, -2, 40, 8, 0x82, 0x02), {110, 58, 40, 8}},
        {"advance right", Item(10, 20, 40, 10), Item(4, 0, 20, 8, 0x42), {154, 70, 20, 8}},
        {"keep the cursor, no offsets", Item(10, 20, 40, 10), Item(99, 99, 20, 8, 0x20), {110, 70, 20, 8}},
    };
    for (Row& r : kRows) {
        gMenuCursor = {screen.x, screen.y, screen.width, screen.height};
        MenuItemPlace(&r.prev, &screen);
        MenuItemPlace(&r.item, &screen);
        EXPECT_EQ(gMenuCursor.x, r.want.x) << r.what;
        EXPECT_EQ(gMenuCursor.y, r.want.y) << r.what;
        EXPECT_EQ(gMenuCursor.w, r.want.w) << r.what;
        EXPECT_EQ(gMenuCursor.h, r.want.h) << r.what;
    }
}

struct MenuEngineTest : ::testing::Test {
    MenuItem field = Item(10, 10, 100, 16, 0, 0x18);
    MenuItem hot = Item(10, 40, 100, 20);
    MenuItem repeat = Item(10, 70, 100, 20, 0, 0, 0x18);
    MenuItem right = Item(10, 100, 100, 20, 0, 0x40);
    MenuItem* items[5] = {&hot, &repeat, &right, nullptr, nullptr};
    MenuScreen screen = {items, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};
    char text[16] = "", saved[16] = "";
    EditField edit = {text, saved, 16, 0, 0, 0, 0, 0, 0};
    void SetUp() override {
        ClockSetTickSource(Tick);
        gTick = 1000;
        TimerStart(100);
        InputFlush();
        gCalls = 0;
        hot.action = repeat.action = right.action = Count;
        hot.hotKey = 'q';
        repeat.hotKey = 200;
        field.data = &edit;
        field.action = EditFieldInput;
        gMenuDisplayFlags = 0x01 | 0x02;
        gMenuPopup = nullptr;
        gMenuHead = &screen;
        gMenuActivated = gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
        gMenuCallback = nullptr;
        gMenuStepState = 3;
        gMenuSavedStepState = 10;
        gMenuDoubleClickTime = 500;
        MenuScreenCentre(&screen);
        MenuStep();   // the step's clock starts here
    }
    void TearDown() override {
        gMenuHead = nullptr;
        gMenuCallback = nullptr;
        ClockSetTickSource(nullptr);
    }
    void Steps(int n, int ms) {
        for (int i = 0; i < n; i++) {
            gTick += uint32_t(ms);
            MenuStep();
        }
    }
};

TEST_F(MenuEngineTest, AutoRepeatActivatesOnPressThenEveryFiftyMilliseconds) {
    PushKey(0x48, true, true);            // Up: the auto-repeat item's scan code
    Steps(3, 10);
    EXPECT_EQ(gCalls, 1);                 // on the press
    Steps(50, 10);                        // half a second held
    EXPECT_GE(gCalls, 9);
    EXPECT_LE(gCalls, 12);
    int held = gCalls;
    PushKey(0x48, false, true);
    Steps(20, 10);
    EXPECT_EQ(gCalls, held);              // the release activates nothing further
    EXPECT_EQ(gMenuPressed, nullptr);
}

TEST_F(MenuEngineTest, MouseClicksDoubleClicksAndRightButtonItems) {
    // A click activates on the release.
    PushMouse(MEV_LDOWN, 20, 45, 0);
    PushMouse(MEV_LUP, 20, 45, 10);
    EXPECT_EQ(MenuHandleInput(), 1);
    EXPECT_EQ(gMenuActivated, &hot);
    // The press remembers the rectangle of the item pressed (lists and sliders read it), not
    // that of the screen's last item.
    EXPECT_EQ(gMenuPressedRect.x, 10);
    EXPECT_EQ(gMenuPressedRect.y, 40);
    EXPECT_EQ(gMenuPressedRect.w, 100);
    // A press, a release at once and a second release in time: the pressed item is activated
    // by the double click without another release.
    gMenuActivated = nullptr;
    PushMouse(MEV_LDOWN, 20, 45, 1000);
    EXPECT_EQ(MenuHandleInput(), 0);
    EXPECT_EQ(gMenuPressed, &hot);
    gMenuClickTime = 1000;
    PushMouse(MEV_LUP, 20, 45, 1100);     // within the double-click time, same place
    EXPECT_EQ(MenuHandleInput(), 1);
    EXPECT_EQ(gMenuActivated, &hot);
    // A right-button item presses on right down and activates on right up.
    gMenuActivated = nullptr;
    PushMouse(MEV_MOVED, 20, 105, 3000);
    PushMouse(MEV_RDOWN, 20, 105, 3010);
    EXPECT_EQ(MenuHandleInput(), 0);
    EXPECT_EQ(gMenuPressed, &right);
    PushMouse(MEV_RUP, 20, 105, 3020);
    EXPECT_EQ(MenuHandleInput(), 1);
    EXPECT_EQ(gMenuActivated, &right);
}

TEST_F(MenuEngineTest, AnEditFieldTakesTheFirstKeyBeforeALaterHotKey) {
    items[3] = &field;                    // after the item whose hot key is 'q'
    PushKey(0x10, true);                  // 'q'
    PushKey(0x10, false);
    Steps(3, 10);
    EXPECT_EQ(gCalls, 0);
    EXPECT_STREQ(text, "q");              // the key went into the field
    EXPECT_EQ(gMenuActivated, &field);
    EXPECT_EQ(gMenuDisplayFlags & 0x01, 0);   // the field has the keyboard
    // Escape ends the edit with the text as it was when editing began.
    PushKey(0x01, true);
    Steps(2, 10);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(gMenuDisplayFlags & 0x01, 0x01);
    EXPECT_EQ(gMenuActivated, nullptr);
    // With the keyboard back, Escape is no key for the field.
    items[3] = nullptr;
}

TEST_F(MenuEngineTest, HitMaskedItemsAreHoveredOnlyOnTheirMask) {
    static uint8_t mask[8 * 4 / 8 + 1];
    memset(mask, 0, sizeof mask);
    mask[(1 * 8 + 2) / 8] |= uint8_t(1u << ((1 * 8 + 2) % 8));   // (2, 1) of an 8 x 4 mask
    gMenuHitMasks[0] = mask;
    gMenuHitMaskWidth[0] = 8;
    gMenuHitMaskHeight[0] = 4;
    hot.flagsB |= 0x01;
    EXPECT_EQ(MenuItemAt(&screen, 12, 41), &hot);    // read with the mask's own width
    EXPECT_EQ(MenuItemAt(&screen, 13, 41), nullptr);
    EXPECT_EQ(MenuItemAt(&screen, 12, 60), nullptr);
    EXPECT_EQ(MenuItemAt(&screen, 50, 45), nullptr); // outside the mask: no hit
    gMenuHitMasks[0] = nullptr;
}

TEST(MenuWidgets, FrameAtTheScreensEdges) {
    static uint16_t px[32 * 16];
    uint16_t* keepBuffer = gBackBuffer;
    int32_t keepPitch = gBackBufferPitch, keepW = gScreenWidth, keepH = gScreenHeight;
    gBackBuffer = px;
    gBackBufferPitch = 64;
    gScreenWidth = 32;
    gScreenHeight = 16;
    gMenuFrameLight[0] = 1;
    gMenuFrameDark[0] = 2;
    auto rows = [&]() {
        std::vector<std::string> v;
        for (int y = 0; y < 8; y++) {
            std::string s;
            for (int x = 0; x < 32; x++) s += px[y * 32 + x] == 1 ? 'L' : px[y * 32 + x] == 2 ? 'D' : '.';
            v.push_back(s);
        }
        return v;
    };
    memset(px, 0, sizeof px);
    MenuCursorRect inside = {3, 1, 6, 4};
    WidgetDrawFrame(&inside, 0, 0);
    std::vector<std::string> want = {
        "................................",
        "....LLLL........................",
        "...L....D.......................",
        "..L......D......................",
        "..L......D......................",
        "...LDDDDD.......................",
    };
    for (size_t y = 0; y < want.size(); y++) EXPECT_EQ(rows()[y], want[y]) << y;
    // Starting left of the screen: cut at column 0, no left side.
    memset(px, 0, sizeof px);
    MenuCursorRect left = {-2, 1, 6, 4};
    WidgetDrawFrame(&left, 0, 0);
    EXPECT_EQ(rows()[1].substr(0, 6), "LLL...");
    EXPECT_EQ(rows()[2].substr(0, 6), "...D..");
    EXPECT_EQ(rows()[3].substr(0, 6), "....D.");
    EXPECT_EQ(rows()[5].substr(0, 6), "DDDD..");
    // Past the right edge: no right side.
    memset(px, 0, sizeof px);
    MenuCursorRect right = {28, 1, 6, 4};
    WidgetDrawFrame(&right, 0, 0);
    EXPECT_EQ(rows()[1].substr(26), "...LLL");
    EXPECT_EQ(rows()[2].substr(26), "..L...");
    EXPECT_EQ(rows()[3].substr(26), ".L....");
    EXPECT_EQ(rows()[5].substr(26), "..LDDD");
    // Grown by 2, and nothing when no width is left.
    memset(px, 0, sizeof px);
    MenuCursorRect gone = {40, 1, 6, 4};
    WidgetDrawFrame(&gone, 0, 2);
    for (const std::string& r : rows()) EXPECT_EQ(r.find_first_not_of('.'), std::string::npos);
    gBackBuffer = keepBuffer;
    gBackBufferPitch = keepPitch;
    gScreenWidth = keepW;
    gScreenHeight = keepH;
}

TEST(MenuWidgets, ListRowsCheckBoxesAndSliders) {
    // A file list shows the newest first whatever the order of adding; deleting the selected
    // last row selects the new last row.
    ListBox list = {};
    list.visibleRows = 2;
    MenuItem up = {}, down = {};
    list.upArrow = &up;
    list.downArrow = &down;
    MenuItem li = {};
    li.data = &list;
    const uint32_t t1[2] = {10, 0}, t2[2] = {5, 1}, t3[2] = {20, 0};
    ListAddItem(&li, u"ten", t1);
    ListAddItem(&li, u"big", t2);     // the high word makes it the newest
    ListAddItem(&li, u"twenty", t3);
    ASSERT_EQ(list.count, 3);
    EXPECT_EQ(Wide(list.rows[0]->text), "big");
    EXPECT_EQ(Wide(list.rows[1]->text), "twenty");
    EXPECT_EQ(Wide(list.rows[2]->text), "ten");
    EXPECT_FALSE(down.flagsA & 0x40);   // more rows than fit
    EXPECT_TRUE(up.flagsA & 0x40);
    list.selected = 2;
    ListDeleteRow(&list, 2);
    EXPECT_EQ(list.count, 2);
    EXPECT_EQ(list.selected, 1);
    ListClear(&li);
    EXPECT_EQ(list.count, 0);
    EXPECT_TRUE(li.flagsA & 0x40);
    // A check box with three labelled states cycles 0, 1, 2, 0.
    const char16_t* const labels[3] = {u"a", u"b", u"c"};
    int32_t value = 0;
    CheckBox box = {labels, 3, &value, 0, 0};
    MenuItem cb = {};
    cb.data = &box;
    gMenuActivated = &cb;
    std::vector<int> seen;
    for (int i = 0; i < 4; i++) { CheckBoxCycle(); seen.push_back(value); }
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 0, 1}));
    // A volume slider dragged past either end stops at 0 and 100.
    int32_t volume = 50;
    Slider s = {0, 100, &volume, 0};
    MenuItem sl = {};
    sl.flagsB = 0x02;
    sl.data = &s;
    gMenuPressedRect = {200, 100, 84, 12};
    gMenuActivated = &sl;
    InputFlush();
    gMenuDisplayFlags = 0x02;
    gMenuMouseX = 240;
    PushMouse(MEV_MOVED, 600, 105);
    EXPECT_EQ(SliderDrag(), 0);
    EXPECT_EQ(volume, 100);
    EXPECT_EQ(gMenuDisplayFlags & 0x02, 0);   // the slider has the mouse
    PushMouse(MEV_MOVED, 10, 105);
    PushMouse(MEV_LUP, 10, 105, 5000);
    EXPECT_EQ(SliderDrag(), 1);
    EXPECT_EQ(volume, 0);
    EXPECT_EQ(gMenuDisplayFlags & 0x02, 0x02);
    EXPECT_EQ(gMenuActivated, nullptr);
}

TEST(MenuText, UnescapeAndQuotedValues) {
    struct { const char16_t* in; std::u16string want; } kEscapes[] = {
        {u"a\\tb", u"a\tb"},
        {u"x\\ny", u"x\r\ny"},
        {u"\\2red\\1", u"\x02red\x01"},
        {u"keep \\q", u"keep \\q"},        // not an escape: kept as it is
        {u"end\\", u"end\\"},              // a final backslash reads nothing past the end
    };
    for (const auto& c : kEscapes) {
        char16_t buf[32];
        std::u16string in = c.in;
        memcpy(buf, in.c_str(), (in.size() + 1) * sizeof(char16_t));
        TxtUnescape(buf);
        EXPECT_EQ(std::u16string(buf), c.want);
    }
    struct { const char16_t* in; const char* want; } kValues[] = {
        {u"Text:\r\n\"Hello\r\nworld\"\r\nNext:", "Hello world"},
        {u"Text:\r\n\"One line\" and more\r\n", "One line"},
        {u"Text:\r\nplain\r\n\"quoted\"\r\n", "quoted"},     // a quoted line replaces what came before
        {u"Text:\r\nbefore \"rest\r\n", " before "},         // a quote inside a line ends the value
        {u"Text:\r\n\"tab\\there\"", "tab\there"},
        {u"Text:", ""},
    };
    for (const auto& c : kValues) {
        char16_t out[64];
        TxtReadValue(c.in, out, 64);
        EXPECT_EQ(Wide(out), c.want) << c.want;
    }
    char16_t small[6];
    TxtReadValue(u"T:\r\n\"a long value\"", small, 6);
    EXPECT_EQ(Wide(small), "a lon");   // cut at the record's size
    const char16_t* p = u"one\r\ntwo";
    TextNextLine(&p);
    EXPECT_EQ(Wide(p), "two");
}

TEST(MenuServices, SlideAndFadeDurations) {
    ClockSetTickSource(Tick);
    gTick = 0;
    TimerStart(100);
    // A panel 300 pixels wide slides in from -620 and stands at 0 after 400 ms; the step that
    // reaches the end returns 0, the next one 1.
    MenuItem panel = {};
    SlideRecord s = {};
    s.inX = 0;
    s.outX = -320 - 300;
    s.duration = 400;
    s.target = &panel;
    EXPECT_EQ(SlideStep(&s), 0);
    EXPECT_EQ(panel.x, -620);
    gTick = 200;
    EXPECT_EQ(SlideStep(&s), 0);
    EXPECT_EQ(panel.x, -309);   // progress counts from 1 on the first step
    gTick = 450;
    EXPECT_EQ(SlideStep(&s), 0);
    EXPECT_EQ(panel.x, 0);
    EXPECT_EQ(SlideStep(&s), 1);
    // A fade with only a picture to fade in takes 500 ms; with both 1000 ms.
    static uint16_t picture[2 + 4 * 4] = {4, 4};
    GfxImage* keep = gMenuImages[0];
    gMenuImages[0] = reinterpret_cast<GfxImage*>(picture);
    for (int both = 0; both < 2; both++) {
        gTick = 10000;
        TimerNow();
        FadeSet(both ? 0 : -1, 0, Count, nullptr);
        gCalls = 0;
        uint32_t end = 0;
        for (int i = 0; i < 300 && !end; i++) {
            if (ScreenCrossFade()) end = gTick;
            gTick += 10;
        }
        EXPECT_EQ(gCalls, 1);                  // the end handler ran once
        EXPECT_NEAR(int(end) - 10000, both ? 1000 : 500, 20) << both;
    }
    gMenuImages[0] = keep;
    ClockSetTickSource(nullptr);
}

TEST(MenuServices, MessageBoxButtonPlaces) {
    struct { int w, n; std::vector<int> xs; } kRows[] = {
        {400, 1, {152}},
        {400, 2, {74, 228}},
        {400, 3, {36, 152, 268}},
    };
    for (const auto& r : kRows) {
        int xs[3], y = 0, ty = 0;
        MessageBoxLayout(r.w, 160, r.n, xs, &y, &ty);
        EXPECT_EQ(std::vector<int>(xs, xs + r.n), r.xs) << r.n;
        EXPECT_EQ(y, (160 - 32) * 3 / 4 + 8);
        EXPECT_EQ(ty, (160 - 32) / 4 + 8);
    }
}

namespace {
int gBackA() { return 1; }
int gBackB() { return 2; }
int gEscA() { return 3; }
uint32_t TickAuto() { return gTick += 10; }
}  // namespace

// A screen pushed over another keeps the one below's back, escape, title and tab stops, and
// popping it puts them back, whatever the top screen set meanwhile.
TEST(MenuStack, PushKeepsAndPopRestoresTheSharedNavigationState) {
    static const int32_t kTabs[] = {50, 0};
    MenuItem* none[] = {nullptr};
    MenuScreen below = {none, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};
    MenuScreen top = {none, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};
    MenuScreen target = {none, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};
    const int32_t* keepTabs = gTabStops;
    gMenuHead = &below;
    below.next = nullptr;
    gMenuTitleBar.text = u"Below";
    gMenuBackItem.action = gBackA;
    gMenuBackItem.submenu = &target;
    gMenuEscapeItem.action = gEscA;
    gTabStops = kTabs;
    MenuPush(&top);
    ASSERT_EQ(gMenuHead, &top);
    MenuPush(&top);                       // the head again: no loop in the stack
    EXPECT_EQ(top.next, &below);
    gMenuTitleBar.text = u"Top";
    gMenuBackItem.action = gBackB;
    gMenuBackItem.submenu = nullptr;
    gMenuEscapeItem.action = nullptr;
    gTabStops = nullptr;
    MenuPop(&top);
    EXPECT_EQ(gMenuHead, &below);
    EXPECT_EQ(Wide(gMenuTitleBar.text), "Below");
    EXPECT_EQ(gMenuBackItem.action, gBackA);
    EXPECT_EQ(gMenuBackItem.submenu, &target);
    EXPECT_EQ(gMenuEscapeItem.action, gEscA);
    EXPECT_EQ(gTabStops, kTabs);
    gMenuHead = nullptr;
    gTabStops = keepTabs;
    gMenuTitleBar.text = nullptr;
    gMenuBackItem.action = gMenuEscapeItem.action = nullptr;
    gMenuBackItem.submenu = nullptr;
}

// The pair slide: the panel ends at minus half the title's width, and at every step the title
// stands twice the panel's distance from there plus the panel's width to the right.
TEST(MenuServices, PairSlideTitleFollowsThePanel) {
    gTick = 0;
    ClockSetTickSource(TickAuto);
    TimerStart(100);
    MenuItem panel = Item(0, 0, 300, 200, 0x20);
    MenuItem title = Item(0, 0, 100, 20, 0x20);
    MenuItem* none[] = {nullptr};
    MenuScreen screen = {none, -1, {&panel, &title, nullptr}, nullptr, 0, 0, 0, 0};
    gMenuHead = &screen;
    MenuPanelSlidePair(0);
    EXPECT_EQ(panel.x, -50);
    EXPECT_EQ(title.x, 300);
    MenuPanelSlidePair(1);
    EXPECT_EQ(panel.x, -620);
    EXPECT_EQ(title.x, 2 * 570 + 300);
    gMenuHead = nullptr;
    ClockSetTickSource(nullptr);
}

// The menus' start may run again (a second start in one process): the menu cursors' frames are
// made once, each showing its menu sprite.
TEST(MenuStartup, MenuCursorFramesAreMadeOnce) {
    int32_t keepCount = gAnimFrameCount, keepBase = gMenuSpriteBase;
    CursorAnim keep[3];
    memcpy(keep, &gCursorAnims[MENU_CURSOR_FIRST_TYPE], sizeof keep);
    gMenuSpriteBase = 17699;
    MenuCursorAnimsBuild();
    int32_t made = gAnimFrameCount;
    MenuCursorAnimsBuild();
    EXPECT_EQ(gAnimFrameCount, made);
    EXPECT_EQ(made, keepCount + 3);
    for (int k = 0; k < 3; k++) {
        const CursorAnim& a = gCursorAnims[MENU_CURSOR_FIRST_TYPE + k];
        EXPECT_EQ(gAnimFrames[a.first].sprite, 17699 + 60 + k) << k;
        EXPECT_EQ(a.frame, a.first);
    }
    memcpy(&gCursorAnims[MENU_CURSOR_FIRST_TYPE], keep, sizeof keep);
    gAnimFrameCount = keepCount;
    gMenuSpriteBase = keepBase;
}

// A hovered main entry shows its hover picture; the picture's black lets the background's
// words through (the quit and network entries share one wordless highlight).
TEST(MenuMain, HoverPictureLetsTheBackgroundThroughItsBlack) {
    const int W = 240, H = 410;
    std::vector<uint16_t> screen(size_t(W) * H, 0);
    std::vector<uint16_t> back(2 + size_t(W) * H, 0x1234), high(2 + 230 * 54, 0);
    back[0] = W; back[1] = H;
    high[0] = 230; high[1] = 54;
    for (int x = 0; x < 230; x++) high[2 + x] = 0xFFFF;   // the top edge
    uint16_t* keepBuffer = gBackBuffer;
    int keepPitch = gBackBufferPitch, keepW = gScreenWidth, keepH = gScreenHeight;
    GfxImage* keep0 = gMenuImages[0];
    GfxImage* keep9 = gMenuImages[9];
    gBackBuffer = screen.data();
    gBackBufferPitch = W * 2;
    gScreenWidth = W;
    gScreenHeight = H;
    gMenuImages[0] = reinterpret_cast<GfxImage*>(back.data());
    gMenuImages[9] = reinterpret_cast<GfxImage*>(high.data());
    gMenuHoverItem = gMainMenuItems[6];   // the network entry at (2, 348)
    gMenuPressed = nullptr;
    MenuScreenCentre(&MainMenuScreen);
    MenuScreenDraw(&MainMenuScreen);
    EXPECT_EQ(screen[size_t(348) * W + 2], 0xFFFF);          // the highlight's edge
    EXPECT_EQ(screen[size_t(370) * W + 100], 0x1234);        // the words' place: background
    gMenuHoverItem = nullptr;
    gMenuImages[0] = keep0;
    gMenuImages[9] = keep9;
    gBackBuffer = keepBuffer;
    gBackBufferPitch = keepPitch;
    gScreenWidth = keepW;
    gScreenHeight = keepH;
}
