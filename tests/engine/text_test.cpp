/*
 * Checks the UTF-16 formatter, the Windows-1252 conversions, the small string helpers and the CRC
 * step against fixed results. Formatting cases go through one wrapper that also verifies the
 * returned length and the buffer limit. Capacities count the terminator throughout, so a capacity
 * of 6 leaves five characters.
 */
#include "engine/text.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>

// Needs cap from 1 to 256: the result is read back up to its terminator, which cap 0 would never
// write. The # fill exposes a write at buf[cap].
static std::u16string Fmt(size_t cap, const char16_t* fmt, ...) {
    char16_t buf[256];
    for (char16_t& c : buf) c = u'#';
    va_list ap;
    va_start(ap, fmt);
    size_t n = U16FormatV(buf, cap, fmt, ap);
    va_end(ap);
    EXPECT_EQ(n, std::u16string(buf).size());
    if (cap < 256) EXPECT_EQ(buf[cap], u'#') << "wrote past cap";
    return std::u16string(buf);
}

TEST(TextFormat, Conversions) {
    EXPECT_EQ(Fmt(64, u"%s: %s", u"Tank", u"no power"), u"Tank: no power");
    EXPECT_EQ(Fmt(64, u"[%5d|%-5d|%05d|%.3d]", 42, -7, -42, 5), u"[   42|-7   |-0042|005]");
    EXPECT_EQ(Fmt(64, u"%u %x %X %lld %zu", 4000000000u, 255u, 0xABCu, -5000000000LL, size_t(9)),
              u"4000000000 ff ABC -5000000000 9");
    EXPECT_EQ(Fmt(64, u"%c%c %% %S", u'\u00e9', u'A', "caf\xe9 \x80"), u"\u00e9A % caf\u00e9 \u20ac");
    EXPECT_EQ(Fmt(64, u"[%*s|%.2s|%-4S]", 4, u"ab", u"xyz", "q"), u"[  ab|xy|q   ]");
    // %% gives one percent sign, and the unknown %q is copied as it stands, which gives the
    // second.
    EXPECT_EQ(Fmt(64, u"%d%%%q", 1), u"1%%q");
    EXPECT_EQ(Fmt(64, u"%d", int(0x80000000u)), u"-2147483648");
}

TEST(TextFormat, TruncatesAndTerminates) {
    EXPECT_EQ(Fmt(6, u"%s-%d", u"abcdef", 12345), u"abcde");
    EXPECT_EQ(Fmt(1, u"abc"), u"");
    // A negative width means left-aligned, but this one has no positive int counterpart. The
    // padding stops at the capacity: 7 and two blanks.
    EXPECT_EQ(Fmt(4, u"%*d|", int(0x80000000u), 7), u"7  ");   // absurd widths stay bounded
    char16_t one[2] = {u'x', u'#'};
    EXPECT_EQ(U16Format(one, 0, u"abc"), 0u);   // cap 0 touches nothing
    EXPECT_EQ(one[0], u'x');
}

TEST(TextAnsi, Windows1252RoundTripAndBlanks) {
    char all[256];
    // Code i sits at index i - 1, because a zero at the front would end the string.
    for (int i = 1; i < 256; i++) all[i - 1] = char(i);
    all[255] = 0;
    char16_t w[300];
    AnsiToWide(w, 300, all);
    EXPECT_EQ(w[0x80 - 1], 0x20AC);
    EXPECT_EQ(w[0x9F - 1], 0x0178);
    EXPECT_EQ(w[0xE9 - 1], 0x00E9);
    char back[300];
    WideToAnsi(back, 300, w);
    EXPECT_EQ(memcmp(all, back, 256), 0);
    // Each character without a Windows-1252 code becomes one blank, so the length is kept.
    const char16_t odd[] = {u'a', 0x4E2D, 0x0100, u'b', 0};
    EXPECT_STREQ(WideToAnsi(back, 300, odd), "a  b");
    WideToAnsiN(back, u"hello", 3);
    EXPECT_STREQ(back, "hel");
    EXPECT_STREQ(WideToAnsi(back, 3, u"hello"), "he");
    EXPECT_EQ(std::u16string(AnsiToWide(w, 4, "hello")), u"hel");
}

TEST(TextAnsi, TempBuffersTruncateAt1023) {
    EXPECT_EQ(AnsiToWideTemp(nullptr), nullptr);
    EXPECT_EQ(WideToAnsiTemp(nullptr), nullptr);
    std::string longText(3000, 'x');
    EXPECT_EQ(U16Len(AnsiToWideTemp(longText.c_str())), 1023u);
    std::u16string longWide(3000, u'y');
    EXPECT_EQ(strlen(WideToAnsiTemp(longWide.c_str())), 1023u);
}

TEST(TextStr, HelpersAndPathAddSlash) {
    // Only a backslash counts as a closing slash, so "a/" still gets one. An empty path stays
    // empty; a slash would turn it into the root.
    struct { const char* in; const char* out; } cases[] = {
        {"", ""}, {"save\\", "save\\"}, {"save", "save\\"}, {"a/", "a/\\"}, {"\\", "\\"},
    };
    for (auto& c : cases) {
        char buf[32];
        strcpy(buf, c.in);
        char* end = PathAddSlash(buf);
        EXPECT_STREQ(buf, c.out) << c.in;
        EXPECT_EQ(end, buf + strlen(c.out)) << c.in;
    }
    char buf[16];
    char* e = StrCopyEnd(buf, "menu");
    EXPECT_EQ(e, buf + 4);
    EXPECT_EQ(StrEnd(buf), e);
}

TEST(TextCrc, StandardCrc32) {
    // The step does neither the starting all-ones value nor the final inversion; both are the
    // caller's job.
    uint32_t c = 0xFFFFFFFFu;
    for (const char* p = "123456789"; *p; p++) c = Crc32Step(c, uint8_t(*p));
    EXPECT_EQ(~c, 0xCBF43926u);
}
