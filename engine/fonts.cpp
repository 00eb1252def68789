/*
 * Loads bitmap fonts into slots and draws UTF-16 text with them into the back buffer, another
 * 16-bit surface or an indexed sprite image. Codes go through FontGlyphOf to glyph records,
 * FontBuildGlyphList gathers these in one static list with its total width, and BlitList draws the
 * list between the clip rows. The selected slot, the font height and that list are shared state,
 * so even measuring with FontTextWidth replaces the list. A slot must be loaded before it is
 * selected, since FontSelect copies its height.
 */
#include "engine/fonts.h"
#include "engine/base.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/pixel.h"
#include "engine/reader.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include <cstdio>
#include <cstring>

FontSlot   gFonts[FONT_SLOTS];
int32_t    gFontHeight;
int32_t    gFontCurrentSlot;
int32_t    gFontIdentityMap[FONT_IDENTITY];
int32_t*   gFontLayoutMap;
TextTarget gTextTarget;
int32_t    gTextLastWidth;

static const uint8_t* sGlyphList[GLYPH_LIST_MAX + 1];
static int            sGlyphCount, sListWidth;

static const char* const kSlotFiles[FONT_SLOTS] = {
    "fnt\\FONTY08.FNT",   // 0
    "fnt\\PFMENU0.FNT",   // 1
    "fnt\\PFMENU0.FNT",   // 2, a second copy
    "fnt\\PFMENU1.FNT",   // 3
    "fnt\\PFMENU2.FNT",   // 4
    "fnt\\PFMENU3.FNT",   // 5
    "fnt\\PFMENU4.FNT",   // 6
};

static void SlotFree(int slot)
{
    FontSlot& f = gFonts[slot];
    MemFree(f.data);
    MemFree(f.glyphs);
    MemFree(f.blank);
    f = FontSlot{};
}

// Takes over data either way: each failing return frees it, and on success the slot keeps it
// because the glyph table points into it. The first pass checks and counts the records, the second
// stores their addresses.
int FontParse(uint8_t* data, uint32_t size, int slot)
{
    if (slot < 0 || slot >= FONT_SLOTS || !data || size < 1) { MemFree(data); return -1; }
    ByteReader r = RdOpen(data, size);
    int h = RdU8(&r);
    // Rows and columns index a 32 x 32 table: both stay below 32, and every record must be
    // whole inside the file.
    if (h < 1 || h >= 32) { MemFree(data); return -1; }
    int count = 0;
    while (RdOk(&r) && RdLeft(&r) > 0) {
        int w = RdU8(&r);
        if (w >= 32 || !RdSkip(&r, size_t(w) * h)) { MemFree(data); return -1; }
        count++;
    }
    const uint8_t** table = static_cast<const uint8_t**>(MemAllocZeroed(size_t(count) + 1, sizeof(uint8_t*)));
    // The blank glyph is 0.6 of the height wide, rounded down: height 16 gives 9 clear columns.
    int bw = int(h * 0.6);
    uint8_t* blank = static_cast<uint8_t*>(MemAllocZeroed(size_t(bw) * h + 1, 1));
    if (!table || !blank) AppFatal("Out of memory for a font.");
    blank[0] = uint8_t(bw);
    table[0] = blank;
    r = RdOpen(data, size);
    RdSkip(&r, 1);
    for (int k = 1; k <= count; k++) {
        table[k] = data + r.pos;
        int w = RdU8(&r);
        RdSkip(&r, size_t(w) * h);
    }
    // Freed only now, so a file that fails the checks leaves the slot's former font usable.
    SlotFree(slot);
    gFonts[slot] = FontSlot{data, table, count + 1, h, blank};
    return 0;
}

int FontLoad(const char* name, int slot)
{
    uint32_t size = 0;
    uint8_t* data = static_cast<uint8_t*>(ResLoad(name, &size));
    if (!data) return -1;
    return FontParse(data, size, slot);
}

int FontLayoutBuild(const char16_t* text, int length)
{
    if (!gFontLayoutMap) {
        gFontLayoutMap = static_cast<int32_t*>(MemAllocZeroed(FONT_MAP_SIZE, sizeof(int32_t)));
        if (!gFontLayoutMap) AppFatal("Out of memory for the font layout.");
    }
    memset(gFontLayoutMap, 0, FONT_MAP_SIZE * sizeof(int32_t));
    int k = 0;
    // The first place of a character wins, yet a repeat still uses up a number: for "ABA" A is 1,
    // B is 2 and 3 is returned. Codes not in the text stay 0, the blank glyph.
    for (int i = 0; text && i < length; i++) {
        char16_t c = text[i];
        if (c == 0xFEFF || c == '\r' || c == '\n') continue;
        k++;
        if (!gFontLayoutMap[c]) gFontLayoutMap[c] = k;
    }
    return k;
}

static void LayoutLoad()
{
    uint32_t size = 0;
    uint8_t* d = static_cast<uint8_t*>(ResLoad("fnt\\FontLay.txt", &size));
    // Without the file the map is all zero, so slots 1 to 6 show only blanks.
    if (!d) { FontLayoutBuild(nullptr, 0); return; }
    int n = int(size / 2);
    char16_t* t = static_cast<char16_t*>(MemAllocZeroed(size_t(n) + 1, 2));
    if (!t) AppFatal("Out of memory for the font layout.");
    for (int i = 0; i < n; i++) t[i] = char16_t(d[2 * i] | d[2 * i + 1] << 8);
    FontLayoutBuild(t, n);
    MemFree(t);
    MemFree(d);
}

void FontsLoadAll()
{
    for (int s = 0; s < FONT_SLOTS; s++)
        if (FontLoad(kSlotFiles[s], s) != 0)
            AppDataFailure("The font %s is missing or damaged (glyphs must be whole and below 32 x 32).", kSlotFiles[s]);
    for (int i = 0; i < FONT_IDENTITY; i++) gFontIdentityMap[i] = i;
    LayoutLoad();
    gClipTop = 0;
    gClipBottom = gScreenHeight;
    // Comes after the loading, since the slot's height is copied into gFontHeight here.
    FontSelect(1);
}

void FontsFree()
{
    for (int s = 0; s < FONT_SLOTS; s++) SlotFree(s);
    MemFree(gFontLayoutMap);
    gFontLayoutMap = nullptr;
}

void FontSelect(int slot)
{
    if (slot < 0 || slot >= FONT_SLOTS) return;
    gFontCurrentSlot = slot;
    gFontHeight = gFonts[slot].height;
}

int FontHeight() { return gFontHeight; }

// Changes only the shared height, which limits the rows drawn and marked dirty; the next
// FontSelect puts the slot's own height back.
int FontSetHeight(int h)
{
    int old = gFontHeight;
    gFontHeight = h;
    return old;
}

int FontGlyphOf(int ch)
{
    const FontSlot& f = gFonts[gFontCurrentSlot];
    if (!f.glyphs) return -1;
    int g = 0;
    ch &= 0xFFFF;
    if (gFontCurrentSlot == 0) g = ch < FONT_IDENTITY ? gFontIdentityMap[ch] : 0;
    else g = gFontLayoutMap ? gFontLayoutMap[ch] : 0;
    // A number the slot has no glyph for becomes the blank; -1 is kept for a slot without a font.
    return g >= 0 && g < f.glyphCount ? g : 0;
}

static const uint8_t* GlyphOf(int ch)
{
    int g = FontGlyphOf(ch);
    return g < 0 ? nullptr : gFonts[gFontCurrentSlot].glyphs[g];
}

// The whole UTF-16 code is measured, as it is drawn.
int FontCharWidth(int ch)
{
    const uint8_t* g = GlyphOf(ch);
    return g ? g[0] : 0;
}

// Ends at the terminator, after 1023 glyphs or when the slot has no font. Use the list before the
// next build overwrites it.
int FontBuildGlyphList(const char16_t* text)
{
    sGlyphCount = 0;
    sListWidth = 0;
    for (int i = 0; text && text[i] && sGlyphCount < GLYPH_LIST_MAX; i++) {
        const uint8_t* g = GlyphOf(text[i]);
        if (!g) break;
        sGlyphList[sGlyphCount++] = g;
        sListWidth += g[0];
    }
    sGlyphList[sGlyphCount] = nullptr;
    return sListWidth;
}

int FontTextWidth(const char16_t* text) { return FontBuildGlyphList(text); }

int FontTextWidthN(const char16_t* text, int n)
{
    int w = 0;
    for (int i = 0; text && i < n && text[i]; i++) w += FontCharWidth(text[i]);
    return w;
}

// Draws glyphs[0..count) with the pen from x; rows of the target outside the band are left.
static void BlitList(const uint8_t* const* glyphs, int count, int x, int y, uint16_t colour,
                     const TextTarget& t)
{
    if (!t.pixels) return;
    int rowW = t.pitch / 2;
    // A height set below the slot's cuts off the bottom rows; a greater one adds none, since the
    // records hold only the slot's rows.
    int rows = gFontHeight < gFonts[gFontCurrentSlot].height ? gFontHeight : gFonts[gFontCurrentSlot].height;
    int top = gClipTop > 0 ? gClipTop : 0;
    int bottom = gClipBottom < t.rows ? gClipBottom : t.rows;
    int h = gFonts[gFontCurrentSlot].height;
    int pen = x;
    for (int k = 0; k < count; k++) {
        const uint8_t* g = glyphs[k];
        int w = g[0];
        if (pen >= rowW) break;
        if (pen + w <= 0) { pen += w; continue; }   // wholly left: skipped, the pen still moves
        for (int r = 0; r < rows && r < h; r++) {
            int yy = y + r;
            if (yy < top || yy >= bottom) continue;
            const uint8_t* cov = g + 1 + r * w;
            uint16_t* d = t.pixels + ptrdiff_t(yy) * rowW;
            for (int c = 0; c < w; c++) {
                int xx = pen + c, a = cov[c];
                if (xx < 0 || xx >= rowW || a == 0) continue;
                // Full coverage replaces the pixel. Below that two parts are added: for a = 20,
                // the old pixel through PixDarken with 20 and the colour with 11.
                if (a >= 31) d[xx] = colour;
                else d[xx] = uint16_t(PixDarken(d[xx], a) + PixDarken(colour, 31 - a));
            }
        }
        pen += w;
    }
}

static TextTarget BackTarget()
{
    return TextTarget{gBackBuffer, gBackBufferPitch, gDisplay.height > 0 ? gDisplay.height : gScreenHeight};
}

void TextDraw(int x, int y, const char16_t* text, uint16_t colour)
{
    gTextLastWidth = FontBuildGlyphList(text);
    BlitList(sGlyphList, sGlyphCount, x, y, colour, gTextTarget.pixels ? gTextTarget : BackTarget());
}

void TextDrawRgb(int x, int y, const char16_t* text, int r, int g, int b)
{
    gTextLastWidth = FontBuildGlyphList(text);
    // Needs the list built first, because the rectangle takes its width from sListWidth.
    TextMarkDirty(x, y);
    BlitList(sGlyphList, sGlyphCount, x, y, PixFromRgb(r, g, b), BackTarget());
}

static void Shadowed(int slot, int x, int y, const char16_t* text, uint16_t colour)
{
    if (y < 0 || y + gFontHeight >= gViewHeight) return;
    FontSelect(slot);
    FontBuildGlyphList(text);
    // Whole glyphs are dropped until x is 0 or more: x = -10 with widths of 8 gives -2, then 6,
    // and drawing starts at the third glyph.
    int first = 0;
    while (x < 0 && first < sGlyphCount) x += sGlyphList[first++][0];
    int n = 0, width = 0;
    while (first + n < sGlyphCount && x + width + sGlyphList[first + n][0] <= gViewWidth)
        width += sGlyphList[first + n++][0];
    // The width shrinks to the glyphs kept, as TextMarkDirty reads it next.
    sListWidth = width;
    gTextLastWidth = width;
    TextMarkDirty(x, y);
    TextTarget t = BackTarget();
    // The shadow goes first, one pixel right and down in colour 0, so the text covers it where
    // they overlap.
    BlitList(sGlyphList + first, n, x + 1, y + 1, 0, t);
    BlitList(sGlyphList + first, n, x, y, colour, t);
}

void TextDrawShadowed(int x, int y, const char16_t* text, uint16_t colour)
{
    Shadowed(1, x, y, text, colour);
}

void TextDrawShadowedSized(int x, int y, const char16_t* text, uint16_t colour, int screenWidth)
{
    Shadowed(screenWidth == 800 ? 5 : screenWidth == 1024 ? 3 : 4, x, y, text, colour);
}

// The glyph must belong to the selected slot, whose height tells BlitList how many rows the record
// has.
int GlyphDraw(const uint8_t* glyph, int x, int y, uint16_t colour)
{
    if (!glyph) return 0;
    BlitList(&glyph, 1, x, y, colour, BackTarget());
    return glyph[0];
}

int GlyphDrawToImage(void* image, int x, int y, int ch, uint16_t colour)
{
    const uint8_t* g = GlyphOf(ch);
    if (!image || !g) return 0;
    uint16_t wh[2];
    memcpy(wh, image, 4);
    TextTarget t{reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(image) + 4), wh[0] * 2, wh[1]};
    // BlitList clips to the global band, so the band is set to the image's rows for this glyph and
    // then restored.
    int top = gClipTop, bottom = gClipBottom;
    gClipTop = 0;
    gClipBottom = wh[1];
    BlitList(&g, 1, x, y, colour, t);
    gClipTop = top;
    gClipBottom = bottom;
    return g[0];
}

// A text image inside a sprite bank: a 14-byte header (u16 width, height first), then per row
// ceil(w / 31) opaque runs of at most 31 indices, each after its code byte, and a row end.
static int ImageSpriteSize(const uint8_t* s, int* w, int* h)
{
    uint16_t wh[2];
    memcpy(wh, s, 4);
    *w = wh[0];
    *h = wh[1];
    // A width of 40 needs 2 runs, so a row takes 40 + 2 + 1 = 43 bytes and 10 rows end at 14 + 430
    // = 444.
    int runs = (*w + 30) / 31;
    return 14 + *h * (*w + 1) + *h * runs;
}

static int ImageSpriteOk(int n, const uint8_t** s, int* w, int* h, int* p)
{
    if (n < 0 || n >= SPRITE_CAPACITY || !gSpritePixels || gSpriteOffsets[n] == 0) return 0;
    *s = SpriteData(n);
    if (SpritePoolEnd() - *s < 14) return 0;
    *p = ImageSpriteSize(*s, w, h);
    // The byte after the last row must also lie in the pool and be 0xFF, or the sprite is refused.
    return *p < SpritePoolEnd() - *s && (*s)[*p] == 0xFF;
}

void TextDrawToImage(int n, int x, int y, const char16_t* text, int colourIndex)
{
    const uint8_t* s;
    int w, h, p;
    if (!ImageSpriteOk(n, &s, &w, &h, &p)) return;
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t* img = const_cast<uint8_t*>(s);
    int rowBytes = w + (w + 30) / 31 + 1;
    int gh = gFonts[gFontCurrentSlot].height;
    for (int i = 0; text && text[i]; i++) {
        const uint8_t* g = GlyphOf(text[i]);
        if (!g) break;
        int gw = g[0];
        // A glyph that would cross the right edge ends the text, while rows below the image are
        // just left out.
        if (gw > w - x) break;
        for (int r = 0; r < gh && y + r < h; r++)
            for (int c = 0; c < gw; c++) {
                if (!g[1 + r * gw + c]) continue;
                int col = x + c;
                // Steps over the code byte of each run: column 30 lands at offset 31 of the row,
                // column 31 at 33, since 32 holds the second code byte.
                img[14 + (y + r) * rowBytes + col / 31 + 1 + col] = uint8_t(colourIndex);
            }
        x += gw;
    }
}

void BankImageCopy(int source, int target)
{
    const uint8_t *s, *t;
    int sw, sh, sp, tw, th, tp;
    if (!ImageSpriteOk(source, &s, &sw, &sh, &sp) || !ImageSpriteOk(target, &t, &tw, &th, &tp)) return;
    if (sw != tw || sh != th) return;   // only a copy of the same shape is clean
    // Equal sizes mean equal byte counts, so tp fits the source too; memmove also allows source
    // and target to be the same sprite.
    memmove(const_cast<uint8_t*>(t), s, size_t(tp));
}

// The width is that of the list last built, so call this after building the list for the text at
// (x, y).
void TextMarkDirty(int x, int y)
{
    TilesMarkRect(x, y, x + sListWidth, y + gFontHeight);
}
