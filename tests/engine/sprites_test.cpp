#include <gtest/gtest.h>
#include <filesystem>
#include <unistd.h>
#include <vector>
#include "engine/base.h"
#include "engine/blend.h"
#include "engine/display.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "tools/databuild.h"

DbBytes DbRleFromCanvas(const int* px, int w, int h);
DbBytes DbSpriteBankOf(const std::vector<DbBytes>& rles, uint32_t* pixelBytes,
                       uint32_t* offsetBytes, uint32_t* paletteBytes);

namespace {

std::string Dir(const char* tag)
{
    auto p = std::filesystem::temp_directory_path() / ("vm_sprites_" + std::string(tag) + "_" + std::to_string(getpid()));
    std::filesystem::remove_all(p);
    std::filesystem::create_directories(p);
    return p.string();
}

struct Banks : ::testing::Test {
    std::string dir;
    void Open(const char* tag, bool demo) {
        ResBankCloseAll();
        dir = Dir(tag);
        gDbOutDir = dir;
        DbReset();
        if (demo) ASSERT_EQ(DbBuildGfx(), 0);
    }
    void Flush() {
        ASSERT_EQ(DbFlushBanks(), 0);
        ASSERT_EQ(ResBankOpenIn(dir.c_str(), "vl"), 0);
    }
    void TearDown() override {
        BankFreeAll();
        ResBankCloseAll();
        PixSetFormat(565);
        std::filesystem::remove_all(dir);
    }
};

void PutIndex(DbBytes& idx, int n, uint32_t ob, uint32_t pb, uint32_t qb)
{
    if (idx.size() < size_t(12 * (n + 1))) idx.resize(size_t(12 * (n + 1)), 0);
    for (int i = 0; i < 4; i++) {
        idx[12 * n + i] = uint8_t(ob >> (8 * i));
        idx[12 * n + 4 + i] = uint8_t(pb >> (8 * i));
        idx[12 * n + 8 + i] = uint8_t(qb >> (8 * i));
    }
}

}  // namespace

TEST_F(Banks, DemoBanksLoadByGlobalNumber)
{
    Open("demo", true);
    Flush();
    LoadCommonBanks();
    // Bank 3's third sprite is 902: the third small explosion, 24 x 24.
    const uint8_t* s = SpriteData(902);
    ASSERT_NE(s, SpriteData(0));
    EXPECT_EQ(s[0] | s[1] << 8, 24);
    EXPECT_EQ(SpriteData(1013)[0], 48);   // the last effect, S_TREE2
    EXPECT_NE(SpriteData(1165), SpriteData(0));   // the last effect, the last S_PLASMA sector
    EXPECT_EQ(SpriteData(1166), SpriteData(0));
    // Sprite 0 and numbers nothing was loaded for are the empty placeholder.
    const uint8_t* z = SpriteData(0);
    EXPECT_EQ(z[0] | z[1] << 8, 1);
    EXPECT_EQ(z[14], 0xFF);
    EXPECT_EQ(SpriteData(199), z);
    EXPECT_EQ(SpriteData(-5), z);
    EXPECT_EQ(SpriteData(SPRITE_CAPACITY), z);
    // The cursor's hot spot is its first point.
    CursorSetShape(1);
    EXPECT_EQ(gCursorHotX, 1);
    EXPECT_EQ(gCursorHotY, 1);
    CursorSetShape(3);
    EXPECT_EQ(gCursorHotX, 12);
    // Drawing the sprite into an image changes pixels inside it only.
    std::vector<uint16_t> img(4 + 50 * 50 / 1 + 50, 0);
    img[0] = 48; img[1] = 48;
    BlendBuildTables(565);
    SpriteDrawToImage(img.data(), 7300, 4, 4);   // the first unit type's first facing, 48 x 48
    int drawn = 0;
    for (int i = 2; i < 2 + 48 * 48; i++) drawn += img[i] != 0;
    EXPECT_GT(drawn, 300);
    for (size_t i = 2 + 48 * 48; i < img.size(); i++) ASSERT_EQ(img[i], 0);
}

TEST_F(Banks, PlanetBanksAndTheirPalettesIn555)
{
    Open("planet", true);
    Flush();
    PixSetFormat(555);
    LoadCommonBanks();
    uint16_t c = SpritePalette(902)[2];   // white
    EXPECT_EQ(c, 0x7FFF);
    EXPECT_EQ(SpriteHalfPalette(902)[2], (0x7FFF & 0x7BDE) >> 1);
    uint8_t flags[BANK_COUNT] = {};
    flags[51] = 1;
    flags[70] = 1;   // no number range: ignored
    LoadPlanetBanks(flags);
    EXPECT_NE(SpriteData(20100), SpriteData(0));
    EXPECT_EQ(SpritePalette(20100)[2], 0x7FFF);   // converted once only
    EXPECT_EQ(SpritePalette(902)[2], 0x7FFF);
    LoadPlanetBanks(flags);
    EXPECT_EQ(SpritePalette(20100)[2], 0x7FFF);
    EXPECT_EQ(SpriteData(0)[14], 0xFF);
    ReloadCommonBanks();
    EXPECT_EQ(SpritePalette(902)[2], 0x7FFF);
}

TEST_F(Banks, DamagedBanksAreRefusedWhole)
{
    Open("damaged", false);
    std::vector<int> px(8 * 8, 5);
    DbBytes one = DbRleFromCanvas(px.data(), 8, 8);
    DbBytes idx;
    uint32_t pb, ob, qb;
    // Bank 1: fine. Bank 2: shorter than its index entry says. Bank 3: a sprite offset past
    // its pixels. Bank 4: a run past the end of the bank.
    DbBytes good = DbSpriteBankOf({one, one}, &pb, &ob, &qb);
    DbBankAdd("dane\\BANK_01.BNK", good, false);
    PutIndex(idx, 1, ob, pb, qb);
    DbBytes shortBank(good.begin(), good.end() - 10);
    DbBankAdd("dane\\BANK_02.BNK", shortBank, false);
    PutIndex(idx, 2, ob, pb, qb);
    DbBytes badOffset = good;
    badOffset[20 + pb] = 0xFF;
    badOffset[20 + pb + 1] = 0xFF;
    DbBankAdd("dane\\BANK_03.BNK", badOffset, false);
    PutIndex(idx, 3, ob, pb, qb);
    DbBytes cut(one.begin(), one.end() - 1);
    DbBytes runOff = DbSpriteBankOf({cut}, &pb, &ob, &qb);
    DbBankAdd("dane\\BANK_04.BNK", runOff, false);
    PutIndex(idx, 4, ob, pb, qb);
    PutIndex(idx, 99, 0, 0, 0);
    DbBankAdd("banki.dat", idx, false);
    Flush();
    LoadCommonBanks();
    EXPECT_NE(SpriteData(201), SpriteData(0));
    EXPECT_EQ(SpriteData(500), SpriteData(0));
    EXPECT_EQ(SpriteData(900), SpriteData(0));
    EXPECT_EQ(SpriteData(1200), SpriteData(0));
    // The data checker finds the same three with the same reader (and a folder without
    // definitions).
    BankFreeAll();
    testing::internal::CaptureStdout();
    EXPECT_EQ(DbCheck(dir.c_str()), 4);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("bank_03.bnk"), std::string::npos) << out;
}

// The pointers of the demo's cursor bank (sprites 1, 2 and 9..15; 15 is the one over the panel
// and the empty view) are the one arrow, with nothing drawn beside it.
TEST_F(Banks, DemoPointersAreOneArrowWithoutMarks)
{
    Open("pointers", true);
    Flush();
    LoadCommonBanks();
    BlendBuildTables(565);
    auto ink = [](int n) {
        std::vector<uint16_t> img(2 + 24 * 24, 0);
        img[0] = 24; img[1] = 24;
        SpriteDrawToImage(img.data(), n, 0, 0);
        std::vector<bool> on;
        for (int i = 2; i < 2 + 24 * 24; i++) on.push_back(img[i] != 0);
        return on;
    };
    std::vector<bool> arrow = ink(1);
    int n = 0;
    for (bool b : arrow) n += b;
    ASSERT_GT(n, 40);
    for (int k : {2, 9, 10, 11, 12, 13, 14, 15}) EXPECT_EQ(ink(k), arrow) << "cursor sprite " << k;
}
