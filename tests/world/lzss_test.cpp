// The LZSS reader: the format's own cases, round trips of the test packer, broken streams, and
// blocks without the LZW signature read through ReadBlock.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/lzss_pack.h"
#include "world/block.h"
#include "world/lzss.h"

static int Unpack(const std::vector<uint8_t>& block, std::vector<uint8_t>* out) {
    uint32_t r = uint32_t(block[4]) | uint32_t(block[5]) << 8 | uint32_t(block[6]) << 16 | uint32_t(block[7]) << 24;
    out->assign(r, 0xEE);
    return LzssUnpack(block.data(), block.size(), out->data(), out->size());
}

TEST(Lzss, FormatCases) {
    // Sixteen literals: the second flag word stands in front of the sixteenth data byte.
    std::vector<uint8_t> s = {0x00, 0x00};
    for (int k = 0; k < 15; k++) s.push_back(uint8_t('a' + k));
    s.push_back(0x00); s.push_back(0x00);
    s.push_back('p');
    std::vector<uint8_t> out;
    ASSERT_EQ(Unpack(LzssBlockForTest(s, 16), &out), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), "abcdefghijklmnop");

    // A raw size of 0 reads only the first flag word.
    ASSERT_EQ(Unpack(LzssBlockForTest({0x00, 0x00}, 0), &out), 0);
    EXPECT_TRUE(out.empty());

    // Flags 0 1 111: x, then a match of length 9 at distance 1.
    ASSERT_EQ(Unpack(LzssBlockForTest({0x00, 0x78, 'x', 255}, 10), &out), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), "xxxxxxxxxx");

    // Fourteen literals, then a match whose length bits straddle two flag words: the first word
    // ends with the match flag and the top length bit (0x0003), the next starts with 1 0, so the
    // length is 6 + 2; the new flag word stands before the offset byte.
    std::vector<uint8_t> t = {0x03, 0x00};
    for (int k = 0; k < 14; k++) t.push_back(uint8_t('A' + k));
    t.push_back(0x00); t.push_back(0x80);   // 0x8000: v bits 1 and 0 = 1 0, so v = 6, L = 8
    t.push_back(uint8_t(256 - 14));          // back to the first byte
    ASSERT_EQ(Unpack(LzssBlockForTest(t, 22), &out), 0);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ABCDEFGHIJKLMNABCDEFGH");
}

TEST(Lzss, RoundTripOfThePacker) {
    std::vector<std::vector<uint8_t>> inputs;
    inputs.push_back({});
    inputs.push_back({7});
    std::vector<uint8_t> text;
    for (int i = 0; i < 5000; i++) text.push_back(uint8_t("the carrier lands "[i % 18]));
    inputs.push_back(text);
    std::vector<uint8_t> noise;
    uint32_t x = 12345;
    for (int i = 0; i < 3000; i++) { x = x * 1103515245u + 12345u; noise.push_back(uint8_t(x >> 16)); }
    inputs.push_back(noise);
    inputs.push_back(std::vector<uint8_t>(1000, 0));
    for (const auto& in : inputs) {
        std::vector<uint8_t> out;
        ASSERT_EQ(Unpack(LzssPackForTest(in.data(), in.size()), &out), 0) << gLzssError;
        EXPECT_EQ(out, in);
    }
}

TEST(Lzss, BrokenStreams) {
    struct Case { const char* name; std::vector<uint8_t> stream; uint32_t raw; } cases[] = {
        {"match before the start", {0x80, 0x00, 255}, 4},                    // a match as the first item
        {"match past r", {0x00, 0x78, 'x', 255}, 5},                          // length 9 with 4 bytes left
        {"literal past the block", {0x00, 0x00, 'a'}, 2},
        {"offset byte missing", {0x00, 0x40, 'a'}, 4},
        // Sixteen literals fill r, but the flag word owed after the sixteenth bit is absent.
        {"missing last flag word",
         {0x00, 0x00, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 'i', 'j', 'k', 'l', 'm', 'n', 'o', 'p'}, 16},
        {"header only", {}, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> block = LzssBlockForTest(c.stream, c.raw);
        std::vector<uint8_t> out(c.raw ? c.raw : 1);
        EXPECT_EQ(LzssUnpack(block.data(), block.size(), out.data(), c.raw), 1) << c.name;
    }
    // A raw size larger than the output given.
    std::vector<uint8_t> block = LzssBlockForTest({0x00, 0x00, 'a'}, 100);
    uint8_t small[10];
    EXPECT_EQ(LzssUnpack(block.data(), block.size(), small, sizeof small), 1);
}

TEST(Lzss, ReadBlockTakesAStreamWithoutTheLzwSignature) {
    std::vector<uint8_t> raw(200);
    for (size_t i = 0; i < raw.size(); i++) raw[i] = uint8_t(i % 7);
    std::vector<uint8_t> block = LzssPackForTest(raw.data(), raw.size());
    std::vector<uint8_t> broken = LzssBlockForTest({0x80, 0x00, 255}, 200);
    std::vector<uint8_t> file = block;
    file.insert(file.end(), broken.begin(), broken.end());
    FILE* f = fmemopen(file.data(), file.size(), "rb");
    ASSERT_NE(f, nullptr);
    std::vector<uint8_t> got(200, 0), keep(200, 0x55);
    EXPECT_EQ(ReadBlock(got.data(), 200, f), 0);
    EXPECT_EQ(got, raw);
    EXPECT_EQ(ReadBlock(keep.data(), 200, f), 1);               // a broken stream fails its block
    EXPECT_EQ(keep, std::vector<uint8_t>(200, 0x55));            // and leaves the table alone
    fclose(f);

    // The seeds of the fuzz target: streams of this packer.
    std::string dir = std::string(VM_DEMO_DIR) + "/../fuzzseeds/fuzz_lzss";
    std::string mk = "mkdir -p '" + dir + "'";
    ASSERT_EQ(system(mk.c_str()), 0);
    std::vector<uint8_t> seeds[2] = {block, LzssPackForTest("xxxxabababab carrier", 20)};
    for (int k = 0; k < 2; k++) {
        FILE* s = fopen((dir + "/seed" + std::to_string(k)).c_str(), "wb");
        ASSERT_NE(s, nullptr);
        fwrite(seeds[k].data(), 1, seeds[k].size(), s);
        fclose(s);
    }
}

TEST(Block, PackedSizeLimit) {
    // A packed size of 600 001 is refused before anything is read; the raw size mismatch skips.
    uint8_t head[8] = {0xC1, 0x27, 0x09, 0x00, 4, 0, 0, 0};   // 600001
    FILE* f = fmemopen(head, sizeof head, "rb");
    int32_t v = 0;
    EXPECT_EQ(ReadBlock(&v, 4, f), 1);
    fclose(f);
}
