/*
 * Draws run-length sprites built by DbRleFromCanvas into buffers filled beforehand, and compares
 * the pixels, the dirty tile map and the mouse pick with values worked out apart from the blitter.
 * The two clipping and run code tests draw into a private Target; the two others point gBackBuffer
 * at a static 640 x 480 array, because tile marks belong to the screen, and put the saved globals
 * back at the end. Pixel format and blend tables are global too, so the test that switches to 555
 * finishes by building 565 again.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/tiles.h"
#include "tools/databuild.h"

// In the canvas a 0 is a gap and other values are palette indices, which is how the expected
// pixels below are worked out.
DbBytes DbRleFromCanvas(const int* px, int w, int h);

namespace {

// A target with guard rows and columns all round, so any write outside the clip shows.
struct Target {
    enum { G = 8 };
    int w, h, stride;
    std::vector<uint16_t> buf;
    // stride must stay declared before buf: members are initialised in declaration order and buf
    // takes its size from stride. Target(64, 32) has a stride of 80 pixels and 48 rows.
    Target(int w_, int h_) : w(w_), h(h_), stride(w_ + 2 * G), buf(size_t(stride) * (h_ + 2 * G), 0x1111) {}
    uint16_t* origin() { return buf.data() + G * stride + G; }
    // Takes coordinates from -G up, so the guard can be read as well: with a stride of 80, (0, 0)
    // is element 648 and (-8, -8) is element 0.
    uint16_t at(int x, int y) const { return buf[size_t(y + G) * stride + x + G]; }
};

std::vector<uint16_t> Palette()
{
    std::vector<uint16_t> p(256);
    // i * 97 reaches 24735 at most, below 0x8000, so the 256 colours are all different and none
    // equals the 0x1111 the target is filled with.
    for (int i = 0; i < 256; i++) p[i] = uint16_t(0x8000 | i * 97);
    return p;
}

// A 40 x 12 sprite: every row a different pattern of opaque runs and gaps, wider than 31.
std::vector<int> Pattern(int w, int h)
{
    std::vector<int> px(size_t(w) * h);
    // The index stays within 1 to 200, so an opaque pixel never turns into the 0 of a gap. Row 0
    // has its first gaps at x = 2 (6 % 7) and x = 4 (12 % 7).
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) px[y * w + x] = ((x * 3 + y * 5) % 7 < 5) ? 1 + (x + y * w) % 200 : 0;
    return px;
}

}  // namespace

TEST(TilesBlit, ClipsAtEveryEdgeAndAcrossBothAtOnce)
{
    const int W = 40, H = 12;
    std::vector<int> px = Pattern(W, H);
    DbBytes s = DbRleFromCanvas(px.data(), W, H);
    std::vector<uint16_t> pal = Palette();
    struct Case { int x, y; BlitClip clip; const char* what; };
    // The clip numbers are right, bottom, bandTop, bandBottom. With {64, 9, 0, 32} and y = 2 the
    // rows stop before 9, so the sprite's first 7 rows show.
    const Case cases[] = {
        {  5,   3, {64, 32, 0, 32}, "inside" },
        { -7,   2, {64, 32, 0, 32}, "left" },
        { 50,   4, {64, 32, 0, 32}, "right" },
        {  3,  -5, {64, 32, 0, 32}, "top" },
        {  3,  26, {64, 32, 0, 32}, "bottom" },
        { -9,  -3, {30, 32, 0, 32}, "left and right at once" },
        {-20,  25, {64, 32, 0, 32}, "bottom left corner" },
        {  2,   2, {64, 32, 6, 10}, "band" },
        {  2,   2, {64,  9, 0, 32}, "bottom edge above the band" },
        { 64,   0, {64, 32, 0, 32}, "wholly right" },
        {-40,   0, {64, 32, 0, 32}, "wholly left" },
    };
    for (const Case& c : cases) {
        Target t(64, 32);
        // The pitch is in bytes, hence stride * 2 for 16-bit pixels.
        SpriteBlit(s.data(), s.data() + s.size(), pal.data(), c.x, c.y, t.origin(), t.stride * 2, &c.clip);
        int rowEnd = c.clip.bottom < c.clip.bandBottom ? c.clip.bottom : c.clip.bandBottom;
        for (int y = -Target::G; y < t.h + Target::G; y++)
            for (int x = -Target::G; x < t.w + Target::G; x++) {
                // Maps the target pixel back into the sprite. In the "left" case x = -7, so target
                // (0, 2) is sprite column 7 of row 0: opaque, index 8.
                int sx = x - c.x, sy = y - c.y;
                bool inClip = x >= 0 && x < c.clip.right && y >= c.clip.bandTop && y >= 0 && y < rowEnd;
                uint16_t want = 0x1111;
                if (inClip && sx >= 0 && sx < W && sy >= 0 && sy < H && px[sy * W + sx]) want = pal[px[sy * W + sx]];
                ASSERT_EQ(t.at(x, y), want) << c.what << " at " << x << "," << y;
            }
    }
}

TEST(TilesBlit, RunKindsAndControlCodes)
{
    for (int format : {565, 555}) {
        PixSetFormat(format);
        BlendBuildTables(format);
        std::vector<uint16_t> pal = Palette();
        // One unit in each colour channel, in either format. Added to bg, whose channels all have
        // their lowest bit clear, it carries into no neighbour: 0xF7DE + 0x0821 = 0xFFFF.
        pal[7] = format == 565 ? 0x0821 : 0x0421;
        const uint16_t bg = format == 565 ? 0xF7DE : 0x7BDE;
        // Header: frame 16 x 4, box 0,0 16 x 4, first row 0.
        DbBytes s;
        for (uint16_t v : {16, 4, 0, 0, 16, 4, 0}) DbPutU16(s, v);
        // The top three bits of a code give the kind and the low five its n: 0x22 is kind 1 with n
        // = 2, so two palette indices follow it.
        const uint8_t runs[] = {
            0x00, 0x21, 7,            // skip 0, one opaque
            0x41, 7, 0,               // tint: darken(bg, 0) + pal[7]
            0x61, 7, 31,              // glow: sat(darken(bg, 31), pal[7]) = pal[7]
            0x81, 31,                 // shadow at level 31: black
            0xA1,                     // half
            0xC1,                     // next row, like 0xFE
            0x22, 7, 7, 0xC0, 0x21, 9,// 0xC0 with n = 0: back to column 0 of the same row
            0xFE, 0x81, 0,            // shadow level 0: unchanged
            0xE5, 0x21, 7,            // undefined: the sprite ends here
            0xFF,
        };
        DbPutBytes(s, runs, sizeof runs);
        Target t(16, 4);
        for (auto& v : t.buf) v = bg;
        BlitClip clip{16, 4, 0, 4};
        SpriteBlit(s.data(), s.data() + s.size(), pal.data(), 0, 0, t.origin(), t.stride * 2, &clip);
        EXPECT_EQ(t.at(0, 0), pal[7]);
        EXPECT_EQ(t.at(1, 0), uint16_t(bg + pal[7]));
        EXPECT_EQ(t.at(2, 0), pal[7]);
        EXPECT_EQ(t.at(3, 0), 0);
        // The mask drops each channel's lowest bit before the shift, which would otherwise slide
        // into the channel below. 0xF7DE halves to 0x7BEF.
        EXPECT_EQ(t.at(4, 0), uint16_t((bg & gPixBlendMask) >> 1));
        EXPECT_EQ(t.at(5, 0), bg);
        // Index 9 replaced the 7 drawn first, since 0xC0 went back to column 0; column 1 keeps its
        // 7.
        EXPECT_EQ(t.at(0, 1), pal[9]);
        EXPECT_EQ(t.at(1, 1), pal[7]);
        EXPECT_EQ(t.at(0, 2), bg);
        EXPECT_EQ(t.at(0, 3), bg);
    }
    PixSetFormat(565);
    BlendBuildTables(565);
}

TEST(TilesBlit, MarksScreenTilesAndPicks)
{
    static uint16_t screen[640 * 480];
    uint16_t* saved = gBackBuffer;
    int32_t savedPitch = gBackBufferPitch, sw = gScreenWidth, sh = gScreenHeight;
    gBackBuffer = screen;
    gBackBufferPitch = 1280;
    gScreenWidth = 640;
    gScreenHeight = 480;
    TilesLayout(640, 480);
    memset(gDirtyTiles, 0, size_t(gTileColumns) * gTileRows);
    // Solid, without gaps, so the pixel under the mouse is certain to be painted.
    std::vector<int> px(40 * 40, 3);
    DbBytes s = DbRleFromCanvas(px.data(), 40, 40);
    std::vector<uint16_t> pal = Palette();
    BlitClip clip{gViewWidth, gViewHeight, 0, 480};
    gMouseX = 70;
    gMouseY = 70;
    // Has to come before the drawing: a hit means the pixel under the mouse differs from what it
    // was here. The sprite covers 50 to 89 both ways, so it paints over (70, 70).
    MousePickBegin();
    SpriteBlit(s.data(), s.data() + s.size(), pal.data(), 50, 50, screen, 1280, &clip);
    EXPECT_EQ(gPickHit, 1);
    // Tiles are 32 pixels: 50 / 32 = 1 and 89 / 32 = 2, so a 2 x 2 block is marked.
    for (int r = 0; r < gTileRows; r++)
        for (int c = 0; c < gTileColumns; c++)
            EXPECT_EQ(gDirtyTiles[r * gTileColumns + c], (r >= 1 && r <= 2 && c >= 1 && c <= 2) ? 1 : 0) << r << "," << c;
    // The marked tiles stay inside the clip and the screen whatever the rectangle: a sprite
    // drawn (-1 = a rectangle marked) with the tile columns and rows it must mark.
    struct Mark { int x, y, right, bottom; int c0, c1, r0, r1; const char* what; };
    // Uncut, the first sprite would reach x = 499 in tile column 15, and the second y = 469 in
    // tile row 14; the view ends before both.
    const Mark marks[] = {
        {460, 100, -1, -1, 14, 14, 3, 4, "sprite cut at the view's right edge, not into the panel"},
        {100, 430, -1, -1, 3, 4, 13, 13, "sprite cut at the view's bottom edge"},
        {-20, -30, -1, -1, 0, 0, 0, 0, "sprite over the top left corner"},
        {600, 400, 700, 500, 18, 19, 12, 14, "rectangle past the screen's right and bottom"},
        {-100, 100, 10, 120, 0, 0, 3, 3, "rectangle past the screen's left"},
        {-100, -100, 5000, 5000, 0, 19, 0, 14, "rectangle round the whole screen"},
    };
    for (const Mark& m : marks) {
        // Clears and then checks the array at its largest size, not just the 20 x 15 tiles in use,
        // so a mark beyond the last row shows too.
        memset(gDirtyTiles, 0, size_t(TILE_MAX_COLUMNS) * TILE_MAX_ROWS);
        if (m.right < 0) SpriteBlit(s.data(), s.data() + s.size(), pal.data(), m.x, m.y, screen, 1280, &clip);
        else TilesMarkRect(m.x, m.y, m.right, m.bottom);
        for (int i = 0; i < TILE_MAX_COLUMNS * TILE_MAX_ROWS; i++) {
            int r = i / gTileColumns, c = i % gTileColumns;
            bool want = r >= m.r0 && r <= m.r1 && c >= m.c0 && c <= m.c1;
            ASSERT_EQ(gDirtyTiles[i], want ? 1 : 0) << m.what << ": tile " << r << "," << c;
        }
    }
    // The picked pixel back at its value: no hit.
    screen[70 * 640 + 70] = 0x1234;
    MousePickBegin();
    // Written straight to memory, so just the explicit MousePickTest compares. It sees the value
    // at that moment; the change in between leaves no trace.
    screen[70 * 640 + 70] = 0x4321;
    screen[70 * 640 + 70] = 0x1234;
    MousePickTest();
    EXPECT_EQ(gPickHit, 0);
    // Another target marks nothing.
    memset(gDirtyTiles, 0, size_t(gTileColumns) * gTileRows);
    Target t(64, 64);
    BlitClip small{64, 64, 0, 64};
    SpriteBlit(s.data(), s.data() + s.size(), pal.data(), 0, 0, t.origin(), t.stride * 2, &small);
    for (int i = 0; i < gTileColumns * gTileRows; i++) EXPECT_EQ(gDirtyTiles[i], 0);
    gBackBuffer = saved;
    gBackBufferPitch = savedPitch;
    gScreenWidth = sw;
    gScreenHeight = sh;
}

TEST(TilesBlit, SelectionBoxDashesMarch)
{
    static uint16_t screen[640 * 480];
    uint16_t* saved = gBackBuffer;
    int32_t savedPitch = gBackBufferPitch;
    gBackBuffer = screen;
    gBackBufferPitch = 1280;
    TilesLayout(640, 480);
    gSelBoxLeft = 10; gSelBoxTop = 10; gSelBoxRight = 40; gSelBoxBottom = 30;
    gSelBoxColour = 0xFFFF;
    std::vector<int> first, second;
    // The screen is cleared between passes but the march carries on, so the second box differs
    // from the first by one step.
    for (int pass = 0; pass < 2; pass++) {
        memset(screen, 0, sizeof screen);
        SelectionBoxDraw();
        std::vector<int>& v = pass ? second : first;
        for (int x = 10; x <= 40; x++) v.push_back(screen[10 * 640 + x] != 0);
    }
    // 4 off, 4 on along the top edge (its corners belong to the side edges too), shifted
    // by one pixel the next time. The phase is wherever earlier boxes left the march.
    int phase = -1;
    for (int k = 0; k < 8 && phase < 0; k++) {
        bool all = true;
        // Leaves out i = 0 and i = 30, the corners. With k = 0, pixels 1 to 3 are off and 4 to 7
        // on.
        for (int i = 1; i < 30; i++) all = all && first[i] == (((i + k) & 7) >= 4 ? 1 : 0);
        if (all) phase = k;
    }
    EXPECT_GE(phase, 0) << "no 4 on, 4 off dash pattern along the top edge";
    // Stops at 28 because first[i + 1] must not reach the corner at 30. The dashes move left: what
    // was at i + 1 is now at i.
    for (int i = 1; i < 29; i++) EXPECT_EQ(second[i], first[i + 1]) << i;
    EXPECT_EQ(screen[20 * 640 + 25], 0);   // the inside is left
    gBackBuffer = saved;
    gBackBufferPitch = savedPitch;
}
