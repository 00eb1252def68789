/*
 * Fills and copies pixel runs, edits and tests wrapping byte grids, and draws pseudo-random
 * numbers from separate streams. The grid functions share one cell layout, in which flag bits sit
 * above the level, so some compare the whole byte and others mask it first. The random functions
 * all draw through RandNext, which replaces the stream's seed, so the number and order of draws
 * decide later results.
 */
#include "engine/fast.h"
#include <cstring>

uint16_t gRandomSeeds[RAND_STREAMS];

void PixFill16(uint16_t* p, int n, uint16_t v)
{
    if (n <= 0) return;
    // An odd count writes one pixel alone, then pairs: 5 pixels are 1 + 2 + 2.
    if (n & 1) { *p++ = v; n--; }
    uint32_t pair = uint32_t(v) | uint32_t(v) << 16;
    for (int i = 0; i < n; i += 2) memcpy(p + i, &pair, 4);
}

void PixCopy16(uint16_t* t, const uint16_t* s, int n)
{
    // memmove keeps the copy correct when the two runs overlap.
    if (n > 0) memmove(t, s, size_t(n) * 2);
}

// ---- Byte grids ----

void GridFillBelow(uint8_t* g, int A, int B, int level, int value)
{
    // The level is compared as unsigned, so a negative one matches every cell.
    for (int a = 0; a < A; a++) {
        uint8_t* row = g + a * 256;
        for (int b = 0; b < B; b++)
            if (row[b] <= unsigned(level)) row[b] = uint8_t(value);
    }
}

void GridMarkBorders(uint8_t* g, int A, int B, int v, int w)
{
    // The masks wrap neighbours around the grid: row 0 has row A - 1 above it. The ring stays one
    // cell thick even when w equals v.
    int ma = A - 1, mb = B - 1;
    for (int a = 0; a < A; a++) {
        uint8_t* row = g + a * 256;
        const uint8_t* up = g + ((a - 1) & ma) * 256;
        const uint8_t* dn = g + ((a + 1) & ma) * 256;
        for (int b = 0; b < B; b++) {
            if (row[b] >= unsigned(v)) continue;
            // Cells set in this pass carry 0x20 and so never equal v here.
            if (up[b] == v || dn[b] == v || row[(b - 1) & mb] == v || row[(b + 1) & mb] == v)
                row[b] = uint8_t(w | 0x20);
        }
    }
    // This second pass removes the flag from the whole area, including any 0x20 set before the
    // call.
    for (int a = 0; a < A; a++) {
        uint8_t* row = g + a * 256;
        int b = 0;
        for (; b + 4 <= B; b += 4) {
            uint32_t q; memcpy(&q, row + b, 4);
            q &= ~0x20202020u;
            memcpy(row + b, &q, 4);
        }
        for (; b < B; b++) row[b] &= uint8_t(~0x20);
    }
}

void GridStampShape(uint8_t* g, int A, int B, const uint8_t* mask, int rows, int cols,
                    int a0, int b0, int value)
{
    // The top two bits survive the stamp: 0x43 stamped with 5 becomes 0x45. The value should
    // therefore stay below 0x40.
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++)
            if (mask[i * cols + j]) {
                uint8_t* c = g + ((a0 + i) & (A - 1)) * 256 + ((b0 + j) & (B - 1));
                *c = uint8_t((*c & 0xC0) | value);
            }
}

// The whole byte is compared, so a marked cell 0x45 does not match 5. An empty mask matches.
int GridShapeMatches(const uint8_t* g, int A, int B, const uint8_t* mask, int rows, int cols,
                     int a0, int b0, int value)
{
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++)
            if (mask[i * cols + j] &&
                g[((a0 + i) & (A - 1)) * 256 + ((b0 + j) & (B - 1))] != value)
                return 0;
    return 1;
}

int GridShapeFree(const uint8_t* g, int A, int B, const uint8_t* mask, int rows, int cols,
                  int a0, int b0)
{
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++)
            if (mask[i * cols + j]) {
                uint8_t c = g[((a0 + i) & (A - 1)) * 256 + ((b0 + j) & (B - 1))];
                // A marked cell or a level above 3 blocks the shape, while 0x20 and 0x80 are
                // ignored: 0x23 passes, 0x04 does not.
                if ((c & 0x40) || (c & 0x1F) > 3) return 0;
            }
    return 1;
}

int GridShapeAllowed(const uint8_t* g, int A, int B, const uint8_t* mask, int rows, int cols,
                     int a0, int b0)
{
    for (int i = 0; i < rows; i++)
        for (int j = 0; j < cols; j++)
            if (mask[i * cols + j]) {
                uint8_t c = g[((a0 + i) & (A - 1)) * 256 + ((b0 + j) & (B - 1))];
                if (c == 0 || c == 6) return 0;
            }
    return 1;
}

void GridClearMarks(uint8_t* g, int A, int B)
{
    for (int a = 0; a < A; a++)
        for (int b = 0; b < B; b++) g[a * 256 + b] &= uint8_t(~0x40);
}

// ---- Random streams ----

int RandNext(int stream)
{
    uint16_t& s = gRandomSeeds[stream & (RAND_STREAMS - 1)];
    // Adds a constant, then rotates right by three bits: seed 0 gives 0x9248, then 0x1249.
    uint16_t x = uint16_t(s + 0x9248);
    s = uint16_t(x >> 3 | x << 13);
    return s;
}

void RandSetSeed(int stream, int seed)
{
    gRandomSeeds[stream & (RAND_STREAMS - 1)] = uint16_t(seed);
}

int RandRange(int stream, int a, int b)
{
    // 64-bit arithmetic keeps the product from overflowing for wide ranges. With 0 to 10, a draw
    // of 32768 gives 5.
    int64_t s = RandNext(stream);
    return a + int(s * (int64_t(b) - a) / 65535);
}

double RandUnit(int stream)
{
    return RandNext(stream) / 65535.0;
}

static int RandBelow(int stream, int n)
{
    // The draw comes before the test of n, so the stream advances even when n is 0 or less and the
    // later sequence does not depend on n.
    int v = RandRange(stream, 0, n);
    if (n <= 0) return 0;
    return v >= n ? n - 1 : v;
}

int  RandomGame(int n)          { return RandBelow(0, n); }
int  RandomOther(int n)         { return RandBelow(1, n); }
void RandomSeed(int seed)       { RandSetSeed(0, seed); }
void RandomSeedOther(int seed)  { RandSetSeed(1, seed); }
