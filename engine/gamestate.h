// The program's state word: which frame function the shell (app/) dispatches on the next paint.
// It lives down here because the music and the film player read it and the presentation layers
// switch it; the dispatch itself is app/'s.
#pragma once
#include <cstdint>

// Game states, dispatched once per paint.
enum : uint8_t {
    GS_CLOSING  = 0,
    GS_LOADING  = 1,
    GS_GAME     = 2,
    GS_MENU     = 3,
    GS_INFO     = 4,
    GS_UNUSED5  = 5,
    GS_TACTICAL = 6,
    GS_VIDEO    = 7,
    GS_NETWAIT  = 8,
};

extern uint8_t gGameState;
