// The game view's layout, buffers and the entry points the engine and the world call. The
// drawing of the map and the side panel's pages come with the view itself; until then these
// keep the state the callers rely on.
#include "view/view.h"
#include "defs/anims.h"
#include "engine/base.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/fast.h"
#include "engine/tiles.h"
#include "engine/gamestate.h"
#include "objects/tables.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/session.h"
#include <cstring>

int32_t gViewHalfCellsX;
int32_t gViewHalfCellsY;
int32_t gDisplayMode;

ViewMouseState gViewMouseState;
uint16_t       gSelectedBuilding;
FocusObject    gFocusObject;
CameraBookmark gCameraBookmarks[CAMERA_BOOKMARKS];
int32_t        gOptionSlots[OPTION_SLOTS];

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
    gViewHalfCellsX = gViewWidth / 32 / 2;
    gViewHalfCellsY = gViewHeight / 32 / 2;
}

void AllocViewBuffers() {
    // Sized once for the largest mode, so that every later mode fits.
    int panelW = gScreenWidth - gViewWidth;
    if (panelW <= 0) panelW = 160;
    gPanelBuffer = static_cast<uint16_t*>(MemAllocZeroed(size_t(panelW) * gScreenHeight, 2));
    gStatusBarBuffer = static_cast<uint16_t*>(MemAllocZeroed(size_t(gViewWidth) * 32, 2));
    if (!gPanelBuffer || !gStatusBarBuffer)
        AppFatal("not enough memory for the side panel and status bar images");
    gPanelBufferRows = gScreenHeight;
    gStatusBarCapacity = gViewWidth * 32;
    if (gDirtyTiles) memset(gDirtyTiles, 1, size_t(gTileColumns) * gTileRows);
}

void FreeViewBuffers() {
    MemFree(gStatusBarBuffer);
    MemFree(gPanelBuffer);
    gStatusBarBuffer = nullptr;
    gPanelBuffer = nullptr;
    gPanelBufferRows = 0;
    gStatusBarCapacity = 0;
}

int SetDisplayMode(int mode) {
    static const int kSizes[3][2] = {
        {640, 480},    // 0
        {800, 600},    // 1
        {1024, 768},   // 2
    };
    if (mode < 0 || mode > 2) mode = 0;
    if (mode == gDisplayMode) return mode;
    DisplaySetResolution(kSizes[mode][0], kSizes[mode][1]);
    gDisplayMode = mode;
    ScreenZoomSet(1.0, 1.0);
    PanelCommand(10);
    return mode;
}

void DrawDepositOverlay() {}

void SelectionBoxSet(int left, int top, int right, int bottom, uint16_t colour) {
    if (left > right) { int t = left; left = right; right = t; }
    if (top > bottom) { int t = top; top = bottom; bottom = t; }
    gSelBoxLeft = left;
    gSelBoxTop = top;
    gSelBoxRight = right;
    gSelBoxBottom = bottom;
    gSelBoxColour = colour;
    SelectionBoxDraw();
}

void TileColorsBuild() {}

static int32_t sLastCursorType = -1;

static int CursorFrameSprite(int frame) {
    return frame >= 0 && frame < gAnimFrameCount ? gAnimFrames[frame].sprite : 0;
}

// A new type starts at its first frame; the same type moves on by the real time passed, each
// frame lasting the duration read at the start of the call.
void CursorAnimate(int type) {
    if (type < 1 || type >= CURSOR_TYPES) return;
    CursorAnim& a = gCursorAnims[type];
    double now = ClockSeconds();
    if (type != sLastCursorType) {
        a.frame = a.first;
        a.time = now;
        CursorSetShape(CursorFrameSprite(a.frame));
        sLastCursorType = type;
        return;
    }
    if (a.frame < 0 || a.frame >= gAnimFrameCount) return;
    double d = gAnimFrames[a.frame].duration;
    if (d <= 0) return;
    double e = now - a.time;
    a.time = now;
    for (int guard = 0; e > 0 && guard < 1000; guard++) {
        if (e > d) {
            int32_t next = gAnimFrames[a.frame].next;
            int64_t f = next ? int64_t(a.frame) + next : a.first;
            a.frame = f >= 0 && f < gAnimFrameCount ? int32_t(f) : a.first;
            CursorSetShape(CursorFrameSprite(a.frame));
            e -= d;
        } else {
            a.time -= e;
            e = 0;
        }
    }
}

// The short way round the wrapping map: an offset from the view's left or top cell.
static int WrapOffset(int d, int mask) { return d & mask; }

int IsCellOnScreen(int cellX, int cellY) {
    if (!SideValid(gLocalSide)) return 0;
    const MapCell& c = MapCellAt(cellX & gCellMaskX, cellY & gCellMaskY);
    if (!(c.seenBy & (1u << gLocalSide))) return 0;
    // The window widened by one cell on each side: from one left of the view's corner.
    int dx = WrapOffset(cellX - gViewCellX + 1, gCellMaskX);
    int dy = WrapOffset(cellY - gViewCellY + 1, gCellMaskY);
    return dx < gViewWidth / 32 + 2 && dy < gViewHeight / 32 + 2;
}

// ---- Screen shake: view offsets in cancelling pairs, drawn by the view ----

enum { SHAKE_MAX_STEPS = 30 };
struct ShakeStep {
    int32_t dx, dy;
    double  zoom;
};
static ShakeStep sShake[SHAKE_MAX_STEPS + 1];
static int32_t   sShakeCount, sShakePos;

void StartScreenShake(int strength) {
    StopScreenShake();
    if (strength < 10) return;
    int n = strength / 10;
    if (n > SHAKE_MAX_STEPS) n = SHAKE_MAX_STEPS;
    n &= ~1;
    // Stream 1 only: the shake is a picture effect and must never touch the simulation.
    for (int i = 0; i + 1 < n; i += 2) {
        int dx = RandomOther(9) - 4, dy = RandomOther(9) - 4;
        sShake[i] = {dx, dy, 1.0 + RandomOther(50) / 100.0};
        sShake[i + 1] = {-dx, -dy, 1.0 + RandomOther(50) / 100.0};
    }
    sShake[n] = {0, 0, 1.0};
    sShakeCount = n + 1;
    sShakePos = 0;
}

void StopScreenShake() {
    if (sShakeCount == 0) return;
    // The pairs cancel, so running out the rest leaves the view where it began.
    sShakePos = sShakeCount;
    sShakeCount = 0;
    ScreenZoomSet(1.0, 1.0);
}

void ViewTablesRebuild() {
    LayoutGameView();
    ViewTilesRebuild();
    ScreenInvalidateAll();
}
