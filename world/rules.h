// Small rules of the world that other parts call: path slots for units, the step conflict of
// walking ground units, the dock list re-link, alliances, and the actions behind several
// side-level orders.
#pragma once
#include <cstdint>

// The first slot 0..99 of the side not in use, assigned to the unit; -1 when all are used.
int PathSlotTake(int side, int unit);
// A ground unit on (x1, y1) wants to step into (x2, y2): 1 blocked, 0 free or worth waiting.
int UnitStepResolveBlock(int x1, int y1, int x2, int y2);
