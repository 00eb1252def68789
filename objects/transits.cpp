// Transit records and their operations.
#include "objects/transits.h"

#include <cmath>
#include <cstring>

#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/units.h"
#include "objects/create.h"
#include "objects/economy.h"
#include "objects/tables.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/movetab.h"
#include "world/outbox.h"
#include "world/session.h"

// Record 0 of a side is not handed out, because a transit of 0 in a building means none.
// carrierType 0 marks a free record. TransitOpen starts a record as loading, TransitTick turns a
// flight into an arrival, and TransitLandCarrier an arrival into a landing.
TransitRecord gTransits[8][TRANSIT_RECORDS];

// Returns 1 at the first bad value, with the reason in why, which must not be null; 0 means the
// whole table passed. Free records and record 0 are checked too. The limits matter because later
// code uses these values as indexes: TransitMapPosition reads gPlanets[t.location] without a test
// of its own.
int TransitTableCheck(const TransitRecord (*table)[TRANSIT_RECORDS], const char** why) {
    for (int s = 0; s < 8; s++)
        for (int i = 0; i < TRANSIT_RECORDS; i++) {
            TransitRecord t = table[s][i];
            if (t.state != 0 && (t.state < TRANSIT_IN_FLIGHT || t.state > TRANSIT_LANDING)) { *why = "transit in an unknown state"; return 1; }
            if (t.location >= MAX_PLANETS || t.destination >= MAX_PLANETS) { *why = "transit planet out of range"; return 1; }
            if (t.building >= 100) { *why = "transit building slot out of range"; return 1; }
            if (t.carrierSlot < 0 || t.carrierSlot >= 100) { *why = "transit carrier slot out of range"; return 1; }
            if (t.carrierType >= 100 || t.buildingClass >= 100) { *why = "transit carrier type out of range"; return 1; }
            // An infinite remaining time would never run down, and NaN would count as arrived at
            // the first tick.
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

// ---- Operations ----
// The building type gives the carrier's values: capacityCopy the resources it carries per kind,
// transitValue the people, cargo the flight cost, velocity the flight factor, equivalentUnit the
// carrier unit type, slotBase the landing row, ability the interplanetary flag of a pad.

int  CanLaunchTransit(int32_t side, int32_t building, int32_t destination);
void UnitDelete(int32_t side, int32_t slot);
void DockSlotRemoveUnit(int32_t side, int32_t unit, int32_t dock);
void DockUnitLeave(int32_t side, int32_t unit);
int  UnitCmdEnterDockUngrouped(int32_t side, int32_t unit, int32_t dock);
int  AddMapEffect(int32_t x, int32_t y, int32_t frame, double start, int32_t layer);
void CellStepBack(int32_t x, int32_t y, int32_t row, int32_t* outX, int32_t* outY);

static bool RecordOk(int side, int index) { return side >= 0 && side < 8 && index >= 1 && index < TRANSIT_RECORDS; }

// A free slot gives null just like a bad side or number. Hit points are not looked at, so a
// destroyed building is still found until its type is cleared.
static Building* BuildingAt(int side, int building) {
    if (!SideValid(side) || !SlotValid(building) || gBuildings[side][building].type == 0) return nullptr;
    return &gBuildings[side][building];
}

static const BuildingType* BuildingTypeAt(int side, int building) {
    Building* b = BuildingAt(side, building);
    return b && b->type < MAX_BUILDING_TYPES ? &gBuildingTypes[b->type] : nullptr;
}

// 0 stands for a missing building and matches none of the classes tested below.
static int ClassOf(int side, int building) {
    const BuildingType* t = BuildingTypeAt(side, building);
    return t ? t->typeClass : 0;
}

// The record bound to a building, or null.
static TransitRecord* RecordOf(int side, int building) {
    Building* b = BuildingAt(side, building);
    if (!b || b->transit == 0 || b->transit >= TRANSIT_RECORDS) return nullptr;
    return &gTransits[side][b->transit];
}

static int UnitClassOf(int unitType) {
    return unitType > 0 && unitType < MAX_UNIT_TYPES ? gUnitTypes[unitType].typeClass : 0;
}


// Leaves the record free: the memset clears carrierType, which is what TransitOpen looks at. It
// does not touch the building or unit that still names the record; the caller has to unbind it.
void ResetTransitSlot(int32_t side, int32_t index) {
    if (!RecordOk(side, index)) return;
    TransitRecord& t = gTransits[side][index];
    // The flight time and the strategic point stay: the screens read them while a record
    // is being reused.
    double duration = t.duration;
    int32_t sx = t.spaceX, sy = t.spaceY;
    TransitCargo cargo[TRANSIT_CARGO];
    memcpy(cargo, t.cargo, sizeof cargo);
    memset(&t, 0, sizeof t);
    t.duration = duration;
    t.spaceX = sx;
    t.spaceY = sy;
    // Only hit points and score come back. typeGroup stays 0, and that is what marks a cargo entry
    // as empty.
    for (int c = 0; c < TRANSIT_CARGO; c++) {
        t.cargo[c].hitPoints = cargo[c].hitPoints;
        t.cargo[c].score = cargo[c].score;
    }
}

// Both are cleared together because pendingArrival holds record numbers: a claim left behind would
// block TransitClaimArrival for its planet.
void TransitResetAll() {
    for (int s = 0; s < 8; s++) memset(gPlayers[s].pendingArrival, 0, sizeof gPlayers[s].pendingArrival);
    memset(gTransits, 0, sizeof gTransits);
}

// Returns the new record's number, 0 when the building already has one, and -1 when there is no
// building or no free record.
int TransitOpen(int32_t side, int32_t building) {
    Building* b = BuildingAt(side, building);
    if (!b) return -1;
    if (b->transit) return 0;
    for (int i = 1; i < TRANSIT_RECORDS; i++) {
        TransitRecord& t = gTransits[side][i];
        if (t.carrierType) continue;
        ResetTransitSlot(side, i);
        t.building = uint16_t(building);
        // While the record belongs to a building this is a building type. TransitLaunch replaces
        // it with a unit type when a carrier leaves the dock, and UnitClassOf makes sense only
        // from then on.
        t.carrierType = b->type;
        t.buildingClass = uint16_t(ClassOf(side, building));
        t.location = uint16_t(gCurrentPlanet);
        t.state = TRANSIT_LOADING;
        b->transit = uint8_t(i);
        return i;
    }
    return -1;
}

// Unloading comes first, while b->transit still leads RecordOf to the record. TransitUnloadAll
// does not release by itself, unlike TransitUnloadResource and TransitUnloadPeople, so the two
// cannot call each other in a circle.
void TransitRelease(int32_t side, int32_t building) {
    Building* b = BuildingAt(side, building);
    if (!b || !b->transit || b->transit >= TRANSIT_RECORDS) return;
    TransitUnloadAll(side, building);
    int i = b->transit;
    ResetTransitSlot(side, i);
    gTransits[side][i].carrierType = 0;
    gTransits[side][i].buildingClass = 0;
    gTransits[side][i].building = 0;
    b->transit = 0;
    OutboxPanel(uint8_t(side), 7);
}

static int ResourceKindOk(int kind) { return kind >= 0 && kind < TRANSIT_RESOURCE_KINDS; }

// Loads the smallest of the room left, the stock and the amount asked for: with capacity 500, 420
// aboard, 300 in stock and 100 asked, 80 go in. Returns 1 even for such a partial load, and 0 when
// nothing moved.
int TransitLoadResource(int32_t side, int32_t building, int32_t kind, int32_t amount) {
    TransitRecord* t = RecordOf(side, building);
    const BuildingType* type = BuildingTypeAt(side, building);
    if (!t || !type || !ResourceKindOk(kind) || amount <= 0) return 0;
    int room = type->capacityCopy[kind] - t->resources[kind];
    int stock = gResourceStocks[side].amount[kind];
    int n = room < stock ? room : stock;
    if (amount < n) n = amount;
    if (n <= 0) return 0;
    PlayerResourceTake(side, kind, n);
    t->resources[kind] += n;
    return 1;
}

int TransitUnloadResource(int32_t side, int32_t building, int32_t kind, int32_t amount) {
    TransitRecord* t = RecordOf(side, building);
    if (!t || !ResourceKindOk(kind)) return 0;
    // A negative amount, or one above the load, means everything aboard.
    int n = amount < 0 || amount > t->resources[kind] ? t->resources[kind] : amount;
    if (n <= 0) return 0;
    // The record is reduced before the release check; otherwise TransitRelease would unload the
    // same goods a second time.
    t->resources[kind] -= n;
    PlayerResourceAdd(side, kind, n);
    if (TransitEmptyState(side, building) > 0) TransitRelease(side, building);
    return 1;
}

// Limited by room, free people and the amount asked for, like the resources, but it returns the
// number taken aboard instead of 1.
int TransitLoadPeople(int32_t side, int32_t building, int32_t amount) {
    TransitRecord* t = RecordOf(side, building);
    const BuildingType* type = BuildingTypeAt(side, building);
    if (!t || !type || amount <= 0) return 0;
    int room = type->transitValue - t->people;
    int freePeople = gPopulation[side].free;
    int n = room < freePeople ? room : freePeople;
    if (amount < n) n = amount;
    if (n <= 0) return 0;
    PopulationRemove(side, n);
    t->people += n;
    return n;
}

// Returns 1, not the number unloaded. When this empties the carrier the record may be released at
// the end, so it must not be used after the call.
int TransitUnloadPeople(int32_t side, int32_t building, int32_t amount) {
    TransitRecord* t = RecordOf(side, building);
    if (!t) return 0;
    int n = amount < 0 || amount > t->people ? t->people : amount;
    if (n <= 0) return 0;
    PopulationAdd(side, n);
    t->people -= n;
    if (TransitEmptyState(side, building) > 0) TransitRelease(side, building);
    return 1;
}

// Moves a docked unit into the first empty cargo entry and deletes it from the table. A return of
// 0 is no sign of refusal: it is also the result for a squad type, or for a unit type whose human
// value is 0.
int TransitCargoAdd(int32_t side, int32_t building, int32_t unit) {
    TransitRecord* t = RecordOf(side, building);
    if (!t || !SideValid(side) || !SlotValid(unit)) return 0;
    Unit& u = gUnits[side][unit];
    if (u.type == 0 || !IsDockedState(u.state)) return 0;
    int entry = -1;
    for (int c = 0; c < TRANSIT_CARGO && entry < 0; c++) if (t->cargo[c].typeGroup == 0) entry = c;
    if (entry < 0) return 0;
    // The group byte is the local view's: carried along, never decided on here.
    TransitCargo& e = t->cargo[entry];
    // Type in the low bits, group in the top four: type 37 in group 3 becomes 0x3025.
    e.typeGroup = uint16_t((u.type & CARGO_TYPE_MASK) | (u.group & 0x0F) << 12);
    e.hitPoints = u.hitPoints;
    e.score = u.score;
    // The type is kept and the dock left before UnitDelete, since the slot cannot be relied on to
    // hold either afterwards.
    int type = u.type;
    DockSlotRemoveUnit(side, unit, u.dock);
    UnitDelete(side, unit);
    u.stepTime += 20.0;
    return gUnitTypes[type].squadSize == 0 ? gUnitTypes[type].human : 0;
}

// Returns 1 only when the unit could not be put out; its entry then stays filled for a later try.
// 0 means it was unloaded or there was nothing to unload.
int TransitCargoUnload(int32_t side, int32_t building, int32_t entry) {
    TransitRecord* t = RecordOf(side, building);
    Building* b = BuildingAt(side, building);
    if (!t || !b || entry < 0 || entry >= TRANSIT_CARGO || t->cargo[entry].typeGroup == 0) return 0;
    TransitCargo& e = t->cargo[entry];
    int type = e.typeGroup & CARGO_TYPE_MASK;
    int group = e.typeGroup >> 12;
    // Counted before the unit is made and taken back on failure, so a failed try leaves the header
    // as it was.
    UnitHeaderLimitCount(side)++;
    int slot = ProduceGroundUnit(type, side, b->subSlot);
    if (!slot) {
        UnitHeaderLimitCount(side)--;
        return 1;
    }
    // The counters keep equal to a recount: the loading took the unit off them.
    PlayerUnitCountAdd(uint16_t(side), type);
    Unit& u = gUnits[side][slot];
    u.hitPoints = e.hitPoints;
    u.score = e.score;
    u.group = uint8_t(group);
    // The entry is emptied only now, after its hit points, score and group have been handed to the
    // new unit.
    e.typeGroup = 0;
    if (group) OutboxPost(OUT_GROUP_RETURN, uint8_t(side), slot, -1, -1, group);
    OutboxPanel(uint8_t(side), 7);
    OutboxPanel(uint8_t(side), 14);
    OutboxPanel(uint8_t(side), 6);
    return 0;
}

// Empties the record but leaves it bound to the building; TransitRelease does the unbinding. Units
// that find no place stay in their entries.
void TransitUnloadAll(int32_t side, int32_t building) {
    TransitRecord* t = RecordOf(side, building);
    if (!t) return;
    // Kind 0 is passed over, as it is in TransitEmptyState.
    for (int k = 1; k < TRANSIT_RESOURCE_KINDS; k++) {
        int n = t->resources[k];
        if (n > 0) { t->resources[k] = 0; PlayerResourceAdd(side, k, n); }
    }
    if (t->people > 0) { PopulationAdd(side, t->people); t->people = 0; }
    for (int c = 0; c < TRANSIT_CARGO; c++) TransitCargoUnload(side, building, c);
}

// Refused unless the record is still loading. The 1 means that unloading was tried; entries whose
// unit found no place stay filled.
int TransitUnloadCargo(int32_t side, int32_t building) {
    TransitRecord* t = RecordOf(side, building);
    if (!t || t->state != TRANSIT_LOADING) return 0;
    for (int c = 0; c < TRANSIT_CARGO; c++) TransitCargoUnload(side, building, c);
    TransitNoOp(side, 0);
    return 1;
}

// Loads the units at rest in this building's dock, then launches. Units beyond the free cargo
// entries stay docked. The 1 says that the building exists; the result of TransitLaunch is not
// passed on.
int TransitLoadDocked(int32_t side, int32_t building, int32_t destination) {
    Building* b = BuildingAt(side, building);
    if (!b) return 0;
    // A copy of the dock's list: a refused unit stays where it is instead of being met again.
    int list[SIDE_SLOTS], n = 0;
    for (int i = 1; i < SIDE_SLOTS; i++) {
        const Unit& u = gUnits[side][i];
        // subSlot 0 means no dock and must not match, or the undocked units, whose dock is 0 too,
        // would be taken.
        if (u.type && u.dock == b->subSlot && b->subSlot && u.state == 31) list[n++] = i;
    }
    for (int k = 0; k < n; k++) TransitCargoAdd(side, building, list[k]);
    // The group bits stay for every destination: a group survives a transit (the ruling on
    // control groups); they are the local view's and no other peer decides on them.
    TransitLaunch(side, building, destination);
    return 1;
}

static double PlanetDistance(int from, int to) {
    if (from < 0 || from >= MAX_PLANETS || to < 0 || to >= MAX_PLANETS) return 0.0;
    return DistanceEuclid(gPlanets[from].coordX, gPlanets[from].coordY, gPlanets[to].coordX, gPlanets[to].coordY);
}

// Flight time is distance times the type's velocity times the travel factor, so a larger velocity
// means a longer flight: distance 200 at 0.5 takes 100 seconds. Returns 1 when accepted and -1
// when refused.
int TransitLaunch(int32_t side, int32_t building, int32_t destination) {
    TransitRecord* t = RecordOf(side, building);
    const BuildingType* type = BuildingTypeAt(side, building);
    Building* b = BuildingAt(side, building);
    if (!t || !type || destination < 0 || destination >= MAX_PLANETS) return -1;
    // Set before the cost check, and kept when it refuses.
    double flight = PlanetDistance(gCurrentPlanet, destination) * type->velocity *
                    TransitTravelFactor(gCurrentPlanet, destination);
    t->destination = uint16_t(destination);
    t->remaining = flight;
    t->duration = flight;
    if (CanLaunchTransit(side, building, destination) != 0) return -1;
    switch (type->typeClass) {
    // For these classes only the building's activity changes here; the record stays bound to the
    // building and keeps its state.
    case 6: case 13: case 26: case 33:
        b->activity = 125;
        return 1;
    // These classes send out a separate unit: it is made in the dock, moved off it, and the record
    // then passes from the building to that unit.
    case 12: case 32: {
        int record = b->transit;
        UnitHeaderLimitCount(side)++;
        int slot = ProduceSteppingUnit(type->equivalentUnit, side, b->subSlot);
        if (!slot) {
            // No carrier came out, so the side's arrival claim for this planet is given up, which
            // also lets a waiting carrier try to land.
            TransitArrivalRelease(side, gCurrentPlanet);
            UnitHeaderLimitCount(side)--;
            return -1;
        }
        // TransitMoveOffDock picks the first resting unit of the dock in slot order, so the record
        // must go to the unit it returns, not to the slot just produced.
        int out = TransitMoveOffDock(side, building, record);
        if (out) {
            Unit& u = gUnits[side][out];
            u.transit = uint8_t(record);
            // The building is free to open a new record while the carrier flies with this one.
            b->transit = 0;
            t->carrierType = u.type;
            t->buildingClass = type->typeClass;
        } else {
            TransitArrivalRelease(side, gCurrentPlanet);
        }
        return 1;
    }
    default:
        return 1;
    }
}

void TransitTick(int32_t side, int32_t index, double dt) {
    if (!RecordOk(side, index)) return;
    TransitRecord& t = gTransits[side][index];
    if (t.remaining > dt) {
        t.remaining -= dt;
        return;
    }
    bool here = t.destination == gCurrentPlanet;
    // The view turns it into text 29, with the planet's name in brackets when it is elsewhere.
    OutboxPost(OUT_TRANSIT_ARRIVED, uint8_t(side), index, -1, -1, t.destination, here ? 1 : 0);
    if (here) {
        int cls = UnitClassOf(t.carrierType);
        int race2 = gPlayers[side].race == 2;
        int32_t x = -1, y = -1, dock = 0;
        int effect;
        // Looks up the likely landing place for the view mark alone: a dock exit for classes 23
        // and 24, a base cell for the rest, -1, -1 when there is none. The landing itself searches
        // again.
        if (cls == 23 || cls == 24) {
            effect = race2 ? 32 : 14;
            if (!FindCarrierDockExit(side, &x, &y, &dock)) x = y = -1;
        } else {
            effect = race2 ? 29 : 11;
            if (!FindBaseCell(side, &x, &y)) x = y = -1;
        }
        if (gPlanetLive) OutboxSound(uint8_t(side), effect, -1, -1, 100);
        OutboxPost(OUT_VIEW_MARK, uint8_t(side), 0, x, y, 1);
    }
    t.remaining = 0;
    // State and location must be set before TransitPlaceArrivals, which picks records by these two
    // fields.
    t.state = TRANSIT_ARRIVED;
    t.location = t.destination;
    TransitPlaceArrivals();
}

void TransitClockStep(int32_t side) {
    if (!SideValid(side)) return;
    // The record is packed: its clock is reached through the record, never a double& of its own.
    PlayerRecord& p = gPlayers[side];
    // Lag beyond CLOCK_LAG_MAX is given up, which bounds the number of passes below.
    if (gGameTime - p.transitClock > CLOCK_LAG_MAX) p.transitClock = gGameTime - CLOCK_LAG_MAX;
    // Whole seconds only: a clock 2.6 seconds behind, if the cap allows it, makes two passes and
    // keeps 0.6 for later. A record that arrives in one pass is no longer in flight in the next.
    while (gGameTime - p.transitClock >= 1.0) {
        // One second of flight per pass, however far the clock is behind.
        for (int i = 1; i < TRANSIT_RECORDS; i++)
            if (gTransits[side][i].state == TRANSIT_IN_FLIGHT) TransitTick(side, i, 1.0);
        p.transitClock += 1.0;
    }
}

// Tries to land the carriers waiting at the current planet, for all sides. What cannot land stays
// arrived and is tried again at the next call, from another arrival or from TransitArrivalRelease.
// Carriers of other classes than the four named here are left waiting.
void TransitPlaceArrivals() {
    int planet = gCurrentPlanet;
    for (int s = 0; s < 8; s++)
        for (int i = 1; i < TRANSIT_RECORDS; i++) {
            TransitRecord& t = gTransits[s][i];
            if (t.state != TRANSIT_ARRIVED || t.location != planet) continue;
            int cls = UnitClassOf(t.carrierType);
            if (cls == 23 || cls == 24) {
                int32_t x, y, dock;
                // Dock first, claim second: the order of the && keeps a record from taking the
                // claim when there is no dock to land at.
                if (FindCarrierDockExit(s, &x, &y, &dock) && TransitClaimArrival(s, planet, i))
                    TransitLandCarrier(s, i, x, y, dock);
            } else if (cls == 19 || cls == 20) {
                int32_t x, y;
                // Without a base the side's start position on this planet is used. These classes
                // need no claim, so several can land in one call.
                if (!FindBaseCell(s, &x, &y) && planet >= 0 && planet < MAX_PLANETS) {
                    x = gPlayers[s].startX[planet];
                    y = gPlayers[s].startY[planet];
                }
                int slot = TransitLandCarrier(s, i, x, y, 0);
                // A planet being set up for its first visit: the landed unit is selected.
                if (slot && !gPlanetLive && gPlanetState[planet] == 0)
                    OutboxPost(OUT_GROUP_RETURN, uint8_t(s), slot, -1, -1, 0);
            }
        }
}

// Turns an arrived record into a flying unit and returns its slot, 0 when the record does not fit
// or no unit could be made. Dock 0 means a landing in the open.
int TransitLandCarrier(int32_t side, int32_t index, int32_t x, int32_t y, int32_t dock) {
    if (!RecordOk(side, index)) return 0;
    TransitRecord& t = gTransits[side][index];
    if (t.state != TRANSIT_ARRIVED || t.location != gCurrentPlanet || t.carrierType == 0) return 0;
    t.carrierSlot = 0;
    int slot = SpawnAirUnit(x, y, t.carrierType, side, 2);
    // With no unit to show, the carrier's explosion is played at the centre of the cell (x * 32 +
    // 16).
    if (!slot) {
        const UnitType& ut = gUnitTypes[t.carrierType < MAX_UNIT_TYPES ? t.carrierType : 0];
        if (gPlanetLive) OutboxSound(uint8_t(side), ut.exploSound, x, y);   // the drain sets the volume by the distance
        AddMapEffect(x * 32 + 16, y * 32 + 16, ut.exploAnim, gGameTime, 1);
        return 0;
    }
    Unit& u = gUnits[side][slot];
    const UnitType& ut = gUnitTypes[u.type];
    // The carrier appears 300 above its normal flying height, to come down from there.
    u.altitude = ut.airHeight + 300;
    u.order = 19;
    u.state = 48;
    u.transit = uint8_t(index);
    t.carrierSlot = slot;
    int cls = ut.typeClass;
    int planet = gCurrentPlanet;
    // The first carrier of class 19 or 20 on a planet where the side has neither a start unit nor
    // a presence is noted as its start unit; later ones leave that entry alone.
    if ((cls == 19 || cls == 20) && planet >= 0 && planet < MAX_PLANETS && gPlayers[side].startUnit[planet] == 0 &&
        gPlayers[side].presence[planet] == 0)
        gPlayers[side].startUnit[planet] = slot;
    // From here on TransitPlaceArrivals passes the record over, so it is not landed twice.
    t.state = TRANSIT_LANDING;
    if (dock) {
        int bslot = 0;
        for (int i = 1; i < SIDE_SLOTS && !bslot; i++)
            if (gBuildings[side][i].type && gBuildings[side][i].subSlot == dock) bslot = i;
        const BuildingType* bt = BuildingTypeAt(side, bslot);
        int row = bt ? bt->slotBase : 0;
        // Turns the carrier along the landing row at once, from the step table. A step outside the
        // table is read as the rest position, 31.
        if (row >= 0 && row < STEP_ROWS) {
            u.stepRow = uint8_t(row);
            int step = u.step >= 0 && u.step < STEP_SUBSTEPS ? u.step : UNIT_STEP_REST;
            u.facing = u.wantedFacing = gStepTable[row][step].facing;
        }
        u.dock = uint8_t(dock);
        UnitCmdEnterDockUngrouped(side, slot, dock);
    }
    return slot;
}

// Lands one given record at the base, or at the start position without one, and takes no arrival
// claim. FindBaseCell also fails for a bad side, hence the test before gPlayers is read.
int TransitPlaceCarrierLocal(int32_t side, int32_t index) {
    int32_t x, y;
    int planet = gCurrentPlanet;
    if (!FindBaseCell(side, &x, &y)) {
        if (planet < 0 || planet >= MAX_PLANETS || !SideValid(side)) return 0;
        x = gPlayers[side].startX[planet];
        y = gPlayers[side].startY[planet];
    }
    return TransitLandCarrier(side, index, x, y, 0);
}

// One arrival at a time for each side and planet. The claim is held at both ends, as the record
// number in pendingArrival and as the flag in the record; 0 can mean free because records start at
// 1. A second claim is refused even for the same record.
int TransitClaimArrival(int32_t side, int32_t planet, int32_t index) {
    if (!RecordOk(side, index) || planet < 0 || planet >= MAX_PLANETS) return 0;
    if (gPlayers[side].pendingArrival[planet] != 0) return 0;
    gPlayers[side].pendingArrival[planet] = index;
    gTransits[side][index].arrivalClaimed = 1;
    return 1;
}

void TransitArrivalRelease(int32_t side, int32_t planet) {
    if (!SideValid(side) || planet < 0 || planet >= MAX_PLANETS) return;
    int index = gPlayers[side].pendingArrival[planet];
    gPlayers[side].pendingArrival[planet] = 0;
    // With no claim pending the index is 0, and no record is touched.
    if (index >= 1 && index < TRANSIT_RECORDS) gTransits[side][index].arrivalClaimed = 0;
    // Comes last: a waiting carrier can claim the planet only once the old claim is gone.
    TransitPlaceArrivals();
}

// Sends the first resting unit of the building's dock on its way with order 49 and returns its
// slot, or 0 when nobody is there. The last argument is not used.
int TransitMoveOffDock(int32_t side, int32_t building, int32_t) {
    Building* b = BuildingAt(side, building);
    if (!b || !b->subSlot) return 0;
    for (int i = 1; i < SIDE_SLOTS; i++) {
        Unit& u = gUnits[side][i];
        if (u.type && u.dock == b->subSlot && u.state == 31) {
            DockUnitLeave(side, i);
            u.order = 49;
            return i;
        }
    }
    return 0;
}

// Deletes the other docked units of this unit's dock and keeps the unit itself. It takes in
// whatever IsDockedState accepts, not just state 31.
void TransitDiscardDocked(int32_t side, int32_t unit) {
    if (!SideValid(side) || !SlotValid(unit)) return;
    int dock = gUnits[side][unit].dock;
    // Units outside a dock have dock 0 as well, so going on would compare this unit with all of
    // them.
    if (!dock) return;
    for (int i = 1; i < SIDE_SLOTS; i++) {
        Unit& u = gUnits[side][i];
        if (i == unit || !u.type || u.dock != dock || !IsDockedState(u.state)) continue;
        DockSlotRemoveUnit(side, i, dock);
        UnitDelete(side, i);
    }
}

// -1 for a class that does not release itself, 0 with people or resources aboard, 1 when empty or
// without a record. Cargo units are not counted; TransitRelease unloads them itself.
int TransitEmptyState(int32_t side, int32_t building) {
    int cls = ClassOf(side, building);
    if (cls != 6 && cls != 12 && cls != 26 && cls != 32) return -1;
    TransitRecord* t = RecordOf(side, building);
    if (!t) return 1;
    if (t->people) return 0;
    for (int k = 1; k < TRANSIT_RESOURCE_KINDS; k++) if (t->resources[k]) return 0;
    return 1;
}

// The first operating dock in slot order wins. The outputs are left as they were when it returns
// 0.
int FindCarrierDockExit(int32_t side, int32_t* x, int32_t* y, int32_t* dock) {
    if (!SideValid(side)) return 0;
    for (int i = 1; i < SIDE_SLOTS; i++) {
        const Building& b = gBuildings[side][i];
        if (!b.type || !(b.hitPoints > 0) || b.flags != 3 || !b.animSet) continue;
        int cls = ClassOf(side, i);
        if (cls != 12 && cls != 32) continue;
        const BuildingType& t = gBuildingTypes[b.type];
        // Steps back from the dock's exit along its landing row, giving the cell where the
        // approach begins.
        CellStepBack(b.cellX + t.dockExitX, b.cellY + t.dockExitY, t.slotBase, x, y);
        *dock = b.subSlot;
        return 1;
    }
    return 0;
}

// Unlike the dock search this does not ask for power or staff: any base of class 6 or 26 with hit
// points left will do, and the first in slot order is taken.
int FindBaseCell(int32_t side, int32_t* x, int32_t* y) {
    if (!SideValid(side)) return 0;
    for (int i = 1; i < SIDE_SLOTS; i++) {
        const Building& b = gBuildings[side][i];
        if (!b.type || !(b.hitPoints > 0)) continue;
        int cls = ClassOf(side, i);
        if (cls != 6 && cls != 26) continue;
        *x = b.cellX;
        *y = b.cellY;
        return 1;
    }
    return 0;
}

void TransitNoOp(int32_t, int32_t) {}

// ---- Queries ----

int TransitCargoResource(int32_t side, int32_t building, int32_t kind) {
    TransitRecord* t = RecordOf(side, building);
    return t && ResourceKindOk(kind) ? t->resources[kind] : 0;
}

int TransitCargoPeople(int32_t side, int32_t building) {
    TransitRecord* t = RecordOf(side, building);
    return t ? t->people : 0;
}

// Comes from the building type, so it is known before a record has been opened.
int TransitResourceCapacity(int32_t side, int32_t building, int32_t kind) {
    const BuildingType* t = BuildingTypeAt(side, building);
    return t && ResourceKindOk(kind) ? t->capacityCopy[kind] : 0;
}

int TransitPeopleCapacity(int32_t side, int32_t building) {
    const BuildingType* t = BuildingTypeAt(side, building);
    return t ? t->transitValue : 0;
}

// Used by TransitLaunch alone; TransitMapPosition works out a new flight time without it, so
// another value here would not reach redirected flights.
double TransitTravelFactor(int32_t, int32_t) { return 1.0; }

// Counts from 0 and over used records only, since n is lowered only when carrierType is set: with
// records 1, 3 and 4 in use, n = 2 gives 4.
int TransitNthUsed(int32_t side, int32_t n) {
    if (!SideValid(side)) return -1;
    for (int i = 1; i < TRANSIT_RECORDS; i++)
        if (gTransits[side][i].carrierType && n-- == 0) return i;
    return -1;
}

// Share of the flight done, 0 to 1: duration 200 with 50 remaining gives 0.75. -1 means not in
// flight, and a flight without duration counts as done, which also avoids a division by 0.
double TransitFlightProgress(int32_t side, int32_t index) {
    if (!RecordOk(side, index)) return -1.0;
    const TransitRecord& t = gTransits[side][index];
    if (!t.carrierType || t.state != TRANSIT_IN_FLIGHT) return -1.0;
    if (t.duration <= 0) return 1.0;
    return (t.duration - t.remaining) / t.duration;
}

// A system without planets leaves the starting values, with min above max; the return value is 0
// either way, so a caller can tell only by comparing the two.
int SystemPlanetBounds(int32_t* minX, int32_t* minY, int32_t* maxX, int32_t* maxY) {
    *minX = *minY = 0x7FFFFFFF;
    *maxX = *maxY = -0x7FFFFFFF;
    int sys = gCurrentSystem >= 0 && gCurrentSystem < MAX_STAR_SYSTEMS ? gCurrentSystem : 0;
    for (int32_t p : gStarSystems[sys].planets) {
        // The planet list ends at its first entry that is 0 or out of range.
        if (p <= 0 || p >= MAX_PLANETS) break;
        const Planet& pl = gPlanets[p];
        if (pl.coordX < *minX) *minX = pl.coordX;
        if (pl.coordY < *minY) *minY = pl.coordY;
        if (pl.coordX > *maxX) *maxX = pl.coordX;
        if (pl.coordY > *maxY) *maxY = pl.coordY;
    }
    return 0;
}

// The current planet is counted from the live unit header, the others from the number stored for
// the player. The cargo of a carrier of class 21 or 22 standing on that planet is added, one for
// each filled entry.
int PlanetUnitExcess(int32_t side, int32_t index, int32_t planet) {
    if (!SideValid(side) || planet < 0 || planet >= MAX_PLANETS) return 0;
    int n = planet == gCurrentPlanet ? int(UnitHeaderLimitCount(side)) : gPlayers[side].unitsOnPlanet[planet];
    if (RecordOk(side, index)) {
        const TransitRecord& t = gTransits[side][index];
        int cls = UnitClassOf(t.carrierType);
        if (t.location == planet && (cls == 21 || cls == 22))
            for (const TransitCargo& c : t.cargo) if (c.typeGroup) n++;
    }
    // Below 0 while the count is within the 90-unit limit: 88 units and 2 in cargo give -1, a
    // third in cargo gives 0.
    return n - 91;
}

// Despite its name this sends a carrier to a new destination. It finds the present point of the
// flight, or the planet for a carrier that has arrived, and starts a fresh flight from there.
// Returns -1, with nothing changed, for a record in another state.
int TransitMapPosition(int32_t side, int32_t index, int32_t destination) {
    if (!RecordOk(side, index) || destination < 0 || destination >= MAX_PLANETS) return -1;
    TransitRecord& t = gTransits[side][index];
    int32_t cx, cy;
    if (t.state == TRANSIT_IN_FLIGHT) {
        // Location 0 means the flight began in open space, at the point stored by an earlier
        // change of course.
        int32_t sx = t.location ? gPlanets[t.location].coordX : t.spaceX;
        int32_t sy = t.location ? gPlanets[t.location].coordY : t.spaceY;
        double f = TransitFlightProgress(side, index);
        if (f < 0) f = 0;
        // Goes along the line to the old destination: from 100 to 300 at progress 0.25 the carrier
        // is at 150. The new destination must not be stored before this is done.
        cx = int32_t(sx + (gPlanets[t.destination].coordX - sx) * f);
        cy = int32_t(sy + (gPlanets[t.destination].coordY - sy) * f);
        t.spaceX = cx;
        t.spaceY = cy;
        // The next change of course has to start from spaceX and spaceY instead of the planet the
        // carrier once left.
        t.location = 0;
    } else if (t.state == TRANSIT_ARRIVED) {
        cx = gPlanets[t.location].coordX;
        cy = gPlanets[t.location].coordY;
    } else {
        return -1;
    }
    t.destination = uint16_t(destination);
    // The speed factor belongs to the building type that matches the carrier. Without one the
    // factor is 0, and so is the flight time: the carrier arrives at the next tick.
    int eq = t.carrierType < MAX_UNIT_TYPES ? gUnitTypes[t.carrierType].equivalentBuilding : 0;
    double factor = eq > 0 && eq < MAX_BUILDING_TYPES ? gBuildingTypes[eq].velocity : 0.0;
    // Duration is set along with remaining, so progress starts again from 0.
    t.remaining = t.duration = DistanceEuclid(cx, cy, gPlanets[destination].coordX, gPlanets[destination].coordY) * factor;
    t.state = TRANSIT_IN_FLIGHT;
    return 1;
}
