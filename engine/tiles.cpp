#include "engine/tiles.h"

void ScreenInvalidateAll() {}
