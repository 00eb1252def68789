#include <gtest/gtest.h>
#include "engine/blend.h"
#include "engine/pixel.h"
#include <algorithm>
#include <vector>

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

// A run of darkened pixels gives the tables' own result for every pixel and level in both
// formats (the display's format may differ from the tables'), whatever the run's length
// and however its pixels fall on the eight-pixel steps; level bytes above 31 use their low bits.
TEST(Blend, DarkenedRunsMatchTheTablesEverywhere)
{
    for (int tables : {565, 555})
        for (int display : {565, 555}) {
            BlendBuildTables(tables);
            PixSetFormat(display);
            std::vector<uint16_t> px(65536 + 16), want(px.size());
            std::vector<uint8_t> lv(px.size());
            for (int L = 0; L < 32; L++) {
                for (size_t i = 0; i < px.size(); i++) {
                    px[i] = uint16_t(i * 40503u);
                    lv[i] = uint8_t((L + (i % 3 == 0 ? 0 : 32 * (i % 7))) & 0xFF);
                    want[i] = PixDarken(px[i], lv[i] & 31);
                }
                // Runs of 1 to 40 pixels from every offset of an eight-pixel step; an empty
                // run changes nothing.
                PixDarkenRun(px.data(), lv.data(), 0);
                size_t at = 0;
                for (int n = 1; at < px.size(); n = n % 40 + 1) {
                    size_t len = std::min<size_t>(size_t(n), px.size() - at);
                    PixDarkenRun(px.data() + at, lv.data() + at, int(len));
                    at += len;
                }
                for (size_t i = 0; i < px.size(); i++)
                    ASSERT_EQ(px[i], want[i]) << tables << " " << display << " L " << L << " at " << i;
            }
        }
    BlendBuildTables(565);
    PixSetFormat(565);
}

#include <filesystem>
#include <unistd.h>
#include "engine/res.h"
#include "tools/databuild.h"

DbBytes DbFogMasks(bool explored);
DbBytes DbFogEdgeTable();

TEST(Blend, FogFilesAreCheckedAtLoad)
{
    auto dir = std::filesystem::temp_directory_path() / ("vm_blend_" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    ResBankCloseAll();
    gDbOutDir = dir.string();
    DbReset();
    DbBytes masks = DbFogMasks(false), hot = masks, shortMasks(masks.begin(), masks.begin() + 14 * 1024);
    hot[5 * 1024 + 7] = 32;
    DbBytes edges = DbFogEdgeTable(), badEdges = edges;
    badEdges[200] = 16;
    DbBankAdd("good.dat", masks, true);
    DbBankAdd("hot.dat", hot, true);
    DbBankAdd("short.dat", shortMasks, true);
    DbBankAdd("edges.dat", edges, false);
    DbBankAdd("badedges.dat", badEdges, false);
    ASSERT_EQ(DbFlushBanks(), 0);
    ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl"), 0);
    EXPECT_EQ(BlendLoadMasks(0, "good.dat"), 0);
    uint8_t* kept = gFogMasks[0];
    EXPECT_EQ(BlendLoadMasks(0, "hot.dat"), -1);      // a level past the shade table
    EXPECT_EQ(BlendLoadMasks(0, "short.dat"), -1);    // fewer than 15 masks
    EXPECT_EQ(BlendLoadMasks(0, "missing.dat"), -1);
    EXPECT_EQ(BlendLoadMasks(2, "good.dat"), -1);
    EXPECT_EQ(gFogMasks[0], kept);                    // a refused file changes nothing
    EXPECT_EQ(BlendLoadEdgeTable("badedges.dat"), -1);
    EXPECT_EQ(BlendLoadEdgeTable("edges.dat"), 0);
    EXPECT_EQ(gFogEdgeTable[255], 15);
    // The game's loader stops on missing fog files with a message naming them.
    EXPECT_EXIT(BlendTablesInit(), ::testing::ExitedWithCode(2), "POLALFA.DAT");
    BlendTablesFree();
    ResBankCloseAll();
    std::filesystem::remove_all(dir);
}
