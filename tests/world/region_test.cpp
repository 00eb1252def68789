/*
 * Draws small maps cell by cell and checks the region graph, the route search and the path store
 * against them. The state lives in global tables shared by the tests, so a map test starts with
 * OpenMap, edits passability with Block and Open, and then calls RegionGraphBuild, since editing
 * passability alone leaves the graph as it was. The graph is judged by recounting its cells and
 * links from the map. Routes are judged by walking their direction runs over open cells to the
 * expected end. The search tests need no graph: they go through gPathRequest and read the runs
 * from gPathStore.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "objects/tables.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/pathstore.h"
#include "world/region.h"
#include "world/route.h"

namespace {

// Resets the shared tables and leaves an open map of w by h cells. Passability is set to 1 over
// the whole MAP_CELLS array, beyond w by h too, so nothing of an earlier test's walls remains. No
// regions are built here.
void OpenMap(int w, int h)
{
    MoveTablesInit();
    MapClearAll();
    MapSetSize(w, h);
    for (int i = 0; i < MAP_CELLS; i++) gPassability[i] = 1;
    TablesClear();
    PathStoreClear();
}

// Both corners are inclusive, and coordinates are masked so a rectangle may run over the map edge.
// Only gPassability changes; the graph learns of it from RegionGraphBuild or RegionBlockFootprint.
void Block(int x0, int y0, int x1, int y1)
{
    for (int x = x0; x <= x1; x++)
        for (int y = y0; y <= y1; y++) gPassability[MapIndex(x & gCellMaskX, y & gCellMaskY)] = 0;
}

// The counterpart of Block, with the same inclusive corners. Maps that are mostly wall are made by
// blocking everything first and carving with this afterwards; the other order would wipe out the
// carved cells.
void Open(int x0, int y0, int x1, int y1)
{
    for (int x = x0; x <= x1; x++)
        for (int y = y0; y <= y1; y++) gPassability[MapIndex(x & gCellMaskX, y & gCellMaskY)] = 1;
}

// Two 24 x 24 rooms joined by a corridor three cells wide, walls everywhere else.
void RoomsAndCorridor()
{
    // Room 1 covers 4..27 and room 2 covers 36..59 on both axes. The corridor leaves room 1 at x
    // 28, runs along y 14..16 to x 47, then goes down x 45..47 to y 35, right above room 2. The
    // outer border stays blocked, so no route can wrap over the edge.
    OpenMap(64, 64);
    Block(0, 0, 63, 63);
    Open(4, 4, 27, 27);
    Open(36, 36, 59, 59);
    Open(28, 14, 47, 16);   // corridor out of room 1 ...
    Open(45, 17, 47, 35);   // ... turning down into room 2
}

// Every region's cells form one 4-connected piece, counts match, open cells all have one.
void ExpectGraphSound()
{
    std::vector<uint32_t> counted(REGION_IDS, 0);
    int live = 0;
    // The live regions form a list linked by id, with 0 as its end; its length has to agree with
    // gRegionCount.
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) live++;
    EXPECT_EQ(live, gRegionCount);
    for (int x = 0; x < gMapWidth; x++)
        for (int y = 0; y < gMapHeight; y++) {
            int r = gRegionMap[MapIndex(x, y)].region;
            if (gPassability[MapIndex(x, y)] == 0) continue;
            ASSERT_GT(r, 0) << x << "," << y;
            // A cell must name a record in use, not merely a number above 0.
            ASSERT_NE(gRegionById[r].id, 0);
            counted[r]++;
        }
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) {
        const Region& g = gRegionById[id];
        if (g.cells == 0) continue;   // a lone enclosed cell keeps the count it was given
        EXPECT_EQ(counted[id], g.cells) << "region " << id;
        EXPECT_LE(g.links, REGION_LINKS);
    }
}

// Walks direction runs from (x, y); returns the end cell, every cell must be open.
bool WalkRuns(const uint8_t* runs, int* x, int* y)
{
    // Runs are byte pairs of direction code and step count, ended by code 0. The start cell itself
    // is not tested. On a blocked cell the walk stops and x and y stay at that cell.
    for (int k = 0; runs[2 * k] != 0; k++)
        for (int n = 0; n < runs[2 * k + 1]; n++) {
            int dx, dy;
            DirectionToDelta(runs[2 * k], &dx, &dy);
            *x = (*x + dx) & gCellMaskX;
            *y = (*y + dy) & gCellMaskY;
            if (gPassability[MapIndex(*x, *y)] == 0) return false;
        }
    return true;
}

// Takes a route through three stages, each of which must succeed: the region route, the distance
// within the corridor it marked, and the runs read back. The runs must then lead over open cells
// to exactly (x2, y2). The buffer holds 256 runs of two bytes each.
bool RoutedThroughCorridor(int x1, int y1, int x2, int y2)
{
    uint16_t a = RegionCellPack(x1, y1), b = RegionCellPack(x2, y2);
    if (!RegionRoute(a, b)) return false;
    if (!RegionCorridorDistance(a, b)) return false;
    uint8_t runs[2 * 256];
    if (!RegionRouteReadBack(a, b, runs, 256)) return false;
    int x = x1, y = y1;
    if (!WalkRuns(runs, &x, &y)) return false;
    return x == x2 && y == y2;
}

TEST(RegionGraph, RoomsAndCorridorGiveSoundRegionsAndARouteThrough)
{
    RoomsAndCorridor();
    RegionGraphBuild();
    ExpectGraphSound();
    EXPECT_GT(gRegionCount, 2);
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) {
        const Region& g = gRegionById[id];
        // A region with a single link is exempt, because a small one is merged into its only
        // neighbour whatever the joint size; see the last check in ExpectLinksOfAFreshScan.
        if (g.links > 1) { EXPECT_LT(g.cells, (uint32_t)REGION_BIG) << id; }
    }
    EXPECT_TRUE(RoutedThroughCorridor(6, 6, 57, 57));
    // The opposite way, from room 2 back into room 1.
    EXPECT_TRUE(RoutedThroughCorridor(57, 40, 10, 25));
    // Walls keep their distance: open cells beside a wall carry the near-wall bit.
    EXPECT_TRUE(gRegionMap[MapIndex(4, 10)].mark & 16);
    // The nearest walls, at x 3 and y 3, are 12 cells away from (15, 15).
    EXPECT_FALSE(gRegionMap[MapIndex(15, 15)].mark & 16);
}

TEST(RegionGraph, LoneBlockedCellRaisesNothingTwoAdjacentDo)
{
    OpenMap(32, 32);
    // With one blocked cell, even the cells touching it must keep a mark of exactly 1.
    Block(10, 10, 10, 10);
    RegionGraphBuild();
    for (int x = 0; x < 32; x++)
        for (int y = 0; y < 32; y++)
            if (gPassability[MapIndex(x, y)]) { EXPECT_EQ(gRegionMap[MapIndex(x, y)].mark, 1u) << x << "," << y; }
    // The second cell makes a wall of two, and after a rebuild (10, 11), directly beside it, gains
    // bit 16.
    Block(11, 10, 11, 10);
    RegionGraphBuild();
    EXPECT_EQ(gRegionMap[MapIndex(10, 11)].mark & 0xFF, 1u | 16u);
    EXPECT_EQ(gRegionMap[MapIndex(20, 20)].mark & 0xFF, 1u);   // beyond the window
}

TEST(RegionGraph, RoutesWrapOverTheEdgeAndAnIslandStaysApart)
{
    OpenMap(64, 32);
    Block(30, 0, 33, 31);      // a wall down the middle: the only way is over the edge
    Block(8, 8, 18, 8);        // a ring round an island
    Block(8, 18, 18, 18);
    Block(8, 8, 8, 18);
    Block(18, 8, 18, 18);
    RegionGraphBuild();
    ExpectGraphSound();
    // The direct way is 12 columns but crosses the wall. Going left over x 0 to x 63 takes 64 - 12
    // = 52 columns, and row 25 passes clear of the ring, which ends at y 18.
    EXPECT_TRUE(RoutedThroughCorridor(26, 25, 38, 25));
    // (13, 13) lies inside the closed ring and (2, 2) outside it.
    EXPECT_FALSE(RegionRoute(RegionCellPack(2, 2), RegionCellPack(13, 13)));
    EXPECT_FALSE(RegionRoute(RegionCellPack(30, 5), RegionCellPack(2, 2)));   // blocked start
}

TEST(RegionGraph, SameRegionMarksOnlyItself)
{
    OpenMap(64, 64);
    RegionGraphBuild();
    int r = RegionOfCell(20, 20);
    ASSERT_GT(r, 0);
    // The target is the seed cell of the start's own region, so the route needs no other region
    // and the corridor flag must be 1 on that region and 0 on the rest of the list.
    ASSERT_TRUE(RegionRoute(RegionCellPack(20, 20), RegionCellPack(gRegionById[r].seedX, gRegionById[r].seedY)));
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) EXPECT_EQ(gRegionById[id].corridor, id == r ? 1 : 0);
}

TEST(RegionGraph, CheckerboardAtTheLimitsBuildsInsideTheTables)
{
    OpenMap(256, 256);
    for (int x = 0; x < 256; x++)
        for (int y = 0; y < 256; y++) gPassability[MapIndex(x, y)] = ((x + y) & 1) ? 1 : 0;
    RegionGraphBuild();
    // Half of the 256 * 256 cells are open, and the four neighbours of each are blocked, over the
    // edge as well because the size is even. So each open cell is a region of its own: 65536 / 2 =
    // 32768.
    EXPECT_EQ(gRegionCount, 32768);
    EXPECT_LT(gRegionNextId, REGION_IDS);
    for (int x = 0; x < 256; x++)
        for (int y = 0; y < 256; y++)
            if ((x + y) & 1) { ASSERT_GT(gRegionMap[MapIndex(x, y)].region, 0); }
    // Both cells are open, but a blocked one lies between them, and touching at a corner does not
    // join regions.
    EXPECT_FALSE(RegionRoute(RegionCellPack(0, 1), RegionCellPack(0, 3)));
}

// The links every region would get from a scan of the whole map as it stands now (the x+1 and
// y+1 neighbours of each cell, first border first, at most REGION_LINKS), and no region left
// that a merge would still take: what the merges keep up to date without rescanning.
void ExpectLinksOfAFreshScan()
{
    struct Links { int n = 0; uint16_t nb[REGION_LINKS]; int32_t w[REGION_LINKS]; };
    // Static because the table has REGION_IDS entries and is reused between calls. Resetting n is
    // enough, since entries at or above n are not read.
    static std::vector<Links> fresh(REGION_IDS);
    for (Links& l : fresh) l.n = 0;
    // Adds one border contact from a to b: a known neighbour gains weight, a new one is appended
    // with weight 1, and once REGION_LINKS neighbours are held further ones are dropped.
    // Neighbours therefore stand in the order they were first met.
    auto link = [&](int a, int b) {
        Links& l = fresh[a];
        for (int i = 0; i < l.n; i++)
            if (l.nb[i] == b) { l.w[i]++; return; }
        if (l.n < REGION_LINKS) { l.nb[l.n] = uint16_t(b); l.w[l.n++] = 1; }
    };
    // The order of this scan, x outside and y inside, is part of the expectation, because
    // neighbours are compared by position below. Looking only at x+1 and y+1 counts each contact
    // once, and link is called both ways so the two regions get equal weight.
    for (int x = 0; x < gMapWidth; x++)
        for (int y = 0; y < gMapHeight; y++) {
            int a = gRegionMap[MapIndex(x, y)].region;
            if (a <= 0) continue;
            int b1 = gRegionMap[MapIndex((x + 1) & gCellMaskX, y)].region, b2 = gRegionMap[MapIndex(x, (y + 1) & gCellMaskY)].region;
            if (b1 > 0 && b1 != a) { link(a, b1); link(b1, a); }
            if (b2 > 0 && b2 != a) { link(a, b2); link(b2, a); }
        }
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) {
        const Region& g = gRegionById[id];
        ASSERT_EQ(g.links, fresh[id].n) << "region " << id;
        for (int i = 0; i < g.links; i++) {
            ASSERT_EQ(g.neighbours[i], fresh[id].nb[i]) << "region " << id << " link " << i;
            ASSERT_EQ(g.weights[i], fresh[id].w[i]) << "region " << id << " link " << i;
        }
        // Regions at or above the average size are not candidates for a merge. A smaller one may
        // remain only if it has several links and joining any of those neighbours would reach
        // REGION_BIG; with a single link it should already have been merged. Without links the
        // loop has nothing to test.
        if ((int64_t)g.cells >= gRegionAverage) continue;
        for (int i = 0; i < g.links; i++)
            EXPECT_TRUE(g.links != 1 && g.cells + gRegionById[g.neighbours[i]].cells >= REGION_BIG)
                << "region " << id << " could still take " << g.neighbours[i];
    }
}

// Maps with many small regions (posts, broken walls, noise), then footprints blocked and freed.
TEST(RegionGraph, MergesLeaveTheLinksAFreshScanGives)
{
    // The open function returns nonzero for an open cell. "posts every 4" blocks a cell only where
    // both x and y are multiples of 4, one in 16. "grid of 5" does the same with 5, which does not
    // divide 128 or 64, so the spacing breaks at the edge.
    struct Case { const char* name; int w, h; int (*open)(int x, int y, uint32_t r); } cases[] = {
        {"posts every 4", 256, 256, [](int x, int y, uint32_t) { return int(x % 4 || y % 4); }},
        {"grid of 5", 128, 64, [](int x, int y, uint32_t) { return int(x % 5 || y % 5); }},
        {"noise 1 in 5", 256, 128, [](int, int, uint32_t r) { return int(r % 5 != 0); }},
        {"noise 1 in 2", 64, 64, [](int, int, uint32_t r) { return int(r % 2); }},
        {"broken walls", 128, 128, [](int x, int y, uint32_t r) { return int((x % 9 && y % 7) || r % 3 == 0); }},
    };
    // A fixed seed gives the same maps and footprints on each run, so a failure can be repeated.
    // The upper 16 bits are used because the low bits of such a generator repeat quickly.
    uint32_t seed = 7;
    auto rnd = [&] { seed = seed * 1103515245u + 12345u; return seed >> 16; };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenMap(c.w, c.h);
        for (int x = 0; x < c.w; x++)
            for (int y = 0; y < c.h; y++) gPassability[MapIndex(x, y)] = uint8_t(c.open(x, y, rnd()));
        RegionGraphBuild();
        ExpectGraphSound();
        ExpectLinksOfAFreshScan();
        uint8_t fp[100];
        for (int k = 0; k < 4; k++) {
            // About two thirds of the 10 by 10 footprint is set. The link check reads gRegionMap
            // and not gPassability, so the passability is not edited along with it here.
            for (int i = 0; i < 100; i++) fp[i] = rnd() % 3 != 0;
            int x = int(rnd() % c.w), y = int(rnd() % c.h);
            RegionBlockFootprint(x, y, fp);
            ExpectLinksOfAFreshScan();
            RegionUnblockFootprint(x, y, fp);
            ExpectLinksOfAFreshScan();
        }
    }
}

TEST(RegionGraph, FootprintSplitsARegionAndGivesTheCellsBack)
{
    OpenMap(64, 64);
    Block(0, 0, 63, 63);
    Open(10, 10, 29, 14);    // a band five cells high
    RegionGraphBuild();
    // Footprint cells are indexed dx * 10 + dy. Three columns of five cells cut the band at its
    // full height, leaving x 10..17 (40 cells) and x 21..29 (45 cells) as separate pieces.
    uint8_t fp[100] = {};
    for (int dx = 0; dx < 3; dx++)
        for (int dy = 0; dy < 5; dy++) fp[dx * 10 + dy] = 1;
    // Passability is changed before the graph is told, as it is again when the cells are freed,
    // because ExpectGraphSound compares the regions with gPassability.
    Block(18, 10, 20, 14);
    RegionBlockFootprint(18, 10, fp);
    ExpectGraphSound();
    EXPECT_EQ(gRegionMap[MapIndex(19, 12)].region, 0);
    EXPECT_FALSE(RegionRoute(RegionCellPack(11, 12), RegionCellPack(28, 12)));
    Open(18, 10, 20, 14);
    RegionUnblockFootprint(18, 10, fp);
    ExpectGraphSound();
    EXPECT_TRUE(RoutedThroughCorridor(11, 12, 28, 12));
}

TEST(RegionGraph, SaveLoadSaveIsByteIdenticalAndBadBlocksAreRefused)
{
    RoomsAndCorridor();
    RegionGraphBuild();
    std::vector<std::vector<uint8_t>> a(REGION_PARTS), b(REGION_PARTS);
    for (int k = 0; k < REGION_PARTS; k++) {
        a[k].resize(RegionGraphPartSize(k));
        ASSERT_EQ(RegionGraphSavePart(k, a[k].data(), a[k].size()), a[k].size());
    }
    const uint8_t* parts[REGION_PARTS];
    size_t sizes[REGION_PARTS];
    for (int k = 0; k < REGION_PARTS; k++) { parts[k] = a[k].data(); sizes[k] = a[k].size(); }
    // Digest of the graph that was saved; the load, and later each refused load, must leave the
    // same value.
    uint64_t before = RegionGraphDigest(1);
    const char* why = nullptr;
    ASSERT_EQ(RegionGraphLoad(parts, sizes, &why), 0) << why;
    EXPECT_EQ(RegionGraphDigest(1), before);
    for (int k = 0; k < REGION_PARTS; k++) {
        b[k].resize(RegionGraphPartSize(k));
        RegionGraphSavePart(k, b[k].data(), b[k].size());
        EXPECT_EQ(a[k], b[k]) << "part " << k;
    }
    EXPECT_TRUE(RoutedThroughCorridor(6, 6, 57, 57));

    struct Bad { int part; size_t at; uint8_t value; const char* what; };
    const Bad cases[] = {
        {3, 0, 0xFF, "count"},          // n far above the records
        {2, 0, 0x1F, "mask"},           // another map size
        {4, 12, 0xEE, "link"},          // first link of the first record names nothing loaded
        {4, 8, 200, "links"},           // more than 128 links
        {5, 4 * 300, 0x77, "cell"},     // a cell names no loaded region
    };
    for (const Bad& c : cases) {
        // Each case damages a new copy of the good parts, so one refusal cannot stem from an
        // earlier case.
        std::vector<std::vector<uint8_t>> m = a;
        m[c.part][c.at] = c.value;
        // The link takes two bytes; setting both makes the id 0xEEEE.
        if (c.part == 4 && c.at == 12) m[4][13] = 0xEE;
        for (int k = 0; k < REGION_PARTS; k++) { parts[k] = m[k].data(); sizes[k] = m[k].size(); }
        // Cleared so that the test below shows this very check gave a reason.
        why = nullptr;
        EXPECT_EQ(RegionGraphCheck(parts, sizes, &why), -1) << c.what;
        EXPECT_NE(why, nullptr) << c.what;
        EXPECT_EQ(RegionGraphLoad(parts, sizes, &why), -1) << c.what;
        EXPECT_EQ(RegionGraphDigest(1), before) << c.what;   // nothing changed
    }
    // Two records with one id.
    std::vector<std::vector<uint8_t>> m = a;
    // The id is the first two bytes of a record, so this gives the second record the id of the
    // first.
    memcpy(&m[4][REGION_RECORD_SIZE], &m[4][0], 2);
    // The pointers must be set again, as they still point into the last case's copy, which is
    // gone.
    for (int k = 0; k < REGION_PARTS; k++) { parts[k] = m[k].data(); sizes[k] = m[k].size(); }
    EXPECT_EQ(RegionGraphCheck(parts, sizes, &why), -1);
}

// ---- Route search ----

struct RouteCase {
    // One search: the path wanted leads from (sx, sy) to (gx, gy). Besides the wall values listed
    // below, 4 blocks the map except for rows 29..31.
    const char* name;
    int sx, sy, gx, gy;
    int wall;          // 0 none, 1 wall at x 10 with a gap at y 20, 2 wall without a gap, 3 goal enclosed
    int wantSlot;      // 1 a slot, 0 none
    int resultX, resultY;
    int runs;          // expected number of runs, 0 = any
};

TEST(RouteSearch, Cases)
{
    const RouteCase cases[] = {
        {"neighbour", 5, 5, 5, 6, 0, 1, 5, 5, 1},
        {"straight corridor", 3, 30, 25, 30, 4, 1, 3, 30, 1},
        {"wall with a gap", 5, 5, 15, 5, 1, 1, 5, 5, 0},
        {"wall without a gap", 5, 5, 15, 5, 2, 1, -1, -1, 0},
        {"enclosed goal", 20, 20, 5, 5, 3, 0, 20, 20, 0},
    };
    for (const RouteCase& c : cases) {
        OpenMap(32, 32);
        if (c.wall == 1 || c.wall == 2) {
            Block(10, 0, 10, 31);
            // The map also joins over its edge, so a path may use the gap or go round; the test
            // accepts either as long as it can be walked.
            if (c.wall == 1) Open(10, 20, 10, 20);
            // Start column 5 and goal column 15 now lie in two separate strips.
            if (c.wall == 2) Block(20, 0, 20, 31);   // no way round over the edge either
        }
        // The four side neighbours are blocked and the diagonal ones left open, so this also shows
        // that a path cannot slip out between two corners.
        if (c.wall == 3) { Block(20, 21, 20, 21); Block(20, 19, 20, 19); Block(19, 20, 19, 20); Block(21, 20, 21, 20); }
        // Both ends of the straight case are on row 30, so one run is enough whether it goes
        // directly or over the edge.
        if (c.wall == 4) { Block(0, 0, 31, 31); Open(0, 29, 31, 31); }
        // The search runs from the goal: the runs it reads back lead from the search goal to
        // its start, as a path request stores them.
        gPathRequest.startX = (uint8_t)c.gx;
        gPathRequest.startY = (uint8_t)c.gy;
        gPathRequest.goalX = (uint8_t)c.sx;
        gPathRequest.goalY = (uint8_t)c.sy;
        RouteFind();
        if (!c.wantSlot) {
            EXPECT_EQ(gPathRequest.slot, -1) << c.name;
            EXPECT_EQ(gPathRequest.resultX, c.sx) << c.name;
            EXPECT_EQ(gPathRequest.resultY, c.sy) << c.name;
            continue;
        }
        ASSERT_GE(gPathRequest.slot, 0) << c.name;
        const PathEntry* e = gPathStore[0][gPathRequest.slot].entries;
        int n = 0;
        while (e[n].code) n++;
        if (c.runs) { EXPECT_EQ(n, c.runs) << c.name; }
        if (c.wall == 2) {
            // Across the wall: the read-back stops at the last open cell before it.
            EXPECT_EQ(gPathRequest.resultX, 9) << c.name;
            // These runs end before the wall, so there is no full path to walk.
            continue;
        }
        EXPECT_EQ(gPathRequest.resultX, c.gx) << c.name;
        EXPECT_EQ(gPathRequest.resultY, c.gy) << c.name;
        uint8_t runs[600];
        // Copies up to and including entry n, the terminator that WalkRuns stops at.
        for (int k = 0; k <= n; k++) { runs[2 * k] = e[k].code; runs[2 * k + 1] = e[k].count; }
        int x = c.sx, y = c.sy;
        EXPECT_TRUE(WalkRuns(runs, &x, &y)) << c.name;
        EXPECT_EQ(x, c.gx) << c.name;
        EXPECT_EQ(y, c.gy) << c.name;
        // The ends are 10 columns apart, so 10 is a lower bound for any way past the wall, not the
        // exact cost.
        if (c.wall == 1) { EXPECT_GE(gPathRequest.cost, 10) << c.name; }
    }
}

TEST(RouteSearch, PathRequestSearchesExploredGoalsAndRestoresTheGoal)
{
    OpenMap(32, 32);
    Block(10, 0, 10, 31);
    Open(10, 20, 10, 20);
    MapCellAt(15, 5).tile |= MAP_TILE_EXPLORED;
    // A value other than the usual 1, so the check after the request can tell a restored goal from
    // one simply set open.
    gPassability[MapIndex(15, 5)] = 3;
    EXPECT_EQ(PathRequest(5, 5, 15, 5), 1);
    EXPECT_EQ(gPassability[MapIndex(15, 5)], 3);
    ASSERT_GE(gPathRequest.slot, 0);
    EXPECT_EQ(gPathSlotUsed[0][gPathRequest.slot], 0);   // the caller takes it
    uint8_t runs[600];
    const PathEntry* e = gPathStore[0][gPathRequest.slot].entries;
    // Stops once the terminator has been copied; 300 pairs exactly fill the buffer.
    for (int k = 0; k < 300; k++) { runs[2 * k] = e[k].code; runs[2 * k + 1] = e[k].count; if (!e[k].code) break; }
    int x = 5, y = 5;
    EXPECT_TRUE(WalkRuns(runs, &x, &y));
    EXPECT_EQ(x, 15);
    EXPECT_EQ(y, 5);
}

}  // namespace

namespace {

TEST(PathStore, CheckRefusesWhatNoWriterMakes)
{
    PathStoreClear();
    const char* why = nullptr;
    EXPECT_EQ(PathStoreCheck(gPathStore, gPathSlotUsed, gPathSlotsFree, &why), 0) << why;
    // Marks a slot used without lowering the free count, which must be refused; lowering the count
    // afterwards makes the store consistent again.
    gPathSlotUsed[2][5] = 1;
    EXPECT_EQ(PathStoreCheck(gPathStore, gPathSlotUsed, gPathSlotsFree, &why), -1);   // count differs
    gPathSlotsFree[2]--;
    EXPECT_EQ(PathStoreCheck(gPathStore, gPathSlotUsed, gPathSlotsFree, &why), 0) << why;
    gPathStore[2][5].entries[7].code = 40;
    EXPECT_EQ(PathStoreCheck(gPathStore, gPathSlotUsed, gPathSlotsFree, &why), -1);
    // Replaces the refused code 40, so that the used flag of 2 is what the next check is about.
    gPathStore[2][5].entries[7].code = 0xFF;
    gPathSlotUsed[2][5] = 2;
    EXPECT_EQ(PathStoreCheck(gPathStore, gPathSlotUsed, gPathSlotsFree, &why), -1);
    // The store is global, so the altered slot is cleared away for later tests.
    PathStoreClear();
}

}  // namespace
