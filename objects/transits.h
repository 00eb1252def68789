// Transits between planets: per side 9 usable records (1..9; record 0 is never used), each
// bound to a base, carrier hangar or pad that loads cargo, launches, flies, arrives and lands.
#pragma once
#include <cstdint>

enum {
    TRANSIT_RECORDS   = 10,
    TRANSIT_CARGO     = 50,
    TRANSIT_IN_FLIGHT = 200,
    TRANSIT_ARRIVED   = 201,
    TRANSIT_LOADING   = 202,
    TRANSIT_TAKE_OFF  = 203,
    TRANSIT_LANDING   = 204,
    TRANSIT_RESOURCE_KINDS = 10,
    CARGO_TYPE_MASK   = 0x0FFF,      // the unit type; the control group sits in bits 12-15
};

#pragma pack(push, 1)
struct TransitCargo {
    uint16_t typeGroup;              // type in bits 0-11, control group in bits 12-15; 0 free
    double   hitPoints;
    int32_t  score;
};
static_assert(sizeof(TransitCargo) == 14);

struct TransitRecord {
    uint16_t building;               // slot of the bound building
    uint16_t carrierType;            // building type while loading, carrier unit type after; 0 free
    uint16_t buildingClass;
    uint16_t state;                  // 200 flight, 201 arrived, 202 loading, 203 take-off, 204 landing
    uint16_t location;               // planet; 0 between planets after a redirection
    uint16_t destination;
    double   remaining;
    double   duration;
    int32_t  resources[TRANSIT_RESOURCE_KINDS];
    int32_t  people;
    int32_t  arrivalClaimed;
    int32_t  carrierSlot;
    TransitCargo cargo[TRANSIT_CARGO];
    int32_t  spaceX;                 // strategic-map point of a transit redirected in flight
    int32_t  spaceY;
    uint8_t  reserved[8];
};
static_assert(sizeof(TransitRecord) == 796);
#pragma pack(pop)

extern TransitRecord gTransits[8][TRANSIT_RECORDS];

// Checks a table of 8 x 10 records as read from a file: 0 good, else 1 and why.
int TransitTableCheck(const TransitRecord (*table)[TRANSIT_RECORDS], const char** why);
