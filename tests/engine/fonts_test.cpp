#include <gtest/gtest.h>
#include <string>
#include <cstring>
#include <vector>
#include "engine/base.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/pixel.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "tools/databuild.h"

DbBytes DbFontSmall();
DbBytes DbFontMenu(double scale, int height);
DbBytes DbFontLayout();

namespace {

uint8_t* Copy(const DbBytes& b)
{
    uint8_t* p = static_cast<uint8_t*>(MemAllocZeroed(b.size() ? b.size() : 1, 1));
    if (b.size()) memcpy(p, b.data(), b.size());
    return p;
}

// Height 2: glyph 1 is 2 wide and full; glyph 2 is 3 wide with coverages 31, 16, 0.
DbBytes Tiny()
{
    return DbBytes{2, 2, 31, 31, 31, 31, 3, 31, 16, 0, 0, 0, 0};
}

struct Fonts : ::testing::Test {
    static uint16_t screen[640 * 480];
    uint16_t* savedBuffer;
    int32_t savedPitch, sw, sh;
    void SetUp() override {
        savedBuffer = gBackBuffer;
        savedPitch = gBackBufferPitch;
        sw = gScreenWidth; sh = gScreenHeight;
        gBackBuffer = screen;
        gBackBufferPitch = 1280;
        gScreenWidth = 640; gScreenHeight = 480;
        TilesLayout(640, 480);
        gClipTop = 0;
        gClipBottom = 480;
        memset(screen, 0, sizeof screen);
        BlendBuildTables(565);
        PixSetFormat(565);
        for (int i = 0; i < FONT_IDENTITY; i++) gFontIdentityMap[i] = i;
        const char16_t lay[] = u"AB\r\nC";
        FontLayoutBuild(lay, 5);   // A glyph 1, B glyph 2, C glyph 3 (past a tiny font's end)
        ASSERT_EQ(FontParse(Copy(Tiny()), uint32_t(Tiny().size()), 1), 0);
    }
    void TearDown() override {
        FontsFree();
        gBackBuffer = savedBuffer;
        gBackBufferPitch = savedPitch;
        gScreenWidth = sw; gScreenHeight = sh;
    }
};
uint16_t Fonts::screen[640 * 480];

}  // namespace

TEST_F(Fonts, MetricsMapsAndClampedGlyphs)
{
    FontSelect(1);
    EXPECT_EQ(FontHeight(), 2);
    EXPECT_EQ(FontTextWidth(u"AB"), 5);
    EXPECT_EQ(FontTextWidth(u"ABC"), 5 + 1);       // C: past the glyphs, the blank glyph (2 x 0.6)
    EXPECT_EQ(FontTextWidthN(u"ABAB", 3), 7);
    EXPECT_EQ(FontTextWidthN(u"A", 9), 2);
    EXPECT_EQ(FontCharWidth(u'B'), 3);
    EXPECT_EQ(FontCharWidth(0x0142), 1);           // the whole code is mapped: a blank here
    EXPECT_EQ(FontSetHeight(1), 2);
    EXPECT_EQ(FontHeight(), 1);
    // A text longer than the glyph list stops at 1023 glyphs.
    std::vector<char16_t> longText(3000, u'A');
    longText.push_back(0);
    EXPECT_EQ(FontTextWidth(longText.data()), 1023 * 2);
}

TEST_F(Fonts, CoverageBlendsWithTheBackground)
{
    FontSelect(1);
    for (int i = 0; i < 8; i++) screen[10 * 640 + i] = 0x001F;   // blue under the text
    TextDraw(0, 10, u"BA", 0xF800);
    EXPECT_EQ(screen[10 * 640 + 0], 0xF800);                      // 31: the colour itself
    uint16_t mix = screen[10 * 640 + 1];                          // 16: closer to the colour
    EXPECT_GT(mix >> 11, mix & 0x1F);
    EXPECT_EQ(mix, uint16_t(PixDarken(0x001F, 16) + PixDarken(0xF800, 15)));
    EXPECT_EQ(screen[10 * 640 + 2], 0x001F);                      // 0: left alone
    EXPECT_EQ(screen[10 * 640 + 3], 0xF800);
    EXPECT_EQ(gTextLastWidth, 5);
}

TEST_F(Fonts, ShadowedTextCutsLeadingGlyphsAndKeepsItsLayout)
{
    for (int i = 0; i < 640 * 480; i++) screen[i] = 0x1234;
    TextDrawShadowed(-4, 20, u"BAB", 0xFFFF);   // B (3) and A (2) wholly cut: x = 1
    EXPECT_EQ(gFontCurrentSlot, 1);
    EXPECT_EQ(screen[20 * 640 + 1], 0xFFFF);
    EXPECT_EQ(screen[20 * 640 + 0], 0x1234);
    EXPECT_EQ(screen[21 * 640 + 2], 0);          // the shadow at (x + 1, y + 1)
    EXPECT_EQ(gDirtyTiles[0], 1);
    // A text reaching the view's bottom is not drawn at all.
    memset(screen, 0, sizeof screen);
    TextDrawShadowed(10, gViewHeight - 2, u"AB", 0xFFFF);
    for (int i = 0; i < 640 * 480; i++) ASSERT_EQ(screen[i], 0);
    // Glyphs left of the row move the pen: the rest keeps its place.
    FontSelect(1);
    TextDraw(-3, 30, u"BAB", 0xFFFF);
    EXPECT_EQ(screen[30 * 640 + 0], 0xFFFF);     // A at 0..1
    EXPECT_EQ(screen[31 * 640 + 1], 0xFFFF);
    EXPECT_EQ(screen[30 * 640 + 2], 0xFFFF);     // the second B at 2..4
    EXPECT_EQ(screen[30 * 640 + 4], 0);
}

TEST_F(Fonts, DamagedFontsAreRefused)
{
    struct Case { DbBytes b; const char* what; } cases[] = {
        {{}, "empty"},
        {{0}, "height 0"},
        {{32, 1}, "height 32"},
        {{2, 2, 31, 31, 31}, "last record cut"},
        {{2, 40}, "glyph wider than 31"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FontParse(Copy(c.b), uint32_t(c.b.size()), 3), -1) << c.what;
    EXPECT_EQ(FontParse(Copy(DbFontSmall()), uint32_t(DbFontSmall().size()), 0), 0);
    EXPECT_EQ(gFonts[0].glyphCount, 224);
    EXPECT_EQ(gFonts[0].height, 8);
    DbBytes menu = DbFontMenu(3.0, 24);
    EXPECT_EQ(FontParse(Copy(menu), uint32_t(menu.size()), 6), 0);
    EXPECT_EQ(gFonts[6].glyphCount, 96);   // 94 characters of FontLay.txt, then 135
}

// A text image of the tactical banks: w x h palette indices in opaque runs of up to 31.
static DbBytes TextImage(int w, int h, int fill)
{
    DbBytes b;
    for (int v : {w, h, 0, 0, w, h, 0}) DbPutU16(b, uint32_t(v));
    for (int y = 0; y < h; y++) {
        for (int x = 0; x < w; x += 31) {
            int n = w - x < 31 ? w - x : 31;
            DbPutU8(b, 0x20 | n);
            for (int i = 0; i < n; i++) DbPutU8(b, fill);
        }
        DbPutU8(b, 0xFE);
    }
    b.push_back(0xFF);   // the end code at p = 14 + h (w + 1) + h ceil(w / 31)
    return b;
}

TEST_F(Fonts, TextIntoBankImagesStaysInsideThem)
{
    FontSelect(1);
    SpritePoolsAlloc(4096, 1024);
    DbBytes a = TextImage(40, 3, 7), b = TextImage(40, 3, 9);
    uint32_t at = 16;
    memcpy(gSpritePixels + at, a.data(), a.size());
    gSpriteOffsets[5] = at;
    memcpy(gSpritePixels + at + 256, b.data(), b.size());
    gSpriteOffsets[6] = at + 256;
    uint8_t* img = gSpritePixels + at;
    // Column c of row r: after the header, r rows of 40 + 2 + 1 bytes, the code bytes before.
    auto px = [&](int c, int r) { return img[14 + r * 43 + c / 31 + 1 + c]; };
    TextDrawToImage(5, 29, 0, u"AB", 3);    // A at 29..30, B at 31..33 across a run code
    EXPECT_EQ(px(29, 0), 3);
    EXPECT_EQ(px(30, 1), 3);
    EXPECT_EQ(px(31, 0), 3);
    EXPECT_EQ(px(32, 0), 3);
    EXPECT_EQ(px(33, 0), 7);                // coverage 0: left
    EXPECT_EQ(img[14 + 31 + 1], 0x20 | 9);  // the second run's code is untouched
    EXPECT_EQ(px(29, 2), 7);                // the glyphs are 2 rows high
    TextDrawToImage(5, 38, 0, u"B", 3);     // wider than the columns left: nothing
    EXPECT_EQ(px(38, 0), 7);
    TextDrawToImage(5, -1, 0, u"A", 3);
    TextDrawToImage(5, 0, 3, u"A", 3);
    EXPECT_EQ(px(0, 0), 7);
    BankImageCopy(6, 5);                    // a clean copy of the same shape
    EXPECT_EQ(px(29, 0), 9);
    BankFreeAll();
}

// Character 135 pads the panel's numbers: in the small font and, through the layout, in the
// menu fonts it has a blank glyph as wide as a digit.
TEST_F(Fonts, PaddingCharacterIsADigitWide) {
    DbBytes small = DbFontSmall(), menu = DbFontMenu(1.75, 14), lay = DbFontLayout();
    ASSERT_EQ(FontParse(Copy(small), uint32_t(small.size()), 0), 0);
    FontSelect(0);
    EXPECT_EQ(FontCharWidth(135), FontCharWidth('0'));
    ASSERT_EQ(FontParse(Copy(menu), uint32_t(menu.size()), 1), 0);
    std::u16string text;
    for (size_t i = 2; i + 1 < lay.size(); i += 2) text.push_back(char16_t(lay[i] | lay[i + 1] << 8));
    ASSERT_EQ(FontLayoutBuild(text.data(), int(text.size())), 95);
    FontSelect(1);
    EXPECT_NE(FontGlyphOf(135), FontGlyphOf('0'));
    EXPECT_EQ(FontCharWidth(135), FontCharWidth('0'));
}
