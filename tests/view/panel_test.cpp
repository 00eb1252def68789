// The side panel: the walk and hit tests over mouse histories, PanelCommand's modes and its
// deferred ring, list box layout, hold rules, figures, the chat editor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/display.h"
#include "engine/tiles.h"
#include "engine/text.h"
#include "engine/pixel.h"
#include "objects/panel_lists.h"
#include "objects/tables.h"
#include "view/panel.h"
#include "view/view.h"
#include "view/panel_names.h"
#include "world/session.h"

void ChatHandleKey(int scan, int shift);
void ChatSubmitHistory();
void ChatHistoryReset();
int  PanelPowerText(int supplied, int demanded, char16_t* out, int cap);
int  PanelPopulationColour(int total, int free, int capacity);
const char16_t* PanelClockText(double seconds);

namespace {

uint32_t sNow;
uint32_t FakeTimer() { return sNow; }

std::u16string S(const char16_t* s) { return s ? std::u16string(s) : std::u16string(); }

struct PanelFixture : ::testing::Test {
    std::vector<uint16_t> panel = std::vector<uint16_t>(160 * 768);
    std::vector<uint16_t> bar = std::vector<uint16_t>(864 * 32);
    void SetUp() override {
        gPanelTimer = FakeTimer;
        sNow = 1000;
        gPanelBuffer = panel.data();
        gPanelBufferRows = 768;
        gStatusBarBuffer = bar.data();
        gStatusBarCapacity = 864 * 32;
        gViewWidth = 864;
        gScreenHeight = 768;
        PanelLayout();
        PanelIndexPages();
        PanelResetMouse();
        for (int32_t& r : gPanelRing) r = -1;
        gPanelRingNewest = 0;
        gPanelDefer = 0;
        gPanelMouseX = gPanelMouseY = gPanelMouseButtons = 0;
        memset(gPanelTutorialModes, 0, sizeof gPanelTutorialModes);
        gTutorialStep = 0;
    }
    void TearDown() override {
        gPanelBuffer = nullptr;
        gStatusBarBuffer = nullptr;
        gPanelBufferRows = 0;
        gStatusBarCapacity = 0;
        gPanelTimer = nullptr;
        gPanelTimer = [] { return uint32_t(0); };
    }
    // One frame of the mouse at panel (x, y) with the buttons, then a walk of widget w alone.
    void Frame(int x, int y, int buttons) {
        gPanelMouseX = x + gViewWidth;
        gPanelMouseY = y;
        gPanelMouseButtons = buttons;
        PanelTrackMouse();
    }
    void EndFrame() {
        gPanelMouse.prevX = gPanelMouseX - gViewWidth;
        gPanelMouse.prevY = gPanelMouseY;
        gPanelMouse.leftDown = gPanelMouse.rightDown = 0;
    }
};

// Every picture name of the table, in its slot; the two names listed twice keep their slots.
TEST(PanelNames, TableHasEveryPicture) {
    int n = 0;
    for (const PanelImageRecord& r : kPanelImageNames) {
        if (!r.name[0]) break;
        EXPECT_GE(r.slot, 0);
        EXPECT_LT(r.slot, PANEL_IMAGES);
        n++;
    }
    EXPECT_EQ(n, 211);
}

TEST_F(PanelFixture, ClickFiresOnlyWhenPressedAndReleasedInside) {
    // Widget 21 (buildings tab) at 0,168 .. 54,196.
    struct Case { int px, py, rx, ry; bool click; } cases[] = {
        {10, 170, 20, 180, true},     // inside, inside
        {10, 170, 100, 180, false},   // released outside
        {100, 170, 10, 180, false},   // pressed outside
    };
    for (const Case& c : cases) {
        PanelResetMouse();
        Frame(c.px, c.py, 1);
        EXPECT_TRUE(PanelPress(21) == (c.px < 54));
        EndFrame();
        Frame(c.rx, c.ry, 0);
        EXPECT_EQ(PanelClick(21) != 0, c.click) << c.px << "," << c.rx;
        // The press position stays inside until the release frame ends.
        EXPECT_EQ(PanelLeftDownIn(21) != 0, c.px < 54);
        EndFrame();
        Frame(c.rx, c.ry, 0);
        EXPECT_FALSE(PanelLeftDownIn(21));
    }
}

TEST_F(PanelFixture, RightClickUnderHalfASecondIsAnInfoRequest) {
    for (int held : {100, 499, 500, 900}) {
        PanelResetMouse();
        Frame(100, 260, 2);   // widget 91: info area of build-list row 0
        EndFrame();
        sNow += uint32_t(held);
        Frame(100, 260, 2);
        EndFrame();
        Frame(100, 260, 0);
        gPanelReq.info = 0;
        PanelWidgetHandler(91);
        EXPECT_EQ(gPanelReq.info, held < 500 ? 1 : 0) << held;
        EndFrame();
    }
}

TEST_F(PanelFixture, AbortStopsItsPageButNotTheParent) {
    // Page 44 is a training row: widget 257 (train +) raises the abort flag, so 267 and 277 do
    // not run; page 7's own widgets after the row still do.
    gPanelAbort = 1;
    PanelRunPage(22);   // a page with nothing to run leaves the flag as it is
    EXPECT_EQ(gPanelAbort, 1);
    gPanelAbort = 0;
    Frame(15, 330, 0);   // over widget 257
    gPanelReq.trainInfo = 5;
    PanelRunPage(44);
    EXPECT_EQ(gPanelAbort, 0);        // cleared by the walk that saw it
    EXPECT_EQ(gPanelReq.trainInfo, 5); // 277 never ran
}

struct CmdCase {
    int mode, bview, uview, presence, tutorial, cmd;
    int wantMode, wantB, wantU, wantTab;
};

TEST_F(PanelFixture, CommandTable) {
    gLocalSide = 0;
    gCurrentPlanet = 1;
    const CmdCase cases[] = {
        // mode bv uv pres tut cmd -> mode bv uv tab
        {1, 0, 0, 1, 0, 0, 0, 0, 0, 1},    // planet tab
        {2, 2, 0, 0, 0, 1, 1, 1, 0, 1},    // buildings tab without presence, view 2 -> 1
        {2, 2, 0, 1, 0, 1, 1, 0, 0, 1},    // with presence -> 0
        {1, 1, 0, 0, 0, 3, 1, 1, 0, 0},    // build list refused without presence
        {0, 1, 0, 1, 0, 3, 1, 0, 0, 1},    // build list
        {2, 0, 0, 1, 0, 5, 1, 2, 0, 1},    // panel building
        {1, 2, 0, 1, 0, 21, 1, 1, 0, 0},   // key: view 2 -> 1
        {1, 1, 0, 1, 0, 21, 1, 0, 0, 0},   // key: view 1 -> 0 with presence
        {2, 0, 0, 1, 0, 22, 2, 0, 1, 0},   // key: toggle the units view
        {1, 0, 0, 1, 1, 0, 1, 0, 0, 0},    // the tutorial has no planet mode
        {1, 0, 0, 1, 1, 12, 1, 0, 0, 0},
        {1, 0, 0, 1, 0, 18, 2, 0, 1, 1},   // group editor
    };
    for (const CmdCase& c : cases) {
        gPanelMode = c.mode;
        gPanelBuildingsView = c.bview;
        gPanelUnitsView = c.uview;
        gPlayers[0].presence[1] = c.presence;
        gTutorialStep = c.tutorial;
        gPanelTabSwitch = 0;
        PanelCommand(c.cmd);
        EXPECT_EQ(gPanelMode, c.wantMode) << c.cmd;
        EXPECT_EQ(gPanelBuildingsView, c.wantB) << c.cmd;
        EXPECT_EQ(gPanelUnitsView, c.wantU) << c.cmd;
        EXPECT_EQ(gPanelTabSwitch, c.wantTab) << c.cmd;
    }
    gTutorialStep = 0;
    gPanelTutorialModes[0] = 2;
    gPanelMode = 1;
    PanelCommand(4);
    EXPECT_EQ(gPanelMode, 2);   // the tutorial's mode list holds the panel
    gPanelTutorialModes[0] = 0;
    gPlayers[0].presence[1] = 0;
}

TEST_F(PanelFixture, DeferredRingMergesKeepsOrderAndReplaysOldestFirst) {
    gPanelMode = 1;
    gPanelBuildingsView = 0;
    gPanelDefer = 1;
    PanelCommand(4);
    PanelCommand(4);    // merged
    PanelCommand(0);
    PanelCommand(17);
    EXPECT_EQ(gPanelMode, 1);   // nothing applied yet
    EXPECT_EQ(gPanelRing[1], 4);
    EXPECT_EQ(gPanelRing[2], 0);
    EXPECT_EQ(gPanelRing[3], 17);
    EXPECT_EQ(gPanelRing[4], -1);
    gPanelDefer = 0;
    gPanelMouseX = gViewWidth;
    PanelFrame();
    EXPECT_EQ(gPanelMode, 2);          // 4, 0, then 17: the selection of the units mode
    EXPECT_EQ(gPanelBuildingsView, 1);
    EXPECT_EQ(gPanelUnitsView, 0);
    // A second deferral replays only its own commands.
    gPanelDefer = 1;
    PanelCommand(18);
    gPanelDefer = 0;
    PanelFrame();
    EXPECT_EQ(gPanelMode, 2);
    EXPECT_EQ(gPanelUnitsView, 1);
    EXPECT_EQ(gPanelBuildingsView, 1);
    // The 257th command overwrites the oldest.
    gPanelDefer = 1;
    for (int i = 0; i < 257; i++) PanelCommand(i % 2 ? 6 : 8);
    int filled = 0;
    for (int32_t r : gPanelRing) filled += r != -1;
    EXPECT_EQ(filled, 255);
    gPanelDefer = 0;
}

TEST_F(PanelFixture, ListLayoutEnablesOnlyVisibleFilledRows) {
    // List 6 (build list) on page 4: rows start at y 248, 52 high; 768 rows show 10.
    struct Case { int rows, first, wantFirst, up, down; } cases[] = {
        {3, 0, 0, 19, 22},     // 3 rows: both arrows idle
        {14, 0, 0, 20, 22},    // more below
        {14, 9, 4, 19, 23},    // clamped to the last page
    };
    int e = gPanelPageStart[4];
    for (const Case& c : cases) {
        PanelListBox& b = gPanelListBoxes[6];
        b.rowCount = c.rows;
        b.firstRow = c.first;
        b.offset = 0;
        PanelListLayout(6, e);
        EXPECT_EQ(b.firstRow, c.wantFirst);
        int visible = PanelListVisible(6);
        EXPECT_EQ(visible, 10);
        for (int i = 0; i < 10; i++)
            EXPECT_EQ(gPanelEntries[e + 1 + i].kind, i < c.rows - b.firstRow ? PE_PAGE : PE_DATA) << i;
        EXPECT_EQ(gPanelEntries[e + 11].kind, PE_WIDGET);   // the page's own widgets untouched
    }
    // Page 54 pairs its entries: three units enable six entries.
    gControlGroups[0].count = 3;
    int s = gPanelPageStart[54];
    gPanelListBoxes[3].rowCount = 3;
    PanelListLayout(3, s);
    for (int i = 0; i < 20; i++) EXPECT_EQ(gPanelEntries[s + 1 + i].kind, i < 6 ? PE_WIDGET : PE_DATA) << i;
    EXPECT_EQ(gPanelEntries[s + 21].kind, PE_WIDGET);    // arrows stay
    gControlGroups[0].count = 0;
}

TEST_F(PanelFixture, GlideEndsOnTheNextRow) {
    PanelListBox& b = gPanelListBoxes[6];
    b.rowCount = 20;
    b.firstRow = 0;
    b.offset = -1;
    gPanelGlideSpeed = -1;
    gPanelGlideTime = sNow;
    int steps = 0;
    while (!PanelListScrollStep(6) && steps < 100) { sNow += 50; steps++; }
    EXPECT_EQ(b.firstRow, 1);
    EXPECT_EQ(b.offset, 0);
    EXPECT_LT(steps, 20);   // two rows a second: half a second for one row
}

TEST_F(PanelFixture, PeopleHoldRepeatsEvery50msAfter200) {
    // Widget 155: people + of the building page.
    PanelResetMouse();
    gPanelPeople[0].amount = 0;
    Frame(5, 240, 1);
    PanelWidgetHandler(155);
    EXPECT_EQ(gPanelPeople[0].amount, 1);
    EndFrame();
    int want[] = {1, 1, 1, 1, 2, 3, 4};   // each frame 50 ms later
    for (int k : want) {
        sNow += 50;
        Frame(5, 240, 1);
        PanelWidgetHandler(155);
        EXPECT_EQ(gPanelPeople[0].amount, k);
        EndFrame();
    }
}

// The people a building wants, against which its page colours the count: the type's builders
// while built, repaired or dismantled, the next type's builders while upgraded, its crew while it
// runs; the activity codes in workA / workB are no head counts.
TEST(PanelFigures, PeopleNeededAreTheTypesBuildersOrCrew) {
    BuildingType keepA = gBuildingTypes[9], keepB = gBuildingTypes[10];
    Building keep = gBuildings[0][4];
    gBuildingTypes[9] = {};
    gBuildingTypes[9].workA = 100;
    gBuildingTypes[9].workB = 130;
    gBuildingTypes[9].builder = 4;
    gBuildingTypes[9].human = 10;
    gBuildingTypes[9].usesPeople = 1;
    gBuildingTypes[9].upgradeNext = 10;
    gBuildingTypes[10] = {};
    gBuildingTypes[10].builder = 6;
    Building& b = gBuildings[0][4];
    b = {};
    b.type = 9;
    b.hitPoints = 1;
    struct { int activity, usesPeople, workers, need, colour; } rows[] = {
        {100, 1, 4, 4, 10}, {106, 1, 3, 4, 12}, {107, 1, 2, 4, 11},
        {130, 1, 6, 6, 10},                      // the next type's builders
        {140, 1, 10, 10, 10}, {140, 1, 7, 10, 12}, {140, 1, 6, 10, 11},
        {140, 0, 0, 0, 10},                      // a type without crew: "---"
    };
    for (auto& r : rows) {
        b.activity = uint16_t(r.activity);
        b.workers = uint16_t(r.workers);
        gBuildingTypes[9].usesPeople = r.usesPeople;
        EXPECT_EQ(PanelPeopleNeeded(0, 4), r.need) << r.activity << " " << r.workers;
        EXPECT_EQ(PanelPeopleColour(r.workers, r.need), r.colour) << r.activity << " " << r.workers;
    }
    gBuildingTypes[9] = keepA;
    gBuildingTypes[10] = keepB;
    gBuildings[0][4] = keep;
}

TEST(PanelFigures, NumbersClockPowerPopulationStocks) {
    EXPECT_EQ(S(IntToText(0)), u"0");
    EXPECT_EQ(S(IntToText(-42)), u"-42");
    EXPECT_EQ(S(IntToTextPadded(7, 2, u'0')), u"07");
    EXPECT_EQ(S(IntToTextPadded(123, 2, u'0')), u"123");
    EXPECT_EQ(S(PanelClockText(0)), u"00.00");
    EXPECT_EQ(S(PanelClockText(3725)), u"01:02");
    EXPECT_EQ(S(PanelClockText(3726)), u"01.02");
    char16_t buf[16];
    struct { int s, d, slot; const char16_t* text; } power[] = {
        {69, 100, 14, u"69%"}, {70, 100, 15, u"70%"}, {100, 100, 13, u"100%"}, {5, 0, 13, u"--"},
    };
    for (auto& p : power) {
        EXPECT_EQ(PanelPowerText(p.s, p.d, buf, 16), p.slot);
        EXPECT_EQ(S(buf), p.text);
    }
    EXPECT_EQ(PanelPopulationColour(0, 0, 0), 13);      // capacity 0
    EXPECT_EQ(PanelPopulationColour(95, 5, 100), 14);   // below 10 % free
    EXPECT_EQ(PanelPopulationColour(80, 20, 100), 15);
    EXPECT_EQ(PanelPopulationColour(100, 10, 100), 13); // full
    EXPECT_EQ(PanelStockColour(69, 100), 14);
    EXPECT_EQ(PanelStockColour(70, 100), 15);
    EXPECT_EQ(PanelStockColour(100, 100), 13);
    EXPECT_EQ(PanelStockColour(5, 0), 13);
    EXPECT_EQ(PanelPeopleColour(0, 0), 10);
    EXPECT_EQ(PanelPeopleColour(2, 4), 11);
    EXPECT_EQ(PanelPeopleColour(3, 4), 12);
    EXPECT_EQ(PanelPeopleColour(4, 4), 10);
    EXPECT_EQ(S(PanelMineFigure(0.2, 0.9)), u"1");
    EXPECT_EQ(S(PanelMineFigure(0.0, 0.9)), u"-");
    EXPECT_EQ(S(PanelMineFigure(-3.0, 0.9)), u"-");
    EXPECT_EQ(S(PanelMineFigure(0.05, 0.9)), u"0");     // truncated, not raised to 1
    // Deposits (no rounding): none is a plain 0, a part is cut off.
    EXPECT_EQ(S(PanelMineFigure(0.0, 0.0)), u"0");
    EXPECT_EQ(S(PanelMineFigure(7.9, 0.0)), u"7");
    EXPECT_EQ(S(PanelMineFigure(1e12, 0.0)), u"2147483647");
}

void Type(const char* keys) {
    static const char* kRow = "qwertyuiop";
    for (const char* p = keys; *p; p++) {
        const char* q = strchr(kRow, *p);
        if (q) ChatHandleKey(16 + int(q - kRow), 0);
    }
}

TEST(PanelChat, EditorAndHistory) {
    PanelCommand(19);
    Type("qwertyuiopqwertyuiopqwertyuiopqwertyuiop");   // 40
    EXPECT_EQ(gPanelChatLength, 40);
    ChatHandleKey(16, 0);                                // full at the end: refused
    EXPECT_EQ(gPanelChatLength, 40);
    ChatHandleKey(75, 0);
    ChatHandleKey(75, 0);
    ChatHandleKey(30, 1);                                // full in the middle: last dropped, A in
    EXPECT_EQ(gPanelChatLength, 40);
    EXPECT_EQ(gPanelChatLine[38], u'A');
    EXPECT_EQ(gPanelChatLine[39], u'o');
    PanelCommand(19);
    ChatHandleKey(14, 0);                                // backspace at the start
    ChatHandleKey(83, 0);                                // delete at the end
    EXPECT_EQ(gPanelChatLength, 0);
    ChatHandleKey(72, 0);                                // Up with an empty history
    EXPECT_EQ(gPanelChatLength, 0);
    Type("qq");
    ChatSubmitHistory();
    PanelCommand(19);
    Type("ww");
    ChatSubmitHistory();
    PanelCommand(19);
    Type("e");
    ChatHandleKey(72, 0);
    EXPECT_EQ(S(gPanelChatLine), u"ww");
    ChatHandleKey(72, 0);
    EXPECT_EQ(S(gPanelChatLine), u"qq");
    ChatHandleKey(80, 0);
    ChatHandleKey(80, 0);
    EXPECT_EQ(S(gPanelChatLine), u"e");                  // the line being edited comes back
    ChatHandleKey(72, 0);
    ChatHandleKey(72, 0);
    ChatSubmitHistory();                                 // a recalled line moves to the front
    PanelCommand(19);
    ChatHandleKey(72, 0);
    EXPECT_EQ(S(gPanelChatLine), u"qq");
    ChatHandleKey(72, 0);
    EXPECT_EQ(S(gPanelChatLine), u"ww");
    ChatHistoryReset();
    PanelCommand(20);
}

}  // namespace

// Enter on a line to everybody echoes it on the message log as the local player's own line, in
// the own-chat mark and not merged with an equal older line; the console's line and an empty
// line put nothing there.
TEST(PanelChat, EnterEchoesTheOwnLine) {
    memset(gMsgLogText, 0, sizeof gMsgLogText);
    gLocalSide = 0;
    strcpy(gPlayers[0].name, "tester");
    struct { int mode; const char16_t* typed; int lines; } rows[] = {
        {2, u"hi", 1}, {2, u"hi", 2}, {3, u"cash", 2}, {1, u"", 2},
    };
    for (auto r : rows) {
        SCOPED_TRACE(r.lines);
        gPanelChatOn = 1;
        U16Copy(gPanelChatLine, 41, r.typed);
        gPanelChatLength = gPanelChatCursor = int32_t(U16Len(r.typed));
        gOptionSlots[11] = r.mode;
        EXPECT_EQ(PanelChatKey(28, 0), 1);
        EXPECT_EQ(gOptionSlots[11], 0);
        int lines = 0;
        while (lines < MSG_LOG_LINES && gMsgLogText[lines][0]) lines++;
        EXPECT_EQ(lines, r.lines);
        EXPECT_EQ(std::u16string(gMsgLogText[0]), u"tester: hi");
        EXPECT_EQ(gMsgLogColour[0], PixFromRgb(1, 1, 1));
    }
    memset(gMsgLogText, 0, sizeof gMsgLogText);
    gPlayers[0].name[0] = 0;
    gPanelChatOn = 0;
}
