// Interim ground router: a bounded best-first search over the passability grid that writes
// direction runs into a path slot. It stands in for the group router until that is built.
#pragma once
#include <cstdint>

// Routes from (x1, y1) to (x2, y2) over cells with non-zero passability, on the wrapping map,
// never cutting the corner of a blocked cell. When the goal cannot be reached the route ends
// on the reached cell nearest to it. Writes at most 299 runs and the end entry into the slot.
// Result: cells on the route (0: no step possible), -1 on bad arguments.
int PathGroundRouteInterim(int side, int slot, int x1, int y1, int x2, int y2);
// The nearest cells to (x, y) that are passable and free (occupant 0) or held by one of the
// given units, in breadth-first order; writes up to max packed cells x << 8 | y. Result: count.
int PathGroundFreeCellsNear(int x, int y, int max, uint16_t* out, int side, const int* slots, int slotCount);
