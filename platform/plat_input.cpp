// Keyboard and mouse from SDL events: set-1 scan codes, buffered devices, window messages.
#include "platform/plat_local.h"

void PlatInputOnEvent(const SDL_Event*) {}
