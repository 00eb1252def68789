/*
 * Traces a route cell by cell as a chain of tracks, choosing at each cell the allowed successor
 * that ends nearest the goal. The state table gives each track's step and its three successors;
 * the other two tables serve the clean-up. PathTrace fills the shared buffers, PathTraceCutLoop
 * removes one loop per call, and once it finds none it straightens the stairs and returns 0, so it
 * is meant to be repeated until then. The next trace overwrites the buffers, so a result must be
 * copied out first.
 */
#include "world/pathtrace.h"
#include "world/map.h"

// Compass classes 0..7: up, up-right, right, down-right, down, down-left, left, up-left.
static const int8_t kCompassStep[8][2] = {
    {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1},
};

// Tracks 0 to 7 run straight through, 8 to 15 bend 45 degrees right and 16 to 23 bend 45 degrees
// left. A successor must enter opposite the exit: track 0 leaves by class 0, and its successors 0,
// 16 and 8 all have entry class 4.
const PathTraceState PathTraceStates[24] = {
    // exit entry  dx  dy   s1  s2  s3  edge
    {0, 4,  0, -1, {0, 16,  8}, 1},  // 0
    {2, 6,  1,  0, {1, 17,  9}, 1},  // 1
    {4, 0,  0,  1, {2, 18, 10}, 1},  // 2
    {6, 2, -1,  0, {3, 19, 11}, 1},  // 3
    {1, 5,  1, -1, {4, 20, 13}, 0},  // 4
    {3, 7,  1,  1, {5, 21, 14}, 0},  // 5
    {5, 1, -1,  1, {6, 22, 15}, 0},  // 6
    {7, 3, -1, -1, {7, 23, 12}, 0},  // 7
    {1, 4,  1, -1, {4, 20, 13}, 0},  // 8
    {3, 6,  1,  1, {5, 21, 14}, 0},  // 9
    {5, 0, -1,  1, {6, 22, 15}, 0},  // 10
    {7, 2, -1, -1, {7, 23, 12}, 0},  // 11
    {0, 3,  0, -1, {0, 16,  8}, 1},  // 12
    {2, 5,  1,  0, {1, 17,  9}, 1},  // 13
    {4, 7,  0,  1, {2, 18, 10}, 1},  // 14
    {6, 1, -1,  0, {3, 19, 11}, 1},  // 15
    {7, 4, -1, -1, {7, 23, 12}, 0},  // 16
    {1, 6,  1, -1, {4, 20, 13}, 0},  // 17
    {3, 0,  1,  1, {5, 21, 14}, 0},  // 18
    {5, 2, -1,  1, {6, 22, 15}, 0},  // 19
    {0, 5,  0, -1, {0, 16,  8}, 1},  // 20
    {2, 7,  1,  0, {1, 17,  9}, 1},  // 21
    {4, 1,  0,  1, {2, 18, 10}, 1},  // 22
    {6, 3, -1,  0, {3, 19, 11}, 1},  // 23
};

#define NO 0xFF
// Gives the one track with a wanted entry and exit, or 0xFF where joining them would need a bend
// sharper than 45 degrees.
const uint8_t PathTraceMerge[8][8] = {
    // exit 0   1   2   3   4   5   6   7
    {NO, NO, NO, 18,  2, 10, NO, NO},  // entry 0
    {NO, NO, NO, NO, 22,  6, 15, NO},  // entry 1
    {NO, NO, NO, NO, NO, 19,  3, 11},  // entry 2
    {12, NO, NO, NO, NO, NO, 23,  7},  // entry 3
    { 0,  8, NO, NO, NO, NO, NO, 16},  // entry 4
    {20,  4, 13, NO, NO, NO, NO, NO},  // entry 5
    {NO, 17,  1,  9, NO, NO, NO, NO},  // entry 6
    {NO, NO, 21,  5, 14, NO, NO, NO},  // entry 7
};
#undef NO

// Replacement for a stair s, x, s: it becomes first, s, third, and the middle cell shifts by dx,
// dy. For 8, 20, 8 the steps (1,-1), (0,-1), (1,-1) turn into 0, 8, 4 with (0,-1), (1,-1), (1,-1):
// the same end, with one bend instead of three.
const int8_t PathTraceStairs[24][4] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0},
    // first third  dx  dy
    {0, 4, -1,  0},  // 8
    {1, 5,  0, -1},  // 9
    {2, 6,  1,  0},  // 10
    {3, 7,  0,  1},  // 11
    {7, 0, -1,  0},  // 12
    {4, 1,  0, -1},  // 13
    {5, 2,  1,  0},  // 14
    {6, 3,  0,  1},  // 15
    {0, 7,  1,  0},  // 16
    {1, 4,  0,  1},  // 17
    {2, 5, -1,  0},  // 18
    {3, 6,  0, -1},  // 19
    {4, 0,  1,  0},  // 20
    {5, 1,  0,  1},  // 21
    {6, 2, -1,  0},  // 22
    {7, 3,  0, -1},  // 23
};

uint8_t  gPathTraceDirs[TRACE_STEPS];
// Cell in which the track of the same index lies. The goal cell itself is not stored as the end of
// a trace.
uint16_t gPathTraceCells[TRACE_STEPS];
// Number of steps; gPathTraceDirs holds the end marker at this index.
int32_t  gPathTraceLen;
// Packed cells the first choice may not lead into; -1 matches no cell.
int32_t  gPathTraceForbidden[5];
// When set, a track that bends (8 and up) is followed by straight on if that is allowed; the
// fallback may still turn. PathTraceReset leaves it alone.
int32_t  gPathTraceNoTurn;

void PathTraceReset()
{
    for (int i = 0; i < TRACE_STEPS; i++) {
        gPathTraceDirs[i] = TRACE_GOAL;
        gPathTraceCells[i] = 0;
    }
    gPathTraceLen = 0;
    for (int i = 0; i < 5; i++) gPathTraceForbidden[i] = -1;
}

static inline int Pack(int x, int y) { return (x & gCellMaskX) << 8 | (y & gCellMaskY); }

// Offset a -> b reduced into -size/2 .. size/2 - 1.
static inline int RingOffset(int a, int b, int size)
{
    // Needs a power of two as size. With size 64, from 60 to 2 gives 6 and not -58.
    return ((b - a + size / 2) & (size - 1)) - size / 2;
}

static inline int Sign(int v) { return (v > 0) - (v < 0); }

// Sum of the wrapped x and y offsets, so a diagonal step can gain 2 and a straight one 1.
static int Distance(int cell, int goal)
{
    int ox = RingOffset(cell >> 8, goal >> 8, gMapWidth);
    int oy = RingOffset(cell & 0xFF, goal & 0xFF, gMapHeight);
    return (ox < 0 ? -ox : ox) + (oy < 0 ? -oy : oy);
}

static inline int Advance(int cell, int state)
{
    return Pack((cell >> 8) + PathTraceStates[state].dx, (cell & 0xFF) + PathTraceStates[state].dy);
}

static bool IsForbidden(int cell)
{
    for (int i = 0; i < 5; i++)
        if (gPathTraceForbidden[i] == cell) return true;
    return false;
}

// The goal counts as reached when a step leads into it, with the wanted exit class if an arrival
// state is given. The start cell is not tested, so a trace from the goal to itself first leaves
// it.
uint8_t* PathTrace(int x1, int y1, int startState, int x2, int y2, int arrivalState)
{
    for (int i = 0; i < 5; i++) gPathTraceForbidden[i] = -1;
    int start = Pack(x1, y1);
    int goal = Pack(x2, y2);
    bool anyArrival = arrivalState < 0 || arrivalState > 23;
    int arriveClass = anyArrival ? -1 : PathTraceStates[arrivalState].exitClass;
    if (!anyArrival) {
        int f = 0;
        for (int k = 0; k < 8; k++) {
            // Directions within 45 degrees of the arrival class stay open, and the other five are
            // barred. For class 0 these are 2 to 6; direction 2, moving right, bars the cell left
            // of the goal.
            if (k == (arriveClass + 7) % 8 || k == arriveClass || k == (arriveClass + 1) % 8) continue;
            // The cell from which the goal would be entered moving in direction k.
            int from = (k + 4) % 8;
            gPathTraceForbidden[f++] =
                Pack((goal >> 8) + kCompassStep[from][0], (goal & 0xFF) + kCompassStep[from][1]);
        }
    }
    if (startState < 0 || startState > 23) {
        gPathTraceDirs[0] = (uint8_t)(startState & 0xFF);
        gPathTraceCells[0] = (uint16_t)start;
        gPathTraceDirs[1] = TRACE_STUCK;
        gPathTraceLen = 1;
        return gPathTraceDirs;
    }

    int cell = start, state = startState, n = 0;
    for (;;) {
        gPathTraceDirs[n] = (uint8_t)state;
        gPathTraceCells[n] = (uint16_t)cell;
        n++;
        int next = Advance(cell, state);
        // This test comes before the one for a full buffer, so a goal reached by the last possible
        // step still ends in TRACE_GOAL.
        if (next == goal && (anyArrival || PathTraceStates[state].exitClass == arriveClass)) {
            gPathTraceDirs[n] = TRACE_GOAL;
            break;
        }
        if (n >= TRACE_STEPS - 1) {  // no room for another step and the marker
            gPathTraceDirs[n] = TRACE_STUCK;
            break;
        }
        // Loop guard: exit classes already used from the next cell.
        unsigned used = 0;
        // A cell may be crossed again, but not left twice in the same direction, which would
        // repeat the route without end.
        for (int i = 0; i < n; i++)
            if (gPathTraceCells[i] == next) used |= 1u << PathTraceStates[gPathTraceDirs[i]].exitClass;

        const PathTraceState& st = PathTraceStates[state];
        bool skipStraight = false;
        if (st.edge) {
            // Straight on is dropped when it would lead directly away from the goal: moving right
            // with the goal 3 cells behind in the same row gives signs 1, 0, equal to dx, dy.
            int ox = RingOffset(goal >> 8, next >> 8, gMapWidth);
            int oy = RingOffset(goal & 0xFF, next & 0xFF, gMapHeight);
            skipStraight = st.dx == Sign(ox) && st.dy == Sign(oy);
        }
        int tries = (gPathTraceNoTurn && state >= 8) ? 1 : 3;
        int best = -1, bestDist = 0;
        for (int k = 0; k < tries; k++) {
            if (k == 0 && skipStraight) continue;
            int s = st.succ[k];
            if (used & (1u << PathTraceStates[s].exitClass)) continue;
            int after = Advance(next, s);
            if (IsForbidden(after)) continue;
            int d = Distance(after, goal);
            // Only a smaller distance replaces the choice, so on a tie straight on wins over left,
            // and left over right.
            if (best < 0 || d < bestDist) { best = s; bestDist = d; }
        }
        if (best < 0) {
            static const int kFallback[2] = {2, 1};  // turn right, then turn left
            // Second pass when nothing was left: turns only, now also into barred cells and
            // despite gPathTraceNoTurn. The loop guard still holds.
            for (int k : kFallback) {
                int s = st.succ[k];
                if (used & (1u << PathTraceStates[s].exitClass)) continue;
                int d = Distance(Advance(next, s), goal);
                if (best < 0 || d < bestDist) { best = s; bestDist = d; }
            }
        }
        if (best < 0) {
            gPathTraceDirs[n] = TRACE_STUCK;
            break;
        }
        cell = next;
        state = best;
    }
    gPathTraceLen = n;
    return gPathTraceDirs;
}

// Looks for two steps in the same cell, taking the latest second visit first, and replaces
// everything between by one track that has the entry of the first and the exit of the second. Both
// neighbours therefore still fit. The start track is never replaced here.
int PathTraceCutLoop()
{
    int len = gPathTraceLen;
    for (int i = 1; i < len; i++) {
        int e = PathTraceStates[gPathTraceDirs[i] % 24].entryClass;
        for (int j = len - 1; j > i; j--) {
            if (gPathTraceCells[j] != gPathTraceCells[i]) continue;
            uint8_t m = PathTraceMerge[e][PathTraceStates[gPathTraceDirs[j] % 24].exitClass];
            if (m == 0xFF) continue;
            gPathTraceDirs[i] = m;
            int to = i + 1;
            // With i 2, j 5 and length 8, entries 6 to 8 move to 3 to 5 and the length becomes 5.
            for (int k = j + 1; k <= len; k++, to++) {  // the end marker moves too
                gPathTraceDirs[to] = gPathTraceDirs[k];
                gPathTraceCells[to] = gPathTraceCells[k];
            }
            gPathTraceLen = to - 1;
            return 1;
        }
    }
    PathTraceStraighten();
    return 0;
}

void PathTraceStraighten()
{
    int i = 0;
    while (i + 2 < gPathTraceLen) {
        int s = gPathTraceDirs[i];
        if (s >= 8 && s <= 23 && gPathTraceDirs[i + 2] == s) {
            const int8_t* r = PathTraceStairs[s];
            gPathTraceDirs[i + 1] = (uint8_t)s;
            gPathTraceDirs[i] = (uint8_t)r[0];
            gPathTraceDirs[i + 2] = (uint8_t)r[1];
            int c = gPathTraceCells[i + 1];
            gPathTraceCells[i + 1] = (uint16_t)Pack((c >> 8) + r[2], (c & 0xFF) + r[3]);
            // The three rewritten steps are passed over. The cell of the third needs no change, as
            // both forms reach it.
            i += 3;
        } else {
            i++;
        }
    }
}

uint8_t* PathTraceDirs() { return gPathTraceDirs; }
