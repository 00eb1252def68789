// The network game's pictures in the demo data: the waiting banner among the menu sprites
// and the message log's highlight mark in the small font, which the speed readout starts with.
#include "engine/fonts.h"
#include "engine/base.h"
#include "tools/databuild.h"
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

DbBytes DbFontSmall();

namespace {

TEST(LobbyPictures, TheBannerSpriteAndTheSpeedMarkGlyphAreDrawn) {
    std::vector<DbBytes> sprites = DbMenuSprites();
    ASSERT_GE(sprites.size(), 88u);
    const DbBytes& banner = sprites[87];                  // menu sprite 88
    ASSERT_GE(banner.size(), 4u);
    EXPECT_EQ(banner[0] | banner[1] << 8, 300);           // as wide as the banner's place
    EXPECT_EQ(banner[2] | banner[3] << 8, 40);
    // The highlight mark has ink; its neighbours stay the narrow blanks.
    DbBytes font = DbFontSmall();
    uint8_t* copy = static_cast<uint8_t*>(MemAllocZeroed(font.size(), 1));   // the fonts own it
    memcpy(copy, font.data(), font.size());
    ASSERT_EQ(FontParse(copy, uint32_t(font.size()), 0), 0);
    auto ink = [](int ch) {
        const uint8_t* g = gFonts[0].glyphs[ch];
        int n = 0;
        for (int i = 0; i < g[0] * gFonts[0].height; i++) n += g[1 + i] != 0;
        return n;
    };
    EXPECT_GT(gFonts[0].glyphs[129][0], 3);
    EXPECT_GT(ink(129), 8);
    EXPECT_EQ(ink(128), 0);
    EXPECT_EQ(ink(130), 0);
    FontsFree();
}

}  // namespace
