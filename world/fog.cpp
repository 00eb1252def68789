/*
 * Counts, per cell and side, how many sight areas cover the cell, and derives the map's fog bits
 * from those counts for the shown sides. An add or remove gathers its cells in a shared static
 * list, changes each count by one and then clears the marks, so the order begin, collect, apply,
 * end matters and two changes must not interleave. Sides that are not shown are counted too, which
 * lets a change of the shared sides rebuild the view from the counts alone.
 */
#include "world/fog.h"
#include "defs/buildings.h"
#include "world/map.h"

uint8_t gSightCounts[SIGHT_BLOCK_SIZE];
int32_t gShownSides;
int32_t gFogQueryX, gFogQueryY;
int32_t gFogEdgeExplored, gFogEdgeFogged;
int32_t gSightUnderflows;

// One row of a shape relative to its centre; dx0 and dx1 are both inclusive, so {-1, -2, 2} covers
// five cells one row up.
struct SightRow {
    int8_t dy, dx0, dx1;
};

// Rows of the sight shapes, radius 1..9 and one shape for every radius above 9.
static const SightRow kR1[] = {{0, 0, 0}};
static const SightRow kR2[] = {{-1, -1, 1}, {0, -1, 1}, {1, -1, 1}};
static const SightRow kR3[] = {{-2, -1, 1}, {-1, -2, 2}, {0, -2, 2}, {1, -2, 2}, {2, -1, 1}};
static const SightRow kR4[] = {{-3, -1, 1}, {-2, -2, 2}, {-1, -3, 3}, {0, -3, 3}, {1, -3, 3},
                               {2, -2, 2}, {3, -1, 1}};
static const SightRow kR5[] = {{-4, -1, 1}, {-3, -3, 3}, {-2, -3, 3}, {-1, -4, 4}, {0, -4, 4},
                               {1, -4, 4}, {2, -3, 3}, {3, -3, 3}, {4, -1, 1}};
static const SightRow kR6[] = {{-5, -1, 1}, {-4, -3, 3}, {-3, -4, 4}, {-2, -4, 4}, {-1, -5, 5},
                               {0, -5, 5}, {1, -5, 5}, {2, -4, 4}, {3, -4, 4}, {4, -3, 3},
                               {5, -1, 1}};
static const SightRow kR7[] = {{-6, -2, 2}, {-5, -4, 4}, {-4, -5, 5}, {-3, -5, 5}, {-2, -6, 6},
                               {-1, -6, 6}, {0, -6, 6}, {1, -6, 6}, {2, -6, 6}, {3, -5, 5},
                               {4, -5, 5}, {5, -4, 4}, {6, -2, 2}};
static const SightRow kR8[] = {{-7, -2, 2}, {-6, -4, 4}, {-5, -5, 5}, {-4, -6, 6}, {-3, -6, 6},
                               {-2, -7, 7}, {-1, -7, 7}, {0, -7, 7}, {1, -7, 7}, {2, -7, 7},
                               {3, -6, 6}, {4, -6, 6}, {5, -5, 5}, {6, -4, 4}, {7, -2, 2}};
// One row further down than up.
static const SightRow kR9[] = {{-8, -2, 2}, {-7, -4, 4}, {-6, -5, 5}, {-5, -6, 6}, {-4, -7, 7},
                               {-3, -7, 7}, {-2, -8, 8}, {-1, -8, 8}, {0, -8, 8}, {1, -8, 8},
                               {2, -8, 8}, {3, -8, 8}, {4, -7, 7}, {5, -7, 7}, {6, -6, 6},
                               {7, -5, 5}, {8, -4, 4}, {9, -2, 2}};
static const SightRow kR10[] = {{-9, -2, 2}, {-8, -5, 5}, {-7, -6, 6}, {-6, -7, 7}, {-5, -8, 8},
                                {-4, -8, 8}, {-3, -8, 8}, {-2, -9, 9}, {-1, -9, 9}, {0, -9, 9},
                                {1, -9, 9}, {2, -9, 9}, {3, -8, 8}, {4, -8, 8}, {5, -8, 8},
                                {6, -7, 7}, {7, -6, 6}, {8, -5, 5}, {9, -2, 2}};

struct SightShape {
    const SightRow* rows;
    int count;
};
#define SHAPE(a) {a, (int)(sizeof(a) / sizeof(a[0]))}
// Indexed by radius, so entry 0 must stay empty and the order must not change.
static const SightShape kShapes[11] = {
    {nullptr, 0}, SHAPE(kR1), SHAPE(kR2), SHAPE(kR3), SHAPE(kR4), SHAPE(kR5),
    SHAPE(kR6), SHAPE(kR7), SHAPE(kR8), SHAPE(kR9), SHAPE(kR10),
};
#undef SHAPE

// Radius 10 and 25 both give kR10. A negative radius would index before the table, so the public
// functions reject it first.
static const SightShape& ShapeFor(int radius) { return kShapes[radius > 10 ? 10 : radius]; }

// Cells (full-grid index) an add or remove touches, each once even where the shape wraps onto
// itself on a small map or circles of one building overlap.
static uint16_t sCells[2048];
static int      sCellCount;
// All zero between operations; a mark left behind would make later changes skip that cell.
static uint8_t  sMark[256 * 256];

static void CollectBegin() { sCellCount = 0; }

static void CollectShape(int cx, int cy, int radius)
{
    const SightShape& sh = ShapeFor(radius);
    for (int r = 0; r < sh.count; r++) {
        // Masking wraps negative coordinates as well: with a mask of 127, row -1 becomes 127.
        int y = (cy + sh.rows[r].dy) & gCellMaskY;
        for (int dx = sh.rows[r].dx0; dx <= sh.rows[r].dx1; dx++) {
            int i = ((cx + dx) & gCellMaskX) * 256 + y;
            // A cell is marked only when it is also stored, because CollectEnd finds the marks
            // through the list. The limit leaves room to spare: a 10 by 10 footprint with the
            // largest shape spans at most 28 by 28, or 784 cells.
            if (sMark[i] || sCellCount >= (int)(sizeof(sCells) / sizeof(sCells[0]))) continue;
            sMark[i] = 1;
            sCells[sCellCount++] = (uint16_t)i;
        }
    }
}

static void CollectEnd()
{
    for (int k = 0; k < sCellCount; k++) sMark[sCells[k]] = 0;
}

static void ApplyAdd(int side)
{
    uint8_t bit = (uint8_t)(1u << side);
    bool shown = (gShownSides & bit) != 0;
    for (int k = 0; k < sCellCount; k++) {
        int i = sCells[k];
        uint8_t& c = gSightCounts[i * 8 + side];
        // Saturates, since wrapping to 0 would make a covered cell look unseen.
        if (c < 0xFF) c++;
        // The ever-seen bit is set even for a side that is not shown, and removal leaves it alone,
        // so VisionRecompute can later tell explored cells from untouched ones.
        gSightCounts[SIGHT_COUNTS_SIZE + i] |= bit;
        if (shown) {
            gMapCells[i].tile = (uint16_t)((gMapCells[i].tile & ~MAP_TILE_FOGGED) | MAP_TILE_EXPLORED);
            gMapCells[i].seenBy |= bit;
        }
    }
}

static void ApplyRemove(int side)
{
    uint8_t bit = (uint8_t)(1u << side);
    bool shown = (gShownSides & bit) != 0;
    for (int k = 0; k < sCellCount; k++) {
        int i = sCells[k];
        uint8_t& c = gSightCounts[i * 8 + side];
        // Skipping the cell keeps an unmatched removal from wrapping the count to 255, which would
        // hold the cell in sight.
        if (c == 0) {
            gSightUnderflows++;
            continue;
        }
        // Other sight areas of this side still cover the cell: going from 2 to 1 changes nothing
        // in the view.
        if (--c > 0) continue;
        gMapCells[i].seenBy &= (uint8_t)~bit;
        // Fog returns only when no shown side sees the cell any more; it stays explored.
        if (gMapCells[i].seenBy == 0 && shown)
            gMapCells[i].tile |= MAP_TILE_FOGGED | MAP_TILE_EXPLORED;
    }
}

void SightAdd(int side, int x, int y, int radius)
{
    if (side < 0 || side > 7 || radius <= 0) return;
    CollectBegin();
    CollectShape(x, y, radius);
    ApplyAdd(side);
    CollectEnd();
}

// Needs the same side, position and radius as the matching SightAdd, so a moving object must be
// removed at its old position before that is lost.
void SightRemove(int side, int x, int y, int radius)
{
    if (side < 0 || side > 7 || radius <= 0) return;
    CollectBegin();
    CollectShape(x, y, radius);
    ApplyRemove(side);
    CollectEnd();
}

// Puts one circle on each occupied footprint cell; the marks merge the overlaps, so the building
// counts once per cell.
static void CollectFootprint(int x, int y, int type, int radius)
{
    const BuildingType& bt = gBuildingTypes[type];
    for (int dx = 0; dx < 10; dx++)
        for (int dy = 0; dy < 10; dy++)
            if (bt.footprint[dx][dy]) CollectShape(x + dx, y + dy, radius);
}

void SightAddFootprint(int side, int x, int y, int buildingType, int radius)
{
    if (side < 0 || side > 7 || radius <= 0) return;
    if (buildingType < 1 || buildingType >= MAX_BUILDING_TYPES) return;
    CollectBegin();
    CollectFootprint(x, y, buildingType, radius);
    ApplyAdd(side);
    CollectEnd();
}

void SightRemoveFootprint(int side, int x, int y, int buildingType, int radius)
{
    if (side < 0 || side > 7 || radius <= 0) return;
    if (buildingType < 1 || buildingType >= MAX_BUILDING_TYPES) return;
    CollectBegin();
    CollectFootprint(x, y, buildingType, radius);
    ApplyRemove(side);
    CollectEnd();
}

// Rebuilds the view bits without touching the counts. A cell ends up fogged only (never seen),
// fogged and explored (seen earlier), or explored only (in sight now).
void VisionRecompute()
{
    for (int i = 0; i < MAP_CELLS; i++) {
        MapCell& c = gMapCells[i];
        c.seenBy = 0;
        c.tile = (uint16_t)((c.tile & ~(MAP_TILE_FOGGED | MAP_TILE_EXPLORED)) | MAP_TILE_FOGGED);
        const uint8_t* counts = &gSightCounts[i * 8];
        for (int s = 0; s < 8; s++)
            if ((gShownSides & (1u << s)) && counts[s] > 0) c.seenBy |= (uint8_t)(1u << s);
        if (gSightCounts[SIGHT_COUNTS_SIZE + i] & gShownSides) {
            c.tile |= MAP_TILE_FOGGED | MAP_TILE_EXPLORED;
            if (c.seenBy & gShownSides) c.tile &= (uint16_t)~MAP_TILE_FOGGED;
        }
    }
}

// Leaves the map cells and the shown sides as they are; the view bits follow at the next
// VisionRecompute.
void FogClear()
{
    for (int i = 0; i < SIGHT_BLOCK_SIZE; i++) gSightCounts[i] = 0;
    gSightUnderflows = 0;
}

// ---- Shared vision: the sides whose sight the local side receives (session block byte) ----

uint8_t gVisionShareMask;

void VisionShareAdd(int side) {
    if (side < 0 || side >= 8) return;
    gVisionShareMask |= uint8_t(1u << side);
    gShownSides = gVisionShareMask;
    // A full pass is needed because ApplyAdd and ApplyRemove update only the cells they touch, not
    // those the side already saw.
    VisionRecompute();
}

void VisionShareRemove(int side) {
    if (side < 0 || side >= 8) return;
    gVisionShareMask &= uint8_t(~(1u << side));
    gShownSides = gVisionShareMask;
    VisionRecompute();
}
