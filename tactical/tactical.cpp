// The tactical assault mode's entry points. The mode itself is not built yet: entering it
// leaves the assault undecided and returns to the game, with the transfer entries unchanged.
#include "tactical/tactical.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/tiles.h"
#include <cstring>

enum { TAC_MAX_TILES = 64 };
static uint8_t sTacDirty[TAC_MAX_TILES][TAC_MAX_TILES];

void TacFrame() { gGameState = GS_GAME; }

void TacMarkAllDirty() {
    int n = gTileRows;
    if (n < 0) n = 0;
    if (n > TAC_MAX_TILES) n = TAC_MAX_TILES;
    for (int r = 0; r < n; r++) memset(sTacDirty[r], 2, size_t(n));
}

void TacEnter() { gGameState = GS_GAME; }
void TacTablesInit() {}
void TacLeave() {}
