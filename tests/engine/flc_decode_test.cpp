// FLC decoding: every chunk kind to known pixels, the palette scales, looping, and damaged files
// that must stop inside their bounds.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "engine/flc.h"
#include "tools/db_films.h"

namespace {

// Mixes flat stretches with short groups of changing values, so an encoder meets both repeats and
// literals. With seed 1, row 4 starts 7, 8, 9 and then stays at 20. The flat value depends on the
// row alone, so pictures of different seeds share pixels that a delta can skip.
std::vector<uint8_t> Picture(int w, int h, int seed) {
    std::vector<uint8_t> p(size_t(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) p[size_t(y) * w + x] = uint8_t(((x / 3 + y + seed) % 5 == 0) ? seed * 7 + x : 20 + (y & 3));
    return p;
}

// The frame buffer with guard bytes after it, to see writes past the frame.
struct Target {
    std::vector<uint8_t> mem;
    int n;
    // The 64 extra bytes hold 0xEE, which lets GuardsIntact notice a decoder that runs past the
    // last pixel without the test itself leaving its allocation.
    explicit Target(int pixels) : mem(size_t(pixels) + 64, 0xEE), n(pixels) {}
    uint8_t* px() { return mem.data(); }
    bool GuardsIntact() const {
        for (size_t i = size_t(n); i < mem.size(); i++) if (mem[i] != 0xEE) return false;
        return true;
    }
    std::vector<uint8_t> Frame() const { return std::vector<uint8_t>(mem.begin(), mem.begin() + n); }
};

TEST(FlcDecode, EveryChunkKindRoundTrips) {
    for (int w : {10, 9}) {   // odd widths take the last-pixel word of the word delta
        const int h = 6;
        std::vector<uint8_t> p0 = Picture(w, h, 1), p1 = Picture(w, h, 2), p2 = Picture(w, h, 3), p4 = Picture(w, h, 4);
        std::vector<uint8_t> black(size_t(w) * h, 0);
        uint8_t pal[256][3];
        for (int i = 0; i < 256; i++) { pal[i][0] = uint8_t(i); pal[i][1] = 255; pal[i][2] = uint8_t(255 - i); }
        // Order matters here: a delta frame only makes sense on top of the picture it was built
        // from, so p1 needs p0 on screen and p2 needs p1. The black and raw frames replace
        // everything. Chunk 18 sits between the palette and the raw pixels to show that a chunk of
        // no interest is stepped over by its size.
        std::vector<DbBytes> frames = {
            DbFlcFrame({DbFlcPalette(4, pal), DbFlcByteRun(p0, w, h)}),
            DbFlcFrame({DbFlcWordDelta(p0, p1, w, h)}),
            DbFlcFrame({DbFlcByteDelta(p1, p2, w, h)}),
            DbFlcFrame({DbFlcChunk(13, {})}),
            DbFlcFrame({DbFlcPalette(11, pal), DbFlcChunk(18, DbBytes(10, 0x55)), DbFlcRaw(p4)}),
            DbFlcFrame({DbFlcWordDelta(p4, p0, w, h)}),   // ring frame
        };
        DbBytes file = DbFlcFile(w, h, frames, false);
        FlcPlayer pl;
        ASSERT_EQ(FlcOpen(file.data(), uint32_t(file.size()), &pl), FLC_OK);
        EXPECT_EQ(pl.frameCount, 5);
        EXPECT_EQ(pl.pixelCount, w * h);
        Target t(w * h);
        // Seven steps run through a file whose header counts five frames, the ring frame being
        // left out of frameCount. Step 5 must show p0 again and step 6 p1, so playback resumes at
        // the second frame after the loop. Step 5 also expects paletteChanged to be 1, although
        // the ring frame has no palette chunk and the first frame has one.
        const std::vector<uint8_t>* want[] = {&p0, &p1, &p2, &black, &p4, &p0, &p1};
        const int paletteChanged[] = {1, 0, 0, 0, 1, 1, 0};
        for (int i = 0; i < 7; i++) {
            SCOPED_TRACE(testing::Message() << "width " << w << " frame " << i);
            ASSERT_EQ(FlcNextFrame(&pl, t.px(), 1), FLC_OK);
            EXPECT_EQ(t.Frame(), *want[i]);
            EXPECT_EQ(pl.paletteChanged, paletteChanged[i]);
            EXPECT_TRUE(t.GuardsIntact());
            if (i == 0) {   // 8-bit components are scaled down, 255 -> 63
                EXPECT_EQ(pl.palette[10][0], 10 >> 2);
                EXPECT_EQ(pl.palette[10][1], 63);
            }
            if (i == 4) {   // 6-bit components stay, 63 stays 63
                EXPECT_EQ(pl.palette[200][0], 200 >> 2);
                EXPECT_EQ(pl.palette[200][1], 63);
            }
        }
    }
}

// Hand-written chunk bodies with the pixels they must give (4 x 2 frame, all 1 before).
TEST(FlcDecode, HandWrittenChunks) {
    struct Case {
        const char* what;
        int type;
        DbBytes body;
        std::vector<uint8_t> want;
    };
    // The count's sign means opposite things in the two byte kinds. In a byte run, 2 repeats the
    // next byte twice and 0xFE (-2) copies two literals; in a byte delta, 2 copies two bytes and
    // 0xFD (-3) repeats one byte three times. The word delta counts pairs of pixels: after
    // skipping 2, 0xFF repeats the pair 9, 8 once. Its line word 0xFFFF (-1) skips one line.
    const Case cases[] = {
        {"byte run: repeat then literal", 15, {2, 2, 5, 0xFE, 7, 8, 1, 4, 9}, {5, 5, 7, 8, 9, 9, 9, 9}},
        {"byte delta: line 1, skip 1, copy 2", 12, {1, 0, 1, 0, 1, 1, 2, 3, 4}, {1, 1, 1, 1, 1, 3, 4, 1}},
        {"byte delta: repeat", 12, {0, 0, 1, 0, 1, 0, 0xFD, 6}, {6, 6, 6, 1, 1, 1, 1, 1}},
        {"word delta: skip a line, repeat a word", 7, {1, 0, 0xFF, 0xFF, 1, 0, 2, 0xFF, 9, 8}, {1, 1, 1, 1, 1, 1, 9, 8}},
        {"word delta: copy words", 7, {1, 0, 1, 0, 0, 2, 3, 4, 5, 6}, {3, 4, 5, 6, 1, 1, 1, 1}},
        {"word delta: empty line then a line", 7, {2, 0, 0, 0, 1, 0, 2, 1, 7, 7}, {1, 1, 1, 1, 1, 1, 7, 7}},
        {"black", 13, {}, {0, 0, 0, 0, 0, 0, 0, 0}},
        {"raw", 16, {1, 2, 3, 4, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"unknown kind is skipped", 99, {0, 0, 0}, {1, 1, 1, 1, 1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbBytes file = DbFlcFile(4, 2, {DbFlcFrame({DbFlcChunk(c.type, c.body)})}, true);
        FlcPlayer pl;
        ASSERT_EQ(FlcOpen(file.data(), uint32_t(file.size()), &pl), FLC_OK);
        Target t(8);
        // Pixels a delta does not touch must keep this value, so a skip that lands in the wrong
        // place shows up in the comparison.
        memset(t.px(), 1, 8);
        EXPECT_EQ(FlcNextFrame(&pl, t.px(), 1), FLC_OK);
        EXPECT_EQ(t.Frame(), c.want);
    }
}

TEST(FlcDecode, PaletteCountZeroSetsAllColours) {
    // One packet, skip 0, count 0. A byte cannot hold 256, so a count of 0 stands for the whole
    // palette, and the body must then supply 256 triples.
    DbBytes body = {1, 0, 0, 0};
    for (int i = 0; i < 256; i++) { body.push_back(63); body.push_back(uint8_t(i & 63)); body.push_back(1); }
    DbBytes file = DbFlcFile(2, 2, {DbFlcFrame({DbFlcChunk(11, body)})}, false);
    FlcPlayer pl;
    ASSERT_EQ(FlcOpen(file.data(), uint32_t(file.size()), &pl), FLC_OK);
    uint8_t px[4];
    ASSERT_EQ(FlcNextFrame(&pl, px, 1), FLC_OK);
    EXPECT_EQ(pl.paletteChanged, 1);
    EXPECT_EQ(pl.palette[0][0], 63);
    EXPECT_EQ(pl.palette[255][0], 63);
    EXPECT_EQ(pl.palette[255][1], 255 & 63);
}

TEST(FlcDecode, SingleFrameRepeatsAndOddFrameIsWhole) {
    // 3 x 3: the whole-frame kinds must reach the ninth pixel too.
    DbBytes file = DbFlcFile(3, 3, {DbFlcFrame({DbFlcChunk(13, {})})}, false);
    FlcPlayer pl;
    ASSERT_EQ(FlcOpen(file.data(), uint32_t(file.size()), &pl), FLC_OK);
    EXPECT_EQ(pl.frameCount, 1);
    for (int k = 0; k < 3; k++) {
        Target t(9);
        // Refilled on each pass, so the black chunk has to be decoded again each time; a player
        // that treated its only frame as already shown would leave the sevens.
        memset(t.px(), 7, 9);
        ASSERT_EQ(FlcNextFrame(&pl, t.px(), 1), FLC_OK);
        EXPECT_EQ(t.Frame(), std::vector<uint8_t>(9, 0));
        EXPECT_EQ(pl.frameIndex, 0);
        EXPECT_TRUE(t.GuardsIntact());
    }
}

TEST(FlcDecode, HeaderChecks) {
    DbBytes file = DbFlcFile(4, 2, {DbFlcFrame({DbFlcChunk(13, {})})}, false);
    FlcPlayer pl;
    DbBytes bad = file;
    // Header fields are little-endian: the magic is at bytes 4 and 5, width at 8, height at 10 and
    // depth at 12. Each check damages one field of a fresh copy so that the error code can be tied
    // to it.
    bad[4] = 0x12; bad[5] = 0x34;
    EXPECT_EQ(FlcOpen(bad.data(), uint32_t(bad.size()), &pl), FLC_BAD_MAGIC);
    bad = file;
    bad[12] = 16;
    EXPECT_EQ(FlcOpen(bad.data(), uint32_t(bad.size()), &pl), FLC_BAD_DEPTH);
    EXPECT_EQ(FlcOpen(file.data(), 100, &pl), FLC_BAD_HEADER);
    bad = file;
    bad[8] = 0; bad[9] = 0;
    EXPECT_EQ(FlcOpen(bad.data(), uint32_t(bad.size()), &pl), FLC_BAD_HEADER);
    // Width x height past what the pixel count holds (a fuzz find, kept in found/fuzz_flc).
    bad = file;
    // 65488 x 65487 is 4288612656, which would turn negative in a signed 32-bit count. The
    // accepted size below gives 2145845296, just under the limit of 2147483647.
    bad[8] = 0xD0; bad[9] = 0xFF; bad[10] = 0xCF; bad[11] = 0xFF;
    EXPECT_EQ(FlcOpen(bad.data(), uint32_t(bad.size()), &pl), FLC_BAD_HEADER);
    bad[10] = 0xFF; bad[11] = 0x7F;   // 65488 x 32767 still counts
    EXPECT_EQ(FlcOpen(bad.data(), uint32_t(bad.size()), &pl), FLC_OK);
    EXPECT_EQ(pl.pixelCount, 65488 * 32767);
}

// Damaged chunks: decoding stops inside the frame and the file, and reports the damage.
TEST(FlcDecode, DamagedChunksStayInBounds) {
    struct Case {
        const char* what;
        int type;
        DbBytes body;
    };
    // Each body breaks one limit of the 4 x 2 frame or of its own length. The word delta's 0xF000
    // is -4096, a skip of 4096 lines; its count of 50 words means 100 pixels on a line of 4. The
    // cut palette asks for 256 colours with a count of 0 and brings a single byte.
    const Case cases[] = {
        {"byte run past the line", 15, {1, 100, 5}},
        {"byte run literal past the chunk", 15, {1, 0x80}},
        {"byte delta lines past the frame", 12, {1, 0, 5, 0}},
        {"byte delta skip past the line", 12, {0, 0, 1, 0, 1, 200, 1, 9}},
        {"word delta skip past the frame", 7, {1, 0, 0x00, 0xF0}},
        {"word delta copy past the line", 7, {1, 0, 1, 0, 0, 50}},
        {"word delta line count beyond the lines", 7, {9, 0, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1, 1, 0, 0, 1, 1, 1}},
        {"raw cut short", 16, {1, 2, 3}},
        {"palette cut short", 4, {2, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DbBytes file = DbFlcFile(4, 2, {DbFlcFrame({DbFlcChunk(c.type, c.body)})}, false);
        FlcPlayer pl;
        ASSERT_EQ(FlcOpen(file.data(), uint32_t(file.size()), &pl), FLC_OK);
        Target t(8);
        EXPECT_EQ(FlcNextFrame(&pl, t.px(), 1), FLC_BAD_FRAME);
        EXPECT_TRUE(t.GuardsIntact());
    }
    // Frame and chunk sizes that claim more than the file holds.
    DbBytes file = DbFlcFile(4, 2, {DbFlcFrame({DbFlcChunk(13, {})})}, false);
    for (size_t at : {size_t(128), size_t(128 + 16)}) {
        DbBytes bad = file;
        // Byte 2 of a little-endian size adds 0x7F0000, about 8 million bytes. Offset 128 is the
        // frame's size and 144 the chunk's, after the 16-byte frame header. FlcOpen still
        // succeeds, so it is the decoding step that has to check these sizes against the file.
        bad[at + 2] = 0x7F;
        FlcPlayer pl;
        ASSERT_EQ(FlcOpen(bad.data(), uint32_t(bad.size()), &pl), FLC_OK);
        Target t(8);
        EXPECT_EQ(FlcNextFrame(&pl, t.px(), 1), FLC_BAD_FRAME);
        EXPECT_TRUE(t.GuardsIntact());
    }
}

TEST(FlcDecode, DemoAnimationLoops) {
    DbBytes file = DbBlueFlc();
    FlcPlayer pl;
    ASSERT_EQ(FlcOpen(file.data(), uint32_t(file.size()), &pl), FLC_OK);
    std::vector<uint8_t> px(size_t(pl.pixelCount)), first;
    // One step more than there are frames, all into the same buffer because deltas build on what
    // it already holds. The extra step decodes the first frame again and leaves frameIndex at 1,
    // the frame to decode next.
    for (int i = 0; i <= pl.frameCount; i++) {
        ASSERT_EQ(FlcNextFrame(&pl, px.data(), 1), FLC_OK);
        if (i == 0) first = px;
    }
    EXPECT_EQ(px, first);   // after the last frame it starts again at the first
    EXPECT_EQ(pl.frameIndex, 1);
}

}  // namespace
