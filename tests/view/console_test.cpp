// The console: words found in any case, the usage counter's limit, the type steps at their
// ends, a target-less command, the refusals of a network game, the display modes, and the
// speed readout's mark.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "defs/units.h"
#include "engine/display.h"
#include "engine/tiles.h"
#include "world/map.h"
#include "objects/tables.h"
#include "view/console.h"
#include "view/view.h"
#include "world/loop.h"
#include "world/orders.h"
#include "engine/settings.h"
#include "world/fog.h"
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

// The tutorial and a lobby game alone (both game type 2) play as single player: the cheats work.
TEST_F(Console, TheTutorialAndALobbyGameAloneTakeCheats) {
    gGameType = GAME_NET_SOLO;
    struct Row { const char* word; int index; int usage; } rows[] = {
        {"reveal", 23, 50}, {"riches", 45, 70}, {"debugon", 4, 70},
    };
    for (const Row& r : rows) {
        memset(gMsgLogText, 0, sizeof gMsgLogText);
        int before = Orders();
        EXPECT_EQ(ExecuteConsoleCommand(r.word), r.index) << r.word;
        EXPECT_EQ(LogLine(0).find("network game"), std::string::npos) << r.word;
        EXPECT_EQ(gConsoleUsage, r.usage) << r.word;
        if (r.index != 4) {
            EXPECT_GT(Orders(), before) << r.word;
        }
    }
    EXPECT_EQ(gDebugFlag, 1);
}

// The order codes a command put in the queue since `from`, in order.
std::vector<int> QueuedCodes(int from) {
    std::vector<int> v;
    for (int i = from; i < gOrderCount; i++) v.push_back(gOrderQueue[i].codeA);
    return v;
}

// Every cheat goes out as its order for the local side (the selected building is the target
// of heal and hurt) and raises the usage counter by its weight; the blank words do nothing.
TEST_F(Console, CheatsQueueTheirOrdersAndWeighOnTheCounter) {
    gSelectedBuilding = 5;
    gControlGroups[0].count = 0;
    gFocusObject = {0, 0};
    gConsoleUnitType = 3;
    gConsoleBuildingType = 2;
    struct Row { const char* word; int index; std::vector<int> codes; int usage; } rows[] = {
        {"makeunit",     25, {235}, 10},
        {"makebuilding", 29, {242}, 10},
        {"heal",         33, {246}, 5},
        {"hurt",         34, {247}, 5},
        {"finishprojects", 35, {238}, 50},
        {"allprojects",  36, {240}, 50},
        {"allbuildings", 37, {239}, 50},
        {"allresearch",  38, {241}, 50},
        {"victory",      39, {250}, 100},
        {"riches",       45, {237, 237, 237, 237, 237, 237, 237, 237, 237, 236}, 20},
        {"blankone",     40, {}, 0},
        {"blanktwo",     41, {}, 0},
        {"blankthree",   42, {}, 0},
        {"void",         24, {}, 0},
    };
    for (const Row& r : rows) {
        gConsoleUsage = 0;
        int from = gOrderCount;
        EXPECT_EQ(ExecuteConsoleCommand(r.word), r.index) << r.word;
        EXPECT_EQ(QueuedCodes(from), r.codes) << r.word;
        EXPECT_EQ(gConsoleUsage, r.usage) << r.word;
        for (int i = from; i < gOrderCount; i++) EXPECT_EQ(gOrderQueue[i].owner & 0x0F, 0) << r.word;
    }
    gOrderCount = 0;
    // The made unit and building are the chosen types; heal and hurt name the building.
    ExecuteConsoleCommand("makeunit");
    ExecuteConsoleCommand("makebuilding");
    ExecuteConsoleCommand("heal");
    ASSERT_EQ(gOrderCount, 3);
    EXPECT_EQ(gOrderQueue[0].params[1], 3);
    EXPECT_EQ(gOrderQueue[1].params[0], 2);
    EXPECT_EQ(gOrderQueue[2].params[3], 5);
    gSelectedBuilding = 0;
}

// The display, sound and chat words: settings change, and the debug-only ones wait for the flag.
TEST_F(Console, SettingsWordsAndTheDebugOnlyViews) {
    int musicOn = gSetup.musicOn, effectsOn = gSetup.effectsOn;
    uint8_t share = gVisionShareMask;
    struct Row { const char* word; int index; int32_t* value; int want; } rows[] = {
        {"musicoff", 9,  &gSetup.musicOn,   0}, {"musicon",  8,  &gSetup.musicOn,   1},
        {"soundoff", 11, &gSetup.effectsOn, 0}, {"soundon",  10, &gSetup.effectsOn, 1},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ExecuteConsoleCommand(r.word), r.index) << r.word;
        EXPECT_EQ(*r.value, r.want) << r.word;
    }
    gChatSeeAll = 0;
    gVisionShareMask = 0;
    int before = Orders();
    EXPECT_EQ(ExecuteConsoleCommand("seeallchat"), 43);
    EXPECT_EQ(ExecuteConsoleCommand("shareall"), 44);
    EXPECT_EQ(gChatSeeAll, 0);                       // no debug flag: nothing
    EXPECT_EQ(gVisionShareMask, 0);
    gDebugFlag = 1;
    ExecuteConsoleCommand("seeallchat");
    EXPECT_EQ(gChatSeeAll, 1);
    ExecuteConsoleCommand("shareall");
    uint8_t present = 0;
    for (int i = 0; i < 8; i++) if (gPlayers[i].flags & PLAYER_PRESENT) present |= uint8_t(1 << i);
    EXPECT_EQ(gVisionShareMask, present);
    EXPECT_EQ(Orders(), before);                     // views of this peer only: no order
    // The army word works in a campaign only; in a game against the computer alone it does nothing.
    gGameType = GAME_NET_SOLO;
    int units = 0;
    for (int i = 0; i < SIDE_SLOTS; i++) units += gUnits[0][i].type != 0;
    EXPECT_EQ(ExecuteConsoleCommand("army"), 3);
    int after = 0;
    for (int i = 0; i < SIDE_SLOTS; i++) after += gUnits[0][i].type != 0;
    EXPECT_EQ(after, units);
    EXPECT_EQ(Orders(), before);
    ConsoleReset();
    EXPECT_EQ(gChatSeeAll, 0);
    gSetup.musicOn = musicOn;
    gSetup.effectsOn = effectsOn;
    gVisionShareMask = share;
}

int sSaves, sMenuMode;

// The display words on the test's own display: each new mode is stored in the settings and
// the menus' copy and saved, the cell at the middle of the view stays there, and the mode
// already set changes nothing.
TEST_F(Console, DisplayWordsSwitchTheModeAroundTheViewsMiddle) {
    gDisplayLayoutFn = LayoutGameView;
    ASSERT_EQ(DisplayInit(640, 480), 1);
    gDisplayMode = 0;
    int32_t mode = gSetup.displayMode;
    int (*save)() = gViewSettingsSave;
    void (*copy)(int) = gViewMenuModeCopy;
    gViewSettingsSave = [] { sSaves++; return 0; };
    gViewMenuModeCopy = [](int m) { sMenuMode = m; };
    sSaves = 0;
    sMenuMode = -1;
    gSetup.displayMode = 0;
    MapSetSize(128, 64);
    SetViewCellX(40);
    SetViewCellY(20);
    auto middle = [] { return std::pair<int, int>((gViewCellX + gViewWidth / 64) & gCellMaskX,
                                                  (gViewCellY + gViewHeight / 64) & gCellMaskY); };
    std::pair<int, int> mid = middle();
    struct Row { const char* word; int index, mode, width, saves; } rows[] = {
        {"mode640",  5, 0, 640,  0},                 // already set: nothing
        {"MODE800",  6, 1, 800,  1},
        {"mode1024", 7, 2, 1024, 2},
        {"mode1024", 7, 2, 1024, 2},
        {"mode640",  5, 0, 640,  3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(ExecuteConsoleCommand(r.word), r.index) << r.word;
        EXPECT_EQ(gSetup.displayMode, r.mode) << r.word;
        EXPECT_EQ(gDisplayMode, r.mode) << r.word;
        EXPECT_EQ(gScreenWidth, r.width) << r.word;
        EXPECT_EQ(sSaves, r.saves) << r.word;
        if (r.saves) EXPECT_EQ(sMenuMode, r.mode) << r.word;
        EXPECT_EQ(middle(), mid) << r.word;
    }
    EXPECT_EQ(Orders(), 0);                          // this machine's screen only
    gViewSettingsSave = save;
    gViewMenuModeCopy = copy;
    gSetup.displayMode = mode;
    DisplayRelease();
    gDisplayLayoutFn = nullptr;
    gDisplayMode = 0;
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
