/*
 * Divides the open cells of a wrapping map into connected regions, keeps a weighted graph of which
 * regions border each other, and uses it to limit path finding to a corridor. RegionGraphBuild or
 * RegionGraphLoad must fill the shared region table and cell map first. A search then runs
 * RegionRoute to mark corridor regions, RegionCorridorDistance to spread costs from the goal
 * through them, and RegionRouteReadBack to walk those costs down into direction runs. The
 * footprint functions repair the graph locally when a building comes or goes, and the save, check,
 * load and digest functions carry it through a file.
 */
#include "world/region.h"

#include <cstring>

#include "defs/buildings.h"
#include "engine/reader.h"
#include "world/map.h"

// Indexed by region id. Entry 0 stands for no region, so a 0 in next, prev, parent or a cell ends
// a chain or means none.
Region     gRegionById[REGION_IDS];
// In the region field, above 0 is an id, 0 is no region, and -1 is an open cell not yet claimed
// during a build. The low byte of mark is the step cost, and the 24 bits above it hold the
// distance of the last corridor search.
RegionCell gRegionMap[256 * 256];
// Both lists are threaded through Region::next, so a region is on one or the other, never both.
// The free list is singly linked.
uint16_t   gRegionList, gRegionFreeList;
int32_t    gRegionCount, gRegionNextId = 1, gRegionAverage;

// Masking wraps a coordinate correctly only when the map size is a power of two: a width of 128
// gives mask 127, so x = -1 becomes 127 and x = 128 becomes 0.
static int sMaskX = 255, sMaskY = 255;
static uint16_t sRegionTail;            // last of the live list

// Work rings: sized for the whole grid, so no crafted map can overrun them.
struct GrowEntry { uint8_t x, y; uint16_t depth; };
static GrowEntry sGrow[MAP_CELLS];
static uint16_t  sRing[MAP_CELLS];
// 1 while a cell waits in sRing. A cell is thus in the ring at most once, which keeps the ring
// from overfilling during the distance search.
static uint8_t   sQueued[MAP_CELLS];
static uint16_t  sRegionQueue[REGION_IDS];

static const int8_t kDirDx[8] = {0, -1, -1, -1, 0, 1, 1, 1};
static const int8_t kDirDy[8] = {1, 1, 0, -1, -1, -1, 0, 1};
static const uint8_t kDirCode[8] = {1, 4, 7, 10, 13, 16, 19, 22};

static inline int Cell(int x, int y) { return (x & sMaskX) * 256 + (y & sMaskY); }

// Clearance bits round a wall, rows dy -4..4, columns dx -4..4; c = 0 elsewhere in the
// 13 x 13 window. Kept as the table is given, rows -2 and +2 differ at dx 1.
static const uint8_t kClearance[9][9] = {
    {0, 0, 0, 2, 2, 2, 0, 0, 0},  // dy -4
    {0, 0, 2, 3, 3, 3, 2, 0, 0},  // -3
    {0, 2, 3, 3, 3, 4, 3, 2, 0},  // -2
    {2, 3, 3, 4, 4, 4, 3, 3, 2},  // -1
    {2, 3, 3, 4, 0, 4, 3, 3, 2},  //  0
    {2, 3, 3, 4, 4, 4, 3, 3, 2},  //  1
    {0, 2, 3, 3, 3, 3, 3, 2, 0},  //  2
    {0, 0, 2, 3, 3, 3, 2, 0, 0},  //  3
    {0, 0, 0, 2, 2, 2, 0, 0, 0},  //  4
};

// The region must be on the live list. With prev and next both 0 it is taken for the only member,
// and the head and tail are overwritten.
static void ListUnlink(uint16_t id)
{
    Region& r = gRegionById[id];
    if (r.prev) gRegionById[r.prev].next = r.next; else gRegionList = r.next;
    if (r.next) gRegionById[r.next].prev = r.prev; else sRegionTail = r.prev;
    r.next = r.prev = 0;
}

// New regions go to the front, so ids 1, 2, 3 made in turn are walked as 3, 2, 1. The merge search
// follows this order, so it affects which regions merge.
static void ListPushHead(uint16_t id)
{
    Region& r = gRegionById[id];
    r.prev = 0;
    r.next = gRegionList;
    if (gRegionList) gRegionById[gRegionList].prev = id; else sRegionTail = id;
    gRegionList = id;
}

static void ListPushTail(uint16_t id)
{
    Region& r = gRegionById[id];
    r.next = 0;
    r.prev = sRegionTail;
    if (sRegionTail) gRegionById[sRegionTail].next = id; else gRegionList = id;
    sRegionTail = id;
}

// Returns a zeroed region already on the live list, or 0 when no id is left. Released ids are used
// again before new ones, the last released first.
static uint16_t RegionAlloc()
{
    uint16_t id;
    if (gRegionFreeList) {
        id = gRegionFreeList;
        // The next free id must be read before the memset below wipes the link.
        gRegionFreeList = gRegionById[id].next;
    } else {
        if (gRegionNextId < 1 || gRegionNextId >= REGION_IDS) return 0;
        id = (uint16_t)gRegionNextId++;
    }
    Region& r = gRegionById[id];
    memset(&r, 0, sizeof r);
    r.id = id;
    ListPushHead(id);
    gRegionCount++;
    return id;
}

static void RegionRelease(uint16_t id)
{
    // Unlinking comes first because it needs the old next and prev. After that, next is reused for
    // the free list.
    ListUnlink(id);
    Region& r = gRegionById[id];
    r.id = 0;
    r.cells = 0;
    r.links = 0;
    r.touched = 0;
    r.next = gRegionFreeList;
    gRegionFreeList = id;
    gRegionCount--;
}

void RegionGraphFree()
{
    memset(gRegionById, 0, sizeof gRegionById);
    for (auto& c : gRegionMap) c = {0, 0};
    gRegionList = gRegionFreeList = sRegionTail = 0;
    gRegionCount = 0;
    gRegionNextId = 1;
    gRegionAverage = 0;
}

// From the size, not the derived masks: a planet file commits the size before it derives them.
static void RegionMasks()
{
    sMaskX = (gMapWidth - 1) & 0xFF;
    sMaskY = (gMapHeight - 1) & 0xFF;
}

static void RegionClearance()
{
    int w = gMapWidth, h = gMapHeight;
    // The base value must be in place for the whole map before the second pass, since walls add
    // bits to cells on all sides of them, including ones scanned earlier.
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) gRegionMap[Cell(x, y)].mark = gPassability[Cell(x, y)];
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) {
            if (gPassability[Cell(x, y)] != 0) continue;
            if (gPassability[Cell(x + 1, y)] && gPassability[Cell(x - 1, y)] && gPassability[Cell(x, y + 1)] &&
                gPassability[Cell(x, y - 1)])
                continue;   // a lone blocked cell raises nothing
            // The window wraps at the map edges, so a wall at x = 0 also raises the cost of cells
            // at the far side.
            for (int dy = -6; dy <= 6; dy++)
                for (int dx = -6; dx <= 6; dx++) {
                    int n = Cell(x + dx, y + dy);
                    if (gPassability[n] == 0) continue;
                    int c = 0;
                    if (dx >= -4 && dx <= 4 && dy >= -4 && dy <= 4) c = kClearance[dy + 4][dx + 4];
                    // Each wall adds its own bit, and the sum becomes the step cost. An open cell
                    // directly beside a wall gets c = 4, so 16, while one six cells away gets c =
                    // 0, so 1. Near walls the cost climbs steeply, which draws routes towards open
                    // ground.
                    gRegionMap[n].mark |= 1u << c;
                }
        }
}

// Breadth-first claim of unassigned cells from the seed; the ring's shape decides when to stop.
static uint32_t RegionGrow(int x, int y, uint16_t id)
{
    int head = 0, tail = 0;
    gRegionMap[Cell(x, y)].region = id;
    sGrow[tail++] = {(uint8_t)(x & sMaskX), (uint8_t)(y & sMaskY), 0};
    uint32_t claimed = 1;
    static const int8_t ndx[4] = {1, -1, 0, 0}, ndy[4] = {0, 0, 1, -1};
    while (head < tail) {
        GrowEntry e = sGrow[head];
        int d = e.depth, q = tail - head;
        // q is the number of cells still waiting. Past depth 3 growth ends when q falls below 1.41
        // times the depth, a sign of a front squeezed by walls or other regions: at depth 4 it
        // stops with 5 waiting and goes on with 6. Cells already claimed stay claimed.
        if (d > 14 || (d > 3 && q * 400 < d * 564)) break;
        head++;
        for (int k = 0; k < 4; k++) {
            int n = Cell(e.x + ndx[k], e.y + ndy[k]);
            if (gRegionMap[n].region != -1) continue;
            gRegionMap[n].region = id;
            claimed++;
            if (tail < MAP_CELLS) sGrow[tail++] = {(uint8_t)(n >> 8), (uint8_t)(n & 0xFF), (uint16_t)(d + 1)};
        }
    }
    return claimed;
}

static void RegionSeed(int x, int y, int r)
{
    // The whole square of side 2r + 1 must be unclaimed. A wall has region 0, so it also rejects
    // the seed, which therefore lands only in clear ground.
    for (int dx = -r; dx <= r; dx++)
        for (int dy = -r; dy <= r; dy++)
            if (gRegionMap[Cell(x + dx, y + dy)].region != -1) return;
    uint16_t id = RegionAlloc();
    if (!id) return;
    Region& g = gRegionById[id];
    g.seedX = (uint8_t)x;
    g.seedY = (uint8_t)y;
    g.cells = RegionGrow(x, y, id);
}

// The neighbouring region (x+1, x-1, y+1, y-1) with the fewest cells, the first of equal ones.
static int SmallestNeighbour(int x, int y, bool* anyUnassigned)
{
    static const int8_t ndx[4] = {1, -1, 0, 0}, ndy[4] = {0, 0, 1, -1};
    int best = 0;
    if (anyUnassigned) *anyUnassigned = false;
    for (int k = 0; k < 4; k++) {
        int r = gRegionMap[Cell(x + ndx[k], y + ndy[k])].region;
        if (r == -1) { if (anyUnassigned) *anyUnassigned = true; continue; }
        if (r <= 0) continue;
        // Choosing the smallest evens out the region sizes. Blocked cells were skipped above, so
        // only real ids are compared.
        if (!best || gRegionById[r].cells < gRegionById[best].cells) best = r;
    }
    return best;
}

static void RegionFillRest()
{
    int w = gMapWidth, h = gMapHeight;
    bool created = true;
    while (created) {
        created = false;
        for (int x = 0; x < w; x++)
            for (int y = 0; y < h; y++) {
                RegionCell& c = gRegionMap[Cell(x, y)];
                if (c.region != -1) continue;
                bool open;
                int r = SmallestNeighbour(x, y, &open);
                if (r) {
                    c.region = r;
                    gRegionById[r].cells++;
                } else if (open) {
                    // No region touches this cell but an unclaimed cell does, so a new region is
                    // grown from here, without the clear square RegionSeed asks for.
                    uint16_t id = RegionAlloc();
                    if (!id) { c.region = 0; continue; }
                    gRegionById[id].seedX = (uint8_t)x;
                    gRegionById[id].seedY = (uint8_t)y;
                    gRegionById[id].cells = RegionGrow(x, y, id);
                    created = true;
                } else {
                    // An open cell with no open neighbour. It stays at 0 through the merging, and
                    // RegionGraphBuild gives it a region of its own at the end.
                    c.region = 0;
                }
            }
    }
}

static void RegionLinkOne(uint16_t a, uint16_t b)
{
    Region& r = gRegionById[a];
    // The weight counts border places, so two regions that meet along 12 cells end with a weight
    // of 12 on both sides.
    for (int i = 0; i < r.links; i++)
        if (r.neighbours[i] == b) { r.weights[i]++; return; }
    // With the table full, a further neighbour is left out of this side's links.
    if (r.links >= REGION_LINKS) return;
    r.neighbours[r.links] = b;
    r.weights[r.links] = 1;
    r.links++;
}

static void RegionLinksBuild()
{
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) gRegionById[id].links = 0;
    int w = gMapWidth, h = gMapHeight;
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) {
            int a = gRegionMap[Cell(x, y)].region;
            if (a <= 0) continue;
            int b1 = gRegionMap[Cell(x + 1, y)].region, b2 = gRegionMap[Cell(x, y + 1)].region;
            if (b1 > 0 && b1 != a) { RegionLinkOne((uint16_t)a, (uint16_t)b1); RegionLinkOne((uint16_t)b1, (uint16_t)a); }
            if (b2 > 0 && b2 != a) { RegionLinkOne((uint16_t)a, (uint16_t)b2); RegionLinkOne((uint16_t)b2, (uint16_t)a); }
        }
}

// Merge bookkeeping. A border place (a cell and its x+1 or y+1 neighbour in two regions) is an
// event, numbered in the order the full scan meets them; each region keeps its events in that
// order. A merge then relinks only the regions it touches, with the same links, in the same
// order, that a rescan of the whole map would give, and cells are renamed once at the end.
enum { MERGE_EVENTS = 2 * MAP_CELLS };
static uint16_t sEventCell[MERGE_EVENTS][2];    // side 0 the scanned cell, side 1 its neighbour
static int32_t  sNodeNext[2 * MERGE_EVENTS];    // node 2k + s: event k on side s's list; -1 ends
// Set to -1 for an empty list, since node 0 is a valid node.
static int32_t  sEventHead[REGION_IDS], sEventTail[REGION_IDS];
static uint16_t sMergedInto[REGION_IDS];        // 0 = still itself
// A region counts as touched when its stamp equals sTouchNow, so starting a new merge needs only
// an increment instead of clearing the array.
static uint32_t sTouchStamp[REGION_IDS], sTouchNow;
static uint16_t sTouched[REGION_IDS];
static uint32_t sListPos[REGION_IDS];           // place in the live list when the merges start

// Follows the chain of merges to the surviving region, then points each id on the way straight at
// it, so later lookups are short.
static int MergedId(int id)
{
    int r = id;
    while (sMergedInto[r]) r = sMergedInto[r];
    while (id != r) { int n = sMergedInto[id]; sMergedInto[id] = (uint16_t)r; id = n; }
    return r;
}

static void EventAppend(int id, int32_t node)
{
    sNodeNext[node] = -1;
    if (sEventTail[id] < 0) sEventHead[id] = node; else sNodeNext[sEventTail[id]] = node;
    sEventTail[id] = node;
}

// The shift gives the event and the flipped low bit the opposite side: node 7 is side 1 of event
// 3, so side 0 of that event is read. The cell may still carry the id of a merged region, hence
// the MergedId lookup.
static int EventOther(int32_t node) { return MergedId(gRegionMap[sEventCell[node >> 1][(node & 1) ^ 1]].region); }

// Walking the events in scan order puts the neighbours in the order a full rescan would find them.
// That order matters because equal weights are settled by the first link.
static void RelinkFromEvents(uint16_t id)
{
    gRegionById[id].links = 0;
    for (int32_t n = sEventHead[id]; n >= 0; n = sNodeNext[n]) {
        int other = EventOther(n);
        if (other != id) RegionLinkOne(id, (uint16_t)other);
    }
}

// into takes gone's events in event order; the places between the two are no border now.
static void EventsMerge(uint16_t into, uint16_t gone)
{
    // Both lists rise by event number, so this is a plain merge of two sorted lists, which keeps
    // the result sorted.
    int32_t a = sEventHead[into], b = sEventHead[gone], tail = -1;
    sEventHead[into] = sEventTail[into] = -1;
    sEventHead[gone] = sEventTail[gone] = -1;
    while (a >= 0 || b >= 0) {
        int32_t n;
        if (b < 0 || (a >= 0 && (a >> 1) < (b >> 1))) { n = a; a = sNodeNext[a]; }
        else { n = b; b = sNodeNext[b]; }
        // Places between the two regions now have into on both sides and are dropped. This works
        // only because the caller sets sMergedInto[gone] before calling.
        if (EventOther(n) == into) continue;
        sNodeNext[n] = -1;
        if (tail < 0) sEventHead[into] = n; else sNodeNext[tail] = n;
        tail = n;
    }
    sEventTail[into] = tail;
}

static void RegionMergeSmall()
{
    // All bytes 0xFF make each entry -1, the empty list.
    memset(sEventHead, 0xFF, sizeof sEventHead);
    memset(sEventTail, 0xFF, sizeof sEventTail);
    memset(sMergedInto, 0, sizeof sMergedInto);
    RegionLinksBuild();
    int w = gMapWidth, h = gMapHeight, events = 0;
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) {
            int c = Cell(x, y), a = gRegionMap[c].region;
            if (a <= 0) continue;
            int nb[2] = {Cell(x + 1, y), Cell(x, y + 1)};
            for (int n : nb) {
                int b = gRegionMap[n].region;
                if (b <= 0 || b == a || events >= MERGE_EVENTS) continue;
                sEventCell[events][0] = (uint16_t)c;
                sEventCell[events][1] = (uint16_t)n;
                EventAppend(a, 2 * events);
                EventAppend(b, 2 * events + 1);
                events++;
            }
        }
    uint32_t pos = 0;
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) sListPos[id] = pos++;
    // Nothing in the loop allocates a region. Ids released here therefore cannot be reused while
    // cells still carry them, which holds until the renaming at the end.
    uint16_t from = gRegionList;
    for (;;) {
        uint16_t into = 0, gone = 0;
        for (uint16_t id = from; id && !into; id = gRegionById[id].next) {
            const Region& r = gRegionById[id];
            // Only regions below the average size look for a partner, and one without links has
            // none. The average is the one stored by RegionGraphBuild or loaded from a file, not
            // recomputed here.
            if ((int64_t)r.cells >= gRegionAverage || r.links == 0) continue;
            int best = -1;
            for (int i = 0; i < r.links; i++) {
                const Region& n = gRegionById[r.neighbours[i]];
                // Merges that would reach REGION_BIG cells are refused, except when the region has
                // a single neighbour and so no other choice.
                if (r.links != 1 && r.cells + n.cells >= REGION_BIG) continue;
                // The longest shared border wins, the first on equal weights. A region with
                // borders of 5 and 12 places takes the second neighbour.
                if (best < 0 || r.weights[i] > r.weights[best]) best = i;
            }
            // The small region is the one that survives: it keeps its id, seed and place in the
            // list and absorbs its neighbour, even a larger one.
            if (best >= 0) { into = id; gone = r.neighbours[best]; }
        }
        if (!into) break;
        // The regions bordering gone border into now: their links change.
        int touched = 0;
        if (++sTouchNow == 0) { memset(sTouchStamp, 0, sizeof sTouchStamp); sTouchNow = 1; }
        // Collected before the merge is recorded, because EventsMerge empties gone's list. The
        // stamp keeps a region with several border places to gone from being listed twice.
        for (int32_t n = sEventHead[gone]; n >= 0; n = sNodeNext[n]) {
            int other = EventOther(n);
            if (other == into || other == gone || sTouchStamp[other] == sTouchNow) continue;
            sTouchStamp[other] = sTouchNow;
            sTouched[touched++] = (uint16_t)other;
        }
        // Must come before the two relinking steps, which look up names through it.
        sMergedInto[gone] = into;
        EventsMerge(into, gone);
        RelinkFromEvents(into);
        for (int i = 0; i < touched; i++) RelinkFromEvents(sTouched[i]);
        gRegionById[into].cells += gRegionById[gone].cells;
        RegionRelease(gone);
        // The regions before into were none to merge and stay none (their neighbours only
        // grew), but for the ones just relinked: the next search starts at the first of those.
        from = into;
        for (int i = 0; i < touched; i++)
            if (sListPos[sTouched[i]] < sListPos[from]) from = sTouched[i];
    }
    // Until here the cells carry the ids from before the merges. One pass renames them, however
    // many merges were made.
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) {
            RegionCell& c = gRegionMap[Cell(x, y)];
            if (c.region > 0) c.region = MergedId(c.region);
        }
}

// Builds the whole graph from gPassability and discards the old one. The order matters: seeds
// claim clear ground, the rest is filled in, the average is taken from those sizes, and only then
// are small regions merged against it.
void RegionGraphBuild()
{
    RegionGraphFree();
    RegionMasks();
    int w = gMapWidth, h = gMapHeight;
    RegionClearance();
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) gRegionMap[Cell(x, y)].region = gPassability[Cell(x, y)] ? -1 : 0;
    // Pairs of grid step and clear radius, coarse first: {16, 5} tries every 16th cell and needs a
    // clear 11 x 11 square. Large open areas are thus claimed before the finer grids fill the
    // gaps.
    static const int kSeeds[4][2] = {{16, 5}, {8, 4}, {4, 3}, {2, 2}};
    for (const auto& sr : kSeeds)
        for (int x = 0; x < w; x += sr[0])
            for (int y = 0; y < h; y += sr[0]) RegionSeed(x, y, sr[1]);
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) RegionSeed(x, y, 1);
    RegionFillRest();
    uint64_t sum = 0;
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) sum += gRegionById[id].cells;
    gRegionAverage = gRegionCount ? (int32_t)(sum / (uint64_t)gRegionCount) : 0;
    RegionMergeSmall();
    // Open cells still without a region get one each. This follows the merging, so these regions
    // keep no links and a cell count of 0.
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) {
            RegionCell& c = gRegionMap[Cell(x, y)];
            if (c.region > 0 || gPassability[Cell(x, y)] == 0) continue;
            uint16_t id = RegionAlloc();
            c.region = id;
            if (id) { gRegionById[id].seedX = (uint8_t)x; gRegionById[id].seedY = (uint8_t)y; }
        }
}

int RegionOfCell(int x, int y)
{
    int r = gRegionMap[Cell(x, y)].region;
    return r > 0 ? r : 0;
}

static int LinkWeight(uint16_t a, uint16_t b)
{
    const Region& r = gRegionById[a];
    for (int i = 0; i < r.links; i++)
        if (r.neighbours[i] == b) return r.weights[i];
    return 0;
}

static bool Linked(uint16_t a, uint16_t b)
{
    const Region& r = gRegionById[a];
    for (int i = 0; i < r.links; i++)
        if (r.neighbours[i] == b) return true;
    return false;
}

void RegionCorridorClear()
{
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) gRegionById[id].corridor = 0;
}

// Value 2 marks a region added beside the route. A region already marked 1, on the route itself,
// is left as it is.
void RegionCorridorAddCell(uint16_t cell)
{
    int r = gRegionMap[RegionCellAt(cell)].region;
    if (r > 0 && gRegionById[r].corridor == 0) gRegionById[r].corridor = 2;
}

void RegionCorridorAddWithNeighbours(uint16_t cell)
{
    int r = gRegionMap[RegionCellAt(cell)].region;
    if (r <= 0) return;
    if (!gRegionById[r].corridor) gRegionById[r].corridor = 2;
    const Region& g = gRegionById[r];
    for (int i = 0; i < g.links; i++)
        if (!gRegionById[g.neighbours[i]].corridor) gRegionById[g.neighbours[i]].corridor = 2;
}

// Breadth-first search over regions, run from the goal so that each parent points towards it.
// Finds the route with the fewest regions, without regard to their size. Returns 0 when either
// cell has no region or they are not connected, and then the previous corridor is left standing.
int RegionRoute(uint16_t start, uint16_t goal)
{
    int a = gRegionMap[RegionCellAt(start)].region, b = gRegionMap[RegionCellAt(goal)].region;
    if (a <= 0 || b <= 0) return 0;
    // Depth 0 means not visited, which is why the goal starts at 1.
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) gRegionById[id].depth = 0;
    gRegionById[b].depth = 1;
    gRegionById[b].parent = 0;
    int head = 0, tail = 0;
    sRegionQueue[tail++] = (uint16_t)b;
    bool found = false;
    while (head < tail) {
        uint16_t id = sRegionQueue[head++];
        if (id == a) { found = true; break; }
        Region& r = gRegionById[id];
        for (int i = 0; i < r.links; i++) {
            Region& n = gRegionById[r.neighbours[i]];
            if (n.depth) continue;
            n.depth = r.depth + 1;
            n.parent = id;
            if (tail < REGION_IDS) sRegionQueue[tail++] = n.id;
        }
    }
    if (!found) return 0;
    RegionCorridorClear();
    for (uint16_t p = (uint16_t)a; p; p = gRegionById[p].parent) {
        gRegionById[p].corridor = 1;
        if (p == b) break;
    }
    for (uint16_t p = (uint16_t)a; p && p != b; p = gRegionById[p].parent) {
        uint16_t q = gRegionById[p].parent;
        // A border of fewer than 16 places is narrow, so the first region bordering both sides is
        // added to give the cell search a way round. Wider borders get no extra region.
        if (!q || LinkWeight(p, q) >= 16) continue;
        const Region& pr = gRegionById[p];
        for (int i = 0; i < pr.links; i++)
            if (Linked(q, pr.neighbours[i])) {
                gRegionById[pr.neighbours[i]].corridor = 2;
                break;
            }
    }
    return 1;
}

// Tests the marks left by RegionCorridorDistance, not Region::corridor, so it holds for the last
// distance search only.
static inline bool InCorridor(int n) { return (gRegionMap[n].mark >> 8) != 0; }

// Spreads costs from the goal over the cells of the marked regions. Each cell ends with the
// cheapest total to the goal, and cells outside the corridor hold distance 0.
int RegionCorridorDistance(uint16_t start, uint16_t goal)
{
    int w = gMapWidth, h = gMapHeight;
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) {
            RegionCell& c = gRegionMap[Cell(x, y)];
            c.mark &= 0xFF;
            // Open: a cell a unit stands on (passability 0) is no way through.
            if (c.region > 0 && gRegionById[c.region].corridor && gPassability[Cell(x, y)])
                c.mark |= (uint32_t)REGION_NO_DIST << 8;
        }
    int g = RegionCellAt(goal);
    // The goal starts at 1 because 0 means outside the corridor. The low byte, its step cost, is
    // kept.
    gRegionMap[g].mark = (gRegionMap[g].mark & 0xFF) | 0x100;
    memset(sQueued, 0, sizeof sQueued);
    int head = 0, count = 0;
    sRing[0] = (uint16_t)g;
    sQueued[g] = 1;
    count = 1;
    static const int8_t ndx[4] = {0, 0, 1, -1}, ndy[4] = {1, -1, 0, 0};
    while (count > 0) {
        int c = sRing[head];
        head = (head + 1) & (MAP_CELLS - 1);
        count--;
        sQueued[c] = 0;
        uint32_t d = gRegionMap[c].mark >> 8;
        // The cost added is that of the cell nearer the goal: from a goal at distance 1 with cost
        // 16, its neighbours get 17.
        uint32_t nd = d + (gRegionMap[c].mark & 0xFF);
        // Capped one below the unreached value so that a very long path is not mistaken for no
        // path.
        if (nd >= REGION_NO_DIST) nd = REGION_NO_DIST - 1;
        int x = c >> 8, y = c & 0xFF;
        for (int k = 0; k < 4; k++) {
            int n = Cell(x + ndx[k], y + ndy[k]);
            uint32_t m = gRegionMap[n].mark;
            if ((m >> 8) == 0 || (m >> 8) <= nd) continue;
            gRegionMap[n].mark = (m & 0xFF) | nd << 8;
            // Costs differ between cells, so a cheaper way to a finished cell can turn up later.
            // The cell is then queued again, unless it is already waiting and will pass on the
            // lower value anyway.
            if (!sQueued[n]) {
                sQueued[n] = 1;
                // Wrapping with a mask relies on MAP_CELLS being a power of two.
                sRing[(head + count) & (MAP_CELLS - 1)] = (uint16_t)n;
                count++;
            }
        }
    }
    return gRegionMap[RegionCellAt(start)].mark < 0xFFFFFF00u ? 1 : 0;
}

// Writes pairs of direction code and step count, closed by a 0, 0 pair, so runs needs 2 * maxRuns
// bytes. Start equal to goal gives just the closing pair and 1. When no neighbour is closer, the
// steps so far are closed off and 0 is returned.
int RegionRouteReadBack(uint16_t start, uint16_t goal, uint8_t* runs, int maxRuns)
{
    if (!runs || maxRuns < 1) return 0;
    int x = start >> 8, y = start & 0xFF;
    int gx = goal >> 8, gy = goal & 0xFF;
    int k = -1;
    static const int order[8] = {0, 2, 4, 6, 1, 3, 5, 7};   // down, left, up, right, then diagonals
    int steps = 0;
    while (!(x == gx && y == gy)) {
        int c = Cell(x, y);
        uint32_t best = gRegionMap[c].mark >> 8;
        int pick = -1;
        for (int oi = 0; oi < 8; oi++) {
            int i = order[oi];
            int n = Cell(x + kDirDx[i], y + kDirDy[i]);
            if (!InCorridor(n)) continue;
            if (i & 1) {
                // A diagonal step is refused when both cells beside it are outside the corridor,
                // so a route cannot slip between two blocked corners. One open side is enough.
                if (!InCorridor(Cell(x + kDirDx[i], y)) && !InCorridor(Cell(x, y + kDirDy[i]))) continue;
            }
            uint32_t d = gRegionMap[n].mark >> 8;
            // The strict comparison lets a straight step win over an equal diagonal, since
            // straight ones are tried first. It also makes the distance fall with each step.
            if (d < best) { best = d; pick = i; }
        }
        if (pick < 0 || ++steps > MAP_CELLS) {
            runs[2 * (k + 1)] = 0;
            runs[2 * (k + 1) + 1] = 0;
            return 0;
        }
        uint8_t code = kDirCode[pick];
        // A count fills one byte, so 300 steps in one direction become runs of 255 and 45.
        if (k >= 0 && runs[2 * k] == code && runs[2 * k + 1] < 255) runs[2 * k + 1]++;
        else {
            // One pair is held back for the end mark: with maxRuns 4, three runs are stored and
            // the fourth pair closes them.
            if (k + 2 >= maxRuns) break;   // buffer full: the route ends at its last run
            k++;
            runs[2 * k] = code;
            runs[2 * k + 1] = 1;
        }
        x = (x + kDirDx[pick]) & sMaskX;
        y = (y + kDirDy[pick]) & sMaskY;
    }
    runs[2 * (k + 1)] = 0;
    runs[2 * (k + 1) + 1] = 0;
    return 1;
}

// Takes the footprint's cells out of their regions, then rebuilds each region that lost cells,
// because the building may have cut it apart. The footprint is 10 x 10 bytes, indexed dx * 10 +
// dy, with nonzero meaning covered.
void RegionBlockFootprint(int x, int y, const uint8_t* footprint)
{
    if (!footprint) return;
    RegionMasks();
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) gRegionById[id].touched = 0;
    for (int dx = 0; dx < 10; dx++)
        for (int dy = 0; dy < 10; dy++) {
            if (!footprint[dx * 10 + dy]) continue;
            RegionCell& c = gRegionMap[Cell(x + dx, y + dy)];
            if (c.region > 0) {
                Region& r = gRegionById[c.region];
                r.touched++;
                if (r.cells) r.cells--;
            }
            c.region = 0;
        }
    int w = gMapWidth, h = gMapHeight;
    static const int8_t ndx[4] = {1, -1, 0, 0}, ndy[4] = {0, 0, 1, -1};
    for (int cx = 0; cx < w; cx++)
        for (int cy = 0; cy < h; cy++) {
            int old = gRegionMap[Cell(cx, cy)].region;
            // A newly allocated region has touched 0, so the pieces already renumbered are not
            // flooded again.
            if (old <= 0 || gRegionById[old].touched <= 0) continue;
            uint16_t id = RegionAlloc();
            // With no id left the cells keep their old region, which then stays live.
            if (!id) continue;
            Region& nr = gRegionById[id];
            nr.seedX = (uint8_t)cx;
            nr.seedY = (uint8_t)cy;
            int head = 0, tail = 0;
            gRegionMap[Cell(cx, cy)].region = id;
            sRing[tail++] = (uint16_t)Cell(cx, cy);
            uint32_t got = 1;
            while (head < tail) {
                int c = sRing[head++];
                for (int k = 0; k < 4; k++) {
                    int n = Cell((c >> 8) + ndx[k], (c & 0xFF) + ndy[k]);
                    if (gRegionMap[n].region != old) continue;
                    gRegionMap[n].region = id;
                    got++;
                    if (tail < MAP_CELLS) sRing[tail++] = (uint16_t)n;
                }
            }
            nr.cells = got;
            Region& o = gRegionById[old];
            // Counts down as pieces leave: a region of 40 that loses 4 cells and splits into 20
            // and 16 goes 36, 16, 0. At 0 no cell names it any more and its id can be released.
            o.cells = o.cells > got ? o.cells - got : 0;
            if (o.cells == 0) RegionRelease((uint16_t)old);
        }
    // Links are rebuilt from the cells in here, which also lets small fragments join a neighbour.
    RegionMergeSmall();
}

void RegionBlockFootprint(int32_t x, int32_t y, int32_t buildingType)
{
    if (buildingType < 1 || buildingType >= MAX_BUILDING_TYPES) return;
    RegionBlockFootprint((int)x, (int)y, &gBuildingTypes[buildingType].footprint[0][0]);
}

void RegionUnblockFootprint(int32_t x, int32_t y, int32_t buildingType)
{
    if (buildingType < 1 || buildingType >= MAX_BUILDING_TYPES) return;
    RegionUnblockFootprint((int)x, (int)y, &gBuildingTypes[buildingType].footprint[0][0]);
}

// Gives the freed cells back to regions. gPassability must already show them open, since cells
// still at 0 are skipped. Passes repeat so that regions spread inwards from the footprint's edge.
void RegionUnblockFootprint(int x, int y, const uint8_t* footprint)
{
    if (!footprint) return;
    RegionMasks();
    bool prevAssigned = true;
    for (;;) {
        bool left = false, assigned = false, started = false;
        for (int dx = 0; dx < 10; dx++)
            for (int dy = 0; dy < 10; dy++) {
                if (!footprint[dx * 10 + dy]) continue;
                int n = Cell(x + dx, y + dy);
                if (gRegionMap[n].region > 0 || gPassability[n] == 0) continue;
                int r = SmallestNeighbour(x + dx, y + dy, nullptr);
                // Only after a full pass that assigned nothing is the patch known to be enclosed.
                // An enclosed 2 x 2 patch finds no neighbour in pass one; in pass two its first
                // cell opens a region and the other three join it.
                if (!r && !prevAssigned && !started) {
                    // An enclosed patch: its first cell opens a region the others then join.
                    started = true;
                    r = RegionAlloc();
                    if (r) {
                        // Taken from n rather than x + dx, so the seed is already wrapped to the
                        // map.
                        gRegionById[r].seedX = (uint8_t)(n >> 8);
                        gRegionById[r].seedY = (uint8_t)(n & 0xFF);
                    }
                }
                if (r) {
                    gRegionMap[n].region = r;
                    gRegionById[r].cells++;
                    assigned = true;
                } else {
                    left = true;
                }
            }
        if (!left || (!assigned && started)) break;   // done, or no id left to give
        prevAssigned = assigned;
    }
    RegionMergeSmall();
}

// ---- Saved form ----

static void PutI32(uint8_t* p, int32_t v)
{
    uint32_t u = (uint32_t)v;
    p[0] = (uint8_t)u; p[1] = (uint8_t)(u >> 8); p[2] = (uint8_t)(u >> 16); p[3] = (uint8_t)(u >> 24);
}

// Parts 0 to 3 are single integers: next id, average, size mask and region count. Part 4 holds the
// region records, part 5 a region id per cell and part 6 a step cost per cell.
size_t RegionGraphPartSize(int part)
{
    switch (part) {
    case 0: case 1: case 2: case 3: return 4;
    case 4: return (size_t)gRegionCount * REGION_RECORD_SIZE;
    case 5: return (size_t)MAP_CELLS * 4;
    case 6: return MAP_CELLS;
    default: return 0;
    }
}

// Returns the bytes written, or 0 for a bad part number or a buffer too small. An empty graph also
// gives 0 for part 4, as it has no records.
size_t RegionGraphSavePart(int part, uint8_t* out, size_t cap)
{
    size_t n = RegionGraphPartSize(part);
    if (!out || cap < n || part < 0 || part >= REGION_PARTS) return 0;
    switch (part) {
    case 0: PutI32(out, gRegionNextId); break;
    case 1: PutI32(out, gRegionAverage); break;
    // Packs the size as two masks: a map 128 wide and 64 high gives 0x7F3F. RegionGraphCheck
    // compares this against the current map.
    case 2: PutI32(out, ((gMapWidth - 1) & 0xFF) << 8 | ((gMapHeight - 1) & 0xFF)); break;
    case 3: PutI32(out, gRegionCount); break;
    case 4: {
        uint8_t* p = out;
        for (uint16_t id = gRegionList; id; id = gRegionById[id].next) {
            const Region& r = gRegionById[id];
            memset(p, 0, REGION_RECORD_SIZE);
            p[0] = (uint8_t)r.id; p[1] = (uint8_t)(r.id >> 8);
            p[2] = r.seedX; p[3] = r.seedY;
            PutI32(p + 4, (int32_t)r.cells);
            PutI32(p + 8, r.links);
            for (int i = 0; i < r.links && i < REGION_LINKS; i++) {
                PutI32(p + 12 + 4 * i, r.neighbours[i]);
                PutI32(p + 12 + 512 + 4 * i, r.weights[i]);
            }
            p += REGION_RECORD_SIZE;
        }
        break;
    }
    case 5:
        // Unclaimed cells are written as 0, since the check refuses negative ids.
        for (int i = 0; i < MAP_CELLS; i++) PutI32(out + 4 * i, gRegionMap[i].region > 0 ? gRegionMap[i].region : 0);
        break;
    case 6:
        // Only the step cost is kept. The distance bits belong to a single search and are computed
        // anew each time.
        for (int i = 0; i < MAP_CELLS; i++) out[i] = (uint8_t)gRegionMap[i].mark;
        break;
    }
    return n;
}

static int CheckFail(const char** why, const char* text)
{
    if (why) *why = text;
    return -1;
}

// Validates all parts without changing the graph, so a refused file leaves the current one usable.
// The map size must already be set, because the mask is compared with it.
int RegionGraphCheck(const uint8_t* const parts[REGION_PARTS], const size_t sizes[REGION_PARTS], const char** why)
{
    if (!parts || !sizes) return CheckFail(why, "region graph blocks missing");
    for (int k = 0; k < REGION_PARTS; k++)
        if (!parts[k] && sizes[k]) return CheckFail(why, "region graph block missing");
    for (int k = 0; k < 4; k++)
        if (sizes[k] != 4) return CheckFail(why, "region graph header block has the wrong size");
    ByteReader r0 = RdOpen(parts[0], 4), r2 = RdOpen(parts[2], 4), r3 = RdOpen(parts[3], 4);
    int32_t nextId = RdI32(&r0), mask = RdI32(&r2), n = RdI32(&r3);
    if (n < 0 || n >= REGION_IDS) return CheckFail(why, "region count out of range");
    // REGION_IDS itself is allowed and means that all ids have been handed out.
    if (nextId < 1 || nextId > REGION_IDS - 1 + 1) return CheckFail(why, "next region id out of range");
    if (mask != (((gMapWidth - 1) & 0xFF) << 8 | ((gMapHeight - 1) & 0xFF))) return CheckFail(why, "region graph is for another map size");
    if (sizes[4] != (size_t)n * REGION_RECORD_SIZE) return CheckFail(why, "region records block has the wrong size");
    if (sizes[5] != (size_t)MAP_CELLS * 4 || sizes[6] != MAP_CELLS) return CheckFail(why, "region cell block has the wrong size");
    static uint8_t seen[REGION_IDS];
    memset(seen, 0, sizeof seen);
    ByteReader rr = RdOpen(parts[4], sizes[4]);
    for (int i = 0; i < n; i++) {
        uint16_t id = RdU16(&rr);
        RdSkip(&rr, 6);
        int32_t links = RdI32(&rr);
        RdSkip(&rr, 1024);
        // An id at or above the next id would later be handed out a second time by RegionAlloc.
        if (id == 0 || id >= nextId) return CheckFail(why, "region id out of range");
        if (seen[id]) return CheckFail(why, "region id given twice");
        if (links < 0 || links > REGION_LINKS) return CheckFail(why, "region link count out of range");
        seen[id] = 1;
    }
    // A second pass is needed because a link may name a region whose record comes later in the
    // block.
    rr = RdOpen(parts[4], sizes[4]);
    for (int i = 0; i < n; i++) {
        RdSkip(&rr, 8);
        int32_t links = RdI32(&rr);
        for (int j = 0; j < REGION_LINKS; j++) {
            int32_t nb = RdI32(&rr);
            if (j < links && (nb <= 0 || nb >= REGION_IDS || !seen[nb])) return CheckFail(why, "region link names no loaded region");
        }
        RdSkip(&rr, 512);
    }
    ByteReader rc = RdOpen(parts[5], sizes[5]);
    for (int i = 0; i < MAP_CELLS; i++) {
        int32_t id = RdI32(&rc);
        if (id != 0 && (id < 0 || id >= REGION_IDS || !seen[id])) return CheckFail(why, "cell names no loaded region");
    }
    if (!RdOk(&rr) || !RdOk(&rc)) return CheckFail(why, "region graph data ends early");
    return 0;
}

// Replaces the graph only after the check has passed. Links and step costs come straight from the
// file, so no clearance or merge pass is run.
int RegionGraphLoad(const uint8_t* const parts[REGION_PARTS], const size_t sizes[REGION_PARTS], const char** why)
{
    if (RegionGraphCheck(parts, sizes, why) < 0) return -1;
    RegionGraphFree();
    RegionMasks();
    ByteReader r0 = RdOpen(parts[0], 4), r1 = RdOpen(parts[1], 4), r3 = RdOpen(parts[3], 4);
    gRegionNextId = RdI32(&r0);
    gRegionAverage = RdI32(&r1);
    int32_t n = RdI32(&r3);
    ByteReader rr = RdOpen(parts[4], sizes[4]);
    for (int i = 0; i < n; i++) {
        uint16_t id = RdU16(&rr);
        Region& g = gRegionById[id];
        memset(&g, 0, sizeof g);
        g.id = id;
        g.seedX = RdU8(&rr);
        g.seedY = RdU8(&rr);
        g.cells = RdU32(&rr);
        g.links = RdI32(&rr);
        for (int j = 0; j < REGION_LINKS; j++) g.neighbours[j] = (uint16_t)RdI32(&rr);
        for (int j = 0; j < REGION_LINKS; j++) g.weights[j] = RdI32(&rr);
        // Slots past the link count are not checked, so whatever the file holds there is cleared.
        for (int j = g.links; j < REGION_LINKS; j++) { g.neighbours[j] = 0; g.weights[j] = 0; }
        ListPushTail(id);   // the saved order survives, so a second save gives the same bytes
        gRegionCount++;
    }
    ByteReader rc = RdOpen(parts[5], sizes[5]);
    for (int i = 0; i < MAP_CELLS; i++) gRegionMap[i].region = RdI32(&rc);
    for (int i = 0; i < MAP_CELLS; i++) gRegionMap[i].mark = parts[6][i];
    return 0;
}

// Hashes the graph's content, continuing from h so that digests can be chained. Regions enter by
// their place in the live list instead of their id, so two graphs that differ only in numbering
// give the same value.
uint64_t RegionGraphDigest(uint64_t h)
{
    static uint16_t ordinal[REGION_IDS];
    memset(ordinal, 0, sizeof ordinal);
    uint16_t k = 1;
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) ordinal[id] = k++;
    auto mix = [&](uint32_t v) {
        // The 64-bit FNV-1a step, taken byte by byte from the low end, which makes the result
        // independent of the host's byte order.
        for (int b = 0; b < 4; b++) { h ^= (v >> (8 * b)) & 0xFF; h *= 1099511628211ull; }
    };
    mix((uint32_t)gRegionCount);
    mix((uint32_t)gRegionAverage);
    for (uint16_t id = gRegionList; id; id = gRegionById[id].next) {
        const Region& r = gRegionById[id];
        mix(r.seedX | r.seedY << 8);
        mix(r.cells);
        mix((uint32_t)r.links);
        for (int i = 0; i < r.links; i++) { mix(ordinal[r.neighbours[i]]); mix((uint32_t)r.weights[i]); }
    }
    for (int i = 0; i < MAP_CELLS; i++) {
        int r = gRegionMap[i].region;
        mix(r > 0 ? ordinal[r] : 0);
        // The distance bits are masked off, so a path search between two digests does not change
        // the result.
        mix(gRegionMap[i].mark & 0xFF);
    }
    return h;
}
