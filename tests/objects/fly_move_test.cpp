/*
 * Flies units over a wrapping map and checks the per-cell unit chains, the routes and the sight
 * counters that move along with them. Orders given through FxMove are turned into routes and
 * movement by the FxStep calls that follow, so nothing moves until a step runs. Each route
 * occupies a path slot of its side, which has to be free again once the flyer hovers.
 */
#include <gtest/gtest.h>

#include "create_fixture.h"
#include "objects/flymove.h"
#include "world/geom.h"
#include "world/pathtrace.h"
#include "tests/support/packed_value.h"

namespace {

TEST(FlyMove, CellChainKeepsAltitudeOrder)
{
    FxWorld(32, 32);
    int a = SpawnAirUnit(5, 5, FX_FLYER, 0, CREATE_LIMIT_ORDERS);
    int b = SpawnAirUnit(5, 5, FX_FLYER, 1, CREATE_LIMIT_ORDERS);
    int c = SpawnAirUnit(5, 5, FX_FLYER, 2, CREATE_LIMIT_ORDERS);
    // Spawning has already linked the units. They are taken out before their altitudes change,
    // because a new altitude on a linked unit would break the order the chain is kept in.
    CellChainRemove(0, a); CellChainRemove(1, b); CellChainRemove(2, c);
    EXPECT_EQ(Val(MapCellAt(5, 5).unitHead), 0);
    gUnits[0][a].altitude = 20;
    gUnits[1][b].altitude = 10;
    gUnits[2][c].altitude = 20;
    CellChainInsert(0, a, 5, 5);
    CellChainInsert(1, b, 5, 5);
    CellChainInsert(2, c, 5, 5);  // goes before the unit already at 20
    uint16_t id = MapCellAt(5, 5).unitHead;
    uint16_t order[3];
    for (int i = 0; i < 3; i++) {
        order[i] = id;
        id = gUnits[ObjectIdSide(id)][ObjectIdSlot(id)].link;
    }
    EXPECT_EQ(id, 0);
    EXPECT_EQ(order[0], ObjectId(1, b));
    EXPECT_EQ(order[1], ObjectId(2, c));
    EXPECT_EQ(order[2], ObjectId(0, a));
    // A chain that loops on itself is walked a bounded number of links.
    gUnits[0][a].link = ObjectId(1, b);
    // The links now run b, c, a and back to b, so a walk that waits for a 0 link would never
    // return.
    EXPECT_EQ(UnitOnCircleCell(0, a), 0);
    // Slot 31 was never spawned and is in no chain; the removal must still come to an end.
    CellChainRemove(0, 31);
}

struct FlyCase {
    const char* name;
    int w, x1, y1, x2, y2;
    int maxCells;
};

TEST(FlyMove, FlyerReachesItsTargetAndHovers)
{
    static const FlyCase kCases[] = {
        {"across the map", 64, 5, 5, 40, 30, 60},
        {"across the wrap", 64, 60, 10, 3, 12, 16},
        {"behind itself", 64, 20, 20, 16, 20, 20},
    };
    for (const FlyCase& k : kCases) {
        SCOPED_TRACE(k.name);
        FxWorld(k.w, k.w);
        int s = SpawnAirUnit(k.x1, k.y1, FX_FLYER, 0, CREATE_LIMIT_ORDERS);
        ASSERT_GT(s, 0);
        Unit& u = gUnits[0][s];
        EXPECT_EQ(Val(u.state), 19);
        FxMove(0, s, k.x2, k.y2, 0);
        int cells = 0, lastX = u.cellX, lastY = u.cellY;
        for (int n = 0; n < 2000 && u.state != 46; n++) {
            FxStep(0.05);
            if (u.cellX != lastX || u.cellY != lastY) {
                cells++;
                EXPECT_LE(MapDistance(lastX, lastY, u.cellX, u.cellY), 2);
                lastX = u.cellX;
                lastY = u.cellY;
                // Sight has to move with the flyer: a count of 1 shows that its own circle covers
                // the new cell exactly once.
                EXPECT_EQ(SightCount(u.cellX, u.cellY, 0), 1);
            }
        }
        EXPECT_EQ(Val(u.state), 46);
        // A traced route ends on the edge of the goal: the last track leads into it.
        ASSERT_LT(Val(u.stepRow), 24);
        EXPECT_EQ(Val(u.step), 31);
        // The mask wraps the sum, so a last track across the map edge still compares equal to the
        // goal column.
        EXPECT_EQ((u.cellX + PathTraceStates[u.stepRow].dx) & gCellMaskX, Val(k.x2));
        EXPECT_EQ((u.cellY + PathTraceStates[u.stepRow].dy) & gCellMaskY, Val(k.y2));
        EXPECT_LE(cells, Val(k.maxCells));
        EXPECT_EQ(Val(MapCellAt(u.cellX, u.cellY).unitHead), ObjectId(0, s));
        EXPECT_LE(MapDistance(u.cellX, u.cellY, k.x2, k.y2), 2);
        EXPECT_EQ(gPathSlotsFree[0], 100);
        SightRemove(0, u.cellX, u.cellY, gUnitTypes[FX_FLYER].sight);
        long sum = 0;
        // Each cell has 8 counters in a row and the first belongs to side 0. With the last circle
        // removed they must sum to 0; any rest is sight left behind on the way.
        for (int i = 0; i < 256 * 256; i++) sum += gSightCounts[i * 8];
        EXPECT_EQ(sum, 0);
    }
}

TEST(FlyMove, FormationSharesOneShape)
{
    FxWorld(64, 64);
    int s[3];
    for (int i = 0; i < 3; i++) s[i] = SpawnAirUnit(10, 10 + i, FX_FLYER, 0, CREATE_LIMIT_ORDERS);
    for (int i = 0; i < 3; i++) FxMove(0, s[i], 40, 11, 0);
    // All orders are given before this one tiny step, so the three routes are planned together
    // while the units have hardly moved.
    FxStep(0.001);
    for (int i = 1; i < 3; i++) {
        // The path number indexes the store below, so a unit without a route has to stop the test
        // first.
        ASSERT_NE(Val(gUnits[0][s[i]].path), PATH_NONE);
        for (int k = 0; k < 20; k++)
            EXPECT_EQ(Val(gPathStore[0][gUnits[0][s[i]].path].entries[k].code),
                      Val(gPathStore[0][gUnits[0][s[0]].path].entries[k].code)) << k;
    }
}


TEST(FlyMove, FormationOfMixedRowsAllGetRoutes)
{
    FxWorld(64, 64);
    int s[3];
    for (int i = 0; i < 3; i++) s[i] = SpawnAirUnit(10 + i, 10, FX_FLYER, 0, CREATE_LIMIT_ORDERS);
    gUnits[0][s[1]].stepRow = 0;  // ends at an edge top or bottom
    gUnits[0][s[2]].stepRow = 4;  // ends at a corner
    for (int i = 0; i < 3; i++) FxMove(0, s[i], 12, 40, 0);
    FxStep(0.001);
    for (int i = 0; i < 3; i++) {
        EXPECT_NE(Val(gUnits[0][s[i]].path), PATH_NONE) << i;
        int st = gUnits[0][s[i]].state;
        EXPECT_TRUE(st == 18 || st == 55) << i << " state " << st;
    }
    // Three routes take three slots, 100 - 3 = 97, so each unit holds its own.
    EXPECT_EQ(gPathSlotsFree[0], 97);
    for (int n = 0; n < 3000; n++) FxStep(0.05);
    // Three units head for one cell, so the allowed distance is 3 here, against 2 for a lone
    // flyer.
    for (int i = 0; i < 3; i++) EXPECT_LE(MapDistance(gUnits[0][s[i]].cellX, gUnits[0][s[i]].cellY, 12, 40), 3) << i;
}

}  // namespace
