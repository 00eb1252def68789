/*
 * Opens a 16-bit display mode, keeps its back surface locked for drawing and presents finished
 * frames. DisplayInit fills gDisplay through OpenMode and DdOpen, then derives the pixel format,
 * logical screen, mouse positions and tile layout from it. ScreenLock publishes the surface as
 * gBackBuffer, and ScreenFlip unlocks, presents and locks again, so the buffer stays writable
 * between frames. An open display has to be released before another is opened, because OpenMode
 * wipes the whole record, open bit included.
 */
#include "engine/display.h"
#include "engine/base.h"
#include "engine/effects.h"
#include "engine/fast.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "platform/plat.h"
#include "platform/plat_display.h"
#include <cstdio>

// The surface the drawing writes into, the screen size and the cursor are engine/surface.cpp's.
int32_t   gAiDebugSide = -1;
void (*gRouteOverlayFn)();
void (*gDisplayLayoutFn)();

// ---- The layer under the modes ----

enum { DD_OK = 0, DD_ERR_PARAMS = 1, DD_ERR_OPEN = 2, DD_ERR_MODE = 3, DD_ERR_LOCKED = 4 };
struct DdErrorRow { int32_t code; const char* text; };
static const DdErrorRow kDdErrors[] = {
    { DD_OK,         "No error." },
    { DD_ERR_PARAMS, "Invalid parameters." },
    { DD_ERR_OPEN,   "The display is already open." },
    { DD_ERR_MODE,   "The display mode cannot be set." },
    { DD_ERR_LOCKED, "The surface is already locked." },
};

// The text for an unlisted code sits in one static buffer, so the next unlisted code overwrites
// it; code 16 reads "unknown error 0x00000010".
const char* DdErrorText(int32_t code)
{
    for (const DdErrorRow& r : kDdErrors)
        if (r.code == code) return r.text;
    static char unknown[32];
    snprintf(unknown, sizeof unknown, "unknown error 0x%08X", unsigned(code));
    return unknown;
}

static void DdError(const char* caption, int32_t code)
{
    char text[160];
    snprintf(text, sizeof text, "%s %s", caption, DdErrorText(code));
    PlatMessageBox("Velmora", text, "OK", nullptr, nullptr);
}

// A null, unsized or already open record is refused silently; bad dimensions or a failed mode also
// show a message box. The open bit is set last, so a failed attempt leaves the record closed.
int DdOpen(DdDisplay* d)
{
    if (!d || !d->size || (d->state & 0x80)) return 0;
    PlatDisplayInfo info{};
    if (d->width <= 0 || d->height <= 0 || d->bitsPerPixel != 16) {
        DdError("Error Setting FullScreen Mode:", DD_ERR_PARAMS);
        return 0;
    }
    if (PlatDisplayOpen(d->width, d->height, 0, &info) != 0) {
        DdError("Error Setting FullScreen Mode:", DD_ERR_MODE);
        return 0;
    }
    d->redMask = info.redMask;
    d->greenMask = info.greenMask;
    d->blueMask = info.blueMask;
    d->pixels = info.pixels;
    d->pitch = info.pitch;
    d->lockMask = 0;
    d->state |= 0x80;
    return 1;
}

int DdClose(DdDisplay* d)
{
    if (!d || !(d->state & 0x80)) return 0;
    d->state &= uint8_t(~0x80);
    d->lockMask = 0;
    d->pixels = nullptr;
    PlatDisplayClose();
    return 1;
}

// Only the back surface can be locked, and once until it is unlocked. A refusal leaves both
// outputs untouched, and either output pointer may be null.
int DdLock(DdDisplay* d, int kind, uint16_t** pixels, int32_t* pitch)
{
    if (!d || !(d->state & 0x80) || kind != DD_BACK || (d->lockMask & uint32_t(kind))) return 0;
    d->lockMask |= uint32_t(kind);
    if (pixels) *pixels = d->pixels;
    if (pitch) *pitch = d->pitch;
    return 1;
}

int DdUnlock(DdDisplay* d, int kind)
{
    if (!d || !(d->lockMask & uint32_t(kind))) return 0;
    d->lockMask &= ~uint32_t(kind);
    return 1;
}

int DdPresent(DdDisplay* d)
{
    if (!d || !(d->state & 0x80)) return 0;
    return PlatDisplayPresent();
}

// ---- Modes ----

static int Rescale(int v, int from, int to)
{
    // The position passes through a whole percentage: 333 of 640 becomes 52, which gives 416 of
    // 800. Without a previous size the result is the centre.
    if (from <= 0) return to / 2;
    int pct = int(int64_t(v) * 100 / from);
    return int(int64_t(pct) * to / 100);
}

// Each attempt starts from a blank record, so the 640 x 480 fallback inherits nothing from the
// failed one. DdOpen requires the non-zero size.
static int OpenMode(int width, int height)
{
    gDisplay = DdDisplay{};
    gDisplay.size = int32_t(sizeof gDisplay);
    gDisplay.options = 7;
    gDisplay.width = width;
    gDisplay.height = height;
    gDisplay.bitsPerPixel = 16;
    return DdOpen(&gDisplay);
}

int DisplayInit(int width, int height)
{
    if (gDisplay.state & 0x80) DisplayRelease();   // a second open replaces the first
    int asked = 1;
    if (!OpenMode(width, height)) {
        asked = 0;
        if (!OpenMode(640, 480)) AppFatal("The display cannot be opened at 640 x 480 in 16 bits.");
    }
    // Checked before the first lock, so nothing is drawn with padded rows; a width of 800 needs
    // exactly 1600 bytes.
    if (gDisplay.pitch != gDisplay.width * 2)
        AppFatal("The display's back buffer has a pitch of %d bytes for a width of %d.",
                 gDisplay.pitch, gDisplay.width);
    // A green mask of 0x3E0 has five bits and means 555; any other mask is taken as 565.
    PixSetFormat(gDisplay.greenMask == 0x3E0 ? 555 : 565);
    ScreenLock(DD_BACK);
    int oldW = gScreenWidth, oldH = gScreenHeight;
    // An 800 x 600 display keeps its last 24 rows outside the logical screen, and a size not
    // listed here is drawn as 640 x 480.
    if (gDisplay.width == 1024 && gDisplay.height == 768) { gScreenWidth = 1024; gScreenHeight = 768; }
    else if (gDisplay.width == 800 && gDisplay.height == 600) { gScreenWidth = 800; gScreenHeight = 576; }
    else { gScreenWidth = 640; gScreenHeight = 480; }
    if (oldW > 0 && oldH > 0) {
        gMouseX = Rescale(gMouseX, oldW, gScreenWidth);
        gMouseY = Rescale(gMouseY, oldH, gScreenHeight);
        gMenuMouseX = Rescale(gMenuMouseX, oldW, gScreenWidth);
        gMenuMouseY = Rescale(gMenuMouseY, oldH, gScreenHeight);
        gMouseScreenX = Rescale(gMouseScreenX, oldW, gScreenWidth);
        gMouseScreenY = Rescale(gMouseScreenY, oldH, gScreenHeight);
    }
    // The layout precedes ViewTilesRebuild, which loops over the tile columns and rows of the new
    // size.
    TilesLayout(gScreenWidth, gScreenHeight);
    if (gDisplayLayoutFn) gDisplayLayoutFn();
    gBackBufferPitch = gDisplay.pitch;
    ViewTilesRebuild();
    MousePickBegin();
    return asked;
}

// The null gBackBuffer makes the checks in ScreenZoomApply, ScreenCopyFaded and others skip their
// work while no display is open.
void DisplayRelease()
{
    ScreenUnlock(DD_BACK);
    DdClose(&gDisplay);
    gBackBuffer = nullptr;
}

void DisplaySetResolution(int width, int height)
{
    MouseStop();
    DisplayRelease();
    DisplayInit(width, height);
    // The window takes the size that was really opened, which is 640 x 480 after a fallback, not
    // the size asked for.
    if (width == 640 || width == 800 || width == 1024)
        PlatWindowResize(gDisplay.width, gDisplay.height);
    // The pointer stays at its relative place: the library starts where DisplayInit put it.
    int mx = gMouseX, my = gMouseY, menuX = gMenuMouseX, menuY = gMenuMouseY;
    int sx = gMouseScreenX, sy = gMouseScreenY;
    // The six coordinates saved above are written back afterwards, so the values DisplayInit
    // rescaled hold whatever MouseSetup leaves in them.
    MouseSetup(gScreenWidth, gScreenHeight);
    gMouseX = mx; gMouseY = my; gMenuMouseX = menuX; gMenuMouseY = menuY;
    gMouseScreenX = sx; gMouseScreenY = sy;
    CursorWarp(sx, sy);
    ScreenInvalidateAll();
}

void DisplayToggleFullScreen()
{
    PlatDisplaySetFullScreen(!PlatDisplayIsFullScreen());
}

void ViewTilesRebuild()
{
    // Tiles are addressed from gBackBuffer when drawn, so only the dirty bytes need setting.
    for (int i = 0; i < gTileColumns * gTileRows; i++) gDirtyTiles[i] = 1;
}

// The globals change only when the lock succeeds; a refused lock keeps the previous buffer and
// pitch.
int ScreenLock(int kind)
{
    uint16_t* p = nullptr;
    int32_t pitch = 0;
    if (!DdLock(&gDisplay, kind, &p, &pitch)) return 0;
    gBackBuffer = p;
    gBackBufferPitch = pitch;
    return 1;
}

void ScreenUnlock(int kind) { DdUnlock(&gDisplay, kind); }

void ScreenFlip()
{
    ScreenUnlock(DD_BACK);
    DdPresent(&gDisplay);
    ScreenLock(DD_BACK);
}

// The cursor is drawn first, so a route overlay paints over it, and both are in the buffer before
// the flip.
void ScreenPresent()
{
    CursorDraw();
    if (gRouteOverlayFn) gRouteOverlayFn();
    ScreenFlip();
}

void ScreenClearBoth()
{
    for (int i = 0; i < 2; i++) {
        // With no display open there is no surface to clear. The display's own surface is
        // cleared whole (its rows below the logical screen too); a buffer a caller put in its
        // place only as far as the screen it stands for.
        bool open = (gDisplay.state & 0x80) != 0;
        // If a caller's buffer stands in gBackBuffer, the first pass clears that one; the relock
        // in ScreenFlip then restores the display's surface, which the second pass clears.
        bool own = open && gBackBuffer == gDisplay.pixels;
        int rows = own ? gDisplay.height : gScreenHeight;
        int pitch = own ? gDisplay.pitch : gBackBufferPitch;
        if (open && gBackBuffer && rows > 0 && pitch > 0) PixFill16(gBackBuffer, pitch / 2 * rows, 0);
        ScreenFlip();
    }
}

void CursorSetShape(int n)
{
    gCursorSprite = SpriteData(n);
    gCursorPalette = SpritePalette(n);
    // The number indexes gSpritePoints directly, so one outside the table gets a hot spot of 0, 0
    // instead of a read past its ends.
    bool inRange = n >= 0 && n < SPRITE_CAPACITY;
    // The hot spot is the first point pair of the sprite's descriptor.
    gCursorHotX = inRange ? gSpritePoints[n][0].x : 0;
    gCursorHotY = inRange ? gSpritePoints[n][0].y : 0;
}
