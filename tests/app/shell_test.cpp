// Frame dispatch, the loading bar, the language hot keys, the worker thread and the least
// forms of the view, computer player and front end services that the shell and world call.
#include "app/shell.h"
#include "engine/clock.h"
#include "ai/ai.h"
#include "frontend/frontend.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/orders.h"
#include "world/map.h"
#include "engine/tiles.h"
#include "world/session.h"
#include <atomic>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

// AppDispatchFrame returns 0 for a state that has no frame function and must leave gGameState as
// it was. The state is a global that other tests share, so it is saved here and put back at the
// end.
TEST(ShellDispatch, StatesWithoutAFrameFunctionRunNothing) {
    uint8_t saved = gGameState;
    for (int s : {0, 5, 9, 10, 100, 255}) {
        gGameState = uint8_t(s);
        EXPECT_EQ(AppDispatchFrame(), 0) << "state " << s;
        EXPECT_EQ(gGameState, s);
    }
    gGameState = saved;
}

// The expected fills fit (step + 1) * width / count, rounded down to a multiple of 16 and held
// within the width. Step 4 of 10 on 320 gives 160; the last step on 300 gives 300, rounded down to
// 288. A count of 0 gives an empty bar.
TEST(ShellLoading, BarFillsInSixteenPixelStepsAndIsFullAtStepNine) {
    struct { int step, count, width, want; } cases[] = {
        {0, 10, 320, 32},  {1, 10, 320, 64},  {4, 10, 320, 160}, {8, 10, 320, 288},
        {9, 10, 320, 320}, {9, 10, 300, 288},  // not a multiple of 16: never quite full
        {0, 10, 100, 0},   {12, 10, 320, 320}, {3, 0, 320, 0},   {-1, 10, 320, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LoadingBarFill(c.step, c.count, c.width), c.want)
            << c.step << "/" << c.count << " of " << c.width;
}

TEST(ShellLoading, LanguageCodeSetsTheMenuHotKeysCaseSensitively) {
    const char english[] = "gtqlcin";
    struct { const char* code; const char* keys; } cases[] = {
        {"EN", english}, {"de", english}, {"XX", english},
        {"DE", "ntelmin"}, {"FR", "ntqcrin"}, {"IT", "ntecrin"},
    };
    for (const auto& c : cases) {
        // The English keys are put back before each code, so a code without keys of its own cannot
        // pass or fail on what the case before it left.
        for (int i = 0; i < MAIN_MENU_ENTRIES; i++) MainMenuEntries[i].hotKey = english[i];
        snprintf(gLangCode, sizeof gLangCode, "%s", c.code);
        LanguageFromCode();
        std::string got;
        for (int i = 0; i < MAIN_MENU_ENTRIES; i++) got += MainMenuEntries[i].hotKey;
        EXPECT_EQ(got, c.keys) << c.code;
    }
    snprintf(gLangCode, sizeof gLangCode, "EN");
}

static std::atomic<int> gThreadTurns;
// At file scope because StopWhenAsked ignores its argument and polls this same record for the stop
// request.
static ThreadRunRecord  gThreadRec;
static uint32_t StopWhenAsked(void*) {
    while (!ThreadStopRequested(&gThreadRec)) gThreadTurns++;
    return 7;
}
static uint32_t ReturnAtOnce(void*) { return 3; }

TEST(ShellThread, EndsByReturningOrByTheStopFlagNeverByKilling) {
    memset(&gThreadRec, 0, sizeof gThreadRec);
    gThreadRec.fn = ReturnAtOnce;
    int r = 0;
    // The first call starts the worker and later ones poll it, with 0 meaning it still runs. The
    // limit of 2000 tries, a millisecond apart, makes a stuck worker fail the test instead of
    // hanging it.
    for (int i = 0; i < 2000 && (r = ThreadRunWithTimeout(&gThreadRec)) == 0; i++) usleep(1000);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(gThreadRec.exitCode, 3u);
    EXPECT_EQ(gThreadRec.handle, nullptr);

    // Clearing the record is allowed only because its handle is already null; it also resets the
    // time-out and the old exit code.
    memset(&gThreadRec, 0, sizeof gThreadRec);
    gThreadRec.fn = StopWhenAsked;
    EXPECT_EQ(ThreadRunWithTimeout(&gThreadRec), 0);   // time-out 0: runs on
    EXPECT_EQ(ThreadRunWithTimeout(&gThreadRec), 0);
    ThreadStopAndJoin(&gThreadRec);
    EXPECT_EQ(gThreadRec.handle, nullptr);
    EXPECT_EQ(gThreadRec.exitCode, 7u);   // it returned by itself once asked
}

TEST(ViewServices, SelectionRefusesDuplicatesAndAFullList) {
    gLocalSide = 0;
    memset(gControlGroups, 0, sizeof gControlGroups);
    memset(gUnits, 0, sizeof gUnits);
    ControlGroup& g = gControlGroups[2];
    // With empty queues, the single order counted below can only come from the first SelectionAdd.
    OrderQueuesClear();
    EXPECT_EQ(SelectionAdd(5, &g.count, 2), 1);
    // The group bit itself changes only through order 52, for the local side.
    ASSERT_EQ(gOrderCount + gProposalCount, 1);
    // The order may land in either queue, so the test reads whichever one holds it.
    const OrderRecord& o = gOrderCount ? gOrderQueue[0] : gOrderProposals[0];
    EXPECT_EQ(o.codeA, 52);
    EXPECT_EQ(o.target, 5);
    EXPECT_EQ(o.params[0], 2);
    EXPECT_EQ(SelectionAdd(7, &g.count, 2), 1);
    EXPECT_EQ(SelectionAdd(5, &g.count, 2), 0);
    EXPECT_EQ(g.count, 2);
    EXPECT_EQ(gUnits[0][5].group, 2);
    EXPECT_EQ(SelectionContains(7, g.count, 2), 1);
    EXPECT_EQ(SelectionContains(9, g.count, 2), 0);
    // Setting the count alone imitates a full list. Unit 9 was just shown not to be a member, so
    // the refusal is not the one for duplicates.
    g.count = GROUP_MAX;
    EXPECT_EQ(SelectionAdd(9, &g.count, 2), 0);
    EXPECT_EQ(g.count, GROUP_MAX);
    // Back to the true count, so the next refusals come from the slot or group number and the
    // members 5 and 7 are still there for the removal.
    g.count = 2;
    EXPECT_EQ(SelectionAdd(0, &g.count, 2), 0);     // slot 0 is the header
    EXPECT_EQ(SelectionAdd(100, &g.count, 2), 0);
    EXPECT_EQ(SelectionAdd(9, &g.count, 10), 0);    // no group 10

    // Unit 5 now stands in groups 0 and 2. One SelectionRemove must take it out of both, move 7 to
    // the front of group 2 and clear the unit's group number.
    SelectionAdd(5, &gControlGroups[0].count, 0);
    SelectionRemove(5);
    EXPECT_EQ(g.count, 1);
    EXPECT_EQ(g.members[0], 7);
    EXPECT_EQ(gControlGroups[0].count, 0);
    EXPECT_EQ(gUnits[0][5].group, 0);
}

static std::u16string Line(int i) { return std::u16string(gMsgLogText[i]); }

TEST(ViewServices, MessageLogMergesRepeatsAndDropsTheOldest) {
    memset(gMsgLogText, 0, sizeof gMsgLogText);
    gMsgBarMerge = 1;
    EXPECT_EQ(MsgBarAddText(u"A"), 1);
    EXPECT_EQ(MsgBarAddText(u"A"), 0);      // the top line is only refreshed
    EXPECT_EQ(MsgBarAddText(u"B"), 1);
    // A repeat below the top line moves up instead of being doubled: B, A becomes A, B and the
    // third line stays empty.
    EXPECT_EQ(MsgBarAddText(u"A"), 1);
    EXPECT_EQ(Line(0), u"A");
    EXPECT_EQ(Line(1), u"B");
    EXPECT_EQ(Line(2), u"");
    // Turning merging off holds for one message only: the second A gets its own line and the flag
    // is 1 again afterwards.
    gMsgBarMerge = 0;
    EXPECT_EQ(MsgBarAddText(u"A"), 1);
    EXPECT_EQ(Line(1), u"A");
    EXPECT_EQ(gMsgBarMerge, 1);

    std::u16string longText(300, u'x');
    MsgBarAddText(longText.c_str());
    // Overlong text is cut, leaving one character for the terminator.
    EXPECT_EQ(Line(0).size(), size_t(MSG_LOG_CHARS - 1));
    for (int i = 0; i < MSG_LOG_LINES; i++) {
        char16_t t[8] = {u'L', char16_t(u'0' + i / 10), char16_t(u'0' + i % 10), 0};
        MsgBarAddText(t);
    }
    EXPECT_EQ(Line(0), u"L29");
    EXPECT_EQ(Line(MSG_LOG_LINES - 1), u"L00");
}

TEST(ViewServices, IdListsKeepTheirEntriesAtTheFront) {
    PanelInit();
    PanelBuildListAdd(1, 10);
    PanelBuildListAdd(1, 11);
    PanelBuildListAdd(1, 12);
    PanelBuildListAdd(1, 11);                  // already listed
    PanelBuildListRemove(1, 10);
    EXPECT_EQ(gPanelBuildLists[1][0], 11);
    EXPECT_EQ(gPanelBuildLists[1][1], 12);
    EXPECT_EQ(gPanelBuildLists[1][2], 0);
    // Ids 1 to 50 fill the list and 51 to 60 are refused, so the last entry stays 50.
    for (int t = 1; t <= 60; t++) PanelBuildListAdd(2, t);
    EXPECT_EQ(gPanelBuildLists[2][PANEL_LIST_ENTRIES - 1], 50);   // full: the rest is refused
    PanelBuildListAdd(8, 1);                   // no side 8
}

TEST(AiServices, CircleTableReachesByRadius) {
    AiBuildCircleTable();
    EXPECT_EQ(gAiCircleCount, AI_CIRCLE_MAX);
    EXPECT_EQ(gAiCircle[0][0], 0);
    EXPECT_EQ(gAiCircle[0][1], 0);
    // gAiCircleReach[r] is the number of leading offsets with x*x + y*y <= r*r: the centre alone
    // for 0, its four neighbours added for 1, 13 for radius 2. A scan of radius r can stop at that
    // index.
    EXPECT_EQ(gAiCircleReach[0], 1);
    EXPECT_EQ(gAiCircleReach[1], 5);
    EXPECT_EQ(gAiCircleReach[2], 13);
    EXPECT_EQ(gAiCircleReach[3], 29);
    EXPECT_EQ(gAiCircleReach[127], AI_CIRCLE_MAX);
    for (int i = 1; i < gAiCircleCount; i++) {
        int a = gAiCircle[i - 1][0] * gAiCircle[i - 1][0] + gAiCircle[i - 1][1] * gAiCircle[i - 1][1];
        int b = gAiCircle[i][0] * gAiCircle[i][0] + gAiCircle[i][1] * gAiCircle[i][1];
        // Squared distances may be equal, as for (1,0) and (0,1), so the order only has to be
        // non-decreasing.
        ASSERT_LE(a, b) << i;
    }
}

TEST(FrontendServices, TilesetNamesIgnoreCase) {
    EXPECT_EQ(TilesetIdByName("Jungle.tlo"), 1);
    EXPECT_EQ(TilesetIdByName("KSIE256.TLO"), 3);
    EXPECT_EQ(TilesetIdByName("diuna256.tlo"), 8);
    // Id 1 is also the answer for an unknown, empty or null name, so a shortened name falls back
    // to it.
    EXPECT_EQ(TilesetIdByName("Diuna256.tl"), 1);
    EXPECT_EQ(TilesetIdByName(""), 1);
    EXPECT_EQ(TilesetIdByName(nullptr), 1);
}

TEST(FrontendServices, UnescapeTurnsEscapesIntoControlCodes) {
    char16_t t[] = u"a\\nb\\tc\\3d\\\\e\\";
    TxtUnescape(t);
    // A newline escape becomes CR and LF, a digit becomes the control code of that value, and a
    // doubled or trailing backslash stays. The literal is split after \x03 because the d would
    // otherwise be read as a hex digit.
    EXPECT_EQ(std::u16string(t), std::u16string(u"a\r\nb\tc\x03" u"d\\\\e\\"));
}

TEST(ShellActivate, LosingFocusPausesTheClockAndShowsTheCursorOnce) {
    gGameType = GAME_CAMPAIGN;
    gGameState = GS_MENU;
    // The handler acts on a change of activity, so the test starts from a known active state with
    // the cursor count at 0.
    gAppActive = 1;
    gCursorShowCount = 0;
    TimerStart(100);
    MainWndOnActivate(0);
    EXPECT_EQ(gAppActive, 0);
    EXPECT_EQ(gClock.paused, 1u);
    EXPECT_EQ(gCursorShowCount, 1);
    MainWndOnActivate(0);                 // minimise and focus loss both arrive
    EXPECT_EQ(gCursorShowCount, 1);
    MainWndOnActivate(3);                 // not an activation code
    EXPECT_EQ(gAppActive, 0);
    MainWndOnActivate(2);
    EXPECT_EQ(gAppActive, 1);
    EXPECT_EQ(gClock.paused, 0u);
    EXPECT_EQ(gCursorShowCount, 0);
    // A second activation finds the game already active and must not lower the cursor count below
    // 0.
    MainWndOnActivate(1);
    EXPECT_EQ(gCursorShowCount, 0);
    gGameState = 0;
}
