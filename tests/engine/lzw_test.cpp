/*
 * Checks the LZW coder and the packed block built on it, mostly by packing seeded data and
 * unpacking it again. Pack and Unpack wrap the two engine calls, while Codes splits a finished
 * stream into codes and widths so a test can see where the encoder reset or ended. BitWriter goes
 * the other way and builds streams by hand, broken ones included. A stream is a 12-byte header
 * (tag, unpacked size, packed size) and then codes of 9 to 12 bits, lowest bits first.
 */
#include "engine/lzw.h"
#include "engine/res.h"
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>

typedef std::vector<uint8_t> Bytes;

// The buffer starts at the worst-case size from LzwBound and is cut to the returned count, so the
// result's size() is the true stream length.
static Bytes Pack(const Bytes& in) {
    Bytes out(LzwBound(in.size()));
    size_t n = LzwCompress(in.data(), in.size(), out.data(), out.size());
    EXPECT_GT(n, 0u);
    out.resize(n);
    return out;
}

static int64_t Unpack(const Bytes& s, Bytes* out, size_t cap) {
    // The 0xEE filler keeps bytes the decoder never wrote from passing as decoded zeros.
    out->assign(cap, 0xEE);
    return LzwDecompress(s.data(), s.size(), out->data(), cap);
}

// Walks the codes the way a decoder sizes them: {code, width}.
static std::vector<std::pair<int, int>> Codes(const Bytes& s) {
    std::vector<std::pair<int, int>> codes;
    size_t pos = 12;
    uint32_t acc = 0;
    // dict counts the strings defined since the last reset, so the next free code is 258 + dict.
    int bits = 0, width = 9, dict = 0;
    bool haveOld = false;
    for (;;) {
        while (bits < width && pos < s.size()) { acc |= uint32_t(s[pos++]) << bits; bits += 8; }
        if (bits < width) break;
        int code = int(acc & ((1u << width) - 1));
        acc >>= width;
        bits -= width;
        codes.push_back({code, width});
        // The reset is recorded at the old width; the code after it is read at 9 bits.
        if (code == 256) { width = 9; dict = 0; haveOld = false; continue; }
        if (code == 257) break;
        // The first code after a reset defines nothing, later ones add one string apiece. The
        // width grows when the next free code no longer fits: 258 + 254 = 512 needs 10 bits, 258 +
        // 766 = 1024 needs 11, 258 + 1790 = 2048 needs 12.
        if (haveOld && ++dict && (dict == 254 || dict == 766 || dict == 1790)) width++;
        haveOld = true;
    }
    return codes;
}

// The standard fixes the mt19937 sequence, so a seed gives the same bytes on any platform. The
// alphabet must be 1 to 256; a small one makes repeats, and so long dictionary strings, likely.
static Bytes Random(size_t n, uint32_t seed, int alphabet) {
    std::mt19937 rng(seed);
    Bytes b(n);
    for (auto& c : b) c = uint8_t(rng() % alphabet);
    return b;
}

TEST(Lzw, OneByteGoldenVector) {
    Bytes s = Pack({0x41});
    // 256, 'A', 257, 0 at 9 bits: 36 bits, of which the last partial byte is dropped.
    const Bytes golden = {'L', 'Z', 'W', ' ', 1, 0, 0, 0, 16, 0, 0, 0, 0x00, 0x83, 0x04, 0x04};
    // 256 gives the byte 0x00 and bit 0 of the next one; 0x41 starts at bit 9 and adds 0x82 there,
    // making 0x83. 257 starts at bit 18, so its two set bits become the 0x04 in each of the last
    // two bytes.
    EXPECT_EQ(s, golden);
    Bytes out;
    EXPECT_EQ(Unpack(s, &out, 1), 1);
    EXPECT_EQ(out[0], 0x41);
}

TEST(Lzw, EmptyInputIsResetEndFlush) {
    Bytes s = Pack({});
    auto codes = Codes(s);
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes[0].first, 256);
    EXPECT_EQ(codes[1].first, 257);
    Bytes out;
    EXPECT_EQ(Unpack(s, &out, 0), 0);
}

TEST(Lzw, RoundTrips) {
    // The run of 'a' makes the encoder send codes that are only just being defined. The full-range
    // random bytes hardly repeat, so at up to 12 bits a code their stream outgrows the input and
    // puts LzwBound to the test.
    std::vector<Bytes> inputs = {
        Bytes(1, 0), Bytes(2, 7), Bytes(100000, 'a'), Random(5000, 1, 2), Random(70000, 2, 256),
        Random(300000, 3, 16), Random(200000, 4, 4),
    };
    for (size_t i = 0; i < inputs.size(); i++) {
        Bytes s = Pack(inputs[i]);
        EXPECT_LE(s.size(), LzwBound(inputs[i].size())) << i;
        uint32_t stated, packed;
        memcpy(&stated, &s[4], 4);
        memcpy(&packed, &s[8], 4);
        EXPECT_EQ(stated, inputs[i].size()) << i;
        EXPECT_EQ(packed, s.size()) << i;
        Bytes out;
        EXPECT_EQ(Unpack(s, &out, inputs[i].size()), int64_t(inputs[i].size())) << i;
        EXPECT_EQ(out, inputs[i]) << i;
    }
}

TEST(Lzw, DictionaryFillSendsLiteralAndTwoResets) {
    // Random bytes seldom repeat a pair, so a code covers little more than one byte and the 4096
    // values of a 12-bit code run out about every 4000 bytes. That is near 15 fills here; the test
    // asks for 10.
    Bytes in = Random(60000, 5, 256);
    auto codes = Codes(Pack(in));
    size_t fills = 0;
    for (size_t i = 1; i + 1 < codes.size(); i++) {
        if (codes[i].first == 256 && codes[i].second == 12) {
            EXPECT_LT(codes[i - 1].first, 256);              // the literal k
            // The second reset is already read at 9 bits, because the first one set the width
            // back.
            EXPECT_EQ(codes[i + 1].first, 256);
            EXPECT_EQ(codes[i + 1].second, 9);
            fills++;
        }
    }
    EXPECT_GE(fills, 10u);
}

TEST(Lzw, InputEndingAtTheFillByte) {
    Bytes all = Random(20000, 6, 256);
    auto hasFill = [&](size_t n) {
        auto c = Codes(Pack(Bytes(all.begin(), all.begin() + n)));
        for (size_t i = 1; i < c.size(); i++) if (c[i].first == 256) return true;
        return false;
    };
    // Binary search for the shortest prefix that fills the dictionary. It works because a longer
    // prefix repeats the fills of a shorter one; hi always has a fill, and lo - 1, once lo has
    // moved, has none. Codes[0] is the opening reset, so hasFill starts at 1.
    size_t lo = 1, hi = all.size();
    ASSERT_TRUE(hasFill(hi));
    while (lo < hi) { size_t mid = (lo + hi) / 2; if (hasFill(mid)) hi = mid; else lo = mid + 1; }
    Bytes in(all.begin(), all.begin() + lo);
    Bytes s = Pack(in);
    auto c = Codes(s);
    ASSERT_GE(c.size(), 3u);
    // The input stops on the byte that caused the fill, so no string is pending and the end code
    // must follow the two resets directly.
    EXPECT_EQ(c[c.size() - 3].first, 256);
    EXPECT_EQ(c[c.size() - 2].first, 256);
    EXPECT_EQ(c.back().first, 257);
    Bytes out;
    EXPECT_EQ(Unpack(s, &out, in.size()), int64_t(in.size()));
    EXPECT_EQ(out, in);
}

struct BitWriter {
    Bytes b;
    uint32_t acc = 0;
    int bits = 0;
    void Put(uint32_t code, int width = 9) {
        // Fewer than 8 bits are left over from the last call, so acc has ample room for the new
        // code.
        acc |= code << bits; bits += width;
        while (bits >= 8) { b.push_back(uint8_t(acc)); acc >>= 8; bits -= 8; }
    }
    // Call once, after the last Put: the partial byte is appended to b and stays there. A packed
    // value of 0 means the real length; another value puts a false one in the header.
    Bytes Stream(uint32_t stated, uint32_t packed = 0) {
        if (bits) b.push_back(uint8_t(acc));
        Bytes s = {'L', 'Z', 'W', ' '};
        for (int i = 0; i < 4; i++) s.push_back(uint8_t(stated >> (8 * i)));
        uint32_t p = packed ? packed : uint32_t(12 + b.size());
        for (int i = 0; i < 4; i++) s.push_back(uint8_t(p >> (8 * i)));
        s.insert(s.end(), b.begin(), b.end());
        return s;
    }
};

TEST(Lzw, DamagedStreams) {
    Bytes good = Pack(Random(5000, 7, 8));
    // Six bytes are 48 bits, more than the end and flush codes take even at 12 bits each, so the
    // end code is gone.
    Bytes truncated(good.begin(), good.end() - 6);
    Bytes smallStated = good;
    smallStated[4] = 100; smallStated[5] = 0;   // says 100 bytes, gives 5000
    BitWriter above; above.Put(256); above.Put('a'); above.Put('b'); above.Put(300); above.Put(257); above.Put(0);
    BitWriter firstDict; firstDict.Put(256); firstDict.Put(258); firstDict.Put(257); firstDict.Put(0);
    BitWriter resets; resets.Put(256); resets.Put(256); resets.Put('a'); resets.Put(257); resets.Put(0);
    BitWriter noEnd; noEnd.Put(256); noEnd.Put('a'); noEnd.Put('b');
    // 'a', 'b' defines 258; the next code defines 259, so 260 names a string not made yet
    // (its slot holds whatever an earlier stream left there).
    BitWriter twoAbove; twoAbove.Put(256); twoAbove.Put('a'); twoAbove.Put('b'); twoAbove.Put(260); twoAbove.Put(257); twoAbove.Put(0);
    // 258 is used while it is being defined: it must be the previous string plus its own first
    // byte, "aa", which gives three bytes with the first 'a'.
    BitWriter kwk; kwk.Put(256); kwk.Put('a'); kwk.Put(258); kwk.Put(257); kwk.Put(0);
    struct Case { const char* what; Bytes stream; size_t cap; int64_t want; } cases[] = {
        {"ends before its end code", truncated, 5000, LZW_BROKEN},
        {"more bytes than the header says", smallStated, 5000, LZW_BROKEN},
        {"more bytes than the caller's buffer", good, 4999, LZW_BROKEN},
        {"code above the next free code", above.Stream(10), 10, LZW_BROKEN},
        {"code one above the one being defined", twoAbove.Stream(5000), 5000, LZW_BROKEN},
        {"dictionary code right after a reset", firstDict.Stream(10), 10, LZW_BROKEN},
        {"reset budget of one", resets.Stream(1, 1), 10, LZW_BROKEN},
        {"codes run out", noEnd.Stream(10), 10, LZW_BROKEN},
        {"header cut short", Bytes{'L', 'Z', 'W', ' ', 1, 0, 0}, 10, LZW_BROKEN},
        {"plain data too large", Bytes(20, 'x'), 10, LZW_BROKEN},
        {"plain data is copied", Bytes(10, 'x'), 10, LZW_PLAIN},
        {"KwKwK code is fine", kwk.Stream(3), 3, 3},
    };
    for (auto& c : cases) {
        // Sixteen guard bytes past cap show a write beyond the limit, even in cases that are
        // refused.
        Bytes out(c.cap + 16, 0xEE);
        EXPECT_EQ(LzwDecompress(c.stream.data(), c.stream.size(), out.data(), c.cap), c.want) << c.what;
        for (size_t i = c.cap; i < out.size(); i++) ASSERT_EQ(out[i], 0xEE) << c.what << ": wrote past cap";
    }
}

TEST(PackedBlock, RoundTripPlainAndBounds) {
    Bytes raw = Random(30000, 8, 256);
    Bytes block(PackBlockBound(raw.size()));
    size_t n = PackBlock(raw.size(), raw.data(), block.data(), block.size());
    ASSERT_GT(n, 8u);
    block.resize(n);
    Bytes out(raw.size());
    uint32_t got = 0;
    // UnpackBlock returns 0 for an unpacked stream, -1 for plain bytes copied and 1 for a refusal.
    EXPECT_EQ(UnpackBlock(block.data(), block.size(), out.data(), out.size(), &got), 0);
    EXPECT_EQ(got, raw.size());
    EXPECT_EQ(out, raw);
    EXPECT_EQ(UnpackBlock(block.data(), block.size(), out.data(), out.size() - 1), 1);
    EXPECT_EQ(UnpackBlock(block.data(), block.size() - 1, out.data(), out.size()), 1);
    EXPECT_EQ(PackBlock(raw.size(), raw.data(), block.data(), 100), 0u);
    // A block whose stream is plain bytes is copied, by its packed size, when it fits.
    Bytes plain = {5, 0, 0, 0, 5, 0, 0, 0, 'h', 'e', 'l', 'l', 'o'};
    EXPECT_EQ(UnpackBlock(plain.data(), plain.size(), out.data(), 5, &got), -1);
    EXPECT_EQ(got, 5u);
    EXPECT_EQ(memcmp(out.data(), "hello", 5), 0);
    EXPECT_EQ(UnpackBlock(plain.data(), plain.size(), out.data(), 4), 1);
    // One size now says 200 while five bytes follow; the output has room for 200, so lack of space
    // is not what refuses it.
    plain[0] = 200;
    EXPECT_EQ(UnpackBlock(plain.data(), plain.size(), out.data(), out.size()), 1);
}
