// Calls and tables of the combat and transit code that the rules use, declared here
// as their Parts give them until their owners' headers are on main; the empty stand-ins are at
// the end of world/rules.cpp.
#pragma once
#include <cstdint>

#include "objects/buildings.h"
#include "objects/research.h"

typedef ResearchState RulesResearchState;

#pragma pack(push, 1)
struct RulesTransit {
    uint16_t building, carrierType, buildingClass, state, location, destination;
    uint8_t  rest[784];
};
#pragma pack(pop)
static_assert(sizeof(RulesTransit) == 796);
extern RulesTransit gTransits[8][10];

void DamageUnit(int32_t side, int32_t slot, double damage, uint16_t ownerWord, int32_t ownerSlot);
void DamageBuilding(int32_t side, int32_t slot, double damage, uint16_t ownerWord, int32_t ownerSlot);
