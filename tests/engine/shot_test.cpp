/*
 * Checks screenshots by encoding pixels as PCX and decoding them with a small reader of its own.
 * The tests cover both pixel layouts, the numbering of saved files, and a whole frame drawn from
 * the demo data. The encoder follows the global pixel format, and ScreenshotSave takes its picture
 * from the global back buffer and screen size, so these must be set before the calls. The frame
 * test compares the decoded picture with the back buffer pixel by pixel.
 */
#include <gtest/gtest.h>
#include <cstdio>
#include <filesystem>
#include <vector>
#include "engine/display.h"
#include "engine/pixel.h"
#include "engine/screenshot.h"
#include "platform/plat.h"

namespace {

// Reads back a 24-bit PCX made of runs (count byte 0xC1.. then the byte).
bool PcxDecode(const std::vector<uint8_t>& f, int* w, int* h, std::vector<uint8_t>* rgb)
{
    // The header takes 128 bytes; byte 2 is 1 for run-length coding and byte 65 gives three colour
    // planes. A row is stored as its whole red plane, then green, then blue.
    if (f.size() < 128 || f[0] != 10 || f[2] != 1 || f[65] != 3) return false;
    *w = (f[8] | f[9] << 8) + 1;
    *h = (f[10] | f[11] << 8) + 1;
    int bpl = f[66] | f[67] << 8;
    rgb->assign(size_t(*w) * *h * 3, 0);
    size_t i = 128;
    for (int y = 0; y < *h; y++)
        for (int p = 0; p < 3; p++)
            for (int x = 0; x < bpl;) {
                if (i >= f.size()) return false;
                int n = 1, v = f[i++];
                // The low six bits of a byte from 0xC0 up are a run length, so a colour value that
                // high cannot stand alone: 248 is written as 0xC1, 248.
                if (v >= 0xC0) { n = v & 0x3F; v = f[i++]; }
                for (; n > 0 && x < bpl; n--, x++) (*rgb)[(size_t(y) * *w + x) * 3 + p] = uint8_t(v);
            }
    // Bytes left over after the last row count as an error too.
    return i == f.size();
}

}  // namespace

TEST(Shot, PcxOfBothFormatsReadsBack)
{
    const uint16_t px565[4] = {0xFFFF, 0x0821, 0xF800, 0x07E0};
    std::vector<uint8_t> f;
    PixSetFormat(565);
    PcxEncode(px565, 2, 2, &f);
    EXPECT_EQ(f[1], 5);
    EXPECT_EQ(f[3], 8);
    EXPECT_EQ(f[66] | f[67] << 8, 2);
    EXPECT_EQ(f[68], 1);
    // White: 248, 252, 248 each as 0xC1 and the byte; (8, 4, 8) as plain bytes.
    const uint8_t row0[] = {0xC1, 248, 8, 0xC1, 252, 4, 0xC1, 248, 8};
    EXPECT_EQ(0, memcmp(&f[128], row0, sizeof row0));
    int w, h;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(PcxDecode(f, &w, &h, &rgb));
    EXPECT_EQ(w, 2);
    EXPECT_EQ(h, 2);
    // The third pixel, 0xF800, has red 31 * 8 = 248; the fourth, 0x07E0, has green 63 * 4 = 252.
    EXPECT_EQ(rgb[2 * 3 + 0], 248);
    EXPECT_EQ(rgb[3 * 3 + 1], 252);
    PixSetFormat(555);
    const uint16_t px555[1] = {0x7FFF};
    PcxEncode(px555, 1, 1, &f);
    ASSERT_TRUE(PcxDecode(f, &w, &h, &rgb));
    // In 555 green has five bits like the others, so white gives 31 * 8 = 248 and not 252.
    EXPECT_EQ(rgb[1], 248);
    PixSetFormat(565);
}

TEST(Shot, NumbersGoOnPastEarlierFiles)
{
    // Static storage starts zeroed, which makes a black screen, and keeps 614400 bytes off the
    // stack.
    static uint16_t screen[640 * 480];
    uint16_t* saved = gBackBuffer;
    int32_t sw = gScreenWidth, sh = gScreenHeight;
    gBackBuffer = screen;
    gScreenWidth = 640;
    gScreenHeight = 480;
    std::string dir = PlatDataDir();
    std::filesystem::create_directories(dir);
    for (int i = 0; i < 3; i++) std::filesystem::remove(dir + "/shot000" + std::to_string(i) + ".pcx");
    // A planted shot0000.pcx stands for a file of an earlier run; the two saves must skip it and
    // take 0001 and 0002.
    FILE* old = fopen((dir + "/shot0000.pcx").c_str(), "wb");
    ASSERT_NE(old, nullptr);
    fputs("earlier run", old);
    fclose(old);
    EXPECT_EQ(ScreenshotSave(), 0);
    EXPECT_EQ(ScreenshotSave(), 0);
    // Still the 11 bytes of "earlier run", so it was not overwritten.
    EXPECT_EQ(std::filesystem::file_size(dir + "/shot0000.pcx"), 11u);
    auto size = std::filesystem::file_size(dir + "/shot0001.pcx");
    // Zero is below 0xC0 and is stored without a run: 480 rows of three 640-byte planes and the
    // header make 921728 bytes.
    EXPECT_EQ(size, 128u + 480u * 3 * 640);   // black: plain bytes
    EXPECT_TRUE(std::filesystem::exists(dir + "/shot0002.pcx"));
    for (int i = 0; i < 3; i++) std::filesystem::remove(dir + "/shot000" + std::to_string(i) + ".pcx");
    gBackBuffer = saved;
    gScreenWidth = sw;
    gScreenHeight = sh;
}

#include "engine/blend.h"
#include "engine/effects.h"
#include "engine/fonts.h"
#include "engine/input.h"
#include "engine/res.h"
#include "engine/sprites.h"
#include "engine/tiles.h"

// A frame of the demo data drawn the way the game draws it (terrain with fog, objects, text,
// the cursor) and saved as a screenshot: the picture read back matches the back buffer.
TEST(Shot, DemoFrameReadsBackExactly)
{
    ResBankCloseAll();
    ASSERT_EQ(ResBankOpenIn(VM_DEMO_DIR, "vl"), 0);
    ASSERT_EQ(DisplayInit(1024, 768), 1);
    BlendTablesInit();
    FontsLoadAll();
    LoadCommonBanks();
    uint8_t flags[BANK_COUNT] = {};
    flags[51] = 1;
    LoadPlanetBanks(flags);
    ASSERT_EQ(TileSetLoad("Jungle.tlo"), 1);
    // The lambda captures nothing, so it can be stored as a plain function pointer. The tile
    // formula mixes column and row but stays within 0 to 63.
    gTerrainCellFn = [](int c, int r, int* tile, int* vis, int* expl) {
        *tile = (c * 5 + r * 3) % 64;
        *expl = c > 20 ? 0 : c == 20 ? 1 + 4 : 15;    // unexplored at the right, an edge
        *vis = r > 16 ? 15 : r == 16 ? 4 | 8 : 0;      // fogged at the bottom, an edge
    };
    TerrainDrawView();
    // Three rows of eight sprites: numbers 200 to 207, 232 to 239 and 264 to 271.
    for (int i = 0; i < 24; i++) SpriteDraw(200 + (i / 8) * 32 + i % 8, 40 + (i % 8) * 90, 60 + (i / 8) * 100);
    for (int i = 0; i < 4; i++) SpriteDraw(500 + i * 11 + 4, 40 + i * 120, 380);
    for (int i = 0; i < 8; i++) SpriteDraw(900 + i * 4 + 3, 520 + (i % 4) * 60, 420 + (i / 4) * 60);
    for (int i = 0; i < 6; i++) SpriteDraw(20100 + i, 120 + i * 100, 470);
    SpriteDrawDimmed(907, 700, 560);
    FontSelect(0);
    TextDraw(20, 20, u"FONTY08: The quick brown fox 0123456789", PixFromRgb(255, 255, 0));
    TextDrawShadowed(20, 360, u"Menu font: Velmora engine", PixFromRgb(255, 255, 255));
    TextDrawShadowedSized(20, 520, u"Sized for 1024", PixFromRgb(120, 220, 255), 1024);
    gSelBoxLeft = 600; gSelBoxTop = 300; gSelBoxRight = 760; gSelBoxBottom = 400;
    gSelBoxColour = 0xFFFF;
    SelectionBoxDraw();
    CursorSetShape(1);
    // The mouse position is set by hand, so the cursor lands on the same spot in each run.
    gMouseAbsoluteMode = 1;
    gMouseScreenX = 512;
    gMouseScreenY = 300;
    CursorDraw();
    std::vector<uint8_t> f;
    PcxEncode(gBackBuffer, gScreenWidth, gScreenHeight, &f);
    int w, h;
    std::vector<uint8_t> rgb;
    ASSERT_TRUE(PcxDecode(f, &w, &h, &rgb));
    ASSERT_EQ(w, 1024);
    ASSERT_EQ(h, 768);
    int distinct = 0;
    std::vector<uint8_t> seen(65536, 0);
    for (int i = 0; i < w * h; i++) {
        uint16_t p = gBackBuffer[i];
        // This assumes 565 pixels: red and blue are scaled by 8 and green by 4, as the encoder
        // does.
        ASSERT_EQ(rgb[3 * i], (p >> 11) * 8);
        ASSERT_EQ(rgb[3 * i + 1], ((p >> 5) & 63) * 4);
        ASSERT_EQ(rgb[3 * i + 2], (p & 31) * 8);
        // seen has a slot for each 16-bit value, so a colour is counted once.
        distinct += !seen[p];
        seen[p] = 1;
    }
    // A blank frame would also read back exactly; the number of colours shows that something was
    // drawn.
    EXPECT_GT(distinct, 200);
    // Setting VELMORA_SHOT_OUT to a path keeps a copy of the picture to look at; the test result
    // does not depend on it.
    if (const char* out = getenv("VELMORA_SHOT_OUT")) {
        FILE* o = fopen(out, "wb");
        if (o) { fwrite(f.data(), 1, f.size(), o); fclose(o); }
    }
    // Torn down in the reverse order of loading, with the cell callback dropped first.
    gTerrainCellFn = nullptr;
    TileSetFree();
    BankFreeAll();
    FontsFree();
    BlendTablesFree();
    DisplayRelease();
    ResBankCloseAll();
}
