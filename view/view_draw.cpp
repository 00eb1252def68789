// The game view's frame: terrain, the map objects cell by cell (buildings, ground units,
// decorations, air shadows and air units) with the hover pick, the selection marks and the
// drag rectangle.
#include "view/view.h"
#include "defs/anims.h"
#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/units.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "world/geom.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/session.h"
#include "world/setup.h"
#include <cstring>

// Draws one frame of the game view from the ground up and, while doing so, finds which objects lie
// under the mouse. DrawGameView walks the cells in and around the view several times: map objects
// first, then air shadows, projectiles and air units, with effects and selection marks between.
// Drawers of buildings and units look at gPickHit after their sprites and pass a hit to
// HoverListAdd, so later list entries were drawn later. The list of the frame before is set aside
// first, because a moving unit may need it to keep its hover.
HoverEntry gHoverList[HOVER_MAX];
int32_t    gHoverCount;
HoverEntry gHoverListPrev[HOVER_MAX];
int32_t    gHoverPrevCount;
// Flips once a frame and seeds gAltFrameNext, which flips again at each alternating air unit
// drawn. With three such units one frame uses the sets 1, 0, 1 and the next 0, 1, 0.
uint8_t    gAltFrameToggle;
uint8_t    gAltFrameNext;
uint8_t    gDragMode;

// Handed to SpriteBlit by address as the bar's colour table; the bar's pixels are all index 0, so
// this one entry is enough.
static uint16_t sBarColour;
// One buffer for all bars: each must be blitted before the next BarSpriteBuild overwrites it.
static uint8_t  sBarSpriteBuffer[1056];

// The masks wrap the cell, so callers may pass one beyond the map's edge. A seenBy bit of any side
// is enough here, unlike the minimap orders, which test the local side's own bit.
static bool CellVisible(int x, int y) { return MapCellAt(x & gCellMaskX, y & gCellMaskY).seenBy != 0; }

static const RleSpriteHeader* SpriteHeader(int n) {
    return reinterpret_cast<const RleSpriteHeader*>(SpriteData(n));
}

// A sprite at view pixels with its anchor taken off.
static void SpriteAtAnchor(int n, int x, int y) {
    if (n < 0 || n >= SPRITE_CAPACITY) return;
    SpriteDraw(n, x - gSpritePoints[n][0].x, y - gSpritePoints[n][0].y);
}

// The same for a world pixel position, the shorter way round the map from the view origin.
static void SpriteAtWorld(int n, int x, int y) {
    if (n < 0 || n >= SPRITE_CAPACITY) return;
    int32_t sx = 0, sy = 0;
    // The anchor comes off before the wrap, so the sprite's corner is what gets measured: near the
    // map's left edge it may lie across the seam.
    MapWrapDeltaPixels(gViewPixelX, gViewPixelY, x - gSpritePoints[n][0].x, y - gSpritePoints[n][0].y, &sx, &sy);
    SpriteDraw(n, sx, sy);
}

// Type 0 and types beyond the table give class 0, which counts as ground since air starts at 15.
static int UnitClass(const Unit& u) {
    return u.type > 0 && u.type < MAX_UNIT_TYPES ? gUnitTypes[u.type].typeClass : 0;
}

// The pick is begun anew before any test, so that even a refused entry leaves no old hit behind
// for the next object.
void HoverListAdd(uint16_t owner, int32_t index) {
    MousePickBegin();
    int side = owner & 0x0F;
    if (!SideValid(side) || !SlotValid(index) || gHoverCount >= HOVER_MAX) return;
    // The owner's low four bits are the side, the high ones the kind: 0x80 or 0x20 looks in the
    // units, anything else in the buildings. Objects without hit points are not listed.
    double hp = (owner & 0xA0) ? gUnits[side][index].hitPoints : gBuildings[side][index].hitPoints;
    if (hp <= 0) return;
    gHoverList[gHoverCount++] = {owner, index};
}

// ---- Health bar ----

void BarSpriteBuild(int frame, int rows, int percent, uint16_t colour) {
    const RleSpriteHeader* h = SpriteHeader(frame);
    int w = int(h->frameWidth) - 2;
    if (w <= 0 || rows <= 0) return;
    if (percent > 100) percent = 100;
    sBarColour = colour;
    // A frame 34 wide gives a bar of 32, so 50 percent fills 16 pixels. One percent would round to
    // 0 and is raised to 1, so a living unit always shows something.
    int fill = w * percent / 100;
    if (fill <= 0) fill = 1;
    uint8_t* p = sBarSpriteBuffer;
    uint8_t* end = sBarSpriteBuffer + sizeof sBarSpriteBuffer;
    RleSpriteHeader hdr = {uint16_t(w), uint16_t(rows), 0, 0, uint16_t(w), uint16_t(rows), 0};
    memcpy(p, &hdr, sizeof hdr);
    p += sizeof hdr;
    for (int r = 0; r < rows; r++) {
        if (end - p < 2) break;
        *p++ = 1;
        // The test leaves room for a run byte, 31 pixels and the two closing bytes, so a wide bar
        // is cut short and never runs past the buffer.
        for (int left = fill; left > 0 && end - p > 33;) {
            // Runs hold at most 31 pixels: a fill of 40 becomes 63 with 31 zeros, then 41 with 9
            // zeros.
            int n = left > 31 ? 31 : left;
            *p++ = uint8_t(32 + n);
            memset(p, 0, size_t(n));
            p += n;
            left -= n;
        }
        *p++ = 254;
    }
    if (p < end) *p++ = 255;
}

void DrawSpriteWithBar(int frame, int x, int y, int percent, uint16_t colour) {
    // The three bar rows end one row above the frame's last: for a frame 40 high they are rows 36
    // to 38. The bar is drawn before the frame, so the frame's own pixels lie over it.
    int h = SpriteHeader(frame)->frameHeight;
    if (percent > 0) {
        BarSpriteBuild(frame, 3, percent, colour);
        // The bar is no numbered sprite, so it goes straight to the blitter and has to bring the
        // view's clipping itself.
        BlitClip clip = {gViewWidth, gViewHeight, gClipTop, gClipBottom};
        if (gBackBuffer)
            SpriteBlit(sBarSpriteBuffer, sBarSpriteBuffer + sizeof sBarSpriteBuffer, &sBarColour, x,
                       y + h - 4, gBackBuffer, gBackBufferPitch, &clip);
    }
    SpriteDraw(frame, x, y);
}

// ---- Selection marks ----

// World pixel where a unit is drawn: air units along their track and lifted by the altitude,
// ground units behind the cell centre by the steps still to go.
static void UnitDrawPoint(const Unit& u, int* x, int* y) {
    if (UnitClass(u) >= 15) {
        int row = u.stepRow < STEP_ROWS ? u.stepRow : 0;
        int step = u.step >= 0 && u.step < STEP_SUBSTEPS ? u.step : 0;
        *x = u.cellX * 32 + gStepTable[row][step].x;
        *y = u.cellY * 32 + gStepTable[row][step].y - u.altitude;
        return;
    }
    int f = u.facing <= 24 ? u.facing : 0;
    // At step 31 the unit stands on the centre of its cell; at step 0 it is still 31 offsets
    // behind it.
    int s = 31 - u.step;
    *x = u.cellX * 32 + gFacingBackOffsets[f].dx * s + 16;
    *y = u.cellY * 32 + gFacingBackOffsets[f].dy * s + 16;
}

static void DrawUnitMark(int side, int slot, int pass, uint16_t colour, bool mark) {
    const Unit& u = gUnits[side][slot];
    if (!u.type || u.type >= MAX_UNIT_TYPES) return;
    const UnitType& t = gUnitTypes[u.type];
    bool air = t.typeClass >= 15;
    // Pass 1 takes ground units and every other pass air units, so the marks of ground units end
    // up under the map objects and those of air units above them.
    if ((pass == 1) == air) return;
    // No mark for an air unit between the ground and altitude 48; at altitude 0 it has one.
    if (air && u.altitude < 48 && u.altitude > 0) return;
    int x, y;
    UnitDrawPoint(u, &x, &y);
    // The draw point can be negative or past the edge, for instance through the altitude, so it is
    // masked before it becomes a cell.
    if (!CellVisible((x & gPixelMaskX) / 32, (y & gPixelMaskY) / 32)) return;
    if (mark) SpriteAtWorld(colour == 0xF800 ? t.overlayA : t.overlayB, x, y);
    if (!(gSetup.flags & 1)) return;
    int frame = colour == 0xF800 ? t.frameSprite : t.frame2Sprite;
    if (frame <= 0 || frame >= SPRITE_CAPACITY) return;
    int32_t sx = 0, sy = 0;
    MapWrapDeltaPixels(gViewPixelX, gViewPixelY, x - gSpritePoints[frame][0].x, y - gSpritePoints[frame][0].y, &sx, &sy);
    // A type without maximum hit points gives 0, which draws the frame without a bar.
    int percent = t.maxHitPoints > 0 ? int(u.hitPoints * 100 / t.maxHitPoints) : 0;
    DrawSpriteWithBar(frame, sx, sy + 16, percent, colour);
}

void DrawUnitOverlays(uint8_t pass) {
    if (!SideValid(gLocalSide)) return;
    const ControlGroup& g = gControlGroups[0];
    int n = g.count < GROUP_MAX ? g.count : GROUP_MAX;
    for (int i = 0; i < n; i++)
        if (SlotValid(g.members[i])) DrawUnitMark(gLocalSide, g.members[i], pass, 0xF800, true);
    // Slot 0 means no focus, and the 0xA0 test lets only units through: a focused building gets no
    // mark here.
    if (gFocusObject.slot && (gFocusObject.owner & 0xA0) && SlotValid(gFocusObject.slot))
        DrawUnitMark(gFocusObject.owner & 0x0F, gFocusObject.slot, pass, 0x07E0, true);
}

// ---- Objects of one cell ----

static void DrawGroundUnit(int side, int slot, int cx, int cy) {
    const Unit& u = gUnits[side][slot];
    if (!u.type || u.type >= MAX_UNIT_TYPES) return;
    const UnitType& t = gUnitTypes[u.type];
    // Facings count from 1 and frames from 0; a facing outside 1 to 24 is drawn as the first.
    int f = u.facing >= 1 && u.facing <= 24 ? u.facing : 1;
    int frame = f - 1;
    // These classes have a walk cycle: three facings share a row of gWalkFrames, so 1 to 3 use row
    // 0 and 22 to 24 row 7.
    if ((t.typeClass == 11 || t.typeClass == 12) && u.step >= 0 && u.step < STEP_SUBSTEPS)
        frame = gWalkFrames[(f - 1) / 3][u.step];
    int body = t.sprite + frame;
    SpriteAtAnchor(body, cx, cy);
}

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
    // The masked difference stays right across the seam: on a map 128 cells wide, cell 1 of a
    // building at 126 is column 3.
    int ox = (cellX - b.cellX) & gCellMaskX, oy = (cellY - b.cellY) & gCellMaskY;
    if (ox >= 10 || oy >= 10) return;
    int vr = gViewHeight / 32;
    if (!BuildingAnyCellVisible(uint16_t(side), uint16_t(slot))) return;
    // This runs for each cell the building occupies, and the layer tables decide which of them
    // draw. A column layer of 2 passes only for dx up to 1, near the left edge; a row layer of 2
    // with 15 rows only from dy 13 on. Negative entries never pass.
    if (int8_t(t.columnLayer[ox][oy]) < dx + 1 || int8_t(t.rowLayer[ox][oy]) < vr - dy) return;
    // Taking ox and oy off again gives the same place whichever cell does the drawing.
    int bx = dx * 32 - ox * 32 + t.spriteOriginX;
    int by = dy * 32 - oy * 32 + t.spriteOriginY;
    int layers = t.spriteQuantity ? t.spriteQuantity : 1;
    for (int i = 0; i < layers && i < 12; i++) {
        int k = b.cycleFrames[i];
        if (k > 0 && k < MAX_ANIM_FRAMES) SpriteDraw(gAnimFrames[k].sprite, bx, by);
    }
    if (gPickHit) HoverListAdd(uint16_t(side | 0x40), slot);
}

void DrawCellObjects(int dx, int dy) {
    int x = (gViewCellX + dx) & gCellMaskX, y = (gViewCellY + dy) & gCellMaskY;
    const MapCell& c = MapCellAt(x, y);
    if (!c.occupant) return;
    int kind = c.occupantKind & 0xF0, side = c.occupantKind & 0x0F;
    if (kind == OCCUPANT_UNIT) {
        if (!c.seenBy || !SideValid(side) || !SlotValid(c.occupant)) return;
        const Unit& u = gUnits[side][c.occupant];
        int f = u.facing <= 24 ? u.facing : 0;
        int s = 31 - u.step;
        DrawGroundUnit(side, c.occupant, dx * 32 + gFacingBackOffsets[f].dx * s + 16,
                       dy * 32 + gFacingBackOffsets[f].dy * s + 16);
        if (gPickHit) HoverListAdd(uint16_t(side | 0x80), c.occupant);
        MousePickBegin();
    } else if (kind == OCCUPANT_BUILDING) {
        if (SideValid(side) && SlotValid(c.occupant)) DrawBuildingFrom(side, c.occupant, dx, dy, x, y);
        MousePickBegin();
    } else if (kind == OCCUPANT_DECORATION) {
        // Decorations stay on explored ground that nobody sees now, but dimmed; units need a seen
        // cell.
        if (!(c.tile & MAP_TILE_EXPLORED) && !c.seenBy) return;
        // Index 0 ends the chain, and the guard stops a chain that loops back on itself.
        for (int d = c.occupant, guard = 0; d > 0 && d < MAP_DECORATIONS && guard < 64; guard++) {
            const MapDecoration& m = gMapDecorations[d];
            if (m.kind > 0 && m.kind < MAX_TREES) {
                int sprite = gTrees[m.kind].sprite;
                if (c.seenBy) SpriteDraw(sprite, dx * 32 + m.offsetX, dy * 32 + m.offsetY);
                else SpriteDrawDimmed(sprite, dx * 32 + m.offsetX, dy * 32 + m.offsetY);
            }
            d = m.next;
        }
        // A hit on a tree must not count for the next object.
        MousePickBegin();
    }
}

// Air units stand in the cell's chain of object ids.
template <typename Fn> static void ForAirChain(int dx, int dy, Fn fn) {
    const MapCell& c = MapCellAt((gViewCellX + dx) & gCellMaskX, (gViewCellY + dy) & gCellMaskY);
    uint16_t id = c.unitHead;
    for (int guard = 0; id && guard < 800; guard++) {
        int side = ObjectIdSide(id), slot = ObjectIdSlot(id);
        if (!SideValid(side) || !SlotValid(slot)) return;
        fn(side, slot);
        // The link is read after the call, so fn must leave the unit in its chain.
        id = gUnits[side][slot].link;
    }
}

void DrawAirShadow(uint16_t side, uint16_t slot) {
    const Unit& u = gUnits[side][slot];
    if (!u.type || u.type >= MAX_UNIT_TYPES || u.state == 21 || u.state == 22) return;
    const UnitType& t = gUnitTypes[u.type];
    int row = u.stepRow < STEP_ROWS ? u.stepRow : 0;
    int step = u.step >= 0 && u.step < STEP_SUBSTEPS ? u.step : 0;
    // Height shows as a shift to the right: at altitude 50 the shadow lies 45 pixels aside.
    // Visibility is then tested where the shadow falls, not where the unit is.
    int x = (u.cellX * 32 + gStepTable[row][step].x + int(u.altitude * 0.9)) & gPixelMaskX;
    int y = u.cellY * 32 + gStepTable[row][step].y;
    if (!CellVisible(x / 32, (y & gPixelMaskY) / 32)) return;
    int cls = t.typeClass;
    int f = cls >= 19 && cls <= 22 ? 0 : (u.facing >= 1 ? u.facing - 1 : 0);
    SpriteAtWorld(t.shadowSprite + f, x + 1, y + 1);
}

// Returns 1 only when the unit was drawn, so that DrawCellAirUnits does not read a pick for a unit
// it skipped.
int DrawUnit(uint16_t side, uint16_t slot, uint8_t alternate) {
    const Unit& u = gUnits[side][slot];
    if (!u.type || u.type >= MAX_UNIT_TYPES) return 0;
    const UnitType& t = gUnitTypes[u.type];
    int row = u.stepRow < STEP_ROWS ? u.stepRow : 0;
    int step = u.step >= 0 && u.step < STEP_SUBSTEPS ? u.step : 0;
    int x = u.cellX * 32 + gStepTable[row][step].x;
    int y = (u.cellY * 32 + gStepTable[row][step].y - u.altitude) & gPixelMaskY;
    if (!CellVisible((x & gPixelMaskX) / 32, y / 32)) return 0;
    int cls = t.typeClass;
    int f = cls >= 19 && cls <= 22 ? 0 : (u.facing >= 1 ? u.facing - 1 : 0);
    int a = 0;
    if (alternate && t.spriteType == 1) {
        a = gAltFrameNext;
        gAltFrameNext ^= 1;
    }
    // The second set of a type with alternating sprites starts 24 frames after the first, one
    // frame per facing.
    SpriteAtWorld(t.sprite + f + 24 * a, x, y);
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

// ---- Drag rectangle ----

void DrawDragRectangle() {
    int W = gMapPixelWidth, H = gMapPixelHeight;
    if (W <= 0 || H <= 0) return;
    int ax = gViewMouseState.pressX, ay = gViewMouseState.pressY;
    int mx = gViewMouseState.x, my = gViewMouseState.y;
    int a = ((mx - ax) % W + W) % W, b = ((ax - mx) % W + W) % W;
    // The shorter way round decides which end is left. On a map 4096 wide, a press at 4090 and the
    // mouse at 10 give a = 16 and b = 4080, so the press is the left side.
    int left = a > b ? mx : ax, right = a > b ? ax : mx;
    a = ((my - ay) % H + H) % H;
    b = ((ay - my) % H + H) % H;
    int top = a > b ? my : ay, bottom = a > b ? ay : my;
    int32_t l, t, r, btm;
    MapWrapDeltaPixels(gViewPixelX, gViewPixelY, left, top, &l, &t);
    MapWrapDeltaPixels(gViewPixelX, gViewPixelY, right, bottom, &r, &btm);
    // The two corners are wrapped separately, so a far corner that landed before the near one is
    // moved on by a whole map.
    if (r < l) r += W;
    if (btm < t) btm += H;
    // Sides outside the screen are held one pixel beyond it, where their lines do not show.
    auto clampX = [](int v) { return v < -1 ? -1 : v > gScreenWidth ? gScreenWidth : v; };
    auto clampY = [](int v) { return v < -1 ? -1 : v > gScreenHeight ? gScreenHeight : v; };
    SelectionBoxSet(clampX(l), clampY(t), clampX(r), clampY(btm), 0xFFFF);
}

// ---- The frame ----

void DrawGameView() {
    memcpy(gHoverListPrev, gHoverList, sizeof gHoverList);
    gHoverPrevCount = gHoverCount;
    gHoverCount = 0;
    TerrainDrawView();
    int vc = gViewWidth / 32, vr = gViewHeight / 32;
    if (gMapWidth > 0 && gMapHeight > 0) {
        DrawMapEffects(0);
        DrawUnitOverlays(1);
        MousePickBegin();
        for (int dy = -1; dy <= vr; dy++)
            for (int dx = vc + 1; dx >= -1; dx--) DrawCellObjects(dx, dy);
        for (int dy = -3; dy <= vr + 4; dy++)
            for (int dx = vc + 5; dx >= -2; dx--) DrawCellAirShadows(dx, dy);
        DrawProjectiles();
        DrawMapEffects(1);
        DrawUnitOverlays(2);
        gAltFrameToggle ^= 1;
        gAltFrameNext = gAltFrameToggle;
        // Shadows, projectiles and marks were drawn since the last begin; none of them may count
        // as a hit on the first air unit.
        MousePickBegin();
        // Air units are drawn above their cell, so rows below the view are walked too.
        for (int dy = -3; dy <= vr + 4; dy++)
            for (int dx = vc + 2; dx >= -2; dx--) DrawCellAirUnits(dx, dy);
        DrawMapEffects(2);
        if ((gViewMouseState.buttons & 1) && gDragMode == 2 && !gOptionSlots[12] &&
            (gViewMouseState.pressX != gViewMouseState.x || gViewMouseState.pressY != gViewMouseState.y))
            DrawDragRectangle();
        // A moving unit keeps its hover for the frames in which none of its pixels is under
        // the mouse.
        if (gHoverCount == 0)
            for (int i = 0; i < gHoverPrevCount; i++) {
                const HoverEntry& e = gHoverListPrev[i];
                if (!(e.owner & 0xA0)) continue;
                int ux, uy;
                UnitPixelPosition(uint16_t(e.owner & 0x0F), uint16_t(e.index), &ux, &uy);
                int32_t ddx, ddy;
                MapWrapDeltaPixels(ux, uy, gViewMouseState.x, gViewMouseState.y, &ddx, &ddy);
                // The two distances are added: 25 and 14 keep the hover, 20 and 20 lose it. The
                // first unit that fits is the only one kept.
                if ((ddx < 0 ? -ddx : ddx) + (ddy < 0 ? -ddy : ddy) < 40) {
                    gHoverList[0] = e;
                    gHoverCount = 1;
                    break;
                }
            }
    }
    ScreenZoomApply();
}

void DrawAndPresentGameView() {
    DrawGameView();
    ScreenPresent();
}

