// The console: words found in any case, the usage counter's limit, the type steps at their
// ends, a target-less command, the refusals of a network game, and the speed readout's mark.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "defs/units.h"
#include "objects/tables.h"
#include "view/console.h"
#include "view/view.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/session.h"

namespace {

std::string LogLine(int i) {
    std::string s;
    for (const char16_t* p = gMsgLogText[i]; *p; p++) s += char(*p < 128 ? *p : '?');
    return s;
}

struct Console : ::testing::Test {
    int32_t gameType, unitTypes, localSide;
    void SetUp() override {
        BuildConsoleCommandTable();
        memset(gMsgLogText, 0, sizeof gMsgLogText);
        gMsgBarMerge = 0;
        gOptionSlots[10] = 1;
        gameType = gGameType;
        unitTypes = gUnitTypeCount;
        localSide = gLocalSide;
        gGameType = GAME_CAMPAIGN;
        gLocalSide = 0;
        gConsoleUsage = 0;
        gDebugFlag = 0;
        gConsoleTextIndex = 0;
        gProposalCount = gOrderCount = 0;
    }
    void TearDown() override {
        gGameType = gameType;
        gUnitTypeCount = unitTypes;
        gLocalSide = localSide;
        gOptionSlots[10] = 0;
        gProposalCount = gOrderCount = 0;
    }
    static int Orders() { return gProposalCount + gOrderCount; }
};

TEST_F(Console, WordsInAnyCaseAndTheirEffects) {
    struct Row { const char* line; int index; } rows[] = {
        {"hello", 1}, {"HeLLo", 1}, {"DEBUGON", 4}, {"texts", 18}, {"textsNext", 19},
        {"riches", 45}, {"reveal", 23}, {"nosuchword", 0}, {"", 0}, {"hello ", 0},
        {"\x7F", 0},                                   // the placeholder of entries 0, 46, 47
    };
    for (const Row& r : rows) EXPECT_EQ(ConsoleCommandIndex(r.line), r.index) << r.line;
    // The stored words are not the readable ones.
    EXPECT_EQ(strstr(ConsoleCommandTable[1], "HELLO"), nullptr);

    EXPECT_EQ(ExecuteConsoleCommand("texts"), 18);   // debug only: nothing listed yet
    EXPECT_EQ(LogLine(0), "");
    EXPECT_EQ(ExecuteConsoleCommand("debugon"), 4);
    EXPECT_EQ(gDebugFlag, 1);
    ExecuteConsoleCommand("textsnext");
    EXPECT_EQ(gConsoleTextIndex, 30);
    EXPECT_EQ(LogLine(0), "-> message 30");
    for (int i = 0; i < 30; i++) ExecuteConsoleCommand("textsnext");
    EXPECT_EQ(gConsoleTextIndex, 806);
    ExecuteConsoleCommand("texts");                  // past the last text: only the end line
    EXPECT_EQ(LogLine(0), "-- end of the list --");
    ExecuteConsoleCommand("textshome");
    EXPECT_EQ(gConsoleTextIndex, 0);

    // A cheat adds to the counter and goes out as an order.
    int before = Orders();
    EXPECT_EQ(ExecuteConsoleCommand("REVEAL"), 23);
    EXPECT_EQ(gConsoleUsage, 50);
    EXPECT_GT(Orders(), before);
}

TEST_F(Console, TheUsageLimitStopsTheCheatsOnly) {
    gConsoleUsage = 201;
    int before = Orders();
    EXPECT_EQ(ExecuteConsoleCommand("reveal"), 0);   // 23 and above: nothing
    EXPECT_EQ(ExecuteConsoleCommand("riches"), 0);
    EXPECT_EQ(Orders(), before);
    EXPECT_EQ(ExecuteConsoleCommand("howdy"), 22);   // 1..22 still work
    EXPECT_EQ(ExecuteConsoleCommand("resetcount"), 2);
    EXPECT_EQ(gConsoleUsage, 201);                   // without the debug flag: kept
    gDebugFlag = 1;
    ExecuteConsoleCommand("resetcount");
    EXPECT_EQ(gConsoleUsage, 0);
    gConsoleUsage = 200;                             // at the limit, not above it
    EXPECT_EQ(ExecuteConsoleCommand("reveal"), 23);
}

TEST_F(Console, TypeStepsStopAtTheEndsAndNoTargetDoesNothing) {
    gUnitTypeCount = 5;                              // types 1..4 defined
    gConsoleUnitType = 3;
    for (int i = 0; i < 4; i++) ExecuteConsoleCommand("unitnext");
    EXPECT_EQ(gConsoleUnitType, 4);
    for (int i = 0; i < 6; i++) ExecuteConsoleCommand("unitprev");
    EXPECT_EQ(gConsoleUnitType, 1);
    EXPECT_EQ(LogLine(0).rfind("unit : ", 0), 0u);

    gControlGroups[0].count = 0;
    gSelectedBuilding = 0;
    gFocusObject = {0, 0};
    int before = Orders();
    EXPECT_EQ(ExecuteConsoleCommand("hurt"), 34);
    EXPECT_EQ(Orders(), before);
    EXPECT_EQ(gConsoleUsage, 0);
}

TEST_F(Console, ANetworkGameRefusesCheatsAndDebugCommands) {
    gGameType = GAME_NET;
    int before = Orders();
    for (const char* w : {"reveal", "riches", "victory", "debugon", "resetcount", "texts", "seeallchat", "shareall"}) {
        memset(gMsgLogText, 0, sizeof gMsgLogText);
        EXPECT_EQ(ExecuteConsoleCommand(w), 0) << w;
        EXPECT_NE(LogLine(0).find("network game"), std::string::npos) << w;
    }
    EXPECT_EQ(Orders(), before);
    EXPECT_EQ(gDebugFlag, 0);
    EXPECT_EQ(gConsoleUsage, 0);
    EXPECT_EQ(ExecuteConsoleCommand("netinfo"), 13);   // network figures still show
    EXPECT_NE(LogLine(0).find("NetgameDelay="), std::string::npos);
}

TEST(SpeedReadout, StartsWithTheHighlightMark) {
    memset(gMsgLogText, 0, sizeof gMsgLogText);
    gOptionSlots[10] = 1;
    double speed = gGameSpeed;
    gGameSpeed = 1.5;
    ShowGameSpeed();
    EXPECT_EQ(gMsgLogText[0][0], char16_t(129));
    EXPECT_EQ(std::u16string(gMsgLogText[0] + 1), u" x 1.5 ");
    gGameSpeed = speed;
    gOptionSlots[10] = 0;
}

}  // namespace
