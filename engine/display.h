// Display modes and presentation of the 16-bit back buffer.
#pragma once
#include <cstdint>

// The back surface: one buffer per mode, at one address from DisplayInit to DisplayRelease,
// with a pitch of exactly the display width x 2 bytes.
extern uint16_t* gBackBuffer;
extern int32_t   gBackBufferPitch;   // bytes
extern int32_t   gScreenWidth;       // logical screen: 640 x 480, 800 x 576 or 1024 x 768
extern int32_t   gScreenHeight;

// Mouse cursor image, drawn by CursorDraw.
extern const uint8_t*  gCursorSprite;
extern const uint16_t* gCursorPalette;
extern int32_t         gCursorHotX, gCursorHotY;

extern int32_t gAiDebugSide;         // side whose computer-player picture the view draws, -1 none

// Drawn by ScreenPresent before the cursor when set (the route search's debug overlay lives
// in its own folder).
extern void (*gRouteOverlayFn)();
// Called by DisplayInit after the logical screen is known (the game view's layout).
extern void (*gDisplayLayoutFn)();

// The display record of the layer under the modes (one instance).
struct DdDisplay {
    int32_t   size;          // non-zero once initialised
    uint8_t   options;       // 1 full screen, 4 back surface in system memory, 8 wait for blank
    uint8_t   state;         // 0x80 open
    int32_t   width, height, bitsPerPixel;
    uint32_t  redMask, greenMask, blueMask;
    uint32_t  lockMask;      // bit per locked kind: 1 primary, 2 back surface
    uint16_t* pixels;        // the back surface
    int32_t   pitch;         // bytes
};
extern DdDisplay gDisplay;

enum { DD_PRIMARY = 1, DD_BACK = 2 };
int         DdOpen(DdDisplay* d);
int         DdClose(DdDisplay* d);
int         DdLock(DdDisplay* d, int kind, uint16_t** pixels, int32_t* pitch);
int         DdUnlock(DdDisplay* d, int kind);
int         DdPresent(DdDisplay* d);
const char* DdErrorText(int32_t code);

// 1 when opened at the asked size, 0 when it fell back to 640 x 480. No display at all is
// fatal (one message, then the process ends).
int  DisplayInit(int width, int height);
void DisplayRelease();
void DisplaySetResolution(int width, int height);
void DisplayToggleFullScreen();
void ViewTilesRebuild();
int  ScreenLock(int kind);
void ScreenUnlock(int kind);
void ScreenFlip();
void ScreenPresent();
void ScreenClearBoth();
void CursorSetShape(int spriteNumber);
