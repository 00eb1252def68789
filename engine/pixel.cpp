/*
 * Holds the current 16-bit pixel format and converts loaded 565 data to 555 in place when that
 * format is in use. PixSetFormat comes first, since the converters test gPixelFormat. They keep no
 * record of what was converted, so each buffer should pass through once. PixShadeTable reads the
 * palette as 565 and therefore has to run before PixPaletteTo555.
 */
#include "engine/pixel.h"
#include "engine/reader.h"
#include "engine/tiles.h"
#include <cstring>

int32_t   gPixelFormat = 565;
int32_t   gPixBlendMask = 0xF7DE;
int32_t   gPixHalfMask = 0x7BEF;
uint16_t  gShadeTable[32][256];
uint16_t* gTilePalette;

void PixSetFormat(int format)
{
    int old = gPixelFormat;
    gPixelFormat = format == 555 ? 555 : 565;
    if (old != gPixelFormat) TilesPaletteChanged();
    // The blend mask clears the lowest bit of each channel; the half mask clears the top bit of
    // each, for use after a right shift, so no bit leaks into the neighbouring channel.
    gPixBlendMask = gPixelFormat == 555 ? 0x7BDE : 0xF7DE;
    gPixHalfMask = gPixelFormat == 555 ? 0x3DEF : 0x7BEF;
}

uint16_t PixFromRgb(int r, int g, int b)
{
    if (gPixelFormat == 555)
        return uint16_t((r & 0xF8) << 7 | (g & 0xF8) << 2 | (b & 0xF8) >> 3);
    return uint16_t((r & 0xF8) << 8 | (g & 0xFC) << 3 | (b & 0xF8) >> 3);
}

void PixHalfTable(uint16_t* pixels, uint16_t* half, uint32_t byteCount)
{
    PixSetFormat(gPixelFormat);
    uint32_t n = byteCount / 2;
    if (gPixelFormat == 555) {
        for (uint32_t i = 0; i < n; i++) {
            pixels[i] = Pix565To555(pixels[i]);
            half[i] = uint16_t((pixels[i] & 0x7BDE) >> 1);
        }
    } else {
        for (uint32_t i = 0; i < n; i++) half[i] = uint16_t((pixels[i] >> 1) & 0x7BEF);
    }
}

void PixPaletteTo555()
{
    // Entry 255 keeps its stored value: the tile colour tables are built before this runs
    // and the last entry is left as the data has it.
    if (gPixelFormat != 555 || !gTilePalette) return;
    for (int i = 0; i < 255; i++) gTilePalette[i] = Pix565To555(gTilePalette[i]);
    TilesPaletteChanged();
}

int PixImageTo555(void* image, uint32_t size)
{
    if (!image) return -1;
    uint8_t* b = static_cast<uint8_t*>(image);
    ByteReader r = RdOpen(b, size);
    int16_t w = RdI16(&r), h = RdI16(&r);
    // Checked in both formats and before any pixel changes. A 2 x 3 image needs 4 + 12 = 16 bytes.
    if (!RdOk(&r) || w < 0 || h < 0 || !RdSkip(&r, size_t(w) * size_t(h) * 2)) return -1;
    if (gPixelFormat == 555) {
        uint8_t* p = b + 4;
        for (int i = 0; i < w * h; i++, p += 2) {
            uint16_t v; memcpy(&v, p, 2);
            v = Pix565To555(v);
            memcpy(p, &v, 2);
        }
    }
    return 0;
}

void PixBufferTo555(uint16_t* pixels, int count)
{
    if (gPixelFormat != 555) return;
    for (int i = 0; i < count; i++) pixels[i] = Pix565To555(pixels[i]);
}

int PixRleSpriteTo555(uint8_t* buf, uint32_t len)
{
    if (gPixelFormat != 555 || !buf) return 0;
    uint32_t i = 0;
    while (i < len) {
        if (len - i < 7) return -1;
        // Each block is 7 header bytes, left as they are, then codes up to 0xFF. On -1, pixels
        // already passed stay converted.
        i += 7;
        for (;;) {
            if (i >= len) return -1;
            uint8_t code = buf[i++];
            if (code == 0xFF) break;
            if (code == 0xFE) continue;
            if (i >= len) return -1;
            uint8_t count = buf[i++];
            // Bit 7 of the count selects 3-byte entries whose third byte is kept. A count of 0x83
            // covers 3 entries, 9 bytes.
            uint32_t step = (count & 0x80) ? 3 : 2;
            uint32_t n = count & 0x7F;
            if (uint64_t(n) * step > len - i) return -1;
            for (uint32_t k = 0; k < n; k++, i += step) {
                uint16_t v = uint16_t(buf[i] | buf[i + 1] << 8);
                v = Pix565To555(v);
                buf[i] = uint8_t(v);
                buf[i + 1] = uint8_t(v >> 8);
            }
        }
    }
    return 0;
}

void PixShadeTable()
{
    if (!gTilePalette) return;
    for (int i = 0; i < 32; i++) {
        // Row 0 keeps full brightness and row 31 is black. For 555, green is also halved from 6
        // bits to 5: 63 in row 0 gives int(31.5) = 31.
        double f = (31 - i) / 31.0;
        for (int j = 0; j < 256; j++) {
            uint16_t c = gTilePalette[j];
            int r = c >> 11, g = (c >> 5) & 0x3F, b = c & 0x1F;
            if (gPixelFormat == 555)
                gShadeTable[i][j] = uint16_t(int(r * f) << 10 | int(g * f * 0.5) << 5 | int(b * f));
            else
                gShadeTable[i][j] = uint16_t(int(r * f) << 11 | int(g * f) << 5 | int(b * f));
        }
    }
    TilesPaletteChanged();
}
