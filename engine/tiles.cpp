/*
 * Paints a tiled view, run-length sprites and a selection box into 16-bit images, repainting only
 * the terrain tiles that need it. Sprites and the box mark the back-buffer tiles they cover; the
 * next TerrainDrawView repaints the marked tiles and clears the marks, so terrain is drawn before
 * the sprites of a frame. TilesLayout sets the column count that the per-tile maps are indexed
 * with. TileSetLoad supplies the tiles and palette; a later palette change needs
 * TilesPaletteChanged, as converted tiles are cached. Picking works by watching whether a blit
 * changes the back-buffer pixel under the mouse.
 */
#include "engine/tiles.h"
#include "engine/base.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include <cstring>

int32_t gTileSize = TILE_SIZE;
int32_t gViewWidth = 640 - PANEL_WIDTH, gViewHeight = 480 - STATUS_BAR_HEIGHT;
int32_t gTileColumns = 640 / TILE_SIZE, gTileRows = 480 / TILE_SIZE;

static uint8_t sDirty[TILE_MAX_COLUMNS * TILE_MAX_ROWS];
static uint8_t sDrawn[TILE_MAX_COLUMNS * TILE_MAX_ROWS];
static uint8_t sShapes[TILE_MAX_COLUMNS * TILE_MAX_ROWS];
uint8_t* gDirtyTiles = sDirty;
uint8_t* gTileDrawnMap = sDrawn;
uint8_t* gTileShapeCache = sShapes;

uint16_t* gPanelBuffer;
uint16_t* gStatusBarBuffer;
int32_t   gPanelBufferRows;
int32_t   gStatusBarCapacity;

// The horizontal band of rows sprites are drawn in: gClipTop is the first, gClipBottom the one
// after the last.
int32_t gClipTop = 0, gClipBottom = 480;
int32_t gPickHit;

uint8_t* gTileSetData;
int32_t  gTileCount;
TerrainCellFn gTerrainCellFn;

int32_t  gSelBoxLeft, gSelBoxTop, gSelBoxRight, gSelBoxBottom;
uint16_t gSelBoxColour;

void TilesLayout(int w, int h)
{
    // Larger screens are cut to what the fixed per-tile maps hold. Since gTileColumns is the maps'
    // row length, marks set before a change of width belong to other tiles afterwards, so
    // everything needs marking again.
    if (w > TILE_MAX_COLUMNS * TILE_SIZE) w = TILE_MAX_COLUMNS * TILE_SIZE;
    if (h > TILE_MAX_ROWS * TILE_SIZE) h = TILE_MAX_ROWS * TILE_SIZE;
    gViewWidth = w - PANEL_WIDTH;
    gViewHeight = h - STATUS_BAR_HEIGHT;
    gTileColumns = w / TILE_SIZE;
    gTileRows = h / TILE_SIZE;
}

// ---- Dirty tiles ----

void TilesMarkRect(int left, int top, int right, int bottom)
{
    // right and bottom are the last pixels, not one past them: 30..33 touches columns 0 and 1. A
    // rectangle wholly past the right or bottom edge leaves the loops below empty once the ends
    // are clamped.
    if (right < left || bottom < top) return;
    int c0 = left / TILE_SIZE, c1 = right / TILE_SIZE;
    int r0 = top / TILE_SIZE, r1 = bottom / TILE_SIZE;
    if (c0 < 0) c0 = 0;
    if (r0 < 0) r0 = 0;
    if (c1 >= gTileColumns) c1 = gTileColumns - 1;
    if (r1 >= gTileRows) r1 = gTileRows - 1;
    for (int r = r0; r <= r1; r++)
        for (int c = c0; c <= c1; c++) {
            gDirtyTiles[r * gTileColumns + c] = 1;
            gTileDrawnMap[r * gTileColumns + c] |= 1;
        }
}

void ScreenInvalidateAll()
{
    int cols = gViewWidth / TILE_SIZE;
    for (int r = 0; r < gTileRows; r++)
        for (int c = 0; c < cols; c++) gDirtyTiles[r * gTileColumns + c] = 1;
}

void BottomBarInvalidate()
{
    int cols = gViewWidth / TILE_SIZE;
    if (gTileRows <= 0) return;
    for (int c = 0; c < cols; c++) gDirtyTiles[(gTileRows - 1) * gTileColumns + c] = 1;
}

void PanelInvalidate()
{
    for (int r = 0; r < gTileRows; r++)
        for (int c = gViewWidth / TILE_SIZE; c < gTileColumns; c++) gDirtyTiles[r * gTileColumns + c] = 1;
}

// ---- Picking ----

static int32_t  sPickIndex = -1;
static uint16_t sPickValue;

// Remembers one pixel for MousePickTest to compare with. To learn which object lies under the
// mouse, call it again before each object, as a change made by an earlier one keeps counting as a
// hit.
void MousePickBegin()
{
    gPickHit = 0;
    sPickIndex = -1;
    if (!gBackBuffer || gMouseX < 0 || gMouseY < 0 || gMouseX >= gScreenWidth || gMouseY >= gScreenHeight)
        return;
    sPickIndex = gMouseY * (gBackBufferPitch / 2) + gMouseX;
    sPickValue = gBackBuffer[sPickIndex];
}

void MousePickTest()
{
    gPickHit = sPickIndex >= 0 && gBackBuffer && gBackBuffer[sPickIndex] != sPickValue;
}

// ---- Run-length sprites ----

int RleSpriteCheck(const uint8_t* s, uint32_t size, uint32_t* used)
{
    // Walks the codes as SpriteBlit does, without drawing, and returns 0 with the length up to and
    // including the end code in *used, or -1 when the data runs out or holds an undefined code.
    if (!s || size < sizeof(RleSpriteHeader) + 1) return -1;
    uint32_t i = sizeof(RleSpriteHeader);
    while (i < size) {
        uint8_t code = s[i++];
        if (code == 0xFF) { if (used) *used = i; return 0; }
        if (code == 0xFE || code >= 0xC0) {
            if (code >= 0xE0 && code != 0xFE) return -1;
            continue;
        }
        // The low five bits are the run length, the top three its kind: 0x43 is kind 2 with 3
        // pixels and 6 data bytes. Kinds 0 and 5 carry no data.
        uint32_t n = code & 0x1F, kind = code >> 5, bytes = 0;
        if (kind == 1 || kind == 4) bytes = n;
        else if (kind == 2 || kind == 3) bytes = 2 * n;
        if (bytes > size - i) return -1;
        i += bytes;
    }
    return -1;
}

void SpriteBlit(const uint8_t* s, const uint8_t* end, const uint16_t* pal, int x, int y,
                uint16_t* target, int pitch, const BlitClip* clip)
{
    if (!s || !target || !clip || end - s < int(sizeof(RleSpriteHeader))) return;
    RleSpriteHeader h;
    memcpy(&h, s, sizeof h);
    int x0 = x + h.boxLeft, y0 = y + h.boxTop;
    // Quick rejection by the header's box; gPickHit then keeps its earlier value, since
    // MousePickTest is not reached.
    if (!(x0 < clip->right && x0 + h.boxWidth > 0 && y0 < clip->bandBottom && y0 + h.boxHeight > clip->bandTop))
        return;
    // Only the back buffer has dirty tiles. The marks come from the header's box, not the pixels,
    // so a box smaller than its runs would leave pixels the terrain pass does not paint over. The
    // band is not applied, which may mark a few tiles too many.
    bool onScreen = target == gBackBuffer;
    if (onScreen) {
        int top = y0 < 0 ? 0 : y0, left = x0 < 0 ? 0 : x0;
        int bottom = y0 + h.boxHeight - 1, right = x0 + h.boxWidth - 1;
        if (bottom > clip->bottom - 1) bottom = clip->bottom - 1;
        if (right > clip->right - 1) right = clip->right - 1;
        TilesMarkRect(left, top, right, bottom);
    }
    // Rows are drawn inside the band and above the bottom edge; runs are cut at both side
    // edges, so a sprite wider than the clip stays inside it too.
    int rowTop = clip->bandTop < 0 ? 0 : clip->bandTop;
    int rowEnd = clip->bottom < clip->bandBottom ? clip->bottom : clip->bandBottom;
    int right = clip->right;
    int stride = pitch / 2;
    int half = gPixBlendMask;
    const uint8_t* p = s + sizeof h;
    int row = y + h.firstRow, col = 0;
    while (p < end && row < rowEnd) {
        uint8_t code = *p++;
        if (code == 0xFF) break;
        if (code == 0xFE) { row++; col = 0; continue; }
        int n = code & 0x1F;
        if (code >= 0xC0) {
            if (code >= 0xE0) break;   // undefined: the sprite ends here
            row += n;
            col = 0;
            continue;
        }
        int kind = code >> 5;
        int dataPer = (kind == 1 || kind == 4) ? 1 : (kind == 2 || kind == 3) ? 2 : 0;
        if (end - p < n * dataPer) break;
        int sx = x + col;
        bool rowVisible = row >= rowTop;
        // a and b cut the run to columns 0..right - 1: with sx = -3 and n = 8, a is 3, so d[3] is
        // column 0 of the row. d itself may point left of the row; only d[a]..d[b - 1] are
        // touched.
        int a = sx < 0 ? -sx : 0;                      // first visible entry
        int b = sx + n > right ? right - sx : n;        // end of the visible entries
        if (rowVisible && a < b) {
            uint16_t* d = target + ptrdiff_t(row) * stride + sx;
            const uint8_t* q = p;
            switch (kind) {
            case 0: break;
            case 1:
#pragma GCC unroll 4
                for (int i = a; i < b; i++) d[i] = pal[q[i]];
                break;
            // Each pixel has two bytes, palette index and darkening level 0..31. The sum is a
            // plain 16-bit add, so darkened target and colour must fit together in each channel;
            // kind 3 uses PixAddSat instead.
            case 2:
#pragma GCC unroll 4
                for (int i = a; i < b; i++)
                    d[i] = uint16_t(PixDarken(d[i], q[2 * i + 1] & 31) + pal[q[2 * i]]);
                break;
            case 3:
                for (int i = a; i < b; i++)
                    d[i] = PixAddSat(PixDarken(d[i], q[2 * i + 1] & 31), pal[q[2 * i]]);
                break;
            case 4: PixDarkenRun(d + a, q + a, b - a); break;
            case 5: for (int i = a; i < b; i++) d[i] = uint16_t((d[i] & half) >> 1); break;
            default: break;
            }
        }
        p += n * dataPer;
        col += n;
    }
    MousePickTest();
}

static void DrawBanked(int n, const uint16_t* pal, int x, int y, const BlitClip* clip)
{
    if (!gBackBuffer) return;
    SpriteBlit(SpriteData(n), SpritePoolEnd(), pal, x, y, gBackBuffer, gBackBufferPitch, clip);
}

static BlitClip ViewClip()
{
    return BlitClip{gViewWidth, gViewHeight, gClipTop, gClipBottom};
}

// Told of SpriteDraw and SpriteDrawDimmed calls before clipping, so also for sprites that end up
// off the view; SpriteDrawFullScreen does not call it.
void (*gSpriteDrawHook)(int n, int x, int y, int dimmed);

void SpriteDraw(int n, int x, int y)
{
    if (gSpriteDrawHook) gSpriteDrawHook(n, x, y, 0);
    BlitClip c = ViewClip();
    DrawBanked(n, SpritePalette(n), x, y, &c);
}

void SpriteDrawDimmed(int n, int x, int y)
{
    if (gSpriteDrawHook) gSpriteDrawHook(n, x, y, 1);
    BlitClip c = ViewClip();
    DrawBanked(n, SpriteHalfPalette(n), x, y, &c);
}

void SpriteDrawFullScreen(int n, int x, int y)
{
    BlitClip c{gScreenWidth, gScreenHeight, gClipTop, gClipBottom};
    DrawBanked(n, SpritePalette(n), x, y, &c);
}

// Draws into the panel or status bar image, not the screen. SpriteBlit marks no tiles for such a
// target, so the change shows only after PanelInvalidate or BottomBarInvalidate and the next
// terrain pass.
void SpriteDrawPanel(int which, int n, int x, int y, int w)
{
    // Clipped to the image drawn into, whatever the band says.
    uint16_t* img = which ? gStatusBarBuffer : gPanelBuffer;
    if (!img) return;
    int imgW = which ? gViewWidth : PANEL_WIDTH;
    int imgH = which ? STATUS_BAR_HEIGHT : gPanelBufferRows;
    if (which && gStatusBarCapacity < gViewWidth * STATUS_BAR_HEIGHT) return;
    int right = x + w < imgW ? x + w : imgW;
    int bandBottom = gClipBottom < imgH ? gClipBottom : imgH;
    BlitClip c{right, imgH, gClipTop, bandBottom};
    SpriteBlit(SpriteData(n), SpritePoolEnd(), SpritePalette(n), x, y, img, imgW * 2, &c);
}

void SpriteDrawToImage(void* image, int n, int x, int y)
{
    if (!image) return;
    uint16_t wh[2];
    memcpy(wh, image, 4);
    BlitClip c{wh[0], wh[1], 0, wh[1]};
    uint16_t* px = reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(image) + 4);
    SpriteBlit(SpriteData(n), SpritePoolEnd(), SpritePalette(n), x, y, px, wh[0] * 2, &c);
}

void CursorDraw()
{
    if (!gMouseAbsoluteMode || !gCursorSprite || !gCursorPalette || !gBackBuffer) return;
    BlitClip c{gScreenWidth, gScreenHeight, 0, gScreenHeight};
    int pick = gPickHit;   // the cursor is not an object under the mouse
    SpriteBlit(gCursorSprite, SpritePoolEnd(), gCursorPalette, gMouseScreenX - gCursorHotX,
               gMouseScreenY - gCursorHotY, gBackBuffer, gBackBufferPitch, &c);
    gPickHit = pick;
}

// pitch is in bytes, as for SpriteBlit. A source rectangle that leaves the image is dropped whole,
// not cut, and no tiles are marked, so a caller drawing on the back buffer has to mark them itself
// for the terrain to come back.
void ImageRectDraw(uint16_t* target, int pitch, int dstX, int dstY, int srcX, int srcY, int w,
                   int h, const void* image)
{
    if (!target || !image) return;
    uint16_t wh[2];
    memcpy(wh, image, 4);
    // The source stays inside the image; the target is the caller's to keep.
    if (srcX < 0 || srcY < 0 || srcX + w > wh[0] || srcY + h > wh[1] || w <= 0 || h <= 0) return;
    const uint16_t* src = reinterpret_cast<const uint16_t*>(static_cast<const uint8_t*>(image) + 4);
    for (int r = 0; r < h; r++)
        memcpy(target + ptrdiff_t(dstY + r) * (pitch / 2) + dstX,
               src + size_t(srcY + r) * wh[0] + srcX, size_t(w) * 2);
}

// ---- Terrain ----

// Each terrain tile in display colours, plain and at half brightness, made when first drawn:
// most tiles of a frame are then row copies.
static uint16_t* sPlainCache;
static uint16_t* sHalfCache;
static uint8_t*  sCacheReady;   // per tile: bit 0 plain made, bit 1 half made

// Fog-edge tiles painted lately, by (tile, shapes): a frame repaints mostly the same ones.
enum { EDGE_SETS = 512, EDGE_WAYS = 2, EDGE_CACHE = EDGE_SETS * EDGE_WAYS };
static uint16_t* sEdgeCache;
static uint32_t  sEdgeKeys[EDGE_CACHE];   // tile << 8 | visibility << 4 | explored, + 1; 0 empty
static uint8_t   sEdgeNext[EDGE_SETS];    // the way a miss replaces

// Call it after gTilePalette's colours change, as both caches hold finished pixels. It marks no
// tiles dirty and leaves gShadeTable alone, from which the fog-edge tiles are then remade.
void TilesPaletteChanged()
{
    if (sCacheReady && gTileCount > 0) memset(sCacheReady, 0, size_t(gTileCount));
    memset(sEdgeKeys, 0, sizeof sEdgeKeys);
}

static void CacheFree()
{
    MemFree(sEdgeCache);
    sEdgeCache = nullptr;
    memset(sEdgeKeys, 0, sizeof sEdgeKeys);
    MemFree(sPlainCache);
    MemFree(sHalfCache);
    MemFree(sCacheReady);
    sPlainCache = sHalfCache = nullptr;
    sCacheReady = nullptr;
}

static const uint16_t* CachedTile(int tile, bool half)
{
    if (!sCacheReady) {
        sPlainCache = static_cast<uint16_t*>(MemAllocZeroed(size_t(gTileCount) * TILESET_TILE_BYTES, 2));
        sHalfCache = static_cast<uint16_t*>(MemAllocZeroed(size_t(gTileCount) * TILESET_TILE_BYTES, 2));
        sCacheReady = static_cast<uint8_t*>(MemAllocZeroed(size_t(gTileCount), 1));
        // All three blocks or none, because a set sCacheReady is taken as proof of the other two.
        if (!sPlainCache || !sHalfCache || !sCacheReady) { CacheFree(); return nullptr; }
    }
    uint16_t* out = (half ? sHalfCache : sPlainCache) + size_t(tile) * TILESET_TILE_BYTES;
    uint8_t bit = half ? 2 : 1;
    if (!(sCacheReady[tile] & bit)) {
        const uint8_t* src = gTileSetData + TILESET_PALETTE_BYTES + size_t(tile) * TILESET_TILE_BYTES;
        const uint16_t* pal = gTilePalette;
        int mask = gPixBlendMask;
        for (int i = 0; i < TILESET_TILE_BYTES; i++)
            out[i] = half ? uint16_t((pal[src[i]] & mask) >> 1) : pal[src[i]];
        sCacheReady[tile] |= bit;
    }
    return out;
}

int TileSetLoad(const char* name)
{
    // The old set goes first, so a failed load leaves no set at all.
    TileSetFree();
    uint32_t size = 0;
    uint8_t* data = static_cast<uint8_t*>(ResLoad(name, &size));
    if (!data) return 0;
    if (size < TILESET_PALETTE_BYTES + TILESET_TILE_BYTES) { MemFree(data); return 0; }
    gTileSetData = data;
    gTileCount = int32_t((size - TILESET_PALETTE_BYTES) / TILESET_TILE_BYTES);
    // The palette lies at the front of the file data and is not a copy; it goes with gTileSetData.
    gTilePalette = reinterpret_cast<uint16_t*>(data);
    PixShadeTable();
    return 1;
}

void TileSetFree()
{
    CacheFree();
    MemFree(gTileSetData);
    gTileSetData = nullptr;
    gTilePalette = nullptr;
    gTileCount = 0;
}

// One 32-pixel row in eight word moves, inlined (a call per 64 bytes costs as much again).
static inline void CopyRow32(uint16_t* dst, const uint16_t* src)
{
    uint64_t w[8];
    memcpy(w, src, 64);
    memcpy(dst, w, 64);
}

static void CopyBlock(uint16_t* dst, int dstStride, const uint16_t* src, int srcStride)
{
    for (int r = 0; r < TILE_SIZE; r++) CopyRow32(dst + r * dstStride, src + r * srcStride);
}

void TerrainDrawTile(int row, int column, int tile, int vis, int expl)
{
    if (row < 0 || row >= gTileRows || column < 0 || column >= gTileColumns || !gBackBuffer) return;
    vis &= 15;
    expl &= 15;
    int i = row * gTileColumns + column;
    uint8_t pair = uint8_t(vis << 4 | expl);
    // An unmarked tile with the same pair is skipped. The tile number is not compared, so when the
    // map shows another tile here, after scrolling for instance, the caller must mark it dirty.
    if (!gDirtyTiles[i] && gTileShapeCache[i] == pair) {
        gTileDrawnMap[i] = uint8_t(expl << 1);
        return;
    }
    gTileShapeCache[i] = pair;
    gDirtyTiles[i] = 0;
    gTileDrawnMap[i] = uint8_t(expl << 1 | 1);
    int stride = gBackBufferPitch / 2;
    uint16_t* dst = gBackBuffer + ptrdiff_t(row) * TILE_SIZE * stride + column * TILE_SIZE;
    if (tile >= 0x20000) {
        int k = tile - 0x20000;
        if (gStatusBarBuffer && (k + 1) * TILE_SIZE <= gViewWidth &&
            gStatusBarCapacity >= gViewWidth * TILE_SIZE)
            CopyBlock(dst, stride, gStatusBarBuffer + k * TILE_SIZE, gViewWidth);
        return;
    }
    // The panel image is five tiles wide: k = 12 is its row 2, column 2, both counted from 0.
    if (tile >= 0x10000) {
        int k = tile - 0x10000;
        int pr = k / 5, pc = k % 5;
        if (gPanelBuffer && (pr + 1) * TILE_SIZE <= gPanelBufferRows)
            CopyBlock(dst, stride, gPanelBuffer + pr * TILE_SIZE * PANEL_WIDTH + pc * TILE_SIZE, PANEL_WIDTH);
        return;
    }
    if (!gTileSetData || expl == 0) {
        for (int r = 0; r < TILE_SIZE; r++) memset(dst + r * stride, 0, 64);
        return;
    }
    if (tile < 0 || tile >= gTileCount) tile = 0;   // a map naming a tile the set lacks
    const uint8_t* src = gTileSetData + TILESET_PALETTE_BYTES + size_t(tile) * TILESET_TILE_BYTES;
    // How the pair picks the look: explored 0 was painted black above; 1..14 takes a mask from
    // gFogMasks[1]; explored 15 with vis 1..14 takes one from gFogMasks[0]; with vis 0 the tile is
    // plain and with vis 15 at half brightness.
    const uint8_t* mask = nullptr;
    if (expl != 15) mask = gFogMasks[1] ? gFogMasks[1] + expl * FOG_MASK_BYTES : nullptr;
    else if (vis != 0 && vis != 15) mask = gFogMasks[0] ? gFogMasks[0] + vis * FOG_MASK_BYTES : nullptr;
    if (!mask) {
        const uint16_t* pix = CachedTile(tile, expl == 15 && vis == 15);
        if (pix) {
            CopyBlock(dst, stride, pix, TILE_SIZE);
            return;
        }
    }
    if (mask) {
        if (!sEdgeCache) sEdgeCache = static_cast<uint16_t*>(MemAllocZeroed(size_t(EDGE_CACHE) * TILESET_TILE_BYTES, 2));
        if (sEdgeCache) {
            // Adding 1 keeps 0 free for an empty slot: tile 3 with vis 0 and explored 7 gives
            // 0x307 + 1 = 0x308. The key does not cover the masks' contents, so new masks need the
            // keys cleared.
            uint32_t key = (uint32_t(tile) << 8 | uint32_t(pair)) + 1;
            // The shift leaves 0..511, which must match EDGE_SETS.
            uint32_t set = (key * 2654435761u) >> 23;   // 9 bits
            uint32_t slot = set * EDGE_WAYS;
            if (sEdgeKeys[slot] != key) slot++;
            if (sEdgeKeys[slot] != key) {
                // Neither way holds the key: the two are replaced in turn, whichever was used
                // last.
                slot = set * EDGE_WAYS + sEdgeNext[set];
                sEdgeNext[set] ^= 1;
                uint16_t* out = sEdgeCache + size_t(slot) * TILESET_TILE_BYTES;
                const uint16_t* shade = &gShadeTable[0][0];
                for (int i = 0; i < TILESET_TILE_BYTES; i++) out[i] = shade[(mask[i] & 31u) << 8 | src[i]];
                sEdgeKeys[slot] = key;
            }
            const uint16_t* pix = sEdgeCache + size_t(slot) * TILESET_TILE_BYTES;
            CopyBlock(dst, stride, pix, TILE_SIZE);
            return;
        }
    }
    const uint16_t* pal = gTilePalette;
    int half = gPixBlendMask;
    for (int r = 0; r < TILE_SIZE; r++, src += TILE_SIZE, dst += stride) {
        if (mask) {
            const uint8_t* m = mask + r * TILE_SIZE;
            const uint16_t* shade = &gShadeTable[0][0];
            for (int c = 0; c < TILE_SIZE; c++) dst[c] = shade[(m[c] & 31u) << 8 | src[c]];
        } else if (expl == 15 && vis == 15) {
            for (int c = 0; c < TILE_SIZE; c++) dst[c] = uint16_t((pal[src[c]] & half) >> 1);
        } else {
            for (int c = 0; c < TILE_SIZE; c++) dst[c] = pal[src[c]];
        }
    }
}

// Walks the view row by row, the panel's tiles at the end of each row, then one last row for the
// status bar. k runs on across rows, so the panel must be five columns wide to match the division
// in TerrainDrawTile.
void TerrainDrawView()
{
    int viewCols = gViewWidth / TILE_SIZE, viewRows = gViewHeight / TILE_SIZE;
    int panelCols = gTileColumns - viewCols;
    int k = 0;
    for (int r = 0; r < viewRows; r++) {
        if (gTerrainCellFn)
            for (int c = 0; c < viewCols; c++) {
                int tile = 0, vis = 15, expl = 0;
                gTerrainCellFn(c, r, &tile, &vis, &expl);
                // The mask keeps map tiles below 0x2000, clear of the 0x10000 and 0x20000 codes of
                // panel and status bar.
                TerrainDrawTile(r, c, tile & 0x1FFF, vis, expl);
            }
        for (int j = 0; j < panelCols; j++) TerrainDrawTile(r, viewCols + j, 0x10000 + k++, 15, 15);
    }
    for (int j = 0; j < panelCols; j++) TerrainDrawTile(viewRows, viewCols + j, 0x10000 + k++, 15, 15);
    for (int c = 0; c < viewCols; c++) TerrainDrawTile(viewRows, c, 0x20000 + c, 15, 15);
}

// ---- Selection box ----

static uint8_t sDash = 0xF0;

static inline uint8_t Rotl(uint8_t v) { return uint8_t(v << 1 | v >> 7); }

// Draws the outline clockwise from the top left, so the dash pattern runs on round the corners. An
// edge outside the view is left out, not moved to the border.
void SelectionBoxDraw()
{
    int l = gSelBoxLeft, t = gSelBoxTop, r = gSelBoxRight, b = gSelBoxBottom;
    uint8_t start = sDash;
    sDash = Rotl(start);   // the dashes march one pixel per call
    if (l == r || t == b || r < 0 || b < 0 || l >= gViewWidth || t >= gViewHeight || !gBackBuffer) return;
    uint8_t pat = start;
    int stride = gBackBufferPitch / 2;
    int xl = l < 0 ? 0 : l, xr = r >= gViewWidth ? gViewWidth - 1 : r;
    int yt = t < 0 ? 0 : t, yb = b >= gViewHeight ? gViewHeight - 1 : b;
    auto put = [&](int x, int y) {
        // Eight-pixel pattern, one bit per pixel: 0xF0 skips four pixels, then draws four.
        pat = Rotl(pat);
        if (!(pat & 1)) gBackBuffer[ptrdiff_t(y) * stride + x] = gSelBoxColour;
    };
    if (t >= 0) { for (int x = xl; x <= xr; x++) put(x, t); TilesMarkRect(xl, t, xr, t); }
    if (r < gViewWidth) { for (int y = yt; y <= yb; y++) put(r, y); TilesMarkRect(r, yt, r, yb); }
    if (b < gViewHeight) { for (int x = xr; x >= xl; x--) put(x, b); TilesMarkRect(xl, b, xr, b); }
    if (l >= 0) { for (int y = yb; y >= yt; y--) put(l, y); TilesMarkRect(l, yt, l, yb); }
}
