/*
 * Checks the routes given to a group of units, by replaying them cell by cell instead of comparing
 * exact paths. A test lays out the map and its walls, builds the region graph from them, marks
 * what the side has seen, places the members and starts the group route. The routes land in the
 * path store, where WalkRoute follows them to their end cell. The last two tests need no region
 * graph: they call the functions for a blocked step directly. The tests share global tables, so
 * each begins with OpenMap.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "defs/units.h"
#include "objects/groundmove.h"
#include "objects/tables.h"
#include "world/fog.h"
#include "world/geom.h"
#include "world/grouproute.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/pathstore.h"
#include "world/region.h"
#include "world/rules.h"

namespace {

// Resets the shared tables and makes the whole map passable, with unit type 1 as the one type the
// members use. Walls must be added after this call, and RegionGraphBuild must follow the walls,
// because it is not run here.
void OpenMap(int w, int h)
{
    MoveTablesInit();
    MapClearAll();
    MapSetSize(w, h);
    for (int i = 0; i < MAP_CELLS; i++) gPassability[i] = 1;
    TablesClear();
    PathStoreClear();
    FogClear();
    memset(&gUnitTypes[1], 0, sizeof gUnitTypes[1]);
    gUnitTypes[1].typeClass = 3;
    gUnitTypes[1].moveCodeA = 15;
    gUnitTypes[1].moveCodeB = 10;
    gUnitTypes[1].defaultCode = 1;
}

// Sets the side's bit with an OR, so the marks of other sides stay. The loops cover the full 256 x
// 256 grid, whatever map size is set.
void AllSeen(int side)
{
    for (int x = 0; x < 256; x++)
        for (int y = 0; y < 256; y++) SightEverSeen(x, y) |= uint8_t(1 << side);
}

// A unit of side 0 standing at (x, y), and its member list entry.
int Member(int i, int x, int y)
{
    // List entries count from 0 but unit slots from 1, so member i stands in slot i + 1. The tests
    // rely on this when they walk slot i + 1 for entry i.
    int slot = i + 1;
    Unit& u = gUnits[0][slot];
    u.type = 1;
    u.cellX = (uint8_t)x;
    u.cellY = (uint8_t)y;
    u.path = PATH_NONE;
    u.state = 10;
    gGroupList[i] = {x, y, 0, slot, 1};
    return slot;
}

// Walks the unit's route over open cells; false when a cell is blocked.
bool WalkRoute(int slot, int* x, int* y)
{
    const Unit& u = gUnits[0][slot];
    // A path number outside the store means that the unit holds no route, which counts as a
    // failure. A unit told to stay must therefore still own a slot; its empty route returns true
    // with x and y at its own cell.
    if (u.path >= PATH_SLOTS) return false;
    *x = u.cellX;
    *y = u.cellY;
    const PathEntry* e = gPathStore[0][u.path].entries;
    // A route is a list of runs, a direction code and a step count, ended by code 0 or by the end
    // of the array.
    for (int k = 0; k < PATH_ENTRIES && e[k].code; k++)
        for (int n = 0; n < e[k].count; n++) {
            int dx, dy;
            // The masks wrap a step over the edge: on a map 64 wide, -1 & 63 = 63. Each cell
            // entered is tested, but not the cell the unit starts on.
            DirectionToDelta(e[k].code, &dx, &dy);
            *x = (*x + dx) & gCellMaskX;
            *y = (*y + dy) & gCellMaskY;
            if (gPassability[MapIndex(*x, *y)] == 0) return false;
        }
    return true;
}

TEST(GroupRoute, OneUnitGetsTheSharedRouteItself)
{
    OpenMap(64, 64);
    // The wall at x = 30 leaves a gap at rows 60 to 63, so the straight line from (20, 30) to (40,
    // 30) is closed and the route has to bend.
    for (int y = 0; y < 60; y++) gPassability[MapIndex(30, y)] = 0;
    RegionGraphBuild();
    AllSeen(0);
    int s = Member(0, 20, 30);
    GroupRouteStart(40, 30, 0, 1, 0, 1, 1);
    int x, y;
    ASSERT_TRUE(WalkRoute(s, &x, &y));
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
    const PathEntry* e = gPathStore[0][gUnits[0][s].path].entries;
    // gGroupRuns holds code and count side by side, so run k is at 2k and 2k + 1, and a count of 0
    // ends it.
    for (int k = 0; k < GROUP_RUNS && gGroupRuns[2 * k + 1]; k++) {
        EXPECT_EQ(e[k].code, gGroupRuns[2 * k]) << k;
        EXPECT_EQ(e[k].count, gGroupRuns[2 * k + 1]) << k;
    }
}

TEST(GroupRoute, MembersAcrossTheEdgeTakeTheShortWayAndKeepTheirPlaces)
{
    // 128 x 64: y wraps with the height mask.
    OpenMap(128, 64);
    RegionGraphBuild();
    AllSeen(0);
    // The four cells surround a map corner: 126 to 1 is 3 steps on the ring of 128, and 62 to 1 is
    // 3 steps on the ring of 64.
    const int cells[4][2] = {{126, 62}, {1, 62}, {126, 1}, {1, 1}};
    for (int i = 0; i < 4; i++) Member(i, cells[i][0], cells[i][1]);
    GroupRouteStart(20, 20, 0, 4, 1, 1, 1);
    for (int i = 0; i < 4; i++) {
        int x, y;
        ASSERT_TRUE(WalkRoute(i + 1, &x, &y)) << i;
        EXPECT_EQ(x, gGroupList[i].cellX) << i;
        EXPECT_EQ(y, gGroupList[i].cellY) << i;
        // The formation keeps its shape round the goal: each goal within 3 of the target.
        EXPECT_LE(MapDistance(x, y, 20, 20), 4) << i;
        EXPECT_LT(y, 64) << i;
    }
    // The cluster distances take the short way: all four stand together.
    for (int i = 0; i < 4; i++) Member(i, cells[i][0], cells[i][1]);
    // The members were entered again first, because the route start had replaced the list's cells
    // with their goals.
    EXPECT_EQ(GroupClusterPoints(4, 60, 30), 4);
}

TEST(GroupRoute, UnseenGoalMovesToTheNearestSeenCellNearerTheGroup)
{
    OpenMap(64, 64);
    RegionGraphBuild();
    // Columns 0 to 29 are seen. From the goal at x = 40 the seen half is 11 columns away on the
    // left, but 24 across the edge.
    for (int x = 0; x < 30; x++)
        for (int y = 0; y < 64; y++) SightEverSeen(x, y) = 1;
    int s = Member(0, 10, 20);
    GroupRouteStart(40, 20, 0, 1, 0, 1, 1);
    int x, y;
    ASSERT_TRUE(WalkRoute(s, &x, &y));
    // The spiral round the goal meets the seen half on its ring of radius 11.
    EXPECT_EQ(x, 29);
    EXPECT_LE(std::abs(y - 20), 11);
    EXPECT_LT(MapDistance(x, y, 10, 20), MapDistance(40, 20, 10, 20));
}

TEST(GroupRoute, AttackMoveStopsWhereTheWeaponReaches)
{
    OpenMap(64, 64);
    RegionGraphBuild();
    AllSeen(0);
    memset(&gWeaponDefs[3], 0, sizeof gWeaponDefs[3]);
    gWeaponDefs[3].targetMask = 1;
    for (int k = 0; k < DEF_SIDES; k++) { gWeaponDefs[3].rangeMin[k] = 0; gWeaponDefs[3].rangeMax[k] = 4; }
    int s = Member(0, 10, 20);
    gUnits[0][s].weapons[0].weaponDef = 3;
    gPassability[MapIndex(30, 20)] = 0;   // the target stands there
    GroupRouteStart(30, 20, 0, 1, 0, 0, 1);
    int x, y;
    ASSERT_TRUE(WalkRoute(s, &x, &y));
    EXPECT_LE(MapDistance(x, y, 30, 20), 4);
    // The lower bound shows that the unit stops near the limit of its range of 4 instead of
    // walking up to the target.
    EXPECT_GE(MapDistance(x, y, 30, 20), 3);
}

TEST(GroupRoute, AttackMemberBehindAWallApproachesByTheRings)
{
    OpenMap(64, 64);
    for (int y = 17; y <= 23; y++) gPassability[MapIndex(3, y)] = 0;   // straight ahead is closed
    RegionGraphBuild();
    AllSeen(0);
    memset(&gWeaponDefs[3], 0, sizeof gWeaponDefs[3]);
    gWeaponDefs[3].targetMask = 1;
    for (int k = 0; k < DEF_SIDES; k++) { gWeaponDefs[3].rangeMin[k] = 0; gWeaponDefs[3].rangeMax[k] = 8; }
    int a = Member(0, 2, 20), b = Member(1, 12, 20);
    gUnits[0][a].weapons[0].weaponDef = 3;
    gUnits[0][b].weapons[0].weaponDef = 3;
    GroupRouteStart(14, 20, 0, 2, 0, 0, 1);
    int x, y;
    ASSERT_TRUE(WalkRoute(a, &x, &y));
    // The ring is a square, so the larger of the two axis distances must be 8. This differs from
    // MapDistance, which adds them.
    EXPECT_EQ(std::max(std::abs(x - 14), std::abs(y - 20)), 8) << x << "," << y;   // on the ring of max reach
    ASSERT_TRUE(WalkRoute(b, &x, &y));
    EXPECT_EQ(x, 12);   // already in reach: it stays
}

TEST(GroupRoute, HeadOnBlockerStepsAsideAndBothSidesBlockedAsksTheOther)
{
    OpenMap(32, 32);
    // Unit 1 walks +x along row 10; unit 2 stands ahead.
    int a = Member(0, 10, 10), b = Member(1, 11, 10);
    // Member does not mark the map cells as occupied; the blocker is named to PathSideStep by its
    // slot. The unit needs a path slot before its entries can be written.
    PathSlotTake(0, a);
    PathEntry* e = gPathStore[0][gUnits[0][a].path].entries;
    e[0] = {19, 5};
    e[1] = {0, 0};
    gUnits[0][a].pathPos = 0;
    EXPECT_EQ(PathSideStep(0, a, b), 0);
    EXPECT_EQ(e[0].code, 1);        // 90 degrees aside ...
    EXPECT_EQ(e[1].code, 13);       // ... and back
    EXPECT_EQ(e[2].code, 19);
    EXPECT_EQ(e[2].count, 4);
    // Both sides blocked: the other unit is asked; without a route of its own it cannot.
    e[0] = {19, 5};
    e[1] = {0, 0};
    // These are the cells to both sides of the walker. The result is 1 while the other unit has no
    // route, and 0 once it has one to change.
    gPassability[MapIndex(10, 11)] = 0;
    gPassability[MapIndex(10, 9)] = 0;
    EXPECT_EQ(PathSideStep(0, a, b), 1);
    PathSlotTake(0, b);
    PathEntry* f = gPathStore[0][gUnits[0][b].path].entries;
    f[0] = {7, 3};
    f[1] = {0, 0};
    gUnits[0][b].pathPos = 0;
    EXPECT_EQ(PathSideStep(0, a, b), 0);
    // The step aside adds 6 to the code and the way back adds 12 more, wrapping past 24: 7 gives
    // 13, then 25 becomes 1. For the first unit 19 gave 1, then 13.
    EXPECT_EQ(f[0].code, 13);
    EXPECT_EQ(f[1].code, 1);
    EXPECT_EQ(f[2].code, 7);
}

TEST(GroupRoute, StepConflictIntoABuildingIsBlockedWithoutASideStep)
{
    OpenMap(32, 32);
    MapCellAt(6, 5).occupant = 3;
    MapCellAt(6, 5).occupantKind = OCCUPANT_BUILDING;
    gPassability[MapIndex(6, 5)] = 0;
    // A result of 1 means blocked. The second call steps into a free cell and gets 0.
    EXPECT_EQ(UnitStepResolveBlock(5, 5, 6, 5), 1);
    EXPECT_EQ(UnitStepResolveBlock(5, 5, 5, 6), 0);
}

}  // namespace
