// State digest over whole runs of the session runner.
#include <gtest/gtest.h>

#include <vector>

#include "defs/defs.h"
#include "frontend/frontend.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "world/digest.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/pathstore.h"
#include "world/map.h"
#include "world/session.h"

namespace {

int GroundType() {
    for (int t = 1; t < MAX_UNIT_TYPES; t++) {
        const UnitType& u = gUnitTypes[t];
        if (u.typeClass >= 1 && u.typeClass <= 14 && u.moveCodeA == 15 && u.moveCodeB == 10 &&
            u.maxHitPoints > 0)
            return t;
    }
    return 0;
}

// A ground unit made at the start cell, sent towards targetX, and a resource order; the
// view hook runs between steps, as a peer's own view and input would.
WorldDigestParts RunSession(int targetX, int sessionSeed = 0, void (*view)(int64_t) = nullptr,
                            bool computerPlayers = false) {
    SessionRunConfig cfg;
    cfg.sides = 4;
    cfg.computerPlayers = computerPlayers;
    cfg.sessionSeed = sessionSeed;
    EXPECT_EQ(SessionRunnerStart(cfg), 0);
    int type = GroundType();
    EXPECT_GT(type, 0);
    SessionRunOrder spawn = SessionUnitOrder(0, 0, 0x00, 235, 0);
    spawn.params[1] = type;
    spawn.params[4] = gPlayers[0].startX[1];
    spawn.params[5] = gPlayers[0].startY[1];
    SessionRunnerSteps(2, &spawn, 1);
    int slot = 0;
    for (int s = 1; s < SIDE_SLOTS && !slot; s++) if (gUnits[0][s].type == type) slot = s;
    EXPECT_GT(slot, 0);
    SessionRunOrder move = SessionUnitOrder(3, uint16_t(slot), 0x80, 15, 10);
    move.params[0] = targetX;
    move.params[1] = gPlayers[0].startY[1];
    SessionRunOrder money = SessionUnitOrder(5, 0, 0x01, 237, 0);
    money.params[2] = 40;
    money.params[3] = 2;
    const SessionRunOrder orders[] = {move, money};
    if (!view) {
        SessionRunnerSteps(60, orders, 2);
    } else {
        for (int64_t n = 0; n < 60; n++) {   // the orders name absolute step indices
            SessionRunnerSteps(1, orders, 2);
            view(n);
        }
    }
    WorldDigestParts p;
    WorldDigestCompute(&p);
    return p;
}

TEST(Digest, SameOrdersSameStateChangedOrderOtherState) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    int x = (gPlayers[0].startX[1] + 6) & gCellMaskX;
    int other = (gPlayers[0].startX[1] + 9) & gCellMaskX;
    WorldDigestParts a = RunSession(x), b = RunSession(x), c = RunSession(other);
    EXPECT_EQ(a.all, b.all);
    for (int i = 0; i < DIGEST_PARTS; i++) EXPECT_EQ(a.part[i], b.part[i]) << WorldDigestPartName(i);
    EXPECT_NE(a.all, c.all);
    EXPECT_NE(a.part[DIGEST_UNITS], c.part[DIGEST_UNITS]);
    EXPECT_EQ(a.part[DIGEST_DEPOSITS], c.part[DIGEST_DEPOSITS]);
    EXPECT_NE(RunSession(x, 1).part[DIGEST_RANDOM], a.part[DIGEST_RANDOM]);
}

TEST(Digest, LocalViewStateIsLeftOut) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    uint64_t d = WorldDigest();
    int start = gPlayers[0].startUnit[1];
    gUnits[0][start].group = 3;                 // the local control group
    gMapCells[MapIndex(1, 1)].tile ^= MAP_TILE_EXPLORED;
    gMapCells[MapIndex(1, 1)].seenBy ^= 0x10;
    EXPECT_EQ(WorldDigest(), d);
    gUnits[0][start].flags ^= 1;                // changed only through orders: simulation state
    EXPECT_NE(WorldDigest(), d);
}


// Every simulation table is in the digest: one byte changed anywhere in it changes the hash.
TEST(Digest, EverySimulationTableCounts) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    const struct { const char* name; void* at; } kCases[] = {
        {"unit", &gUnits[3][40].hitPoints},
        {"building", &gBuildings[5][99].activity},
        {"map cell", &gMapCells[MapIndex(7, 9)].occupant},
        {"passability", &gPassability[MapIndex(2, 3)]},
        {"deposits", &gDepositMap[17]},
        {"side record", &gPlayers[6].presence[3]},
        {"alliances", &gAlliances[2][5]},
        {"resources", &gResourceStocks[4].amount[9]},
        {"sight count", &SightCount(20, 21, 7)},
        {"ever seen", &SightEverSeen(30, 31)},
        {"path slot", &gPathStore[2][50]},
        {"path slot used", &gPathSlotUsed[7][99]},
        {"planet state", &gPlanetState[12]},
        {"planet times", &gPlanetAttackTime[4]},
        {"speed factor", &gSideSpeeds[3]},
        {"deposit reduction", &gDepositReduction},
        {"planet live", &gPlanetLive},
        {"cheats allowed", &gSessionCheats},
    };
    for (const auto& c : kCases) {
        const uint64_t before = WorldDigest();
        uint8_t* b = static_cast<uint8_t*>(c.at);
        *b ^= 0x40;
        EXPECT_NE(WorldDigest(), before) << c.name;
        *b ^= 0x40;
        EXPECT_EQ(WorldDigest(), before) << c.name;
    }
}


// Two peers hold different incoming orders between steps (they arrive when the network
// brings them); only what is merged into the local queue is state.
TEST(Digest, IncomingOrdersCountOnlyOnceMerged) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    const uint64_t before = WorldDigest();
    OrderRecord o{};
    o.time = gGameTime + 5.0;
    o.owner = 0x00;
    o.codeA = o.codeB = 231;
    for (int i = 0; i < ORDER_PARAMS; i++) o.params[i] = -1;
    ASSERT_EQ(OrderIncomingAdd(o), 1);
    EXPECT_EQ(WorldDigest(), before);
    OrderIncomingMerge(gGameTime + 5.0);
    EXPECT_EQ(gOrderCount, 1);
    EXPECT_NE(WorldDigest(), before);
}


// What one peer's view does between steps (shared sight of another side, the fog it opens,
// control groups) never reaches the simulation.
void ViewMeddles(int64_t n) {
    if (n % 7 == 3) VisionShareAdd(1 + int(n % 3));
    if (n % 11 == 5) VisionShareRemove(1 + int(n % 3));
    gControlGroups[int(n % 9) + 1].count = 0;
    VisionRecompute();
}

TEST(Digest, OnePeersViewLeavesTheSimulationAlike) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    int x = 20;
    WorldDigestParts a = RunSession(x);
    ASSERT_EQ(SessionRunnerInit(), 0);
    WorldDigestParts b = RunSession(x, 0, ViewMeddles);
    for (int i = 0; i < DIGEST_PARTS; i++) EXPECT_EQ(a.part[i], b.part[i]) << WorldDigestPartName(i);
    // The same with the computer players running inside the steps.
    ASSERT_EQ(SessionRunnerInit(), 0);
    WorldDigestParts c = RunSession(x, 0, nullptr, true);
    ASSERT_EQ(SessionRunnerInit(), 0);
    WorldDigestParts d = RunSession(x, 0, ViewMeddles, true);
    for (int i = 0; i < DIGEST_PARTS; i++) EXPECT_EQ(c.part[i], d.part[i]) << WorldDigestPartName(i);
}

}  // namespace
