#include <gtest/gtest.h>
#include "engine/blend.h"
#include "engine/pixel.h"

TEST(Blend, LevelTablesEndsAndSaturatingSum)
{
    for (int format : {565, 555}) {
        BlendBuildTables(format);
        for (int hi = 0; hi < 256; hi++)
            for (int lo = 0; lo < 256; lo += 17) {
                uint16_t p = uint16_t(hi << 8 | lo);
                if (format == 555) p &= 0x7FFF;
                ASSERT_EQ(PixDarken(p, 0), p) << format << " " << p;
                ASSERT_EQ(PixDarken(p, 31), 0);
                ASSERT_EQ(PixAddSat(0, p), p);
                ASSERT_EQ(PixAddSat(p, 0), p);
            }
    }
    BlendBuildTables(565);
    // Green saturates in its upper bits only.
    EXPECT_EQ(PixAddSat(0xFFFF, 0x0020), 0xFF1F);
    EXPECT_EQ(PixAddSat(0xF800, 0xF800), 0xF800);
    EXPECT_EQ(PixAddSat(0x001F, 0x0001), 0x001F);
    EXPECT_EQ(PixAddSat(0x0010, 0x0008), 0x0018);
    // Each byte's part of green is scaled on its own: 31, one step below the whole channel.
    EXPECT_EQ(PixDarken(0xFFFF, 15), uint16_t(16 << 11 | 31 << 5 | 16));
    BlendBuildTables(555);
    EXPECT_EQ(PixAddSat(0x7C00, 0x7C00), 0x7C00);
    EXPECT_EQ(PixAddSat(0x7FFF, 0x0020), 0x7F1F);
    BlendBuildTables(565);
}
