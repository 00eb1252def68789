// Region graph: the map cut into compact patches of open cells, linked to the patches they
// border. Group routes find a chain of regions first, then search cells inside that corridor.
// Built for every map, kept up to date as footprints block and free cells, saved with the planet.
#pragma once
#include <cstddef>
#include <cstdint>

enum {
    MAP_CELLS_REGION  = 256 * 256,  // the grids cover the whole 256 x 256 map
    REGION_IDS        = 65536,      // ids 1..65535; every cell of the largest map can be one
    REGION_LINKS      = 128,        // a region with this many links links no more
    REGION_RECORD_SIZE = 1036,      // one saved record
    REGION_BIG        = 490,        // a merge stays below this many cells
    REGION_NO_DIST    = 0xFFFFFF,   // inside the corridor, not reached yet
    REGION_PARTS      = 7,          // saved blocks
};

struct Region {
    uint16_t id;                    // 0 = free record
    uint8_t  seedX, seedY;
    uint32_t cells;
    int32_t  links;
    uint16_t neighbours[REGION_LINKS];  // region ids
    int32_t  weights[REGION_LINKS];     // border places counted per link
    uint16_t next, prev;            // live list, or free list (next only)
    int32_t  depth;                 // breadth-first depth of a region route, 0 = not visited
    uint16_t parent;
    int32_t  corridor;              // 0 off, 1 on the chain, 2 added by widening
    int32_t  touched;               // footprint cells taken by the last block
};

struct RegionCell {
    int32_t  region;                // region id; 0 none (blocked); -1 unassigned while building
    uint32_t mark;                  // low byte: step cost; upper 24 bits: corridor distance
};

extern Region     gRegionById[REGION_IDS];
extern RegionCell gRegionMap[256 * 256];
extern uint16_t   gRegionList, gRegionFreeList;
extern int32_t    gRegionCount, gRegionNextId, gRegionAverage;

inline uint16_t RegionCellPack(int x, int y) { return uint16_t((x & 0xFF) << 8 | (y & 0xFF)); }
inline int      RegionCellAt(uint16_t cell) { return (cell >> 8) * 256 + (cell & 0xFF); }
inline uint32_t RegionDistance(uint16_t cell) { return gRegionMap[RegionCellAt(cell)].mark >> 8; }

void RegionGraphBuild();
void RegionGraphFree();
// footprint: 100 bytes, byte dx * 10 + dy non-zero = occupied.
void RegionBlockFootprint(int x, int y, const uint8_t* footprint);
void RegionUnblockFootprint(int x, int y, const uint8_t* footprint);
// The same with the building type's footprint (building creation and removal).
void RegionBlockFootprint(int32_t x, int32_t y, int32_t buildingType);
void RegionUnblockFootprint(int32_t x, int32_t y, int32_t buildingType);
int  RegionRoute(uint16_t start, uint16_t goal);
int  RegionCorridorDistance(uint16_t start, uint16_t goal);
// Writes direction runs {code, count}, ended by {0, 0}, at most maxRuns entries with the end.
// A route longer than the buffer ends at its last run (result 1 as for a reached goal).
int  RegionRouteReadBack(uint16_t start, uint16_t goal, uint8_t* runs, int maxRuns);
// Corridor helpers for the group router.
void RegionCorridorClear();
void RegionCorridorAddCell(uint16_t cell);          // the cell's region joins the corridor (2)
void RegionCorridorAddWithNeighbours(uint16_t cell);
int  RegionOfCell(int x, int y);

// Saved form: part k (0..6) of the planet file's region blocks.
size_t RegionGraphPartSize(int part);
size_t RegionGraphSavePart(int part, uint8_t* out, size_t cap);
// Checks the seven parts against the tables and the current map without changing anything:
// 0 good, -1 bad (why names the reason).
int  RegionGraphCheck(const uint8_t* const parts[REGION_PARTS], const size_t sizes[REGION_PARTS], const char** why);
// Check, then free the old graph and load: 0 loaded, -1 refused (nothing changed).
int  RegionGraphLoad(const uint8_t* const parts[REGION_PARTS], const size_t sizes[REGION_PARTS], const char** why);

// The planet state file's blocks (world/region_file.cpp): save, staged check (0 good), load.
#include <cstdio>
int  RegionGraphSave(FILE* f);
int  RegionGraphStagedCheck(const uint8_t* data, size_t size);
int  RegionGraphLoad(FILE* f);
// The docks, squads and path store on the live tables: 1 when they agree.
int  OrderTablesCheck();

// Digest of the graph by list position, so region ids (which a load may change for new
// regions) carry no weight.
uint64_t RegionGraphDigest(uint64_t h);
