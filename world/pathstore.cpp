/*
 * Keeps a table of route slots for each side and writes routes into them in two forms: runs (a
 * direction code with a cell count, ended by code 0) and track lists (one track per entry, ended
 * by a code above 23). A unit refers to its slot through its path field; the writers for a unit
 * fill the entries and call PathSlotAssign, which marks the slot used and links the unit.
 * PathSlotFind only looks, so a found slot must be assigned before the next search. The free
 * counts must agree with the used flags, which PathStoreCheck tests on blocks handed to it.
 */
#include "world/pathstore.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "world/geom.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/pathtrace.h"
#include "world/route.h"

PathSlot          gPathStore[8][PATH_SLOTS];
uint8_t           gPathSlotUsed[8][PATH_SLOTS];
// Equals the number of zero flags in the side's row of gPathSlotUsed, so it may change only when a
// flag really flips.
int32_t           gPathSlotsFree[8];
PathRequestRecord gPathRequest;

static inline bool UnitRef(int side, int unit) { return SideValid(side) && SlotValid(unit); }

// Units are not touched: a path number still held by a unit would afterwards name a slot that
// counts as free.
void PathStoreClear()
{
    for (int s = 0; s < 8; s++) {
        for (int k = 0; k < PATH_SLOTS; k++) {
            gPathSlotUsed[s][k] = 0;
            for (auto& e : gPathStore[s][k].entries) e = {0, 0};
        }
        gPathSlotsFree[s] = PATH_SLOTS;
    }
    gPathRequest = {0, 0, 0, 0, 0, 0, -1, 0};
}

int PathSlotFind(int side)
{
    if (!SideValid(side)) return -1;
    for (int k = 0; k < PATH_SLOTS; k++)
        if (!gPathSlotUsed[side][k]) return k;
    return -1;
}

// The count drops only if the flag was clear, so assigning a used slot again keeps both in step.
// Another slot the unit held before is not released here; call PathSlotFree first, as
// PathSetOneStep does.
void PathSlotAssign(int side, int unit, int slot)
{
    if (!UnitRef(side, unit) || slot < 0 || slot >= PATH_SLOTS) return;
    if (!gPathSlotUsed[side][slot]) gPathSlotsFree[side]--;
    gPathSlotUsed[side][slot] = 1;
    gUnits[side][unit].path = (uint8_t)slot;
}

// The entries keep their old contents until the next writer. A second call changes nothing,
// because the first leaves PATH_NONE in the unit.
void PathSlotFree(int side, int unit)
{
    if (!UnitRef(side, unit)) return;
    Unit& u = gUnits[side][unit];
    if (u.path == PATH_NONE) return;
    if (u.path < PATH_SLOTS && gPathSlotUsed[side][u.path]) {
        gPathSlotUsed[side][u.path] = 0;
        gPathSlotsFree[side]++;
    }
    u.path = PATH_NONE;
}

static bool IsSuccessor(int prev, int next)
{
    for (int k = 0; k < 4; k++)
        if (gStepSuccessors[prev][k] == next) return true;
    return false;
}

// Copies the result of the latest PathTrace as a track list, so the trace for this unit must be
// the last one run. Step 0 of the trace is its start track, hence the copy begins at step 1.
void PathStoreFill(int side, int unit, int slot)
{
    if (!UnitRef(side, unit) || slot < 0 || slot >= PATH_SLOTS) return;
    Unit& u = gUnits[side][unit];
    PathEntry* e = gPathStore[side][slot].entries;
    const uint8_t* dirs = PathTraceDirs();
    int m = u.stepRow;
    int cls = u.type < MAX_UNIT_TYPES ? gUnitTypes[u.type].typeClass : 0;
    // A marker at step 1 means the trace has a single step. Outside the listed classes and orders,
    // a unit on a track below 24 gets the first successor of its row; otherwise the marker itself
    // becomes entry 0 and the list is empty.
    if (dirs[1] > 23) {
        if (cls != 17 && cls != 18 && u.order != 24 && u.order != 41 && m < 24) {
            e[0] = {gStepSuccessors[m][0], 0};
            e[1] = {PATH_END_TRACK, 0};
        } else {
            e[0] = {dirs[1], 0};
        }
    } else {
        int n = 0, prev = m;
        // At most 299 tracks are copied, which leaves the last entry for the end marker.
        for (int p = 1; p < TRACE_STEPS && dirs[p] <= 23 && n < PATH_ENTRIES - 1; p++) {
            int t = dirs[p];
            // The list is cut at the first track that cannot follow the one before it. A stepRow
            // of 24 or more is not looked up, so the first track is then taken unchecked.
            if (prev < 24 && !IsSuccessor(prev, t)) {
                e[n++] = {PATH_END_TRACK, 0};
                break;
            }
            e[n++] = {(uint8_t)t, 0};
            prev = t;
        }
        if (n < PATH_ENTRIES) e[n] = {PATH_END_TRACK, 0};
        else e[PATH_ENTRIES - 1] = {PATH_END_TRACK, 0};
    }
    PathSlotAssign(side, unit, slot);
    u.pathPos = 0;
}

// Only the eight codes 1, 4, ..., 22 give a step; the others give 0, 0. Either pointer may be
// null.
void DirectionToDelta(int code, int* dx, int* dy)
{
    int x = 0, y = 0;
    switch (code) {
    case 1:  x = 0;  y = 1;  break;
    case 4:  x = -1; y = 1;  break;
    case 7:  x = -1; y = 0;  break;
    case 10: x = -1; y = -1; break;
    case 13: x = 0;  y = -1; break;
    case 16: x = 1;  y = -1; break;
    case 19: x = 1;  y = 0;  break;
    case 22: x = 1;  y = 1;  break;
    default: break;
    }
    if (dx) *dx = x;
    if (dy) *dy = y;
}

// Writes a run of one cell towards an adjacent target cell, across the map edge too. The old path
// is freed first, so when this returns 0 (target not adjacent, or no free slot) the unit is left
// without a path.
int PathSetOneStep(int side, int unit)
{
    if (!UnitRef(side, unit)) return 0;
    PathSlotFree(side, unit);
    Unit& u = gUnits[side][unit];
    int dx, dy;
    MapWrapDelta(u.cellX, u.cellY, u.targetCellX, u.targetCellY, &dx, &dy);
    int code = 0;
    for (int c = 1; c <= 22; c += 3)
        if (-gFacingBackOffsets[c].dx == dx && -gFacingBackOffsets[c].dy == dy) code = c;
    if (!code) return 0;
    int slot = PathSlotFind(side);
    if (slot < 0) return 0;
    PathEntry* e = gPathStore[side][slot].entries;
    e[0] = {(uint8_t)code, 1};
    e[1] = {0, 0};
    PathSlotAssign(side, unit, slot);
    u.pathPos = 0;
    u.blockedCount = 0;
    return 1;
}

// A dock path is a 10-byte field read from definitions or saves: at most 9 tracks are taken.
static void CopyTrackField(PathEntry* e, const uint8_t* field)
{
    // A field without 0xFF fills entries 0 to 8 and puts the marker in entry 9.
    int n = 0;
    while (n < 9 && field[n] != 0xFF) {
        e[n] = {field[n], 0};
        n++;
    }
    e[n] = {PATH_END_TRACK, 0};
}

void PathSetDockEntry(int side, int unit, int slot, int buildingType)
{
    if (!UnitRef(side, unit) || slot < 0 || slot >= PATH_SLOTS) return;
    if (buildingType < 1 || buildingType >= MAX_BUILDING_TYPES) return;
    const uint8_t* p = gBuildingTypes[buildingType].entryPath;
    Unit& u = gUnits[side][unit];
    u.stepRow = p[0];
    CopyTrackField(gPathStore[side][slot].entries, p);
    PathSlotAssign(side, unit, slot);
    u.pathPos = 0;
}

void PathSetDockExit(int side, int unit, int x, int y, int slot, int buildingType)
{
    if (!UnitRef(side, unit) || slot < 0 || slot >= PATH_SLOTS) return;
    if (buildingType < 1 || buildingType >= MAX_BUILDING_TYPES) return;
    const uint8_t* p = gBuildingTypes[buildingType].exitPath;
    Unit& u = gUnits[side][unit];
    u.step = 31;
    // The remainder keeps the row within 0 to 23 even for an empty exit path: 0xFF gives 15.
    u.stepRow = (uint8_t)(p[0] % 24);
    u.facing = u.wantedFacing = gStepTable[u.stepRow][31].facing;
    u.cellX = (uint8_t)x;
    u.cellY = (uint8_t)y;
    CopyTrackField(gPathStore[side][slot].entries, p);
    PathSlotAssign(side, unit, slot);
    u.pathPos = 0;
}

// Tests the first entry, not the one at pathPos, so it suits a path just written by
// PathSetOneStep. Without a path or a direction code the answer is blocked.
int PathNextStepBlocked(int side, int unit)
{
    if (!UnitRef(side, unit)) return 1;
    const Unit& u = gUnits[side][unit];
    if (u.path >= PATH_SLOTS) return 1;
    int d = gPathStore[side][u.path].entries[0].code;
    if (d < 1 || d > 24) return 1;
    int dx, dy;
    DirectionToDelta(d, &dx, &dy);
    int nx = (u.cellX + dx) & gCellMaskX, ny = (u.cellY + dy) & gCellMaskY;
    const MapCell& c = MapCellAt(nx, ny);
    if (gPassability[MapIndex(nx, ny)] != 0 && c.occupant == 0) return 0;
    if (c.occupantKind & OCCUPANT_UNIT) {
        int os = c.occupantKind & 0x0F;
        if (os < 8 && SlotValid(c.occupant)) {
            const Unit& o = gUnits[os][c.occupant];
            if (o.type > 0 && o.type < MAX_UNIT_TYPES) {
                const UnitType& t = gUnitTypes[o.type];
                // An occupant in one of these states does not block, whatever the passability of
                // its cell.
                if (o.state == t.moveCodeA || o.state == t.moveCodeB || o.state == 12) return 0;
            }
        }
    }
    return 1;
}

// Leaves its answer in gPathRequest. A goal tile with the explored flag gets a full search;
// otherwise one step straight towards the goal is written. A return of 1 with slot -1 can also
// mean that no step was made.
int PathRequest(int x1, int y1, int x2, int y2)
{
    gPathRequest.startX = (uint8_t)x1;
    gPathRequest.startY = (uint8_t)y1;
    gPathRequest.goalX = (uint8_t)x2;
    gPathRequest.goalY = (uint8_t)y2;
    if (x1 == x2 && y1 == y2) {
        gPathRequest.slot = -1;
        return 1;
    }
    if (gMapCells[MapIndex(x2 & 0xFF, y2 & 0xFF)].tile & MAP_TILE_EXPLORED) {
        // The search runs from the goal so that the route read back leads from the start to it.
        gPathRequest.startX = (uint8_t)x2;
        gPathRequest.startY = (uint8_t)y2;
        gPathRequest.goalX = (uint8_t)x1;
        gPathRequest.goalY = (uint8_t)y1;
        gPathRequest.slot = -1;
        // The passability of the goal cell is put back after the search, so no change RouteFind
        // makes to it can last.
        uint8_t keep = gPassability[MapIndex(x2 & 0xFF, y2 & 0xFF)];
        RouteFind();
        gPassability[MapIndex(x2 & 0xFF, y2 & 0xFF)] = keep;
        return gPathRequest.resultX == (uint8_t)x2 && gPathRequest.resultY == (uint8_t)y2 ? 1 : 0;
    }
    int slot = -1;
    // This case draws on side 0 and passes over slot 0. The slot is filled but not marked used
    // here.
    for (int k = 1; k < PATH_SLOTS; k++)
        if (!gPathSlotUsed[0][k]) { slot = k; break; }
    if (slot < 0) return 0;
    gPathRequest.slot = slot;
    PathEntry* e = gPathStore[0][slot].entries;
    int code, nx = x1, ny = y1;
    // From 5,5 to 8,9 the code is 22 and the next cell 6,6, the same step DirectionToDelta gives
    // for 22.
    if (x1 < x2) { code = y1 < y2 ? 22 : y1 > y2 ? 16 : 19; nx++; }
    else if (x1 > x2) { code = y1 < y2 ? 4 : y1 > y2 ? 10 : 7; nx--; }
    else code = y1 < y2 ? 1 : 13;
    if (y1 < y2) ny++;
    else if (y1 > y2) ny--;
    e[0] = {(uint8_t)code, 1};
    nx &= 0xFF;
    ny &= 0xFF;
    // A diagonal step needs both cells beside it passable as well, so corners are not cut.
    if (gPassability[MapIndex(nx, ny)] == 0 || gPassability[MapIndex(x1 & 0xFF, ny)] == 0 ||
        gPassability[MapIndex(nx, y1 & 0xFF)] == 0) {
        gPathRequest.slot = -1;
        return 1;
    }
    gPathRequest.resultX = (uint8_t)nx;
    gPathRequest.resultY = (uint8_t)ny;
    e[1] = {0, 0};
    return (nx == x2 && ny == y2) ? 1 : 0;
}

// Stops at the first fault and names it through why, which may be null. Run counts are not
// checked.
int PathStoreCheck(const PathSlot (*store)[PATH_SLOTS], const uint8_t (*used)[PATH_SLOTS], const int32_t* freeCounts,
                   const char** why)
{
    auto fail = [&](const char* w) { if (why) *why = w; return -1; };
    if (!store || !used || !freeCounts) return fail("path store blocks missing");
    for (int s = 0; s < 8; s++) {
        int unused = 0;
        for (int k = 0; k < PATH_SLOTS; k++) {
            if (used[s][k] > 1) return fail("path slot used flag not 0 or 1");
            if (!used[s][k]) unused++;
            for (int e = 0; e < PATH_ENTRIES; e++) {
                // A run code 1..24 or 0 (end), or a track 0..23 or 0xFF (end): nothing else.
                uint8_t c = store[s][k].entries[e].code;
                if (c > 24 && c != PATH_END_TRACK) return fail("path entry neither a run nor a track");
            }
        }
        if (freeCounts[s] != unused) return fail("free path slot count differs from the slots");
    }
    return 0;
}
