// The network dialogs over the game: the countdown dialog of the leader and of another
// player, its wait and drop buttons, and the game states the dialogs leave behind.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/gamestate.h"
#include "frontend/lobby.h"
#include "view/frame.h"
#include "view/net_dialogs.h"
#include "world/session.h"
#include "world/fog.h"
#include "world/orders.h"
#include "net/net.h"

namespace {

struct NetDialogs : ::testing::Test {
    PlayerRecord saved[8];
    int32_t localSide, state;
    void SetUp() override {
        memcpy(saved, gPlayers, sizeof saved);
        localSide = gLocalSide;
        state = gGameState;
        LobbyDialogsInstall();
        for (int s = 0; s < 8; s++) gPlayers[s].flags = 0;
        // Three humans: sides 0 and 1 and the awaited side 2.
        for (int s = 0; s < 3; s++) {
            gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
            gPlayers[s].netId = s + 1;
            snprintf(gPlayers[s].name, sizeof gPlayers[s].name, "P%d", s);
        }
        gMenuHead = nullptr;
        gMenuPopup = nullptr;
        gMenuScreenHook = nullptr;
        gNetCountdown = 50;
        gNetWaitTime = 12.0;
    }
    void TearDown() override {
        memcpy(gPlayers, saved, sizeof saved);
        gLocalSide = localSide;
        gGameState = state;
        gMenuHead = nullptr;
        gMenuScreenHook = nullptr;
        gNetDialogHooks = {};
        gNetCountdown = 60;
        gNetWaitTime = 1.0;
    }
};

TEST_F(NetDialogs, OnlyTheLeaderSeesTheSecondsWaitAndDrop) {
    struct Row { int local; int leader; } rows[] = {{0, 1}, {1, 0}};
    for (const Row& r : rows) {
        gLocalSide = r.local;
        gGameState = GS_GAME;
        WaitDialogOpen(2);
        EXPECT_EQ(gWaitLeader, r.leader) << r.local;
        EXPECT_EQ(gGameState, GS_MENU);                 // the banner over the game
        EXPECT_EQ(gMenuScreenHook, WaitDialogFrame);
        EXPECT_EQ(CountdownDialog(), -1);
        EXPECT_EQ(gMenuHead, &WaitCountdownScreen);
        // Items 2, 3, 4: seconds, wait, drop; hidden (0x80) for a player who does not lead.
        MenuItem** items = WaitCountdownScreen.items;
        for (int i = 2; i <= 4; i++) EXPECT_EQ((items[i]->flagsA & 0x80) != 0, r.leader == 0) << i;
        EXPECT_STREQ(reinterpret_cast<const char*>(u"50"), reinterpret_cast<const char*>(gCountdownText));
        WaitDialogClose();
        EXPECT_EQ(gMenuHead, nullptr);
        EXPECT_EQ(gMenuScreenHook, nullptr);
        EXPECT_EQ(gGameState, GS_GAME);
        EXPECT_EQ(gWaitPlayer, -1);
    }
}

TEST_F(NetDialogs, WaitStartsOverDropAnswersTheNextCallAndState4Stays) {
    gLocalSide = 0;
    gGameState = GS_GAME;
    WaitDialogOpen(2);
    CountdownDialog();
    CountdownWait();
    EXPECT_EQ(gNetCountdown, 60);
    EXPECT_EQ(gNetWaitTime, 1.0);
    CountdownDrop();
    WaitDialogOpen(2);                                  // the next frames of the wait show it again
    WaitDialogOpen(2);
    EXPECT_EQ(CountdownDialog(), 2);                    // the awaited side, and the dialog closes
    EXPECT_EQ(gMenuHead, nullptr);
    EXPECT_EQ(gGameState, GS_GAME);
    EXPECT_EQ(CountdownDialog() >= 0 ? 1 : 0, 0);       // pressed once only
    WaitDialogClose();
    // A press for one player does not drop another who is awaited next.
    WaitDialogOpen(2);
    CountdownDialog();
    CountdownDrop();
    WaitDialogClose();
    WaitDialogOpen(1);
    EXPECT_EQ(CountdownDialog(), -1);
    WaitDialogClose();

    // An encyclopaedia page open over the battle (state 4) stays so.
    gGameState = GS_INFO;
    WaitDialogClose();
    EXPECT_EQ(gGameState, GS_INFO);
    // The synchronised pause: state 8, then the state it came from.
    gGameState = GS_GAME;
    NetWaitEnter();
    EXPECT_EQ(gGameState, GS_NETWAIT);
    NetWaitLeave();
    EXPECT_EQ(gGameState, GS_GAME);
}

}  // namespace

namespace {

struct PlayerScreenRows : ::testing::Test {
    PlayerRecord saved[8];
    SideSetup sides[8];
    int32_t localSide, gameType, proposals, orders;
    uint8_t vision, chat;
    void SetUp() override {
        memcpy(saved, gPlayers, sizeof saved);
        memcpy(sides, gSessionSides, sizeof sides);
        localSide = gLocalSide;
        gameType = gGameType;
        vision = gVisionShareMask;
        chat = gChatRecipientMask;
        proposals = gProposalCount;
        orders = gOrderCount;
        memset(gSessionSides, 0, sizeof gSessionSides);
        for (int s = 0; s < 8; s++) gPlayers[s].flags = 0;
        gGameType = GAME_CAMPAIGN;
        gLocalSide = 0;
        gVisionShareMask = 0;
        gChatRecipientMask = 0;
    }
    void TearDown() override {
        memcpy(gPlayers, saved, sizeof saved);
        memcpy(gSessionSides, sides, sizeof sides);
        gLocalSide = localSide;
        gGameType = gameType;
        gVisionShareMask = vision;
        gChatRecipientMask = chat;
        gProposalCount = proposals;
        gOrderCount = orders;
    }
    static int Orders() { return gProposalCount + gOrderCount; }
};

TEST_F(PlayerScreenRows, RowsFollowTheSidesAndOkChangesOnlyHumanOnes) {
    const int kHuman = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
    gPlayers[0].flags = kHuman;
    gPlayers[1].flags = PLAYER_PRESENT | 0x10 | 2;        // dropped: no longer human, has left
    gPlayers[2].flags = kHuman;
    gPlayers[3].flags = PLAYER_PRESENT | PLAYER_ACTIVE | 8;   // a computer side
    gPlayers[4].flags = PLAYER_PRESENT;                   // present, not active
    for (int s = 0; s < 5; s++) gSessionSides[0].relations[s] = 2;
    gSessionSides[0].relations[3] = 1;                    // allied to the computer
    ASSERT_EQ(PlayerInfoBuild(), 4);
    struct Want { int side, alliance, visionText, visionShown, chatShown, image; } want[] = {
        {1, 0, 619, 1, 0, 0},
        {2, 0, 0,   1, 1, 36},
        {3, 1, 0,   0, 0, 0},
        {4, 0, 618, 1, 0, 0},
    };
    for (int k = 0; k < 4; k++) {
        const PlayerRow& r = gPlayerRows[k];
        EXPECT_EQ(r.side, want[k].side) << k;
        EXPECT_EQ(r.alliance, want[k].alliance) << k;
        EXPECT_EQ(r.visionText, want[k].visionText) << k;
        EXPECT_EQ(r.visionShown, want[k].visionShown) << k;
        EXPECT_EQ(r.chatShown, want[k].chatShown) << k;
        EXPECT_EQ(r.image, want[k].image) << k;
    }
    // Ticks on every row: only the human side 2 (its own row, after the dropped one) changes.
    for (int k = 0; k < 4; k++) gPlayerRows[k].alliance = gPlayerRows[k].vision = gPlayerRows[k].chat = 1;
    gPlayerRows[2].alliance = 0;                          // the computer: unticked, yet kept
    int before = Orders();
    PlayerInfoApply();
    EXPECT_EQ(gSessionSides[0].relations[2], 1);
    EXPECT_EQ(gSessionSides[0].relations[1], 2);
    EXPECT_EQ(gSessionSides[0].relations[3], 1);
    EXPECT_EQ(gChatRecipientMask, 1 << 2);
    EXPECT_EQ(Orders(), before + 2);                      // the alliance and the shared vision
}

}  // namespace
