// The minimap, redrawn whole every frame from the map cells with the tile colours made when
// the tile set was loaded.
#include "view/minimap.h"
#include "view/globe.h"
#include "view/view.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "world/map.h"
#include "world/session.h"

// Turns the world around the view into a 128 x 128 picture in the panel buffer. TileColorsBuild
// averages each tile into 1, 4 or 16 colours, which RadarDraw later looks up by map cell.
// MinimapViewUpdate settles the zoom, then the frame, origin, globe flag and mouse cell kept in
// the globals here, and calls RadarDraw last because it reads them. MinimapScrollTo moves the view
// from the mouse or a bookmark and goes through the same update.
int32_t  gMinimapZoom = 1;
int32_t  gMinimapFits;
int32_t  gMinimapOriginX, gMinimapOriginY;
uint8_t  gMinimapTileColours = 1;
uint16_t gMinimapPlainColour = 0x1863;
int32_t  gMinimapFrameX, gMinimapFrameY;
int32_t  gMinimapFrameWidth, gMinimapFrameHeight;
int32_t  gMinimapFrameOffset;
uint16_t gMinimapMouseCell;

// Used after a one-bit right shift: it clears the bit that slid from one channel into the top of
// the next. 0xFFFF shifts to 0x7FFF and masks to 0x7BEF in 565. The mask value is also a mid grey,
// which RadarDraw uses as the deposit colour.
static uint16_t HalfMask() { return gPixelFormat == 555 ? 0x3DEF : 0x7BEF; }

void TileColorsBuild() {
    if (!gTileSetData || gTileCount <= 0 || !gTileColours1 || !gTileColours2 || !gTileColours4) return;
    const uint16_t* pal = reinterpret_cast<const uint16_t*>(gTileSetData);
    // The averages are taken from the stored RGB565 palette; a 555 display may have converted
    // it already (entry 255 never is).
    uint16_t p565[256];
    for (int i = 0; i < 256; i++) {
        uint16_t p = pal[i];
        p565[i] = gPixelFormat == 555 && i < 255 ? uint16_t((p & 0x7FE0) << 1 | (p & 0x1F)) : p;
    }
    // Divides channel sums by the n pixels behind them. Green is summed in 6 bits, so a 555 result
    // needs one more halving: a full sum of 64512 over 1024 pixels gives 63 for 565 and 31 for
    // 555.
    auto colour = [](uint32_t r, uint32_t g, uint32_t b, uint32_t n) -> uint16_t {
        if (gPixelFormat == 555) return uint16_t((r / n) << 10 | (g / (2 * n)) << 5 | (b / n));
        return uint16_t((r / n) << 11 | (g / n) << 5 | (b / n));
    };
    for (int t = 0; t < gTileCount; t++) {
        const uint8_t* px = gTileSetData + TILESET_PALETTE_BYTES + size_t(t) * TILESET_TILE_BYTES;
        uint32_t sum[3] = {}, q[4][3] = {}, k[16][3] = {};
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                uint16_t c = p565[px[y * 32 + x]];
                uint32_t ch[3] = {uint32_t(c >> 11), uint32_t((c >> 5) & 0x3F), uint32_t(c & 0x1F)};
                // Picks the 16-pixel quarter and the 8-pixel sixteenth, both row by row. Pixel x
                // 20, y 9 falls in quarter 1 and sixteenth 6. RadarDraw relies on this order when
                // it copies the blocks out.
                int qi = (y / 16) * 2 + x / 16, ki = (y / 8) * 4 + x / 8;
                for (int j = 0; j < 3; j++) {
                    sum[j] += ch[j];
                    q[qi][j] += ch[j];
                    k[ki][j] += ch[j];
                }
            }
        gTileColours1[t] = colour(sum[0], sum[1], sum[2], 1024);
        for (int i = 0; i < 4; i++) gTileColours2[t * 4 + i] = colour(q[i][0], q[i][1], q[i][2], 256);
        for (int i = 0; i < 16; i++) gTileColours4[t * 16 + i] = colour(k[i][0], k[i][1], k[i][2], 64);
    }
}

// Only ever raises a valid zoom, doubling until it reaches the least one or 4. A map 32 cells wide
// gives 128 / 32 = 4, so zoom 1 goes to 2 and then 4; a map 20 wide asks for 6 and stops at 4.
void RouteScaleMin() {
    if (gMinimapZoom != 1 && gMinimapZoom != 2 && gMinimapZoom != 4) gMinimapZoom = 1;
    if (gMapWidth <= 0) return;
    int least = MINIMAP_SIZE / gMapWidth;
    while (gMinimapZoom < least && gMinimapZoom < 4) gMinimapZoom *= 2;
}

void MinimapViewUpdate() {
    if (gMapWidth <= 0 || gMapHeight <= 0) return;
    RouteScaleMin();
    int vw = gViewWidth, rows = gTileRows, z = gMinimapZoom;
    int b, c;
    if (z == 1) {
        // b and c are the cells left of and above the view that centre it in the minimap. With a
        // view 640 pixels wide, zoom 1 gives (128 - 20) / 2 = 54 and zoom 2 gives (128 - 40) / 4 =
        // 22, putting the frame's left edge at pixel 53 or 43.
        b = (128 - vw / 32) / 2;
        c = (128 - rows) / 2;
        gMinimapFrameWidth = vw / 32 + 1;
        gMinimapFrameHeight = rows;
    } else if (z == 2) {
        b = (128 - vw / 16) / 4;
        c = (128 - 2 * rows) / 4;
        gMinimapFrameWidth = vw / 16 + 1;
        gMinimapFrameHeight = 2 * rows - 1;
    } else {
        b = (128 - vw / 8) / 8;
        c = (128 - 4 * rows) / 8;
        gMinimapFrameWidth = vw / 8 + 1;
        gMinimapFrameHeight = 4 * rows - 3;
    }
    gMinimapFrameX = z * b - 1;
    gMinimapFrameY = z * c - 1;
    gMinimapFrameOffset = gMinimapFrameY * (PANEL_WIDTH * 2) + gMinimapFrameX * 2;
    gMinimapOriginX = gViewCellX - b;
    gMinimapOriginY = gViewCellY - c;
    // RadarDraw takes the origin modulo the map size, and a negative origin would give a negative
    // cell index, so it is lifted to zero or above first.
    for (int guard = 0; gMinimapOriginX < 0 && guard < 64; guard++) gMinimapOriginX += gMapWidth;
    for (int guard = 0; gMinimapOriginY < 0 && guard < 64; guard++) gMinimapOriginY += gMapHeight;
    // Zoom 1 always selects the globe; a larger zoom does so only when it equals 128 / map width.
    gMinimapFits = (MINIMAP_SIZE / gMapWidth == z || z == 1) ? 1 : 0;
    // Clamping makes a cursor beyond the view, such as over the panel, count as the view's nearest
    // edge cell.
    int mx = gMouseX < 0 ? 0 : gMouseX >= vw ? vw - 1 : gMouseX;
    int my = gMouseY < 0 ? 0 : gMouseY >= gViewHeight ? gViewHeight - 1 : gMouseY;
    gMinimapMouseCell = uint16_t(((mx / 32 + gViewCellX) & gCellMaskX) << 8 | ((my / 32 + gViewCellY) & gCellMaskY));
    RadarDraw();
}

static uint16_t* MinimapPixels() {
    // The drawing code writes through this pointer without checking rows, so a buffer shorter than
    // 134 rows yields null and nothing is drawn.
    if (!gPanelBuffer || gPanelBufferRows < MINIMAP_PANEL_Y + MINIMAP_SIZE) return nullptr;
    return gPanelBuffer + MINIMAP_PANEL_Y * PANEL_WIDTH + MINIMAP_PANEL_X;
}

static bool SideColour(int side, uint16_t* out) {
    // Occupant kinds carry the side in four bits, so 8 to 15 can arrive here; they are refused and
    // the cell keeps its terrain colour.
    if (side < 0 || side >= 8) return false;
    *out = gSideColours[side];
    return true;
}

// Builds each cell as a z x z block in sq, later layers overwriting earlier ones: black if
// unexplored, terrain, fog, deposit, occupant, unit, mouse cell. The order decides what wins, so a
// unit hides the building under it.
void RadarDraw() {
    uint16_t* base = MinimapPixels();
    if (!base || gMapWidth <= 0 || gMapHeight <= 0) return;
    const int z = gMinimapZoom == 2 || gMinimapZoom == 4 ? gMinimapZoom : 1;
    const int n = MINIMAP_SIZE / z;
    const uint16_t half = HalfMask();
    const uint16_t* tc = z == 1 ? gTileColours1 : z == 2 ? gTileColours2 : gTileColours4;
    uint16_t sq[16];
    for (int cy = 0; cy < n; cy++)
        for (int cx = 0; cx < n; cx++) {
            // The modulo wraps the picture round the map's edges, so a map smaller than the
            // minimap repeats.
            int x = (gMinimapOriginX + cx) % gMapWidth, y = (gMinimapOriginY + cy) % gMapHeight;
            const MapCell& cell = MapCellAt(x, y);
            for (int i = 0; i < z * z; i++) sq[i] = 0;
            if (cell.tile & MAP_TILE_EXPLORED) {
                int tile = cell.tile & 0x1FFF;
                if (tile >= gTileCount) tile = 0;
                for (int i = 0; i < z * z; i++)
                    sq[i] = gMinimapTileColours && tc && gTileCount > 0 ? tc[tile * z * z + i] : gMinimapPlainColour;
                bool inSight = !(cell.tile & MAP_TILE_FOGGED);
                if (!inSight)
                    for (int i = 0; i < z * z; i++) sq[i] = uint16_t((sq[i] >> 1) & half);
                // Deposits are marked in fogged cells too, but not on the globe. The chequer
                // leaves half the terrain showing; at zoom 1 a cell has one pixel, so the pattern
                // runs across cells by the parity of x and y.
                if (!gMinimapFits && gDepositMap[DepositIndex(x, y)].words[0]) {
                    if (z == 1) {
                        if (((x ^ y) & 1) == 0) sq[0] = half;
                    } else if (z == 2) {
                        sq[0] = sq[3] = half;
                    } else {
                        for (int r = 0; r < 4; r++)
                            for (int c = 0; c < 4; c++)
                                if ((r & 1) == (c & 1)) sq[r * 4 + c] = half;
                    }
                }
                uint16_t col;
                if (inSight && cell.occupant && (cell.occupantKind & 0xF0) != OCCUPANT_DECORATION &&
                    SideColour(cell.occupantKind & 0x0F, &col))
                    for (int i = 0; i < z * z; i++) sq[i] = col;
                if (inSight && cell.unitHead && SideColour(ObjectIdSide(cell.unitHead), &col))
                    for (int i = 0; i < z * z; i++) sq[i] = col;
            }
            if (gMinimapMouseCell == uint16_t(x << 8 | y)) {
                if (z < 4) {
                    for (int i = 0; i < z * z; i++) sq[i] = 0xFFE7;
                } else {
                    // Marks the block's rim without its corners, leaving the four middle pixels to
                    // show what is in the cell.
                    sq[1] = sq[2] = sq[13] = sq[14] = 0xFFE7;
                    sq[4] = sq[7] = sq[8] = sq[11] = 0xFFE7;
                }
            }
            uint16_t* d = base + cy * z * PANEL_WIDTH + cx * z;
            for (int r = 0; r < z; r++)
                for (int c = 0; c < z; c++) d[r * PANEL_WIDTH + c] = sq[r * z + c];
        }
    if (!gMinimapFits) {
        RadarDrawViewFrame();
    } else {
        // Shades the pixels just drawn in place, so the cells must be redrawn before each pass or
        // the globe would darken further every time.
        for (int r = 0; r < MINIMAP_SIZE; r++)
            for (int c = 0; c < MINIMAP_SIZE; c++) {
                uint16_t& p = base[r * PANEL_WIDTH + c];
                if (gGlobeDiscMask[r][c] & 0x80) {
                    p = gGlobeSky[r][c];
                    continue;
                }
                uint16_t s = gGlobeShade[r][c];
                // The code's low byte: 0x01 keeps, 0x02 halves once, 0x04 twice, 0x08 three times.
                int halvings = s & 0x01 ? 0 : s & 0x02 ? 1 : s & 0x04 ? 2 : s & 0x08 ? 3 : 4;
                for (int h = 0; h < halvings; h++) p = uint16_t((p >> 1) & half);
            }
    }
    RadarMarkDirty();
}

void RadarDrawViewFrame() {
    uint16_t* base = MinimapPixels();
    if (!base) return;
    // The frame can start at -1 or run past the edge, so each pixel is clipped to keep it out of
    // the rest of the panel.
    auto put = [base](int x, int y) {
        if (x >= 0 && x < MINIMAP_SIZE && y >= 0 && y < MINIMAP_SIZE) base[y * PANEL_WIDTH + x] = 0xDEFF;
    };
    int x0 = gMinimapFrameX, y0 = gMinimapFrameY, w = gMinimapFrameWidth, h = gMinimapFrameHeight;
    if (w <= 0 || h <= 0) return;
    for (int i = 0; i < w; i++) put(x0 + i, y0);
    for (int i = 0; i < h; i++) put(x0 + w - 1, y0 + i);
    for (int i = w - 1; i >= 0; i--) put(x0 + i, y0 + h - 1);
    for (int i = h - 1; i >= 0; i--) put(x0, y0 + i);
}

// Flags the 5 x 5 screen tiles from the panel's left edge; 160 pixels cover the minimap, which
// ends at 134.
void RadarMarkDirty() {
    if (!gDirtyTiles || !gTileDrawnMap) return;
    int c0 = gViewWidth / 32;
    for (int r = 0; r < 5 && r < gTileRows; r++)
        for (int c = c0; c < c0 + 5 && c < gTileColumns; c++) {
            gDirtyTiles[r * gTileColumns + c] = 1;
            gTileDrawnMap[r * gTileColumns + c] = 31;
        }
}

void MinimapScrollTo(uint32_t how, int32_t bookmark) {
    if (gMapWidth <= 0 || gMapHeight <= 0) return;
    int z = gMinimapZoom == 2 || gMinimapZoom == 4 ? gMinimapZoom : 1;
    // Scales mouse pixels to cells: dx * k / 4 is dx / z. At zoom 2, a click 20 pixels right of
    // the centre moves the view 10 cells right.
    int k = 4 / z;
    if (how == 0) {
        int dx = int16_t(gViewWidth + MINIMAP_PANEL_X + 64 - gMouseX);
        int dy = int16_t(MINIMAP_PANEL_Y + 64 - gMouseY);
        // Adding eight map widths and taking the modulo twice keeps the cell in range even when
        // the move goes below zero.
        SetViewCellX(((gViewCellX - dx * k / 4 + 8 * gMapWidth) % gMapWidth + gMapWidth) % gMapWidth);
        SetViewCellY(((gViewCellY - dy * k / 4 + 8 * gMapHeight) % gMapHeight + gMapHeight) % gMapHeight);
    } else if (how == 1) {
        int dx = int16_t(gMouseDX), dy = int16_t(gMouseDY);
        // Dragging moves the view against the mouse, at twice the cells per pixel of a click.
        SetViewCellX(((gViewCellX - dx * k / 2 + 8 * gMapWidth) % gMapWidth + gMapWidth) % gMapWidth);
        SetViewCellY(((gViewCellY - dy * k / 2 + 8 * gMapHeight) % gMapHeight + gMapHeight) % gMapHeight);
    } else if (how == 2) {
        if (bookmark < 0 || bookmark >= CAMERA_BOOKMARKS) return;
        // A 64th of the view's pixel width is half its width in 32-pixel cells, so the bookmarked
        // cell lands in the middle.
        SetViewCellX((gCameraBookmarks[bookmark].x - gViewWidth / 64) & gCellMaskX);
        SetViewCellY((gCameraBookmarks[bookmark].y - gViewHeight / 64) & gCellMaskY);
    } else {
        return;
    }
    // The moved view is shown at once.
    for (int r = 0; r < 5; r++)
        for (int c = 0; c < 5; c++) TerrainDrawTile(r, gViewWidth / 32 + c, 0x10000 + r * 5 + c, 0, 15);
    // Must follow the cell changes above, since the origin and the mouse cell are worked out from
    // them.
    MinimapViewUpdate();
    ScreenInvalidateAll();
    if (gBackBuffer) ScreenPresent();
}
