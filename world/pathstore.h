// Path store: 100 route slots of 600 bytes per side, their writers and the blocked-step test.
#pragma once
#include <cstdint>

enum {
    PATH_SLOTS         = 100,
    PATH_ENTRIES       = 300,
    PATH_END_TRACK     = 0xFF,
    PATH_NONE          = 255,
};

#pragma pack(push, 1)
struct PathEntry {
    uint8_t code;    // direction 1..24 (runs, 0 ends) or track 0..23 (track list, above 23 ends)
    uint8_t count;   // run length in cells; unused in a track list
};
struct PathSlot {
    PathEntry entries[PATH_ENTRIES];
};
static_assert(sizeof(PathSlot) == 600);

struct PathRequestRecord {
    uint8_t startX, startY, goalX, goalY, resultX, resultY;
    int32_t slot;    // -1 none
    int32_t cost;
};
#pragma pack(pop)

extern PathSlot          gPathStore[8][PATH_SLOTS];
extern uint8_t           gPathSlotUsed[8][PATH_SLOTS];
extern int32_t           gPathSlotsFree[8];
extern PathRequestRecord gPathRequest;

// World reset: every slot free.
void PathStoreClear();
int  PathSlotFind(int side);
void PathSlotAssign(int side, int unit, int slot);
void PathSlotFree(int side, int unit);
void PathStoreFill(int side, int unit, int slot);
int  PathSetOneStep(int side, int unit);
// The dock's building type is named by the caller (the docking code resolves its dock slot).
void PathSetDockEntry(int side, int unit, int slot, int buildingType);
void PathSetDockExit(int side, int unit, int x, int y, int slot, int buildingType);
int  PathNextStepBlocked(int side, int unit);
void DirectionToDelta(int code, int* dx, int* dy);
int  PathRequest(int x1, int y1, int x2, int y2);
// Check of a path store as read from a file: entries of runs (codes 0-24) or tracks (0-23,
// 0xFF), used flags 0 or 1, free counts equal to the unused slots. 0 good, -1 bad (why).
int PathStoreCheck(const PathSlot (*store)[PATH_SLOTS], const uint8_t (*used)[PATH_SLOTS], const int32_t* freeCounts,
                   const char** why);
