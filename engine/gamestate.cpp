/*
 * Defines the state byte, which starts as 0, GS_CLOSING.
 */
#include "engine/gamestate.h"

uint8_t gGameState;
