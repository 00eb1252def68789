// Order queues: the overflow rule, the doubled bytes of network copies, and the merge of due
// orders into the local queue.
#include <gtest/gtest.h>

#include <cmath>

#include "objects/tables.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/session.h"
#include "tests/support/packed_value.h"

namespace {

class OrderQueues : public ::testing::Test {
protected:
    void SetUp() override {
        OrderQueuesClear();
        OrderParamsClear();
        gGameType = GAME_CAMPAIGN;
        gGameTime = 0;
        for (int s = 0; s < 8; s++) gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE;
        gPlayers[0].flags |= PLAYER_HUMAN;
    }
    static OrderRecord Rec(double t, uint16_t target, uint16_t owner, uint16_t a, uint16_t b, int p0 = -1) {
        OrderRecord o{};
        o.time = t; o.target = target; o.owner = owner; o.codeA = a; o.codeB = b;
        for (int& p : o.params) p = -1;
        o.params[0] = p0;
        return o;
    }
};

TEST_F(OrderQueues, FullQueueRefusesOnlyTheNewOrder) {
    for (int i = 0; i < ORDER_QUEUE_MAX; i++) {
        OrderParamSet(0, i);
        ASSERT_EQ(OrderQueueAdd(uint16_t(i % 99 + 1), 0x80, 10, 12), i + 1);
    }
    int dropped = gOrderDropped;
    EXPECT_EQ(OrderQueueAdd(1, 0x80, 10, 12), 0);
    EXPECT_EQ(gOrderCount, ORDER_QUEUE_MAX);            // the 300 queued orders are kept
    EXPECT_EQ(Val(gOrderQueue[299].params[0]), 299);
    EXPECT_EQ(gOrderDropped, dropped + 1);
    for (int i = 0; i < ORDER_INCOMING_MAX; i++) ASSERT_EQ(OrderIncomingAdd(Rec(1.0, 1, 0, 1, 1)), 1);
    EXPECT_EQ(OrderIncomingAdd(Rec(1.0, 1, 0, 1, 1)), 0);
    EXPECT_EQ(gIncomingCount, ORDER_INCOMING_MAX);
    // Due orders meet the full queue: none is merged and none is lost.
    EXPECT_EQ(OrderIncomingMerge(1.0), 0);
    EXPECT_EQ(gOrderCount, ORDER_QUEUE_MAX);
    EXPECT_EQ(gIncomingCount, ORDER_INCOMING_MAX);
    EXPECT_EQ(Val(gOrderQueue[299].params[0]), 299);
    // With the queue run, the merge fills it to its last slot and keeps the rest waiting.
    gOrderCount = 0;
    EXPECT_EQ(OrderIncomingMerge(1.0), 0);
    EXPECT_EQ(gOrderCount, ORDER_QUEUE_MAX);
    EXPECT_EQ(gIncomingCount, ORDER_INCOMING_MAX - ORDER_QUEUE_MAX);
    EXPECT_EQ(Val(gOrderQueue[299].owner), 0);
}

TEST_F(OrderQueues, IssueQueuesLocallyOutsideANetworkGame) {
    OrderParamsClear();
    OrderParamSet(3, 77);
    EXPECT_EQ(IssueOrder(5, 0x80, 1, 2), 1);
    EXPECT_EQ(Val(gOrderQueue[0].params[3]), 77);
    EXPECT_EQ(Val(gOrderQueue[0].params[2]), -1);
    EXPECT_EQ(gProposalCount, 0);
}

TEST_F(OrderQueues, ProposalsCarryDoubledBytesAndNeverGoBackInTime) {
    gGameType = GAME_NET;
    gNetDelay = 0.5;
    gLastProposalTime = 3.0;
    gGameTime = 1.0;
    EXPECT_EQ(IssueOrder(300, 0x80, 300, 12), 1);   // human side 0: proposed
    const OrderRecord& p = gOrderProposals[0];
    EXPECT_EQ(Val(p.time), 3.0);
    EXPECT_EQ(Val(p.target), 0x2C2C);
    EXPECT_EQ(Val(p.codeA), 0x2C2C);
    EXPECT_EQ(Val(p.owner), 0x8080);
    EXPECT_EQ(OrderVerifyBytes(p), 0);
    OrderRecord bad = p;
    bad.codeB = 0x120C;
    gGameType = GAME_CAMPAIGN;   // no session to close in a test
    EXPECT_EQ(OrderVerifyBytes(bad), -1);
    gGameType = GAME_NET;
    EXPECT_EQ(IssueOrder(1, 0x81, 1, 1), 2);   // computer side 1: proposed as well
    EXPECT_EQ(gOrderCount, 0);
    EXPECT_EQ(OrderQueueAdd(1, 0x81, 1, 1), 1); // the direct issuers queue on every peer
    // Received orders come back to the low byte; an owner side above 7 is refused.
    EXPECT_EQ(OrderIncomingAdd(p), 1);
    EXPECT_EQ(Val(gOrderIncoming[0].codeA), 44);
    EXPECT_EQ(OrderIncomingAdd(Rec(1, 1, 0x8C, 1, 1)), 0);
    EXPECT_EQ(OrderIncomingAdd(Rec(std::nan(""), 1, 0x81, 1, 1)), 0);
    EXPECT_EQ(OrderIncomingAdd(Rec(1.0, 150, 0x41, 1, 1)), 0);   // no building slot 150
    EXPECT_EQ(OrderIncomingAdd(Rec(1.0, 150, 0x01, 1, 1)), 1);   // a side-level target may
    gGameType = GAME_CAMPAIGN;
}

TEST_F(OrderQueues, MergeKeepsIdenticalOrdersAndResolvesCompetingOnes) {
    gOrderCount = 0;
    // Two identical train orders for building 4 of side 1 both arrive.
    OrderIncomingAdd(Rec(2.0, 4, 0x41, 109, 0, 7));
    OrderIncomingAdd(Rec(2.0, 4, 0x41, 109, 0, 7));
    // A move then an attack for unit 3 of side 2 at the same time: the larger code B wins.
    OrderIncomingAdd(Rec(2.0, 3, 0x82, 10, 12));
    OrderIncomingAdd(Rec(2.0, 3, 0x82, 20, 14));
    OrderIncomingAdd(Rec(2.0, 3, 0x82, 10, 12));   // and a smaller one after it loses
    // Side 0's order is due later.
    OrderIncomingAdd(Rec(5.0, 9, 0x80, 10, 12));
    EXPECT_EQ(OrderIncomingMerge(2.0), 0);
    ASSERT_EQ(gOrderCount, 3);
    EXPECT_EQ(Val(gOrderQueue[0].codeA), 109);
    EXPECT_EQ(Val(gOrderQueue[1].codeA), 109);
    EXPECT_EQ(Val(gOrderQueue[2].codeB), 14);
    EXPECT_EQ(gIncomingCount, 1);
    // An earlier queued order is overwritten by a later due one.
    gOrderQueue[2].time = 1.5;
    OrderIncomingAdd(Rec(2.0, 3, 0x82, 30, 1));
    OrderIncomingMerge(2.0);
    EXPECT_EQ(Val(gOrderQueue[2].codeA), 30);
    EXPECT_EQ(OrderIncomingMerge(5.0), 1);
    EXPECT_EQ(Val(gOrderQueue[3].target), 9);
    // A due cancel meets every competing queued order of the building: 109, 109 + 111 gives
    // 111, 111, not 111, 109.
    gOrderCount = 0;
    gOrderQueue[gOrderCount++] = Rec(1.0, 4, 0x41, 109, 109, 7);
    gOrderQueue[gOrderCount++] = Rec(1.0, 4, 0x41, 109, 109, 7);
    OrderIncomingAdd(Rec(2.0, 4, 0x41, 111, 111, 7));
    OrderIncomingMerge(2.0);
    ASSERT_EQ(gOrderCount, 2);
    EXPECT_EQ(Val(gOrderQueue[0].codeA), 111);
    EXPECT_EQ(Val(gOrderQueue[1].codeA), 111);
}

TEST_F(OrderQueues, MergeVisitsSidesInOrderAndSkipsInactiveOnes) {
    gPlayers[3].flags = PLAYER_PRESENT;   // not active
    OrderIncomingAdd(Rec(1.0, 1, 0x83, 1, 1));
    OrderIncomingAdd(Rec(1.0, 1, 0x82, 1, 1));
    OrderIncomingAdd(Rec(1.0, 1, 0x81, 1, 1));
    EXPECT_EQ(OrderIncomingMerge(1.0), 0);
    ASSERT_EQ(gOrderCount, 2);
    EXPECT_EQ(Val(gOrderQueue[0].owner), 0x81);
    EXPECT_EQ(Val(gOrderQueue[1].owner), 0x82);
    EXPECT_EQ(gIncomingCount, 1);
    EXPECT_EQ(Val(gOrderIncoming[0].owner), 0x83);
}

TEST_F(OrderQueues, RecordEncodesTo68LittleEndianBytes) {
    OrderRecord o = Rec(1.25, 0x0102, 0x0304, 0x0506, 0x0708, -2);
    o.params[12] = 0x0A0B0C0D;
    uint8_t bytes[ORDER_RECORD_SIZE];
    OrderEncode(&o, bytes);
    EXPECT_EQ(bytes[8], 0x02);
    EXPECT_EQ(bytes[15], 0x07);
    EXPECT_EQ(bytes[64], 0x0D);
    OrderRecord back;
    ASSERT_EQ(OrderDecode(bytes, sizeof bytes, &back), 0);
    EXPECT_EQ(memcmp(&back, &o, sizeof o), 0);
    EXPECT_EQ(OrderDecode(bytes, 67, &back), -1);
}

}  // namespace
