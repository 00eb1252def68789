// Travelling between planets: the planet left goes to its state file, the planet travelled
// to is read back (or built on its first visit) and its clock caught up in steps the travel
// screen runs. And the assault force handed to the tactical mode and the result applied.
#pragma once
#include <cstdint>

enum {
    TRANSFER_SLOTS        = 64,
    CATCH_UP_STEPS        = 100,
    ASSAULT_RANGE         = 15,        // cells from the building's centre, exclusive
};
// A carrier still landing when the player travels may hold the switch this long in game time.
constexpr double kSwitchArrivalLimit = 120.0;
constexpr double kCatchUpLimit = 300.0;

#pragma pack(push, 1)
struct TransferSlot {
    int32_t unitType;
    int32_t strength;        // percent 1..100; the tactical mode writes 0 for a fallen soldier
    int32_t unitSlot;        // 0 = free entry
    int32_t special;
};
#pragma pack(pop)
static_assert(sizeof(TransferSlot) == 16);

extern TransferSlot gTransferSlots[TRANSFER_SLOTS];
extern int32_t gAssaultAttacker, gAssaultDefender, gAssaultBuilding, gAssaultBuildingStrength;

// The number of catch-up steps (0..100), or -1 when the planet could not be entered; the
// game then stays on the planet it was leaving.
int  SwitchPlanet(int32_t planet);
// Runs the game while the local side's carrier waits to land on the current planet, at most
// kSwitchArrivalLimit seconds of game time; 1 when the arrival was done.
int  SwitchPlanetWaitArrival();
int  CatchUpPlanetTime();
void TravelGameTick();
void EnterPlanet();
int  CollectTransferUnits(int32_t attacker, int32_t defender, int32_t building);
void ApplyTransferLosses();
// The world half of the assault's end: the planet read back, the losses applied. 1, or 0
// when the planet's state file could not be read.
int  AssaultFinishWorld();
