// Window, message loop, time, files, settings and the instance lock on SDL2.
#include "platform/plat.h"
#include "platform/plat_local.h"

SDL_Window* PlatSdlWindow() { return nullptr; }
void PlatHeadlessOnPresent(const uint16_t*, int, int, int, int) {}
void PlatHeadlessPump() {}
