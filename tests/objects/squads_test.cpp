/*
 * Puts squads of one to five soldiers through spawning, splitting, joining and damage, and checks
 * that the unit's type, its chain of member records and the side's category 1 count stay in
 * agreement. Size is carried by the type number, so a change of size is a change of type. Each
 * world is built by FxWorld, then DefineSquadFamily, then Squad. The join and damage tests set a
 * unit's fields by hand and let one FxStep act on them.
 */
#include <gtest/gtest.h>

#include "create_fixture.h"
#include "objects/squads.h"
#include "world/outcome.h"
#include "world/geom.h"
#include "tests/support/packed_value.h"

namespace {

enum { SQ1 = 10 };   // one-soldier type; SQ1 + k holds k + 1 soldiers

void DefineSquadFamily(int largest)
{
    for (int k = 0; k < 5; k++) {
        UnitType& t = gUnitTypes[SQ1 + k];
        // Clearing comes before the size test so that a family of four also wipes the five-soldier
        // type left by an earlier case.
        std::memset(&t, 0, sizeof t);
        if (k >= largest) continue;
        t.typeClass = 1;
        t.moveCodeA = 15;
        t.moveCodeB = 10;
        t.defaultCode = 1;
        t.sight = 2;
        t.squadSize = k + 1;
        t.soldierType = 7;
        // Twenty hit points per soldier; the 40 that a pair starts with in the damage test comes
        // from here.
        t.maxHitPoints = 20.0 * (k + 1);
        for (int s = 0; s < DEF_SIDES; s++) { t.stepSpeed[s] = 0.05; t.turnSpeed[s] = 0.01; }
    }
    gUnitStateHandlers[51] = UnitStateJoinSquad;
}

int Squad(int x, int y, int size)
{
    return SpawnUnitNear(x, y, SQ1 + size - 1, 0, CREATE_LIMIT_ORDERS);
}

// The category count equals the soldiers standing on the map.
int Recount(int side)
{
    int n = 0;
    for (int s = 1; s < SIDE_SLOTS; s++) {
        const Unit& u = gUnits[side][s];
        if (u.type && u.hitPoints > 0 && gUnitTypes[u.type].squadSize > 0) n += gUnitTypes[u.type].squadSize;
    }
    return n;
}

TEST(Squads, NewSquadChainsItsMembersInTheLayout)
{
    FxWorld(32, 32);
    DefineSquadFamily(5);
    int s = Squad(10, 10, 5);
    ASSERT_GT(s, 0);
    EXPECT_EQ(SquadChainLength(0, s), 5);
    // The owner field of entry 0 holds how many member records the side has in use.
    EXPECT_EQ(gSquadMembers[0][0].owner, 5);
    EXPECT_EQ(Val(gUnits[0][s].link), 5);   // the last record taken heads the chain
    int r = gUnits[0][s].link;
    for (int m = 1; m <= 5; m++) {
        int x, y;
        SquadLayoutPoint(5, m, &x, &y);
        EXPECT_EQ(gSquadMembers[0][r].posX, x) << m;
        EXPECT_EQ(gSquadMembers[0][r].posY, y) << m;
        r = gSquadMembers[0][r].next;
    }
    EXPECT_EQ(r, 0);
    const char* why = nullptr;
    EXPECT_EQ(SquadTableCheck(gSquadMembers, gUnits, &why), 0) << why;
    SquadMember bad[8][SQUAD_RECORDS];
    std::memcpy(bad, gSquadMembers, sizeof bad);
    bad[0][1].next = 5;   // 5 -> ... -> 1 -> 5: a loop
    EXPECT_EQ(SquadTableCheck(bad, gUnits, &why), -1);
    // A fresh copy undoes the loop, so the zero facing is the only thing left to reject.
    std::memcpy(bad, gSquadMembers, sizeof bad);
    bad[0][3].facing = 0;
    EXPECT_EQ(SquadTableCheck(bad, gUnits, &why), -1);
}

TEST(Squads, SplitOntoFreeNeighboursSharesHitPointsAndPoints)
{
    FxWorld(32, 32);
    DefineSquadFamily(5);
    int s = Squad(10, 10, 5);
    Unit& u = gUnits[0][s];
    u.hitPoints = 100.0;
    u.score = 50;
    // Four of the eight neighbours are closed.
    for (int k = 4; k < 8; k++)
        gPassability[MapIndex(10 + gNeighbourOffsets8[k].dx, 10 + gNeighbourOffsets8[k].dy)] = 0;
    // Splitting changes how many units there are but not how many soldiers, so this count must
    // come through unchanged.
    int before = gPlayerLimits[0].used[1];
    SquadSplitMember(0, s);
    EXPECT_EQ(Val(u.type), SQ1);
    EXPECT_DOUBLE_EQ(u.hitPoints, 20.0);
    EXPECT_EQ(u.score, 10);
    EXPECT_EQ(SquadChainLength(0, s), 1);
    int made = 0;
    for (int k = 1; k < SIDE_SLOTS; k++) {
        const Unit& n = gUnits[0][k];
        // Only s was spawned, so another filled slot was made by the split: four in all, one for
        // each open neighbour.
        if (!n.type || k == s) continue;
        made++;
        EXPECT_EQ(Val(n.type), SQ1);
        EXPECT_DOUBLE_EQ(n.hitPoints, 20.0);
        EXPECT_EQ(n.score, 10);
        EXPECT_TRUE(MapCellsAdjacent(n.cellX, n.cellY, 10, 10));
        EXPECT_EQ(SquadChainLength(0, k), 1);
    }
    EXPECT_EQ(made, 4);
    EXPECT_EQ(gPlayerLimits[0].used[1], before);
    EXPECT_EQ(gPlayerLimits[0].used[1], Recount(0));
    EXPECT_EQ(gSquadMembers[0][0].owner, 5);
}

TEST(Squads, JoinMergesIntoAStandingSquadOfTheFamilyWithinItsLargestSize)
{
    struct Case { int largest, mover, target; bool joins; };
    // The sizes are added and held against the largest: 3 + 2 = 5 fits in 5, 3 + 3 = 6 does not,
    // and the same 3 + 2 is refused when the family stops at 4.
    const Case cases[] = {{5, 3, 2, true}, {5, 3, 3, false}, {4, 3, 2, false}, {5, 1, 1, true}};
    for (const Case& c : cases) {
        FxWorld(32, 32);
        DefineSquadFamily(c.largest);
        int a = Squad(10, 10, c.mover), b = Squad(11, 10, c.target);
        ASSERT_GT(a, 0);
        ASSERT_GT(b, 0);
        Unit& ua = gUnits[0][a];
        ua.state = 51;
        ua.targetCellX = 11;
        ua.targetCellY = 10;
        ua.hitPoints = 30.0;
        ua.score = 4;
        gUnits[0][b].score = 6;
        double hb = gUnits[0][b].hitPoints;
        FxStep();
        if (c.joins) {
            EXPECT_EQ(gUnitTypes[gUnits[0][b].type].squadSize, c.mover + c.target) << c.mover << "+" << c.target;
            EXPECT_EQ(SquadChainLength(0, b), c.mover + c.target);
            // Hit points add up without a cap: the one-and-one case reaches 20 + 30 = 50 although
            // the merged type's maximum is 40.
            EXPECT_DOUBLE_EQ(gUnits[0][b].hitPoints, hb + 30.0);
            EXPECT_EQ(gUnits[0][b].score, 10);
            // The mover's soldiers now belong to the target, so the mover goes to state 4 and its
            // cell is free within the same tick.
            EXPECT_EQ(Val(ua.state), 4);
            EXPECT_EQ(MapCellAt(10, 10).occupant, 0);
        } else {
            EXPECT_EQ(Val(ua.state), 1) << c.mover << "+" << c.target;
            EXPECT_EQ(SquadChainLength(0, b), c.target);
        }
        EXPECT_EQ(gPlayerLimits[0].used[1], Recount(0)) << c.mover << "+" << c.target;
    }
}

TEST(Squads, MemberWalkTimeAndDamageDropsTheLastSoldier)
{
    FxWorld(32, 32);
    DefineSquadFamily(5);
    int s = Squad(10, 10, 2);
    int r = gUnits[0][s].link;
    SquadMember& m = gSquadMembers[0][r];
    m.startX = m.posX = 0;
    m.startY = m.posY = 0;
    m.goalX = 16;
    m.goalY = 8;
    // Cleared first so that the length checked below can only come from the call; its 0.05 is the
    // stepSpeed from DefineSquadFamily.
    m.walkLength = 0.0;
    SquadSetMemberTargets(0, s);
    EXPECT_NEAR(m.walkLength, 2.4, 1e-9);   // (16 + 8) x 0.05 x 2.0
    // Damage below max - max / size lowers the type and drops a member record.
    Unit& u = gUnits[0][s];
    u.pendingDamage = 25.0;   // 40 -> 15, below 40 - 20
    FxStep();
    EXPECT_EQ(Val(u.type), SQ1);
    EXPECT_EQ(SquadChainLength(0, s), 1);
    EXPECT_EQ(gSquadMembers[0][0].owner, 1);
    EXPECT_EQ(gPlayerLimits[0].used[1], Recount(0));
}

}  // namespace
