// The state the drawing code works on without a display: the back buffer it writes into, the
// screen size, the display record, the cursor and the mouse position it is drawn at. The
// display (display.cpp) presents the buffer and the input (input.cpp) moves the mouse; both
// need the platform, the drawing does not.
#include "engine/display.h"
#include "engine/input.h"

uint16_t* gBackBuffer;
int32_t   gBackBufferPitch;
int32_t   gScreenWidth, gScreenHeight;
const uint8_t*  gCursorSprite;
const uint16_t* gCursorPalette;
int32_t   gCursorHotX, gCursorHotY;
DdDisplay gDisplay;

int32_t gMouseX, gMouseY, gMousePrevX, gMousePrevY, gMouseDX, gMouseDY;
int32_t gMouseButtons, gMouseAbsoluteMode = 1;
