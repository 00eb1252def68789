// Sprite banks: 100 banks of run-length sprites in shared pools, named by global number.
#pragma once
#include <cstdint>

enum { BANK_COUNT = 100, BANK_COMMON = 50, SPRITE_CAPACITY = 22000, SPRITE_POINTS = 6 };

#pragma pack(push, 1)
struct BankIndexEntry {
    uint32_t offsetBytes;    // 4 x sprite count
    uint32_t pixelBytes;
    uint32_t paletteBytes;
};
struct SpritePoint { int16_t x, y; };
#pragma pack(pop)
static_assert(sizeof(BankIndexEntry) == 12);
static_assert(sizeof(SpritePoint) == 4);

extern int32_t     gBankFirstSprite[BANK_COUNT];
extern uint32_t    gSpriteOffsets[SPRITE_CAPACITY];
extern uint32_t    gSpritePaletteOffsets[SPRITE_CAPACITY];
extern SpritePoint gSpritePoints[SPRITE_CAPACITY][SPRITE_POINTS];
// Pools: run-length data, palettes (256 colours each) and their half-brightness copies.
extern uint8_t*  gSpritePixels;
extern uint16_t* gSpritePalettes;
extern uint16_t* gSpriteHalfPalettes;
extern uint32_t  gSpritePixelBytes, gSpritePaletteBytes;   // pool sizes

void BankFirstSpriteDefaults();
void LoadCommonBanks();
// flags: the planet's bankFlags (100 bytes); only banks 50..56 have a number range, the
// others are ignored.
void LoadPlanetBanks(const uint8_t* flags);
void ReloadCommonBanks();
void RefreshSpriteBanks(const uint8_t* flags);
void BankFreeAll();
// Pools of the given sizes, zeroed, with the empty sprite 0 (frees any earlier pools).
void SpritePoolsAlloc(uint32_t pixelBytes, uint32_t paletteBytes);
// One bank file for bank n at pool offsets *P, *Q (advanced); null on success, else why it
// was refused (nothing is changed then).
const char* BankParse(int n, const uint8_t* file, uint32_t size, const BankIndexEntry* e,
                      uint32_t* P, uint32_t* Q);

// Sprite n, or the empty placeholder when n is out of range or not loaded.
const uint8_t*  SpriteData(int n);
const uint16_t* SpritePalette(int n);
const uint16_t* SpriteHalfPalette(int n);
const uint8_t*  SpritePoolEnd();   // bound for the blitter
