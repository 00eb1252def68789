/*
 * Checks the view's timed notices and the advisor by handing them game times directly, with no
 * real waiting. The notice times, one for each of 32 planets, and the advisor's time are global;
 * -1 means that no notice is set. They are followed through a new session, the save hooks with
 * their pack, check and commit steps, and a real save and load. Because this state outlives a
 * test, each test sets what it relies on before its first call.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "defs/buildings.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "view/advisor.h"
#include "view/frame.h"
#include "view/view.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/save.h"
#include "world/session.h"

namespace {


// A planet is due 25 seconds after its stored time: 10 and 12 make 35 and 37, so neither is due at
// 30 and both are at 40. Each call reports one planet and stores the current time for it, which is
// why the third call finds none.
TEST(ViewRules, PlanetNoticeRepeatsLowestFirstEvery25Seconds)
{
    TimersReset();
    TimerSet(7, 10.0);
    TimerSet(3, 12.0);
    EXPECT_EQ(PlanetNoticeRepeat(30.0), -1);
    EXPECT_EQ(PlanetNoticeRepeat(40.0), 3);    // both due: the lower one now ...
    EXPECT_EQ(PlanetNoticeRepeat(40.0), 7);    // ... the other on the next frame
    EXPECT_EQ(PlanetNoticeRepeat(40.0), -1);
    EXPECT_DOUBLE_EQ(gPlanetNoticeTimes[3], 40.0);
    // Planet 3 would be due again at 65 and, being lower, would come before 7 at 100.
    TimerClear(3);
    EXPECT_EQ(PlanetNoticeRepeat(100.0), 7);
}

TEST(ViewRules, ANewSessionHasNoPlanetNoticeDue)
{
    for (double& t : gPlanetNoticeTimes) t = 0.0;   // a zeroed table: every notice due
    // A time left from an earlier session, which the start must set back to 0.
    gAdvisorTime = 50.0;
    ViewSessionStart(GAME_CAMPAIGN, 0);
    EXPECT_EQ(PlanetNoticeRepeat(100.0), -1);
    EXPECT_DOUBLE_EQ(gAdvisorTime, 0.0);
}

TEST(ViewRules, NoticeAndAdvisorTimersGoWithTheSaveAndBadTimesAreRefused)
{
    AdvisorSaveBlocksInstall();
    const SaveBlockHook& n = gSaveHooks[SAVE_HOOK_NOTICE_TIMES];
    const SaveBlockHook& a = gSaveHooks[SAVE_HOOK_ADVISOR_TIME];
    // 32 times of 8 bytes each, and a single one for the advisor.
    ASSERT_EQ(n.size, 256u);
    ASSERT_EQ(a.size, 8u);
    TimersReset();
    TimerSet(5, 33.5);
    gAdvisorTime = 61.0;
    uint8_t notices[256], advisor[8];
    n.pack(notices);
    a.pack(advisor);
    // Clears the live times, so the values compared below can only have come from the packed
    // blocks.
    TimersReset();
    const char* why = nullptr;
    // Check comes before commit: commit has no result with which to refuse a block.
    ASSERT_EQ(n.check(notices, &why), 0);
    ASSERT_EQ(a.check(advisor, &why), 0);
    n.commit(notices);
    a.commit(advisor);
    EXPECT_DOUBLE_EQ(gPlanetNoticeTimes[5], 33.5);
    EXPECT_DOUBLE_EQ(gPlanetNoticeTimes[6], -1.0);
    EXPECT_DOUBLE_EQ(gAdvisorTime, 61.0);
    // Not a number, a negative other than -1 and infinity are all refused, while -1 passes as the
    // mark for no notice.
    for (double bad : {std::nan(""), -2.0, HUGE_VAL}) {
        uint8_t copy[256];
        std::memcpy(copy, notices, sizeof copy);
        // Spoils the last planet, at byte 248, so a check that stops early would miss it.
        std::memcpy(copy + 31 * 8, &bad, 8);
        why = nullptr;
        EXPECT_NE(n.check(copy, &why), 0) << bad;
        EXPECT_NE(why, nullptr);
        std::memcpy(copy, &bad, 8);
        EXPECT_NE(a.check(copy, &why), 0) << bad;
    }
}

// The session runner saves its tables with no view: loaded in the program, that save must not
// announce an attack on every planet.
TEST(ViewRules, ASaveWrittenWithoutTheViewLoadsWithNoNoticeDue)
{
    TestDataDirMake("advisor-save");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    SessionRunnerSteps(2);
    for (double& t : gPlanetNoticeTimes) t = 0.0;
    // An empty hook takes the notice times out of the save, as in a program that has no view.
    SaveBlockHook none = {};
    SaveHookInstall(SAVE_HOOK_NOTICE_TIMES, none);
    ASSERT_EQ(SaveGame("noview"), 1) << gSaveError;
    // The hook has to be back before loading, so that the load meets a block it knows but the file
    // lacks. Planet 4's time is set to show that old values do not survive.
    AdvisorSaveBlocksInstall();
    TimersReset();
    TimerSet(4, 1.0);
    ASSERT_EQ(LoadGame("noview"), 1) << gSaveError;
    for (int p = 0; p < 32; p++) EXPECT_DOUBLE_EQ(gPlanetNoticeTimes[p], -1.0) << p;
    EXPECT_EQ(PlanetNoticeRepeat(gGameTime + 100.0), -1);
}

TEST(ViewRules, AdvisorAlternatesStorageAndStaffingFromSixtySeconds)
{
    TablesClear();
    MapSetSize(64, 64);
    gLocalSide = 0;
    TimersReset();
    gAdvisorPhase = 0;
    std::memset(&gStorageLimits[0], 0, sizeof gStorageLimits[0]);
    std::memset(&gResourceStocks[0], 0, sizeof gResourceStocks[0]);
    gResourceStocks[0].amount[2] = 10;   // over the limit of 0
    std::memset(&gBuildingTypes[9], 0, sizeof gBuildingTypes[9]);
    gBuildingTypes[9].typeClass = 3;
    gBuildingTypes[9].human = 10;
    gBuildingTypes[9].usesPeople = 1;
    gBuildingTypes[9].sizeA = gBuildingTypes[9].sizeB = 2;
    Building& b = gBuildings[0][4];
    b.type = 9;
    b.hitPoints = 1;
    b.flags = 3;
    b.activity = 140;
    // 5 workers of the 10 that the type asks for, which counts as short of staff.
    b.workers = 5;
    b.cellX = 20;
    b.cellY = 30;
    // A value no cell has, so any move of the mark can be seen.
    gViewMarkX = -1;
    AdvisorTick(59.5);
    EXPECT_DOUBLE_EQ(gAdvisorTime, 0.0);
    AdvisorTick(60.5);                      // storage
    EXPECT_EQ(gAdvisorPhase, 1);
    EXPECT_EQ(gViewMarkX, -1);
    AdvisorTick(89.0);                      // not yet
    EXPECT_EQ(gAdvisorPhase, 1);
    AdvisorTick(90.5);                      // staffing: half staffed, the mark goes there
    // The mark goes one cell in from the building's corner at (20,30), the middle of its 2 by 2
    // cells.
    EXPECT_EQ(gViewMarkX, 21);
    EXPECT_EQ(gViewMarkY, 31);
    EXPECT_EQ(gAdvisorPhase, 0);
    AdvisorTick(120.5);
    // The stored time has moved by 30 for each of the three reports, 0 to 90, and does not take
    // over the odd half second of the calls.
    EXPECT_DOUBLE_EQ(gAdvisorTime, 90.0);
    // A type that uses people but needs none is skipped, not divided by.
    gBuildingTypes[9].human = 0;
    gViewMarkX = -1;
    // The report at 120.5 was about storage, so this one is the staffing turn.
    AdvisorTick(150.5);
    EXPECT_EQ(gViewMarkX, -1);
}

TEST(ViewRules, EventsMeanWhatTheyMeanForTheLocalSide)
{
    OutEvent e{};
    int code = -1;
    e.kind = OUT_BATTLE_WON;
    e.side = 0;
    e.id = 3;
    // The result 1 says that the event gave a code. For the winning side the code is the event's
    // id, for another local side it is 0.
    EXPECT_EQ(ViewRulesEvent(&e, 0, &code), 1);
    EXPECT_EQ(code, 3);
    EXPECT_EQ(ViewRulesEvent(&e, 1, &code), 1);
    EXPECT_EQ(code, 0);   // another peer's battle end
    e.kind = OUT_NOTICE_TIMER;
    e.id = 5;
    TimersReset();
    gGameTime = 77.0;
    ViewRulesEvent(&e, 0, &code);
    // The notice starts from the current game time, so its first repeat comes 25 seconds later.
    EXPECT_DOUBLE_EQ(gPlanetNoticeTimes[5], 77.0);
    e.kind = OUT_SOUND;
    EXPECT_EQ(ViewRulesEvent(&e, 0, &code), 0);
}

}  // namespace
