// Text helpers: CRC-32, string helpers, Windows-1252 <-> UTF-16 and the UTF-16 printf.
#include "engine/text.h"

char     gAnsiTemp[TEXT_TEMP_CHARS];
char16_t gWideTemp[TEXT_TEMP_CHARS];

static uint32_t sCrcTable[256];
static int      sCrcReady;

// Entry n is the remainder of byte n after eight shifts of the reflected polynomial, low bit
// first: n = 0 gives 0 and n = 128 gives 0xEDB88320, since only the last of its eight shifts
// brings out a 1.
static void Crc32Init() {
    for (uint32_t n = 0; n < 256; n++) {
        uint32_t c = n;
        for (int k = 0; k < 8; k++) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        sCrcTable[n] = c;
    }
    sCrcReady = 1;
}

uint32_t Crc32Step(uint32_t crc, uint8_t byte) {
    if (!sCrcReady) Crc32Init();
    return (crc >> 8) ^ sCrcTable[(crc ^ byte) & 0xFF];
}

// Copies the terminator as part of the test, so joins can be chained: the returned address is
// where the next StrCopyEnd should write.
char* StrCopyEnd(char* dst, const char* src) {
    while ((*dst = *src) != 0) { dst++; src++; }
    return dst;
}

char* StrEnd(char* text) {
    while (*text) text++;
    return text;
}

const char* StrEnd(const char* text) {
    while (*text) text++;
    return text;
}

char* PathAddSlash(char* path) {
    char* end = StrEnd(path);
    // The test for an empty path comes first, since end[-1] would otherwise read before the
    // buffer.
    if (end != path && end[-1] != '\\') { *end++ = '\\'; *end = 0; }
    return end;
}

// Windows-1252 0x80..0x9F; the five unassigned bytes map to the C1 controls of the same value,
// as the system converter does, so a round trip keeps them.
static const char16_t sCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,   // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,   // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,   // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,   // 98
};

char16_t AnsiCharToWide(uint8_t c) {
    if (c >= 0x80 && c < 0xA0) return sCp1252High[c - 0x80];
    return char16_t(c);
}

uint8_t WideCharToAnsi(char16_t c) {
    // Codes 0x80..0x9F are left out of the direct range and searched for in the table: 0x81 comes
    // back as 0x81, but 0x80, which no entry holds, turns into a blank.
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) return uint8_t(c);
    for (int i = 0; i < 32; i++)
        if (sCp1252High[i] == c) return uint8_t(0x80 + i);
    return ' ';
}

void WideToAnsiN(char* dst, const char16_t* src, size_t n) {
    size_t i = 0;
    // n is the only bound, with no capacity to check, so dst[n] must exist; a 0 in src ends the
    // copy sooner and the rest of dst stays as it was.
    for (; i < n && src[i]; i++) dst[i] = char(WideCharToAnsi(src[i]));
    dst[i] = 0;
}

char* WideToAnsi(char* dst, size_t cap, const char16_t* src) {
    if (cap == 0) return dst;
    size_t i = 0;
    // i + 1 < cap keeps the last unit for the terminator: with cap 4, "abcdef" becomes "abc".
    for (; i + 1 < cap && src[i]; i++) dst[i] = char(WideCharToAnsi(src[i]));
    dst[i] = 0;
    return dst;
}

char16_t* AnsiToWide(char16_t* dst, size_t cap, const char* src) {
    if (cap == 0) return dst;
    size_t i = 0;
    for (; i + 1 < cap && src[i]; i++) dst[i] = AnsiCharToWide(uint8_t(src[i]));
    dst[i] = 0;
    return dst;
}

char16_t* AnsiToWideTemp(const char* src) {
    if (!src) return nullptr;
    return AnsiToWide(gWideTemp, TEXT_TEMP_CHARS, src);
}

char* WideToAnsiTemp(const char16_t* src) {
    if (!src) return nullptr;
    return WideToAnsi(gAnsiTemp, TEXT_TEMP_CHARS, src);
}

size_t U16Len(const char16_t* s) {
    size_t n = 0;
    while (s[n]) n++;
    return n;
}

char16_t* U16Copy(char16_t* dst, size_t cap, const char16_t* src) {
    if (cap == 0) return dst;
    size_t i = 0;
    for (; i + 1 < cap && src[i]; i++) dst[i] = src[i];
    dst[i] = 0;
    return dst;
}

int U16Cmp(const char16_t* a, const char16_t* b) {
    // Testing *a is enough for both strings: if b ends first, the characters differ and the loop
    // stops there.
    while (*a && *a == *b) { a++; b++; }
    return int(*a) - int(*b);
}

// --- UTF-16 printf -------------------------------------------------------------------------

struct U16Out {
    char16_t* buf;
    size_t cap;
    // Characters produced so far, counted even when they no longer fit in buf, so it may pass cap.
    size_t len;
};

static void OutPut(U16Out* o, char16_t c) {
    // Leaves room for the terminator that U16FormatV writes at the end; with cap 0 or 1 nothing is
    // stored.
    if (o->len + 1 < o->cap) o->buf[o->len] = c;
    o->len++;
}

static void OutPad(U16Out* o, char16_t c, int n) {
    for (; n > 0; n--) OutPut(o, c);
}

// One field: body of n characters taken from a UTF-16 or an 8-bit source, padded to width.
static void OutField(U16Out* o, const char16_t* w, const char* a, size_t n, int width, bool left) {
    int pad = width > int(n) ? width - int(n) : 0;
    if (!left) OutPad(o, ' ', pad);
    for (size_t i = 0; i < n; i++) OutPut(o, w ? w[i] : AnsiCharToWide(uint8_t(a[i])));
    if (left) OutPad(o, ' ', pad);
}

// Writes blanks, sign, zeros and digits in that order, or the blanks last when left-aligned. prec
// is the least number of digits, -1 when none was given.
static void OutNumber(U16Out* o, uint64_t v, bool neg, unsigned base, bool upper, int width,
                      int prec, bool left, bool zero) {
    char digits[24];
    int n = 0;
    const char* set = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    do { digits[n++] = set[v % base]; v /= base; } while (v);
    if (prec == 0 && n == 1 && digits[0] == '0') n = 0;   // "%.0d" of 0 prints nothing
    int zeros = prec > n ? prec - n : 0;
    int body = n + zeros + (neg ? 1 : 0);
    int pad = width > body ? width - body : 0;
    // With the zero flag the padding moves behind the sign: "%05d" of -42 has body 3 and pad 2, so
    // two zeros follow the minus and give -0042. A given precision or left alignment turns this
    // off.
    if (zero && !left && prec < 0) { zeros += pad; pad = 0; }
    if (!left) OutPad(o, ' ', pad);
    if (neg) OutPut(o, '-');
    OutPad(o, '0', zeros);
    while (n > 0) OutPut(o, char16_t(digits[--n]));
    if (left) OutPad(o, ' ', pad);
}

size_t U16FormatV(char16_t* buf, size_t cap, const char16_t* fmt, va_list ap) {
    U16Out o{buf, cap, 0};
    for (const char16_t* p = fmt; *p; p++) {
        if (*p != '%') { OutPut(&o, *p); continue; }
        const char16_t* start = p;
        p++;
        bool left = false, zero = false;
        for (;; p++) {
            if (*p == '-') left = true;
            else if (*p == '0') zero = true;
            else break;
        }
        int width = 0, prec = -1;
        if (*p == '*') {
            int w = va_arg(ap, int);
            // A negative width from the arguments means left alignment. Values below -100000 are
            // capped before the minus is applied, as the lowest int has no positive counterpart.
            if (w < 0) { left = true; w = w < -100000 ? 100000 : -w; }
            width = w > 100000 ? 100000 : w;
            p++;
        } else {
            // Digits past the cap are still consumed but no longer added, so a long number cannot
            // overflow width, which stays at or below 999999.
            while (*p >= '0' && *p <= '9') { if (width < 100000) width = width * 10 + (*p - '0'); p++; }
        }
        if (*p == '.') {
            p++;
            prec = 0;
            // A negative precision counts as none given.
            if (*p == '*') { prec = va_arg(ap, int); prec = prec < 0 ? -1 : prec > 100000 ? 100000 : prec; p++; }
            else while (*p >= '0' && *p <= '9') { if (prec < 100000) prec = prec * 10 + (*p - '0'); p++; }
        }
        int size = 0;   // 0 int, 1 long, 2 long long, 3 size_t
        if (*p == 'l') { size = 1; p++; if (*p == 'l') { size = 2; p++; } }
        else if (*p == 'z') { size = 3; p++; }
        switch (*p) {
        case 'd': case 'i': {
            int64_t v = size == 1 ? int64_t(va_arg(ap, long)) : size == 2 ? int64_t(va_arg(ap, long long))
                      : size == 3 ? int64_t(va_arg(ap, ptrdiff_t)) : int64_t(va_arg(ap, int));
            // Negating after the cast to unsigned gives the right magnitude for the lowest int64_t
            // as well.
            uint64_t mag = v < 0 ? 0 - uint64_t(v) : uint64_t(v);
            OutNumber(&o, mag, v < 0, 10, false, width, prec, left, zero);
            break;
        }
        case 'u': case 'x': case 'X': {
            uint64_t v = size == 1 ? uint64_t(va_arg(ap, unsigned long))
                       : size == 2 ? uint64_t(va_arg(ap, unsigned long long))
                       : size == 3 ? uint64_t(va_arg(ap, size_t)) : uint64_t(va_arg(ap, unsigned));
            OutNumber(&o, v, false, *p == 'u' ? 10 : 16, *p == 'X', width, prec, left, zero);
            break;
        }
        case 'c': {
            char16_t c = char16_t(va_arg(ap, int));
            OutField(&o, &c, nullptr, 1, width, left);
            break;
        }
        case 's': {
            const char16_t* s = va_arg(ap, const char16_t*);
            if (!s) s = u"(null)";
            size_t n = 0;
            while (s[n] && (prec < 0 || n < size_t(prec))) n++;
            OutField(&o, s, nullptr, n, width, left);
            break;
        }
        case 'S': {
            const char* s = va_arg(ap, const char*);
            if (!s) s = "(null)";
            size_t n = 0;
            while (s[n] && (prec < 0 || n < size_t(prec))) n++;
            OutField(&o, nullptr, s, n, width, left);
            break;
        }
        case '%':
            OutPut(&o, '%');
            break;
        default:
            // Unknown conversion: shown as written, and nothing is taken from the arguments.
            for (const char16_t* q = start; q <= p && *q; q++) OutPut(&o, *q);
            // The format ended inside the conversion: stepping back lets the loop's p++ land on
            // the terminator and not beyond it.
            if (!*p) p--;
            break;
        }
    }
    // On overflow the terminator takes the last unit and the stored length, cap - 1, is returned,
    // not the length the whole text would need.
    if (cap) buf[o.len < cap ? o.len : cap - 1] = 0;
    return o.len < cap ? o.len : (cap ? cap - 1 : 0);
}

size_t U16Format(char16_t* buf, size_t cap, const char16_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    size_t n = U16FormatV(buf, cap, fmt, ap);
    va_end(ap);
    return n;
}

void TextUpperCase(char* text)
{
    if (!text) return;
    for (; *text; text++)
        if (*text >= 'a' && *text <= 'z') *text = char(*text - 'a' + 'A');
}
