/*
 * Finds ground routes with an A* search over the wrapping map and gathers free cells around a
 * point by a breadth-first search. The route search weighs each step by the passability of the
 * cell entered, then walks back from the end cell and writes the route as runs into a path store
 * slot. It does not mark that slot used or link a unit to it. Both searches share the stamps, and
 * the work arrays are static, so they must not run at the same time.
 */
#include "world/pathtrace_ground.h"
#include "world/map.h"
#include "world/pathstore.h"

// Search state over the full grid, reset by generation stamps so a search costs only what it
// visits.
static uint32_t sStamp[MAP_CELLS];
// Valid, like sFrom, only where sStamp equals sGeneration.
static uint32_t sCost[MAP_CELLS];
static uint8_t  sFrom[MAP_CELLS];   // compass index 0..7 the cell was entered by
static uint32_t sGeneration;
static uint32_t sHeap[MAP_CELLS];   // (f << 16 | cell) would overflow; keep cells and f apart
static uint32_t sHeapF[MAP_CELLS];
static int      sHeapLen;

// Compass codes 1, 4, ..., 22 as steps: code 1 is +y.
static const int8_t kStep[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};

static void HeapPush(uint32_t cell, uint32_t f)
{
    int i = sHeapLen++;
    while (i > 0) {
        int p = (i - 1) / 2;
        if (sHeapF[p] <= f) break;
        sHeap[i] = sHeap[p];
        sHeapF[i] = sHeapF[p];
        i = p;
    }
    sHeap[i] = cell;
    sHeapF[i] = f;
}

// Moves the last entry to the root and lets it sink until no child is smaller. The heap must not
// be empty.
static uint32_t HeapPop()
{
    uint32_t top = sHeap[0];
    uint32_t cell = sHeap[--sHeapLen], f = sHeapF[sHeapLen];
    int i = 0;
    for (;;) {
        int c = 2 * i + 1;
        if (c >= sHeapLen) break;
        if (c + 1 < sHeapLen && sHeapF[c + 1] < sHeapF[c]) c++;
        if (sHeapF[c] >= f) break;
        sHeap[i] = sHeap[c];
        sHeapF[i] = sHeapF[c];
        i = c;
    }
    sHeap[i] = cell;
    sHeapF[i] = f;
    return top;
}

// Shortest distance round a ring whose size n is a power of two: with 64, from 2 to 60 gives 58,
// turned into 6.
static inline int Ring(int a, int b, int n)
{
    int d = (b - a) & (n - 1);
    return d > n / 2 ? n - d : d;
}

// Cost of the shortest way over open ground at 10 a straight and 14 a diagonal step. Offsets 5 and
// 3 give 50 + 12 = 62, that is 3 diagonals and 2 straights. As passability is at least 1 on open
// cells, it never exceeds the real cost.
static inline uint32_t Octile(int x1, int y1, int x2, int y2)
{
    int dx = Ring(x1, x2, gMapWidth), dy = Ring(y1, y2, gMapHeight);
    int lo = dx < dy ? dx : dy, hi = dx < dy ? dy : dx;
    return (uint32_t)(10 * hi + 4 * lo);
}

static void NewGeneration()
{
    // Stamp 0 means never visited, so when the counter wraps the stamps are cleared and it
    // restarts at 1.
    if (++sGeneration == 0) {
        for (auto& s : sStamp) s = 0;
        sGeneration = 1;
    }
}

// Returns the number of cells written, 0 if start and end coincide, or -1 for bad arguments. If
// the goal cannot be reached, the route leads to the reachable cell nearest to it. Units in the
// way are not looked at.
int PathGroundRouteInterim(int side, int slot, int x1, int y1, int x2, int y2)
{
    if (side < 0 || side > 7 || slot < 0 || slot >= PATH_SLOTS || gMapWidth < 1 || gMapHeight < 1) return -1;
    x1 &= gCellMaskX; y1 &= gCellMaskY; x2 &= gCellMaskX; y2 &= gCellMaskY;
    NewGeneration();
    sHeapLen = 0;
    int start = MapIndex(x1, y1), goal = MapIndex(x2, y2);
    sStamp[start] = sGeneration;
    sCost[start] = 0;
    sFrom[start] = 0xFF;
    HeapPush((uint32_t)start, Octile(x1, y1, x2, y2));
    int best = start;
    uint32_t bestH = Octile(x1, y1, x2, y2);
    while (sHeapLen > 0) {
        int cell = (int)HeapPop();
        if (cell == goal) { best = goal; break; }
        int cx = cell >> 8, cy = cell & 0xFF;
        uint32_t h = Octile(cx, cy, x2, y2);
        if (h < bestH) { bestH = h; best = cell; }
        for (int k = 0; k < 8; k++) {
            int nx = (cx + kStep[k][0]) & gCellMaskX, ny = (cy + kStep[k][1]) & gCellMaskY;
            int n = MapIndex(nx, ny);
            uint8_t p = gPassability[n];
            if (p == 0) continue;
            bool diag = kStep[k][0] && kStep[k][1];
            // A diagonal step needs both cells beside it open.
            if (diag && (gPassability[MapIndex(nx, cy)] == 0 || gPassability[MapIndex(cx, ny)] == 0)) continue;
            uint32_t g = sCost[cell] + (diag ? 14u : 10u) * p;
            // A cheaper way pushes the cell again; the older heap entry stays and, once popped,
            // works with the current cost.
            if (sStamp[n] == sGeneration && sCost[n] <= g) continue;
            sStamp[n] = sGeneration;
            sCost[n] = g;
            sFrom[n] = (uint8_t)k;
            HeapPush((uint32_t)n, g + Octile(nx, ny, x2, y2));
        }
    }
    // Walk back from the end cell, collecting the compass indices.
    static uint8_t dirs[MAP_CELLS];
    int len = 0;
    for (int c = best; c != start && len < MAP_CELLS; len++) {
        int k = sFrom[c];
        dirs[len] = (uint8_t)k;
        c = MapIndex(((c >> 8) - kStep[k][0]) & gCellMaskX, ((c & 0xFF) - kStep[k][1]) & gCellMaskY);
    }
    PathEntry* e = gPathStore[side][slot].entries;
    int runs = 0, cells = 0;
    // The steps were collected from the end, so they are read backwards. A route needing more than
    // 299 runs is cut short, and the last entry stays free for the end.
    for (int i = len - 1; i >= 0 && runs < PATH_ENTRIES - 1; i--) {
        uint8_t code = (uint8_t)(3 * dirs[i] + 1);
        if (runs > 0 && e[runs - 1].code == code && e[runs - 1].count < 255) {
            e[runs - 1].count++;
        } else {
            if (runs == PATH_ENTRIES - 1) break;
            e[runs++] = {code, 1};
        }
        cells++;
    }
    e[runs] = {0, 0};
    return cells;
}

// Fills out, which needs room for max cells, in order of steps from the start cell. Cells held by
// the listed units of the side count as free, even where passability is 0. A start cell that is
// neither passable nor held by one of them yields 0.
int PathGroundFreeCellsNear(int x, int y, int max, uint16_t* out, int side, const int* slots, int slotCount)
{
    if (max <= 0 || !out || gMapWidth < 1) return 0;
    NewGeneration();
    static uint16_t queue[MAP_CELLS];
    int head = 0, tail = 0, found = 0;
    int start = MapIndex(x & gCellMaskX, y & gCellMaskY);
    sStamp[start] = sGeneration;
    queue[tail++] = (uint16_t)start;
    while (head < tail && found < max) {
        int cell = queue[head++];
        const MapCell& mc = gMapCells[cell];
        bool own = false;
        if ((mc.occupantKind & OCCUPANT_UNIT) && (mc.occupantKind & 0x0F) == side)
            for (int i = 0; i < slotCount; i++)
                if (slots[i] == mc.occupant) own = true;
        bool passable = gPassability[cell] != 0 || own;
        if (!passable) continue;
        // A passable cell with another occupant is not returned, but the search goes on through
        // it.
        if (mc.occupant == 0 || own) out[found++] = (uint16_t)cell;
        int cx = cell >> 8, cy = cell & 0xFF;
        for (int k = 0; k < 8; k++) {
            int n = MapIndex((cx + kStep[k][0]) & gCellMaskX, (cy + kStep[k][1]) & gCellMaskY);
            if (sStamp[n] == sGeneration) continue;
            // Stamped when queued, not when read, so no cell enters twice and the queue needs at
            // most MAP_CELLS places.
            sStamp[n] = sGeneration;
            queue[tail++] = (uint16_t)n;
        }
    }
    return found;
}
