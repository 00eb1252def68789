// Research states per side and node, the effects of each node kind, and the upgrades that
// change the per-side values of unit types and weapons.
#pragma once
#include <cstdint>

#include "defs/research.h"

#pragma pack(push, 1)
struct ResearchState {
    uint8_t available;
    uint8_t done;
    uint8_t retired;
};
static_assert(sizeof(ResearchState) == 3);
#pragma pack(pop)

extern ResearchState gResearchStates[8][MAX_RESEARCH_NODES];

// The node is available for the side (node 0 and nodes out of range count as available: no
// research stands in the way).
bool ResearchAvailable(int side, int node);
bool ResearchDone(int side, int node);
void ResearchStatesClear();
// The leading (planet-owned) nodes, below node 0's `enabled`, cleared for every side.
void ResearchClearPlanetNodes();
void ResearchMakeAvailable(int side, int node);
void ResearchMarkDone(int side, int node);
void ResearchClear(int side, int node);
void ResearchRetire(int side, int node);
void ResearchUpdateAvailable(int side);
void ResearchUnlockBuilding(int side, int buildingType);
void ResearchApplyUpgrade(int side, int upgrade);
// The planet of the current star system at which the count of planets available to the side
// reaches n + 1; -1 when the list ends first.
int  SystemNthAvailablePlanet(int side, int n);
// 1 when the side's table records are valid (a save or planet file check).
int  ResearchStatesCheck();
