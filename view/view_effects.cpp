// Drawing of what flies and flashes on the map (projectiles, the three layers of map
// effects) and the building placement preview, whose markers are the view's own list: the
// preview is one player's, the map effects are the simulation's.
#include "view/view.h"

#include <cstring>

#include "defs/anims.h"
#include "defs/buildings.h"
#include "engine/sound.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "objects/economy.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "world/map.h"
#include "world/session.h"

enum { PLACEMENT_MARKS = 101 };

struct PlacementMark {
    uint16_t x, y;     // world pixels of the cell corner
    int32_t  frame;
};

static PlacementMark sMarks[PLACEMENT_MARKS];
static int32_t       sMarkCount;

static inline bool FrameOk(int f) { return f > 0 && f < gAnimFrameCount; }

// A frame's sprite at a world pixel position, with its anchor taken off.
static void DrawFrameAt(int frame, int x, int y) {
    if (!FrameOk(frame) || gMapPixelWidth <= 0 || gMapPixelHeight <= 0) return;
    int s = gAnimFrames[frame].sprite;
    if (s <= 0 || s >= SPRITE_CAPACITY) return;
    int sx = (x + gMapPixelWidth - gViewPixelX % gMapPixelWidth) % gMapPixelWidth - gSpritePoints[s][0].x;
    int sy = (y + gMapPixelHeight - gViewPixelY % gMapPixelHeight) % gMapPixelHeight - gSpritePoints[s][0].y;
    SpriteDraw(s, sx, sy);
}

int ProjectileDraw(int i) {
    if (i < 1 || i >= PROJECTILES) return 0;
    const Projectile& p = gProjectiles[i];
    if (!p.inUse || !IsCellOnScreen(p.x / 32, p.y / 32)) return 0;
    DrawFrameAt(p.frame, p.x, p.y);
    return 1;
}

void EffectDraw(int i, int layer) {
    if (i < 1 || i >= MAP_EFFECTS) return;
    const MapEffect& e = gMapEffects[i];
    if (!e.inUse || e.layer != layer || !IsCellOnScreen(e.x / 32, e.y / 32)) return;
    DrawFrameAt(e.frame, e.x, e.y);
}

void DrawMapEffects(int layer) {
    int32_t left;
    memcpy(&left, &gMapEffects[0].inUse, sizeof left);
    for (int i = 1; i < MAP_EFFECTS && left > 0; i++) {
        if (!gMapEffects[i].inUse) continue;
        left--;
        EffectDraw(i, layer);
    }
    if (layer != 0) return;
    for (int k = 0; k < sMarkCount; k++)
        if (IsCellOnScreen(sMarks[k].x / 32, sMarks[k].y / 32)) DrawFrameAt(sMarks[k].frame, sMarks[k].x, sMarks[k].y);
}

void DrawProjectiles() {
    int32_t left;
    memcpy(&left, &gProjectiles[0].inUse, sizeof left);
    for (int i = 1; i < PROJECTILES && left > 0; i++) {
        if (!gProjectiles[i].inUse) continue;
        left--;
        ProjectileDraw(i);
    }
}

static int MarkCell(int cx, int cy) {
    cx &= gCellMaskX;
    cy &= gCellMaskY;
    // The same test the placing makes, so no cell shows free where the click is refused
    // (a footprint's other cells, an unexplored cell).
    int blocked = !FootprintCellIsFree(cx, cy, gLocalSide);
    if (sMarkCount < PLACEMENT_MARKS) sMarks[sMarkCount++] = {uint16_t(cx * 32), uint16_t(cy * 32), gPlacementMarkers[blocked ? 0 : 1]};
    return blocked;
}

int MarkBuildingPlacement(int x, int y, int type) {
    sMarkCount = 0;
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return 0;
    const BuildingType& bt = gBuildingTypes[type];
    int blocked = 0;
    for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++)
            if (bt.footprint[i][j]) blocked |= MarkCell(x + i, y + j);
    if (bt.typeClass == 13 || bt.typeClass == 33) blocked |= MarkCell(x + bt.dockExitX, y + bt.dockExitY);
    return blocked;
}

void PlacementMarksClear() { sMarkCount = 0; }
int  PlacementMarkCount() { return sMarkCount; }
