// The network code's drain of the orders proposed here.
#include <gtest/gtest.h>

#include "net/net.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/session.h"
#include "tests/support/packed_value.h"

namespace {

// Checks how orders proposed locally in a network game are drained into the incoming buffer. The
// fixture resets the global queues, clock and players before each test; the test then issues
// orders, back-dates their stamps and flushes, expecting no stamp below the last announced time.
class NetOrders : public ::testing::Test {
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

TEST_F(NetOrders, FlushMovesProposalsToTheIncomingBufferInTimeOrder) {
    gGameType = GAME_NET;
    gNetDelay = 1.0;
    // With nothing announced yet, game time plus delay sets the stamp: 2.0 + 1.0 = 3.0.
    gLastProposalTime = 0.0;
    gGameTime = 2.0;
    IssueOrder(7, 0x80, 20, 12);                 // at 3.0
    gLastProposalTime = 4.0;                     // announced later meanwhile
    gOrderProposals[0].time = 3.0;
    IssueOrder(8, 0x80, 21, 13);                 // at 4.0
    // Both queued stamps, 3.0 and 3.5, now lie below 4.0, so the flush has to raise each one.
    gOrderProposals[1].time = 3.5;               // behind the announced time
    OrderProposalsFlush();
    EXPECT_EQ(gProposalCount, 0);
    ASSERT_EQ(gIncomingCount, 2);
    EXPECT_EQ(Val(gOrderIncoming[0].target), 7);      // low bytes again for the local merge
    EXPECT_EQ(Val(gOrderIncoming[0].time), 4.0);      // raised: times never go backwards
    EXPECT_EQ(Val(gOrderIncoming[1].time), 4.0);
    // Raising stops at the announced time, so that time itself does not move.
    EXPECT_EQ(gLastProposalTime, 4.0);
    gGameType = GAME_CAMPAIGN;
}

}  // namespace
