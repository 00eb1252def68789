/*
 * Checks the 16-bit pixel helpers in both the 565 and 555 layouts: packing, masks, in-place
 * conversion and the shade table. The layout and the palette pointer are globals shared by the
 * helpers, so a test sets them before calling and the fixture puts them back. Conversion does
 * nothing in 565 and rewrites the data in 555.
 */
#include <gtest/gtest.h>
#include <cstring>
#include <vector>
#include "engine/pixel.h"

namespace {
struct Format565 : ::testing::Test {
    // The tests point gTilePalette at arrays on their own stack, so it must be cleared before
    // another test can follow it.
    void TearDown() override { PixSetFormat(565); gTilePalette = nullptr; }
};
}

TEST_F(Format565, FromRgbAndMasksPerFormat)
{
    PixSetFormat(565);
    EXPECT_EQ(PixFromRgb(255, 255, 255), 0xFFFF);
    // 8 >> 3, 4 >> 2 and 8 >> 3 are each 1, the lowest bit of each field: 0x0800 | 0x0020 |
    // 0x0001.
    EXPECT_EQ(PixFromRgb(8, 4, 8), 0x0821);
    // The blend mask clears the lowest bit of each field, and the half mask is that value shifted
    // right by one, so halving a pixel leaks no bit into the next field.
    EXPECT_EQ(gPixBlendMask, 0xF7DE);
    EXPECT_EQ(gPixHalfMask, 0x7BEF);
    PixSetFormat(555);
    EXPECT_EQ(PixFromRgb(255, 255, 255), 0x7FFF);
    EXPECT_EQ(PixFromRgb(8, 8, 8), 0x0421);
    EXPECT_EQ(gPixBlendMask, 0x7BDE);
    EXPECT_EQ(gPixHalfMask, 0x3DEF);
    EXPECT_EQ(Pix565To555(0xFFFF), 0x7FFF);
    EXPECT_EQ(Pix565To555(0x07E0), 0x03E0);
}

TEST_F(Format565, ConversionsChangeNothingIn565AndConvertIn555)
{
    uint16_t pal[256];
    for (int i = 0; i < 256; i++) pal[i] = uint16_t(0xF800 | i);
    uint8_t img[4 + 2 * 2 * 2] = {2, 0, 2, 0};
    for (int i = 0; i < 4; i++) { img[4 + 2 * i] = 0xFF; img[5 + 2 * i] = 0xFF; }
    uint16_t buf[3] = {0xFFFF, 0x07E0, 0x001F};
    gTilePalette = pal;
    PixSetFormat(565);
    uint8_t imgCopy[sizeof img];
    memcpy(imgCopy, img, sizeof img);
    PixPaletteTo555();
    EXPECT_EQ(PixImageTo555(img, sizeof img), 0);
    PixBufferTo555(buf, 3);
    EXPECT_EQ(pal[3], 0xF803);
    EXPECT_EQ(0, memcmp(img, imgCopy, sizeof img));
    EXPECT_EQ(buf[0], 0xFFFF);

    // The 565 pass left the buffers unchanged, so the same data can be converted here.
    PixSetFormat(555);
    PixPaletteTo555();
    // 0xF803 is red 31, green 0, blue 3, which becomes 0x7C03.
    EXPECT_EQ(pal[3], Pix565To555(0xF803));
    EXPECT_EQ(pal[254], Pix565To555(uint16_t(0xF800 | 254)));
    EXPECT_EQ(pal[255], 0xF8FF);   // entry 255 keeps its stored value
    EXPECT_EQ(PixImageTo555(img, sizeof img), 0);
    EXPECT_EQ(img[4] | img[5] << 8, 0x7FFF);
    PixBufferTo555(buf, 3);
    EXPECT_EQ(buf[0], 0x7FFF);
    EXPECT_EQ(buf[1], 0x03E0);
    EXPECT_EQ(buf[2], 0x001F);
    // An image claiming more pixels than its block holds is left alone.
    uint8_t lie[8] = {100, 0, 100, 0, 0xFF, 0xFF, 0xFF, 0xFF};
    // 100 by 100 pixels would need 20000 bytes, and 4 follow the header.
    EXPECT_EQ(PixImageTo555(lie, sizeof lie), -1);
    EXPECT_EQ(lie[4], 0xFF);
}

TEST_F(Format565, RleSpriteConversionStaysInsideTheBlock)
{
    PixSetFormat(555);
    // Two sprites: 2-byte pixels, then 3-byte pixels.
    std::vector<uint8_t> b = {0, 0, 0, 0, 0, 0, 0, 1, 2, 0xFF, 0xFF, 0xE0, 0x07, 0xFE, 0xFF,
                              0, 0, 0, 0, 0, 0, 0, 1, 0x81, 0xFF, 0xFF, 9, 0xFF};
    // The first sprite ends at byte 14, its count 2 at byte 8 and pixels at 9 and 11. The second
    // has its count 0x81 at 23 and its pixel at 24, so it is converted only if the walk over the
    // first ends exactly.
    ASSERT_EQ(PixRleSpriteTo555(b.data(), uint32_t(b.size())), 0);
    EXPECT_EQ(b[9] | b[10] << 8, 0x7FFF);
    EXPECT_EQ(b[11] | b[12] << 8, 0x03E0);
    EXPECT_EQ(b[24] | b[25] << 8, 0x7FFF);
    EXPECT_EQ(b[26], 9);   // the further byte is left
    // A count running past the end is refused before anything past it is touched.
    std::vector<uint8_t> bad = {0, 0, 0, 0, 0, 0, 0, 1, 100, 0xFF, 0xFF};
    EXPECT_EQ(PixRleSpriteTo555(bad.data(), uint32_t(bad.size())), -1);
}

TEST_F(Format565, ShadeTableEnds)
{
    uint16_t pal[256];
    for (int i = 0; i < 256; i++) pal[i] = uint16_t(i * 257);
    gTilePalette = pal;
    PixSetFormat(565);
    PixShadeTable();
    for (int j = 0; j < 256; j++) {
        ASSERT_EQ(gShadeTable[0][j], pal[j]);
        ASSERT_EQ(gShadeTable[31][j], 0);
    }
    // Level 16 scales by (31 - 16) / 31. The expression is spelled out in floating point so that
    // truncation falls the same way; green gives 30.
    EXPECT_EQ(gShadeTable[16][255], uint16_t(int(31 * (15 / 31.0)) << 11 | int(63 * (15 / 31.0)) << 5 | int(31 * (15 / 31.0))));
    PixSetFormat(555);
    PixShadeTable();
    EXPECT_EQ(gShadeTable[0][255], 0x7FFF);
    EXPECT_EQ(gShadeTable[31][255], 0);
}
