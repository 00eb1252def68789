// Fog of war and sight: per cell and side a count of the sight circles that cover the cell,
// the ever-seen mask, and the view bits of the map cells for the shown sides.
#pragma once
#include <cstdint>

enum {
    SIGHT_COUNTS_SIZE = 256 * 256 * 8,                 // counter of side s at cell * 8 + s
    SIGHT_BLOCK_SIZE  = SIGHT_COUNTS_SIZE + 256 * 256, // then one ever-seen byte per cell
};

// Counters stay 8-bit: every object adds at most one to a cell (a building counts the union
// of its footprint circles once), so a side's count is bounded by its 198 object slots.
extern uint8_t gSightCounts[SIGHT_BLOCK_SIZE];
extern int32_t gShownSides;
extern int32_t gFogQueryX, gFogQueryY;
extern int32_t gFogEdgeExplored, gFogEdgeFogged;
// Removals that found the counter already at zero (a mismatched pair); kept for the tests.
extern int32_t gSightUnderflows;

inline uint8_t& SightCount(int x, int y, int side)
{
    return gSightCounts[((x & 0xFF) * 256 + (y & 0xFF)) * 8 + (side & 7)];
}
inline uint8_t& SightEverSeen(int x, int y)
{
    return gSightCounts[SIGHT_COUNTS_SIZE + (x & 0xFF) * 256 + (y & 0xFF)];
}

void SightAdd(int side, int x, int y, int radius);
void SightRemove(int side, int x, int y, int radius);
void SightAddFootprint(int side, int x, int y, int buildingType, int radius);
void SightRemoveFootprint(int side, int x, int y, int buildingType, int radius);
void VisionRecompute();
void FogEdgeShape();
// World reset: counters, mask and the underflow count cleared.
void FogClear();

// The sides whose sight the local side receives (a session block byte): the shown sides.
extern uint8_t gVisionShareMask;
void VisionShareAdd(int side);
void VisionShareRemove(int side);
