// Text in rectangles with the menus' markup. One walk lays out a line or tab cell (its width,
// where it ends, the justification slack); drawing and measuring run the same walk.
#include "engine/textlayout.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/pixel.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include <cstring>

MenuColourSlot gMenuColourSlots[MENU_COLOUR_SLOTS] = {
    {97, 225, 99, 0}, {216, 248, 87, 0}, {255, 84, 49, 0}, {255, 255, 255, 0},
};
MenuFont       gMenuFonts[MENU_FONTS];
int32_t        gMenuColourOverride;
int32_t        GlyphIndexMap[GLYPH_MAP_SIZE];
const int32_t  kDefaultTabStops[8] = {120, 160, 140, 10, 30, 30, 30, 0};
const int32_t* gTabStops = kDefaultTabStops;
int32_t        gTextIconSpriteBase = -1;

// Glyph numbers start at 1 because unit 0 is the byte-order mark, which leaves 0 free to mean not
// listed. Null bytes leave the map cleared, so every character then counts as not listed.
void GlyphIndexMapBuild(const uint8_t* bytes, uint32_t size) {
    memset(GlyphIndexMap, 0, sizeof GlyphIndexMap);
    if (!bytes) return;
    uint32_t n = size / 2;
    // Every code unit after the byte-order mark counts, line breaks too; a later one wins.
    for (uint32_t k = 1; k < n; k++) GlyphIndexMap[bytes[2 * k] | bytes[2 * k + 1] << 8] = int32_t(k);
}

static int FontOk(int font) { return font >= 0 && font < MENU_FONTS ? font : 0; }

// -1 means the font has no glyphs, so the width is 0. A character that is not listed, or whose
// number the font lacks, gives 0: it takes the width of glyph 0 but TextWalk draws nothing for it.
static int GlyphNumber(int font, int ch) {
    const MenuFont& f = gMenuFonts[FontOk(font)];
    if (!f.glyphs || f.glyphCount <= 0) return -1;
    int g = GlyphIndexMap[ch & 0xFFFF];
    return g > 0 && g < f.glyphCount ? g : 0;
}

int GlyphWidthOf(int font, int ch) {
    int g = GlyphNumber(font, ch);
    if (g < 0) return 0;
    const uint8_t* p = gMenuFonts[FontOk(font)].glyphs[g];
    return p ? p[0] : 0;
}

static int HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    return -1;
}

// One markup unit that is not a tab, line feed or end.
enum { U_GLYPH, U_COLOUR, U_FONT, U_HOT, U_ICON, U_SKIP };
struct Unit {
    int kind, width, units;
    char16_t ch;
};

// Reads the unit at t and, for codes 5..7, changes *font, so layout and drawing must each carry
// their own font through the same units to agree on widths.
static Unit UnitAt(const char16_t* t, int* font, int flags) {
    char16_t c = t[0];
    if (c >= 1 && c <= 4) return {U_COLOUR, 0, 1, c};
    if (c >= 5 && c <= 7) {
        *font = c - 4;
        return {U_FONT, 0, 1, c};
    }
    // Line ends of text files are not drawn.
    if (c == 13) return {U_SKIP, 0, 1, c};
    // '&' marks a hot key only when a character above 13 follows; otherwise it is drawn itself, so
    // the two-unit step cannot pass the terminator, a tab or a line feed.
    if (c == u'&' && !(flags & TEXT_LITERAL_AMP) && t[1] > 13)
        return {U_HOT, GlyphWidthOf(*font, t[1]), 2, t[1]};
    if (c == u'$' && t[1] == u'S' && HexDigit(t[2]) >= 0) return {U_ICON, TEXT_ICON_ADVANCE, 3, t[2]};
    return {U_GLYPH, GlyphWidthOf(*font, c), 1, c};
}

static int SpaceRunWidth(const char16_t* t, int font, int* units) {
    int w = 0, n = 0;
    while (t[n] == u' ') w += GlyphWidthOf(font, t[n++]);
    *units = n;
    return w;
}

// What the last layout found: where the line's text ends and how.
enum { END_TEXT, END_TAB, END_LINE_FEED, END_WRAP };
// Results of MenuTextLayoutLine beside its return value. The next call overwrites them, so
// TextWalk copies them right after each call.
static const char16_t* sLineEnd;
static const char16_t* sNextLine;   // after a wrap: the first unit of the next line
static int sEndKind, sTextWidth, sGaps, sSlack;

// Lays out one line or tab cell from text and moves line->x by the alignment offset, which it also
// returns. Only justified text wraps; with other alignments the line runs on to a tab, line feed
// or the end, however wide it gets.
int MenuTextLayoutLine(int font, const char16_t* text, TextLine* line, const MenuRect* box, int flags) {
    sGaps = sSlack = 0;
    sNextLine = nullptr;
    if (!text || !line || !box) {
        sLineEnd = text;
        sEndKind = END_TEXT;
        sTextWidth = 0;
        return 0;
    }
    int align = flags & TEXT_ALIGN_MASK;
    bool justify = align == 24;
    int f = FontOk(font), w = 0, gaps = 0;
    const char16_t* fitEnd = nullptr;
    const char16_t* fitNext = nullptr;
    int fitWidth = 0, fitGaps = 0;
    const char16_t* t = text;
    int end = END_TEXT;
    bool wrap = false;
    while (*t) {
        if (*t == 9) { end = END_TAB; break; }
        if (*t == 10) { end = END_LINE_FEED; break; }
        if (justify && *t == u' ') {
            // A space run is a gap; the line ends at the last run before the text overflows.
            if (w > line->w && fitEnd) { wrap = true; break; }
            int n = 0;
            int rw = SpaceRunWidth(t, f, &n);
            // The first word alone may be wider than the line; it is then kept whole and the line
            // ends after it, since there is no earlier run.
            bool over = w > line->w;
            fitEnd = t;
            fitWidth = w;
            fitGaps = gaps;
            t += n;
            if (*t == 13) t++;
            fitNext = t;
            if (over) { wrap = true; break; }
            gaps++;
            w += rw;
            continue;
        }
        Unit u = UnitAt(t, &f, flags);
        w += u.width;
        t += u.units;
    }
    // The loop tests for overflow only at a space run, so a last word that does not fit is caught
    // here.
    if (justify && !wrap && w > line->w && fitEnd) wrap = true;
    if (wrap) {
        sLineEnd = fitEnd;
        sNextLine = fitNext;
        sEndKind = END_WRAP;
        sTextWidth = fitWidth;
        // The slack is spread over the gaps between the words the line keeps.
        if (fitGaps > 0 && line->w > fitWidth) {
            sGaps = fitGaps;
            sSlack = line->w - fitWidth;
        }
    } else {
        sLineEnd = t;
        sEndKind = end;
        sTextWidth = w;
    }
    // A tab cell reaches to the next stop at least one pixel past its text, and this new width is
    // the one the alignment below works with.
    if (sEndKind == END_TAB) line->w = TabNext(box, sTextWidth + line->x + 1) - line->x;
    int offset = 0;
    if (align == 0) offset = (line->w - sTextWidth) / 2;
    else if (align == 8) offset = line->w - sTextWidth;
    line->x += offset;
    return offset;
}

// Differences of rounded running totals, so the parts add up to slack exactly: slack 5 over 3 gaps
// gives 1, 2 and 2.
static int64_t GapExtra(int g, int gaps, int slack) {
    return int64_t(g + 1) * slack / gaps - int64_t(g) * slack / gaps;
}

// The walk of drawing and measuring; returns the height of the laid-out text.
static int TextWalk(int font, int colourSlot, const char16_t* text, const MenuRect* box, int flags, bool draw) {
    if (!text || !box) return 0;
    int keepHeight = gFontHeight, keepSlot = gFontCurrentSlot;
    int f = FontOk(font);
    bool justify = (flags & TEXT_ALIGN_MASK) == 24;
    uint16_t start = colourSlot >= 0 && colourSlot < MENU_COLOUR_SLOTS ? gMenuColourSlots[colourSlot].pixel : 0xFFFF;
    uint16_t colour = start;
    uint16_t hot = gMenuColourSlots[1].pixel;
    TextLine line = {box->left, box->top, box->right - box->left};
    const char16_t* t = text;
    size_t guard = U16Len(text) + 2;
    for (; guard > 0; guard--) {
        // Kept before the layout call, which moves line.x by the alignment; cell ends must count
        // from the cell's left edge.
        int cellX = line.x;
        MenuTextLayoutLine(f, t, &line, box, flags);
        int cellEnd = cellX + line.w;
        const char16_t* end = sLineEnd;
        const char16_t* next = sNextLine;
        int kind = sEndKind, gaps = sGaps, slack = sSlack, g = 0;
        int pen = line.x;
        if (draw) FontSelect(gMenuFonts[f].slot);
        while (t < end && *t) {
            if (justify && *t == u' ') {
                int n = 0;
                pen += SpaceRunWidth(t, f, &n);
                if (gaps > 0 && g < gaps) pen += int(GapExtra(g++, gaps, slack));
                t += n;
                if (*t == 13 && t < end) t++;
                continue;
            }
            Unit u = UnitAt(t, &f, flags);
            if (u.kind == U_COLOUR) {
                int slot = u.ch == 1 ? -1 : gMenuColourOverride ? gMenuColourOverride : u.ch - 1;
                colour = slot < 0 ? start : slot < MENU_COLOUR_SLOTS ? gMenuColourSlots[slot].pixel : start;
            } else if (u.kind == U_FONT) {
                if (draw) FontSelect(gMenuFonts[f].slot);
            } else if (u.kind == U_ICON) {
                if (draw && gTextIconSpriteBase >= 0) SpriteDraw(gTextIconSpriteBase + HexDigit(u.ch), pen, line.y);
            } else if (u.kind == U_GLYPH || u.kind == U_HOT) {
                int gl = GlyphNumber(f, u.ch);
                if (draw && gl > 0) GlyphDraw(gMenuFonts[f].glyphs[gl], pen, line.y, u.kind == U_HOT ? hot : colour);
            }
            pen += u.width;
            t += u.units;
        }
        if (kind == END_TAB) {
            t = end + 1;
            line.x = cellEnd;
            line.w = box->right - cellEnd;
            continue;
        }
        if (kind == END_TEXT) break;
        t = kind == END_WRAP ? next : end + 1;
        // The step uses the font in force at the line's end, plus 2 pixels: two lines of height 10
        // measure 10 + 2 + 10 = 22.
        line.y += gMenuFonts[f].height + 2;
        line.x = box->left;
        line.w = box->right - box->left;
    }
    if (draw) {
        FontSelect(keepSlot);
        FontSetHeight(keepHeight);
    }
    return line.y + gMenuFonts[f].height - box->top;
}

int MenuTextMeasure(int font, const char16_t* text, const MenuRect* box, int flags) {
    return TextWalk(font, 0, text, box, flags, false);
}

void MenuTextDraw(int font, int colourSlot, const char16_t* text, const MenuRect* rect, int flags) {
    if (!gBackBuffer) return;
    TextWalk(font, colourSlot, text, rect, flags, true);
}

// Plain sum up to the first tab. Only codes 1..4 are left out: '&' and '$' count as glyphs here
// and font codes do not switch the font, unlike in UnitAt.
int MenuTextWidth(int font, const char16_t* text) {
    int w = 0;
    for (; text && *text && *text != 9; text++)
        if (*text < 1 || *text > 4) w += GlyphWidthOf(font, *text);
    return w;
}

// Stops are distances that add up from rect->left: with left 0 and the default list, x = 121
// passes 120 and gives 280. A list shorter than TAB_STOPS_MAX needs an entry of 0 or less at its
// end, where the search stops.
int TabNext(const MenuRect* rect, int x) {
    int stop = rect->left;
    if (x <= stop) return stop;
    const int32_t* s = gTabStops ? gTabStops : kDefaultTabStops;
    for (int i = 0; i < TAB_STOPS_MAX; i++) {
        if (s[i] <= 0) return rect->right - s[i];
        stop += s[i];
        if (stop >= x) return stop;
    }
    return rect->right;
}

int TextFitPrefix(int font, const char16_t* text, char16_t* out, int cap, int width) {
    if (!out || cap <= 0) return 0;
    int w = 0, n = 0;
    for (; text && text[n] && n < cap - 1; n++) {
        int gw = GlyphWidthOf(font, text[n]);
        if (w + gw > width) break;
        w += gw;
        out[n] = text[n];
    }
    out[n] = 0;
    return text && text[n] ? 1 : 0;
}

// Walks back from end while the glyphs fit: with 10-pixel glyphs, width 35 and end 8, the run
// starts at 5, has length 3 and 50 is returned. An end outside the text is clamped to it.
int TextFitTail(int font, const char16_t* text, char16_t* out, int cap, int width, int end, int* outLength) {
    if (outLength) *outLength = 0;
    if (out && cap > 0) out[0] = 0;
    if (!text || !out || cap <= 0) return 0;
    int len = int(U16Len(text));
    if (end > len) end = len;
    if (end < 0) end = 0;
    int start = end, w = 0;
    while (start > 0 && end - start < cap - 1) {
        int gw = GlyphWidthOf(font, text[start - 1]);
        if (w + gw > width) break;
        w += gw;
        start--;
    }
    memcpy(out, text + start, size_t(end - start) * 2);
    out[end - start] = 0;
    if (outLength) *outLength = end - start;
    int before = 0;
    for (int i = 0; i < start; i++) before += GlyphWidthOf(font, text[i]);
    return before;
}

int TextFitTailAnsi(int font, const char* text, char16_t* out, int cap, int width, int end, int* outLength) {
    return TextFitTail(font, text ? AnsiToWideTemp(text) : nullptr, out, cap, width, end, outLength);
}

MenuFont* MenuFontGet(int flags) { return &gMenuFonts[flags & 3]; }

// The font number is ignored: the colour slots are shared by all records.
void MenuFontSetColour(int, int slot) {
    if (slot < 0 || slot >= MENU_COLOUR_SLOTS) return;
    MenuColourSlot& s = gMenuColourSlots[slot];
    s.pixel = PixFromRgb(s.r, s.g, s.b);
}

// The colours are renewed even when record or fontNumber is out of range. The glyph table is
// shared by pointer, so a record must be bound again after its font slot gets a new table.
void MenuFontBind(int record, int fontNumber) {
    for (int i = 0; i < MENU_COLOUR_SLOTS; i++) MenuFontSetColour(record, i);
    if (record < 0 || record >= MENU_FONTS || fontNumber < 0 || fontNumber >= FONT_SLOTS) return;
    gMenuFonts[record].height = gFonts[fontNumber].height;
    gMenuFonts[record].glyphs = gFonts[fontNumber].glyphs;
    gMenuFonts[record].glyphCount = gFonts[fontNumber].glyphCount;
    gMenuFonts[record].slot = fontNumber;
}
