// Game text table: every text shown in play is a number into it.
// 73..76 name resource kinds 1..4, 168 the network-game map, 600..805 are menu texts.
#pragma once
#include <cstdint>

enum { GAME_TEXT_COUNT = 806, TEXT_POOL_CELLS = 150000, RESOURCE_KINDS = 10 };

extern const char16_t* gTextTable[GAME_TEXT_COUNT];
extern const char16_t* gResourceNames[RESOURCE_KINDS];

void    ResetGameTexts();
// Adds a text under its number; numbers outside the table are ignored. Returns the pool
// position reached.
int32_t TextPoolAdd(int32_t number, const char16_t* text);
// Game text n, or the empty text for a number outside the table.
const char16_t* GameText(int32_t n);
