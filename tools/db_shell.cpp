// Start-up texts, the settings file, the splash picture and the four loading images, plus the
// builder's little drawing kit (5 x 7 font) that the pictures are made with.
#include "tools/databuild.h"
#include <cstring>

// --- drawing -------------------------------------------------------------------------------

struct DbGlyph {
    // Letters are stored as capitals; DbFindGlyph folds small ones before it compares with this
    // field.
    char    ch;
    uint8_t rows[7];   // bit 4 = leftmost dot
};

// Searched from the front, so the order matters in one place: the blank has to stay last, because
// DbFindGlyph hands out the last entry for a character it does not find.
static const DbGlyph sDbFont[] = {
    {'A', {0b01110, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'B', {0b11110, 0b10001, 0b10001, 0b11110, 0b10001, 0b10001, 0b11110}},
    {'C', {0b01110, 0b10001, 0b10000, 0b10000, 0b10000, 0b10001, 0b01110}},
    {'D', {0b11110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b11110}},
    {'E', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b11111}},
    {'F', {0b11111, 0b10000, 0b10000, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'G', {0b01110, 0b10001, 0b10000, 0b10111, 0b10001, 0b10001, 0b01111}},
    {'H', {0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001, 0b10001}},
    {'I', {0b01110, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'J', {0b00111, 0b00010, 0b00010, 0b00010, 0b00010, 0b10010, 0b01100}},
    {'K', {0b10001, 0b10010, 0b10100, 0b11000, 0b10100, 0b10010, 0b10001}},
    {'L', {0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b10000, 0b11111}},
    {'M', {0b10001, 0b11011, 0b10101, 0b10101, 0b10001, 0b10001, 0b10001}},
    {'N', {0b10001, 0b10001, 0b11001, 0b10101, 0b10011, 0b10001, 0b10001}},
    {'O', {0b01110, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'P', {0b11110, 0b10001, 0b10001, 0b11110, 0b10000, 0b10000, 0b10000}},
    {'Q', {0b01110, 0b10001, 0b10001, 0b10001, 0b10101, 0b10010, 0b01101}},
    {'R', {0b11110, 0b10001, 0b10001, 0b11110, 0b10100, 0b10010, 0b10001}},
    {'S', {0b01111, 0b10000, 0b10000, 0b01110, 0b00001, 0b00001, 0b11110}},
    {'T', {0b11111, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'U', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01110}},
    {'V', {0b10001, 0b10001, 0b10001, 0b10001, 0b10001, 0b01010, 0b00100}},
    {'W', {0b10001, 0b10001, 0b10001, 0b10101, 0b10101, 0b10101, 0b01010}},
    {'X', {0b10001, 0b10001, 0b01010, 0b00100, 0b01010, 0b10001, 0b10001}},
    {'Y', {0b10001, 0b10001, 0b01010, 0b00100, 0b00100, 0b00100, 0b00100}},
    {'Z', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b10000, 0b11111}},
    {'0', {0b01110, 0b10001, 0b10011, 0b10101, 0b11001, 0b10001, 0b01110}},
    {'1', {0b00100, 0b01100, 0b00100, 0b00100, 0b00100, 0b00100, 0b01110}},
    {'2', {0b01110, 0b10001, 0b00001, 0b00010, 0b00100, 0b01000, 0b11111}},
    {'3', {0b11111, 0b00010, 0b00100, 0b00010, 0b00001, 0b10001, 0b01110}},
    {'4', {0b00010, 0b00110, 0b01010, 0b10010, 0b11111, 0b00010, 0b00010}},
    {'5', {0b11111, 0b10000, 0b11110, 0b00001, 0b00001, 0b10001, 0b01110}},
    {'6', {0b00110, 0b01000, 0b10000, 0b11110, 0b10001, 0b10001, 0b01110}},
    {'7', {0b11111, 0b00001, 0b00010, 0b00100, 0b01000, 0b01000, 0b01000}},
    {'8', {0b01110, 0b10001, 0b10001, 0b01110, 0b10001, 0b10001, 0b01110}},
    {'9', {0b01110, 0b10001, 0b10001, 0b01111, 0b00001, 0b00010, 0b01100}},
    {'.', {0b00000, 0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b01100}},
    {',', {0b00000, 0b00000, 0b00000, 0b00000, 0b01100, 0b00100, 0b01000}},
    {'-', {0b00000, 0b00000, 0b00000, 0b11111, 0b00000, 0b00000, 0b00000}},
    {'!', {0b00100, 0b00100, 0b00100, 0b00100, 0b00100, 0b00000, 0b00100}},
    {':', {0b00000, 0b01100, 0b01100, 0b00000, 0b01100, 0b01100, 0b00000}},
    {'\'', {0b00100, 0b00100, 0b01000, 0b00000, 0b00000, 0b00000, 0b00000}},
    {'/', {0b00001, 0b00010, 0b00010, 0b00100, 0b01000, 0b01000, 0b10000}},
    {' ', {0, 0, 0, 0, 0, 0, 0}},
};

// Never returns null, so DbCanvasText can use the result unchecked; the pointer leads into the
// static table and is not to be freed.
static const DbGlyph* DbFindGlyph(char c) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    for (const DbGlyph& g : sDbFont) if (g.ch == c) return &g;
    return &sDbFont[sizeof sDbFont / sizeof sDbFont[0] - 1];   // unknown: a blank
}

// A negative size becomes 0 and gives an empty pixel list. Otherwise px holds the rows one after
// another from the top, pixel (x, y) at y * w + x, and the drawing code relies on that layout.
DbCanvas DbCanvasNew(int w, int h, uint16_t fill) {
    DbCanvas c;
    c.w = w > 0 ? w : 0;
    c.h = h > 0 ? h : 0;
    c.px.assign(size_t(c.w) * c.h, fill);
    return c;
}

// Clips to the canvas, so the helpers below may draw partly or wholly outside it. The right and
// bottom edges are exclusive; a rectangle with no size, or one that lies outside, leaves the loops
// nothing to do.
void DbCanvasRect(DbCanvas& c, int x, int y, int w, int h, uint16_t colour) {
    int x0 = x < 0 ? 0 : x, y0 = y < 0 ? 0 : y;
    // The far edge is counted from the unclipped x, so clipping on the left does not shift the
    // rectangle: x = -3, w = 5 gives x0 = 0 and x1 = 2, which paints columns 0 and 1.
    int x1 = x + w > c.w ? c.w : x + w, y1 = y + h > c.h ? c.h : y + h;
    for (int yy = y0; yy < y1; yy++)
        for (int xx = x0; xx < x1; xx++) c.px[size_t(yy) * c.w + xx] = colour;
}

// The border lies inside the given rectangle, thick pixels deep on each side. The four bars
// overlap at the corners, which does no harm as they share one colour.
void DbCanvasFrame(DbCanvas& c, int x, int y, int w, int h, int thick, uint16_t colour) {
    DbCanvasRect(c, x, y, w, thick, colour);
    DbCanvasRect(c, x, y + h - thick, w, thick, colour);
    DbCanvasRect(c, x, y, thick, h, colour);
    DbCanvasRect(c, x + w - thick, y, thick, h, colour);
}

// Colours are 16 bits with 5 for red, 6 for green and 5 for blue. The three parts are blended
// separately, since a blend of the whole number would carry from one part into the next.
void DbCanvasGradient(DbCanvas& c, int x, int y, int w, int h, uint16_t top, uint16_t bottom) {
    int tr = top >> 11, tg = (top >> 5) & 63, tb = top & 31;
    int br = bottom >> 11, bg = (bottom >> 5) & 63, bb = bottom & 31;
    for (int i = 0; i < h; i++) {
        // Dividing by h - 1 makes the last row exactly the bottom colour; a single row would
        // divide by zero, so it uses 1 and gets the top colour. Green from 10 to 20 over 5 rows
        // goes 10, 12, 15, 17, 20.
        int d = h > 1 ? h - 1 : 1;
        uint16_t col = uint16_t((tr + (br - tr) * i / d) << 11 | (tg + (bg - tg) * i / d) << 5 |
                                (tb + (bb - tb) * i / d));
        DbCanvasRect(c, x, y + i, w, 1, col);
    }
}

// A character takes 5 dots and a gap of 1, and the gap after the last one is dropped: 7 characters
// at scale 7 are (7 * 6 - 1) * 7 = 287 pixels. Empty text is 0, not a negative width.
int DbTextWidth(const char* text, int scale) {
    int n = int(strlen(text));
    return n ? (n * 6 - 1) * scale : 0;
}

// x and y are the top left corner of the first character. Just the set dots are painted, each as a
// square of scale pixels, so the background shows through the rest.
int DbCanvasText(DbCanvas& c, int x, int y, const char* text, int scale, uint16_t colour) {
    int cx = x;
    for (const char* p = text; *p; p++) {
        const DbGlyph* g = DbFindGlyph(*p);
        for (int row = 0; row < 7; row++)
            for (int col = 0; col < 5; col++)
                if (g->rows[row] & (0x10 >> col))
                    DbCanvasRect(c, cx + col * scale, y + row * scale, scale, scale, colour);
        cx += 6 * scale;
    }
    // The full width of the text, even where the canvas edge cut some of it off.
    return DbTextWidth(text, scale);
}

// The picture's file form: width, height, then the pixels row by row, all as 16-bit numbers. A 440
// x 209 picture takes 4 + 91960 * 2 = 183924 bytes.
DbBytes DbGfxBytes(const DbCanvas& c) {
    DbBytes b;
    b.reserve(4 + c.px.size() * 2);
    DbPutU16(b, uint32_t(c.w));
    DbPutU16(b, uint32_t(c.h));
    for (uint16_t p : c.px) DbPutU16(b, p);
    return b;
}

// Text centred on x with a one-dot dark shadow, so it reads on any background.
static void DbTextCentred(DbCanvas& c, int cx, int y, const char* text, int scale, uint16_t colour) {
    int x = cx - DbTextWidth(text, scale) / 2;
    // The shadow goes first so that the text covers it. Its offset grows with the scale: 1 pixel
    // at scale 1, 2 at scale 2, 4 at scale 7.
    DbCanvasText(c, x + scale / 2 + 1, y + scale / 2 + 1, text, scale, DbRgb(0, 0, 0));
    DbCanvasText(c, x, y, text, scale, colour);
}

// A few fixed stars; a tiny LCG keeps the picture the same on every build.
static void DbStars(DbCanvas& c, int count, uint32_t seed) {
    for (int i = 0; i < count; i++) {
        // Unsigned arithmetic wraps at 32 bits by definition, which the generator needs to give
        // the same series everywhere.
        seed = seed * 1103515245u + 12345u;
        // The lowest bits of such a generator repeat after a few steps, so they are shifted out.
        // The canvas must not be empty, or the remainder divides by zero.
        int x = int((seed >> 8) % uint32_t(c.w));
        seed = seed * 1103515245u + 12345u;
        int y = int((seed >> 8) % uint32_t(c.h));
        // Grey from 140 to 255, taken from other bits of the number that gave y.
        int v = 140 + int((seed >> 4) % 116);
        // The first star and each seventh after it are 2 x 2 pixels, the others a single one.
        DbCanvasRect(c, x, y, 1 + (i % 7 == 0), 1 + (i % 7 == 0), DbRgb(v, v, v));
    }
}

// Covers 2 * r + 1 pixels across, centre included. The lit part is the upper left, cut off along a
// diagonal: with r = 30 a pixel is lit where x + y is below -10.
static void DbDisc(DbCanvas& c, int cx, int cy, int r, uint16_t lit, uint16_t dark) {
    for (int y = -r; y <= r; y++)
        for (int x = -r; x <= r; x++)
            if (x * x + y * y <= r * r)
                DbCanvasRect(c, cx + x, cy + y, 1, 1, (x + y) < -r / 3 ? lit : dark);
}

// --- the shell's files ---------------------------------------------------------------------

// Start-up texts: 0 dialog title, 2 its OK button, 7 missing settings, 8 file error prefix,
// 9 and 11 film errors, 10 and 12 encyclopaedia errors; 1 and 3..6 are kept but not shown.
static const char* const sDbMsgs[13] = {
    "Velmora",
    "Velmora is already running.",
    "Ok",
    "Cancel",
    "Yes",
    "No",
    "Please wait...",
    "The settings file velmora.cfg is missing from the data folder. It holds two lines: SrcPath=. and Lang=EN",
    "File error",
    "Cannot read the subtitle file",
    "Cannot open the encyclopaedia",
    "Cannot play the film",
    "Cannot read the encyclopaedia entry",
};

// A text's place in the table is its number in the file, so a new one belongs at the end. Texts go
// between quotes without escaping and must not hold a quote themselves.
static int DbWriteMsgs() {
    std::string t = "; Velmora start-up texts: one quoted text a line, in this order.\r\n";
    for (const char* m : sDbMsgs) t += std::string("\"") + m + "\"\r\n";
    return DbWriteLoose("Msgs.dat", t.data(), t.size());
}

static int DbWriteSettings() {
    static const char kCfg[] = "SrcPath=.\nLang=EN\n";
    // The size leaves out the string's closing zero byte, which would otherwise end up in the
    // file.
    return DbWriteLoose("velmora.cfg", kCfg, sizeof kCfg - 1);
}

// Painted from back to front, as nothing is blended: sky, stars, planet, frame, then the texts.
// The gradient covers the whole canvas, so the fill of 0 does not show.
static int DbWriteSplash() {
    DbCanvas c = DbCanvasNew(440, 209, 0);
    DbCanvasGradient(c, 0, 0, 440, 209, DbRgb(4, 8, 40), DbRgb(30, 10, 60));
    DbStars(c, 160, 7);
    DbDisc(c, 392, 168, 30, DbRgb(90, 150, 220), DbRgb(30, 60, 120));
    DbCanvasFrame(c, 0, 0, 440, 209, 3, DbRgb(200, 170, 60));
    DbTextCentred(c, 220, 46, "VELMORA", 7, DbRgb(250, 210, 80));
    DbTextCentred(c, 220, 116, "HUMANS AGAINST ALIENS", 2, DbRgb(200, 220, 255));
    DbTextCentred(c, 220, 178, "DEMO DATA", 1, DbRgb(160, 160, 180));
    DbBytes b = DbGfxBytes(c);
    return DbWriteLoose("splash.gfx", b.data(), b.size());
}

// Shared by both bar pictures and by the frame that DbLoadBackground draws for them, so they
// change size together.
enum { DB_BAR_W = 320, DB_BAR_H = 16 };

// The full and the empty bar have the same size, marks and frame, so one can replace part of the
// other without a jump.
static DbCanvas DbLoadBar(bool full) {
    DbCanvas c = DbCanvasNew(DB_BAR_W, DB_BAR_H, DbRgb(20, 20, 28));
    if (full) {
        DbCanvasGradient(c, 0, 0, DB_BAR_W, DB_BAR_H, DbRgb(120, 250, 120), DbRgb(20, 120, 30));
        // Marks at 15, 31 and so on split the bar into cells of 16 pixels. The last, at 319,
        // disappears under the frame drawn afterwards.
        for (int x = 15; x < DB_BAR_W; x += 16) DbCanvasRect(c, x, 2, 1, DB_BAR_H - 4, DbRgb(10, 70, 20));
    } else {
        for (int x = 15; x < DB_BAR_W; x += 16) DbCanvasRect(c, x, 2, 1, DB_BAR_H - 4, DbRgb(50, 50, 64));
    }
    DbCanvasFrame(c, 0, 0, DB_BAR_W, DB_BAR_H, 1, DbRgb(180, 180, 200));
    return c;
}

static DbCanvas DbLoadBackground() {
    DbCanvas c = DbCanvasNew(640, 480, 0);
    DbCanvasGradient(c, 0, 0, 640, 480, DbRgb(2, 4, 30), DbRgb(40, 14, 50));
    DbStars(c, 400, 11);
    DbDisc(c, 545, 285, 60, DbRgb(200, 120, 60), DbRgb(90, 40, 20));
    DbDisc(c, 120, 250, 30, DbRgb(100, 200, 140), DbRgb(30, 80, 50));
    DbTextCentred(c, 320, 80, "VELMORA", 8, DbRgb(250, 210, 80));
    DbTextCentred(c, 320, 160, "LOADING", 3, DbRgb(200, 220, 255));
    // The extra 8 is 4 a side: 2 for the frame's thickness and 2 of gap, which puts a centred bar
    // at 154, 412.
    DbCanvasFrame(c, 150, 408, DB_BAR_W + 8, DB_BAR_H + 8, 2, DbRgb(200, 170, 60));   // around the bar
    return c;
}

// The main menu's background: the entries are drawn over the dark panel on the left.
static DbCanvas DbMenuBackground() {
    DbCanvas c = DbCanvasNew(640, 480, 0);
    DbCanvasGradient(c, 0, 0, 640, 480, DbRgb(2, 4, 30), DbRgb(30, 8, 40));
    DbStars(c, 420, 23);
    DbDisc(c, 470, 300, 110, DbRgb(200, 120, 60), DbRgb(80, 34, 18));
    DbDisc(c, 590, 120, 24, DbRgb(120, 150, 230), DbRgb(30, 40, 100));
    // Drawn after the stars so that it blanks those behind the entries.
    DbCanvasRect(c, 0, 84, 228, 260, DbRgb(6, 8, 20));
    DbCanvasFrame(c, 0, 84, 228, 260, 2, DbRgb(200, 170, 60));
    DbTextCentred(c, 430, 36, "VELMORA", 6, DbRgb(250, 210, 80));
    DbTextCentred(c, 430, 96, "HUMANS AGAINST ALIENS", 2, DbRgb(200, 220, 255));
    return c;
}

static DbCanvas DbWaitText() {
    const char* text = "PLEASE WAIT";
    int scale = 3;
    // Sized from the text with 4 pixels of margin all round: 11 characters at scale 3 are 195 wide
    // and 21 high, so the canvas is 203 x 29.
    DbCanvas c = DbCanvasNew(DbTextWidth(text, scale) + 8, 7 * scale + 8, DbRgb(0, 0, 0));
    DbCanvasText(c, 4, 4, text, scale, DbRgb(255, 230, 90));
    return c;
}

// The minimap's globe: a starry sky, and the shade picture whose five values along the lower
// half of the centre column become the five darkenings, the centre brightest.
static DbCanvas DbGlobeSky() {
    DbCanvas c = DbCanvasNew(128, 128, DbRgb(4, 6, 24));
    for (int i = 0; i < 90; i++) {
        // 37 and 71 are odd and so share no factor with 128: the 90 stars get 90 different columns
        // and 90 different rows, and none falls on another.
        int x = (i * 37 + 11) % 128, y = (i * 71 + 5) % 128;
        c.px[size_t(y) * 128 + x] = i % 3 ? DbRgb(200, 200, 220) : DbRgb(255, 240, 180);
    }
    return c;
}

// The pixels are plain numbers here, not colours: 20, 40, 60, 80 and 100 from the centre outwards.
static DbCanvas DbGlobeShades() {
    DbCanvas c = DbCanvasNew(128, 128, 100);
    for (int y = 0; y < 128; y++)
        for (int x = 0; x < 128; x++) {
            int d2 = (x - 64) * (x - 64) + (y - 64) * (y - 64);
            // Squared distances save the root. Down the centre column the value changes at y = 94,
            // 102, 108 and 112, so each of the five rings is crossed there.
            int ring = d2 < 30 * 30 ? 0 : d2 < 38 * 38 ? 1 : d2 < 44 * 44 ? 2 : d2 < 48 * 48 ? 3 : 4;
            c.px[size_t(y) * 128 + x] = uint16_t(20 + ring * 20);
        }
    return c;
}

// The loose files come first, and the first that fails ends the build with 1 before a picture is
// added to the bank.
int DbBuildShell() {
    if (DbWriteMsgs() != 0 || DbWriteSettings() != 0 || DbWriteSplash() != 0) return 1;
    DbBankAdd("menu\\LOADBAR.GFX", DbGfxBytes(DbLoadBar(true)), true);
    DbBankAdd("menu\\LOADBARE.GFX", DbGfxBytes(DbLoadBar(false)), true);
    DbBankAdd("menu\\RACEBCK.GFX", DbGfxBytes(DbLoadBackground()), true);
    DbBankAdd("menu\\TXTWAIT.GFX", DbGfxBytes(DbWaitText()), false);
    DbBankAdd("menu\\MENUBCK1.GFX", DbGfxBytes(DbMenuBackground()), true);
    DbBankAdd("menu\\sky.gfx", DbGfxBytes(DbGlobeSky()), true);
    DbBankAdd("menu\\globe.gfx", DbGfxBytes(DbGlobeShades()), true);
    return 0;
}
