// The real-time screen's regions (view top left, side panel along the right edge, status bar
// under the view), the display modes, the cell-in-view test and the screen shake.
#include "view/view.h"
#include "engine/base.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/fast.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "world/fog.h"
#include "world/map.h"
#include <cstring>

int32_t gViewHalfCellsX;
int32_t gViewHalfCellsY;
int32_t gDisplayMode;
int32_t gPanelBufferPitch;
int32_t gStatusBarPitch;

int32_t gShakeCounter;
ShakeStep gShakeSteps[SHAKE_STEPS];
double    gShakeZooms[SHAKE_STEPS];

// The terrain pass's source: the map cell under view tile (c, r) and its two fog shapes.
static void ViewTerrainCell(int c, int r, int* tile, int* visShape, int* exploredShape) {
    gFogQueryX = (gViewCellX + c) & gCellMaskX;
    gFogQueryY = (gViewCellY + r) & gCellMaskY;
    FogEdgeShape();
    *tile = MapCellAt(gFogQueryX, gFogQueryY).tile & 0x1FFF;
    *visShape = gFogEdgeFogged;
    *exploredShape = gFogEdgeExplored;
}

void LayoutGameView() {
    gTerrainCellFn = ViewTerrainCell;
    TilesLayout(gScreenWidth, gScreenHeight);
    gBackBufferPitch = gScreenWidth * 2;
    gPanelBufferPitch = gBackBufferPitch - 2 * gViewWidth;
    gStatusBarPitch = gViewWidth * 2;
    gViewHalfCellsX = gViewWidth / 32 / 2;
    gViewHalfCellsY = gViewHeight / 32 / 2;
}

void AllocViewBuffers() {
    // Sized once for the largest mode, so that every later mode fits.
    int panelW = gScreenWidth - gViewWidth;
    if (panelW <= 0) panelW = PANEL_WIDTH;
    gPanelBuffer = static_cast<uint16_t*>(MemAllocZeroed(size_t(panelW) * gScreenHeight, 2));
    gStatusBarBuffer = static_cast<uint16_t*>(MemAllocZeroed(size_t(gViewWidth) * 32, 2));
    if (!gPanelBuffer || !gStatusBarBuffer)
        AppFatal("not enough memory for the side panel and status bar images");
    gPanelBufferRows = gScreenHeight;
    gStatusBarCapacity = gViewWidth * 32;
    if (gDirtyTiles) memset(gDirtyTiles, 1, size_t(gTileColumns) * gTileRows);
}

void FreeViewBuffers() {
    if (gStatusBarBuffer) MemFree(gStatusBarBuffer);
    if (gPanelBuffer) MemFree(gPanelBuffer);
    gStatusBarBuffer = nullptr;
    gPanelBuffer = nullptr;
    gPanelBufferRows = 0;
    gStatusBarCapacity = 0;
}

int SetDisplayMode(int mode) {
    int w = 640, h = 480;
    if (mode == 1) { w = 800; h = 600; }
    else if (mode == 2) { w = 1024; h = 768; }
    // The argument itself is compared: an unknown one still falls to 640 x 480.
    if (mode == gDisplayMode) return gDisplayMode;
    DisplaySetResolution(w, h);
    // The display may have fallen back; the mode is what the screen now is.
    gDisplayMode = gScreenWidth == 800 ? 1 : gScreenWidth == 1024 ? 2 : 0;
    ScreenZoomSet(1.0, 1.0);
    PanelCommand(10);
    return gDisplayMode;
}

// x lies in the window lo..hi going right from lo, both ends included; a window as wide as
// the map or wider holds every column (it would otherwise wrap onto itself).
static int InWrapWindow(int x, int first, int span, int mask) {
    if (span + 3 > mask + 1) return 1;
    int lo = (first - 1) & mask, hi = (first + span + 1) & mask;
    x &= mask;
    return lo <= hi ? (x >= lo && x <= hi) : (x >= lo || x <= hi);
}

int IsCellOnScreen(int cellX, int cellY) {
    if (gMapWidth <= 0 || gMapHeight <= 0) return 0;
    if (MapCellAt(cellX & gCellMaskX, cellY & gCellMaskY).seenBy == 0) return 0;
    return InWrapWindow(cellX, gViewCellX, gTileColumns, gCellMaskX) &&
           InWrapWindow(cellY, gViewCellY, gTileRows, gCellMaskY);
}

// ---- Screen shake: cancelling pairs of view offsets, drawn from stream 1 on this machine ----

void StartScreenShake(int strength) {
    StopScreenShake();
    int n = strength * 30 / 3 / 100;
    int i = 0;
    for (; i < n && i < SHAKE_STEPS; i += 2) {
        int a = RandomOther(3) - 1, b = RandomOther(3) - 1;
        gShakeSteps[i] = {a, b};
        gShakeZooms[i] = 1.0 + RandomOther(50) / 100.0;
        gShakeSteps[i + 1] = {-a, -b};
        gShakeZooms[i + 1] = 1.0 + RandomOther(50) / 100.0;
    }
    gShakeCounter = i;
    // The last step applied is step 0: the shake ends at zoom 1.
    gShakeZooms[0] = 1.0;
}

void StepScreenShake() {
    if (gShakeCounter <= 0 || gShakeCounter > SHAKE_STEPS) {
        gShakeCounter = 0;
        return;
    }
    int k = --gShakeCounter;
    SetViewCellX((gViewCellX + gShakeSteps[k].dx) & gCellMaskX);
    SetViewCellY((gViewCellY + gShakeSteps[k].dy) & gCellMaskY);
    ScreenZoomSet(gShakeZooms[k], gShakeZooms[k]);
    ScreenInvalidateAll();
}

void StopScreenShake() {
    while (gShakeCounter > 0) StepScreenShake();
}
