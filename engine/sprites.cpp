/*
 * Packs sprite banks into one pixel pool and one palette pool and hands out pointers into them by
 * global sprite number. The common banks lie behind a small placeholder at offset 0, and the
 * planet's banks go into a reserve behind the common part that the next planet reuses. BankLoad
 * takes a bank's sizes from the index and passes its file to BankParse, which checks it before
 * copying. The loaders fill offset tables that the lookups read, falling back to offset 0 for a
 * bad number. LoadCommonBanks has to size the pools before LoadPlanetBanks can do anything.
 */
#include "engine/sprites.h"
#include "engine/base.h"
#include "engine/pixel.h"
#include "engine/reader.h"
#include "engine/res.h"
#include "engine/tiles.h"
#include <cstdio>
#include <cstring>

int32_t     gBankFirstSprite[BANK_COUNT] = {
    0, 200, 500, 900, 1200, 1500, 2200, 2400, 2600, 2800,   // banks 0..9
    3100, 3400, 3700, 4100, 4500, 4900, 5300, 5700, 6100, 6500,   // banks 10..19
    6900, 7300, 7700, 8100, 8500, 8900, 9300, 9700, 10100, 10500,   // banks 20..29
    10900, 11300, 11700, 12100, 12500, 12900, 13300, 13700, 14100, 14500,   // banks 30..39
    14900, 15300, 15700, 16100, 16500, 16900, 17300, 17700, 18100, 19100,   // banks 40..49
    20100, 20100, 20100, 20100, 20100, 20100, 20100, 0, 0, 0,   // banks 50..59
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // banks 60..69
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // banks 70..79
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // banks 80..89
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0,   // banks 90..99
};
// Both tables hold byte offsets, although the palette pools are arrays of 16-bit entries;
// PaletteIn halves the offset. A zero means that nothing was loaded for the number.
uint32_t    gSpriteOffsets[SPRITE_CAPACITY];
uint32_t    gSpritePaletteOffsets[SPRITE_CAPACITY];
SpritePoint gSpritePoints[SPRITE_CAPACITY][SPRITE_POINTS];
uint8_t*  gSpritePixels;
uint16_t* gSpritePalettes;
uint16_t* gSpriteHalfPalettes;
uint32_t  gSpritePixelBytes, gSpritePaletteBytes;

// Pool offset 0 holds the empty sprite 0 and palette offset 0 a black palette, so that a
// sprite number nothing was loaded for draws nothing and no bank's own sprite is touched.
enum { PLACEHOLDER_BYTES = 16, PALETTE_BYTES = 512 };
static uint32_t sCommonPixel, sCommonPalette, sPlanetPixel, sPlanetPalette;
static uint8_t  sNoPool[PLACEHOLDER_BYTES];
static uint16_t sNoPalette[256];

static const char kIndexName[] = "banki.dat";

// Writes the same values as the table's initializer: bank 13 gets 3700 + 1 * 400 = 4100 and bank
// 48 gets 18100. Banks 50..56 share 20100, and from bank 57 on 0 stands for a bank without
// numbers.
void BankFirstSpriteDefaults()
{
    static const int32_t first[13] = {0, 200, 500, 900, 1200, 1500, 2200, 2400, 2600, 2800, 3100, 3400, 3700};
    for (int n = 0; n < BANK_COUNT; n++) {
        if (n < 13) gBankFirstSprite[n] = first[n];
        else if (n <= 48) gBankFirstSprite[n] = 3700 + (n - 12) * 400;
        else if (n == 49) gBankFirstSprite[n] = 19100;
        else if (n <= 56) gBankFirstSprite[n] = 20100;
        else gBankFirstSprite[n] = 0;
    }
}

// Has to run again after the common banks, because bank 0 begins at number 0 and may have given it
// an offset of its own; this points it back at the placeholder. Without a pool the same 16 bytes
// go into sNoPool.
static void SpriteZeroInit()
{
    static const uint16_t words[8] = {1, 1, 1, 1, 1, 1, 1, 0xFFFF};
    gSpriteOffsets[0] = 0;
    gSpritePaletteOffsets[0] = 0;
    uint8_t* dst = gSpritePixels ? gSpritePixels : sNoPool;
    for (int i = 0; i < 8; i++) { dst[2 * i] = uint8_t(words[i]); dst[2 * i + 1] = uint8_t(words[i] >> 8); }
}

// Numbers a bank may use: up to the next higher first number of any bank.
static int BankRange(int n)
{
    // Bank 49 gets 20100 - 19100 = 1000 numbers. Banks 50..56 do not limit one another, since only
    // a higher start counts, and run to the capacity: 22000 - 20100 = 1900.
    int first = gBankFirstSprite[n], next = SPRITE_CAPACITY;
    for (int m = 0; m < BANK_COUNT; m++)
        if (gBankFirstSprite[m] > first && gBankFirstSprite[m] < next) next = gBankFirstSprite[m];
    return next - first;
}

// Bank 0 starts at 0, the value that marks a higher bank as having no numbers, so the common banks
// are accepted by their bank number instead.
static int HasRange(int n)
{
    return n < BANK_COMMON || (n <= 56 && gBankFirstSprite[n] == 20100) || gBankFirstSprite[n] > 0;
}

static int IndexEntry(const uint8_t* idx, uint32_t idxSize, int n, BankIndexEntry* e)
{
    ByteReader r = RdOpen(idx, idxSize);
    RdSeek(&r, size_t(n) * 12);
    e->offsetBytes = RdU32(&r);
    e->pixelBytes = RdU32(&r);
    e->paletteBytes = RdU32(&r);
    return RdOk(&r) ? 0 : -1;
}

static void BankReject(const char* name, const char* why)
{
    fprintf(stderr, "sprite bank %s refused: %s\n", name, why);
}

// After 20 skipped bytes the file holds the pixels, the sprite offsets, 24 bytes of points per
// sprite, the palettes and the palette offsets, with lengths taken from the index entry. Every
// refusal comes before the first copy, which is what leaves the pools, the tables, *P and *Q
// untouched.
const char* BankParse(int n, const uint8_t* file, uint32_t size, const BankIndexEntry* e,
                      uint32_t* P, uint32_t* Q)
{
    if (n < 0 || n >= BANK_COUNT || !gSpritePixels || !gSpritePalettes) return "no pools or no such bank";
    ByteReader r = RdOpen(file, size);
    RdSkip(&r, 20);
    const uint8_t* pixels = RdPtr(&r, e->pixelBytes);
    const uint8_t* offs = RdPtr(&r, e->offsetBytes);
    const uint8_t* points = RdPtr(&r, size_t(e->offsetBytes) * 6);
    const uint8_t* pals = RdPtr(&r, e->paletteBytes);
    const uint8_t* palOffs = RdPtr(&r, e->offsetBytes);
    uint32_t count = e->offsetBytes / 4;
    // This one test covers all five sections, so none of the pointers above may be read before it.
    if (!RdOk(&r)) return "shorter than banki.dat says";
    if (e->offsetBytes % 4) return "offset table not a whole number of entries";
    if (!HasRange(n)) return "the bank has no sprite numbers";
    if (int64_t(count) > BankRange(n) || gBankFirstSprite[n] + int64_t(count) > SPRITE_CAPACITY)
        return "more sprites than its number range";
    if (uint64_t(*P) + e->pixelBytes > gSpritePixelBytes || uint64_t(*Q) + e->paletteBytes > gSpritePaletteBytes)
        return "does not fit the pools";
    // Every sprite must end inside the bank and every palette be whole.
    for (uint32_t k = 0; k < count; k++) {
        // The tables lie wherever the lengths before them put them, perhaps unaligned, so each
        // value is copied out instead of being read through a uint32_t pointer.
        uint32_t o, q;
        memcpy(&o, offs + 4 * k, 4);
        memcpy(&q, palOffs + 4 * k, 4);
        if (o >= e->pixelBytes || RleSpriteCheck(pixels + o, e->pixelBytes - o, nullptr) != 0)
            return "a sprite runs past the bank or holds an undefined code";
        if (q % 2 || uint64_t(q) + PALETTE_BYTES > e->paletteBytes)
            return "a palette offset lies outside the palettes";
    }
    int first = gBankFirstSprite[n];
    if (e->pixelBytes) memcpy(gSpritePixels + *P, pixels, e->pixelBytes);
    if (e->paletteBytes) memcpy(reinterpret_cast<uint8_t*>(gSpritePalettes) + *Q, pals, e->paletteBytes);
    for (uint32_t k = 0; k < count; k++) {
        uint32_t o, q;
        memcpy(&o, offs + 4 * k, 4);
        memcpy(&q, palOffs + 4 * k, 4);
        // Offsets in the file count from the start of the bank's own data. With *P at 16, a sprite
        // at 100 in the bank lands at 116 in the pool.
        gSpriteOffsets[first + k] = o + *P;
        gSpritePaletteOffsets[first + k] = q + *Q;
        memcpy(gSpritePoints[first + k], points + 24 * k, 24);
    }
    *P += e->pixelBytes;
    *Q += e->paletteBytes;
    return nullptr;
}

// Loads bank n at *P / *Q of the pools; a missing bank is skipped, a damaged one refused.
static void BankLoad(int n, const uint8_t* idx, uint32_t idxSize, uint32_t* P, uint32_t* Q)
{
    char name[32];
    snprintf(name, sizeof name, "dane\\BANK_%02d.BNK", n);
    BankIndexEntry e;
    if (IndexEntry(idx, idxSize, n, &e) != 0) return;
    if (e.offsetBytes == 0 && e.pixelBytes == 0) return;
    uint32_t size = 0;
    uint8_t* file = static_cast<uint8_t*>(ResLoad(name, &size));
    if (!file) {
        // Missing is skipped; damaged at start-up joins the start-up's list of failures.
        if (gStartupGathering && ResBankFind(name)) AppStartupError("The sprite bank %s is %s.", name, ResWhyNot(name));
        return;
    }
    // A refused bank leaves *P and *Q where they were, so the next bank takes its place. What is
    // kept has been copied into the pools, so the file is freed either way.
    const char* why = BankParse(n, file, size, &e, P, Q);
    if (why) {
        if (gStartupGathering) AppStartupError("The sprite bank %s is damaged (%s).", name, why);
        else BankReject(name, why);
    }
    MemFree(file);
}

void SpritePoolsAlloc(uint32_t pixelBytes, uint32_t paletteBytes)
{
    BankFreeAll();
    gSpritePixelBytes = pixelBytes < uint32_t(PLACEHOLDER_BYTES) ? uint32_t(PLACEHOLDER_BYTES) : pixelBytes;
    // Room for at least one whole palette, rounded up to an even size because the pool is
    // allocated in 16-bit entries: 513 bytes become 514.
    gSpritePaletteBytes = (paletteBytes < uint32_t(PALETTE_BYTES) ? uint32_t(PALETTE_BYTES) : paletteBytes + 1) & ~1u;
    gSpritePixels = static_cast<uint8_t*>(MemAllocZeroed(gSpritePixelBytes, 1));
    gSpritePalettes = static_cast<uint16_t*>(MemAllocZeroed(gSpritePaletteBytes / 2, 2));
    gSpriteHalfPalettes = static_cast<uint16_t*>(MemAllocZeroed(gSpritePaletteBytes / 2, 2));
    if (!gSpritePixels || !gSpritePalettes || !gSpriteHalfPalettes)
        AppFatal("Out of memory for the sprite pools (%u bytes).", gSpritePixelBytes);
    memset(gSpriteOffsets, 0, sizeof gSpriteOffsets);
    memset(gSpritePaletteOffsets, 0, sizeof gSpritePaletteOffsets);
    memset(gSpritePoints, 0, sizeof gSpritePoints);
    SpriteZeroInit();
}

static uint8_t* LoadIndex(uint32_t* size)
{
    uint8_t* idx = static_cast<uint8_t*>(ResLoad(kIndexName, size));
    if (!idx) {
        AppDataFailure("The sprite bank index %s is %s.", kIndexName, ResWhyNot(kIndexName));
        return nullptr;
    }
    // The 50 common entries of 12 bytes, 600 in all, must be there; entries for later banks may be
    // absent. The caller frees the returned block.
    if (*size < 12 * BANK_COMMON) {
        AppDataFailure("The sprite bank index %s is too short (%u bytes).", kIndexName, *size);
        MemFree(idx);
        return nullptr;
    }
    return idx;
}

static void LoadCommonInto(const uint8_t* idx, uint32_t idxSize)
{
    uint32_t P = PLACEHOLDER_BYTES, Q = PALETTE_BYTES;
    for (int n = 0; n < BANK_COMMON; n++) BankLoad(n, idx, idxSize, &P, &Q);
    PixHalfTable(gSpritePalettes, gSpriteHalfPalettes, sCommonPalette);
    SpriteZeroInit();
}

void LoadCommonBanks()
{
    uint32_t idxSize = 0;
    uint8_t* idx = LoadIndex(&idxSize);
    if (!idx) return;   // said already; the start-up ends after its list
    uint64_t pix = PLACEHOLDER_BYTES, pal = PALETTE_BYTES;
    BankIndexEntry e;
    for (int n = 0; n < BANK_COMMON; n++)
        if (IndexEntry(idx, idxSize, n, &e) == 0) { pix += e.pixelBytes; pal += e.paletteBytes; }
    // A planet loads its terrain bank from 50..56; the tactical banks (100 on) come behind
    // the common part too. The pools hold whichever is larger.
    uint64_t planetPix = 0, planetPal = 0, tacPix = 0, tacPal = 0;
    for (int n = BANK_COMMON; n <= 56; n++)
        if (IndexEntry(idx, idxSize, n, &e) == 0) { planetPix += e.pixelBytes; planetPal += e.paletteBytes; }
    for (int n = BANK_COUNT; uint64_t(n) * 12 + 12 <= idxSize; n++)
        if (IndexEntry(idx, idxSize, n, &e) == 0) { tacPix += e.pixelBytes; tacPal += e.paletteBytes; }
    if (tacPix > planetPix) planetPix = tacPix;
    if (tacPal > planetPal) planetPal = tacPal;
    // The limit also keeps the 64-bit sums small enough for the uint32_t casts and additions
    // below.
    if (pix + planetPix > 0x40000000 || pal + planetPal > 0x40000000)
        AppFatal("The sprite bank index %s asks for more than 1 GB of sprites.", kIndexName);
    sCommonPixel = uint32_t(pix);
    sCommonPalette = uint32_t(pal);
    sPlanetPixel = uint32_t(planetPix);
    sPlanetPalette = uint32_t(planetPal);
    SpritePoolsAlloc(sCommonPixel + sPlanetPixel, sCommonPalette + sPlanetPalette);
    LoadCommonInto(idx, idxSize);
    MemFree(idx);
}

void ReloadCommonBanks()
{
    if (!gSpritePixels) { LoadCommonBanks(); return; }
    uint32_t idxSize = 0;
    uint8_t* idx = LoadIndex(&idxSize);
    LoadCommonInto(idx, idxSize);
    MemFree(idx);
}

void LoadPlanetBanks(const uint8_t* flags)
{
    if (!gSpritePixels) return;
    uint32_t idxSize = 0;
    uint8_t* idx = LoadIndex(&idxSize);
    // The start comes from the index totals, not from where the common load ended, so a skipped
    // common bank merely leaves a gap. Each call writes from this same place, over the banks of
    // the planet before.
    uint32_t P = sCommonPixel, Q = sCommonPalette;
    for (int n = BANK_COMMON; flags && n < BANK_COUNT; n++) {
        if (!flags[n]) continue;
        if (n > 56) { fprintf(stderr, "sprite bank %d flagged by the planet has no numbers; ignored\n", n); continue; }
        // Banks 50..56 share their first number, so when two are flagged the later one rewrites
        // the numbers from 20100 up.
        BankLoad(n, idx, idxSize, &P, &Q);
    }
    MemFree(idx);
    // Only the palettes just loaded are converted, so nothing is converted twice.
    uint32_t at = sCommonPalette / 2;
    PixHalfTable(gSpritePalettes + at, gSpriteHalfPalettes + at, (Q - sCommonPalette) & ~1u);
    SpriteZeroInit();
}

void RefreshSpriteBanks(const uint8_t* flags)
{
    // The common step comes first because it allocates the pools when there are none, and
    // LoadPlanetBanks returns at once without them.
    ReloadCommonBanks();
    LoadPlanetBanks(flags);
}

// The offset tables keep their old values; the lookups test the pool pointers first, so these are
// not used until SpritePoolsAlloc clears them.
void BankFreeAll()
{
    MemFree(gSpritePixels);
    MemFree(gSpritePalettes);
    MemFree(gSpriteHalfPalettes);
    gSpritePixels = nullptr;
    gSpritePalettes = gSpriteHalfPalettes = nullptr;
    gSpritePixelBytes = gSpritePaletteBytes = 0;
}

const uint8_t* SpriteData(int n)
{
    if (!gSpritePixels) { SpriteZeroInit(); return sNoPool; }
    if (n < 0 || n >= SPRITE_CAPACITY || gSpriteOffsets[n] >= gSpritePixelBytes) return gSpritePixels;
    return gSpritePixels + gSpriteOffsets[n];
}

// The full and half pools use the same offsets, so one lookup serves both. A number out of range,
// or one whose 512 bytes would pass the end of the pool, gets the palette at offset 0.
static const uint16_t* PaletteIn(const uint16_t* pool, int n)
{
    if (!pool) return sNoPalette;
    if (n < 0 || n >= SPRITE_CAPACITY || uint64_t(gSpritePaletteOffsets[n]) + PALETTE_BYTES > gSpritePaletteBytes)
        return pool;
    return pool + gSpritePaletteOffsets[n] / 2;
}

const uint16_t* SpritePalette(int n)     { return PaletteIn(gSpritePalettes, n); }
const uint16_t* SpriteHalfPalette(int n) { return PaletteIn(gSpriteHalfPalettes, n); }

// Switches to sNoPool under the same condition as SpriteData, so the pointer and its bound belong
// to the same block.
const uint8_t* SpritePoolEnd()
{
    return gSpritePixels ? gSpritePixels + gSpritePixelBytes : sNoPool + PLACEHOLDER_BYTES;
}
