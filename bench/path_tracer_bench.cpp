// The flying units' path tracer and the group router against a textbook A* (octile heuristic,
// binary heap), on the demo 256 x 256 map and on a generated maze, same pairs; the group router
// for groups of 1, 20 and 100 units; and the region graph's build and footprint updates.
#include <benchmark/benchmark.h>

#include <dirent.h>
#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <string>
#include <vector>

#include "world/map.h"
#include "world/movetab.h"
#include "world/pathstore.h"
#include "world/pathtrace.h"
#include "defs/units.h"
#include "objects/groundmove.h"
#include "objects/tables.h"
#include "world/fog.h"
#include "world/grouproute.h"
#include "world/region.h"

namespace {

// Routes the same 32 random pairs of passable cells through the path tracer, the group router and
// a plain A*, and times the region graph's upkeep on the demo map. SetupGrid puts the chosen grid
// into the global map tables that all the searches read. Pairs calls it before drawing cells, and
// the region benchmarks call it directly. These values are also the benchmark arguments shown as
// "maze": 0 for the demo map, 1 for the maze.
enum { GRID_DEMO, GRID_MAZE };

struct Pair { int x1, y1, x2, y2; };

uint32_t gLcg = 12345;
int Next(int n)
{
    gLcg = gLcg * 1103515245u + 12345u;
    // The low bits of a generator with a power-of-two modulus repeat after short periods, so eight
    // are dropped before the remainder is taken.
    return (int)((gLcg >> 8) % (uint32_t)n);
}

bool LoadDemoMap()
{
    // The data builder's file names keep their own case: look the map up without it.
    std::string dir = std::string(VM_DEMO_DIR) + "/Maps", path;
    // A folder that can't be opened leaves path empty, and the function then returns false just as
    // for an absent map.
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (strcasecmp(e->d_name, "WIDE256.MAP") == 0) path = dir + "/" + e->d_name;
        closedir(d);
    }
    FILE* f = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!f) return false;
    std::vector<uint8_t> data;
    uint8_t buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) data.insert(data.end(), buf, buf + n);
    std::fclose(f);
    char tiles[32];
    // The width must be 256 because the pairs and the A* wrap coordinates with & 255.
    return MapLoadFromMemory(data.data(), data.size(), nullptr, tiles) == 1 && gMapWidth == 256;
}

// Corridors one cell wide on a 256 x 256 grid (depth-first carving, wrapping edges closed).
void BuildMaze()
{
    MapClearAll();
    MapSetSize(256, 256);
    // Everything starts blocked; the carving below only ever opens cells.
    for (int i = 0; i < MAP_CELLS; i++) gPassability[i] = 0;
    std::vector<int> stack;
    // The maze has rooms indexed cx * 128 + cy, and room (cx, cy) is the cell (2 * cx + 1, 2 * cy
    // + 1). The even rows and columns between them are walls.
    std::vector<uint8_t> seen(128 * 128, 0);
    stack.push_back(0);
    seen[0] = 1;
    gPassability[MapIndex(1, 1)] = 1;
    static const int kDir[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
    while (!stack.empty()) {
        int c = stack.back(), cx = c / 128, cy = c % 128;
        int opts[4], k = 0;
        for (int d = 0; d < 4; d++) {
            int nx = cx + kDir[d][0], ny = cy + kDir[d][1];
            if (nx < 0 || ny < 0 || nx >= 127 || ny >= 127 || seen[nx * 128 + ny]) continue;
            opts[k++] = d;
        }
        // A room stays on the stack until it has no unvisited neighbour, then the walk backs up to
        // the one before it. That way every room is reached, and by one route only.
        if (!k) { stack.pop_back(); continue; }
        int d = opts[Next(k)];
        int nx = cx + kDir[d][0], ny = cy + kDir[d][1];
        seen[nx * 128 + ny] = 1;
        // Opens the wall between the rooms, then the new room: going from (3, 5) to (4, 5) opens
        // cells (8, 11) and (9, 11).
        gPassability[MapIndex(2 * cx + 1 + kDir[d][0], 2 * cy + 1 + kDir[d][1])] = 1;
        gPassability[MapIndex(2 * nx + 1, 2 * ny + 1)] = 1;
        stack.push_back(nx * 128 + ny);
    }
}

void SetupGrid(int kind)
{
    static int current = -1;
    // The grid is kept between benchmarks; asking for the same kind again costs nothing and
    // rebuilds nothing.
    if (current == kind) return;
    MoveTablesInit();
    PathStoreClear();
    // Reseeding makes the maze the same whichever grid was set up before.
    gLcg = 12345;
    if (kind == GRID_MAZE || !LoadDemoMap()) {
        if (kind == GRID_DEMO) std::fprintf(stderr, "demo map missing: using the maze\n");
        BuildMaze();
        RegionGraphBuild();
    }
    for (int x = 0; x < 256; x++)
        for (int y = 0; y < 256; y++) SightEverSeen(x, y) = 0xFF;
    current = kind;
}

std::vector<Pair> Pairs(int kind)
{
    SetupGrid(kind);
    std::vector<Pair> out;
    // Set after SetupGrid, since carving the maze uses up random numbers; the pairs then depend
    // only on this seed and the grid.
    gLcg = 777;
    while (out.size() < 32) {
        int x1 = Next(256), y1 = Next(256), x2 = Next(256), y2 = Next(256);
        // Both ends must be passable, but nothing here checks that a route joins them.
        if (!gPassability[MapIndex(x1, y1)] || !gPassability[MapIndex(x2, y2)]) continue;
        out.push_back({x1, y1, x2, y2});
    }
    return out;
}

// Textbook A*: 8 neighbours on the wrapping grid, no corner cutting, octile heuristic,
// std::priority_queue as the binary heap, lazy deletion.
int AStar(int x1, int y1, int x2, int y2)
{
    // A cell's g counts only while its stamp equals the current gen, so a new search doesn't have
    // to clear 65536 entries.
    static std::vector<uint32_t> g(MAP_CELLS), stamp(MAP_CELLS);
    static uint32_t gen = 0;
    ++gen;
    // Distance along one wrapping axis: from 5 to 250 the difference is 245, so the way round, 11,
    // is taken.
    auto ring = [](int a, int b) { int d = (b - a) & 255; return d > 128 ? 256 - d : d; };
    auto h = [&](int x, int y) {
        int dx = ring(x, x2), dy = ring(y, y2);
        // Diagonal steps cost 14 and straight ones 10: for dx = 5 and dy = 2 this gives 50 + 8 =
        // 58, which is two diagonals and three straights.
        return (uint32_t)(dx > dy ? 10 * dx + 4 * dy : 10 * dy + 4 * dx);
    };
    typedef std::pair<uint32_t, int> Node;
    // std::greater puts the smallest estimated total on top; priority_queue alone would give the
    // largest.
    std::priority_queue<Node, std::vector<Node>, std::greater<Node>> open;
    int start = MapIndex(x1, y1), goal = MapIndex(x2, y2);
    g[start] = 0;
    stamp[start] = gen;
    open.push({h(x1, y1), start});
    static const int kS[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
    while (!open.empty()) {
        Node n = open.top();
        open.pop();
        int c = n.second, cx = c >> 8, cy = c & 255;
        // The first time the goal comes off the heap its cost is final, because cell weights are
        // at least 1 and the heuristic never overestimates.
        if (c == goal) return (int)g[c];
        // A cell is pushed again when a cheaper way to it turns up; the older, dearer entry is
        // recognised here and dropped.
        if (n.first > g[c] + h(cx, cy)) continue;
        for (int k = 0; k < 8; k++) {
            int nx = (cx + kS[k][0]) & 255, ny = (cy + kS[k][1]) & 255, m = MapIndex(nx, ny);
            if (!gPassability[m]) continue;
            bool diag = kS[k][0] && kS[k][1];
            if (diag && (!gPassability[MapIndex(nx, cy)] || !gPassability[MapIndex(cx, ny)])) continue;
            // The weight of the entered cell multiplies the step, so a straight step into a cell
            // of weight 3 costs 30.
            uint32_t ng = g[c] + (diag ? 14 : 10) * gPassability[m];
            if (stamp[m] == gen && g[m] <= ng) continue;
            stamp[m] = gen;
            g[m] = ng;
            open.push({ng + h(nx, ny), m});
        }
    }
    return -1;
}

void BM_PathTracer(benchmark::State& state)
{
    std::vector<Pair> pairs = Pairs((int)state.range(0));
    long steps = 0;
    for (auto _ : state) {
        for (const Pair& p : pairs) {
            PathTrace(p.x1, p.y1, 1, p.x2, p.y2, TRACE_ANY);
            // Cutting loops is part of the timed work, and the length is added only after the last
            // cut.
            while (PathTraceCutLoop()) {}
            steps += gPathTraceLen;
        }
    }
    state.counters["steps/route"] = benchmark::Counter((double)steps / (double)(state.iterations() * pairs.size()));
    state.SetItemsProcessed(state.iterations() * (int64_t)pairs.size());
}

// Members on the open cells nearest the start, breadth-first; the group is routed as the
// ground planner does, cluster by cluster.
int PlaceGroup(int x, int y, int n)
{
    static std::vector<uint8_t> seen(MAP_CELLS);
    std::fill(seen.begin(), seen.end(), 0);
    std::vector<int> q{MapIndex(x, y)};
    seen[q[0]] = 1;
    int count = 0;
    for (size_t h = 0; h < q.size() && count < n; h++) {
        int c = q[h], cx = c >> 8, cy = c & 0xFF;
        if (gPassability[c]) {
            // Slots start at 1, as in the other loops over the unit tables.
            int slot = count + 1;
            Unit& u = gUnits[0][slot];
            u.type = 1;
            u.cellX = (uint8_t)cx;
            u.cellY = (uint8_t)cy;
            u.path = PATH_NONE;
            gGroupList[count] = {cx, cy, 0, slot, gPassability[c]};
            count++;
        }
        static const int d[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& o : d) {
            int m = MapIndex((cx + o[0]) & 255, (cy + o[1]) & 255);
            // Only passable cells spread the search, so the group stays in one connected area, and
            // a small area gives fewer than n members.
            if (!seen[m] && gPassability[m]) { seen[m] = 1; q.push_back(m); }
        }
    }
    return count;
}

void BM_GroupRoute(benchmark::State& state)
{
    std::vector<Pair> pairs = Pairs((int)state.range(0));
    int size = (int)state.range(1);
    for (auto _ : state)
        for (const Pair& p : pairs) {
            state.PauseTiming();
            int n = PlaceGroup(p.x1, p.y1, size);
            state.ResumeTiming();
            // GroupClusterPoints returns the size of the first cluster; a single unit needs no
            // clustering.
            int first = n > 1 ? GroupClusterPoints(n, p.x2, p.y2) : n;
            int left = n;
            while (left > 0) {
                // A cluster size outside 1..left falls back to routing all the remaining units
                // together.
                int k = first > 0 && first <= left ? first : left;
                GroupRouteStart(p.x2, p.y2, 0, k, 1, 1, 1);
                left -= k;
                // The routed entries are dropped by moving the rest to the front, where
                // GroupRouteStart is given them; the ranges can overlap, hence memmove.
                std::memmove(gGroupList, gGroupList + k, sizeof(GroupListEntry) * (size_t)left);
                // The next cluster is the leading run of equal routeValue: 4, 4, 7 gives 2.
                first = 0;
                while (first < left && gGroupList[first].routeValue == gGroupList[0].routeValue) first++;
            }
            state.PauseTiming();
            // Paths and placed units are emptied outside the timing, so each pair starts with
            // clear tables.
            PathStoreClear();
            TablesClear();
            state.ResumeTiming();
        }
    state.SetItemsProcessed(state.iterations() * (int64_t)pairs.size());
}

void BM_RegionGraphBuild(benchmark::State& state)
{
    SetupGrid(GRID_DEMO);
    for (auto _ : state) RegionGraphBuild();
    state.counters["regions"] = gRegionCount;
}

// One 4 x 4 footprint placed in open ground and taken away again.
void BM_RegionFootprint(benchmark::State& state)
{
    SetupGrid(GRID_DEMO);
    RegionGraphBuild();
    // The footprint is a 10 x 10 grid indexed dx * 10 + dy, of which a 4 x 4 corner is set.
    uint8_t fp[100] = {};
    for (int dx = 0; dx < 4; dx++)
        for (int dy = 0; dy < 4; dy++) fp[dx * 10 + dy] = 1;
    int x = 100, y = 100;
    // Since 7 is odd, 256 steps modulo 256 try every x once.
    for (int guard = 0; guard < 256; guard++, x = (x + 7) & 255) {
        bool open = true;
        for (int dx = 0; dx < 4; dx++)
            for (int dy = 0; dy < 4; dy++) open = open && gPassability[MapIndex(x + dx, y + dy)];
        if (open) break;
    }
    for (auto _ : state) {
        // The cells change before the graph is told, here and when the footprint is lifted.
        for (int dx = 0; dx < 4; dx++)
            for (int dy = 0; dy < 4; dy++) gPassability[MapIndex(x + dx, y + dy)] = 0;
        RegionBlockFootprint(x, y, fp);
        for (int dx = 0; dx < 4; dx++)
            for (int dy = 0; dy < 4; dy++) gPassability[MapIndex(x + dx, y + dy)] = 1;
        RegionUnblockFootprint(x, y, fp);
    }
}

void BM_TextbookAStar(benchmark::State& state)
{
    std::vector<Pair> pairs = Pairs((int)state.range(0));
    long found = 0;
    // Counting successes keeps the search results in use, and "found" shows how many of the 32
    // pairs have a route.
    for (auto _ : state)
        for (const Pair& p : pairs) found += AStar(p.x1, p.y1, p.x2, p.y2) >= 0;
    state.counters["found"] = benchmark::Counter((double)found / (double)state.iterations());
    state.SetItemsProcessed(state.iterations() * (int64_t)pairs.size());
}

}  // namespace

BENCHMARK(BM_PathTracer)->Arg(GRID_DEMO)->Arg(GRID_MAZE)->ArgName("maze");
// Two grids by three group sizes make six runs.
BENCHMARK(BM_GroupRoute)->ArgsProduct({{GRID_DEMO, GRID_MAZE}, {1, 20, 100}})->ArgNames({"maze", "units"});
BENCHMARK(BM_RegionGraphBuild)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionFootprint)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TextbookAStar)->Arg(GRID_DEMO)->Arg(GRID_MAZE)->ArgName("maze");
