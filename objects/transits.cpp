// Transit records and their operations.
#include "objects/transits.h"

#include <cmath>

#include "defs/planets.h"

TransitRecord gTransits[8][TRANSIT_RECORDS];

int TransitTableCheck(const TransitRecord (*table)[TRANSIT_RECORDS], const char** why) {
    for (int s = 0; s < 8; s++)
        for (int i = 0; i < TRANSIT_RECORDS; i++) {
            TransitRecord t = table[s][i];
            if (t.state != 0 && (t.state < TRANSIT_IN_FLIGHT || t.state > TRANSIT_LANDING)) { *why = "transit in an unknown state"; return 1; }
            if (t.location >= MAX_PLANETS || t.destination >= MAX_PLANETS) { *why = "transit planet out of range"; return 1; }
            if (t.building >= 100) { *why = "transit building slot out of range"; return 1; }
            if (t.carrierSlot < 0 || t.carrierSlot >= 100) { *why = "transit carrier slot out of range"; return 1; }
            if (t.carrierType >= 100 || t.buildingClass >= 100) { *why = "transit carrier type out of range"; return 1; }
            if (!std::isfinite(t.remaining) || !std::isfinite(t.duration)) { *why = "transit flight time not finite"; return 1; }
            if (t.arrivalClaimed != 0 && t.arrivalClaimed != 1) { *why = "transit arrival claim not 0 or 1"; return 1; }
            for (int k = 0; k < TRANSIT_RESOURCE_KINDS; k++)
                if (t.resources[k] < 0) { *why = "transit resource amount negative"; return 1; }
            if (t.people < 0) { *why = "transit people negative"; return 1; }
            for (int c = 0; c < TRANSIT_CARGO; c++) {
                TransitCargo e = t.cargo[c];
                if ((e.typeGroup & CARGO_TYPE_MASK) >= 100) { *why = "cargo unit type out of range"; return 1; }
                if (!std::isfinite(e.hitPoints)) { *why = "cargo hit points not finite"; return 1; }
            }
        }
    return 0;
}
