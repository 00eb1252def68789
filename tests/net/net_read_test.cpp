// The reader of received datagrams: what a peer sends is applied only when every message of
// the datagram lies inside it and speaks for the sender's own side.
#include "net/net.h"
#include "net/net_local.h"
#include "defs/texts.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/orders.h"
#include "world/session.h"
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace {

struct NetReadTest : ::testing::Test {
    void SetUp() override {
        ViewInstallHooks();     // notices and chat lines go to the view's message log
        NetReset();
        OrderQueuesClear();
        memset(gPlayers, 0, sizeof gPlayers);
        int32_t ids[3] = {100, 200, 300};
        for (int s = 0; s < 3; s++) {
            gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
            gPlayers[s].netId = ids[s];
        }
        for (int s = 3; s < 8; s++) gPlayers[s].netId = -1;
        gLocalSide = 0;
        gNetLocalId = 100;
        gGameType = GAME_NET;
        NetActivePlayers();
    }
    void TearDown() override { gGameType = GAME_CAMPAIGN; }
};

// An order message in network form for a unit of `side`, as the sender builds it.
std::vector<uint8_t> OrderMessage(int side, double time) {
    OrderRecord o = {};
    o.time = time;
    o.target = 5;
    o.owner = uint16_t(0x80 | side);
    o.codeA = 15;
    o.codeB = 10;
    for (int32_t& p : o.params) p = -1;
    gNetSendFill = 0;
    NetgameSendOrderAdd(&o);
    std::vector<uint8_t> m(gNetSendBuffer, gNetSendBuffer + gNetSendFill);
    gNetSendFill = 0;
    return m;
}

std::vector<uint8_t> TimeMessage(double t) {
    std::vector<uint8_t> m(9, 2);
    memcpy(&m[1], &t, 8);
    return m;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace

TEST_F(NetReadTest, OwnOrdersAndTimesAreApplied) {
    std::vector<uint8_t> d = Cat(OrderMessage(1, 12.5), TimeMessage(13.0));
    ASSERT_EQ(d.size(), 69u + 9u);
    EXPECT_EQ(NetDatagramApply(200, d.data(), int32_t(d.size())), 0);
    EXPECT_EQ(gIncomingCount, 1);
    EXPECT_EQ(gOrderIncoming[0].owner & 0xFF, 0x81);
    EXPECT_DOUBLE_EQ(gNetAnnouncedTime[1], 13.0);
    EXPECT_EQ(gNetBadMessages, 0);
}

TEST_F(NetReadTest, MalformedOrForeignDatagramsAreDroppedAndCounted) {
    std::vector<uint8_t> order = OrderMessage(1, 12.5);
    std::vector<uint8_t> foreign = OrderMessage(2, 12.5);   // side 2 sent by side 1
    std::vector<uint8_t> chat = {5, 40, 0xFF, 'h', 'i'};     // text runs past the datagram
    std::vector<uint8_t> nan = TimeMessage(0.0);
    uint64_t bits = 0x7FF8000000000000ull;
    memcpy(&nan[1], &bits, 8);
    const struct { const char* what; int32_t sender; std::vector<uint8_t> data; } kCases[] = {
        {"order for another side", 200, foreign},
        {"order cut short", 200, std::vector<uint8_t>(order.begin(), order.begin() + 41)},
        {"time cut short", 200, {2, 0, 0, 0, 0}},
        {"unknown type", 200, {9, 1, 2, 3}},
        {"chat past the end", 200, chat},
        {"time that is no number", 200, nan},
        {"good time then garbage", 200, Cat(TimeMessage(20.0), {7})},
        {"control payload cut", 200, {4, 11, 1, 2}},
        {"unknown sender", 999, TimeMessage(20.0)},
        {"the local player's own id", 100, TimeMessage(20.0)},
    };
    int n = 0;
    for (const auto& c : kCases) {
        EXPECT_EQ(NetDatagramApply(c.sender, c.data.data(), int32_t(c.data.size())), -1) << c.what;
        EXPECT_EQ(gNetBadMessages, ++n) << c.what;
    }
    // Nothing of them was applied, and the game goes on.
    EXPECT_EQ(gIncomingCount, 0);
    EXPECT_DOUBLE_EQ(gNetAnnouncedTime[1], 10.0);
    EXPECT_EQ(gGameType, GAME_NET);
    EXPECT_EQ(gPlayers[1].flags & PLAYER_HUMAN, PLAYER_HUMAN);
}

TEST_F(NetReadTest, LeaveAndKeepAliveAreTakenForTheSender) {
    // A keep-alive naming the local player counts as a late notice.
    std::vector<uint8_t> ka = {3, 100, 0, 0, 0};
    EXPECT_EQ(NetDatagramApply(300, ka.data(), 5), 0);
    EXPECT_EQ(gNetLateNotices, 1);
    std::vector<uint8_t> t25 = TimeMessage(25.0);
    EXPECT_EQ(NetDatagramApply(300, t25.data(), 9), 0);
    std::vector<uint8_t> leave = {4, 1};
    EXPECT_EQ(NetDatagramApply(300, leave.data(), 2), 0);
    // The lockstep stops waiting for it now; the simulation marks it left at its last time.
    EXPECT_TRUE(NetPlayerGone(2));
    EXPECT_FALSE(NetPlayerGone(1));
    EXPECT_EQ(NetActivePlayers(), 2);
    ASSERT_EQ(gIncomingCount, 1);
    EXPECT_EQ(gOrderIncoming[0].owner, OWNER_SPECIAL);
    EXPECT_EQ(gOrderIncoming[0].codeA, ORDER_SPECIAL_LEFT);
    EXPECT_EQ(gOrderIncoming[0].target, 0x82);
    EXPECT_DOUBLE_EQ(gOrderIncoming[0].time, 25.0);
    // A dropped player's datagrams are no longer applied.
    std::vector<uint8_t> t = TimeMessage(30.0);
    EXPECT_EQ(NetDatagramApply(300, t.data(), 9), 0);
    EXPECT_DOUBLE_EQ(gNetAnnouncedTime[2], 25.0);
}

TEST_F(NetReadTest, LeaveNoticeWithALongTextStaysInsideItsLine) {
    // A language file may give the leave text any length; the notice is cut, never overrun.
    static char16_t longText[MSG_LOG_CHARS + 8];
    for (size_t i = 0; i + 1 < sizeof longText / sizeof longText[0]; i++) longText[i] = u'x';
    const char16_t* saved = gTextTable[165];
    gTextTable[165] = longText;
    std::vector<uint8_t> leave = {4, 1};
    EXPECT_EQ(NetDatagramApply(200, leave.data(), 2), 0);
    gTextTable[165] = saved;
    int found = 0;
    for (int l = 0; l < MSG_LOG_LINES; l++) {
        const char16_t* line = gMsgLogText[l];
        size_t n = 0;
        while (n < MSG_LOG_CHARS && line[n]) n++;
        ASSERT_LT(n, size_t(MSG_LOG_CHARS)) << "line " << l << " has no terminator";
        if (n > 0 && line[0] == u'x') {
            found = 1;
            EXPECT_EQ(line[n - 1], u')');
        }
    }
    EXPECT_EQ(found, 1);
}

namespace {

std::vector<uint8_t> OrderWith(int side, uint16_t owner, uint16_t target, uint16_t codeA) {
    OrderRecord o = {};
    o.time = 12.0;
    o.target = target;
    o.owner = uint16_t(owner | side);
    o.codeA = codeA;
    o.codeB = 1;
    for (int32_t& p : o.params) p = -1;
    gNetSendFill = 0;
    NetgameSendOrderAdd(&o);
    std::vector<uint8_t> m(gNetSendBuffer, gNetSendBuffer + gNetSendFill);
    gNetSendFill = 0;
    return m;
}

std::vector<uint8_t> Control(uint8_t sub, std::vector<uint8_t> payload) {
    std::vector<uint8_t> m = {4, sub};
    for (uint8_t b : payload) m.push_back(b);
    return m;
}

std::vector<uint8_t> F64(double v) {
    std::vector<uint8_t> b(8);
    memcpy(b.data(), &v, 8);
    return b;
}

}  // namespace

// Cheat orders, objects out of range and controls from a player who may not send them are
// refused whole; the same controls from the one who may are taken.
TEST_F(NetReadTest, CheatsAndControlsFromTheWrongPlayerAreRefused) {
    gNetHostId = 200;                    // side 1 hosts; side 0 (local) leads
    const std::vector<uint8_t> id300 = {0x2C, 0x01, 0, 0};
    const struct { const char* what; int32_t sender; std::vector<uint8_t> data; int result; } kCases[] = {
        {"cheat order 235",            200, OrderWith(1, 0x80, 5, 235), -1},
        {"cheat order 250",            200, OrderWith(1, 0x00, 0, 250), -1},
        {"cheat order 246",            200, OrderWith(1, 0x40, 5, 246), -1},
        {"unit slot out of range",     200, OrderWith(1, 0x80, 100, 15), -1},
        {"building slot out of range", 200, OrderWith(1, 0x40, 200, 15), -1},
        {"end of game from a member",  300, Control(2, {}), -1},
        {"delay from a member",        300, Control(11, F64(2.0)), -1},
        {"resume from a non-leader",   300, Control(14, {}), -1},
        {"pause from a non-leader",    200, Control(13, F64(20.0)), -1},
        {"drop from a non-leader",     200, Cat(Control(8, id300), F64(20.0)), -1},
        {"vote answer with no vote",   200, Control(6, id300), -1},
        {"pause time no number",       200, Control(13, F64(NAN)), -1},
        {"report time no number",      300, Cat(Control(15, F64(NAN)), {1, 0, 0, 0}), -1},
        {"good order, then a cheat",   200, Cat(OrderWith(1, 0x80, 5, 15), OrderWith(1, 0x80, 5, 240)), -1},
        {"delay of zero from the host", 200, Control(11, F64(0.0)), -1},
        {"negative delay from the host", 200, Control(11, F64(-3.0)), -1},
        {"delay past its bound",       200, Control(11, F64(601.0)), -1},
        {"delay scale of zero",        200, Cat(Control(12, F64(0.0)), id300), -1},
        {"delay from the host",        200, Control(11, F64(2.0)), 0},
        {"unknown sub-codes skipped",  300, Cat(Control(0, {}), Control(200, {})), 0},
    };
    int bad = 0;
    for (const auto& c : kCases) {
        EXPECT_EQ(NetDatagramApply(c.sender, c.data.data(), int32_t(c.data.size())), c.result) << c.what;
        if (c.result < 0) bad++;
        EXPECT_EQ(gNetBadMessages, bad) << c.what;
        EXPECT_EQ(gIncomingCount, 0) << c.what;
    }
    EXPECT_DOUBLE_EQ(gNetDelay, 2.0);
    EXPECT_EQ(gNetPendingPause, 0.0);
    EXPECT_EQ(gPlayers[2].flags & PLAYER_HUMAN, PLAYER_HUMAN);
}

// A received order that finds the incoming buffer full ends the game here, never silently.
TEST_F(NetReadTest, AFullIncomingBufferEndsTheGame) {
    int failures = 0;
    static int* sFailures;
    sFailures = &failures;
    void (*saved)() = gNetShowFailure;
    gNetShowFailure = [] { (*sFailures)++; };
    gIncomingCount = ORDER_INCOMING_MAX;
    std::vector<uint8_t> d = OrderMessage(1, 12.5);
    NetDatagramApply(200, d.data(), int32_t(d.size()));
    gNetShowFailure = saved;
    EXPECT_EQ(failures, 1);
    EXPECT_EQ(gIncomingCount, ORDER_INCOMING_MAX);
    EXPECT_EQ(gNetBadMessages, 1);
    gIncomingCount = 0;
}
