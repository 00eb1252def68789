// One frame of the map view: terrain, minimap, the map-object passes, projectiles and map
// effects, the selection and focus marks with their bars, the drag rectangle, the placement
// preview, the deposit overlay, the zoom and the message lines; and the hover list.
#include "view/view.h"
#include "view/ai_overlay.h"
#include "view/minimap.h"
#include "defs/anims.h"
#include "defs/buildings.h"
#include "defs/texts.h"
#include "defs/units.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/fonts.h"
#include "engine/input.h"
#include "engine/settings.h"
#include "engine/sprites.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "objects/economy.h"
#include "objects/tables.h"
#include "world/geom.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/session.h"
#include <cstring>

// Draws a frame of the map view back to front and keeps the list of objects under the mouse.
// DrawGameView saves the last hover list and empties the current one, then draws terrain, ground
// marks and objects, air shadows, projectiles, air marks and air units, each pass over the one
// before. HoverListAdd appends to the list, and the saved copy can refill it at the end. Marks and
// bars get their screen position through ScreenOf, relative to the view's corner.
// DrawAndPresentGameView adds the AI overlay and presents the result.
HoverEntry gHoverList[HOVER_MAX];
int32_t    gHoverCount;
HoverEntry gHoverListPrev[HOVER_MAX];
int32_t    gHoverPrevCount;
uint8_t    gAltFrameToggle;
uint8_t    gAltFrameNext;
uint8_t    gDragMode;

// The bar: a run-length sprite in the view's own buffer with a one-entry palette.
static uint16_t sBarColour;
// Holds one bar at a time: each BarSpriteBuild overwrites it, so a bar has to be blitted before
// the next is built. A size of zero means that there is no bar to draw.
static uint8_t  sBarSpriteBuffer[1056];
static int32_t  sBarSpriteSize;

// The mask wraps the coordinates, so callers may pass cells beyond the map's edge.
static bool CellVisible(int x, int y) { return MapCellAt(x & gCellMaskX, y & gCellMaskY).seenBy != 0; }

static const RleSpriteHeader* SpriteHeader(int n) {
    if (n < 0 || n >= SPRITE_CAPACITY) return nullptr;
    return reinterpret_cast<const RleSpriteHeader*>(SpriteData(n));
}

// Sprite 0 in a type's table means no sprite, whereas SpriteHeader accepts 0 as an index.
static bool SpriteOk(int n) { return n > 0 && n < SPRITE_CAPACITY; }

static bool SettingMarkersOn() { return (gSetup.flags & 1) != 0; }

void HoverListAdd(uint16_t owner, int32_t index) {
    MousePickBegin();
    int side = owner & 0x0F;
    if (!SideValid(side) || !SlotValid(index) || gHoverCount >= HOVER_MAX) return;
    // The low four bits of owner are the side; either bit of 0xA0 makes index a unit slot,
    // otherwise it is a building slot. Objects without hit points left are not listed.
    double hp = (owner & 0xA0) ? gUnits[side][index].hitPoints : gBuildings[side][index].hitPoints;
    if (!(hp > 0)) return;
    gHoverList[gHoverCount++] = {owner, index};
}

// ---- Health bar ----

const uint8_t* BarSpriteBytes(int32_t* size) {
    if (size) *size = sBarSpriteSize;
    return sBarSpriteBuffer;
}

void BarSpriteBuild(int frame, int rows, int percent, uint16_t colour) {
    sBarSpriteSize = 0;
    const RleSpriteHeader* h = SpriteHeader(frame);
    if (!h) return;
    int w = int(h->frameWidth) - 2;
    if (w <= 0 || rows <= 0) return;
    // Held to the frame and to what the buffer holds.
    if (percent > 100) percent = 100;
    if (percent < 0) percent = 0;
    // Has to equal the size of RleSpriteHeader, because the row limit below reserves this many
    // bytes for it.
    enum { HEADER = 14 };
    int runs = (w + 30) / 31;
    int perRow = 1 + runs + w + 1;
    // A full row takes a lead byte, one byte per run, the pixels and an end byte. For w = 40 that
    // is 1 + 2 + 40 + 1 = 44, so at most 1041 / 44 = 23 rows fit beside the header and the final
    // 255.
    if (rows > (int(sizeof sBarSpriteBuffer) - HEADER - 1) / perRow) rows = (int(sizeof sBarSpriteBuffer) - HEADER - 1) / perRow;
    sBarColour = colour;
    int fill = w * percent / 100;
    // Keeps at least one pixel: 2 percent of 40 would round down to nothing.
    if (fill <= 0) fill = 1;
    uint8_t* p = sBarSpriteBuffer;
    RleSpriteHeader hdr = {uint16_t(w), uint16_t(rows), 0, 0, uint16_t(w), uint16_t(rows), 0};
    memcpy(p, &hdr, sizeof hdr);
    p += sizeof hdr;
    for (int r = 0; r < rows; r++) {
        *p++ = 1;
        // A run is the byte 32 + n followed by n palette indices, with n at most 31. Forty pixels
        // become 63 with 31 zeros, then 41 with 9 zeros. Index 0 is the palette's single entry,
        // sBarColour. The part beyond fill is not written; 254 ends the row early.
        for (int left = fill; left > 0;) {
            int n = left > 31 ? 31 : left;
            *p++ = uint8_t(32 + n);
            memset(p, 0, size_t(n));
            p += n;
            left -= n;
        }
        *p++ = 254;
    }
    *p++ = 255;
    sBarSpriteSize = int32_t(p - sBarSpriteBuffer);
}

void DrawSpriteWithBar(int frame, int x, int y, int percent, uint16_t colour) {
    const RleSpriteHeader* h = SpriteHeader(frame);
    if (!h) return;
    // The bar goes down first and the frame over it. Its 3 rows start 4 above the frame's bottom,
    // so in a frame 10 high they fill rows 6 to 8 and leave row 9 free. At zero percent only the
    // frame is drawn.
    if (percent > 0) {
        BarSpriteBuild(frame, 3, percent, colour);
        BlitClip clip = {gViewWidth, gViewHeight, gClipTop, gClipBottom};
        if (gBackBuffer && sBarSpriteSize > 0)
            SpriteBlit(sBarSpriteBuffer, sBarSpriteBuffer + sBarSpriteSize, &sBarColour, x, y + h->frameHeight - 4,
                       gBackBuffer, gBackBufferPitch, &clip);
    }
    SpriteDraw(frame, x, y);
}

// ---- Selection and focus marks ----

static void ScreenOf(int wx, int wy, int* sx, int* sy) {
    int32_t x = 0, y = 0;
    MapWrapDeltaPixels(gViewPixelX, gViewPixelY, wx, wy, &x, &y);
    *sx = x;
    *sy = y;
}

static void SpriteAtWorld(int n, int x, int y) {
    if (!SpriteOk(n)) return;
    int sx, sy;
    // Shifts the sprite so that its point 0 falls on the world position: with point (20, 12),
    // world (100, 100) puts the top left corner at (80, 88).
    ScreenOf(x - gSpritePoints[n][0].x, y - gSpritePoints[n][0].y, &sx, &sy);
    SpriteDraw(n, sx, sy);
}

static void UnitDrawPoint(const Unit& u, bool air, int* x, int* y) {
    if (air) {
        // Air units take their place within the cell from the step table, and an invalid row or
        // step falls back to 0. Altitude raises the picture, which can carry y above the map's
        // top, hence the mask on y.
        int row = u.stepRow < STEP_ROWS ? u.stepRow : 0;
        int step = u.step >= 0 && u.step < STEP_SUBSTEPS ? u.step : 0;
        *x = u.cellX * 32 + gStepTable[row][step].x;
        *y = (u.cellY * 32 + gStepTable[row][step].y - u.altitude) & gPixelMaskY;
        return;
    }
    int f = u.facing <= 24 ? u.facing : 0;
    // Counts down to the middle of the cell: at step 31 nothing is added to the centre. With cellX
    // 10, dx -1 and step 11, s is 20 and x is 320 - 20 + 16 = 316.
    int s = 31 - u.step;
    *x = u.cellX * 32 + gFacingBackOffsets[f].dx * s + 16;
    *y = u.cellY * 32 + gFacingBackOffsets[f].dy * s + 16;
}

static int Percent(double hp, double max) {
    // Without a positive maximum the result is -1, and the callers then draw no bar. The limits
    // below keep the conversion to int within range.
    if (!(max > 0)) return -1;
    double p = hp * 100 / max;
    return p > 1e6 ? 1000000 : p < -1e6 ? -1000000 : int(p);
}

// A unit's mark and bar: the selection's red, the focus object's green.
static void DrawUnitMark(int side, int slot, int pass, bool focus) {
    if (!SideValid(side) || !SlotValid(slot)) return;
    const Unit& u = gUnits[side][slot];
    if (!u.type || u.type >= MAX_UNIT_TYPES || IsDockedState(u.state)) return;
    const UnitType& t = gUnitTypes[u.type];
    bool air = t.typeClass >= 15;
    // Classes from 15 up are air units and are marked in pass 2, the rest in the other pass, so a
    // mark lies under or over the ground objects to match its unit.
    if ((pass == 2) != air) return;
    if (air && u.altitude < 48) return;
    int x, y;
    UnitDrawPoint(u, air, &x, &y);
    // Only the focus object is tested for sight, as it may belong to another side. The masks are
    // needed because the draw point can lie past the map's edge.
    if (focus && !CellVisible((x & gPixelMaskX) / 32, (y & gPixelMaskY) / 32)) return;
    SpriteAtWorld(focus ? t.frame2Sprite : t.frameSprite, x, y);
    if (!SettingMarkersOn()) return;
    int f = focus ? t.overlayB : t.overlayA;
    if (!SpriteOk(f)) return;
    int sx, sy;
    ScreenOf(x - gSpritePoints[f][0].x, y - gSpritePoints[f][0].y, &sx, &sy);
    int percent = Percent(u.hitPoints, t.maxHitPoints);
    if (percent >= 0) DrawSpriteWithBar(f, sx, sy + 16, percent, focus ? 0x07E0 : 0xF800);
}

static void DrawBuildingMark(int side, int slot, bool focus) {
    if (!SideValid(side) || !SlotValid(slot)) return;
    const Building& b = gBuildings[side][slot];
    if (!b.type || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[b.type];
    if (focus && !CellVisible(b.cellX, b.cellY)) return;
    int cx, cy;
    ScreenOf(b.cellX * 32, b.cellY * 32, &cx, &cy);
    int mark = focus ? t.frame2Sprite : t.frameSprite;
    if (SpriteOk(mark)) SpriteDraw(mark, cx + t.spriteShiftX, cy + t.spriteShiftY);
    if (!SettingMarkersOn()) return;
    // Despite their names, barOffsetA and barOffsetB are used as sprite numbers. The bar's frame
    // sits below the footprint: a sizeB of 3 puts it 96 pixels under the top of the building's
    // cell.
    int f = focus ? t.barOffsetB : t.barOffsetA;
    int percent = Percent(b.hitPoints, t.maxHitPoints);
    if (SpriteOk(f) && percent >= 0) DrawSpriteWithBar(f, cx, cy + t.sizeB * 32, percent, focus ? 0x07E0 : 0xF800);
}

void DrawUnitOverlays(uint8_t pass) {
    if (SideValid(gLocalSide)) {
        const ControlGroup& g = gControlGroups[0];
        // Group 0 is the current selection. Buildings are marked in pass 1 only, so that the
        // second call does not draw them again.
        int n = g.count < GROUP_MAX ? g.count : GROUP_MAX;
        for (int i = 0; i < n; i++) DrawUnitMark(gLocalSide, g.members[i], pass, false);
        if (pass == 1 && gSelectedBuilding) DrawBuildingMark(gLocalSide, gSelectedBuilding, false);
    }
    if (!gFocusObject.slot) return;
    int side = gFocusObject.owner & 0x0F;
    // Bit 0x40 marks the focus object as a building; without it the slot is a unit's.
    if (gFocusObject.owner & 0x40) {
        if (pass == 1) DrawBuildingMark(side, gFocusObject.slot, true);
    } else {
        DrawUnitMark(side, gFocusObject.slot, pass, true);
    }
}

// ---- Drag rectangle ----

void DrawDragRectangle() {
    int W = gMapPixelWidth, H = gMapPixelHeight;
    if (W <= 0 || H <= 0) return;
    int ax = gViewMouseState.pressX, ay = gViewMouseState.pressY;
    int mx = gViewMouseState.x, my = gViewMouseState.y;
    // The short way over the map's wrap.
    int a = ((mx - ax) % W + W) % W, b = ((ax - mx) % W + W) % W;
    // a is the distance from press to mouse going right, b the one going left, and the shorter
    // decides which end is the left edge. With W = 4096, a press at 4000 and the mouse at 100, a
    // is 196 and b is 3900, so left is 4000 and right is 100.
    int left = a > b ? mx : ax, right = a > b ? ax : mx;
    a = ((my - ay) % H + H) % H;
    b = ((ay - my) % H + H) % H;
    int top = a > b ? my : ay, bottom = a > b ? ay : my;
    int32_t l, t, r, btm;
    MapWrapDeltaPixels(gViewPixelX, gViewPixelY, left, top, &l, &t);
    MapWrapDeltaPixels(gViewPixelX, gViewPixelY, right, bottom, &r, &btm);
    // Each corner is converted on its own, so the right one can come out left of the left one;
    // adding a map width restores the order.
    if (r < l) r += W;
    if (btm < t) btm += H;
    // The limits lie one pixel outside the screen, so an edge that is out of view stays out of
    // view.
    auto clampX = [](int v) { return v < -1 ? -1 : v > gScreenWidth ? gScreenWidth : v; };
    auto clampY = [](int v) { return v < -1 ? -1 : v > gScreenHeight ? gScreenHeight : v; };
    SelectionBoxSet(clampX(l), clampY(t), clampX(r), clampY(btm), 0xFFFF);
}

// ---- Deposits and placement ----

static const DepositBlock& DepositAt(int x, int y) { return gDepositMap[DepositIndex(x & gCellMaskX, y & gCellMaskY)]; }

void DrawDepositOverlay() {
    if (gMapWidth <= 0 || gMapHeight <= 0) return;
    int vc = gViewWidth / 32, vr = gViewHeight / 32;
    for (int r = 0; r < vr; r++)
        for (int c = vc; c >= 0; c--) {
            int x = gViewCellX + c, y = gViewCellY + r;
            if (CellVisible(x, y) && DepositAt(x, y).words[0]) SpriteDraw(43, c * 32, r * 32);
        }
    // Starts four cells early because a block whose label cell lies left of or above the view can
    // still reach into it.
    for (int c = -4; c < vc; c++)
        for (int r = -4; r < vr; r++) {
            int x = (gViewCellX + c) & gCellMaskX, y = (gViewCellY + r) & gCellMaskY;
            const DepositBlock& d = DepositAt(x, y);
            // Picks one cell per 4 by 4 block, so the amounts appear once. Cell (8, 5) stands for
            // columns 8 to 11 and rows 4 to 7, which is why the search for a seen cell starts at y
            // - 1.
            if (!d.words[0] || (x & 3) != 0 || (y & 3) != 1) continue;
            bool seen = false;
            for (int i = 0; i < 4 && !seen; i++)
                for (int j = 0; j < 4 && !seen; j++) seen = CellVisible(x + i, y - 1 + j);
            if (!seen) continue;
            for (int k = 1; k <= 4; k++) {
                TextDrawShadowed(c * 32 + 20, r * 32 + k * 10, GameText(72 + k), 0xFFE0);
                char16_t amount[24];
                U16Format(amount, 24, u":  %d", int(d.words[k]));
                TextDrawShadowed(c * 32 + 75, r * 32 + k * 10, amount, 0xFFE0);
            }
        }
}

static bool IsDockClass(int c) { return c == 7 || c == 8 || c == 13 || c == 27 || c == 28 || c == 33; }

int IsDockCellOfNeighbour(int x, int y) {
    static const int8_t kN[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, -1}, {-1, 1}, {1, -1}};
    x &= gCellMaskX;
    y &= gCellMaskY;
    // Looks only at buildings standing on the eight cells around, so it relies on a dock's exit
    // cell touching the dock's own footprint.
    for (const auto& n : kN) {
        const MapCell& c = MapCellAt(x + n[0], y + n[1]);
        if (!(c.occupantKind & OCCUPANT_BUILDING) || !c.occupant) continue;
        int side = c.occupantKind & 0x0F;
        if (!SideValid(side) || !SlotValid(c.occupant)) continue;
        const Building& b = gBuildings[side][c.occupant];
        if (!b.type || b.type >= MAX_BUILDING_TYPES) continue;
        const BuildingType& t = gBuildingTypes[b.type];
        if (!IsDockClass(t.typeClass)) continue;
        // The dock's cell: where the docked units leave the building.
        if (((b.cellX + t.dockExitX) & gCellMaskX) == x && ((b.cellY + t.dockExitY) & gCellMaskY) == y) return 1;
    }
    return 0;
}

static void PlacementMarker(int x, int y) {
    x &= gCellMaskX;
    y &= gCellMaskY;
    // The placing's own cell test, so a box is green exactly where the click takes the cell
    // (explored ground out of sight too); a neighbour's dock cell is red as well, as a building
    // there shuts the dock.
    bool ok = FootprintCellIsFree(x, y, gLocalSide) && !IsDockCellOfNeighbour(x, y);
    int sx, sy;
    ScreenOf(x * 32, y * 32, &sx, &sy);
    SpriteDraw(ok ? 41 : 40, sx, sy);
}

void DrawPlacementPreview(int x, int y, int type) {
    if (type <= 0 || type >= MAX_BUILDING_TYPES || gMapWidth <= 0) return;
    const BuildingType& t = gBuildingTypes[type];
    for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++)
            if (t.footprint[i][j]) PlacementMarker(x + i, y + j);
    // The new building's own exit cell is marked by the same test, so it shows red when it is
    // blocked.
    if (IsDockClass(t.typeClass)) PlacementMarker(x + t.dockExitX, y + t.dockExitY);
}

static bool IsMineType(int type) {
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return false;
    int c = gBuildingTypes[type].typeClass;
    return c == 2 || c == 22;
}

// ---- The frame ----

static bool sWasPlacing;

// The corner cell the left press places an armed type at for the mouse's cell (cx, cy): the
// mouse's cell itself, for every size. The preview and the input's placing both take it.
void PlacingOrigin(int type, int cx, int cy, int* ox, int* oy) {
    (void)type;
    *ox = cx & gCellMaskX;
    *oy = cy & gCellMaskY;
}

void DrawGameView() {
    // Has to come before the count is cleared, since the fallback at the end of the frame reads
    // this copy.
    memcpy(gHoverListPrev, gHoverList, sizeof gHoverList);
    gHoverPrevCount = gHoverCount;
    gHoverCount = 0;
    TerrainDrawView();
    MinimapViewUpdate();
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
        MousePickBegin();
        // The air passes cover more cells than the ground pass, because altitude lifts a picture
        // up the screen: a unit whose cell is below the view can still show inside it.
        for (int dy = -3; dy <= vr + 4; dy++)
            for (int dx = vc + 2; dx >= -2; dx--) DrawCellAirUnits(dx, dy);
        DrawMapEffects(2);
        if ((gViewMouseState.buttons & 1) && gDragMode == 2 && !gOptionSlots[12] &&
            (gViewMouseState.pressX != gViewMouseState.x || gViewMouseState.pressY != gViewMouseState.y))
            DrawDragRectangle();
        int placing = gOptionSlots[12];
        // Slot 12 holds the building type being placed, and a nonzero slot 13 hides the preview
        // without ending the placing.
        if (placing > 0 && placing < MAX_BUILDING_TYPES && !gOptionSlots[13]) {
            const BuildingType& t = gBuildingTypes[placing];
            if (IsMineType(placing)) DrawDepositOverlay();
            int ox, oy;
            PlacingOrigin(placing, gViewMouseState.x / 32, gViewMouseState.y / 32, &ox, &oy);
            int sx, sy;
            ScreenOf(ox * 32, oy * 32, &sx, &sy);
            int n = t.componentCount < 7 ? t.componentCount : 7;
            for (int i = 0; i < n; i++)
                if (SpriteOk(t.componentSprites[i])) SpriteDraw(t.componentSprites[i], sx + t.spriteOriginX, sy + t.spriteOriginY);
            DrawPlacementPreview(ox, oy, placing);
        }
        // Placing over (cancelled, or placed): its footprint marks go with it.
        if (sWasPlacing && !(placing > 0 && placing < MAX_BUILDING_TYPES)) PlacementMarksClear();
        // Remembered so that the marks are cleared once, in the first frame after placing ends.
        // Slot 13 is left out, so hiding the preview does not clear them.
        sWasPlacing = placing > 0 && placing < MAX_BUILDING_TYPES;
        if (gSelectedBuilding && SideValid(gLocalSide) && SlotValid(gSelectedBuilding) &&
            IsMineType(gBuildings[gLocalSide][gSelectedBuilding].type))
            DrawDepositOverlay();
        // A moving unit keeps its hover for the frames in which none of its pixels is under
        // the mouse.
        if (gHoverCount == 0)
            for (int i = 0; i < gHoverPrevCount && i < HOVER_MAX; i++) {
                const HoverEntry& e = gHoverListPrev[i];
                if (!(e.owner & 0xA0) || !SideValid(e.owner & 0x0F) || !SlotValid(e.index)) continue;
                int ux, uy;
                UnitPixelPosition(uint16_t(e.owner & 0x0F), uint16_t(e.index), &ux, &uy);
                int32_t ddx, ddy;
                MapWrapDeltaPixels(ux, uy, gViewMouseState.x, gViewMouseState.y, &ddx, &ddy);
                // The distance is the sum of both axes: 25 and 10 keep the hover, 30 and 10 drop
                // it. The first match becomes the whole list, and being listed it can be kept
                // again in the next frame.
                if ((ddx < 0 ? -ddx : ddx) + (ddy < 0 ? -ddy : ddy) < 40) {
                    gHoverList[0] = e;
                    gHoverCount = 1;
                    break;
                }
            }
    }
    // Comes after the map and before the messages, so the message lines are drawn on the zoomed
    // picture.
    ScreenZoomApply();
    DrawMessageList();
}

void DrawAndPresentGameView() {
    DrawGameView();
    // Drawn over the finished view, after the zoom, and before ScreenPresent so that it is part of
    // the same frame.
    AiOverlayDraw(gAiDebugSide, gBackBuffer, gScreenWidth, gScreenWidth, gScreenHeight);
    ScreenPresent();
}
