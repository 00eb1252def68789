/*
 * Checks the movement tables, the path tracer and the per-side path store, which hand data on to
 * one another through globals. PathTrace leaves its result in gPathTraceDirs, gPathTraceCells and
 * gPathTraceLen, loop cutting and straightening rework it there, and PathStoreFill copies the
 * directions into a slot for a unit. Some tests write the trace arrays by hand to reach cases a
 * real trace would seldom give. The move tables must be initialised first, which OpenMap does
 * along with clearing the map, the object tables and the path slots.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "defs/buildings.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/pathstore.h"
#include "world/pathtrace.h"

namespace {

// Prepares an empty map on which each cell can be entered. Passability is filled for all MAP_CELLS
// and not just w by h, so it holds for any size. Clearing the path store makes slot numbers start
// from 0 again, which the store test relies on.
void OpenMap(int w, int h)
{
    MoveTablesInit();
    MapClearAll();
    MapSetSize(w, h);
    for (int i = 0; i < MAP_CELLS; i++) gPassability[i] = 1;
    TablesClear();
    PathStoreClear();
}

// A trace cell packs x in the high byte and y in the low one: 20 << 8 | 19 is 5139, which unpacks
// to (20, 19).
int CellX(int k) { return gPathTraceCells[k] >> 8; }
int CellY(int k) { return gPathTraceCells[k] & 0xFF; }

// Checks chosen table entries first and then the rule that joins the tables: wherever a track
// leaves a cell, its successors must enter the next cell at the matching point. A break there
// would make a moving unit jump between cells.
TEST(PathMoveTables, TracksAndTurnsMatchTheirEndPoints)
{
    MoveTablesInit();
    // A row is one track through a cell in 32 steps, with positions from 0 to 31. Row 0 goes up
    // the middle from (16, 31) to (16, 0); row 8 leaves through the corner (31, 0).
    EXPECT_EQ(gStepTable[0][0].x, 16); EXPECT_EQ(gStepTable[0][0].y, 31); EXPECT_EQ(gStepTable[0][0].facing, 13);
    EXPECT_EQ(gStepTable[0][31].x, 16); EXPECT_EQ(gStepTable[0][31].y, 0);
    EXPECT_EQ(gStepTable[8][31].x, 31); EXPECT_EQ(gStepTable[8][31].y, 0); EXPECT_EQ(gStepTable[8][31].facing, 16);
    EXPECT_EQ(gStepTable[8][15].x, 23); EXPECT_EQ(gStepTable[8][15].y, 16); EXPECT_EQ(gStepTable[8][15].facing, 14);
    // Rows 27 and 35 meet at the cell centre (16, 16) instead of an edge, the first ending there
    // and the second starting there.
    EXPECT_EQ(gStepTable[27][31].x, 16); EXPECT_EQ(gStepTable[27][31].y, 16); EXPECT_EQ(gStepTable[27][31].facing, 7);
    EXPECT_EQ(gStepTable[35][0].x, 16); EXPECT_EQ(gStepTable[35][0].y, 16); EXPECT_EQ(gStepTable[35][0].facing, 7);
    // Row 14 turns 22 -> 1 forwards through 23 and 24.
    for (int s = 0; s < 32; s++) {
        // Facings run from 1 to 24 and then begin again at 1, so the allowed values are listed; a
        // simple range would not hold them.
        int f = gStepTable[14][s].facing;
        EXPECT_TRUE(f == 22 || f == 23 || f == 24 || f == 1) << s;
    }
    // Every moving row ends where its successors start, and the tracer agrees on the steps.
    for (int r = 0; r < 24; r++) {
        for (int k = 0; k < 4; k++) {
            int s = gStepSuccessors[r][k];
            int ex = gStepTable[r][31].x, ey = gStepTable[r][31].y;
            int sx = gStepTable[s][0].x, sy = gStepTable[s][0].y;
            // Row 8 ends at (31, 0), so its successors must step by (1, -1) and start at (0, 31).
            // Row 0 ends at (16, 0), which gives (0, -1) and a start at (16, 31).
            int dx = gNeighbourCycle[s].dx, dy = gNeighbourCycle[s].dy;
            // Crossing into the next cell: an edge at 31 is the next cell's 0 and back.
            EXPECT_EQ(dx, ex == 31 ? 1 : ex == 0 ? -1 : 0) << r << "->" << s;
            EXPECT_EQ(dy, ey == 31 ? 1 : ey == 0 ? -1 : 0) << r << "->" << s;
            EXPECT_EQ(sx, ex == 31 ? 0 : ex == 0 ? 31 : ex) << r << "->" << s;
            EXPECT_EQ(sy, ey == 31 ? 0 : ey == 0 ? 31 : ey) << r << "->" << s;
        }
        // The first successor is enough here, as the loop above has shown that all four step into
        // the same cell.
        EXPECT_EQ(PathTraceStates[r].dx, gNeighbourCycle[gStepSuccessors[r][0]].dx) << r;
        EXPECT_EQ(PathTraceStates[r].dy, gNeighbourCycle[gStepSuccessors[r][0]].dy) << r;
    }
    EXPECT_EQ(WalkFrameFor(4, 0), 3);
    EXPECT_EQ(WalkFrameFor(4, 7), 29);
    EXPECT_EQ(WalkFrameFor(2, 7), -1);
    // Facings are 15 degrees apart and the angle falls as the number rises: 19 is 0, 20 is 345,
    // and six steps on from 19, past 24 to 1, is 270.
    EXPECT_EQ(gDirectionAngles[19].angle, 0);
    EXPECT_EQ(gDirectionAngles[1].angle, 270);
    EXPECT_EQ(gDirectionAngles[20].angle, 345);
}

// One trace from (x1, y1) in a given start state to (x2, y2). arrival is the state wanted at the
// goal, or TRACE_ANY; endMarker is the mark expected after the last step, and maxLen is an upper
// limit, not the exact length.
struct TraceCase {
    const char* name;
    int w, h, x1, y1, state, x2, y2, arrival;
    int endMarker;
    int maxLen;
};

TEST(PathTracer, CasesEndAsExpected)
{
    // The wrap cases pass only if the tracer uses the map edge: from x 2 to 62 on a 64-wide map is
    // 4 cells that way and 60 the other. The last case starts in state 30, outside the 24 moving
    // rows, and must end as stuck.
    static const TraceCase kCases[] = {
        {"open ground straight", 64, 64, 10, 10, 0, 10, 5, TRACE_ANY, TRACE_GOAL, 5},
        {"goal behind the unit", 64, 64, 10, 10, 0, 10, 12, TRACE_ANY, TRACE_GOAL, 16},
        {"diagonal far", 256, 256, 20, 20, 1, 200, 150, TRACE_ANY, TRACE_GOAL, 200},
        {"wrap edge", 64, 64, 2, 10, 3, 62, 10, TRACE_ANY, TRACE_GOAL, 4},
        {"wrap corner", 128, 128, 1, 1, 7, 126, 125, TRACE_ANY, TRACE_GOAL, 4},
        {"arrival heading down", 64, 64, 30, 30, 1, 20, 40, 2, TRACE_GOAL, 40},
        {"bad start state", 64, 64, 5, 5, 30, 9, 9, TRACE_ANY, TRACE_STUCK, 1},
    };
    for (const TraceCase& c : kCases) {
        SCOPED_TRACE(c.name);
        OpenMap(c.w, c.h);
        PathTrace(c.x1, c.y1, c.state, c.x2, c.y2, c.arrival);
        // One call may leave further loops in the trace, so it is repeated until it reports
        // nothing more to cut.
        while (PathTraceCutLoop()) {}
        ASSERT_GE(gPathTraceLen, 1);
        // The end mark sits at index gPathTraceLen, so the length has to stay below the array size
        // before it is read.
        ASSERT_LT(gPathTraceLen, TRACE_STEPS);
        EXPECT_EQ(gPathTraceDirs[gPathTraceLen], c.endMarker);
        EXPECT_LE(gPathTraceLen, c.maxLen);
        EXPECT_EQ(CellX(0), c.x1);
        EXPECT_EQ(CellY(0), c.y1);
        if (c.endMarker != TRACE_GOAL) continue;
        // The steps chain cell to cell along each track and the last one leads into the goal.
        for (int k = 0; k < gPathTraceLen; k++) {
            const PathTraceState& st = PathTraceStates[gPathTraceDirs[k]];
            // The masks wrap a step over the edge: on a 64-wide map x 0 with dx -1 gives -1 & 63 =
            // 63.
            int nx = (CellX(k) + st.dx) & gCellMaskX, ny = (CellY(k) + st.dy) & gCellMaskY;
            if (k + 1 < gPathTraceLen) {
                EXPECT_EQ(nx, CellX(k + 1)) << k;
                EXPECT_EQ(ny, CellY(k + 1)) << k;
            } else {
                EXPECT_EQ(nx, c.x2);
                EXPECT_EQ(ny, c.y2);
            }
        }
        // Only the exit class has to agree, since different tracks can leave a cell the same way.
        if (c.arrival != TRACE_ANY)
            EXPECT_EQ(PathTraceStates[gPathTraceDirs[gPathTraceLen - 1]].exitClass, PathTraceStates[c.arrival].exitClass);
    }
}

TEST(PathTracer, StraightRunAndStairs)
{
    OpenMap(64, 64);
    PathTrace(10, 10, 0, 10, 5, TRACE_ANY);
    ASSERT_EQ(gPathTraceLen, 5);
    for (int k = 0; k < 5; k++) {
        EXPECT_EQ(gPathTraceDirs[k], 0);
        EXPECT_EQ(CellX(k), 10);
        EXPECT_EQ(CellY(k), 10 - k);
    }
    // A turn-turn zigzag becomes straight, turn, diagonal over the same end cells.
    gPathTraceLen = 3;
    // The handmade trace goes (20, 20), (21, 19), (21, 18) and leaves for (22, 17). Straightening
    // moves only the middle cell, to (20, 19); the start, the third cell and the way out stay the
    // same.
    gPathTraceDirs[0] = 8; gPathTraceCells[0] = 20 << 8 | 20;
    gPathTraceDirs[1] = 20; gPathTraceCells[1] = 21 << 8 | 19;
    gPathTraceDirs[2] = 8; gPathTraceCells[2] = 21 << 8 | 18;
    gPathTraceDirs[3] = TRACE_GOAL;
    PathTraceStraighten();
    EXPECT_EQ(gPathTraceDirs[0], 0);
    EXPECT_EQ(gPathTraceDirs[1], 8);
    EXPECT_EQ(gPathTraceDirs[2], 4);
    EXPECT_EQ(gPathTraceCells[1], 20 << 8 | 19);
    EXPECT_EQ(gPathTraceCells[2], 21 << 8 | 18);
}

// Follows path slots through taking, filling and freeing, and checks that each way of filling one
// stays within its bounds and ends with a mark.
TEST(PathStore, SlotsTrackListsAndBounds)
{
    OpenMap(64, 64);
    gUnitTypes[1].typeClass = 15;
    Unit& u = gUnits[2][5];
    u.type = 1;
    // Slot 0 is a real slot, so having no path needs its own value; a zero would look like holding
    // the first slot.
    u.path = PATH_NONE;
    EXPECT_EQ(gPathSlotsFree[2], 100);
    int slot = PathSlotFind(2);
    ASSERT_EQ(slot, 0);
    PathSlotAssign(2, 5, slot);
    EXPECT_EQ(gPathSlotsFree[2], 99);
    PathSlotFree(2, 5);
    PathSlotFree(2, 5);  // no slot: nothing
    EXPECT_EQ(gPathSlotsFree[2], 100);
    EXPECT_EQ(u.path, PATH_NONE);

    // A first step that does not follow the current track stores an empty route.
    u.stepRow = 5;
    gPathTraceDirs[0] = 5; gPathTraceDirs[1] = 4; gPathTraceDirs[2] = TRACE_GOAL;
    PathStoreFill(2, 5, 3);
    // An empty route is one whose very first entry is the end mark.
    EXPECT_EQ(gPathStore[2][3].entries[0].code, PATH_END_TRACK);
    PathSlotFree(2, 5);

    // A trace longer than a slot is cut to 299 entries and the end mark.
    for (int k = 0; k < TRACE_STEPS - 1; k++) gPathTraceDirs[k] = 1;
    gPathTraceDirs[TRACE_STEPS - 1] = TRACE_GOAL;
    u.stepRow = 1;
    PathStoreFill(2, 5, 4);
    EXPECT_EQ(gPathStore[2][4].entries[298].code, 1);
    EXPECT_EQ(gPathStore[2][4].entries[299].code, PATH_END_TRACK);
    PathSlotFree(2, 5);

    // Dock paths are 10-byte fields: without a terminator only 9 tracks are taken.
    std::memset(gBuildingTypes[7].entryPath, 2, sizeof gBuildingTypes[7].entryPath);
    // The slot is filled with a known pattern, so entry 10 still reading 0x55 shows that nothing
    // was written past the end mark.
    std::memset(&gPathStore[2][6], 0x55, sizeof(PathSlot));
    PathSetDockEntry(2, 5, 6, 7);
    EXPECT_EQ(gPathStore[2][6].entries[8].code, 2);
    EXPECT_EQ(gPathStore[2][6].entries[9].code, PATH_END_TRACK);
    EXPECT_EQ(gPathStore[2][6].entries[10].code, 0x55);
    PathSlotFree(2, 5);

    // One step only to a neighbour; a blocked or missing first direction reports blocked.
    u.cellX = 10; u.cellY = 10; u.targetCellX = 12; u.targetCellY = 10;
    // The target is two cells away, so the call must refuse and leave the unit without a slot.
    EXPECT_EQ(PathSetOneStep(2, 5), 0);
    EXPECT_EQ(u.path, PATH_NONE);
    u.targetCellX = 11; u.targetCellY = 11;
    ASSERT_EQ(PathSetOneStep(2, 5), 1);
    EXPECT_EQ(gPathStore[2][u.path].entries[0].code, 22);
    EXPECT_EQ(PathNextStepBlocked(2, 5), 0);
    // The stored step stays as it was; closing the cell it leads into is enough to turn the answer
    // to blocked.
    gPassability[MapIndex(11, 11)] = 0;
    EXPECT_EQ(PathNextStepBlocked(2, 5), 1);
    gPathStore[2][u.path].entries[0].code = 0;
    EXPECT_EQ(PathNextStepBlocked(2, 5), 1);
}

}  // namespace
