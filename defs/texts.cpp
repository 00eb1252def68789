// Game text table and its pool.
#include "defs/defs_local.h"

const char16_t* gTextTable[GAME_TEXT_COUNT];
const char16_t* gResourceNames[RESOURCE_KINDS];

static const char16_t kEmptyText[1] = {0};
static char16_t gTextPool[TEXT_POOL_CELLS];
static int32_t  gTextPoolFill;   // next free cell; only grows

void ResetGameTexts() {
    for (int i = 0; i < GAME_TEXT_COUNT; i++) gTextTable[i] = kEmptyText;
    for (int i = 0; i < RESOURCE_KINDS; i++) gResourceNames[i] = kEmptyText;
}

int32_t TextPoolAdd(int32_t number, const char16_t* text) {
    if (number < 0 || number >= GAME_TEXT_COUNT) return gTextPoolFill;
    gTextTable[number] = &gTextPool[gTextPoolFill];
    while (gTextPoolFill <= TEXT_POOL_CELLS - 1 && text && *text) gTextPool[gTextPoolFill++] = *text++;
    if (gTextPoolFill <= TEXT_POOL_CELLS - 1) {
        gTextPool[gTextPoolFill++] = 0;
    } else {
        // Full: the text is cut at the last cell, and every later text is empty there.
        gTextPoolFill = TEXT_POOL_CELLS - 1;
        gTextPool[gTextPoolFill] = 0;
    }
    return gTextPoolFill;
}

const char16_t* GameText(int32_t n) {
    if (n < 0 || n >= GAME_TEXT_COUNT || !gTextTable[n]) return kEmptyText;
    return gTextTable[n];
}

void DefsClearTexts() {
    gTextPoolFill = 0;
    ResetGameTexts();
}
