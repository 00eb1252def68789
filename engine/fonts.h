// Bitmap fonts: seven slots of anti-aliased glyphs, UTF-16 text drawn in one colour.
#pragma once
#include <cstdint>

enum { FONT_SLOTS = 7, GLYPH_LIST_MAX = 1023, FONT_MAP_SIZE = 65536, FONT_IDENTITY = 224 };

// Glyph record: u8 width, then width x height coverage bytes (0 clear .. 31 full colour).
struct FontSlot {
    uint8_t*        data;          // the loaded file
    const uint8_t** glyphs;        // glyph 0 (blank) first
    int32_t         glyphCount;
    int32_t         height;
    uint8_t*        blank;
};
extern FontSlot gFonts[FONT_SLOTS];
extern int32_t  gFontHeight;
extern int32_t  gFontCurrentSlot;
extern int32_t  gFontIdentityMap[FONT_IDENTITY];
// The layout map of slots 1..6 (UTF-16 code -> glyph), built by the menus from FontLay.txt.
extern int32_t* gFontLayoutMap;

// Where TextDraw writes.
struct TextTarget {
    uint16_t* pixels;
    int32_t   pitch;    // bytes
    int32_t   rows;     // rows the buffer holds; drawing stops there as at gClipBottom
};
extern TextTarget gTextTarget;
extern int32_t    gTextLastWidth;   // width of the list last drawn

void FontsLoadAll();
int  FontLoad(const char* name, int slot);   // 0 ok, -1 missing or damaged
// Parses a font file into a slot that takes over data (freed with the slot). 0 or -1.
int  FontParse(uint8_t* data, uint32_t size, int slot);
void FontsFree();
void FontSelect(int slot);
int  FontHeight();
int  FontSetHeight(int h);
int  FontCharWidth(int ch);
int  FontGlyphOf(int ch);   // through the current map, clamped to the glyph count
int  FontBuildGlyphList(const char16_t* text);   // total width
int  FontTextWidth(const char16_t* text);
int  FontTextWidthN(const char16_t* text, int n);
// The layout map: FontLay.txt is UTF-16 (an optional byte-order mark first); the k-th
// character other than CR and LF is glyph k + 1 of the menu fonts.
int  FontLayoutBuild(const char16_t* text, int length);

void TextDraw(int x, int y, const char16_t* text, uint16_t colour);
void TextDrawRgb(int x, int y, const char16_t* text, int r, int g, int b);
void TextDrawShadowed(int x, int y, const char16_t* text, uint16_t colour);
void TextDrawShadowedSized(int x, int y, const char16_t* text, uint16_t colour, int screenWidth);
int  GlyphDraw(const uint8_t* glyph, int x, int y, uint16_t colour);
int  GlyphDrawToImage(void* image, int x, int y, int ch, uint16_t colour);
void TextDrawToImage(int spriteNumber, int x, int y, const char16_t* text, int colourIndex);
void BankImageCopy(int source, int target);
void TextMarkDirty(int x, int y);
