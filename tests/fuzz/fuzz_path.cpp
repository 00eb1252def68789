// Path tracer, path store and dock paths on arbitrary map sizes, terrain, tracks and routes:
// every buffer stays in bounds and every trace ends with a marker.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "defs/buildings.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/pathstore.h"
#include "world/pathtrace.h"
#include "objects/groundmove.h"
#include "world/fog.h"
#include "world/grouproute.h"
#include "world/region.h"

// Takes one input through tracing, path storage, dock paths and group routing in turn. The move
// tables are built once, while the map, object tables and path store are cleared on every run. The
// first 16 bytes give sizes, endpoints and modes, and return as terrain when the input wraps. One
// unit carries the stored and dock paths and gives its slot back after each, and the region graph
// is built from the terrain before the group router runs. A broken bound aborts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = false;
    if (!ready) {
        MoveTablesInit();
        ready = true;
    }
    if (size < 16) return 0;
    int w = 1 << (2 + data[0] % 7), h = 1 << (2 + data[1] % 7);  // 4..256
    MapClearAll();
    MapSetSize(w, h);
    TablesClear();
    PathStoreClear();
    // Terrain from the rest of the input, repeated.
    size_t k = 16;
    // The low bit of one byte opens the cell and the low three bits of the next give its value, 1
    // to 8; that next byte also decides the following cell. Bytes 3 and 6 give 7, then a blocked
    // 0.
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) gPassability[MapIndex(x, y)] = data[k++ % size] & 1 ? 1 + (data[k % size] & 7) : 0;

    int x1 = data[2], y1 = data[3], x2 = data[4], y2 = data[5];
    int state = data[6] % 26, arrival = data[7] % 3 ? 0xFF : data[7] % 24;
    gPathTraceNoTurn = data[8] & 1;
    PathTrace(x1, y1, state, x2, y2, arrival);
    // The length must pass first, because it is the index of the end marker read next.
    if (gPathTraceLen < 1 || gPathTraceLen >= TRACE_STEPS) abort();
    uint8_t end = gPathTraceDirs[gPathTraceLen];
    if (end != TRACE_GOAL && end != TRACE_STUCK) abort();
    for (int n = 0; n < TRACE_STEPS && PathTraceCutLoop(); n++) {}
    if (gPathTraceLen < 1 || gPathTraceLen >= TRACE_STEPS) abort();

    gUnitTypes[1].typeClass = data[9] % 25;
    Unit& u = gUnits[data[10] % 8][1 + data[11] % 99];
    u.type = 1;
    u.path = PATH_NONE;
    u.stepRow = data[12] % 40;
    u.order = data[13];
    int side = data[10] % 8, slot = 1 + data[11] % 99;
    PathStoreFill(side, slot, data[14] % 100);
    int e = 0;
    while (e < PATH_ENTRIES && gPathStore[side][data[14] % 100].entries[e].code <= 23) e++;
    if (e >= PATH_ENTRIES) abort();
    PathSlotFree(side, slot);

    // Dock paths straight from the input, without terminators.
    std::memcpy(gBuildingTypes[5].entryPath, data + 2, 10);
    std::memcpy(gBuildingTypes[5].exitPath, data + 4, 10);
    PathSetDockEntry(side, slot, 7, 5);
    PathSlotFree(side, slot);
    PathSetDockExit(side, slot, data[2], data[3], 8, 5);
    PathSlotFree(side, slot);

    // The group router over the graph of this terrain: up to three members near the start.
    RegionGraphBuild();
    for (int gx = 0; gx < w; gx++)
        for (int gy = 0; gy < h; gy++) SightEverSeen(gx, gy) = data[(gx * 7 + gy) % size] & 0x80 ? 0xFF : 0;
    int members = 0;
    for (int m = 0; m < 3; m++) {
        int mx = (x1 + m) & gCellMaskX, my = y1 & gCellMaskY;
        if (!gPassability[MapIndex(mx, my)]) continue;
        Unit& g = gUnits[side][20 + m];
        g.type = 1;
        g.cellX = (uint8_t)mx;
        g.cellY = (uint8_t)my;
        g.path = PATH_NONE;
        // Blocked cells add no entry, so the list stays packed: with the middle cell blocked it
        // holds slots 20 and 22.
        gGroupList[members++] = {mx, my, 0, 20 + m, gPassability[MapIndex(mx, my)]};
    }
    int first = members > 1 ? GroupClusterPoints(members, x2, y2) : members;
    if (first < 0 || first > members) abort();
    GroupRouteStart(x2, y2, side, first, 1, data[15] & 1, 1 + (data[15] >> 1 & 1));
    for (int m = 0; m < 3; m++) {
        const Unit& g = gUnits[side][20 + m];
        if (g.path == PATH_NONE) continue;
        // This walk ends at code 0, not at a code above 23 as after the fill. The index is tested
        // before the read.
        int e2 = 0;
        while (e2 < PATH_ENTRIES && gPathStore[side][g.path].entries[e2].code) e2++;
        if (e2 >= PATH_ENTRIES) abort();
    }
    u.cellX = (uint8_t)(x1 & gCellMaskX);
    u.cellY = (uint8_t)(y1 & gCellMaskY);
    u.targetCellX = (uint8_t)x2;
    u.targetCellY = (uint8_t)y2;
    PathSetOneStep(side, slot);
    PathNextStepBlocked(side, slot);
    PathRequest(x1 & gCellMaskX, y1 & gCellMaskY, x2 & gCellMaskX, y2 & gCellMaskY);
    return 0;
}
