/*
 * Prepares lookup tables for darkening and adding 16-bit pixels, darkens runs of pixels by a level
 * for each, and loads the fog masks and edge shapes. The pixel tables work on the high and low
 * byte of a pixel separately, which splits green across both. BlendTablesInit builds them for the
 * current pixel format and then loads the data files, so the format must be set before it is
 * called. A failed load leaves the earlier mask or edge table in place.
 */
#include "engine/blend.h"
#include "engine/base.h"
#include "engine/pixel.h"
#include "engine/reader.h"
#include "engine/res.h"
#include "engine/tiles.h"
#include <algorithm>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

uint16_t gDarkHigh[32][256];
uint16_t gDarkLow[32][256];
uint16_t gAddLow[256][256];
uint8_t  gAddHigh[256][256];
uint8_t  gAddCarry[2][256];
uint8_t* gFogMasks[2];
uint8_t  gFogEdgeTable[256];

// The vector path takes its bit positions from here and not from gPixelFormat, so that it agrees
// with the tables even if the format has changed since they were built.
static int sDarkFormat;   // the format the darkening tables hold; 0 before they are built

void BlendBuildTables(int format)
{
    bool is555 = format == 555;
    // Every format other than 555 is treated as 565.
    sDarkFormat = is555 ? 555 : 565;
    for (int L = 0; L < 32; L++) {
        // Level 0 keeps the colour (31/31) and level 31 gives black.
        int k = 31 - L;
        for (int j = 0; j < 256; j++) {
            if (is555)
                gDarkHigh[L][j] = uint16_t(((((j & 0x7C) * k / 31) << 8) & 0x7C00) +
                                           (((((j & 3) << 3) * k / 31) << 5) & 0x03E0));
            else
                gDarkHigh[L][j] = uint16_t(((((j & 0xF8) * k / 31) << 8) & 0xF800) +
                                           (((((j & 7) << 3) * k / 31) << 5) & 0x07E0));
            // In 565 at level 16 the factor is 15/31: high byte FF gives 7B60 and low byte FF
            // gives 006F, which add up to 7BCF, that is red 15, green 30, blue 15. The masks drop
            // fractions that would otherwise run into the neighbouring colour.
            gDarkLow[L][j] = uint16_t((((j & 0xE0) * k / 31) & 0xE0) + (((j & 0x1F) * k / 31) & 0x1F));
        }
    }
    for (int i = 0; i < 256; i++)
        for (int j = 0; j < 256; j++) {
            // Blue stops at 31, but the low green bits may overflow into bit 8: A0 + 80 gives 120.
            // That bit is the carry into the green part of the high byte, which is why the entries
            // are 16 bits wide.
            gAddLow[i][j] = uint16_t((i & 0xE0) + (j & 0xE0) + std::min((i & 0x1F) + (j & 0x1F), 31));
            if (is555)
                gAddHigh[i][j] = uint8_t(std::min((i & 0x7C) + (j & 0x7C), 0x7C) +
                                         std::min((i & 3) + (j & 3), 3));
            else
                gAddHigh[i][j] = uint8_t(std::min((i & 0xF8) + (j & 0xF8), 0xF8) +
                                         std::min((i & 7) + (j & 7), 7));
        }
    int gm = is555 ? 3 : 7;
    // Adds the green carry to a high byte without letting it reach red: in 565, 06 with carry 1
    // becomes 07, while 07 stays 07.
    for (int c = 0; c < 2; c++)
        for (int j = 0; j < 256; j++)
            gAddCarry[c][j] = uint8_t(((c & gm) + (j & gm) <= gm) ? c + j : (j | gm));
}

// The darkening tables scale red, blue and the two parts of green (the bits in each byte)
// each by (31 - level) / 31, rounded down; with x / 31 == x * 2115 >> 16 for every x the
// products reach, eight pixels go through in a few vector steps with the tables' results.
void PixDarkenRun(uint16_t* d, const uint8_t* levels, int n)
{
    int i = 0, n8 = n;
#if defined(__SSE2__)
    bool is555 = sDarkFormat == 555;
    // Without built tables there is no format to match, so the whole run goes to the scalar loop.
    if (!sDarkFormat) n8 = 0;
    const __m128i c31 = _mm_set1_epi16(31), c7 = _mm_set1_epi16(7), m31 = _mm_set1_epi16(31);
    const __m128i div = _mm_set1_epi16(2115), zero = _mm_setzero_si128();
    const __m128i ghMask = _mm_set1_epi16(is555 ? 3 : 7);
    const int redShift = is555 ? 10 : 11;
    const __m128i rs = _mm_cvtsi32_si128(redShift);
    for (; i + 8 <= n8; i += 8) {
        __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        __m128i lv = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(levels + i)), zero);
        // Levels are cut to five bits, exactly as the scalar loop does.
        __m128i k = _mm_sub_epi16(c31, _mm_and_si128(lv, m31));
        __m128i r = _mm_and_si128(_mm_srl_epi16(p, rs), m31);
        __m128i gh = _mm_and_si128(_mm_srli_epi16(p, 8), ghMask);
        __m128i gl = _mm_and_si128(_mm_srli_epi16(p, 5), c7);
        __m128i b = _mm_and_si128(p, m31);
        r = _mm_mulhi_epu16(_mm_mullo_epi16(r, k), div);
        // The upper green bits are scaled at their place value, three bits up, as in the table.
        // The largest product is 56 * 31 = 1736, which fits 16 bits.
        gh = _mm_mulhi_epu16(_mm_mullo_epi16(_mm_slli_epi16(gh, 3), k), div);
        gl = _mm_mulhi_epu16(_mm_mullo_epi16(gl, k), div);
        b = _mm_mulhi_epu16(_mm_mullo_epi16(b, k), div);
        __m128i out = _mm_add_epi16(_mm_sll_epi16(r, rs), _mm_slli_epi16(_mm_add_epi16(gh, gl), 5));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi16(out, b));
    }
#endif
    (void)n8;
    // Finishes what the vector loop leaves, for example the last 3 of 19 pixels, or the whole run
    // where SSE2 is not available.
    for (; i < n; i++) d[i] = PixDarken(d[i], levels[i] & 31);
}

int BlendLoadMasks(int slot, const char* name)
{
    if (slot < 0 || slot > 1) return -1;
    uint32_t size = 0;
    uint8_t* block = static_cast<uint8_t*>(ResLoad(name, &size));
    if (!block) return -1;
    // Shapes 1..14 are read, so at least 15 masks; every level must stay in the shade table.
    ByteReader r = RdOpen(block, size);
    // Mask 0 is stepped over, so its levels are not checked.
    RdSkip(&r, FOG_MASK_BYTES);
    const uint8_t* used = RdPtr(&r, size_t(FOG_MASKS_MIN - 1) * FOG_MASK_BYTES);
    for (int i = 0; used && i < (FOG_MASKS_MIN - 1) * FOG_MASK_BYTES; i++)
        if (used[i] > 31) used = nullptr;
    if (!used) { MemFree(block); return -1; }
    // The slot owns its block, so a pointer taken from it earlier is no longer valid after a
    // reload.
    MemFree(gFogMasks[slot]);
    gFogMasks[slot] = block;
    // Called after the swap, so that the new mask is already in place.
    TilesPaletteChanged();
    return 0;
}

int BlendLoadEdgeTable(const char* name)
{
    uint32_t size = 0;
    uint8_t* block = static_cast<uint8_t*>(ResLoad(name, &size));
    if (!block) return -1;
    ByteReader r = RdOpen(block, size);
    const uint8_t* t = RdPtr(&r, 256);
    int ok = t != nullptr;
    // The whole table is checked before the copy, so a bad file cannot leave it half replaced.
    for (int i = 0; ok && i < 256; i++) ok = t[i] <= 15;
    if (ok) memcpy(gFogEdgeTable, t, 256);
    MemFree(block);
    return ok ? 0 : -1;
}

void BlendTablesInit()
{
    BlendBuildTables(gPixelFormat);
    // While start-up failures are being gathered AppDataFailure returns, so one run can report all
    // three files.
    if (BlendLoadMasks(0, "POLALFA.DAT") != 0)
        AppDataFailure("POLALFA.DAT is missing or damaged (fog masks: 15 masks of 1024 levels 0..31)");
    if (BlendLoadMasks(1, "POLALFA0.DAT") != 0)
        AppDataFailure("POLALFA0.DAT is missing or damaged (fog masks: 15 masks of 1024 levels 0..31)");
    if (BlendLoadEdgeTable("TABPRZES.DAT") != 0)
        AppDataFailure("TABPRZES.DAT is missing or damaged (256 edge shapes 0..15)");
}

void BlendTablesFree()
{
    // Clearing the pointers makes a second call harmless and lets a later load free the slot
    // again.
    for (auto& m : gFogMasks) { MemFree(m); m = nullptr; }
}
