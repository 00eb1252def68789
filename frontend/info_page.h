// The encyclopaedia page over the running game (game state 4): the object's name, its
// statistics built from the definitions, then its section of "INFO\Info.Txt", in pages of rich
// text turned with previous and next.
#pragma once
#include <cstdint>
#include "frontend/frontend.h"

enum { RICH_PAGE_W = 428, RICH_PAGE_H = 86, INFO_PAGES_MAX = 64 };

// Lays out one page of rich text from pos; draws it at (x, y) when draw. Returns the position
// where the next page starts (n at the end of the text).
uint32_t RichTextPage(const char16_t* text, uint32_t n, uint32_t pos, int x, int y, bool draw);
// The page starts of the whole text; returns the page count (at least 1).
int RichTextLayout(const char16_t* text, uint32_t n, uint32_t* starts, int max);

// The statistics part of the page for (index, kind: 0 unit type, 1 building type, 2 project),
// ended by a page break, then the section body. The caller frees the text (MemFree).
char16_t* RichTextStatsPage(int index, int kind, const char16_t* body, uint32_t bodyLength, uint32_t* length);

// The panel's door: 1 opened; 0 when the section is missing (an error box says so).
int InfoScreenOpen(int32_t index, int32_t kind);
int InfoPageNext();
int InfoPagePrevious();
extern int32_t gInfoPage, gInfoPageCount;
