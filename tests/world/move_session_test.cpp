/*
 * Plays whole sessions on the demo data, gives move orders to ground and flying units and checks
 * their trips step by step. The fixture starts a two-side session, picks one ground and one flying
 * type and changes their speeds in the global type table, which it puts back afterwards. Each test
 * then clears or walls off part of the live map, spawns its units and hands its orders to the
 * session runner with the first steps. The tests cover a detour through a gap in a wall, the short
 * way over the map's wrapped edge, and equal digests from two equal runs.
 */
#include <gtest/gtest.h>

#include "world/region.h"

#include "defs/units.h"
#include "objects/create.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "world/fog.h"
#include "world/geom.h"
#include "world/map.h"
#include "world/pathstore.h"
#include "world/pathtrace.h"
#include "world/session.h"
#include "tests/support/packed_value.h"

namespace {

// Returns the first usable ground type, or for flyers the first of class 15 or 16. A flyer of a
// higher class is only remembered in best and used when the scan finds none of those. 0 means
// nothing fits, which the fixture turns into a failed test.
int FindUnitType(bool flying)
{
    int best = 0;
    for (int t = 1; t < MAX_UNIT_TYPES; t++) {
        const UnitType& u = gUnitTypes[t];
        if (u.typeClass < 1 || u.maxHitPoints <= 0.0 || u.stepSpeed[0] <= 0.0) continue;
        if (!flying && u.typeClass <= 14 && u.moveCodeA == 15 && u.moveCodeB == 10) return t;
        if (flying && (u.typeClass == 15 || u.typeClass == 16) && u.moveCodeB == 11) return t;
        if (flying && u.typeClass >= 15 && u.moveCodeB == 11 && !best) best = t;
    }
    return best;
}

// Clears a rectangle of the live map for the scenario: passable, no decorations or units.
void ClearArea(int x0, int y0, int w, int h)
{
    for (int x = x0; x < x0 + w; x++)
        for (int y = y0; y < y0 + h; y++) {
            // The masks wrap the coordinates, so a rectangle may cross the map edge: on a map 64
            // wide, column 66 becomes column 2. Cells held by a unit match neither test below and
            // keep their passability.
            int i = MapIndex(x & gCellMaskX, y & gCellMaskY);
            if (gMapCells[i].occupantKind == 0) gPassability[i] = 1;
            if ((gMapCells[i].occupantKind & 0xF0) == OCCUPANT_DECORATION) {
                gMapCells[i].occupant = gMapCells[i].occupantKind = 0;
                gPassability[i] = 1;
            }
        }
}

// A cell records a single occupant, so if two ground units shared one, the cell could name only
// one of them and the other would fail the comparison. Flyers, of class above 14, are left out.
bool GroundOnePerCell(int side)
{
    for (int a = 1; a < SIDE_SLOTS; a++) {
        const Unit& u = gUnits[side][a];
        if (!u.type || gUnitTypes[u.type].typeClass > 14) continue;
        const MapCell& c = MapCellAt(u.cellX, u.cellY);
        if (c.occupant != a || c.occupantKind != (side | OCCUPANT_UNIT)) return false;
    }
    return true;
}

class MoveSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SessionRunnerInit(), 0);
        SessionRunConfig cfg;
        cfg.sides = 2;
        ASSERT_EQ(SessionRunnerStart(cfg), 0);
        ground = FindUnitType(false);
        flyer = FindUnitType(true);
        ASSERT_GT(ground, 0) << "the demo data has no ground unit type";
        ASSERT_GT(flyer, 0) << "the demo data has no flying unit type";
        // The wall test needs this width: its second wall stands at W - 8, which must lie to the
        // right of the goal around column 38.
        ASSERT_GE(gMapWidth, 64);
        // The view shows the local side (the campaign set-up adds it to the shown sides).
        if (!(gShownSides & (1 << gLocalSide))) {
            gShownSides |= 1 << gLocalSide;
            VisionRecompute();
        }
        // The demo definitions move at a walking pace of tens of seconds per cell; the test
        // wants whole trips in a few thousand steps.
        saved[0] = gUnitTypes[ground];
        saved[1] = gUnitTypes[flyer];
        for (int t : {ground, flyer})
            for (int s = 0; s < DEF_SIDES; s++) {
                // Every side's entry is set, since the digest test moves units of both sides.
                gUnitTypes[t].stepSpeed[s] = 0.01;
                gUnitTypes[t].turnSpeed[s] = 0.02;
            }
    }
    // The definitions stay loaded for the other tests of the program.
    void TearDown() override
    {
        if (ground) gUnitTypes[ground] = saved[0];
        if (flyer) gUnitTypes[flyer] = saved[1];
    }
    int ground = 0, flyer = 0;
    UnitType saved[2];
};

TEST_F(MoveSession, GroupGoesRoundAWallAndFlyerFliesOverIt)
{
    const int W = gMapWidth;
    // The group starts left of a wall that closes the map from edge to edge but for one gap.
    ClearArea(0, 0, W, 40);
    int wallX = 24;
    // The gap is rows 30 to 32, inside the area cleared above, so it is certain to be passable.
    // The start near column 10 and the goal at column 38 lie on opposite sides of this wall.
    for (int y = 0; y < gMapHeight; y++)
        if (y < 30 || y > 32) gPassability[MapIndex(wallX, y)] = 0;
    for (int y = 0; y < gMapHeight; y++) gPassability[MapIndex(W - 8, y)] = 0;  // no way round the wrap
    RegionGraphBuild();   // the graph follows the changed grid
    for (int x = 30; x < 46; x++)
        for (int y = 4; y < 16; y++) SightEverSeen(x, y) |= 1;   // the goal has been seen: no goal repair
    int units[6];
    for (int i = 0; i < 6; i++) {
        units[i] = SpawnUnitNear(10 + i % 3, 8 + i / 3, ground, 0, CREATE_LIMIT_SETUP);
        ASSERT_GT(units[i], 0);
    }
    int air = SpawnAirUnit(10, 14, flyer, 0, CREATE_LIMIT_SETUP);
    ASSERT_GT(air, 0);
    const int tx = 38, ty = 10;
    SessionRunOrder orders[7];
    for (int i = 0; i < 6; i++) {
        const UnitType& t = gUnitTypes[ground];
        orders[i] = SessionUnitOrder(0, (uint16_t)units[i], OWNER_UNIT | 0, t.moveCodeA, t.moveCodeB);
        orders[i].params[0] = tx;
        orders[i].params[1] = ty;
        orders[i].params[12] = 5;
    }
    const UnitType& ft = gUnitTypes[flyer];
    orders[6] = SessionUnitOrder(0, (uint16_t)air, OWNER_UNIT | 0, ft.moveCodeA, ft.moveCodeB);
    orders[6].params[0] = tx;
    orders[6].params[1] = ty + 6;
    // The orders go in once with the first step; the loop then advances one step at a time, so
    // that a shared cell is caught in the very step it happens.
    SessionRunnerSteps(1, orders, 7);
    bool throughGap = false, flyerThere = false;
    for (int n = 0; n < 6000; n++) {
        SessionRunnerSteps(1);
        ASSERT_TRUE(GroundOnePerCell(0)) << "step " << n;
        for (int i = 0; i < 6; i++) {
            const Unit& u = gUnits[0][units[i]];
            // The wall column is passable only in the gap, so a unit standing in it must be going
            // through.
            if (u.cellX == wallX) throughGap = true;
        }
        const Unit& a = gUnits[0][air];
        if (MapDistance(a.cellX, a.cellY, tx, ty + 6) <= 1 && a.step == 31) flyerThere = true;
        bool done = flyerThere;
        for (int i = 0; i < 6; i++) done = done && gUnits[0][units[i]].state == 1;
        if (done) break;
    }
    EXPECT_TRUE(throughGap);
    EXPECT_TRUE(flyerThere);
    for (int i = 0; i < 6; i++) {
        const Unit& u = gUnits[0][units[i]];
        EXPECT_EQ(Val(u.state), 1) << i;
        // Six units cannot all stand on the goal cell when each needs its own, so a distance of up
        // to 3 counts as arrived.
        EXPECT_LE(MapDistance(u.cellX, u.cellY, tx, ty), 3) << i;
    }
    // The fog opened at the gap the group passed.
    EXPECT_TRUE(MapCellAt(wallX, 31).tile & MAP_TILE_EXPLORED);
    EXPECT_NE(SightEverSeen(wallX, 31) & 1, 0);
    EXPECT_EQ(gSightUnderflows, 0);
}

TEST_F(MoveSession, ShortWayAcrossTheWrap)
{
    const int W = gMapWidth;
    // Covers columns W - 12 to W - 1 and, wrapped, 0 to 11. From column 3 to W - 4 is 7 cells over
    // the edge, against W - 7 the other way.
    ClearArea(W - 12, 40, 24, 10);
    int g = SpawnUnitNear(3, 44, ground, 0, CREATE_LIMIT_SETUP);
    int a = SpawnAirUnit(3, 47, flyer, 0, CREATE_LIMIT_SETUP);
    ASSERT_GT(g, 0);
    ASSERT_GT(a, 0);
    const UnitType& gt = gUnitTypes[ground];
    const UnitType& ft = gUnitTypes[flyer];
    SessionRunOrder o[2] = {SessionUnitOrder(0, (uint16_t)g, OWNER_UNIT, gt.moveCodeA, gt.moveCodeB),
                            SessionUnitOrder(0, (uint16_t)a, OWNER_UNIT, ft.moveCodeA, ft.moveCodeB)};
    o[0].params[0] = W - 4; o[0].params[1] = 44;
    o[1].params[0] = W - 4; o[1].params[1] = 47;
    SessionRunnerSteps(1, o, 2);
    for (int n = 0; n < 3000 && gUnits[0][g].state != 1; n++) {
        SessionRunnerSteps(1);
        int gx = gUnits[0][g].cellX, ax = gUnits[0][a].cellX;
        // Allows one cell beyond the start and the goal, and the flyer below gets three. A unit
        // heading inland breaks the limit within a few cells.
        ASSERT_TRUE(gx <= 4 || gx >= W - 5) << "ground unit took the long way: " << gx;
        ASSERT_TRUE(ax <= 6 || ax >= W - 7) << "flyer took the long way: " << ax;
    }
    EXPECT_EQ(Val(gUnits[0][g].cellX), W - 4);
    EXPECT_EQ(Val(gUnits[0][g].cellY), 44);
    EXPECT_TRUE(MapCellAt(0, 44).tile & MAP_TILE_EXPLORED);
}

TEST_F(MoveSession, TwoRunsGiveTheSameDigest)
{
    uint64_t d[2];
    for (int run = 0; run < 2; run++) {
        // The test framework has already run SetUp once, so each run first ends the session before
        // it. Calling SetUp again without this would save the changed speeds as if they were the
        // original ones.
        TearDown();
        SetUp();
        ClearArea(0, 0, 40, 20);
        int u[4];
        for (int i = 0; i < 4; i++) u[i] = SpawnUnitNear(4 + i, 4, ground, i % 2, CREATE_LIMIT_SETUP);
        SessionRunOrder o[4];
        for (int i = 0; i < 4; i++) {
            const UnitType& t = gUnitTypes[ground];
            o[i] = SessionUnitOrder(i, (uint16_t)u[i], (uint16_t)(OWNER_UNIT | (i % 2)), t.moveCodeA, t.moveCodeB);
            o[i].params[0] = 30;
            o[i].params[1] = 12 + i;
        }
        // The units need not arrive: the digests are compared after the same number of steps,
        // wherever the units are by then.
        SessionRunnerSteps(300, o, 4);
        d[run] = SessionRunnerDigest();
    }
    EXPECT_EQ(d[0], d[1]);
}

}  // namespace
