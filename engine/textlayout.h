// Text laid out in rectangles with the menus' markup: tab cells, line feeds, alignment and
// justification, hot-key marks, colour and font switches, inline icons. Used by the menus,
// the side panel and the tactical panel.
//
// Markup: 0 end; 9 ends the tab cell; 10 line feed; '&' the next character is the hot key
// (literal with flag 0x04 << 24); 1 the starting colour; 2..4 colour slot 1..3 (or the
// override slot); 5..7 font record 1..3; '$' 'S' d inline icon d (hex digit), 12 pixels.
#pragma once
#include <cstdint>

enum {
    MENU_COLOUR_SLOTS = 4,
    MENU_FONTS        = 6,
    GLYPH_MAP_SIZE    = 65536,
    TEXT_ALIGN_MASK   = 0x18,       // 0 centred, 8 right, 16 left, 24 justified
    TEXT_CELL_FRAME   = 1 << 16,    // a frame around every tab cell
    TEXT_LITERAL_AMP  = 0x04 << 24, // '&' is an ordinary character
    TEXT_ICON_ADVANCE = 12,
    TAB_STOPS_MAX     = 64,
};

struct MenuRect {
    int32_t left, top, right, bottom;
};

struct MenuColourSlot {
    int32_t  r, g, b;                 // 0..255
    uint16_t pixel;
};
// A bound font: its line height and glyph table (glyph k begins with its width byte).
struct MenuFont {
    int32_t         height;
    const uint8_t** glyphs;
    int32_t         glyphCount;
    int32_t         slot;           // the font slot its glyphs are drawn through
};
extern MenuColourSlot gMenuColourSlots[MENU_COLOUR_SLOTS];
extern MenuFont       gMenuFonts[MENU_FONTS];
extern int32_t        gMenuColourOverride;   // 0 none, else the slot codes 2..4 take
// Glyph number per UTF-16 code unit from the character layout file, 0 = not listed.
extern int32_t        GlyphIndexMap[GLYPH_MAP_SIZE];
// The tab stops: > 0 advances by that many pixels, <= 0 is the right edge minus the entry
// and the last stop. Screens with tables point it at their own list while open.
extern const int32_t* gTabStops;
extern const int32_t  kDefaultTabStops[8];
// First sprite of the inline icons (-1: icons advance but draw nothing).
extern int32_t        gTextIconSpriteBase;

// Pen rectangle of one line or cell.
struct TextLine {
    int32_t x, y, w;
};

// Fills GlyphIndexMap from "fnt\FontLay.txt" bytes: the first code unit is the byte-order
// mark, the k-th after it the character of glyph k; an odd size is rounded down.
void GlyphIndexMapBuild(const uint8_t* bytes, uint32_t size);

int  GlyphWidthOf(int font, int ch);
int  MenuTextWidth(int font, const char16_t* text);
int  TabNext(const MenuRect* rect, int x);
int  MenuTextLayoutLine(int font, const char16_t* text, TextLine* line, const MenuRect* box, int flags);
int  MenuTextMeasure(int font, const char16_t* text, const MenuRect* box, int flags);
void MenuTextDraw(int font, int colourSlot, const char16_t* text, const MenuRect* rect, int flags);
// Copies into out (cap units) while the glyph widths stay within width; 1 when cut.
int  TextFitPrefix(int font, const char16_t* text, char16_t* out, int cap, int width);
// The longest run ending just before text + end whose width is within width, copied into out;
// returns the width of the part before the run and stores the run's length.
int  TextFitTail(int font, const char16_t* text, char16_t* out, int cap, int width, int end, int* outLength);
int  TextFitTailAnsi(int font, const char* text, char16_t* out, int cap, int width, int end, int* outLength);
MenuFont* MenuFontGet(int flags);
void MenuFontSetColour(int font, int slot);
// Recomputes the four colour slots, then binds record to font slot fontNumber.
void MenuFontBind(int record, int fontNumber);
