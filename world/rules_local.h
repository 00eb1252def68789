// The economy's, combat's and the transits' headers the rules read, in one place.
#pragma once
#include <cstdint>

#include "objects/buildings.h"
#include "objects/research.h"
#include "objects/transits.h"
#include "objects/weapons.h"

typedef ResearchState RulesResearchState;
typedef TransitRecord RulesTransit;
