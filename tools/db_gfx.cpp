// Sprite banks, terrain tile sets with their fog masks, fonts and blend tables of the demo,
// all drawn by code: outlined shapes in side colours with their sprite number, arrows and
// cursors, a 5 x 7 pixel font scaled and smoothed for the menu sizes.
#include "tools/databuild.h"
#include "engine/base.h"
#include "engine/blend.h"
#include "engine/fonts.h"
#include "engine/sprites.h"
#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

// ---- Colours ----

static uint16_t Rgb(int r, int g, int b)
{
    auto c = [](int v) { return v < 0 ? 0 : v > 255 ? 255 : v; };
    return uint16_t((c(r) & 0xF8) << 8 | (c(g) & 0xFC) << 3 | (c(b) & 0xF8) >> 3);
}

// Side colours, one ramp of 8 shades each at palette 16 + 8 x side.
static const uint8_t kSideRgb[8][3] = {
    {220, 40, 40}, {50, 90, 230}, {40, 190, 60}, {235, 210, 40},
    {40, 210, 210}, {200, 60, 200}, {240, 140, 30}, {210, 210, 210},
};
// The game's own side colours by colour index, as the side records turn them into display
// colours: the lobby's swatches and the markers over the map show a side in the colour its
// minimap dots and results bars have.
static const uint8_t kTeamRgb[8][3] = {
    {0, 76, 255}, {250, 0, 0}, {124, 255, 0}, {0, 204, 255},
    {255, 241, 0}, {255, 0, 228}, {255, 128, 0}, {157, 0, 255},
};
enum { PAL_OUTLINE = 1, PAL_WHITE = 2, PAL_GREY = 3, PAL_SIDE = 16, PAL_BROWN = 80,
       PAL_LEAF = 88, PAL_STONE = 96, PAL_TEAM = 104 };

static std::vector<uint16_t> SpritePalette()
{
    std::vector<uint16_t> p(256, 0);
    p[PAL_OUTLINE] = Rgb(8, 8, 8);
    p[PAL_WHITE] = Rgb(255, 255, 255);
    for (int i = 0; i < 8; i++) p[PAL_GREY + i] = Rgb(40 + i * 28, 40 + i * 28, 40 + i * 28);
    for (int s = 0; s < 8; s++)
        for (int i = 0; i < 8; i++) {
            double f = 0.45 + i * 0.1;
            p[PAL_SIDE + 8 * s + i] = Rgb(int(kSideRgb[s][0] * f), int(kSideRgb[s][1] * f), int(kSideRgb[s][2] * f));
        }
    for (int i = 0; i < 8; i++) p[PAL_BROWN + i] = Rgb(90 + i * 12, 60 + i * 8, 30 + i * 4);
    for (int i = 0; i < 8; i++) p[PAL_LEAF + i] = Rgb(20 + i * 8, 90 + i * 16, 20 + i * 6);
    for (int i = 0; i < 8; i++) p[PAL_STONE + i] = Rgb(90 + i * 14, 88 + i * 14, 84 + i * 13);
    for (int i = 104; i < 256; i++) p[i] = Rgb(i, 255 - i, (i * 7) & 255);
    for (int i = 0; i < 8; i++) p[PAL_TEAM + i] = Rgb(kTeamRgb[i][0], kTeamRgb[i][1], kTeamRgb[i][2]);
    return p;
}

// ---- Canvas and run-length encoding ----

// A cell is 0 (clear), a palette index (opaque), or 0x100 + level (a shadow pixel).
struct Canvas {
    int w, h;
    std::vector<int> px;
    Canvas(int w_, int h_) : w(w_), h(h_), px(size_t(w_) * h_, 0) {}
    int& at(int x, int y) { return px[size_t(y) * w + x]; }
    bool in(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
    void put(int x, int y, int v) { if (in(x, y)) at(x, y) = v; }
};

// The RleSprite of a canvas: 14-byte header, skip / opaque / shadow runs, row ends, end.
DbBytes DbRleFromCanvas(const int* px, int w, int h)
{
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            if (px[y * w + x]) {
                if (y < top) top = y;
                if (y > bottom) bottom = y;
                if (x < left) left = x;
                if (x > right) right = x;
            }
    DbBytes b;
    if (bottom < 0) { top = 0; bottom = 0; left = 0; right = 0; }
    DbPutU16(b, w); DbPutU16(b, h);
    DbPutU16(b, left); DbPutU16(b, top);
    DbPutU16(b, right - left + 1); DbPutU16(b, bottom - top + 1);
    DbPutU16(b, top);
    for (int y = top; y <= bottom; y++) {
        const int* row = px + y * w;
        int end = w;
        while (end > 0 && !row[end - 1]) end--;
        int x = 0;
        while (x < end) {
            int v = row[x];
            int kind = v == 0 ? 0 : v >= 0x100 ? 2 : 1;
            int n = 0;
            while (x + n < end && n < 31) {
                int u = row[x + n];
                int k = u == 0 ? 0 : u >= 0x100 ? 2 : 1;
                if (k != kind) break;
                n++;
            }
            if (kind == 0) DbPutU8(b, n);
            else if (kind == 1) { DbPutU8(b, 0x20 | n); for (int i = 0; i < n; i++) DbPutU8(b, row[x + i] & 0xFF); }
            else { DbPutU8(b, 0x80 | n); for (int i = 0; i < n; i++) DbPutU8(b, (row[x + i] - 0x100) & 31); }
            x += n;
        }
        if (y < bottom) DbPutU8(b, 0xFE);
    }
    DbPutU8(b, 0xFF);
    return b;
}

static DbBytes Rle(Canvas& c) { return DbRleFromCanvas(c.px.data(), c.w, c.h); }

// Opaque cells next to clear ones become the outline colour; a shadow falls to the lower right.
static void Outline(Canvas& c, bool shadow)
{
    Canvas o = c;
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            if (!c.at(x, y)) continue;
            bool edge = false;
            for (int d = 0; d < 4; d++) {
                int nx = x + (d == 0) - (d == 1), ny = y + (d == 2) - (d == 3);
                if (!c.in(nx, ny) || !c.at(nx, ny)) edge = true;
            }
            if (edge) o.at(x, y) = PAL_OUTLINE;
        }
    if (shadow)
        for (int y = c.h - 1; y >= 0; y--)
            for (int x = c.w - 1; x >= 0; x--)
                if (c.at(x, y) && c.in(x + 3, y + 3) && !o.at(x + 3, y + 3) && !c.at(x + 3, y + 3))
                    o.at(x + 3, y + 3) = 0x100 + 14;
    c = o;
}

// 3 x 5 digits for the sprite numbers.
static const uint16_t kDigits3x5[10] = {
    075557, 026227, 071747, 071717, 055711, 074717, 074757, 071111, 075757, 075717,
};

static void DrawNumber(Canvas& c, int x, int y, int n, int colour)
{
    char s[12];
    snprintf(s, sizeof s, "%d", n);
    for (int i = 0; s[i]; i++) {
        uint16_t g = kDigits3x5[s[i] - '0'];
        for (int r = 0; r < 5; r++)
            for (int k = 0; k < 3; k++)
                if (g >> ((4 - r) * 3 + (2 - k)) & 1) c.put(x + i * 4 + k, y + r, colour);
    }
}

static void FillDisc(Canvas& c, double cx, double cy, double r, int colour)
{
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
            if (dx * dx + dy * dy <= r * r) c.at(x, y) = colour;
        }
}

static void FillPolygon(Canvas& c, const double* xs, const double* ys, int n, int colour)
{
    for (int y = 0; y < c.h; y++)
        for (int x = 0; x < c.w; x++) {
            double px = x + 0.5, py = y + 0.5;
            bool inside = false;
            for (int i = 0, j = n - 1; i < n; j = i++)
                if ((ys[i] > py) != (ys[j] > py) &&
                    px < (xs[j] - xs[i]) * (py - ys[i]) / (ys[j] - ys[i]) + xs[i])
                    inside = !inside;
            if (inside) c.at(x, y) = colour;
        }
}

static void FillRegular(Canvas& c, double cx, double cy, double r, int sides, double turn, int colour)
{
    double xs[12], ys[12];
    for (int i = 0; i < sides; i++) {
        double a = turn + i * 2 * M_PI / sides;
        xs[i] = cx + r * sin(a);
        ys[i] = cy - r * cos(a);
    }
    FillPolygon(c, xs, ys, sides, colour);
}

// An arrow from the centre toward a facing (0 = up, clockwise in eighths).
// The same toward an angle in radians, clockwise from up.
static void DrawArrowAt(Canvas& c, double cx, double cy, double len, double a, int colour)
{
    double s = sin(a), k = -cos(a);
    double xs[7], ys[7];
    const double shape[7][2] = {{0, 1}, {-0.45, 0.35}, {-0.16, 0.35}, {-0.16, -0.6},
                                {0.16, -0.6}, {0.16, 0.35}, {0.45, 0.35}};
    for (int i = 0; i < 7; i++) {
        double u = shape[i][0] * len, v = shape[i][1] * len;   // v along the facing
        xs[i] = cx + v * s + u * -k;
        ys[i] = cy + v * k + u * s;
    }
    FillPolygon(c, xs, ys, 7, colour);
}

static void DrawArrow(Canvas& c, double cx, double cy, double len, int facing, int colour)
{
    DrawArrowAt(c, cx, cy, len, facing * M_PI / 4, colour);
}

// The screen angle (clockwise from up) of a unit's facing code 1..24: code 1 points up,
// 7 left, 13 down, 19 right.
static double FacingAngle(int code) { return -(code - 1) * M_PI / 12; }

static uint32_t Hash(uint32_t x);

// ---- Banks ----

struct DbSpriteDef {
    DbBytes rle;
    int16_t points[12];
};

static DbSpriteDef CenteredDef(DbBytes rle, int w, int h)
{
    DbSpriteDef d{std::move(rle), {}};
    for (int i = 0; i < 6; i++) { d.points[2 * i] = int16_t(w / 2); d.points[2 * i + 1] = int16_t(h / 2); }
    return d;
}

// The 20-byte header, pixels, offsets, points, palettes, palette offsets.
DbBytes DbBankFile(const std::vector<DbSpriteDef>& sprites, const std::vector<uint16_t>& palette,
                   uint32_t* pixelBytes, uint32_t* offsetBytes, uint32_t* paletteBytes)
{
    DbBytes pix, offs, pts, pal, palOffs;
    for (const DbSpriteDef& s : sprites) {
        DbPutU32(offs, uint32_t(pix.size()));
        DbPutBytes(pix, s.rle.data(), s.rle.size());
        for (int i = 0; i < 12; i++) DbPutU16(pts, uint16_t(s.points[i]));
        DbPutU32(palOffs, 0);
    }
    for (uint16_t c : palette) DbPutU16(pal, c);
    DbBytes b;
    DbPutU32(b, uint32_t(pix.size()));
    DbPutU32(b, uint32_t(offs.size()));
    DbPutU32(b, uint32_t(pts.size()));
    DbPutU32(b, uint32_t(pal.size()));
    DbPutU32(b, uint32_t(palOffs.size()));
    DbPutBytes(b, pix.data(), pix.size());
    DbPutBytes(b, offs.data(), offs.size());
    DbPutBytes(b, pts.data(), pts.size());
    DbPutBytes(b, pal.data(), pal.size());
    DbPutBytes(b, palOffs.data(), palOffs.size());
    if (pixelBytes) *pixelBytes = uint32_t(pix.size());
    if (offsetBytes) *offsetBytes = uint32_t(offs.size());
    if (paletteBytes) *paletteBytes = uint32_t(pal.size());
    return b;
}

// A bank of the given sprites with the demo palette and centred points (for fixtures).
DbBytes DbSpriteBankOf(const std::vector<DbBytes>& rles, uint32_t* pixelBytes,
                       uint32_t* offsetBytes, uint32_t* paletteBytes)
{
    std::vector<DbSpriteDef> v;
    for (const DbBytes& r : rles) v.push_back(CenteredDef(r, 8, 8));
    return DbBankFile(v, SpritePalette(), pixelBytes, offsetBytes, paletteBytes);
}

static int FirstSprite(int n)
{
    static const int first[13] = {0, 200, 500, 900, 1200, 1500, 2200, 2400, 2600, 2800, 3100, 3400, 3700};
    if (n < 13) return first[n];
    if (n <= 48) return 3700 + (n - 12) * 400;
    if (n == 49) return 19100;
    return 20100;
}

// Bank 0 after the cursors: 16 the pointer of cursor type 12; 17..27 unused (18 is the place
// of the view's bar scratch, which the view keeps itself); 28..33 the selection bar frames
// and 34..39 the focus bar frames for objects 1..6 cells wide, 7 rows high with the bar's
// three rows inside; 40 "cannot place" and 41 "can place", 32 x 32 from the cell corner; 42
// unused; 43 the deposit marker.
static void ViewBankSprites(std::vector<DbSpriteDef>& v)
{
    {
        Canvas c(24, 24);
        const double xs[7] = {1, 1, 5.5, 9, 11.5, 8, 14}, ys[7] = {1, 17, 12.5, 20, 19, 11.5, 11.5};
        FillPolygon(c, xs, ys, 7, PAL_SIDE + 8 * 4 + 7);
        Outline(c, false);
        DbSpriteDef d = CenteredDef(Rle(c), 24, 24);
        d.points[0] = d.points[1] = 1;
        v.push_back(d);
    }
    auto blank = [] {
        Canvas c(1, 1);
        DbBytes e = Rle(c);
        while (e.size() < 16) e.insert(e.end() - 1, 0xFE);
        return CenteredDef(e, 0, 0);
    };
    for (int k = 17; k < 28; k++) v.push_back(blank());
    for (int focus = 0; focus < 2; focus++)
        for (int n = 1; n <= 6; n++) {
            int w = n * 32, h = 7;
            Canvas c(w, h);
            int col = focus ? PAL_WHITE : PAL_GREY + 7;
            for (int x = 0; x < w; x++) { c.put(x, 0, col); c.put(x, h - 1, col); }
            for (int y = 0; y < h; y++) { c.put(0, y, col); c.put(w - 1, y, col); }
            v.push_back(CenteredDef(Rle(c), w, h));
        }
    for (int ok = 0; ok < 2; ok++) {
        Canvas c(32, 32);
        int col = ok ? PAL_SIDE + 8 * 2 + 7 : PAL_SIDE + 7;
        for (int i = 1; i < 31; i++) { c.put(i, 1, col); c.put(i, 30, col); c.put(1, i, col); c.put(30, i, col); }
        for (int t = 6; t < 26; t++) {
            if (ok) { c.put(t, 16, col); c.put(16, t, col); }
            else { c.put(t, t, col); c.put(31 - t, t, col); }
        }
        v.push_back(CenteredDef(Rle(c), 0, 0));
    }
    v.push_back(blank());
    {
        Canvas c(32, 32);
        for (int y = 8; y < 24; y++)
            for (int x = 8; x < 24; x++)
                if ((x < 16 ? x - 8 : 23 - x) + (y < 16 ? y - 8 : 23 - y) >= 7) c.put(x, y, PAL_GREY + 6);
        Outline(c, false);
        v.push_back(CenteredDef(Rle(c), 0, 0));
    }
}

// Bank 0: sprite 0 empty (at least 16 bytes), then the cursors with their hot spots.
static std::vector<DbSpriteDef> CursorBank()
{
    std::vector<DbSpriteDef> v;
    {
        Canvas c(1, 1);
        DbBytes e = Rle(c);
        while (e.size() < 16) e.insert(e.end() - 1, 0xFE);   // empty rows: still nothing drawn
        v.push_back(CenteredDef(e, 0, 0));
    }
    for (int k = 1; k < 16; k++) {
        Canvas c(24, 24);
        int hx = 0, hy = 0;
        int colour = k == 2 ? PAL_SIDE + 8 * 3 + 7 : k == 5 ? PAL_SIDE + 7 : PAL_WHITE;
        if (k <= 2 || k > 8) {
            // The pointer: an arrow whose tip is the hot spot at the top left.
            const double xs[7] = {1, 1, 5.5, 9, 11.5, 8, 14}, ys[7] = {1, 17, 12.5, 20, 19, 11.5, 11.5};
            FillPolygon(c, xs, ys, 7, colour);
            // No mark beside it: cursor 11 is the pointer over the panel and the empty
            // view, and a number there read as a stray text under it.
            hx = 1; hy = 1;
        } else {
            // Targets: rings and cross-hairs centred on the hot spot.
            FillDisc(c, 12, 12, 9, colour);
            FillDisc(c, 12, 12, 6.5, 0);
            for (int i = 0; i < 24; i++) {
                if (i < 9 || i > 14) { c.put(i, 12, colour); c.put(12, i, colour); }
            }
            if (k >= 6) DrawArrow(c, 12, 12, 8, (k - 6) * 2, colour);
            hx = 12; hy = 12;
        }
        Outline(c, false);
        DbSpriteDef d = CenteredDef(Rle(c), 24, 24);
        d.points[0] = int16_t(hx);
        d.points[1] = int16_t(hy);
        v.push_back(d);
    }
    ViewBankSprites(v);
    return v;
}

// A generic object: an outlined shape in a side colour pointing to its facing, with its
// global number written on it, and a shadow.
static DbSpriteDef ObjectSprite(int number, int shape, int facing, int side, int size)
{
    Canvas c(size, size);
    double cx = size / 2.0, cy = size / 2.0, r = size * 0.36;
    int body = PAL_SIDE + 8 * (side & 7) + 5, light = PAL_SIDE + 8 * (side & 7) + 7;
    switch (shape % 6) {
    case 0: FillDisc(c, cx, cy, r, body); break;
    case 1: FillRegular(c, cx, cy, r * 1.25, 4, M_PI / 4, body); break;
    case 2: FillRegular(c, cx, cy, r * 1.2, 3, 0, body); break;
    case 3: FillRegular(c, cx, cy, r * 1.15, 4, 0, body); break;
    case 4: FillRegular(c, cx, cy, r * 1.1, 6, 0, body); break;
    default: FillRegular(c, cx, cy, r * 1.15, 5, 0, body); break;
    }
    DrawArrow(c, cx, cy, r * 0.8, facing & 7, light);
    Outline(c, true);
    DbSpriteDef d = CenteredDef(Rle(c), size, size);
    // Points 1..5: attachment points along the facing (muzzles, smoke).
    double a = (facing & 7) * M_PI / 4;
    for (int i = 1; i < 6; i++) {
        d.points[2 * i] = int16_t(cx + sin(a) * r * i / 5);
        d.points[2 * i + 1] = int16_t(cy - cos(a) * r * i / 5);
    }
    return d;
}

// Terrain decorations of the planet banks: trees and stones.
static DbSpriteDef DecorationSprite(int number, int k)
{
    int size = 32 + (k % 3) * 8;
    Canvas c(size, size);
    double cx = size / 2.0;
    if (k % 2 == 0) {
        for (int y = size / 2; y < size - 3; y++)
            for (int x = int(cx) - 2; x <= int(cx) + 1; x++) c.put(x, y, PAL_BROWN + 3);
        FillDisc(c, cx, size * 0.38, size * 0.3, PAL_LEAF + 3 + k % 4);
    } else {
        FillRegular(c, cx, size * 0.6, size * 0.32, 7, k * 0.3, PAL_STONE + 2 + k % 5);
    }
    Outline(c, true);
    return CenteredDef(Rle(c), size, size);
}

// The interface pictures of the panel bank: framed buttons and bars with their number.
static DbSpriteDef PanelSprite(int number, int k)
{
    int w = k % 4 == 3 ? 64 : 32, h = k % 4 == 3 ? 8 : 32;
    Canvas c(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) c.at(x, y) = PAL_GREY + 2 + (k % 3);
    if (h > 8) DrawArrow(c, w / 2.0, h / 2.0, 10, k % 8, PAL_SIDE + 8 * (k % 8) + 6);
    Outline(c, false);
    if (h > 8) DrawNumber(c, 2, h - 7, number, PAL_WHITE);
    return CenteredDef(Rle(c), w, h);
}

// An empty sprite (at least 16 bytes) for numbers a type's run leaves unused.
static DbSpriteDef BlankSprite()
{
    Canvas c(1, 1);
    DbBytes e = Rle(c);
    while (e.size() < 16) e.insert(e.end() - 1, 0xFE);
    return CenteredDef(e, 0, 0);
}

// Sprite points along an angle from the centre: 1 and 2 the muzzles at the nose (2 beside
// 1), 3 the turret mount at the centre, 4 and 5 further back (smoke).
static void PointsAlong(DbSpriteDef& d, double cx, double cy, double r, double a)
{
    double s = sin(a), k = -cos(a);
    const double along[5] = {1.0, 0.9, 0.0, -0.4, -0.7}, beside[5] = {0, 0.25, 0, 0, 0};
    for (int i = 1; i < 6; i++) {
        d.points[2 * i] = int16_t(cx + s * r * along[i - 1] - k * r * beside[i - 1]);
        d.points[2 * i + 1] = int16_t(cy + k * r * along[i - 1] + s * r * beside[i - 1]);
    }
}

static void UnitShape(Canvas& c, int shape, double cx, double cy, double r, double a, int colour)
{
    switch (shape % 6) {
    case 0: FillDisc(c, cx, cy, r, colour); break;
    case 1: FillRegular(c, cx, cy, r * 1.25, 4, M_PI / 4 + a, colour); break;
    case 2: FillRegular(c, cx, cy, r * 1.2, 3, a, colour); break;
    case 3: FillRegular(c, cx, cy, r * 1.15, 4, a, colour); break;
    case 4: FillRegular(c, cx, cy, r * 1.1, 6, a, colour); break;
    default: FillRegular(c, cx, cy, r * 1.15, 5, a, colour); break;
    }
}

// A unit body at facing code 1..24: the shape turned to the facing with an arrow along it
// (no arrow under a turret), set 1 of an alternating type with crossed rotor blades, walk
// phase 1..5 of a vehicle with its tracks shifted.
static DbSpriteDef UnitBody(int number, int shape, int code, int side, int size, bool turret, int set, int walk)
{
    Canvas c(size, size);
    double cx = size / 2.0, cy = size / 2.0, r = size * 0.36, a = FacingAngle(code);
    int body = PAL_SIDE + 8 * (side & 7) + 5, light = PAL_SIDE + 8 * (side & 7) + 7;
    if (walk) {
        // Track marks beside the hull, moving back with the phase.
        double s = sin(a), k = -cos(a);
        for (int t = -4; t <= 4; t++) {
            double v = ((t * 4 + walk * 2) % 16) * r / 16.0 - r / 2;
            for (int side2 : {-1, 1}) c.put(int(cx + s * v - k * r * 0.9 * side2), int(cy + k * v + s * r * 0.9 * side2), PAL_GREY + 1);
        }
    }
    UnitShape(c, shape, cx, cy, r, a, body);
    if (!turret) DrawArrowAt(c, cx, cy, r * 0.8, a, light);
    if (set) {
        for (int t = -int(r * 1.2); t <= int(r * 1.2); t++) {
            c.put(int(cx + t * 0.7), int(cy + t * 0.7), PAL_GREY + 6);
            c.put(int(cx + t * 0.7), int(cy - t * 0.7), PAL_GREY + 6);
        }
    }
    Outline(c, true);
    DbSpriteDef d = CenteredDef(Rle(c), size, size);
    PointsAlong(d, cx, cy, r, a);
    return d;
}

// The turret of facing code 1..24: a dome with its barrel; points 1 and 2 at the barrel's end.
static DbSpriteDef UnitTurret(int code, int side, int size)
{
    int n = size / 2 + 8;
    Canvas c(n, n);
    double cx = n / 2.0, cy = n / 2.0, a = FacingAngle(code), s = sin(a), k = -cos(a);
    FillDisc(c, cx, cy, size * 0.16, PAL_SIDE + 8 * (side & 7) + 7);
    for (int t = 2; t < n / 2 - 1; t++)
        for (int w = -1; w <= 0; w++) c.put(int(cx + s * t - k * w), int(cy + k * t + s * w), PAL_GREY + 7);
    Outline(c, true);
    DbSpriteDef d = CenteredDef(Rle(c), n, n);
    PointsAlong(d, cx, cy, n / 2.0 - 1, a);
    return d;
}

// A squad member of direction dir 0..7 (compass code 3 dir + 1) in walk frame 0..7: a small
// soldier whose legs swing with the frame.
static DbSpriteDef SquadMemberSprite(int dir, int frame, int side)
{
    Canvas c(12, 14);
    double a = FacingAngle(3 * dir + 1), s = sin(a), k = -cos(a);
    int swing = (frame % 4 < 2 ? 1 : -1) * (frame % 2 ? 1 : 2);
    for (int leg : {-1, 1})
        for (int t = 0; t < 4; t++) c.put(int(6 + leg * 1.5 + s * swing * leg * t / 3.0), 9 + t, PAL_OUTLINE);
    FillDisc(c, 6, 7, 3.2, PAL_SIDE + 8 * (side & 7) + 6);
    FillDisc(c, 6 + s * 1.5, 3.5 + k * 1.0, 1.8, PAL_BROWN + 6);
    for (int t = 2; t < 6; t++) c.put(int(6 + s * t), int(7 + k * t), PAL_GREY + 1);
    Outline(c, false);
    DbSpriteDef d = CenteredDef(Rle(c), 12, 14);
    d.points[0] = 6;
    d.points[1] = 7;
    PointsAlong(d, 6, 7, 5, a);
    return d;
}

// A shadow-only sprite of a unit's shape at facing code 1..24, offset down and right.
static DbSpriteDef UnitShadow(int shape, int code, int size)
{
    Canvas c(size, size);
    double cx = size / 2.0 + 3, cy = size / 2.0 + 3, r = size * 0.36;
    UnitShape(c, shape, cx, cy, r, FacingAngle(code), 0x100 + 14);
    return CenteredDef(Rle(c), size, size);
}

// The sprites of demo unit type u: its body run of DB_UNIT_BODY and 24 shadows, then blanks
// up to its stride. Infantry is small, aircraft and ships large; aliens in the magenta ramp,
// humans in the blue one.
static void UnitTypeSprites(std::vector<DbSpriteDef>& v, int u, const DbUnitLook& look)
{
    static const int kSize[18] = {48, 24, 32, 32, 40, 40, 40, 32, 48, 48, 24, 32, 32, 40, 40, 40, 32, 48};
    int first = DB_UNIT_SPRITES + DB_UNIT_STRIDE * u, size = kSize[u % 18];
    int side = u < 9 ? 5 : 1, shape = u % 9 < 6 ? u % 6 : (u % 9) - 3;
    size_t start = v.size();
    auto number = [&] { return first + int(v.size() - start); };
    if (look.cls <= 10) {
        for (int k = 0; k < 64; k++) v.push_back(SquadMemberSprite(k / 8, k % 8, side));
    } else {
        for (int f = 1; f <= 24; f++) v.push_back(UnitBody(number(), shape, f, side, size, look.turret, 0, 0));
        if (look.turret) {
            for (int f = 1; f <= 24; f++) v.push_back(UnitTurret(f, side, size));
        } else if (look.alternates) {
            for (int f = 1; f <= 24; f++) v.push_back(UnitBody(number(), shape, f, side, size, false, 1, 0));
        } else if (look.cls == 11 || look.cls == 12) {
            // Five walk frames per compass code: 24 + 5 k + phase for code 3 k + 1.
            for (int k = 0; k < 8; k++)
                for (int ph = 1; ph <= 5; ph++) v.push_back(UnitBody(number(), shape, 3 * k + 1, side, size, false, 0, ph));
        }
    }
    while (v.size() - start < size_t(DB_UNIT_BODY)) v.push_back(BlankSprite());
    for (int f = 1; f <= 24; f++) v.push_back(UnitShadow(shape, f, size < 24 ? 24 : size));
    while (v.size() - start < size_t(DB_UNIT_STRIDE)) v.push_back(BlankSprite());
}

// Banks 21 on: four unit types each.
static std::vector<DbSpriteDef> UnitBank(int bank)
{
    DbUnitLook looks[40];
    int n = DbUnitLooks(looks, 40);
    std::vector<DbSpriteDef> v;
    for (int u = (bank - DB_UNIT_FIRST_BANK) * 4, k = 0; k < 4 && u < n; u++, k++) UnitTypeSprites(v, u, looks[u]);
    return v;
}

// The side-colour markers 17727 + colour (bank 47 from 27 on): a small flag in each colour.
static DbSpriteDef ColourMarker(int colour)
{
    Canvas c(10, 10);
    for (int y = 1; y < 6; y++)
        for (int x = 3; x < 9; x++) c.put(x, y, PAL_TEAM + (colour & 7));
    for (int y = 1; y < 10; y++) c.put(2, y, PAL_WHITE);
    Outline(c, false);
    DbSpriteDef d = CenteredDef(Rle(c), 10, 10);
    d.points[0] = 2;
    d.points[1] = 22;   // the flag stands above the unit's centre
    return d;
}

// A building of w x h cells in a stage: 0..3 under construction, 4..5 working, 6..9 ruined,
// 10 its part (a roof light).
static DbSpriteDef BuildingSprite(int number, int w, int h, int stage, bool human)
{
    int pw = w * 32, ph = h * 32;
    Canvas c(pw, ph);
    int side = human ? 1 : 5;
    int wall = PAL_SIDE + 8 * side + 4, roof = PAL_SIDE + 8 * side + 6;
    if (stage < 4) {
        // Scaffolding rising over the dug site up to the stage: the whole site is drawn, so a
        // click anywhere on it picks the building.
        int top = ph - 4 - (ph - 8) * (stage + 1) / 4;
        for (int y = 4; y < ph - 4; y++)
            for (int x = 4; x < pw - 4; x++)
                if (y >= top || x < 6 || x >= pw - 6 || y < 6) c.at(x, y) = (x + y) % 8 < 4 ? PAL_GREY + 4 : PAL_GREY + 6;
                else c.at(x, y) = PAL_BROWN + 1 + int(Hash(uint32_t(number * 131 + y * pw + x)) % 3);
    } else if (stage < 6 || stage == 10) {
        for (int y = 4; y < ph - 4; y++)
            for (int x = 4; x < pw - 4; x++) c.at(x, y) = wall;
        FillRegular(c, pw / 2.0, ph / 2.0, std::min(pw, ph) * 0.3, human ? 4 : 6, M_PI / 4, roof);
        if (stage == 5 || stage == 10) FillDisc(c, pw - 10, 10, 3, PAL_SIDE + 8 * 3 + 7);
    } else {
        for (int y = 4; y < ph - 4; y++)
            for (int x = 4; x < pw - 4; x++)
                if (int(Hash(uint32_t(number * 977 + y * pw + x)) % 4) < 3 - (stage - 6) / 2) c.at(x, y) = PAL_BROWN + 1 + (x * y) % 3;
    }
    Outline(c, stage >= 4 && stage < 6);
    DbSpriteDef d = CenteredDef(Rle(c), pw, ph);
    // Points 2..5: where a damaged building burns (the fire sprite's corner), over the roof's
    // four quarters; a one-cell building burns once, in its middle.
    const int fx[4] = {pw / 4, pw * 3 / 4, pw / 4, pw * 3 / 4}, fy[4] = {ph / 4, ph / 4, ph * 3 / 4, ph * 3 / 4};
    for (int k = 0; k < 4; k++) {
        bool one = w * h == 1;
        d.points[2 + 2 * k] = int16_t(one && k ? 0 : std::max(1, (one ? pw / 2 : fx[k]) - 12));
        d.points[3 + 2 * k] = int16_t(one && k ? 0 : std::max(1, (one ? ph / 2 : fy[k]) - 16));
    }
    return d;
}

static std::vector<DbSpriteDef> BuildingBank(int first)
{
    // Footprints of the definitions' BUILDING order (the same for both races).
    static const int kFoot[15][2] = {{3, 3}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {2, 2}, {3, 3}, {2, 2},
                                     {3, 3}, {2, 2}, {2, 2}, {3, 2}, {3, 3}, {3, 3}, {1, 1}};
    std::vector<DbSpriteDef> v;
    for (int b = 0; b < 30; b++)
        for (int stage = 0; stage < 11; stage++)
            v.push_back(BuildingSprite(first + int(v.size()), kFoot[b % 15][0], kFoot[b % 15][1], stage, b >= 15));
    // Tower turrets, one per 15-degree facing, alien then human.
    for (int race = 0; race < 2; race++)
        for (int f = 0; f < 24; f++) {
            Canvas c(32, 32);
            FillDisc(c, 16, 16, 8, PAL_SIDE + 8 * (race ? 1 : 5) + 6);
            double a = f * M_PI / 12;
            for (int t = 6; t < 15; t++)
                for (int d = -1; d <= 1; d++)
                    c.put(int(16 + sin(a) * t + cos(a) * d), int(16 - cos(a) * t + sin(a) * d), PAL_GREY + 7);
            Outline(c, true);
            DbSpriteDef d = CenteredDef(Rle(c), 32, 32);
            // Muzzles at the barrel's end and beside it (the second gun of a double shot).
            d.points[2] = int16_t(16 + sin(a) * 15);
            d.points[3] = int16_t(16 - cos(a) * 15);
            d.points[4] = int16_t(16 + sin(a) * 13 + cos(a) * 3);
            d.points[5] = int16_t(16 - cos(a) * 13 + sin(a) * 3);
            v.push_back(d);
        }
    return v;
}

// Bank 1: the extra types of classes 15/16 (a one-cell relay, a 2 x 2 depot), alien then
// human, in bank 2's stages.
static std::vector<DbSpriteDef> ExtraBuildingBank(int first)
{
    static const int kFoot[2][2] = {{1, 1}, {2, 2}};
    std::vector<DbSpriteDef> v;
    for (int b = 0; b < 4; b++)
        for (int stage = 0; stage < 11; stage++)
            v.push_back(BuildingSprite(first + int(v.size()), kFoot[b % 2][0], kFoot[b % 2][1], stage, b >= 2));
    return v;
}

static DbSpriteDef Blob(int size, double r, int colour, int colour2, int seed)
{
    Canvas c(size, size);
    FillDisc(c, size / 2.0, size / 2.0, r, colour);
    for (int k = 0; k < 5; k++)
        FillDisc(c, size / 2.0 + (int(Hash(seed * 31 + k) % 9) - 4) * r / 8, size / 2.0 + (int(Hash(seed * 17 + k) % 9) - 4) * r / 8,
                 r * 0.35, colour2);
    Outline(c, false);
    return CenteredDef(Rle(c), size, size);
}

// Bank 3: the effects, in the definitions' order.
static std::vector<DbSpriteDef> EffectBank()
{
    const int kFire = PAL_SIDE + 8 * 6, kYellow = PAL_SIDE + 8 * 3, kSmoke = PAL_GREY;
    std::vector<DbSpriteDef> v;
    for (int i = 0; i < 4; i++) v.push_back(Blob(24, 4 + i * 2.5, kFire + 4 + i, kYellow + 7 - i, i));        // S_EXPLO_S
    for (int i = 0; i < 4; i++) v.push_back(Blob(48, 8 + i * 5, kFire + 4 + i, kYellow + 7 - i, 10 + i));    // S_EXPLO_L
    for (int f = 0; f < 24; f++) {                                                                           // S_MUZZLE
        Canvas c(16, 16);
        double a = f * M_PI / 12;
        for (int t = 0; t < 7; t++) FillDisc(c, 8 + sin(a) * t, 8 - cos(a) * t, 2.5 - t * 0.3, kYellow + 7);
        v.push_back(CenteredDef(Rle(c), 16, 16));
    }
    for (int i = 0; i < 4; i++) v.push_back(Blob(8, 2, kYellow + 7, PAL_WHITE, 20 + i));                    // S_BULLET
    for (int i = 0; i < 4; i++) {                                                                            // S_ROCKET
        Canvas c(16, 16);
        DrawArrow(c, 8, 8, 6, i * 2, PAL_GREY + 6);
        Outline(c, false);
        v.push_back(CenteredDef(Rle(c), 16, 16));
    }
    for (int i = 0; i < 4; i++) v.push_back(Blob(12, 4, PAL_OUTLINE, PAL_GREY + 2, 30 + i));                 // S_BOMB
    for (int i = 0; i < 4; i++) {                                                                            // S_SMOKE
        // Small puffs rising from a damaged unit's middle, so the unit stays in sight.
        DbSpriteDef d = Blob(32, 3 + i * 1.5, kSmoke + 3 + i, kSmoke + 5 + i / 2, 40 + i);
        d.points[1] = int16_t(24 + i * 2);
        v.push_back(d);
    }
    for (int k = 0; k < 4; k++)                                                                              // S_FIRE1..4
        for (int i = 0; i < 4; i++) v.push_back(Blob(24 + 8 * k, 5 + k * 2 + (i % 2), kFire + 5 + i % 3, kYellow + 6, 50 + k * 4 + i));
    for (int k = 0; k < 4; k++)                                                                              // S_DYM1..4
        for (int i = 0; i < 4; i++) {
            // A damaged vehicle's smoke: puffs growing with the damage level, rising over the
            // unit's middle without hiding it.
            DbSpriteDef d = Blob(24, 2.5 + k + (i % 2) * 0.5, kSmoke + 2 + i, kSmoke + 4, 70 + k * 4 + i);
            d.points[1] = int16_t(18 + i * 2);
            v.push_back(d);
        }
    for (int i = 0; i < 20; i++) {                                                                           // S_SLAD_11A..44D
        Canvas c(32, 32);
        double a = (i % 4) * M_PI / 4;
        for (int t = -12; t <= 12; t += 4)
            for (int d : {-5, 5}) c.put(int(16 + sin(a) * t + cos(a) * d), int(16 - cos(a) * t + sin(a) * d), 0x100 + 10);
        v.push_back(CenteredDef(Rle(c), 32, 32));
    }
    for (int ok = 0; ok < 2; ok++) {                                                                         // S_NIE_MOZNA, S_MOZNA
        Canvas c(32, 32);
        int col = ok ? PAL_SIDE + 8 * 2 + 7 : PAL_SIDE + 7;
        for (int t = 4; t < 28; t++)
            for (int d = -1; d <= 1; d++) {
                if (ok) { if (t < 14) c.put(t, 16 + (t - 4) + d, col); else c.put(t, 26 - (t - 14) + d, col); }
                else { c.put(t + d, t, col); c.put(31 - t + d, t, col); }
            }
        Outline(c, false);
        // Anchored at the top left: a marker is placed at its cell's corner.
        v.push_back(CenteredDef(Rle(c), 0, 0));
    }
    static const int kFrames[4][2] = {{1, 1}, {2, 2}, {3, 2}, {3, 3}};                                      // S_RAMKA..
    for (int k = 0; k < 8; k++) {
        int w = kFrames[k / 2][0] * 32, h = kFrames[k / 2][1] * 32;
        Canvas c(w, h);
        int col = k % 2 ? PAL_WHITE : PAL_SIDE + 8 * 2 + 7;
        for (int i = 0; i < 8; i++)
            for (int e = 0; e < 2; e++) {
                c.put(i, e, col); c.put(e, i, col); c.put(w - 1 - i, e, col); c.put(w - 1 - e, i, col);
                c.put(i, h - 1 - e, col); c.put(e, h - 1 - i, col); c.put(w - 1 - i, h - 1 - e, col); c.put(w - 1 - e, h - 1 - i, col);
            }
        v.push_back(CenteredDef(Rle(c), w, h));
    }
    for (int i = 0; i < 2; i++) v.push_back(DecorationSprite(1010 + i, 1 + 2 * i));                        // S_STONE1..2
    for (int i = 0; i < 2; i++) v.push_back(DecorationSprite(1012 + i, 2 * i));                            // S_TREE1..2
    // S_SHOT: a tracer pointing in each of the 24 directions; S_PLASMA: a glowing bolt in each
    // of 128 sectors.
    for (int k = 0; k < 24 + 128; k++) {
        bool plasma = k >= 24;
        double a = plasma ? (k - 24) * 2 * M_PI / 128 : k * M_PI / 12;
        Canvas c(16, 16);
        for (int t = -5; t <= 5; t++)
            FillDisc(c, 8 + sin(a) * t * 0.8, 8 - cos(a) * t * 0.8, plasma ? 2.2 - std::abs(t) * 0.2 : 1.2,
                     plasma ? PAL_SIDE + 8 * 2 + 7 : kYellow + 7);
        Outline(c, false);
        v.push_back(CenteredDef(Rle(c), 16, 16));
    }
    return v;
}

static std::vector<DbSpriteDef> BankSprites(int n)
{
    std::vector<DbSpriteDef> v;
    int first = FirstSprite(n);
    if (n == 0) return CursorBank();
    if (n == 1) return ExtraBuildingBank(first);   // the unit types moved to banks 21 on
    if (n >= DB_UNIT_FIRST_BANK && n < DB_UNIT_FIRST_BANK + 5) return UnitBank(n);
    if (n == 2) return BuildingBank(first);
    if (n == 3) return EffectBank();
    // Bank 48: the panel pictures and icons (panel sprite n, icon n = sprite 18099 + n).
    // Bank 47: the menu sprites (menu sprite n = sprite 17699 + n), tools/db_menu.cpp.
    // Menu sprites 28..35 are the side-colour markers drawn over the map's objects.
    if (n == 47) {
        for (const DbBytes& r : DbMenuSprites()) v.push_back(CenteredDef(r, r[0] | r[1] << 8, r[2] | r[3] << 8));
        for (int colour = 0; colour < 8; colour++) v[size_t(27 + colour)] = ColourMarker(colour);
        return v;
    }
    if (n == 48) {
        for (int k = 0; k < 160; k++) {
            int w = 0, h = 0;
            DbBytes icon = DbPanelIconRle(k + 1, &w, &h);   // panel sprites 1..14 (tools/db_panel_icons.cpp)
            v.push_back(icon.empty() ? PanelSprite(first + k, k) : CenteredDef(std::move(icon), w, h));
        }
        return v;
    }
    if (n >= 50) { for (int k = 0; k < 16; k++) v.push_back(DecorationSprite(first + k, k)); return v; }
    int size = n <= 12 ? 40 : n <= 30 ? 64 : 48;
    for (int k = 0; k < 32; k++) v.push_back(ObjectSprite(first + k, n + k / 8, k % 8, n % 8, size));
    return v;
}

// ---- Terrain tile sets ----

// Tile t: kind t / 8 (0 grass, 1 earth, 2 water, 3 rock, 4 sand, 5 road, 6 dark grass,
// 7 metal plate), variant t % 8; 64 tiles after the 256-colour palette.
static uint32_t Hash(uint32_t x)
{
    x ^= x >> 16; x *= 0x7FEB352D; x ^= x >> 15; x *= 0x846CA68B; x ^= x >> 16;
    return x;
}

DbBytes DbTileSet(int variant)
{
    static const uint8_t base[8][3] = {
        {60, 140, 50}, {120, 90, 50}, {40, 80, 170}, {110, 110, 110},
        {200, 180, 110}, {90, 85, 80}, {30, 90, 40}, {150, 160, 170},
    };
    DbBytes b;
    // Palette: 8 kinds x 32 shades; the tile sets differ by a tint.
    int tr = (variant * 37) % 40 - 20, tg = (variant * 53) % 30 - 15, tb = (variant * 71) % 40 - 20;
    for (int k = 0; k < 8; k++)
        for (int i = 0; i < 32; i++) {
            double f = 0.55 + i * 0.03;
            DbPutU16(b, Rgb(int(base[k][0] * f) + tr, int(base[k][1] * f) + tg, int(base[k][2] * f) + tb));
        }
    for (int t = 0; t < 64; t++) {
        int kind = t / 8, var = t % 8;
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                uint32_t h = Hash(uint32_t(t * 4096 + y * 32 + x + variant * 977));
                int shade = 12 + int(h % 9);
                if (kind == 2) shade = 10 + int((sin((x + var * 4) * 0.4) + cos(y * 0.3)) * 3 + 6) + int(h % 3);
                if (kind == 5 && (x < 3 || x > 28)) shade = 6;
                if (kind == 7 && (x % 16 == 0 || y % 16 == 0)) shade = 4;
                if (kind == 3 && ((x + y + var) % 11 == 0)) shade = 5;
                if (var >= 4 && kind != 2 && h % 23 == 0) shade = 26;
                if (shade < 0) shade = 0;
                if (shade > 31) shade = 31;
                DbPutU8(b, kind * 32 + shade);
            }
    }
    return b;
}

static const char* const kTileSetNames[8] = {
    "Jungle.tlo", "Kam256.tlo", "Ksie256.tlo", "Lod256.tlo",
    "Metal256.tlo", "Ruins256.tlo", "Skaly256.tlo", "Diuna256.tlo",
};

// ---- Fog masks and edge shapes ----

// Shape = which tile corners touch the neighbours that have the property: bit 0 top left,
// 1 top right, 2 bottom left, 3 bottom right. Neighbour bits of the pattern: 0 (-1,-1),
// 1 (0,-1), 2 (+1,-1), 3 (-1,0), 4 (+1,0), 5 (-1,+1), 6 (0,+1), 7 (+1,+1).
DbBytes DbFogEdgeTable()
{
    DbBytes b;
    for (int p = 0; p < 256; p++) {
        int s = 0;
        if (p & (1 | 2 | 8)) s |= 1;
        if (p & (2 | 4 | 16)) s |= 2;
        if (p & (8 | 32 | 64)) s |= 4;
        if (p & (16 | 64 | 128)) s |= 8;
        DbPutU8(b, s);
    }
    return b;
}

// explored: levels fall from black (31) toward the explored corners; else they rise toward
// half brightness (16) at the fogged corners.
DbBytes DbFogMasks(bool explored)
{
    DbBytes b;
    for (int s = 0; s < 16; s++)
        for (int y = 0; y < 32; y++)
            for (int x = 0; x < 32; x++) {
                double u = (x + 0.5) / 32, v = (y + 0.5) / 32;
                double w = (s & 1 ? 1 : 0) * (1 - u) * (1 - v) + (s & 2 ? 1 : 0) * u * (1 - v) +
                           (s & 4 ? 1 : 0) * (1 - u) * v + (s & 8 ? 1 : 0) * u * v;
                w = w * w * (3 - 2 * w);
                int level = explored ? int(lround(31 * (1 - w))) : int(lround(16 * w));
                DbPutU8(b, level);
            }
    return b;
}

// ---- Fonts ----

// 5 x 7 glyphs of the characters 32..126, one row per byte, bit 4 the left column.
static const uint8_t kFont5x7[95][7] = {
    {0x00,0x00,0x00,0x00,0x00,0x00,0x00}, {0x04,0x04,0x04,0x04,0x04,0x00,0x04},   //   !
    {0x0A,0x0A,0x0A,0x00,0x00,0x00,0x00}, {0x0A,0x0A,0x1F,0x0A,0x1F,0x0A,0x0A},   // " #
    {0x04,0x0F,0x14,0x0E,0x05,0x1E,0x04}, {0x18,0x19,0x02,0x04,0x08,0x13,0x03},   // $ %
    {0x0C,0x12,0x14,0x08,0x15,0x12,0x0D}, {0x0C,0x04,0x08,0x00,0x00,0x00,0x00},   // & '
    {0x02,0x04,0x08,0x08,0x08,0x04,0x02}, {0x08,0x04,0x02,0x02,0x02,0x04,0x08},   // ( )
    {0x00,0x04,0x15,0x0E,0x15,0x04,0x00}, {0x00,0x04,0x04,0x1F,0x04,0x04,0x00},   // * +
    {0x00,0x00,0x00,0x00,0x0C,0x04,0x08}, {0x00,0x00,0x00,0x1F,0x00,0x00,0x00},   // , -
    {0x00,0x00,0x00,0x00,0x00,0x0C,0x0C}, {0x00,0x01,0x02,0x04,0x08,0x10,0x00},   // . /
    {0x0E,0x11,0x13,0x15,0x19,0x11,0x0E}, {0x04,0x0C,0x04,0x04,0x04,0x04,0x0E},   // 0 1
    {0x0E,0x11,0x01,0x02,0x04,0x08,0x1F}, {0x1F,0x02,0x04,0x02,0x01,0x11,0x0E},   // 2 3
    {0x02,0x06,0x0A,0x12,0x1F,0x02,0x02}, {0x1F,0x10,0x1E,0x01,0x01,0x11,0x0E},   // 4 5
    {0x06,0x08,0x10,0x1E,0x11,0x11,0x0E}, {0x1F,0x01,0x02,0x04,0x08,0x08,0x08},   // 6 7
    {0x0E,0x11,0x11,0x0E,0x11,0x11,0x0E}, {0x0E,0x11,0x11,0x0F,0x01,0x02,0x0C},   // 8 9
    {0x00,0x0C,0x0C,0x00,0x0C,0x0C,0x00}, {0x00,0x0C,0x0C,0x00,0x0C,0x04,0x08},   // : ;
    {0x02,0x04,0x08,0x10,0x08,0x04,0x02}, {0x00,0x00,0x1F,0x00,0x1F,0x00,0x00},   // < =
    {0x08,0x04,0x02,0x01,0x02,0x04,0x08}, {0x0E,0x11,0x01,0x02,0x04,0x00,0x04},   // > ?
    {0x0E,0x11,0x01,0x0D,0x15,0x15,0x0E}, {0x0E,0x11,0x11,0x11,0x1F,0x11,0x11},   // @ A
    {0x1E,0x11,0x11,0x1E,0x11,0x11,0x1E}, {0x0E,0x11,0x10,0x10,0x10,0x11,0x0E},   // B C
    {0x1C,0x12,0x11,0x11,0x11,0x12,0x1C}, {0x1F,0x10,0x10,0x1E,0x10,0x10,0x1F},   // D E
    {0x1F,0x10,0x10,0x1E,0x10,0x10,0x10}, {0x0E,0x11,0x10,0x17,0x11,0x11,0x0F},   // F G
    {0x11,0x11,0x11,0x1F,0x11,0x11,0x11}, {0x0E,0x04,0x04,0x04,0x04,0x04,0x0E},   // H I
    {0x07,0x02,0x02,0x02,0x02,0x12,0x0C}, {0x11,0x12,0x14,0x18,0x14,0x12,0x11},   // J K
    {0x10,0x10,0x10,0x10,0x10,0x10,0x1F}, {0x11,0x1B,0x15,0x15,0x11,0x11,0x11},   // L M
    {0x11,0x11,0x19,0x15,0x13,0x11,0x11}, {0x0E,0x11,0x11,0x11,0x11,0x11,0x0E},   // N O
    {0x1E,0x11,0x11,0x1E,0x10,0x10,0x10}, {0x0E,0x11,0x11,0x11,0x15,0x12,0x0D},   // P Q
    {0x1E,0x11,0x11,0x1E,0x14,0x12,0x11}, {0x0F,0x10,0x10,0x0E,0x01,0x01,0x1E},   // R S
    {0x1F,0x04,0x04,0x04,0x04,0x04,0x04}, {0x11,0x11,0x11,0x11,0x11,0x11,0x0E},   // T U
    {0x11,0x11,0x11,0x11,0x11,0x0A,0x04}, {0x11,0x11,0x11,0x15,0x15,0x15,0x0A},   // V W
    {0x11,0x11,0x0A,0x04,0x0A,0x11,0x11}, {0x11,0x11,0x11,0x0A,0x04,0x04,0x04},   // X Y
    {0x1F,0x01,0x02,0x04,0x08,0x10,0x1F}, {0x0E,0x08,0x08,0x08,0x08,0x08,0x0E},   // Z [
    {0x00,0x10,0x08,0x04,0x02,0x01,0x00}, {0x0E,0x02,0x02,0x02,0x02,0x02,0x0E},   // \ ]
    {0x04,0x0A,0x11,0x00,0x00,0x00,0x00}, {0x00,0x00,0x00,0x00,0x00,0x00,0x1F},   // ^ _
    {0x08,0x04,0x02,0x00,0x00,0x00,0x00}, {0x00,0x00,0x0E,0x01,0x0F,0x11,0x0F},   // ` a
    {0x10,0x10,0x16,0x19,0x11,0x11,0x1E}, {0x00,0x00,0x0E,0x10,0x10,0x11,0x0E},   // b c
    {0x01,0x01,0x0D,0x13,0x11,0x11,0x0F}, {0x00,0x00,0x0E,0x11,0x1F,0x10,0x0E},   // d e
    {0x06,0x09,0x08,0x1C,0x08,0x08,0x08}, {0x00,0x0F,0x11,0x11,0x0F,0x01,0x0E},   // f g
    {0x10,0x10,0x16,0x19,0x11,0x11,0x11}, {0x04,0x00,0x0C,0x04,0x04,0x04,0x0E},   // h i
    {0x02,0x00,0x06,0x02,0x02,0x12,0x0C}, {0x10,0x10,0x12,0x14,0x18,0x14,0x12},   // j k
    {0x0C,0x04,0x04,0x04,0x04,0x04,0x0E}, {0x00,0x00,0x1A,0x15,0x15,0x11,0x11},   // l m
    {0x00,0x00,0x16,0x19,0x11,0x11,0x11}, {0x00,0x00,0x0E,0x11,0x11,0x11,0x0E},   // n o
    {0x00,0x00,0x1E,0x11,0x1E,0x10,0x10}, {0x00,0x00,0x0D,0x13,0x0F,0x01,0x01},   // p q
    {0x00,0x00,0x16,0x19,0x10,0x10,0x10}, {0x00,0x00,0x0E,0x10,0x0E,0x01,0x1E},   // r s
    {0x08,0x08,0x1C,0x08,0x08,0x09,0x06}, {0x00,0x00,0x11,0x11,0x11,0x13,0x0D},   // t u
    {0x00,0x00,0x11,0x11,0x11,0x0A,0x04}, {0x00,0x00,0x11,0x11,0x15,0x15,0x0A},   // v w
    {0x00,0x00,0x11,0x0A,0x04,0x0A,0x11}, {0x00,0x00,0x11,0x11,0x0F,0x01,0x0E},   // x y
    {0x00,0x00,0x1F,0x02,0x04,0x08,0x1F}, {0x02,0x04,0x04,0x08,0x04,0x04,0x02},   // z {
    {0x04,0x04,0x04,0x04,0x04,0x04,0x04}, {0x08,0x04,0x04,0x02,0x04,0x04,0x08},   // | }
    {0x00,0x00,0x08,0x15,0x02,0x00,0x00},                                         // ~
};

// One glyph record of character c (32..126) at a scale: the 5 x 7 cells supersampled into
// coverage 0..31, one column of spacing, the strokes a little bolder from scale 2 on.
static void PutGlyphBits(DbBytes& b, const uint8_t* g, int c, double scale, int height);
static void PutGlyph(DbBytes& b, int c, double scale, int height)
{
    PutGlyphBits(b, kFont5x7[c - 32], c, scale, height);
}

// Character 129 of the small font: the message log's highlight mark, a right-pointing wedge.
static const uint8_t kMark5x7[7] = {0x10, 0x18, 0x1C, 0x1E, 0x1C, 0x18, 0x10};

static void PutGlyphBits(DbBytes& b, const uint8_t* g, int c, double scale, int height)
{
    int w = int(lround(6 * scale));
    if (c == 32) w = int(lround(3.5 * scale));
    if (w > 31) w = 31;
    double bold = scale >= 2 ? 0.18 : 0;
    double top = (height - 7 * scale) / 2;
    DbPutU8(b, w);
    for (int y = 0; y < height; y++)
        for (int x = 0; x < w; x++) {
            int hits = 0;
            for (int sy = 0; sy < 4; sy++)
                for (int sx = 0; sx < 4; sx++) {
                    double fx = (x + (sx + 0.5) / 4) / scale - 0.5 * (scale >= 2);
                    double fy = (y + (sy + 0.5) / 4 - top) / scale;
                    bool on = false;
                    for (double d = -bold; d <= bold + 1e-9 && !on; d += bold > 0 ? bold : 1) {
                        int cx = int(floor(fx + d)), cy = int(floor(fy));
                        if (cx >= 0 && cx < 5 && cy >= 0 && cy < 7 && (g[cy] >> (4 - cx) & 1)) on = true;
                    }
                    hits += on;
                }
            DbPutU8(b, scale == 1 ? (hits >= 8 ? 31 : 0) : (hits * 31 + 8) / 16);
        }
}

// FONTY08: glyph k is character k (1..223); the control codes and the codes past 126 have
// blank glyphs of the width of a narrow space, but for 129, the message log's highlight mark.
DbBytes DbFontSmall()
{
    DbBytes b;
    DbPutU8(b, 8);
    for (int k = 1; k < 224; k++) {
        if (k >= 32 && k <= 126) { PutGlyph(b, k, 1.0, 8); continue; }
        if (k == 129) { PutGlyphBits(b, kMark5x7, k, 1.0, 8); continue; }
        int w = k < 32 ? 0 : k == 135 ? 6 : 3;   // 135 pads numbers: a blank as wide as a digit
        DbPutU8(b, w);
        for (int i = 0; i < w * 8; i++) DbPutU8(b, 0);
    }
    return b;
}

// The menu fonts: glyph k + 1 is the k-th character of FontLay.txt (33..126, then 135).
DbBytes DbFontMenu(double scale, int height)
{
    DbBytes b;
    DbPutU8(b, height);
    for (int c = 33; c <= 126; c++) PutGlyph(b, c, scale, height);
    // The last place of FontLay.txt: character 135, the blank that pads numbers, a digit wide.
    int w = int(lround(6 * scale));
    DbPutU8(b, w > 31 ? 31 : w);
    for (int i = 0; i < (w > 31 ? 31 : w) * height; i++) DbPutU8(b, 0);
    return b;
}

DbBytes DbFontLayout()
{
    DbBytes b;
    DbPutU16(b, 0xFEFF);
    // Every code unit is a glyph's place, line breaks too: the characters run on in one line.
    for (int c = 33; c <= 126; c++) DbPutU16(b, c);
    DbPutU16(b, 135);
    return b;
}

// PFMENU0 (slots 1, 2): the side panels, the shadowed texts and the small menu texts place
// their lines 10 to 12 pixels apart and fit counts such as ": 12" into 22 pixels, so this
// font is the 5 x 7 cells unscaled in a 10-pixel line, each glyph as wide as its ink and one
// column of spacing; digits and the padding blank 135 keep one width, so figures line up.
DbBytes DbFontNarrow()
{
    const int height = 10, top = 1;
    DbBytes b;
    DbPutU8(b, height);
    for (int c = 33; c <= 127; c++) {
        bool digit = c >= '0' && c <= '9';
        if (c == 127) {   // the last place of FontLay.txt: character 135, a digit wide
            DbPutU8(b, 6);
            for (int i = 0; i < 6 * height; i++) DbPutU8(b, 0);
            continue;
        }
        const uint8_t* g = kFont5x7[c - 32];
        int first = 5, last = -1;
        for (int y = 0; y < 7; y++)
            for (int x = 0; x < 5; x++)
                if (g[y] >> (4 - x) & 1) { if (x < first) first = x; if (x > last) last = x; }
        if (digit || last < 0) { first = 0; last = 4; }
        int w = last - first + 2;
        DbPutU8(b, w);
        for (int y = 0; y < height; y++)
            for (int x = 0; x < w; x++) {
                int cx = x + first, cy = y - top;
                bool on = cx <= last && cy >= 0 && cy < 7 && (g[cy] >> (4 - cx) & 1);
                DbPutU8(b, on ? 31 : 0);
            }
    }
    return b;
}

struct MenuFontRow { const char* name; double scale; int height; };
static const MenuFontRow kMenuFonts[5] = {
    { "fnt\\PFMENU0.FNT", 0,    10 },   // slots 1, 2: DbFontNarrow
    { "fnt\\PFMENU1.FNT", 2.25, 18 },   // slot 3: 1024 x 768
    { "fnt\\PFMENU2.FNT", 1.5,  12 },   // slot 4: 640 x 480
    { "fnt\\PFMENU3.FNT", 2.0,  16 },   // slot 5: 800 x 600
    { "fnt\\PFMENU4.FNT", 3.0,  24 },   // slot 6: titles
};

// ---- Format checks of the data checker, with the game's own readers ----

static int TacFirst(int i);

static int DbCheckBank(const char* name, const uint8_t* data, size_t size, std::string* why)
{
    const char* base = strrchr(name, '\\');
    int n = -1;
    if (sscanf(base ? base + 1 : name, "bank_%d.bnk", &n) == 1 && n >= 100 && n < 150) {
        // An assault bank: parsed as bank n - 100 with the mode's bases.
        int32_t keep[BANK_COUNT];
        memcpy(keep, gBankFirstSprite, sizeof keep);
        for (int i = 0; i < 21; i++) gBankFirstSprite[i] = TacFirst(i);
        int r = 0;
        if (size < 20) { *why = "header ends early"; r = 1; }
        else {
            uint32_t h[5];
            memcpy(h, data, 20);
            BankIndexEntry e{h[1], h[0], h[3]};
            SpritePoolsAlloc(16 + e.pixelBytes, 512 + e.paletteBytes);
            uint32_t P = 16, Q = 512;
            const char* bad = BankParse(n - 100, data, uint32_t(size), &e, &P, &Q);
            BankFreeAll();
            if (bad) { *why = bad; r = 1; }
        }
        memcpy(gBankFirstSprite, keep, sizeof keep);
        return r;
    }
    if (sscanf(base ? base + 1 : name, "bank_%d.bnk", &n) != 1 || n < 0 || n >= BANK_COUNT) {
        *why = "not a bank number";
        return 1;
    }
    if (size < 20) { *why = "header ends early"; return 1; }
    BankIndexEntry e;
    uint32_t h[5];
    memcpy(h, data, 20);
    e.pixelBytes = h[0];
    e.offsetBytes = h[1];
    e.paletteBytes = h[3];
    if (h[2] != 6 * h[1] || h[4] != h[1]) { *why = "the header's table sizes disagree"; return 1; }
    SpritePoolsAlloc(16 + e.pixelBytes, 512 + e.paletteBytes);
    uint32_t P = 16, Q = 512;
    const char* bad = BankParse(n, data, uint32_t(size), &e, &P, &Q);
    BankFreeAll();
    if (bad) { *why = bad; return 1; }
    return 0;
}

static int DbCheckFont(const char*, const uint8_t* data, size_t size, std::string* why)
{
    uint8_t* copy = static_cast<uint8_t*>(MemAllocZeroed(size ? size : 1, 1));
    if (size) memcpy(copy, data, size);
    int r = FontParse(copy, uint32_t(size), FONT_SLOTS - 1);
    FontsFree();
    if (r) *why = "glyph records not whole, or a glyph of 32 or more";
    return r ? 1 : 0;
}

static int DbCheckTileSet(const char*, const uint8_t*, size_t size, std::string* why)
{
    if (size < 512 + 1024 || (size - 512) % 1024) { *why = "not a palette and whole 32 x 32 tiles"; return 1; }
    return 0;
}

static int DbCheckMasks(const char* name, const uint8_t*, size_t, std::string* why)
{
    int r = BlendLoadMasks(0, name);
    BlendTablesFree();
    if (r) *why = "fewer than 15 masks, or a level above 31";
    return r ? 1 : 0;
}

static int DbCheckEdges(const char* name, const uint8_t*, size_t, std::string* why)
{
    if (BlendLoadEdgeTable(name)) { *why = "shorter than 256 bytes, or a shape above 15"; return 1; }
    return 0;
}

static int DbCheckIndex(const char*, const uint8_t*, size_t size, std::string* why)
{
    if (size < 12 * BANK_COMMON || size % 12) { *why = "not whole 12-byte entries for banks 0..49"; return 1; }
    return 0;
}

static int sDbGfxChecks = DbCheckAddReader(".bnk", DbCheckBank) + DbCheckAddReader(".fnt", DbCheckFont) +
                          DbCheckAddReader(".tlo", DbCheckTileSet) + DbCheckAddReader("polalfa.dat", DbCheckMasks) +
                          DbCheckAddReader("polalfa0.dat", DbCheckMasks) + DbCheckAddReader("tabprzes.dat", DbCheckEdges) +
                          DbCheckAddReader("banki.dat", DbCheckIndex);


// ---- The assault's banks (index entries 100 on) ----

// The mode's bank bases (its own numbering of the pools).
static int TacFirst(int i)
{
    static const int b[21] = {0, 30, 100, 190, 1200, 200, 600, 1000, 1400, 2000, 2500, 3000, 3400, 4000, 4500,
                              4900, 5300, 5700, 6100, 6500, 5000};
    return i < 21 ? b[i] : 0;
}

// A soldier frame: a body in the side's colour facing its direction, the pose drawn by
// the sequence (kneeling lower, dying flat, the charge with a box), the hot spot at the feet.
static DbSpriteDef SoldierSprite(int character, int seq, int frame, int dir)
{
    Canvas c(24, 40);
    int side = character == 3 ? 0 : character == 7 ? 5 : 2;
    int body = PAL_SIDE + 8 * side + 5, light = PAL_SIDE + 8 * side + 7;
    double top = seq == 3 ? 14 + frame * 2 : seq == 4 ? 22 + frame * 2 : 6;
    double bob = seq == 2 ? (frame % 2) * 2 : 0;
    FillDisc(c, 12, top + 4 - bob, 4.5, light);                                   // head
    double xs[4] = {6, 18, 17, 7}, ys[4] = {top + 9 - bob, top + 9 - bob, 36, 36};
    FillPolygon(c, xs, ys, 4, body);                                              // body
    DrawArrow(c, 12, (top + 36) / 2, 6, (dir + 4) & 7, light);
    if (seq == 5) for (int y = 30; y < 36; y++) for (int x = 16; x < 22; x++) c.put(x, y, PAL_GREY + 6);
    Outline(c, true);
    DbSpriteDef d = CenteredDef(Rle(c), 24, 40);
    d.points[0] = 12; d.points[1] = 36;
    double a = ((dir + 4) & 7) * M_PI / 4;
    for (int g = 1; g <= 2; g++) { d.points[2 * g] = int16_t(12 + sin(a) * 10); d.points[2 * g + 1] = int16_t(20 - cos(a) * 10); }
    return d;
}

// A wall block or a door leaf: 32 wide, rising 16 pixels over its cell, hot spot bottom left.
static DbSpriteDef BlockSprite(int colour, int height)
{
    Canvas c(32, 40);
    for (int y = 40 - height; y < 40; y++)
        for (int x = 0; x < 32; x++) c.at(x, y) = (y < 40 - height + 6) ? colour + 2 : colour;
    Outline(c, false);
    DbSpriteDef d = CenteredDef(Rle(c), 32, 40);
    d.points[0] = 0; d.points[1] = 40;
    return d;
}

static std::vector<DbSpriteDef> TacBankSprites(int i)
{
    std::vector<DbSpriteDef> v;
    auto blob = [](int size, double r, int col, int col2, int seed) { return Blob(size, r, col, col2, seed); };
    if (i == 0) {
        // Cursors 1 and 2 as in the game's bank; the selection, hold and detail markers.
        std::vector<DbSpriteDef> cur = CursorBank();
        for (int k = 0; k < 30; k++) v.push_back(k < int(cur.size()) && k <= 10 ? cur[k] : cur[0]);
        for (int k : {11, 19}) {
            Canvas c(28, 12);
            for (int x = 0; x < 28; x++) for (int y = 0; y < 12; y++) {
                double dx = (x - 13.5) / 13.5, dy = (y - 5.5) / 5.5, q = dx * dx + dy * dy;
                if (q <= 1 && q >= 0.55) c.at(x, y) = k == 11 ? PAL_SIDE + 8 * 2 + 7 : PAL_WHITE;
            }
            v[k] = CenteredDef(Rle(c), 28, 12);
        }
        v[15] = blob(12, 5, PAL_SIDE + 8 * 3 + 7, PAL_WHITE, 15);
        v[16] = blob(12, 5, PAL_GREY + 5, PAL_GREY + 7, 16);
        return v;
    }
    if (i == 1) {
        // Floor marks, drawn at a cell's top left (the bank starts at sprite 30). 31..40: the
        // half of a route arrow in the cell it enters, from the entry edge to the middle;
        // 41..50: the half in the cell it leaves, to its head (n = 1..9 by octant: 1 down,
        // 3 left, 5 up, 7 right). 51..74: the facing marks of held soldiers, 24 x 24 (facing
        // 1 down, 7 left, 13 up, 19 right).
        const int route = PAL_SIDE + 8 * 2 + 6;
        for (int k = 0; k < 70; k++) {
            if (k > 20) {
                Canvas c(24, 24);
                if (k <= 44) DrawArrowAt(c, 12, 12, 10, M_PI + (k - 21) * M_PI / 12, PAL_WHITE);
                v.push_back(CenteredDef(Rle(c), 24, 24));
                continue;
            }
            Canvas c(32, 24);
            if (k >= 1 && k != 10 && k != 20) {
                int n = k < 10 ? k : k - 10;
                double a = M_PI + (n - 1) * M_PI / 4, ux = sin(a), uy = -cos(a);
                double x0 = 16, y0 = 12, x1 = 16 + ux * 16, y1 = 12 + uy * 12;
                if (k < 10) { x1 = 16 - ux * 16; y1 = 12 - uy * 12; }
                else { x1 = 16 + ux * 8; y1 = 12 + uy * 6; }
                double px = -uy * 1.6, py = ux * 1.6;
                double xs[4] = {x0 - px, x0 + px, x1 + px, x1 - px}, ys[4] = {y0 - py, y0 + py, y1 + py, y1 - py};
                FillPolygon(c, xs, ys, 4, route);
                if (k > 10) DrawArrowAt(c, 16 + ux * 9, 12 + uy * 7, 7, a, route);
            }
            v.push_back(CenteredDef(Rle(c), 32, 24));
        }
        return v;
    }
    if (i == 2) {
        // The charge's large countdown digits 0..9 and the colon at + 10.
        for (int k = 0; k < 11; k++) {
            Canvas c(28, 38);
            const uint8_t* g = kFont5x7[(k < 10 ? '0' + k : ':') - 32];
            for (int gy = 0; gy < 7; gy++)
                for (int gx = 0; gx < 5; gx++)
                    if (g[gy] & (0x10 >> gx))
                        for (int y = 0; y < 5; y++)
                            for (int x = 0; x < 5; x++) c.at(1 + gx * 5 + x, 1 + gy * 5 + y) = PAL_SIDE + 8 * 0 + 7;
            Outline(c, true);
            v.push_back(CenteredDef(Rle(c), 28, 38));
        }
        return v;
    }
    if (i == 6) {
        // Characters 1, 2, 3 and 7 at 0, 80, 160, 240: six sequences of 1, 1, 2, 1, 2, 2 frames.
        const int chars[4] = {1, 2, 3, 7}, frames[6] = {1, 1, 2, 1, 2, 2};
        for (int ch = 0; ch < 4; ch++) {
            Canvas none(1, 1);
            while (int(v.size()) < ch * 80) v.push_back(CenteredDef(Rle(none), 0, 0));
            for (int sq = 0; sq < 6; sq++)
                for (int d = 0; d < 8; d++)
                    for (int f = 0; f < frames[sq]; f++) v.push_back(SoldierSprite(chars[ch], sq, f, d));
        }
        return v;
    }
    if (i == 7) {
        // Bullet 0, explosions 10.. and 20.., the detonation 30..41.
        Canvas b(4, 4);
        for (int y = 0; y < 4; y++) for (int x = 0; x < 4; x++) b.at(x, y) = PAL_SIDE + 8 * 3 + 7;
        v.push_back(CenteredDef(Rle(b), 4, 4));
        while (v.size() < 10) v.push_back(v[0]);
        for (int k = 0; k < 6; k++) v.push_back(blob(24, 3 + k * 1.5, PAL_SIDE + 8 * 6 + 5, PAL_SIDE + 8 * 3 + 7, k));
        while (v.size() < 20) v.push_back(v[0]);
        for (int k = 0; k < 6; k++) v.push_back(blob(24, 3 + k * 1.5, PAL_SIDE + 8 * 0 + 5, PAL_SIDE + 8 * 0 + 7, 7 + k));
        while (v.size() < 30) v.push_back(v[0]);
        for (int k = 0; k < 12; k++) v.push_back(blob(40, 4 + k * 1.3, PAL_SIDE + 8 * 6 + 6, PAL_SIDE + 8 * 3 + 7, 20 + k));
        return v;
    }
    if (i == 20) {
        // Map objects: 1 a wall block, 2..7 the door from closed to open.
        Canvas none(1, 1);
        v.push_back(CenteredDef(Rle(none), 0, 0));
        v.push_back(BlockSprite(PAL_STONE, 40));
        for (int k = 0; k < 6; k++) v.push_back(BlockSprite(PAL_BROWN + 2, 40 - k * 7));
        return v;
    }
    return v;
}

// Writes the assault's banks "BANK_1nn.BNK" and returns their index entries 100..149.
static DbBytes TacBanks(const std::vector<uint16_t>& pal)
{
    DbBytes index;
    for (int i = 0; i < 50; i++) {
        std::vector<DbSpriteDef> sprites = TacBankSprites(i);
        int room = i == 20 ? 400 : TacFirst(i + 1) - TacFirst(i);
        if (sprites.empty() || int(sprites.size()) > room) {
            if (!sprites.empty()) fprintf(stderr, "vm_databuild: tactical bank %d too large\n", i);
            DbPutU32(index, 0); DbPutU32(index, 0); DbPutU32(index, 0);
            continue;
        }
        uint32_t pb = 0, ob = 0, qb = 0;
        DbBytes file = DbBankFile(sprites, pal, &pb, &ob, &qb);
        char name[32];
        snprintf(name, sizeof name, "dane\\BANK_%03d.BNK", 100 + i);
        DbBankAdd(name, file, true);
        DbPutU32(index, ob); DbPutU32(index, pb); DbPutU32(index, qb);
    }
    return index;
}

// ---- The writer ----

int DbBuildGfx()
{
    (void)sDbGfxChecks;
    // The definitions number the unit sprites from the first unit bank's first sprite.
    for (int b = 0; b < 5; b++)
        if (FirstSprite(DB_UNIT_FIRST_BANK + b) != DB_UNIT_SPRITES + 400 * b) {
            fprintf(stderr, "vm_databuild: unit bank %d does not start at sprite %d\n", DB_UNIT_FIRST_BANK + b,
                    DB_UNIT_SPRITES + 400 * b);
            return -1;
        }
    DbBytes index;
    std::vector<uint16_t> pal = SpritePalette();
    for (int n = 0; n < 57; n++) {
        std::vector<DbSpriteDef> sprites = BankSprites(n);
        uint32_t pb = 0, ob = 0, qb = 0;
        DbBytes file = DbBankFile(sprites, pal, &pb, &ob, &qb);
        char name[32];
        snprintf(name, sizeof name, "dane\\BANK_%02d.BNK", n);
        DbBankAdd(name, file, true);
        DbPutU32(index, ob);
        DbPutU32(index, pb);
        DbPutU32(index, qb);
        if (n == 0) {
            // The sprite fuzzer reads the index entry and the bank number first.
            DbBytes seed;
            DbPutU32(seed, ob); DbPutU32(seed, pb); DbPutU32(seed, qb); DbPutU8(seed, 0);
            DbPutBytes(seed, file.data(), file.size());
            DbSeed("fuzz_sprite", "bank00", seed.data(), seed.size());
        }
        if (n == 0 || n == 5) {
            // The drawer's fuzzer takes the place and the clip first.
            DbBytes seed = {20, 10, 90, 60, 0, 63};
            DbPutBytes(seed, sprites[1].rle.data(), sprites[1].rle.size());
            DbSeed("fuzz_rle", n == 0 ? "cursor" : "object", seed.data(), seed.size());
        }
    }
    for (int n = 57; n < 100; n++) { DbPutU32(index, 0); DbPutU32(index, 0); DbPutU32(index, 0); }
    DbBytes tac = TacBanks(pal);
    index.insert(index.end(), tac.begin(), tac.end());
    DbBankAdd("banki.dat", index, false);

    for (int v = 0; v < 8; v++) DbBankAdd(kTileSetNames[v], DbTileSet(v), true);
    DbBankAdd("POLALFA.DAT", DbFogMasks(false), true);
    DbBankAdd("POLALFA0.DAT", DbFogMasks(true), true);
    DbBankAdd("TABPRZES.DAT", DbFogEdgeTable(), false);

    DbBytes small = DbFontSmall();
    DbBankAdd("fnt\\FONTY08.FNT", small, true);
    DbSeed("fuzz_font", "fonty08", small.data(), small.size() < 4096 ? small.size() : 4096);
    for (const MenuFontRow& f : kMenuFonts)
        DbBankAdd(f.name, f.scale > 0 ? DbFontMenu(f.scale, f.height) : DbFontNarrow(), true);
    DbBankAdd("fnt\\FontLay.txt", DbFontLayout(), false);
    return 0;
}
