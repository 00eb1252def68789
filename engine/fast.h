// Fast fills and copies, byte-grid helpers and the random streams.
#pragma once
#include <cstdint>

// ---- 16-bit pixel runs ----
void PixFill16(uint16_t* pixels, int count, uint16_t value);
void PixCopy16(uint16_t* target, const uint16_t* source, int count);

// ---- Byte grids ----
// Rows of 256 bytes, cell (a, b) at a * 256 + b. A and B are powers of two up to 256;
// coordinates wrap by masking with A - 1 and B - 1. Bit 0x40 is a temporary mark, bit
// 0x20 marks cells changed during one pass, the low five bits are a level.
void GridFillBelow(uint8_t* grid, int A, int B, int level, int value);
void GridMarkBorders(uint8_t* grid, int A, int B, int v, int w);   // 4-neighbour rings
void GridStampShape(uint8_t* grid, int A, int B, const uint8_t* mask, int maskRows,
                    int maskCols, int a0, int b0, int value);
int  GridShapeMatches(const uint8_t* grid, int A, int B, const uint8_t* mask, int maskRows,
                      int maskCols, int a0, int b0, int value);
int  GridShapeFree(const uint8_t* grid, int A, int B, const uint8_t* mask, int maskRows,
                   int maskCols, int a0, int b0);
int  GridShapeAllowed(const uint8_t* grid, int A, int B, const uint8_t* mask, int maskRows,
                      int maskCols, int a0, int b0);
void GridClearMarks(uint8_t* grid, int A, int B);

// ---- Random streams ----
// 16 streams of one 16-bit seed each. Stream 0 is the simulation's and must be drawn in
// the same order on every peer; stream 1 serves sounds and visual choices; the computer
// player draws from stream 2.
enum { RAND_STREAMS = 16 };
extern uint16_t gRandomSeeds[RAND_STREAMS];

int    RandNext(int stream);                  // the new seed, 0..65535
void   RandSetSeed(int stream, int seed);     // keeps the low 16 bits
int    RandRange(int stream, int a, int b);   // a .. b, b only when the new seed is 0xFFFF
double RandUnit(int stream);                  // 0.0 .. 1.0 inclusive

// 0 .. n - 1 (n <= 0 gives 0): the one value n of RandRange is folded onto n - 1 so that
// a table of n entries is never read past its end. The same on every peer.
int  RandomGame(int n);
int  RandomOther(int n);
void RandomSeed(int seed);
void RandomSeedOther(int seed);
