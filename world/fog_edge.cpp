/*
 * Turns the fog around the cell at gFogQueryX, gFogQueryY into two edge codes: 15 when the cell
 * itself has the bit, otherwise a gFogEdgeTable entry chosen by its eight neighbours.
 */
#include "engine/blend.h"
#include "world/fog.h"
#include "world/map.h"

static int EdgePattern(int x, int y, uint16_t bit)
{
    static const int8_t kNb[8][2] = {
        {-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1},
    };
    // Bit k stands for kNb[k]: if only the neighbour at (1, 0) matches, p is 16.
    int p = 0;
    for (int k = 0; k < 8; k++) {
        const MapCell& n = MapCellAt((x + kNb[k][0]) & gCellMaskX, (y + kNb[k][1]) & gCellMaskY);
        if (n.tile & bit) p |= 1 << k;
    }
    return p;
}

void FogEdgeShape()
{
    int x = gFogQueryX & gCellMaskX, y = gFogQueryY & gCellMaskY;
    const MapCell& c = MapCellAt(x, y);
    gFogEdgeExplored = (c.tile & MAP_TILE_EXPLORED) ? 15 : gFogEdgeTable[EdgePattern(x, y, MAP_TILE_EXPLORED)];
    gFogEdgeFogged = (c.tile & MAP_TILE_FOGGED) ? 15 : gFogEdgeTable[EdgePattern(x, y, MAP_TILE_FOGGED)];
}

