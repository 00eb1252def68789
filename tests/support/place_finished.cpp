/*
 * Puts a building into its finished state without the game's construction steps, and searches
 * square rings for a free spot to put one.
 */
#include "tests/support/place_finished.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include "defs/buildings.h"
#include "objects/create.h"
#include "objects/economy.h"
#include "objects/tables.h"
#include "world/map.h"

int PlaceFinishedBuilding(int type, int x, int y, const char* name) {
    // Clears 6 x 6 cells, one before the given cell and four past it on both axes, wrapping at the
    // map's edge.
    for (int dx = -1; dx <= 4; dx++)
        for (int dy = -1; dy <= 4; dy++) {
            gPassability[MapIndex((x + dx) & gCellMaskX, (y + dy) & gCellMaskY)] = 1;
            MapCellAt((x + dx) & gCellMaskX, (y + dy) & gCellMaskY) = MapCell{};
        }
    int slot = PlaceBuilding(x, y, type, 0, 0, CREATE_LIMIT_SETUP);
    EXPECT_GT(slot, 0) << name;
    // EXPECT_GT does not leave the function, so this keeps a failed placing from writing to a
    // wrong slot.
    if (slot <= 0) return 0;
    Building& b = gBuildings[0][slot];
    b.flags = 3;
    b.animSet = 2;
    b.activity = uint16_t(gBuildingTypes[type].defaultActivity);
    b.progress = 0;
    b.hitPoints = gBuildingTypes[type].maxHitPoints;
    return slot;
}

bool FreeSpot(int type, int cx, int cy, int* x, int* y) {
    for (int r = 0; r < 12; r++)
        for (int dx = -r; dx <= r; dx++)
            for (int dy = -r; dy <= r; dy++) {
                // Only the ring's edge is new; its inside was tried at smaller r.
                if (std::abs(dx) != r && std::abs(dy) != r) continue;
                int px = (cx + dx) & gCellMaskX, py = (cy + dy) & gCellMaskY;
                if (FootprintIsFree(px, py, type, 8)) { *x = px; *y = py; return true; }
            }
    return false;
}
