// The assault's screen: the interior map drawn cell by cell with its fog shades, the map
// objects by layer, the soldiers and flying objects, the charge's countdown, the selection
// frame, the flash, the minimap and the HUD panel on the right 160 pixels.
#include "tactical/tac_draw.h"

#include <cstdio>
#include <cstring>

#include "defs/texts.h"
#include "engine/base.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/fonts.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "tactical/tac_panel.h"
#include "tactical/tac_rules.h"
#include "tactical/tactical.h"

enum { VIEW_W = 480, SCREEN_W = 640, SCREEN_H = 480, FOG_BYTES = 16 * 1024, EDGE_BYTES = 256 };

static uint8_t sFogMasks[4][FOG_BYTES];
static uint8_t sEdges[2][EDGE_BYTES];
static int32_t sSel[4];
static int32_t sSelOn;
static uint8_t sSelDash = 0xF8;
static int32_t sBanksLoaded;
int32_t gTacDigitSprite;
// The fog shades each view cell was last drawn with (rows below the screen too, for the map
// objects that reach up into it), V x 16 + E; 0 (black) after a reset, the cell being marked
// then anyway.
enum { FOG_ROWS = 27, FOG_NONE = 0 };
static uint8_t sFogCache[FOG_ROWS][15];
uint8_t gTacRedrawn[20][20];

void TacMarkAllDirty() {
    memset(gTacDirty1, 2, sizeof gTacDirty1);
    memset(gTacDirty2, 1, sizeof gTacDirty2);
    memset(sFogCache, FOG_NONE, sizeof sFogCache);
}

void TacTablesInit() { TacMarkAllDirty(); }

// Marks the screen cells under a pixel box: `now` for this frame's drawing (the second map),
// else `mark` in the first (2 after this frame's drawing: the next frame redraws them).
static void MarkBox(int x0, int y0, int x1, int y1, int mark, bool now, int columns = 15) {
    int c0 = x0 < 0 ? 0 : x0 / 32, c1 = x1 < 0 ? -1 : x1 / 32;
    int r0 = y0 < 0 ? 0 : y0 / 24, r1 = y1 < 0 ? -1 : y1 / 24;
    if (c1 >= columns) c1 = columns - 1;
    if (r1 > 19) r1 = 19;
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++) {
            if (now) gTacDirty2[r][c] = 1;
            else if (gTacDirty1[r][c] < mark) gTacDirty1[r][c] = uint8_t(mark);
        }
}

// The box a sprite covers when drawn with its hot spot at (x, y); false when it has none.
static bool SpriteBox(int n, int x, int y, int* x0, int* y0, int* x1, int* y1) {
    if (n <= 0 || n >= SPRITE_CAPACITY) return false;
    const uint8_t* d = SpriteData(n);
    if (!d || d + sizeof(RleSpriteHeader) > SpritePoolEnd()) return false;
    RleSpriteHeader h;
    memcpy(&h, d, sizeof h);
    *x0 = x - gSpritePoints[n][0].x;
    *y0 = y - gSpritePoints[n][0].y;
    *x1 = *x0 + h.frameWidth - 1;
    *y1 = *y0 + h.frameHeight - 1;
    return h.frameWidth > 0 && h.frameHeight > 0;
}

// The 50 tactical banks into the sprite pools, from their start; a missing bank is skipped.
void TacLoadBanks() {
    sBanksLoaded = 0;
    uint32_t idxSize = 0;
    uint8_t* idx = static_cast<uint8_t*>(ResLoad("banki.dat", &idxSize));
    if (!idx || !gSpritePixels) { if (idx) MemFree(idx); return; }
    uint32_t P = 16, Q = 512;
    for (int i = 0; i < 50; i++) {
        int num = (i == 47 || i == 48) ? i : i + 100;
        if (uint64_t(num) * 12 + 12 > idxSize) continue;
        char name[32];
        snprintf(name, sizeof name, num >= 100 ? "dane\\BANK_%03d.BNK" : "dane\\BANK_%02d.BNK", num);
        if (!ResBankFind(name)) continue;
        uint32_t size = 0;
        uint8_t* file = static_cast<uint8_t*>(ResLoad(name, &size));
        if (!file) continue;
        BankIndexEntry e;
        memcpy(&e, idx + num * 12, 12);
        const char* why = BankParse(i, file, size, &e, &P, &Q);
        if (why) fprintf(stderr, "velmora: %s: %s\n", name, why);
        else sBanksLoaded++;
        MemFree(file);
    }
    MemFree(idx);
    // The palettes just loaded (the first 512 bytes stay the common ones, done at start-up):
    // to the display's format, with their half-brightness copies.
    if (gSpritePalettes && gSpriteHalfPalettes && Q > 512)
        PixHalfTable(gSpritePalettes + 256, gSpriteHalfPalettes + 256, (Q - 512) & ~1u);
    // The large digits 0..9 and the colon lead the mode's third bank.
    gTacDigitSprite = gBankFirstSprite[2];
    // Bank 0 starts at sprite 0; sprite 0 stays the empty one (its bytes lead the pool).
    gSpriteOffsets[0] = 0;
    gSpritePaletteOffsets[0] = 0;
    memset(gSpritePoints[0], 0, sizeof gSpritePoints[0]);
}

// The bounds the drawing relies on: exploration masks give one of 32 shade levels, visibility
// masks a row of the 16-row fog-level table, edge tables one of 16 shapes; the partial masks
// only need their size. Null when the table is sound, else why not.
const char* TacFogTableCheck(const char* name, const uint8_t* d, uint32_t size) {
    char low[16] = {};
    for (int i = 0; name[i] && i < 15; i++) low[i] = char(name[i] >= 'A' && name[i] <= 'Z' ? name[i] + 32 : name[i]);
    bool edges = !strncmp(low, "tabprze", 7);
    uint32_t want = edges ? EDGE_BYTES : FOG_BYTES;
    if (!d || size < want) return edges ? "an edge table shorter than 256 bytes" : "fewer than 16 masks of 32 x 32";
    int top = edges ? 15 : !strcmp(low, "polalfa2.dat") ? 15 : !strcmp(low, "polalfax.dat") ? 255 : 31;
    for (uint32_t i = 0; i < want; i++)
        if (d[i] > top) return edges ? "an edge table names a shape above 15" : top == 15 ? "a visibility mask level above 15" : "a mask level above 31";
    return nullptr;
}

static int LoadFixed(const char* name, uint8_t* out, uint32_t want) {
    uint32_t size = 0;
    uint8_t* d = static_cast<uint8_t*>(ResLoad(name, &size));
    const char* why = d ? TacFogTableCheck(name, d, size) : "missing";
    if (!why) memcpy(out, d, want);
    if (d) MemFree(d);
    if (!why) return 0;
    snprintf(gTacError.file, sizeof gTacError.file, "%s", name);
    gTacError.line = 0;
    snprintf(gTacError.reason, sizeof gTacError.reason, "%s", why);
    return 1;
}

int TacDrawLoad() {
    static const char* const kMasks[4] = {"polalfa1.dat", "polalfa2.dat", "polalfa3.dat", "polalfaX.dat"};
    static const char* const kEdges[2] = {"tabprze1.dat", "tabprze2.dat"};
    for (int k = 0; k < 4; k++)
        if (LoadFixed(kMasks[k], sFogMasks[k], FOG_BYTES)) return 1;
    for (int k = 0; k < 2; k++)
        if (LoadFixed(kEdges[k], sEdges[k], EDGE_BYTES)) return 1;
    return 0;
}

void TacDrawFree() { sSelOn = 0; }

// ---- Pixels ----

static inline uint16_t* Px(int x, int y) {
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(gBackBuffer) + size_t(y) * gBackBufferPitch) + x;
}

static void FillRect(int x, int y, int w, int h, uint16_t c) {
    if (!gBackBuffer) return;
    for (int j = y < 0 ? 0 : y; j < y + h && j < SCREEN_H; j++)
        for (int i = x < 0 ? 0 : x; i < x + w && i < SCREEN_W; i++) *Px(i, j) = c;
}

// Draws a sprite and marks its cells with `mark` for the frames after (0: none).
static void DrawSprite(int n, int x, int y, int right, int mark = 4, bool half = false) {
    if (!gBackBuffer || n <= 0 || n >= SPRITE_CAPACITY) return;
    int x0, y0, x1, y1;
    if (mark && SpriteBox(n, x, y, &x0, &y0, &x1, &y1)) MarkBox(x0, y0, x1, y1, mark, false, right / 32);
    BlitClip c{right, SCREEN_H, 0, SCREEN_H};
    x -= gSpritePoints[n][0].x;
    y -= gSpritePoints[n][0].y;
    SpriteBlit(SpriteData(n), SpritePoolEnd(), half ? SpriteHalfPalette(n) : SpritePalette(n), x, y, gBackBuffer,
               gBackBufferPitch, &c);
}

// The two shades of map cell (x, y). Exploration E: 15 explored, else the edge shape of the
// explored neighbours (0 black). Visibility V: 0 seen now, else the edge shape of the hidden
// neighbours (15 fully hidden). Neighbour bits: 0 (-1,-1), 1 (-1,0), 2 (-1,+1), 3 (0,-1),
// 4 (0,+1), 5 (+1,-1), 6 (+1,0), 7 (+1,+1).
void TacFogCell(int x, int y, int* e, int* v) {
    static const int8_t kNear[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
    uint16_t t = TacCellTile(x, y);
    int explored = 0, hidden = 0;
    if ((t & 0xC000) != 0x8000)
        for (int k = 0; k < 8; k++) {
            uint16_t n = TacCellTile(x + kNear[k][0], y + kNear[k][1]);
            explored |= (n >> 15 & 1) << k;
            hidden |= (n >> 14 & 1) << k;
        }
    *e = (t & 0x8000) ? 15 : sEdges[0][explored];
    *v = (t & 0x4000) ? sEdges[1][hidden] : 0;
}

// The pair the fog cache keeps: V x 16 + E.
static uint8_t FogKey(int mx, int my) {
    int e, v;
    TacFogCell(mx, my, &e, &v);
    return uint8_t(v * 16 + e);
}

// One ground cell: the first 24 rows of its tile, each pixel shaded by the cell's two shades
// through the fog masks (the soft edges) and the fog-level table.
static void DrawGround(int sc, int sr) {
    int mx = gTacViewX + sc, my = gTacViewY + sr;
    int tile = TacCellTile(mx, my) & 0x1FFF;
    if (tile >= gTacGroundTiles) tile = 0;
    const uint8_t* src = gTacGround + 512 + tile * 1024;
    int e, v;
    TacFogCell(mx, my, &e, &v);
    const uint8_t* vis = sFogMasks[1] + v * 1024;
    const uint8_t* both = sFogMasks[0] + e * 1024;
    const uint8_t* hid = sFogMasks[2] + e * 1024;
    for (int y = 0; y < 24; y++) {
        uint16_t* row = Px(sc * 32, sr * 24 + y);
        const uint8_t* p = src + y * 32;
        int o = y * 32;
        if (e == 0) for (int x = 0; x < 32; x++) row[x] = 0;
        else if (e == 15 && v == 0) for (int x = 0; x < 32; x++) row[x] = gTacShade[0][p[x]];
        else if (e == 15 && v == 15) for (int x = 0; x < 32; x++) row[x] = uint16_t((gTacShade[0][p[x]] >> 1) & gPixHalfMask);
        else if (e == 15) for (int x = 0; x < 32; x++) row[x] = gTacShade[vis[o + x]][p[x]];
        else if (v == 15) for (int x = 0; x < 32; x++) row[x] = gTacShade[hid[o + x]][p[x]];
        else for (int x = 0; x < 32; x++) row[x] = gTacShade[gTacFogLevel[vis[o + x]][both[o + x]]][p[x]];
    }
}

void TacSoldierFrame(int32_t slot, int x, int y) {
    TacSoldier& t = gTacSoldiers[slot];
    if (!t.character || t.character >= TAC_EXIT_MARK) return;
    if (t.side == 1 && !gTac.seeEnemy && (TacCellTile(t.x, t.y) & 0xC000) != 0x8000) return;
    TacSoldierAnimate(slot);
    if (t.anim == TAS_STAND || t.anim == TAS_WALK) {
        int dx, dy;
        TacOctantOffset(t.facing, &dx, &dy);
        x += t.step * dx;
        y += int(t.step * dy * 0.75);
    }
    if (gTacPanel.hovered == slot && gMouseX >= VIEW_W) DrawSprite(19, x + 16, y + 12, VIEW_W);
    else if (t.flags & TSF_SELECTED) DrawSprite(11, x + 16, y + 12, VIEW_W);
    DrawSprite(t.frame, x + 16, y + 12, VIEW_W);
    if (t.flags & (TSF_HOLD_REQ | TSF_HOLDING))
        DrawSprite((t.flags & TSF_SELECTED) && (int(ClockSeconds()) % 2 == 0) ? 15 : 16, x + 16, y - 68, VIEW_W);
}

// ---- Flying objects ----

uint16_t gTacFlyingCells[TAC_FLY_ROWS][15][16];

// Each bullet in flight into the screen cell it is drawn with: beside a wall it goes with the
// row below (in front of the wall), or the row above when the cell under it is a wall too; a
// row above the screen is row 0. A cell takes 16; more are not drawn.
void TacSortFlyingObjects() {
    memset(gTacFlyingCells, 0, sizeof gTacFlyingCells);
    for (int b = 1; b < TAC_BULLETS - 1; b++) {
        if (!gTacBulletInUse[b]) continue;
        const TacBullet& t = gTacBullets[b];
        if (!(t.x >= 0 && t.x < TAC_MAP_DIM * 32 && t.y >= 0 && t.y < TAC_MAP_DIM * 24)) continue;
        int x = int(t.x - gTacViewX * 32), y = int(t.y - gTacViewY * 24);
        if (x < 0 || x >= VIEW_W || y < 0 || y >= SCREEN_H + 60) continue;
        int c = x / 32, r = y / 24, mx = int(t.x) / 32, my = int(t.y) / 24;
        if ((TacCellTile(mx - 1, my) | TacCellTile(mx + 1, my)) & 0x2000) r += (TacCellTile(mx, my + 1) & 0x2000) ? -1 : 1;
        if (r < 0) r = 0;
        if (r >= TAC_FLY_ROWS) continue;
        for (int k = 0; k < 16; k++)
            if (!gTacFlyingCells[r][c][k]) { gTacFlyingCells[r][c][k] = uint16_t(b); break; }
    }
}

// One flying object over an explored cell, raised by its height.
void TacDrawBullet(int slot) {
    if (slot <= 0 || slot >= TAC_BULLETS || !gTacBulletInUse[slot]) return;
    const TacBullet& t = gTacBullets[slot];
    if (t.gun >= TAC_GUNS || !(t.x >= 0 && t.x < TAC_MAP_DIM * 32 && t.y >= 0 && t.y < TAC_MAP_DIM * 24)) return;
    if (!(TacCellTile(int(t.x) / 32, int(t.y) / 24) & 0x8000)) return;
    const TacGunDef& g = gTacGuns[t.gun];
    int x = int(t.x - gTacViewX * 32), y = int(t.y - gTacViewY * 24) - t.height;
    if (g.firstSprite > 0) {
        DrawSprite(g.firstSprite + t.frame, x, y, VIEW_W);
    } else {
        FillRect(x - 1, y - 1, 3, 3, 0xFFE0);   // no sprite set: a spark
        MarkBox(x - 1, y - 1, x + 1, y + 1, 4, false);
    }
}

// What this frame draws over the ground, marked before the ground pass so its cells are
// drawn under it now: the soldiers (sprite, markers and bar), the bullets and the charge.
static void MarkMovers() {
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 15; c++)
            if (TacCellByte(gTacViewX + c, gTacViewY + r, TCB_PATH)) gTacDirty2[r][c] = 1;
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        const TacSoldier& t = gTacSoldiers[s];
        if (!t.character || t.character >= TAC_EXIT_MARK) continue;
        int x = (t.x - gTacViewX) * 32, y = (t.y - gTacViewY) * 24;
        MarkBox(x - 40, y - 96, x + 71, y + 47, 0, true);
    }
    for (int b = 1; b < TAC_BULLETS - 1; b++) {
        if (!gTacBulletInUse[b]) continue;
        const TacBullet& t = gTacBullets[b];
        if (!(t.x >= 0 && t.x < TAC_MAP_DIM * 32 && t.y >= 0 && t.y < TAC_MAP_DIM * 24)) continue;
        int x = int(gTacBullets[b].x) - gTacViewX * 32, y = int(gTacBullets[b].y) - gTacViewY * 24 - gTacBullets[b].height;
        MarkBox(x - 48, y - 48, x + 48, y + 48, 0, true);
    }
    if (gTac.chargeX >= 0 && (gTac.chargeDeadline > 0 || gTac.countdown > 0)) {
        int x = (gTac.chargeX - gTacViewX) * 32, y = (gTac.chargeY - gTacViewY) * 24;
        MarkBox(x - 48, y - 48, x + 79, y + 71, 0, true);
        MarkBox(150, 160, 330, 260, 0, true);   // the countdown digits
    }
}

// The map objects of a cell reaching into a redrawn cell are drawn again whole, so every cell
// they cover is redrawn with them (blended pixels are never drawn twice over).
static bool ObjectsSpread() {
    bool grew = false;
    for (int r = -1; r < 28; r++) {
        int my = gTacViewY + r;
        if (my < 0 || my >= 128) continue;
        for (int c = 0; c < 15; c++) {
            int mx = gTacViewX + c;
            const uint16_t* lay = gTacTileLayers[mx * TAC_MAP_DIM + my];
            int bx0 = 1 << 20, by0 = 1 << 20, bx1 = -1, by1 = -1;
            for (int l = 0; l < TAC_LAYERS; l++) {
                int x0, y0, x1, y1;
                if (!lay[l] || !SpriteBox(gBankFirstSprite[20] + lay[l], c * 32, r * 24 + 24, &x0, &y0, &x1, &y1)) continue;
                if (x0 < bx0) bx0 = x0;
                if (y0 < by0) by0 = y0;
                if (x1 > bx1) bx1 = x1;
                if (y1 > by1) by1 = y1;
            }
            if (bx1 < 0 || by1 < 0 || bx0 >= VIEW_W || by0 >= SCREEN_H) continue;
            int c0 = bx0 < 0 ? 0 : bx0 / 32, c1 = bx1 / 32 > 14 ? 14 : bx1 / 32;
            int r0 = by0 < 0 ? 0 : by0 / 24, r1 = by1 / 24 > 19 ? 19 : by1 / 24;
            bool any = false, all = true;
            for (int y = r0; y <= r1; y++)
                for (int x = c0; x <= c1; x++) {
                    bool d = gTacDirty1[y][x] || gTacDirty2[y][x];
                    any |= d;
                    all &= d;
                }
            if (!any || all) continue;
            for (int y = r0; y <= r1; y++)
                for (int x = c0; x <= c1; x++) gTacDirty2[y][x] = 1;
            grew = true;
        }
    }
    return grew;
}

void TacDrawView() {
    if (!gBackBuffer) return;
    gTacHovered = 0;
    memset(gTacRedrawn, 0, sizeof gTacRedrawn);
    // The explosion shakes the view one cell a frame; over its eight frames it comes back.
    switch (gTac.countdown) {
    case 1: case 5: gTacViewY++; TacScrollView(0, -1); break;
    case 2: case 6: if (gTacViewY > 0) { gTacViewY--; TacScrollView(0, 1); } break;
    case 3: case 7: gTacViewX++; TacScrollView(-1, 0); break;
    case 4: case 8: if (gTacViewX > 0) { gTacViewX--; TacScrollView(1, 0); } break;
    default: break;
    }
    // Fog changes: a cell whose shades changed is drawn again, and so are the cells its map
    // objects reach up into.
    for (int r = 0; r < FOG_ROWS; r++)
        for (int c = 0; c < 15; c++) {
            int mx = gTacViewX + c, my = gTacViewY + r;
            uint8_t k = (mx < 128 && my < 128) ? FogKey(mx, my) : 0;
            if (k == sFogCache[r][c]) continue;
            sFogCache[r][c] = k;
            if (r < 20) gTacDirty2[r][c] = 1;
            if (mx >= 128 || my >= 128) continue;
            const uint16_t* lay = gTacTileLayers[mx * TAC_MAP_DIM + my];
            for (int l = 0; l < TAC_LAYERS && r - l >= 0; l++)
                if (lay[l] && r - l < 20) gTacDirty2[r - l][c] = 1;
            // The objects of the cell above are halved by this one's exploration.
            if (r >= 1 && r <= 20 && my >= 1) {
                const uint16_t* up = gTacTileLayers[mx * TAC_MAP_DIM + my - 1];
                for (int l = 0; l < TAC_LAYERS; l++)
                    if (up[l]) { gTacDirty2[r - 1][c] = 1; break; }
            }
        }
    MarkMovers();
    for (int pass = 0; pass < 4 && ObjectsSpread(); pass++) {}
    // The ground of the dirty cells only; each draw lowers the first map's count by one.
    bool redrawn[20][15];
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 15; c++) {
            redrawn[r][c] = gTacDirty1[r][c] || gTacDirty2[r][c];
            if (gTacDirty1[r][c]) gTacDirty1[r][c]--;
            if (!redrawn[r][c]) continue;
            DrawGround(c, r);
            gTacRedrawn[r][c] = 1;
        }
    // The panel's marked cells, copied from its picture.
    for (int r = 0; r < 20; r++)
        for (int c = 15; c < 20; c++) {
            if (!gTacDirty1[r][c] && !gTacDirty2[r][c]) continue;
            if (gTacDirty1[r][c]) gTacDirty1[r][c]--;
            const uint16_t* src = gTacPanelPicture + 2 + (r * 24) * TAC_PANEL_W + (c - 15) * 32;
            for (int y = 0; y < 24; y++) memcpy(Px(c * 32, r * 24 + y), src + y * TAC_PANEL_W, 64);
            gTacRedrawn[r][c] = 1;
        }
    // Floor marks: a facing mark (192 and above) or the route's two nibbles, absolute sprites.
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 15; c++) {
            int v = TacCellByte(gTacViewX + c, gTacViewY + r, TCB_PATH);
            if (!v) continue;
            int x = c * 32, y = r * 24;
            auto Floor = [&](int n, int px) {
                if (n > 0 && n < SPRITE_CAPACITY) DrawSprite(n, px + gSpritePoints[n][0].x, y + gSpritePoints[n][0].y, VIEW_W);
            };
            if (v >= 192) {
                Floor(50 + (v & 63), x + 4);
            } else {
                if (v & 15) Floor(30 + (v & 15), x);
                if (v >> 4) Floor(40 + (v >> 4), x);
            }
        }
    TacSortFlyingObjects();
    // Cell by cell, from the top row down and in a row from the right: the soldier standing
    // there (the first drawn under the pointer is the hovered one), the charge, the map objects
    // by layer (where their cells were redrawn) and the flying objects sorted into the cell.
    bool charge = gTac.chargeX >= 0 && gTac.chargeDeadline > ClockSeconds();
    for (int r = -1; r < 27; r++) {
        int my = gTacViewY + r;
        if (my < 0 || my >= 128) continue;
        for (int c = 14; c >= 0; c--) {
            int mx = gTacViewX + c;
            int s = TacCellOccupant(mx, my);
            if (r >= 0 && s >= 1 && s < TAC_SOLDIERS && gTacSoldiers[s].x == mx && gTacSoldiers[s].y == my) {
                MousePickBegin();
                TacSoldierFrame(s, c * 32, r * 24);
                MousePickTest();
                if (gPickHit && !gTacHovered && gMouseX < VIEW_W) gTacHovered = s;
            }
            if (charge && r >= 0 && mx == gTac.chargeX && my == gTac.chargeY && gTac.detFirst > 0) {
                int frames = gTac.detFrames > 0 ? gTac.detFrames : 1;
                DrawSprite(gTac.detFirst + int(ClockSeconds()) % frames, c * 32 + 16, r * 24 + 22, VIEW_W, 2);
            }
            const uint16_t* lay = gTacTileLayers[mx * TAC_MAP_DIM + my];
            // Not on black ground; halved where the cell is mostly hidden or the one below it
            // is not explored.
            int e, v, eb, vb;
            TacFogCell(mx, my, &e, &v);
            TacFogCell(mx, (my + 1) % TAC_MAP_DIM, &eb, &vb);
            bool half = v > 4 || eb < 15;
            for (int l = 0; l < TAC_LAYERS; l++) {
                if (!lay[l] || e == 0) continue;
                int n = gBankFirstSprite[20] + lay[l], x0, y0, x1, y1;
                if (!SpriteBox(n, c * 32, r * 24 + 24, &x0, &y0, &x1, &y1)) continue;
                int cx = x0 < 0 ? 0 : x0 / 32, cy = y0 < 0 ? 0 : y0 / 24;
                if (cx > 14 || cy > 19 || !redrawn[cy][cx]) continue;
                DrawSprite(n, c * 32, r * 24 + 24, VIEW_W, 0, half);
            }
            if (r >= 0 && r < TAC_FLY_ROWS)
                for (int k = 0; k < 16; k++)
                    if (gTacFlyingCells[r][c][k]) TacDrawBullet(gTacFlyingCells[r][c][k]);
        }
    }
    // The charge's countdown.
    if (gTac.chargeX >= 0 && gTac.chargeDeadline > 0) {
        // Whole seconds left, in the large digits (text when the digit bank is absent).
        int left = gTac.chargeDeadline > ClockSeconds() ? int(gTac.chargeDeadline - ClockSeconds()) : 0;
        if (gTac.chargeDeadline > ClockSeconds() && sBanksLoaded && gTacDigitSprite > 0) {
            DrawSprite(gTacDigitSprite + left / 60 % 10, 180, 200, VIEW_W, 2);
            DrawSprite(gTacDigitSprite + 10, 210, 196, VIEW_W, 2);
            DrawSprite(gTacDigitSprite + left % 60 / 10, 242, 200, VIEW_W, 2);
            DrawSprite(gTacDigitSprite + left % 10, 274, 200, VIEW_W, 2);
        } else if (gTac.chargeDeadline > 0) {
            char text[16];
            TacCountdownText(left, text, sizeof text);
            char16_t w[16];
            AnsiToWide(w, 16, text);
            TextDrawRgb(200, 20, w, 255, 64, 64);
            MarkBox(200, 20, 300, 44, 2, false);
        }
    }
    if (sSelOn && sSel[2] > sSel[0] && sSel[3] > sSel[1]) {
        // Walked clockwise from the top-left corner, three pixels of every eight drawn; the
        // pattern starts one step further each frame, so the dashes crawl.
        uint8_t pat = sSelDash;
        auto Step = [&](int x, int y) {
            pat = uint8_t(pat << 1 | pat >> 7);
            if (!(pat & 1)) *Px(x, y) = 0xFFFF;
        };
        for (int x = sSel[0]; x < sSel[2]; x++) Step(x, sSel[1]);
        for (int y = sSel[1]; y < sSel[3]; y++) Step(sSel[2], y);
        for (int x = sSel[2]; x > sSel[0]; x--) Step(x, sSel[3]);
        for (int y = sSel[3]; y > sSel[1]; y--) Step(sSel[0], y);
        sSelDash = uint8_t(sSelDash << 1 | sSelDash >> 7);
        MarkBox(sSel[0], sSel[1], sSel[2], sSel[1], 2, false);
        MarkBox(sSel[0], sSel[3], sSel[2], sSel[3], 2, false);
        MarkBox(sSel[0], sSel[1], sSel[0], sSel[3], 2, false);
        MarkBox(sSel[2], sSel[1], sSel[2], sSel[3], 2, false);
    }
    sSelOn = 0;
}

// Moves the view's pixels by one cell (dx, dy: the direction the picture moves) with block
// copies, and the two maps and the fog cache with them; the uncovered column or row is marked.
void TacScrollView(int dx, int dy) {
    if (gBackBuffer && dx) {
        for (int y = 0; y < SCREEN_H; y++) {
            uint16_t* row = Px(0, y);
            if (dx < 0) memmove(row, row + 32, (VIEW_W - 32) * 2);
            else memmove(row + 32, row, (VIEW_W - 32) * 2);
        }
    }
    if (gBackBuffer && dy) {
        if (dy < 0)
            for (int y = 0; y < SCREEN_H - 24; y++) memcpy(Px(0, y), Px(0, y + 24), VIEW_W * 2);
        else
            for (int y = SCREEN_H - 1; y >= 24; y--) memcpy(Px(0, y), Px(0, y - 24), VIEW_W * 2);
    }
    if (dx) {
        int from = dx < 0 ? 1 : 0, to = dx < 0 ? 0 : 1, edge = dx < 0 ? 14 : 0;
        for (int r = 0; r < 20; r++) {
            memmove(&gTacDirty1[r][to], &gTacDirty1[r][from], 14);
            memmove(&gTacDirty2[r][to], &gTacDirty2[r][from], 14);
            gTacDirty1[r][edge] = 2;
        }
        for (int r = 0; r < FOG_ROWS; r++) {
            memmove(&sFogCache[r][to], &sFogCache[r][from], 14);
            sFogCache[r][edge] = FOG_NONE;
        }
    }
    if (dy) {
        for (int c = 0; c < 15; c++) {
            if (dy < 0) {
                for (int r = 0; r < 19; r++) gTacDirty1[r][c] = gTacDirty1[r + 1][c], gTacDirty2[r][c] = gTacDirty2[r + 1][c];
                for (int r = 0; r < FOG_ROWS - 1; r++) sFogCache[r][c] = sFogCache[r + 1][c];
                gTacDirty1[19][c] = 2;
                gTacDirty2[19][c] = 0;
                sFogCache[FOG_ROWS - 1][c] = FOG_NONE;
            } else {
                for (int r = 19; r > 0; r--) gTacDirty1[r][c] = gTacDirty1[r - 1][c], gTacDirty2[r][c] = gTacDirty2[r - 1][c];
                for (int r = FOG_ROWS - 1; r > 0; r--) sFogCache[r][c] = sFogCache[r - 1][c];
                gTacDirty1[0][c] = 2;
                gTacDirty2[0][c] = 0;
                sFogCache[0][c] = FOG_NONE;
            }
        }
    }
}

void TacSetSelectRect(int x1, int y1, int x2, int y2) {
    auto clampX = [](int v) { return v < 0 ? 0 : v > VIEW_W - 1 ? VIEW_W - 1 : v; };
    auto clampY = [](int v) { return v < 0 ? 0 : v > SCREEN_H - 1 ? SCREEN_H - 1 : v; };
    x1 = clampX(x1); x2 = clampX(x2); y1 = clampY(y1); y2 = clampY(y2);
    sSel[0] = x1 < x2 ? x1 : x2; sSel[2] = x1 < x2 ? x2 : x1;
    sSel[1] = y1 < y2 ? y1 : y2; sSel[3] = y1 < y2 ? y2 : y1;
    sSelOn = 1;
}

// Each channel of every pixel brightened on its own: blue and red by 2, green by 4.
void TacFlashScreen() {
    if (!gBackBuffer) return;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < SCREEN_W; x++) {
            uint16_t& p = *Px(x, y);
            int r = (p >> 11) + 2, g = ((p >> 5) & 63) + 4, b = (p & 31) + 2;
            p = uint16_t((r > 31 ? 31 : r) << 11 | (g > 63 ? 63 : g) << 5 | (b > 31 ? 31 : b));
        }
}

void TacDirtyFrameEnd() {
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 20; c++) gTacDirty1[r][c] &= uint8_t(~1);
    memset(gTacDirty2, 0, sizeof gTacDirty2);
}

void TacPresent() {
    CursorDraw();
    ScreenFlip();
    TacDirtyFrameEnd();
    // The cursor's cells, drawn over now, are drawn clean in the next frame.
    if (gMouseAbsoluteMode && gCursorSprite) {
        int x = gMouseScreenX - gCursorHotX, y = gMouseScreenY - gCursorHotY;
        MarkBox(x, y, x + 63, y + 63, 2, false, 20);   // the cursor covers the panel too
    }
}

// The minimap into the panel's picture at (6, 6), one pixel per cell of the used area and
// one beyond; its six rows of panel cells are copied every frame.
void TacMinimapBuild() {
    enum { MX = 6, MY = 6 };
    uint16_t* pic = gTacPanelPicture + 2;
    auto Put = [&](int x, int y, uint16_t c) {
        if (x >= 0 && y >= 0 && x < 128 && y < 128) pic[(MY + y) * TAC_PANEL_W + MX + x] = c;
    };
    int w = gTac.mapWidth + 1, h = gTac.mapHeight + 1;
    for (int x = 0; x < w && x < 128; x++)
        for (int y = 0; y < h && y < 128; y++) {
            uint16_t t = TacCellTile(x, y), c = 0;
            if (t & 0x8000) c = (t & 0x4000) ? 0x00C0 : 0x0200;
            else if ((t & 0x2000) && ((y >= 1 && (TacCellTile(x, y - 1) & 0x8000)) || (y >= 3 && (TacCellTile(x, y - 3) & 0x8000))))
                c = 0xC618;
            Put(x, y, c);
        }
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        const TacSoldier& t = gTacSoldiers[s];
        if (!t.character || t.character >= TAC_EXIT_MARK) continue;
        if ((TacCellTile(t.x, t.y) & 0xC000) != 0x8000) continue;
        Put(t.x, t.y, t.side == 0 ? 0xFBEF : 0x7BFF);
    }
    // The view's outline.
    int vx = gTacViewX, vy = gTacViewY, vw = VIEW_W / 32, vh = 20;
    for (int x = vx; x <= vx + vw - 1; x++) Put(x, vy, 0xFFFF);
    for (int y = vy; y <= vy + vh - 1; y++) Put(vx + vw, y, 0xFFFF);
    for (int x = vx + vw; x >= vx + 1; x--) Put(x, vy + vh, 0xFFFF);
    for (int y = vy + vh; y >= vy + 1; y--) Put(vx, y, 0xFFFF);
    for (int r = 0; r < 6; r++)
        for (int c = 15; c < 20; c++) gTacDirty1[r][c] = 2;
}

void TacCountdownText(int seconds, char* out, int cap) { snprintf(out, size_t(cap), "%d:%02d", seconds / 60, seconds % 60); }

// The message screens of the way in and out: the box picture (menu sprite 40; the menu bank
// keeps its numbers and stays loaded in the mode) centred on the screen as it is, the text
// flowing in font 3 from 30 pixels in and 50 down, presented at once. The mode's first frame
// or the game's view draws over it.
static void MessageScreen(int text) {
    if (!gBackBuffer) return;
    int sw = gScreenWidth > 0 ? gScreenWidth : SCREEN_W, sh = gScreenHeight > 0 ? gScreenHeight : SCREEN_H;
    int n = gBankFirstSprite[47] + 39;
    RleSpriteHeader h{};
    const uint8_t* d = n > 0 && n < SPRITE_CAPACITY ? SpriteData(n) : nullptr;
    if (d && d + sizeof h <= SpritePoolEnd()) memcpy(&h, d, sizeof h);
    int bw = h.frameWidth, bh = h.frameHeight;
    bool picture = bw > 0 && bh > 0;
    int keep = gFontCurrentSlot;
    FontSelect(3);
    if (!picture) { bw = 400; bh = FontHeight() + 100; }   // no menu bank: a plain frame
    if (bw > sw) bw = sw;
    int x = (sw - bw) / 2, y = (sh - bh) / 2;
    if (picture) {
        BlitClip c{sw, sh, 0, sh};
        SpriteBlit(d, SpritePoolEnd(), SpritePalette(n), x, y, gBackBuffer, gBackBufferPitch, &c);
    } else {
        FillRect(x, y, bw, bh, 0x8410);
        FillRect(x + 2, y + 2, bw - 4, bh - 4, 0x0000);
    }
    // Words wrapped inside the inset; the rich text's first colour.
    const char16_t* t = GameText(text);
    int width = bw - 60, py = y + 50, top = gClipTop, bottom = gClipBottom;
    gClipTop = 0;
    gClipBottom = sh;
    uint16_t colour = PixFromRgb(128, 255, 0);
    while (*t && py + FontHeight() <= y + bh) {
        while (*t == u' ') t++;
        int len = 0, fit = 0;
        for (;;) {
            int end = len;
            while (t[end] && t[end] != u' ') end++;
            if (len > 0 && FontTextWidthN(t, end) > width) break;
            fit = end;
            if (!t[end]) break;
            len = end + 1;
        }
        if (fit == 0) break;
        char16_t line[256];
        int m = fit < 255 ? fit : 255;
        memcpy(line, t, size_t(m) * 2);
        line[m] = 0;
        TextDraw(x + 30, py, line, colour);
        t += fit;
        py += FontHeight();
    }
    gClipTop = top;
    gClipBottom = bottom;
    FontSelect(keep);
    TacMarkAllDirty();
    TacPresent();
}

void TacShowEnterScreen() { MessageScreen(775); }
void TacShowLeaveScreen() { MessageScreen(776); }

// The choices are the menus' texts: their hot-key marks are dropped, this line is plain.
static void WithoutHotkeyMarks(char16_t* out, int cap, const char16_t* in) {
    int n = 0;
    for (; in && *in && n < cap - 1; in++) {
        if (*in == u'&' && in[1] > 13) in++;   // as the menus read it: the next one is the hot key
        out[n++] = *in;
    }
    out[n] = 0;
}

void TacPromptText(char16_t* out, int cap) {
    char16_t leave[64], back[64];
    WithoutHotkeyMarks(leave, 64, GameText(667));
    WithoutHotkeyMarks(back, 64, GameText(733));
    U16Format(out, size_t(cap), u"ENTER - %s,  ESC - %s", leave, back);
}

void TacDrawPrompt() {
    MarkBox(0, 0, VIEW_W - 1, 15 * 24 - 1, 2, false);
    char16_t text[128];
    TacPromptText(text, 128);
    TextDrawRgb(150, 240, text, 255, 255, 255);
    MarkBox(150, 240, SCREEN_W - 1, 240 + FontHeight(), 2, false, 20);   // a long text reaches the panel
}
