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

void ResetTransitSlot(int32_t side, int32_t index);
void TransitResetAll();
int  TransitOpen(int32_t side, int32_t building);          // record, 0 already bound, -1 all used
void TransitRelease(int32_t side, int32_t building);
int  TransitLoadResource(int32_t side, int32_t building, int32_t kind, int32_t amount);
int  TransitUnloadResource(int32_t side, int32_t building, int32_t kind, int32_t amount);   // -1 all
int  TransitLoadPeople(int32_t side, int32_t building, int32_t amount);     // the number moved
int  TransitUnloadPeople(int32_t side, int32_t building, int32_t amount);   // -1 all
int  TransitCargoAdd(int32_t side, int32_t building, int32_t unit);
int  TransitCargoUnload(int32_t side, int32_t building, int32_t entry);
void TransitUnloadAll(int32_t side, int32_t building);
int  TransitUnloadCargo(int32_t side, int32_t building);
int  TransitLoadDocked(int32_t side, int32_t building, int32_t destination);
int  TransitLaunch(int32_t side, int32_t building, int32_t destination);   // 1 launched, -1 refused
void TransitTick(int32_t side, int32_t index, double dt);
// The transit passes of a side's step: one TransitTick of 1.0 per whole second of its clock.
void TransitClockStep(int32_t side);
void TransitPlaceArrivals();
int  TransitLandCarrier(int32_t side, int32_t index, int32_t x, int32_t y, int32_t dock);
int  TransitPlaceCarrierLocal(int32_t side, int32_t index);
int  TransitClaimArrival(int32_t side, int32_t planet, int32_t index);
void TransitArrivalRelease(int32_t side, int32_t planet);
int  TransitMoveOffDock(int32_t side, int32_t building, int32_t record);
void TransitDiscardDocked(int32_t side, int32_t unit);
int  TransitEmptyState(int32_t side, int32_t building);
int  FindCarrierDockExit(int32_t side, int32_t* x, int32_t* y, int32_t* dock);
int  FindBaseCell(int32_t side, int32_t* x, int32_t* y);
void TransitNoOp(int32_t side, int32_t index);

// Queries for the strategic screens and the panel.
int    TransitCargoResource(int32_t side, int32_t building, int32_t kind);
int    TransitCargoPeople(int32_t side, int32_t building);
int    TransitResourceCapacity(int32_t side, int32_t building, int32_t kind);
int    TransitPeopleCapacity(int32_t side, int32_t building);
double TransitTravelFactor(int32_t from, int32_t to);
int    TransitNthUsed(int32_t side, int32_t n);
double TransitFlightProgress(int32_t side, int32_t index);
int    SystemPlanetBounds(int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY);
int    PlanetUnitExcess(int32_t side, int32_t index, int32_t planet);
int    TransitMapPosition(int32_t side, int32_t index, int32_t destination);
