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
#include "engine/fonts.h"
#include "engine/input.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "tactical/tac_rules.h"
#include "tactical/tactical.h"

enum { VIEW_W = 480, SCREEN_W = 640, SCREEN_H = 480, FOG_BYTES = 16 * 1024, EDGE_BYTES = 256 };

static uint8_t sFogMasks[4][FOG_BYTES];
static uint8_t sEdges[2][EDGE_BYTES];
static int32_t sSel[4];
static int32_t sSelOn;
static int32_t sBanksLoaded;
static uint8_t sMinimap[128][128];

void TacMarkAllDirty() {
    memset(gTacDirty1, 1, sizeof gTacDirty1);
    memset(gTacDirty2, 1, sizeof gTacDirty2);
}

void TacTablesInit() { TacMarkAllDirty(); }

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
}

static int LoadFixed(const char* name, uint8_t* out, uint32_t want) {
    uint32_t size = 0;
    uint8_t* d = static_cast<uint8_t*>(ResLoad(name, &size));
    if (!d) return 1;
    int bad = size < want;
    if (!bad) memcpy(out, d, want);
    MemFree(d);
    return bad;
}

int TacDrawLoad() {
    static const char* const kMasks[4] = {"polalfa1.dat", "polalfa2.dat", "polalfa3.dat", "polalfaX.dat"};
    static const char* const kEdges[2] = {"tabprze1.dat", "tabprze2.dat"};
    for (int k = 0; k < 4; k++)
        if (LoadFixed(kMasks[k], sFogMasks[k], FOG_BYTES)) {
            snprintf(gTacError.file, sizeof gTacError.file, "%s", kMasks[k]);
            gTacError.line = 0;
            snprintf(gTacError.reason, sizeof gTacError.reason, "a fog mask set is missing or short");
            return 1;
        }
    for (int k = 0; k < 2; k++) {
        bool bad = LoadFixed(kEdges[k], sEdges[k], EDGE_BYTES);
        for (int i = 0; i < EDGE_BYTES && !bad; i++) bad = sEdges[k][i] > 15;
        if (bad) {
            snprintf(gTacError.file, sizeof gTacError.file, "%s", kEdges[k]);
            gTacError.line = 0;
            snprintf(gTacError.reason, sizeof gTacError.reason, "an edge table is missing, short or names a shape above 15");
            return 1;
        }
    }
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

static void DrawSprite(int n, int x, int y, int right) {
    if (!gBackBuffer || n <= 0 || n >= SPRITE_CAPACITY) return;
    BlitClip c{right, SCREEN_H, 0, SCREEN_H};
    x -= gSpritePoints[n][0].x;
    y -= gSpritePoints[n][0].y;
    SpriteBlit(SpriteData(n), SpritePoolEnd(), SpritePalette(n), x, y, gBackBuffer, gBackBufferPitch, &c);
}

// The fog level of a cell: 0 seen, a mid shade explored, full dark unexplored.
static int FogOf(int x, int y) {
    if (x < 0 || y < 0 || x >= TAC_MAP_DIM || y >= TAC_MAP_DIM) return 31;
    uint16_t t = TacCellTile(x, y);
    if (!(t & 0x8000)) return 31;
    return (t & 0x4000) ? 16 : 0;
}

// One ground cell: its tile's first 24 rows, each pixel shaded by the fog blended across the
// cell's corners (the soft edge).
static void DrawGround(int sc, int sr) {
    int mx = gTacViewX + sc, my = gTacViewY + sr;
    int tile = TacCellTile(mx, my) & 0x1FFF;
    if (tile >= gTacGroundTiles) tile = 0;
    const uint8_t* src = gTacGround + 512 + tile * 1024;
    int f00 = FogOf(mx, my), f10 = FogOf(mx + 1, my), f01 = FogOf(mx, my + 1), fm0 = FogOf(mx - 1, my), f0m = FogOf(mx, my - 1);
    for (int y = 0; y < 24; y++) {
        uint16_t* row = Px(sc * 32, sr * 24 + y);
        for (int x = 0; x < 32; x++) {
            // Halfway to each neighbour the level moves towards the neighbour's.
            int l = f00;
            if (x >= 16) l += (f10 - f00) * (x - 16) / 32;
            else l += (fm0 - f00) * (16 - x) / 32;
            if (y >= 12) l += (f01 - f00) * (y - 12) / 24;
            else l += (f0m - f00) * (12 - y) / 24;
            if (l < 0) l = 0;
            if (l > 31) l = 31;
            row[x] = gTacShade[l][src[y * 32 + x]];
        }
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
    if (t.flags & TSF_SELECTED) DrawSprite(11, x + 16, y + 12, VIEW_W);
    DrawSprite(t.frame, x + 16, y + 12, VIEW_W);
    if (t.flags & (TSF_HOLD_REQ | TSF_HOLDING))
        DrawSprite((t.flags & TSF_SELECTED) && (int(ClockSeconds()) % 2 == 0) ? 15 : 16, x + 16, y - 68, VIEW_W);
    // The health bar over the soldier.
    const TacCharacterDef& c = gTacCharacters[t.character & 0x7F];
    if (c.energy > 0 && t.side == 0) {
        int w = 20 * t.energy / c.energy;
        FillRect(x + 6, y - 30, 20, 3, 0x0000);
        FillRect(x + 6, y - 30, w < 0 ? 0 : w > 20 ? 20 : w, 3, 0x72FD);
    }
}

void TacDrawView() {
    if (!gBackBuffer) return;
    gTacHovered = 0;
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 15; c++) DrawGround(c, r);
    // Map objects by layer, soldiers on their cells, from the top row down.
    for (int r = -1; r < 28; r++) {
        int my = gTacViewY + r;
        if (my < 0 || my >= 128) continue;
        for (int c = 0; c < 15; c++) {
            int mx = gTacViewX + c;
            const uint16_t* lay = gTacTileLayers[mx * TAC_MAP_DIM + my];
            for (int l = 0; l < TAC_LAYERS; l++)
                if (lay[l] && FogOf(mx, my) < 31) DrawSprite(gBankFirstSprite[20] + lay[l], c * 32, r * 24 + 24, VIEW_W);
            int s = TacCellOccupant(mx, my);
            if (s >= 1 && s < TAC_SOLDIERS && gTacSoldiers[s].x == mx && gTacSoldiers[s].y == my) {
                TacSoldierFrame(s, c * 32, r * 24);
                int px = gMouseX - c * 32, py = gMouseY - r * 24;
                if (px >= 0 && px < 32 && py >= -24 && py < 24 && gMouseX < VIEW_W) gTacHovered = s;
            }
        }
    }
    // Flying objects, raised by their height; a row above the screen goes to row 0.
    for (int b = 1; b < TAC_BULLETS - 1; b++) {
        if (!gTacBulletInUse[b]) continue;
        const TacBullet& t = gTacBullets[b];
        const TacGunDef& g = gTacGuns[t.gun];
        int x = int(t.x) - gTacViewX * 32, y = int(t.y) - gTacViewY * 24 - t.height;
        if (y < 0) y = 0;
        if (x < 0 || x >= VIEW_W || y >= SCREEN_H) continue;
        if (g.firstSprite > 0) DrawSprite(g.firstSprite + t.frame, x, y, VIEW_W);
        else FillRect(x - 1, y - 1, 3, 3, 0xFFE0);
    }
    // The charge with its countdown.
    if (gTac.chargeX >= 0 && (gTac.chargeDeadline > 0 || gTac.countdown > 0)) {
        int x = (gTac.chargeX - gTacViewX) * 32, y = (gTac.chargeY - gTacViewY) * 24;
        if (gTac.detFirst > 0) DrawSprite(gTac.detFirst + (gTac.countdown > 0 ? gTac.countdown % (gTac.detFrames ? gTac.detFrames : 1) : 0), x + 16, y + 12, VIEW_W);
        int left = gTac.chargeDeadline > 0 ? int(gTac.chargeDeadline - ClockSeconds()) + 1 : 0;
        char text[16];
        TacCountdownText(left < 0 ? 0 : left, text, sizeof text);
        char16_t w[16];
        AnsiToWide(w, 16, text);
        TextDrawRgb(200, 20, w, 255, 64, 64);
    }
    if (sSelOn) {
        uint16_t col = (int(ClockSeconds() * 8) & 1) ? 0xFFFF : 0x07E0;
        for (int x = sSel[0]; x <= sSel[2]; x++) { *Px(x, sSel[1]) = col; *Px(x, sSel[3]) = col; }
        for (int y = sSel[1]; y <= sSel[3]; y++) { *Px(sSel[0], y) = col; *Px(sSel[2], y) = col; }
        sSelOn = 0;
    }
}

void TacScrollView(int, int) { TacMarkViewDirty(); }

void TacSetSelectRect(int x1, int y1, int x2, int y2) {
    auto clampX = [](int v) { return v < 0 ? 0 : v > VIEW_W - 1 ? VIEW_W - 1 : v; };
    auto clampY = [](int v) { return v < 0 ? 0 : v > SCREEN_H - 1 ? SCREEN_H - 1 : v; };
    x1 = clampX(x1); x2 = clampX(x2); y1 = clampY(y1); y2 = clampY(y2);
    sSel[0] = x1 < x2 ? x1 : x2; sSel[2] = x1 < x2 ? x2 : x1;
    sSel[1] = y1 < y2 ? y1 : y2; sSel[3] = y1 < y2 ? y2 : y1;
    sSelOn = 1;
}

void TacFlashScreen() {
    if (!gBackBuffer) return;
    for (int y = 0; y < SCREEN_H; y++)
        for (int x = 0; x < VIEW_W; x++) {
            uint16_t& p = *Px(x, y);
            p = uint16_t(p | 0x8410);
        }
}

void TacPresent() {
    CursorDraw();
    ScreenFlip();
    for (int r = 0; r < 20; r++)
        for (int c = 0; c < 20; c++) gTacDirty1[r][c] &= uint8_t(~1);
    memset(gTacDirty2, 0, sizeof gTacDirty2);
}

void TacMinimapBuild() {
    memset(sMinimap, 0, sizeof sMinimap);
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        const TacSoldier& t = gTacSoldiers[s];
        if (!t.character || t.character >= TAC_EXIT_MARK) continue;
        if (t.side == 1 && !gTac.seeEnemy && (TacCellTile(t.x, t.y) & 0xC000) != 0x8000) continue;
        sMinimap[t.x][t.y] = uint8_t(t.side + 1);
    }
}

void TacCountdownText(int seconds, char* out, int cap) { snprintf(out, size_t(cap), "%d:%02d", seconds / 60, seconds % 60); }

void TacDrawPrompt() {
    char16_t text[128];
    U16Format(text, 128, u"ENTER - %s,  ESC - %s", GameText(667), GameText(733));
    TextDrawRgb(150, 240, text, 255, 255, 255);
}

// ---- The HUD ----

void TacPanelRedraw() {
    if (!gBackBuffer) return;
    FillRect(VIEW_W, 0, 160, SCREEN_H, 0x10A2);
    FillRect(VIEW_W, 0, 2, SCREEN_H, 0x4208);
    char16_t w[64];
    U16Format(w, 64, u"%d / %d", gTacSelected, gTacLiving);
    TextDrawRgb(VIEW_W + 10, 6, w, 255, 255, 255);
    // The minimap of the used area.
    int mw = gTac.mapWidth > 0 ? gTac.mapWidth : 1, mh = gTac.mapHeight > 0 ? gTac.mapHeight : 1;
    for (int x = 0; x < mw && x < 128; x++)
        for (int y = 0; y < mh && y < 128; y++) {
            uint16_t c = (TacCellTile(x, y) & 0x8000) ? ((TacCellTile(x, y) & 0x2000) ? 0x8410 : 0x3186) : 0x0000;
            if (sMinimap[x][y] == 1) c = 0x07E0;
            else if (sMinimap[x][y] == 2) c = 0xF800;
            int px = VIEW_W + 16 + x * 128 / 128 * 2, py = 24 + y * 2;
            if (px + 1 < SCREEN_W && py + 1 < 100) FillRect(px, py, 2, 2, c);
        }
    // One row per soldier: name, health bar, ammunition.
    int row = 0;
    for (int s = 1; s < TAC_SOLDIERS && row < 12; s++) {
        const TacSoldier& t = gTacSoldiers[s];
        if (!t.character || t.character >= TAC_EXIT_MARK || t.side != 0) continue;
        const TacCharacterDef& c = gTacCharacters[t.character];
        int y = 110 + row * 30;
        if (t.flags & TSF_SELECTED) FillRect(VIEW_W + 4, y - 2, 152, 28, 0x2945);
        U16Format(w, 64, u"%d %s", s, GameText(591 + (c.name[0] >= '0' && c.name[0] <= '9' ? c.name[0] - '0' : 0)));
        TextDrawRgb(VIEW_W + 8, y, w, 220, 220, 220);
        int bw = c.energy > 0 ? 100 * t.energy / c.energy : 0;
        FillRect(VIEW_W + 8, y + 14, 100, 4, 0x0000);
        FillRect(VIEW_W + 8, y + 14, bw < 0 ? 0 : bw > 100 ? 100 : bw, 4, 0x72FD);
        U16Format(w, 64, u"%d/%d", t.shots[t.gunNow & 1], t.mags[t.gunNow & 1]);
        TextDrawRgb(VIEW_W + 112, y + 10, w, 255, 255, 0);
        row++;
    }
}

void TacPanelMouse(int x, int y, int buttons) {
    static int prev;
    if (x >= VIEW_W && (buttons & 1) && !(prev & 1)) {
        int row = (y - 108) / 30, k = 0;
        for (int s = 1; s < TAC_SOLDIERS && row >= 0; s++) {
            TacSoldier& t = gTacSoldiers[s];
            if (!t.character || t.character >= TAC_EXIT_MARK || t.side != 0) continue;
            if (k++ == row) {
                TacClearSelection();
                t.flags |= TSF_SELECTED;
                TacPanelChanged();
                break;
            }
        }
    }
    prev = buttons;
    TacPanelRedraw();
}
