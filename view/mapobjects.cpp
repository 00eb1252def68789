// What the view draws at a cell: the building drawn from the one footprint cell its
// draw-limit layers choose, the ground unit with its turret, animation overlay and side-colour
// marker, the decorations, and the cell's air chain (shadows, then the units).
#include "view/view.h"
#include "ai/ai.h"
#include "defs/anims.h"
#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/units.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "objects/docking.h"
#include "objects/squads.h"
#include "objects/tables.h"
#include "world/geom.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/session.h"

int32_t gShowSideColours;

static void DrawUnitOnPlatform(uint16_t side, uint16_t slot, uint8_t alternate);

// The squad members' walk counters: the view's own, one byte per member record, advanced per
// drawn frame while the member walks (the simulation's records stay as the steps left them).
static uint8_t sSquadWalk[8][SQUAD_RECORDS];

static bool CellVisible(int x, int y) { return MapCellAt(x & gCellMaskX, y & gCellMaskY).seenBy != 0; }
static bool SpriteOk(int n) { return n > 0 && n < SPRITE_CAPACITY; }
static int FrameSprite(int32_t frame) { return frame > 0 && frame < gAnimFrameCount ? gAnimFrames[frame].sprite : 0; }

// A sprite at view pixels with its anchor taken off.
static void SpriteAtAnchor(int n, int x, int y) {
    if (!SpriteOk(n)) return;
    SpriteDraw(n, x - gSpritePoints[n][0].x, y - gSpritePoints[n][0].y);
}

// The same for a world pixel position, the shorter way round the map from the view origin.
static void SpriteAtWorld(int n, int x, int y) {
    if (!SpriteOk(n)) return;
    int32_t sx = 0, sy = 0;
    MapWrapDeltaPixels(gViewPixelX, gViewPixelY, x - gSpritePoints[n][0].x, y - gSpritePoints[n][0].y, &sx, &sy);
    SpriteDraw(n, sx, sy);
}

static int SideMarker(int side) { return SideValid(side) ? gPlayers[side].colourSprite : 0; }

// ---- Ground units ----

static void DrawGroundUnit(int side, int slot, int cx, int cy) {
    const Unit& u = gUnits[side][slot];
    const UnitType& t = gUnitTypes[u.type];
    int f = u.facing >= 1 && u.facing <= 24 ? u.facing : 1;
    int frame = f - 1;
    // Walk frames exist for the eight compass codes; any other facing stands.
    if ((t.typeClass == 11 || t.typeClass == 12) && (f - 1) % 3 == 0 && u.step >= 0 && u.step < STEP_SUBSTEPS)
        frame = gWalkFrames[(f - 1) / 3][u.step];
    int body = t.sprite + frame;
    SpriteAtAnchor(body, cx, cy);
    if (t.independent && SpriteOk(body)) {
        int w = u.wantedFacing >= 1 && u.wantedFacing <= 24 ? u.wantedFacing : f;
        int turret = t.sprite + w + 23;
        if (SpriteOk(turret)) {
            // The turret sits on the body's mount point.
            int bx = cx - gSpritePoints[body][0].x, by = cy - gSpritePoints[body][0].y;
            SpriteDraw(turret, bx + gSpritePoints[body][3].x - gSpritePoints[turret][0].x,
                       by + gSpritePoints[body][3].y - gSpritePoints[turret][0].y);
        }
    }
}

static void DrawGroundOccupant(int side, int slot, int dx, int dy) {
    const Unit& u = gUnits[side][slot];
    if (!u.type || u.type >= MAX_UNIT_TYPES) return;
    const UnitType& t = gUnitTypes[u.type];
    int f = u.facing <= 24 ? u.facing : 0;
    int s = 31 - u.step;
    int cx = dx * 32 + gFacingBackOffsets[f].dx * s + 16, cy = dy * 32 + gFacingBackOffsets[f].dy * s + 16;
    if (t.squadSize > 0) {
        // Member by member along the chain; a link outside the table or a cycle ends it.
        int step = u.step >= 0 && u.step < STEP_SUBSTEPS ? u.step : 31;
        for (int m = u.link, guard = 0; m >= 1 && m < SQUAD_RECORDS && guard < SQUAD_RECORDS; guard++) {
            const SquadMember& sm = gSquadMembers[side][m];
            int frame = ((sSquadWalk[side][m] + step) / 2) % 8 + ((sm.facing % 24) / 3) * 8;
            if (sm.walkLength != 0) sSquadWalk[side][m]++;
            int sprite = t.sprite + frame;
            if (SpriteOk(sprite))
                SpriteAtAnchor(sprite, cx - 16 + int8_t(sm.posX), cy - 16 + int8_t(sm.posY));
            m = sm.next;
        }
    } else {
        DrawGroundUnit(side, slot, cx, cy);
    }
    if (gPickHit) HoverListAdd(uint16_t(side | 0x80), slot);
    if (u.animActive && t.vehicleFlag) SpriteAtAnchor(FrameSprite(u.animFrame), cx, cy);
    if (gShowSideColours) SpriteAtAnchor(SideMarker(side), cx, cy);
    MousePickBegin();
}

// ---- Buildings ----

static void DrawBuildingDockUnit(int side, int building);

int BuildingAnyCellVisible(uint16_t side, uint16_t slot) {
    if (!SideValid(side) || !SlotValid(slot)) return 0;
    const Building& b = gBuildings[side][slot];
    if (!b.type || b.type >= MAX_BUILDING_TYPES) return 0;
    const BuildingType& t = gBuildingTypes[b.type];
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 5; j++)
            if (t.footprint[i][j] && CellVisible(b.cellX + i, b.cellY + j)) return 1;
    return 0;
}

static void DrawBuildingFrom(int side, int slot, int dx, int dy, int cellX, int cellY) {
    const Building& b = gBuildings[side][slot];
    if (!b.type || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[b.type];
    int ox = (cellX - b.cellX) & gCellMaskX, oy = (cellY - b.cellY) & gCellMaskY;
    if (ox >= 10 || oy >= 10) return;
    int vr = gViewHeight / 32;
    if (!BuildingAnyCellVisible(uint16_t(side), uint16_t(slot))) return;
    if (int8_t(t.columnLayer[ox][oy]) < dx + 1 || int8_t(t.rowLayer[ox][oy]) < vr - dy) return;
    int cornerX = dx * 32 - ox * 32, cornerY = dy * 32 - oy * 32;
    int bx = cornerX + t.spriteOriginX, by = cornerY + t.spriteOriginY;
    int layers = t.spriteQuantity < 12 ? t.spriteQuantity : 12;
    for (int i = 0; i < layers; i++) {
        int k = b.cycleFrames[i];
        if (k > 0) {
            int s = FrameSprite(k);
            if (SpriteOk(s)) SpriteDraw(s, bx, by);
        } else if (k < 0) {
            DrawBuildingDockUnit(side, slot);   // the dock's unit shows between the layers
        }
    }
    if (gPickHit) HoverListAdd(uint16_t(side | 0x40), slot);
    if (b.damageMarks) {
        int n = t.overlayCount < 4 ? t.overlayCount : 4;
        for (int i = 0; i < n; i++) {
            if (b.damageLevels[i] <= 0) continue;
            int s = FrameSprite(b.damageFrames[i]);
            if (SpriteOk(s)) SpriteDraw(s, cornerX + t.overlayPoints[i].x, cornerY + t.overlayPoints[i].y);
        }
    }
    MousePickBegin();
}

void DrawCellObjects(int dx, int dy) {
    int x = (gViewCellX + dx) & gCellMaskX, y = (gViewCellY + dy) & gCellMaskY;
    const MapCell& c = MapCellAt(x, y);
    if (!c.occupant) return;
    int kind = c.occupantKind & 0xF0, side = c.occupantKind & 0x0F;
    if (kind == OCCUPANT_UNIT) {
        if (!c.seenBy || !SideValid(side) || !SlotValid(c.occupant)) return;
        DrawGroundOccupant(side, c.occupant, dx, dy);
    } else if (kind == OCCUPANT_BUILDING) {
        if (SideValid(side) && SlotValid(c.occupant)) DrawBuildingFrom(side, c.occupant, dx, dy, x, y);
        MousePickBegin();
    } else if (kind == OCCUPANT_DECORATION) {
        if (!(c.tile & MAP_TILE_EXPLORED)) return;
        for (int d = c.occupant, guard = 0; d > 0 && d < MAP_DECORATIONS && guard < MAP_DECORATIONS; guard++) {
            const MapDecoration& m = gMapDecorations[d];
            if (m.kind > 0 && m.kind < MAX_TREES) {
                int sprite = gTrees[m.kind].sprite;
                if (!SpriteOk(sprite)) {
                } else if (c.seenBy) {
                    SpriteDraw(sprite, dx * 32 + m.offsetX, dy * 32 + m.offsetY);
                } else {
                    SpriteDrawDimmed(sprite, dx * 32 + m.offsetX, dy * 32 + m.offsetY);
                }
            }
            d = m.next;
        }
        MousePickBegin();
    }
}

// ---- Air units ----

// The cell's chain of object ids; a side or slot out of range ends it, and so does a cycle.
template <typename Fn> static void ForAirChain(int dx, int dy, Fn fn) {
    const MapCell& c = MapCellAt((gViewCellX + dx) & gCellMaskX, (gViewCellY + dy) & gCellMaskY);
    uint16_t id = c.unitHead;
    for (int guard = 0; id && guard < SIDES * SIDE_SLOTS; guard++) {
        int side = ObjectIdSide(id), slot = ObjectIdSlot(id);
        if (!SideValid(side) || !SlotValid(slot)) return;
        fn(side, slot);
        id = gUnits[side][slot].link;
    }
}

static void AirPoint(const Unit& u, int* x, int* y) {
    int row = u.stepRow < STEP_ROWS ? u.stepRow : 0;
    int step = u.step >= 0 && u.step < STEP_SUBSTEPS ? u.step : 0;
    *x = u.cellX * 32 + gStepTable[row][step].x;
    *y = u.cellY * 32 + gStepTable[row][step].y;
}

static int AirFacingFrame(const Unit& u, int cls) {
    if (cls >= 19 && cls <= 22) return 0;
    return u.facing >= 1 && u.facing <= 24 ? u.facing - 1 : 0;
}

// The drift of a builder coming down onto its site (state 23) or of a unit climbing from its
// building (124) toward the building type's place for the unit's row, growing as the unit
// nears the ground. The type's places at step 0 serve the descent, those at step 31 the climb.
static void AirDockDrift(const Unit& u, const UnitType& t, int* ox, int* oy) {
    *ox = *oy = 0;
    if ((u.state != 23 && u.state != 124) || t.airHeight <= 0) return;
    int b = t.equivalentBuilding;
    if (b <= 0 || b >= MAX_BUILDING_TYPES || u.stepRow >= 8) return;
    const BuildingType& bt = gBuildingTypes[b];
    double q = double(t.airHeight - u.altitude) / t.airHeight;
    if (!(q >= 0.0)) q = 0.0;   // an altitude out of its range (a damaged save) drifts no further
    if (q > 1.0) q = 1.0;
    int k = u.state == 23 ? 0 : 2;
    *ox = int(bt.slotPoints[k][u.stepRow] * q);
    *oy = int(bt.slotPoints[k + 1][u.stepRow] * q);
}

void DrawAirShadow(uint16_t side, uint16_t slot) {
    const Unit& u = gUnits[side][slot];
    if (!u.type || u.type >= MAX_UNIT_TYPES || u.state == 21 || u.state == 22) return;
    const UnitType& t = gUnitTypes[u.type];
    int x, y;
    AirPoint(u, &x, &y);
    x = (x + int(u.altitude * 0.9)) & gPixelMaskX;
    if (!CellVisible(x / 32, (y & gPixelMaskY) / 32)) return;
    int ox, oy;
    AirDockDrift(u, t, &ox, &oy);
    SpriteAtWorld(t.shadowSprite + AirFacingFrame(u, t.typeClass), x + ox + 1, y + oy + 1);
}

// The dock record a unit names, or null.
static const DockSlot* UnitDock(int side, const Unit& u) {
    if (u.dock < 1 || u.dock >= DOCK_RECORDS) return nullptr;
    const DockSlot& d = gDockSlots[side][u.dock];
    return SlotValid(d.building) ? &d : nullptr;
}

static int AlternateSet(const UnitType& t, uint8_t alternate) {
    if (!alternate || t.spriteType != 1) return 0;
    int a = gAltFrameNext;
    gAltFrameNext ^= 1;
    return a;
}

int DrawDockedAirUnit(uint16_t side, uint16_t slot, uint8_t alternate) {
    const Unit& u = gUnits[side][slot];
    if (!u.type || u.type >= MAX_UNIT_TYPES) return 0;
    const UnitType& t = gUnitTypes[u.type];
    int a = AlternateSet(t, alternate);
    double q = 1.0;
    if ((u.state == 21 || u.state == 22) && t.airHeight > 0) q = double(t.airHeight - u.altitude) / t.airHeight;
    if (!(q >= 0.0)) q = 0.0;   // as in the drift: a damaged altitude goes no further
    if (q > 1.0) q = 1.0;
    int ox = 0, oy = 0;
    if (const DockSlot* d = UnitDock(side, u)) {
        const Building& b = gBuildings[side][d->building];
        if (b.type > 0 && b.type < MAX_BUILDING_TYPES) {
            ox = int(gBuildingTypes[b.type].dockDrawX * q);
            oy = int(gBuildingTypes[b.type].dockDrawY * q);
        }
    }
    int x, y;
    AirPoint(u, &x, &y);
    int lift = int(u.altitude * 0.9);
    int f = u.facing >= 1 && u.facing <= 24 ? u.facing - 1 : 0;
    int sx = (x + lift + ox + 1) & gPixelMaskX, sy = y + oy + 1;
    if (CellVisible(sx / 32, (sy & gPixelMaskY) / 32)) SpriteAtWorld(t.shadowSprite + f, sx + 1, sy + 1);
    int bx = (sx - lift + 1) & gPixelMaskX, by = (sy - u.altitude + 1) & gPixelMaskY;
    if (!CellVisible(bx / 32, by / 32)) return 0;
    SpriteAtWorld(t.sprite + f + 24 * a, bx, by);
    return 1;
}

// The unit held in a building's dock, drawn between the building's layers.
static void DrawBuildingDockUnit(int side, int building) {
    const Building& b = gBuildings[side][building];
    if (b.subSlot < 1 || b.subSlot >= DOCK_RECORDS) return;
    const DockSlot& d = gDockSlots[side][b.subSlot];
    if (d.building != building || d.unitCount < 1) return;
    int slot = d.units[0];
    if (!SlotValid(slot)) return;
    const Unit& u = gUnits[side][slot];
    if (!u.type || u.type >= MAX_UNIT_TYPES || u.state == 21 || u.state == 22) return;
    const UnitType& t = gUnitTypes[u.type];
    // A platform shows its unit only while the door phase lets it be seen: waiting to leave
    // while the platform opens, or parked while it stands open or closes.
    if (b.type > 0 && b.type < MAX_BUILDING_TYPES && gBuildingTypes[b.type].typeClass == 30) {
        if ((u.state == 40 && b.animSet == 3) || (u.state == 43 && (b.animSet == 2 || b.animSet == 4)))
            DrawUnitOnPlatform(uint16_t(side), uint16_t(slot), 0);
        return;
    }
    if (t.typeClass >= 15) {
        DrawDockedAirUnit(uint16_t(side), uint16_t(slot), 0);
        return;
    }
    int f = u.facing <= 24 ? u.facing : 0;
    int s = 31 - u.step;
    int32_t cx = 0, cy = 0;
    MapWrapDeltaPixels(gViewPixelX, gViewPixelY, d.entryX * 32 + gFacingBackOffsets[f].dx * s + 16,
                       d.entryY * 32 + gFacingBackOffsets[f].dy * s + 16, &cx, &cy);
    DrawGroundUnit(side, slot, cx, cy);
}

// A unit on a platform sits on the point of the platform's second layer, lifted by its altitude.
static void DrawUnitOnPlatform(uint16_t side, uint16_t slot, uint8_t alternate) {
    const Unit& u = gUnits[side][slot];
    if (!u.type || u.type >= MAX_UNIT_TYPES) return;
    const DockSlot* d = UnitDock(side, u);
    if (!d) return;
    const Building& b = gBuildings[side][d->building];
    if (b.type <= 0 || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& bt = gBuildingTypes[b.type];
    const UnitType& t = gUnitTypes[u.type];
    int a = AlternateSet(t, alternate);
    int layer = FrameSprite(b.cycleFrames[1]);
    int ax = SpriteOk(layer) ? gSpritePoints[layer][0].x : 0, ay = SpriteOk(layer) ? gSpritePoints[layer][0].y : 0;
    int px = ((b.cellX * 32 + bt.spriteOriginX + 1 + ax) & gPixelMaskX) - (int(u.altitude * 0.9) + 1);
    int py = ((b.cellY * 32 + bt.spriteOriginY + 1 + ay) & gPixelMaskY) - (u.altitude + 1);
    int f = u.facing >= 1 && u.facing <= 24 ? u.facing - 1 : 0;
    SpriteAtWorld(t.sprite + f + 24 * a, px, py);
}

int DrawUnit(uint16_t side, uint16_t slot, uint8_t alternate) {
    const Unit& u = gUnits[side][slot];
    if (!u.type || u.type >= MAX_UNIT_TYPES) return 0;
    if (u.state == 21 || u.state == 22) return DrawDockedAirUnit(side, slot, 1);
    const UnitType& t = gUnitTypes[u.type];
    int x, y;
    AirPoint(u, &x, &y);
    y = (y - u.altitude) & gPixelMaskY;
    if (!CellVisible((x & gPixelMaskX) / 32, y / 32)) return 0;
    int a = AlternateSet(t, alternate);
    int ox, oy;
    AirDockDrift(u, t, &ox, &oy);
    x += ox;
    y += oy;
    int body = t.sprite + AirFacingFrame(u, t.typeClass) + 24 * a;
    SpriteAtWorld(body, x, y);
    if (SpriteOk(body)) {
        // The computer player's debug hook gets the sprite's screen corner, anchor added back.
        int ax = gSpritePoints[body][0].x, ay = gSpritePoints[body][0].y;
        int32_t sx = 0, sy = 0;
        MapWrapDeltaPixels(gViewPixelX, gViewPixelY, x - ax, y - ay, &sx, &sy);
        AiDebugDrawUnit(side, slot, sx - 16 + ax, sy - 16 + ay);
    }
    if (u.animActive && t.vehicleFlag) SpriteAtWorld(FrameSprite(u.animFrame), x, y);
    if (gShowSideColours) SpriteAtWorld(SideMarker(side), x, y);
    return 1;
}

void DrawCellAirShadows(int dx, int dy) {
    ForAirChain(dx, dy, [](int side, int slot) { DrawAirShadow(uint16_t(side), uint16_t(slot)); });
}

void DrawCellAirUnits(int dx, int dy) {
    ForAirChain(dx, dy, [](int side, int slot) {
        if (DrawUnit(uint16_t(side), uint16_t(slot), 1) && gPickHit) HoverListAdd(uint16_t(side | 0x80), slot);
    });
}
