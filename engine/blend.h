// Blend tables: darkening and saturating addition of 16-bit pixels by table lookups, and the
// fog-edge masks and edge-shape table.
#pragma once
#include <cstdint>

extern uint16_t gDarkHigh[32][256];    // [level][high byte]
extern uint16_t gDarkLow[32][256];     // [level][low byte]
extern uint16_t gAddLow[256][256];
extern uint8_t  gAddHigh[256][256];
extern uint8_t  gAddCarry[2][256];

enum { FOG_MASK_BYTES = 1024, FOG_MASKS_MIN = 15 };
// Mask slots: 0 = visibility layer (POLALFA.DAT), 1 = explored layer (POLALFA0.DAT). Each
// holds at least 15 masks of 32 x 32 levels 0..31 (checked at load).
extern uint8_t* gFogMasks[2];
extern uint8_t  gFogEdgeTable[256];    // neighbour pattern -> edge shape 0..15

inline uint16_t PixDarken(uint16_t p, int level) {
    return uint16_t(gDarkHigh[level][p >> 8] + gDarkLow[level][p & 0xFF]);
}
inline uint16_t PixAddSat(uint16_t p, uint16_t q) {
    uint16_t c = gAddLow[p & 0xFF][q & 0xFF];
    return uint16_t(gAddCarry[c >> 8][gAddHigh[p >> 8][q >> 8]] << 8 | (c & 0xFF));
}

// d[i] = PixDarken(d[i], levels[i] & 31) for i < n, eight pixels at a time where it can.
void PixDarkenRun(uint16_t* d, const uint8_t* levels, int n);

void BlendBuildTables(int pixelFormat);   // the five tables only
// Builds the tables for gPixelFormat and loads the three fog files; a missing or damaged
// file is a fatal data error.
void BlendTablesInit();
void BlendTablesFree();
// Loads a mask file into slot 0 or 1 (replacing what was there) / an edge table.
// 0 on success, -1 when missing or damaged (nothing changes then).
int  BlendLoadMasks(int slot, const char* name);
int  BlendLoadEdgeTable(const char* name);
