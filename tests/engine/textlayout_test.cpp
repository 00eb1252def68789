// Menu text layout (alignment, tab cells, justification, hot keys, icons, fitting), the glyph
// map of the character layout file, and the picture format's checks and clipped blit.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/base.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/gfximage.h"
#include "engine/pixel.h"
#include "engine/textlayout.h"
#include "engine/tiles.h"

namespace {

// Glyphs of height 4 whose left column alone is set, so a drawn glyph shows where it starts.
// Layout: a b ' ' S $ x -> glyphs 1..6.
const int kWidths[] = {5, 5, 3, 4, 6, 2};
const char16_t kChars[] = u"ab S$x";

struct TextLayout : ::testing::Test {
    static uint16_t screen[640 * 480];
    uint16_t* savedBuffer;
    int32_t savedPitch, sw, sh;
    void SetUp() override {
        savedBuffer = gBackBuffer;
        savedPitch = gBackBufferPitch;
        sw = gScreenWidth;
        sh = gScreenHeight;
        gBackBuffer = screen;
        gBackBufferPitch = 1280;
        gScreenWidth = 640;
        gScreenHeight = 480;
        TilesLayout(640, 480);
        gClipTop = 0;
        gClipBottom = 480;
        memset(screen, 0, sizeof screen);
        BlendBuildTables(565);
        PixSetFormat(565);
        std::vector<uint8_t> font = {4};
        for (int w : kWidths) {
            font.push_back(uint8_t(w));
            for (int r = 0; r < 4; r++)
                for (int c = 0; c < w; c++) font.push_back(c == 0 ? 31 : 0);
        }
        uint8_t* p = static_cast<uint8_t*>(MemAllocZeroed(font.size(), 1));
        memcpy(p, font.data(), font.size());
        ASSERT_EQ(FontParse(p, uint32_t(font.size()), 2), 0);
        std::vector<uint8_t> lay = {0xFF, 0xFE};
        for (int i = 0; kChars[i]; i++) { lay.push_back(uint8_t(kChars[i])); lay.push_back(0); }
        GlyphIndexMapBuild(lay.data(), uint32_t(lay.size()));
        MenuFontBind(0, 2);
        gTabStops = kDefaultTabStops;
        gTextIconSpriteBase = -1;
    }
    void TearDown() override {
        FontsFree();
        memset(&gMenuFonts[0], 0, sizeof gMenuFonts[0]);
        gBackBuffer = savedBuffer;
        gBackBufferPitch = savedPitch;
        gScreenWidth = sw;
        gScreenHeight = sh;
    }
    uint16_t At(int x, int y) { return screen[y * 640 + x]; }
    // The columns of row y where a glyph starts.
    std::vector<int> Starts(int y, int from = 0, int to = 640) {
        std::vector<int> v;
        for (int x = from; x < to; x++)
            if (At(x, y)) v.push_back(x);
        return v;
    }
};
uint16_t TextLayout::screen[640 * 480];

}  // namespace

TEST_F(TextLayout, AlignmentHotKeysTabsAndIcons) {
    MenuRect box = {100, 50, 200, 80};
    MenuTextDraw(0, 0, u"ab", &box, 0);                    // centred: (100 - 10) / 2
    EXPECT_EQ(Starts(50), (std::vector<int>{145, 150}));
    EXPECT_EQ(At(145, 50), gMenuColourSlots[0].pixel);
    memset(screen, 0, sizeof screen);
    MenuTextDraw(0, 0, u"&ab", &box, 0);                   // as wide as without the mark
    EXPECT_EQ(Starts(50), (std::vector<int>{145, 150}));
    EXPECT_EQ(At(145, 50), gMenuColourSlots[1].pixel);
    EXPECT_EQ(At(150, 50), gMenuColourSlots[0].pixel);
    memset(screen, 0, sizeof screen);
    MenuTextDraw(0, 0, u"&ab", &box, TEXT_LITERAL_AMP | 16);   // '&' is glyph 0: blank, its width
    int blank = GlyphWidthOf(0, u'&');
    EXPECT_EQ(Starts(50), (std::vector<int>{100 + blank, 105 + blank}));
    memset(screen, 0, sizeof screen);
    MenuTextDraw(0, 0, u"ab", &box, 8);                    // right-aligned
    EXPECT_EQ(Starts(50), (std::vector<int>{190, 195}));
    memset(screen, 0, sizeof screen);
    MenuRect wide = {10, 100, 600, 200};
    MenuTextDraw(0, 0, u"a\tb", &wide, 16);               // the default first stop
    EXPECT_EQ(Starts(100), (std::vector<int>{10, 130}));
    memset(screen, 0, sizeof screen);
    MenuTextDraw(0, 0, u"\ta\tb", &wide, 16);             // a leading tab: the second cell
    EXPECT_EQ(Starts(100), (std::vector<int>{130, 290}));
    memset(screen, 0, sizeof screen);
    MenuTextDraw(0, 0, u"$S3a$ab\x02x\x01x", &wide, 16);  // an icon, then '$' as a glyph; colours
    EXPECT_EQ(Starts(100), (std::vector<int>{22, 27, 33, 38, 43, 45}));
    EXPECT_EQ(At(43, 100), gMenuColourSlots[1].pixel);
    EXPECT_EQ(At(45, 100), gMenuColourSlots[0].pixel);
    EXPECT_EQ(MenuTextWidth(0, u"ab\x03S\tb"), 14);
    memset(screen, 0, sizeof screen);
    MenuTextDraw(0, 0, u"ab\nb", &wide, 16);              // a line feed: down by height + 2
    EXPECT_EQ(Starts(106), (std::vector<int>{10}));
    EXPECT_EQ(MenuTextMeasure(0, u"ab\nb", &wide, 16), 10);
}

TEST_F(TextLayout, JustifiedParagraphFillsEveryLineButTheLast) {
    MenuRect box = {0, 0, 30, 100};
    const char16_t* text = u"ab ab ab ab ab";
    MenuTextDraw(0, 0, text, &box, 24);
    // Words of 10, spaces of 3: two words a line, the 7 pixels of slack in the one gap.
    EXPECT_EQ(Starts(0, 0, 40), (std::vector<int>{0, 5, 20, 25}));
    EXPECT_EQ(Starts(6, 0, 40), (std::vector<int>{0, 5, 20, 25}));
    EXPECT_EQ(Starts(12, 0, 40), (std::vector<int>{0, 5}));
    EXPECT_EQ(MenuTextMeasure(0, text, &box, 24), 16);
    // A word too long for the line stands alone; nothing is stretched.
    memset(screen, 0, sizeof screen);
    MenuRect narrow = {0, 200, 8, 300};
    MenuTextDraw(0, 0, u"ab a", &narrow, 24);
    EXPECT_EQ(Starts(200, 0, 40), (std::vector<int>{0, 5}));
    EXPECT_EQ(Starts(206, 0, 40), (std::vector<int>{0}));
    // Three gaps share a slack of 8 as 2, 3, 3.
    memset(screen, 0, sizeof screen);
    MenuRect four = {0, 300, 57, 400};
    MenuTextDraw(0, 0, u"ab ab ab ab ab", &four, 24);
    EXPECT_EQ(Starts(300, 0, 60), (std::vector<int>{0, 5, 15, 20, 31, 36, 47, 52}));
}

TEST_F(TextLayout, TabStopsAndFitting) {
    MenuRect r = {10, 0, 600, 10};
    struct { int x, want; } stops[] = {{5, 10}, {10, 10}, {11, 130}, {130, 130}, {131, 290},
                                       {431, 440}, {530, 530}, {531, 600}, {9999, 600}};
    for (const auto& s : stops) EXPECT_EQ(TabNext(&r, s.x), s.want) << s.x;
    static const int32_t own[] = {50, -20};
    gTabStops = own;
    EXPECT_EQ(TabNext(&r, 61), 620);
    gTabStops = kDefaultTabStops;

    char16_t out[16];
    EXPECT_EQ(TextFitPrefix(0, u"abab", out, 16, 20), 0);   // exactly as wide: whole
    EXPECT_EQ(std::u16string(out), u"abab");
    EXPECT_EQ(TextFitPrefix(0, u"abab", out, 16, 19), 1);
    EXPECT_EQ(std::u16string(out), u"aba");
    EXPECT_EQ(TextFitPrefix(0, u"abab", out, 3, 100), 1);   // the buffer bounds it
    EXPECT_EQ(std::u16string(out), u"ab");
    int n = -1;
    EXPECT_EQ(TextFitTail(0, u"abxab", out, 16, 11, 4, &n), 10);   // "xa" ends before index 4
    EXPECT_EQ(std::u16string(out), u"xa");
    EXPECT_EQ(n, 2);
    EXPECT_EQ(TextFitTailAnsi(0, "abxab", out, 16, 100, 99, &n), 0);
    EXPECT_EQ(n, 5);
}

TEST_F(TextLayout, LayoutFileCountsEveryUnitAndGlyphsBeyondTheFontAreBlank) {
    const uint8_t lay[] = {0xFF, 0xFE, 'a', 0, '\r', 0, '\n', 0, 'b', 0, 'a', 0, 'z'};   // odd: 'z' cut
    GlyphIndexMapBuild(lay, sizeof lay);
    EXPECT_EQ(GlyphIndexMap[u'a'], 5);          // the later place wins
    EXPECT_EQ(GlyphIndexMap[u'b'], 4);
    EXPECT_EQ(GlyphIndexMap[u'\n'], 3);
    EXPECT_EQ(GlyphIndexMap[u'z'], 0);
    GlyphIndexMap[u'q'] = 4000;                 // past the font's glyphs: glyph 0
    EXPECT_EQ(GlyphWidthOf(0, u'q'), GlyphWidthOf(0, 0x2603));   // as wide as the blank glyph
    MenuRect box = {0, 0, 100, 10};
    MenuTextDraw(0, 0, u"q", &box, 16);
    EXPECT_TRUE(Starts(0).empty());
    GlyphIndexMapBuild(nullptr, 0);
}

TEST_F(TextLayout, PicturesAreCheckedAgainstTheirBlockAndClippedToColumnsAndRows) {
    std::vector<uint8_t> good(4 + 20 * 3 * 2, 0x11);
    good[0] = 20; good[1] = 0; good[2] = 3; good[3] = 0;
    EXPECT_NE(GfxImageFromBlock(good.data(), uint32_t(good.size())), nullptr);
    EXPECT_EQ(GfxImageFromBlock(good.data(), uint32_t(good.size() - 1)), nullptr);   // pixels past the block
    EXPECT_EQ(GfxImageFromBlock(good.data(), 3), nullptr);                           // shorter than the header
    std::vector<uint8_t> bad = good;
    bad[0] = 0;
    EXPECT_EQ(GfxImageFromBlock(bad.data(), uint32_t(bad.size())), nullptr);
    bad[0] = 0xFF; bad[1] = 0xFF;                                                     // -1 wide
    EXPECT_EQ(GfxImageFromBlock(bad.data(), uint32_t(bad.size())), nullptr);
    const GfxImage* g = GfxImageFromBlock(good.data(), uint32_t(good.size()));
    ImageDrawClippedX(g, 100, 10, 120, 640);     // left = x + width: nothing
    EXPECT_TRUE(Starts(10).empty());
    ImageDrawClippedX(g, 100, 10, 0, 110);       // the first 10 columns
    EXPECT_EQ(Starts(10), (std::vector<int>{100, 101, 102, 103, 104, 105, 106, 107, 108, 109}));
    ImageDrawClippedX(g, 630, 478, 0, 9999);     // cut at the screen's right edge and bottom
    EXPECT_EQ(Starts(479, 600), (std::vector<int>{630, 631, 632, 633, 634, 635, 636, 637, 638, 639}));
    ImageDrawClippedX(g, -5, -2, 0, 640);
    EXPECT_EQ(At(0, 0), 0x1111);
    EXPECT_EQ(At(14, 0), 0x1111);
    EXPECT_EQ(At(15, 0), 0);
}
