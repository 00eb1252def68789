// The game messages as a peer receives them in a prepared four-side game, and the drop vote
// with the other peers' datagrams fed in by the test: the local side leads.
#include "net/net.h"
#include "net/net_local.h"
#include "defs/texts.h"
#include "objects/tables.h"
#include "view/console.h"
#include "world/loop.h"
#include "world/exec.h"
#include "world/orders.h"
#include "world/session.h"
#include <cmath>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

std::vector<std::u16string> sChat, sNotices;

struct NetMessages : ::testing::Test {
    void SetUp() override {
        NetReset();
        OrderQueuesClear();
        memset(gPlayers, 0, sizeof gPlayers);
        const char* names[4] = {"Ann", "Bob", "Cy", "Di"};
        for (int s = 0; s < 4; s++) {
            gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
            gPlayers[s].netId = 100 * (s + 1);
            snprintf(gPlayers[s].name, sizeof gPlayers[s].name, "%s", names[s]);
            gNetAnnouncedTime[s] = 20.0;
        }
        for (int s = 4; s < 8; s++) gPlayers[s].netId = -1;
        gLocalSide = 0;
        gNetLocalId = 100;
        gNetHostId = 100;
        gLastProposalTime = 20.0;
        gGameType = GAME_NET;
        gNetPlayerCount = gNetPlayerCountStart = 4;
        NetActivePlayers();
        NetCommonTime();
        sChat.clear();
        sNotices.clear();
        gNetShowChat = [](const char16_t* l) { sChat.push_back(l); };
        gNetShowNotice = [](const char16_t* l) { sNotices.push_back(l); };
    }
    void TearDown() override {
        gGameType = GAME_CAMPAIGN;
        gNetShowChat = nullptr;
        gNetShowNotice = nullptr;
    }
};

Bytes Cat(Bytes a, const Bytes& b) { a.insert(a.end(), b.begin(), b.end()); return a; }
Bytes F64(double v) { Bytes b(8); memcpy(b.data(), &v, 8); return b; }
Bytes I32(int32_t v) { Bytes b(4); memcpy(b.data(), &v, 4); return b; }
Bytes Time(double t) { return Cat({2}, F64(t)); }
Bytes Ctl(uint8_t sub, const Bytes& payload = {}) { return Cat({4, sub}, payload); }
Bytes Chat(const char* text, uint8_t mask) {
    Bytes b = {5, uint8_t(strlen(text)), mask};
    b.insert(b.end(), text, text + strlen(text));
    return b;
}

// An order of a unit of `side` in network form, as its sender builds it; code A tells it apart.
Bytes Order(int side, double time, int codeA) {
    OrderRecord o = {};
    o.time = time;
    o.target = 5;
    o.owner = uint16_t(0x80 | side);
    o.codeA = uint16_t(codeA);
    o.codeB = 10;
    gNetSendFill = 0;
    NetgameSendOrderAdd(&o);
    Bytes m(gNetSendBuffer, gNetSendBuffer + gNetSendFill);
    gNetSendFill = 0;
    return m;
}

std::u16string Wide(const char* s) { return std::u16string(s, s + strlen(s)); }

TEST_F(NetMessages, EachRowAppliesItsEffect) {
    Bytes fourteen;
    for (int i = 0; i < 14; i++) fourteen = Cat(fourteen, Order(1, 21.0 + i * 0.1, 20 + i));
    ASSERT_EQ(fourteen.size(), 14u * 69u);
    const struct Row {
        const char* what;
        int32_t sender;
        Bytes data;
        std::function<void()> setup;
        std::function<void()> check;
    } rows[] = {
        {"14 orders, applied in order, the sender's time the last one's", 200, fourteen, [] {}, [] {
             ASSERT_EQ(gIncomingCount, 14);
             for (int i = 0; i < 14; i++) EXPECT_EQ(gOrderIncoming[i].codeA, 20 + i);
             EXPECT_DOUBLE_EQ(gNetAnnouncedTime[1], 21.0 + 13 * 0.1);
             EXPECT_DOUBLE_EQ(gCommonTime, 20.0);
         }},
        {"times held back during a vote", 300, Cat(Order(2, 30.0, 15), Time(31.0)),
         [] { gNetSessionFlags |= 0x80; }, [] {
             EXPECT_EQ(gIncomingCount, 1);               // the order is still queued
             EXPECT_DOUBLE_EQ(gNetAnnouncedTime[2], 20.0);
             EXPECT_DOUBLE_EQ(gNetAnnouncedAux[2], 31.0);
             EXPECT_DOUBLE_EQ(gCommonTime, 20.0);
         }},
        {"chat to the local side is shown", 200, Chat("hello", 0x01), [] {}, [] {
             ASSERT_EQ(sChat.size(), 1u);
             EXPECT_EQ(sChat[0], u"Bob: hello");
         }},
        {"chat to others is not shown", 200, Chat("psst", 0x0C), [] {}, [] { EXPECT_TRUE(sChat.empty()); }},
        {"chat to others with the see-all switch carries text 171", 200, Chat("psst", 0x0C),
         [] { gNetSeeAllChat = 1; }, [] {
             ASSERT_EQ(sChat.size(), 1u);
             EXPECT_EQ(sChat[0], u"Bob: psst " + std::u16string(GameText(171)));
         }},
        {"sub-code 12 for the local id scales the delay", 200, Cat(Ctl(12, F64(0.5)), I32(100)),
         [] { gNetHostId = 200; }, [] { EXPECT_DOUBLE_EQ(gNetDelay, 5.0); }},
        {"sub-code 12 naming another id changes nothing", 200, Cat(Ctl(12, F64(0.5)), I32(300)),
         [] { gNetHostId = 200; }, [] { EXPECT_DOUBLE_EQ(gNetDelay, 10.0); }},
        {"sub-codes 0, 3 and 16-255 are skipped, the next byte is a type", 400,
         Cat(Cat(Cat(Ctl(0), Ctl(3)), Cat(Ctl(16), Ctl(255))), Time(25.0)), [] {}, [] {
             EXPECT_DOUBLE_EQ(gNetAnnouncedTime[3], 25.0);
             EXPECT_EQ(gNetBadMessages, 0);
         }},
        {"a report is kept for its sender", 300, Cat(Ctl(15, F64(40.0)), I32(1234)), [] {}, [] {
             EXPECT_EQ(gNetBadMessages, 0);
         }},
    };
    for (const Row& r : rows) {
        SetUp();
        r.setup();
        ASSERT_EQ(NetDatagramApply(r.sender, r.data.data(), int32_t(r.data.size())), 0) << r.what;
        SCOPED_TRACE(r.what);
        r.check();
        EXPECT_EQ(gNetBadMessages, 0) << r.what;
        TearDown();
    }
    SetUp();
}

// A long chat text goes out cut to 255 bytes; the receiver takes its n bytes whole.
TEST_F(NetMessages, ChatIsCutTo255Bytes) {
    std::string text(300, 'x');
    Bytes sent = Chat("", 0xFF);
    sent[1] = 255;
    sent.insert(sent.end(), text.begin(), text.begin() + 255);
    ASSERT_EQ(NetDatagramApply(300, sent.data(), int32_t(sent.size())), 0);
    ASSERT_EQ(sChat.size(), 1u);
    EXPECT_EQ(sChat[0], u"Cy: " + std::u16string(255, u'x'));
}

// The chat modes follow the recipients among the other active players.
TEST_F(NetMessages, ChatModeFollowsTheRecipients) {
    gChatRecipientMask = 0;
    ChatModeUpdate();
    EXPECT_EQ(gChatMode, CHAT_NOBODY);
    ChatRecipientAdd(1);
    EXPECT_EQ(gChatMode, CHAT_CHOSEN);
    ChatRecipientAdd(2);
    ChatRecipientAdd(3);
    EXPECT_EQ(gChatMode, CHAT_ALL);
    ChatRecipientRemove(2);
    EXPECT_EQ(gChatMode, CHAT_CHOSEN);
    // The allies' mode takes the recipients from the local side's alliances.
    gChatMode = CHAT_ALLIES;
    memset(gAlliances, 2, sizeof gAlliances);
    gAlliances[0][2] = 1;
    ChatRecipientsFromAllies(0);
    EXPECT_EQ(gChatRecipientMask & 0x0E, 0x04);
}

// ---- The drop vote ----

TEST_F(NetMessages, AVoteWonDropsThePlayerAtItsLastTime) {
    gNetAnnouncedTime[3] = 22.5;
    NetCommonTime();
    NetDropVoteStart(400);
    EXPECT_TRUE(gNetSessionFlags & 0x80);
    EXPECT_EQ(gNetVoteAnswers[3][1], 6);
    EXPECT_EQ(gNetVoteAnswers[3][0], 0);
    // Times announced during the vote are held back.
    Bytes t = Time(26.0);
    ASSERT_EQ(NetDatagramApply(200, t.data(), int32_t(t.size())), 0);
    EXPECT_DOUBLE_EQ(gNetAnnouncedTime[1], 20.0);
    Bytes agree = Ctl(6, I32(400));
    ASSERT_EQ(NetDatagramApply(200, agree.data(), int32_t(agree.size())), 0);
    EXPECT_EQ(gNetVoteAnswers[3][1], 4);
    EXPECT_FALSE(NetPlayerGone(3));                    // Cy's answer is still awaited
    ASSERT_EQ(NetDatagramApply(300, agree.data(), int32_t(agree.size())), 0);
    EXPECT_TRUE(NetPlayerGone(3));
    EXPECT_FALSE(gNetSessionFlags & 0x80);
    EXPECT_EQ(gNetPlayerCount, 3);
    EXPECT_DOUBLE_EQ(gNetAnnouncedTime[1], 26.0);      // the held-back time counts again
    ASSERT_EQ(gIncomingCount, 1);
    EXPECT_EQ(gOrderIncoming[0].codeA, ORDER_SPECIAL_LEFT);
    EXPECT_EQ(gOrderIncoming[0].target, 0x83);
    EXPECT_DOUBLE_EQ(gOrderIncoming[0].time, 22.5);
    ASSERT_FALSE(sNotices.empty());
    EXPECT_NE(sNotices.back().find(u"(Di)"), std::u16string::npos);
    EXPECT_EQ(gPlayers[3].flags & PLAYER_HUMAN, PLAYER_HUMAN);   // until the order is due
    // The special order marks the side left in the step that reaches its time.
    OrderIncomingMerge(22.0);
    OrderQueueExecute();
    EXPECT_EQ(gPlayers[3].flags & PLAYER_HUMAN, PLAYER_HUMAN);
    OrderIncomingMerge(22.5);
    OrderQueueExecute();
    EXPECT_EQ(gPlayers[3].flags & (PLAYER_HUMAN | PLAYER_COMPUTER | 0x10), PLAYER_COMPUTER | 0x10);
}

TEST_F(NetMessages, OneDisagreementCallsTheVoteOffForEverybody) {
    NetDropVoteStart(400);
    Bytes t = Time(27.0);
    ASSERT_EQ(NetDatagramApply(300, t.data(), int32_t(t.size())), 0);
    Bytes no = Ctl(7, I32(400));
    ASSERT_EQ(NetDatagramApply(200, no.data(), int32_t(no.size())), 0);
    EXPECT_FALSE(gNetSessionFlags & 0x80);
    EXPECT_FALSE(NetPlayerGone(3));
    EXPECT_EQ(gNetVoteAnswers[3][2], 0);
    EXPECT_DOUBLE_EQ(gNetAnnouncedTime[2], 27.0);
    EXPECT_DOUBLE_EQ(gNetAnnouncedAux[2], -1.0);
    EXPECT_EQ(gIncomingCount, 0);
    // An answer from a player the vote does not await is refused.
    NetDropVoteStart(400);
    Bytes fromDi = Ctl(6, I32(400));
    EXPECT_EQ(NetDatagramApply(400, fromDi.data(), int32_t(fromDi.size())), -1);
}

// On a peer that did not start the vote: agree when its own last time of the player matches.
TEST_F(NetMessages, AnsweringAVoteAndTakingTheDrop) {
    gNetLocalId = 200;
    gLocalSide = 1;
    gNetAnnouncedTime[3] = 22.5;
    struct Row { double leaderTime; int answer; } rows[] = {{22.5, 2}, {23.0, 3}};
    for (const Row& r : rows) {
        gNetSessionFlags = 0;
        Bytes start = Cat(Ctl(5, I32(400)), F64(r.leaderTime));
        ASSERT_EQ(NetDatagramApply(100, start.data(), int32_t(start.size())), 0);
        EXPECT_EQ(gNetVoteAnswers[3][1], r.answer) << r.leaderTime;
        EXPECT_TRUE(gNetSessionFlags & 0x80);
    }
    // The vote's outcome: Di dropped at the time both saw.
    Bytes drop = Cat(Ctl(9, I32(400)), F64(22.5));
    ASSERT_EQ(NetDatagramApply(100, drop.data(), int32_t(drop.size())), 0);
    EXPECT_TRUE(NetPlayerGone(3));
    EXPECT_FALSE(gNetSessionFlags & 0x80);
    EXPECT_EQ(gNetPlayerCount, 3);
    ASSERT_EQ(gIncomingCount, 1);
    EXPECT_DOUBLE_EQ(gOrderIncoming[0].time, 22.5);
    EXPECT_EQ(gPlayers[0].flags & PLAYER_HUMAN, PLAYER_HUMAN);
    // Datagrams Di still sends are not applied.
    Bytes late = Time(40.0);
    EXPECT_EQ(NetDatagramApply(400, late.data(), int32_t(late.size())), 0);
    EXPECT_DOUBLE_EQ(gNetAnnouncedTime[3], 22.5);
}

// A drop whose time differs from the local one, or that names the local player, ends the
// session here: every other player is marked left at once.
TEST_F(NetMessages, ADropThatCannotAgreeEndsTheSessionHere) {
    struct Row { const char* what; Bytes data; } rows[] = {
        {"another time", Cat(Cat(Ctl(8, I32(400)), F64(99.0)), Time(50.0))},
        {"the local player named", Cat(Cat(Ctl(8, I32(200)), F64(20.0)), Time(50.0))},
        {"told it was dropped", Cat(Ctl(10, I32(200)), Time(50.0))},
    };
    for (const Row& r : rows) {
        SetUp();
        gNetLocalId = 200;
        gLocalSide = 1;
        ASSERT_EQ(NetDatagramApply(100, r.data.data(), int32_t(r.data.size())), 0) << r.what;
        for (int s : {0, 2, 3}) EXPECT_EQ(gPlayers[s].flags & PLAYER_HUMAN, 0) << r.what << s;
        EXPECT_EQ(gPlayers[1].flags & PLAYER_HUMAN, PLAYER_HUMAN) << r.what;
        EXPECT_DOUBLE_EQ(gNetAnnouncedTime[0], 20.0) << r.what;    // the rest was not read
    }
}

// With two players the leader drops the silent one directly; left alone the session closes.
TEST_F(NetMessages, TheLastDropLeavesThePlayerAlone) {
    gPlayers[2].flags = gPlayers[3].flags = 0;
    NetActivePlayers();
    NetDropPlayer(200);
    EXPECT_TRUE(NetPlayerGone(1));
    EXPECT_EQ(NetActivePlayers(), 1);
}

// The leader counts keep-alives; past 100 a player it starts the synchronised pause once.
TEST_F(NetMessages, ManyKeepAlivesStartOnePause) {
    Bytes ka = Cat({3}, I32(400));
    for (int i = 0; i < 400; i++) ASSERT_EQ(NetDatagramApply(200, ka.data(), int32_t(ka.size())), 0);
    EXPECT_EQ(gNetPendingPause, 0.0);
    ASSERT_EQ(NetDatagramApply(200, ka.data(), int32_t(ka.size())), 0);
    EXPECT_EQ(gNetPendingPause, 1.0);
    EXPECT_EQ(gNetKeepAliveCount, 0);
    ASSERT_EQ(gIncomingCount, 1);
    EXPECT_EQ(gOrderIncoming[0].codeA, ORDER_SPECIAL_PAUSE);
    EXPECT_DOUBLE_EQ(gOrderIncoming[0].time, 2.0);
    for (int i = 0; i < 401; i++) NetDatagramApply(200, ka.data(), int32_t(ka.size()));
    EXPECT_EQ(gIncomingCount, 1);                     // a pause pending is not started again
}

// The console's resync command: the leader starts the synchronised pause, another peer does not.
TEST_F(NetMessages, TheConsolesResyncPausesOnlyFromTheLeader) {
    BuildConsoleCommandTable();
    gLocalSide = 1;
    gNetLocalId = 200;
    ExecuteConsoleCommand("netsync");
    EXPECT_EQ(gNetPendingPause, 0.0);
    EXPECT_EQ(gIncomingCount, 0);
    gLocalSide = 0;
    gNetLocalId = 100;
    const double time = gGameTime;
    gGameTime = 30.0;
    ExecuteConsoleCommand("NetSync");
    EXPECT_EQ(gNetPendingPause, 1.0);
    ASSERT_EQ(gIncomingCount, 1);
    EXPECT_EQ(gOrderIncoming[0].codeA, ORDER_SPECIAL_PAUSE);
    EXPECT_DOUBLE_EQ(gLastProposalTime, 30.0 + gNetDelay);   // announced ahead for the pause
    ExecuteConsoleCommand("netsync");                 // pending already: not sent again
    EXPECT_EQ(gIncomingCount, 1);
    gGameTime = time;
}

}  // namespace
