// The display on SDL2: one 16-bit back buffer in memory per mode, shown by one streaming
// texture update per present, scaled to the window with its aspect kept. Without a window
// (or a renderer) the buffer still exists, so headless runs draw exactly the same.
#pragma once
#include <cstdint>

struct PlatDisplayInfo {
    uint16_t* pixels;      // stays at one address until PlatDisplayClose
    int32_t   width, height;
    int32_t   pitch;       // bytes, always width x 2
    uint32_t  redMask, greenMask, blueMask;
};

// RGB555 is used when force555 is set or the environment has VELMORA_PIXEL555=1; RGB565
// otherwise. 0 on success; -1 when already open or the size is unusable.
int  PlatDisplayOpen(int width, int height, int force555, PlatDisplayInfo* out);
void PlatDisplayClose();
int  PlatDisplayIsOpen();
// Shows the buffer (window and headless driver); 0 when no display is open. With the frame
// limit on it returns at the display's rate: the renderer's vertical-blank wait where the driver
// has one, else a sleep to the refresh rate (60 Hz when the display names none) during which
// input is still taken in.
int  PlatDisplayPresent();
// The limit: VELMORA_FRAME_LIMIT=0|1, else on with a window and off under the dummy driver.
int  PlatDisplayFrameLimit();
int  PlatDisplayRefreshHz();
int  PlatDisplayWants555();               // the environment setting
void PlatDisplaySetFullScreen(int on);
int  PlatDisplayIsFullScreen();
uint32_t PlatDisplayPresentCount();
