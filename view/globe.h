// The globe tables of the minimap's globe view: 128 x 128 each, row-major.
#pragma once
#include <cstdint>

enum { GLOBE_SIZE = 128, GLOBE_PIXELS = GLOBE_SIZE * GLOBE_SIZE };

extern uint16_t gGlobeDiscMask[GLOBE_SIZE][GLOBE_SIZE];   // 0x80 outside the disc, 0x40 the ring, 0 the centre
extern uint16_t gGlobeSky[GLOBE_SIZE][GLOBE_SIZE];        // shown outside the disc
extern uint16_t gGlobeShade[GLOBE_SIZE][GLOBE_SIZE];      // bit 1 keep, 2 halve once, 4 twice, 8 three times, else four

// The last loading step: the disc, "sky.gfx" and the shades of "globe.gfx" (from the banks'
// menu folder, else the data folder).
void GlobeLoad();
// The same from two picture blocks (null: missing); a bad picture counts as missing.
void GlobeBuild(const void* sky, uint32_t skySize, bool skyFromFile, const void* globe, uint32_t globeSize,
                bool globeFromFile);
