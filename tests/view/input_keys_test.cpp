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
