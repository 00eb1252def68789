// Terrain tiles, run-length sprites and the dirty screen-tile bookkeeping.
#pragma once

void ScreenInvalidateAll();
