// Pixel formats: RGB565 as stored, RGB555 when the display runs so; masks, conversions and
// the terrain shade table.
#pragma once
#include <cstdint>

extern int32_t   gPixelFormat;       // 565 or 555
extern int32_t   gPixBlendMask;      // clears each channel's low bit: 0xF7DE / 0x7BDE
extern int32_t   gPixHalfMask;       // half brightness after >> 1: 0x7BEF / 0x3DEF
extern uint16_t  gShadeTable[32][256];   // [level][palette index], level 31 black
extern uint16_t* gTilePalette;       // 256 colours of the loaded terrain tile set, or null

inline uint16_t Pix565To555(uint16_t p) { return uint16_t(((p & 0xFFC0) >> 1) | (p & 0x1F)); }

// Sets gPixelFormat (555, else 565) and the two masks.
void     PixSetFormat(int format);
uint16_t PixFromRgb(int r, int g, int b);
// Sets the masks; in 555 converts the pixels in place first; writes half-brightness copies.
void     PixHalfTable(uint16_t* pixels, uint16_t* half, uint32_t byteCount);
void     PixPaletteTo555();                         // entries 0..254 of gTilePalette
// image: i16 width, i16 height, pixels. size is the block's size; -1 when the image claims
// more pixels than the block holds (nothing is converted then), else 0.
int      PixImageTo555(void* image, uint32_t size);
void     PixBufferTo555(uint16_t* pixels, int count);
// Consecutive 16-bit run-length sprites (7-byte header; runs of 2- or 3-byte pixels).
// Every run is bounded by length; -1 when the block ends inside a sprite, else 0.
int      PixRleSpriteTo555(uint8_t* buffer, uint32_t length);
void     PixShadeTable();                           // from gTilePalette, read as RGB565
