// The 16-bit back buffer presented through an SDL streaming texture.
#include "platform/plat_local.h"

void PlatDisplayOnEvent(const SDL_Event*) {}
