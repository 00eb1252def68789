// The mode change of an assault: the force handed to the tactical mode and back. The world's
// half (the force, the losses) is world/planetswitch.h.
#pragma once
#include <cstdint>

// 1 when the tactical mode was entered; 0 when no unit qualifies, the planet could not be
// saved, or the game is a network game (which has no assault).
int AssaultStart(int32_t attacker, int32_t defender, int32_t building);
// 1 back on the planet with the losses applied; 0 when its state file could not be read: the
// tactical mode has used the map grids, so the game ends in the main menu with a message.
int AssaultFinish();
// Sets the view's assault order and the mode's finish and refusal hooks to the above.
void AssaultInstallHooks();
