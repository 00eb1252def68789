// The main-mode keys that turn into orders or change the view's own state.
#include "defs/units.h"
#include "net/net.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/tiles.h"
#include "engine/effects.h"
#include "net/net.h"
#include "objects/tables.h"
#include "view/minimap.h"
#include "view/panel.h"
#include "view/view.h"
#include "world/issue_building.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"
#include "world/setup.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

void PushKey(int scan, bool down) {
    InputEvent e{};
    e.w[0] = uint16_t(scan);
    e.w[1] = down ? KEV_DOWN : KEV_UP;
    gKeyEventRing.ev[gKeyEventRing.head] = e;
    gKeyEventRing.head = (gKeyEventRing.head + 1) % INPUT_RING;
}

struct InputKeysTest : ::testing::Test {
    void SetUp() override {
        InputFlush();
        MapClearAll();
        MapSetSize(64, 64);
        TablesClear();
        OrderQueuesClear();
        memset(gKeyState, 0, sizeof gKeyState);
        gGameType = GAME_CAMPAIGN;
        gLocalSide = 0;
        gGameState = GS_GAME;
        gControlGroups[0].count = 0;
        gSelectedBuilding = 0;
        gScreenWidth = 640;
        gScreenHeight = 480;
        gViewWidth = 480;
        gViewHeight = 448;
        gMouseScreenX = 200;
        gMouseScreenY = 200;
    }
    void TearDown() override {
        gGameState = GS_CLOSING;
        gScreenWidth = gScreenHeight = gViewWidth = gViewHeight = 0;
    }
    void Tap(int scan) {
        PushKey(scan, true);
        PushKey(scan, false);
        GameInput();
    }
    int Codes(uint16_t codeA) {
        int n = 0;
        for (int i = 0; i < gOrderCount; i++) n += gOrderQueue[i].codeA == codeA;
        return n;
    }
};

}  // namespace

TEST_F(InputKeysTest, WorkerKeysNeedASelectedBuilding) {
    struct { int scan, add, count; } rows[] = {{0x47, 1, 10000}, {0x4F, 0, 10000}, {0x52, 1, 1}, {0x53, 0, 1}};
    for (auto r : rows) {
        SCOPED_TRACE(r.scan);
        gSelectedBuilding = 0;
        Tap(r.scan);
        EXPECT_EQ(gOrderCount, 0);
        gBuildings[0][3].type = 1;
        gBuildings[0][3].hitPoints = 10;
        gSelectedBuilding = 3;
        if (r.add) BuildingCmdPeopleAdd(0, 3, r.count);
        else BuildingCmdPeopleRemove(0, 3, r.count);
        ASSERT_EQ(gOrderCount, 1);
        OrderRecord want = gOrderQueue[0];
        OrderQueuesClear();
        Tap(r.scan);
        ASSERT_EQ(gOrderCount, 1);
        EXPECT_EQ(memcmp(&gOrderQueue[0].target, &want.target, sizeof want - sizeof want.time), 0);
        OrderQueuesClear();
    }
}

TEST_F(InputKeysTest, ZSplitsOnlyASquad) {
    memset(&gUnitTypes[3], 0, sizeof gUnitTypes[3]);
    memset(&gUnitTypes[5], 0, sizeof gUnitTypes[5]);
    gUnitTypes[5].squadSize = 3;
    gUnits[0][4].type = 3;
    gUnits[0][4].hitPoints = 10;
    gUnits[0][6].type = 5;
    gUnits[0][6].hitPoints = 10;
    Tap(0x2C);   // nothing selected
    EXPECT_EQ(gOrderCount, 0);
    gControlGroups[0].count = 1;
    gControlGroups[0].members[0] = 4;
    Tap(0x2C);   // not a squad
    EXPECT_EQ(gOrderCount, 0);
    gControlGroups[0].members[0] = 6;
    UnitCmdSplitSquad(0, 6);
    int want = gOrderCount;
    EXPECT_GT(want, 0);
    OrderQueuesClear();
    Tap(0x2C);
    EXPECT_EQ(gOrderCount, want);
}

TEST_F(InputKeysTest, MFlipsTheMinimapColoursAndKRecallsTheLog) {
    uint8_t was = gMinimapTileColours;
    Tap(0x32);
    EXPECT_EQ(gMinimapTileColours, !was);
    Tap(0x32);
    EXPECT_EQ(gMinimapTileColours, was);

    gTimeAccum = 100.0;
    for (int i = 0; i < MSG_LOG_LINES; i++) gMsgLogTime[i] = 100.0 - 10.0 * i;   // 0..2 shown, 3 gone
    Tap(0x25);
    EXPECT_DOUBLE_EQ(gMsgLogTime[0], 95.0);
    EXPECT_DOUBLE_EQ(gMsgLogTime[2], 95.0);
    EXPECT_DOUBLE_EQ(gMsgLogTime[3], 95.0);   // one older line comes back
    EXPECT_DOUBLE_EQ(gMsgLogTime[4], 60.0);
    gKeyState[0x2A] = 1;
    Tap(0x25);   // Shift+K hides them
    gKeyState[0x2A] = 0;
    EXPECT_DOUBLE_EQ(gMsgLogTime[0], 75.0);
    EXPECT_DOUBLE_EQ(gMsgLogTime[3], 75.0);
}

namespace {
int sSettingsSaves, sMenuModeCopy = -1;
int CountSave() { return ++sSettingsSaves; }
void CopyMode(int mode) { sMenuModeCopy = mode; }
uint32_t sFakeMs;
uint32_t FakeTicks() { return sFakeMs; }
}  // namespace

// F5, F6, F7 against the settings' mode: the middle cell stays, the settings are written and the
// menus' copy follows; the mode already set does nothing, even when the one in force differs.
TEST_F(InputKeysTest, DisplayModeKeysKeepTheMiddleCell) {
    gDisplayLayoutFn = LayoutGameView;
    ASSERT_EQ(DisplayInit(640, 480), 1);
    gDisplayMode = 0;
    gSetup.displayMode = 0;
    MapSetSize(128, 128);
    gViewSettingsSave = CountSave;
    gViewMenuModeCopy = CopyMode;
    sSettingsSaves = 0;
    SetViewCellX(120);   // the middle is across the wrap
    SetViewCellY(40);
    auto middle = [] {
        return (((gViewWidth / 64 + gViewCellX) & gCellMaskX) << 8) | ((gViewHeight / 64 + gViewCellY) & gCellMaskY);
    };
    int mid = middle();
    struct { int scan, mode, width, saves; } rows[] = {
        {0x40, 1, 800, 1}, {0x40, 1, 800, 1}, {0x41, 2, 1024, 2}, {0x3F, 0, 640, 3},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.scan);
        Tap(r.scan);
        EXPECT_EQ(gSetup.displayMode, r.mode);
        EXPECT_EQ(gScreenWidth, r.width);
        EXPECT_EQ(sSettingsSaves, r.saves);
        EXPECT_EQ(sMenuModeCopy, r.mode);
        EXPECT_EQ(middle(), mid);
    }
    gSetup.displayMode = 1;   // the tutorial runs at 0 and keeps the settings' 1
    Tap(0x40);
    EXPECT_EQ(gDisplayMode, 0);
    EXPECT_EQ(sSettingsSaves, 3);
    gViewSettingsSave = nullptr;
    gViewMenuModeCopy = nullptr;
    gSetup.displayMode = 0;
    DisplayRelease();
    gDisplayLayoutFn = nullptr;
}

// F8 and F9 held in simulated time: two steps in the frame of the press, then one per 0.05 s;
// the other key turns the direction without taking the hold, and only the held key's release
// ends it.
TEST_F(InputKeysTest, ZoomKeysRepeatWhileHeld) {
    ClockSetTickSource(FakeTicks);
    sFakeMs = 1000;
    TimerStart(100);
    ScreenZoomSet(1.0, 1.0);
    auto frame = [](uint32_t ms) {
        sFakeMs += ms;
        TimerNow();
        GameInput();
    };
    PushKey(0x42, true);
    frame(0);
    EXPECT_NEAR(gZoomX, 1.14, 1e-9);
    frame(100);
    EXPECT_NEAR(gZoomX, 1.28, 1e-9);
    PushKey(0x43, true);   // F9 while F8 is held: out, at F8's pace
    frame(50);
    EXPECT_NEAR(gZoomX, 1.21, 1e-9);
    PushKey(0x43, false);  // not the held key: the hold goes on
    frame(50);
    EXPECT_NEAR(gZoomX, 1.14, 1e-9);
    PushKey(0x42, false);
    frame(200);
    EXPECT_NEAR(gZoomX, 1.14, 1e-9);
    PushKey(0x43, true);   // a tap: down and up in one frame zooms out once
    PushKey(0x43, false);
    frame(50);
    EXPECT_NEAR(gZoomX, 1.07, 1e-9);
    ScreenZoomSet(1.0, 1.0);
    ClockSetTickSource(nullptr);
}

// Enter with the chat line closed: nothing in single player, Shift the console in any game; in
// a network game Ctrl or Alt to everybody, else the chosen listeners, and with nobody to hear
// the line stays closed.
TEST_F(InputKeysTest, EnterOpensTheChatLineByGameAndModifiers) {
    struct { int gameType, key, chatMode, slot11; } rows[] = {
        {GAME_CAMPAIGN, 0, 0, 0}, {GAME_CAMPAIGN, 0x2A, 0, 3}, {GAME_NET, 0x2A, 3, 3},
        {GAME_NET, 0x1D, 3, 2},   {GAME_NET, 0x38, 0, 2},      {GAME_NET, 0, 1, 1}, {GAME_NET, 0, 3, 0},
    };
    for (auto r : rows) {
        SCOPED_TRACE(testing::Message() << r.gameType << " " << r.key << " " << r.chatMode);
        gGameType = r.gameType;
        gChatMode = uint8_t(r.chatMode);
        gOptionSlots[11] = 0;
        gPanelChatOn = 0;
        memset(gKeyState, 0, sizeof gKeyState);
        if (r.key) gKeyState[r.key] = 1;
        PushKey(0x1C, true);
        GameInput();
        PushKey(0x1C, false);
        GameInput();
        EXPECT_EQ(gOptionSlots[11], r.slot11);
        EXPECT_EQ(gPanelChatOn, r.slot11 != 0);
        gPanelChatOn = 0;
    }
    gGameType = GAME_CAMPAIGN;
    gChatMode = 0;
    gOptionSlots[11] = 0;
}

extern int32_t gChatKeyCount;   // the chat line's key queue (the status bar's)

namespace {
int sMenus, sOptions;
int CountMenu() { return ++sMenus; }
int CountOptions() { return ++sOptions; }
}  // namespace

// The rest of the main mode's table, one row a key: what each changes (and nothing else it
// touches), with the number keys' modifiers; a key code above 127 is the same key masked.
TEST_F(InputKeysTest, EveryOtherMainKeyReachesItsTarget) {
    gViewIngameMenu = CountMenu;
    gViewOptionsOpen = CountOptions;
    gViewSettingsSave = CountSave;
    sMenus = sOptions = sSettingsSaves = 0;
    for (int s : {4, 7, 9}) {
        gUnits[0][s].type = 1;
        gUnits[0][s].hitPoints = 10;
        gUnits[0][s].cellX = uint8_t(s);
        gUnits[0][s].cellY = 30;
    }
    gControlGroups[0].count = 2;
    gControlGroups[0].members[0] = 4;
    gControlGroups[0].members[1] = 7;
    // Ctrl+3 and Shift+3 store the selection; a plain 3 takes it back; Alt+3 also centres.
    gKeyState[0x1D] = 1;
    Tap(0x04);
    gKeyState[0x1D] = 0;
    EXPECT_EQ(gControlGroups[3].count, 2);
    gControlGroups[0].members[1] = 9;
    gKeyState[0x2A] = 1;
    Tap(0x04 | 0x80);   // masked to the same key
    gKeyState[0x2A] = 0;
    EXPECT_EQ(gControlGroups[3].count, 2);
    EXPECT_EQ(gControlGroups[3].members[1], 9);
    gControlGroups[0].count = 0;
    SetViewCellX(40);
    SetViewCellY(5);
    Tap(0x04);
    EXPECT_EQ(gControlGroups[0].count, 2);
    EXPECT_EQ(gViewCellX, 40) << "a plain number key leaves the view";
    gControlGroups[0].count = 0;
    gKeyState[0x38] = 1;
    Tap(0x04);
    gKeyState[0x38] = 0;
    EXPECT_EQ(gControlGroups[0].count, 2);
    EXPECT_NE(gViewCellX, 40) << "Alt+3 brings the view to the group";
    OrderQueuesClear();   // the selection's flags go out as orders; the keys below give none
    // Q, W, E: the panel's three modes.
    struct { int scan, mode; } panel[] = {{0x10, 1}, {0x11, 2}, {0x12, 0}};
    for (auto p : panel) {
        Tap(p.scan);
        EXPECT_EQ(gPanelMode, p.mode) << p.scan;
    }
    // R the health bars (the settings written), S follow, Space the view mark, F1, F10, Esc.
    uint16_t flags = gSetup.flags;
    Tap(0x13);
    EXPECT_EQ(gSetup.flags, flags ^ 1);
    EXPECT_EQ(sSettingsSaves, 1);
    Tap(0x13);
    EXPECT_EQ(gSetup.flags, flags);
    gFollowSelection = 0;
    Tap(0x1F);
    EXPECT_EQ(gFollowSelection, 1);
    Tap(0x1F);
    EXPECT_EQ(gFollowSelection, 0);
    SetViewCellX(10);
    SetViewCellY(10);
    gViewMarkX = 50;
    gViewMarkY = 40;
    Tap(0x39);
    EXPECT_EQ((gViewCellX + gViewWidth / 64) & gCellMaskX, 50);
    EXPECT_EQ((gViewCellY + gViewHeight / 64) & gCellMaskY, 40);
    EXPECT_EQ(gViewMarkX, (10 + gViewWidth / 64) & gCellMaskX) << "the old middle is the next mark";
    Tap(0x3B);
    EXPECT_EQ(sOptions, 1);
    Tap(0x44);
    Tap(0x01);
    EXPECT_EQ(sMenus, 2);
    EXPECT_EQ(gOrderCount, 0) << "none of these is an order";
    gViewIngameMenu = nullptr;
    gViewOptionsOpen = nullptr;
    gViewSettingsSave = nullptr;
    gControlGroups[0].count = 0;
    gControlGroups[3].count = 0;
    gViewMarkX = -1;
}

// '=' and '-': by 1.2 a press, up to the first value past 2 and down to the first below 0.25;
// in a network game neither changes the speed. The tutorial counts as single player.
TEST_F(InputKeysTest, SpeedKeysStepByATwentiethAndStopAtTheEnds) {
    const double up[] = {1.2, 1.44, 1.728, 2.0736, 2.0736};
    for (int gameType : {int(GAME_CAMPAIGN), int(GAME_NET_SOLO)}) {
        gGameType = gameType;
        gGameSpeed = 1.0;
        for (double v : up) {
            Tap(0x0D);
            EXPECT_NEAR(gGameSpeed, v, 1e-9) << gameType;
        }
        gGameSpeed = 1.0;
        double want = 1.0;
        for (int i = 0; i < 12; i++) {
            Tap(0x0C);
            if (want > 0.25) want /= 1.2;
            EXPECT_NEAR(gGameSpeed, want, 1e-9) << i;
        }
        EXPECT_LT(gGameSpeed, 0.25);
        EXPECT_GT(gGameSpeed, 0.25 / 1.2);
    }
    gGameType = GAME_NET;
    gGameSpeed = 1.0;
    Tap(0x0D);
    Tap(0x0C);
    Tap(0x0C);
    EXPECT_DOUBLE_EQ(gGameSpeed, 1.0);
    gGameType = GAME_CAMPAIGN;
}

// The arrows held in simulated time: a tap moves the view one cell and its first repeat one
// more; held one second about 22 cells; a second arrow pressed restarts the first one's timing;
// with the chat line open the keys go to the line but their releases still end the scrolling;
// the chat line takes 40 keys a frame and drops the rest.
TEST_F(InputKeysTest, ArrowsHeldInSimulatedTimeAndTheChatLinesQueue) {
    ClockSetTickSource(FakeTicks);
    sFakeMs = 5000;
    TimerStart(100);
    auto frame = [](uint32_t ms) {
        sFakeMs += ms;
        TimerNow();
        GameInput();
    };
    SetViewCellX(30);
    SetViewCellY(30);
    PushKey(0x4B, true);
    PushKey(0x4B, false);
    frame(0);
    EXPECT_EQ(gViewCellX, 29) << "a tap";
    PushKey(0x4B, true);
    frame(0);
    for (int i = 0; i < 50; i++) frame(20);
    PushKey(0x4B, false);
    frame(0);
    int moved = (29 - gViewCellX) & gCellMaskX;
    EXPECT_GE(moved, 21);
    EXPECT_LE(moved, 23);
    // Left held, then Right pressed 30 ms later: Right's first step comes at once, and Left's
    // timing starts again with Right's, so from then on the two repeat in the same frames.
    SetViewCellX(30);
    PushKey(0x4B, true);
    frame(0);
    frame(30);
    int afterLeft = gViewCellX;
    EXPECT_EQ(afterLeft, 28);
    PushKey(0x4D, true);
    frame(0);
    EXPECT_EQ(gViewCellX, afterLeft + 1);
    for (int i = 0; i < 30; i++) {
        frame(10);
        ASSERT_EQ(gViewCellX, afterLeft + 1) << "frame " << i;
    }
    PushKey(0x4D, false);
    PushKey(0x4B, false);
    frame(0);
    // The chat line open: an arrow down goes to the line, its release ends the scroll anyway.
    PushKey(0x4B, true);
    frame(0);
    PanelCommand(19);
    gChatKeyCount = 0;
    PushKey(0x4B, false);
    frame(0);
    int x = gViewCellX;
    frame(500);
    EXPECT_EQ(gViewCellX, x) << "the release with the line open ended the scroll";
    for (int i = 0; i < 41; i++) PushKey(0x1E, true);
    GameInput();
    EXPECT_EQ(gChatKeyCount, 40);
    EXPECT_EQ(gViewCellX, x);
    PanelCommand(20);
    gChatKeyCount = 0;
    ClockSetTickSource(nullptr);
}
