/*
 * Keeps each side's dock records and takes units through the doors as a chain of states driven by
 * the tick. Leaving runs from 31 (at rest inside) to 32, then 33 for ground units or 39 and 40 for
 * flyers, with 34 as the wait; entering runs through 36, the wait 37 and 38, or 22 for a landing,
 * back to 31. The record's reservedUnit admits one unit to the door at a time: it is set before a
 * passage starts and cleared at its end. The handlers read the current unit from the tick globals
 * and pay for movement from its step budget. Passability, occupant, crew, sight and the unit list
 * change hands at fixed points of each passage.
 */
#include "objects/docking.h"

#include <cmath>

#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "objects/economy.h"
#include "objects/flymove.h"
#include "objects/transits.h"
#include "objects/unit_remove.h"
#include "objects/handlers.h"
#include "objects/squads.h"
#include "objects/tables.h"
#include "objects/unittick.h"
#include "world/fog.h"
#include "world/geom.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/orders.h"
#include "world/outbox.h"
#include "world/pathstore.h"
#include "world/session.h"

// Real docks start at index 1. Record 0 of a side is a counter: its building field holds the
// number of records in use, and DockTableCheck compares the two.
DockSlot gDockSlots[8][DOCK_RECORDS];
// Counts requests turned away because the list was full or the dock record did not fit.
int32_t  gDockRefused;

// The people and cargo a pad's transit carries.
static int DockTransitPeople(int side, int building)
{
    int t = SlotValid(building) ? gBuildings[side][building].transit : 0;
    return t >= 1 && t < TRANSIT_RECORDS ? gTransits[side][t].people : 0;
}

// A building without a transit counts as empty. One person, one resource or one cargo entry with a
// type group is enough to make it loaded.
static bool DockTransitEmpty(int side, int building)
{
    int t = SlotValid(building) ? gBuildings[side][building].transit : 0;
    if (t < 1 || t >= TRANSIT_RECORDS) return true;
    const TransitRecord& r = gTransits[side][t];
    if (r.people) return false;
    for (int k = 0; k < TRANSIT_RESOURCE_KINDS; k++)
        if (r.resources[k]) return false;
    for (int k = 0; k < TRANSIT_CARGO; k++)
        if (r.cargo[k].typeGroup) return false;
    return true;
}

// 0 is refused because record 0 holds the count.
static inline bool DockOk(int d) { return d >= 1 && d < DOCK_RECORDS; }
// Folds the second range of classes onto the first: 27 becomes 7 and 33 becomes 13, while 20 stays
// 20.
static inline int BaseClass(int c) { return c > 20 ? c - 20 : c; }
// An unknown type reads entry 0, which keeps the index within the table.
static inline const UnitType& UType(const Unit& u) { return gUnitTypes[u.type > 0 && u.type < MAX_UNIT_TYPES ? u.type : 0]; }

bool DockClassOf(int c)
{
    int b = BaseClass(c);
    return (b >= 7 && b <= 10) || b == 12 || b == 13;
}

// Null for a bad side or dock, an empty record, or a building whose slot is free or of unknown
// type. The callers lean on this one test before they read the type table.
static Building* DockBuilding(int side, int dock)
{
    if (!SideValid(side) || !DockOk(dock)) return nullptr;
    int b = gDockSlots[side][dock].building;
    if (!SlotValid(b) || gBuildings[side][b].type == 0 || gBuildings[side][b].type >= MAX_BUILDING_TYPES) return nullptr;
    return &gBuildings[side][b];
}

static int DockClass(int side, int dock)
{
    Building* b = DockBuilding(side, dock);
    return b ? gBuildingTypes[b->type].typeClass : 0;
}

// Accepts null, so the result of DockBuilding can be passed straight in.
static inline bool Operating(const Building* b) { return b && b->flags == 3 && b->hitPoints > 0; }
static inline bool IsSquad(const Unit& u) { return UType(u).squadSize > 0; }
static inline int HousingOf(const Unit& u) { return IsSquad(u) ? UType(u).squadSize : 1; }

// Returns the record's index, or 0 when the class has no dock or no record is free; in that case
// the building's sub-slot is left as it was.
int DockSlotOpen(int side, int building)
{
    if (!SideValid(side) || !SlotValid(building)) return 0;
    Building& b = gBuildings[side][building];
    if (!b.type || b.type >= MAX_BUILDING_TYPES || !DockClassOf(gBuildingTypes[b.type].typeClass)) return 0;
    const BuildingType& t = gBuildingTypes[b.type];
    // A sub-slot the creator named is kept when its record is free; else the first free one.
    int want = b.subSlot >= 1 && b.subSlot < DOCK_RECORDS && !gDockSlots[side][b.subSlot].building ? b.subSlot : 0;
    // A wanted record is known to be free, so the first turn takes it.
    for (int d = want ? want : 1; d < DOCK_RECORDS; d++) {
        DockSlot& k = gDockSlots[side][d];
        if (k.building) continue;
        k = DockSlot{};
        k.building = building;
        // The type's offsets are added to the building's corner and wrapped: on a map 64 wide,
        // with a mask of 63, corner 62 plus 3 is cell 1.
        k.entryX = (b.cellX + t.dockEntryX) & gCellMaskX;
        k.entryY = (b.cellY + t.dockEntryY) & gCellMaskY;
        k.exitX = (b.cellX + t.dockExitX) & gCellMaskX;
        k.exitY = (b.cellY + t.dockExitY) & gCellMaskY;
        // Must keep step with the record; production uses this count to end its search.
        gDockSlots[side][0].building++;
        b.subSlot = (uint8_t)d;
        return d;
    }
    return 0;
}

// Clears the record with its unit list and reservation, but leaves the units' own dock fields
// alone.
void DockSlotClose(int side, int building)
{
    if (!SideValid(side) || !SlotValid(building)) return;
    for (int d = 1; d < DOCK_RECORDS; d++)
        if (gDockSlots[side][d].building == building) {
            gDockSlots[side][d] = DockSlot{};
            if (gDockSlots[side][0].building > 0) gDockSlots[side][0].building--;
        }
}

// Recounts from the list instead of adjusting a total, so the stored housing cannot drift: two
// single units and a squad of 5 give 7.
int DockHousingCount(int side, int dock)
{
    if (!SideValid(side) || !DockOk(dock)) return 0;
    const DockSlot& k = gDockSlots[side][dock];
    int h = 0;
    for (int i = 0; i < k.unitCount && i < DOCK_UNITS; i++) {
        int s = k.units[i];
        if (SlotValid(s)) h += HousingOf(gUnits[side][s]);
    }
    return h;
}

// Enters the unit in the dock's list and no more: the unit's own dock field is the caller's to
// set. A unit already listed changes nothing.
void DockSlotAddUnit(int side, int unit, int dock)
{
    if (!SideValid(side) || !SlotValid(unit) || !DockOk(dock)) return;
    DockSlot& k = gDockSlots[side][dock];
    for (int i = 0; i < k.unitCount && i < DOCK_UNITS; i++)
        if (k.units[i] == unit) return;   // listed once
    if (k.unitCount >= DOCK_UNITS) { gDockRefused++; return; }
    k.units[k.unitCount++] = unit;
    k.housing = DockHousingCount(side, dock);
}

void DockSlotRemoveUnit(int side, int unit, int dock)
{
    if (!SideValid(side) || !DockOk(dock)) return;
    DockSlot& k = gDockSlots[side][dock];
    int n = k.unitCount < DOCK_UNITS ? k.unitCount : DOCK_UNITS;
    for (int i = 0; i < n; i++) {
        if (k.units[i] != unit) continue;
        // Closes the gap by shifting, which keeps the order of the rest. A caller that removes
        // while walking the list has to look at the same index again.
        for (int j = i; j + 1 < n; j++) k.units[j] = k.units[j + 1];
        k.units[n - 1] = 0;
        k.unitCount = n - 1;
        k.housing = DockHousingCount(side, dock);
        OutboxPanel((uint8_t)side, 7);
        return;
    }
}

// Both tests are needed: a unit rolling out closes the cell's passability at the start but becomes
// its occupant only when it arrives.
int DockExitCellFree(int side, int dock)
{
    if (!SideValid(side) || !DockOk(dock)) return 0;
    const DockSlot& k = gDockSlots[side][dock];
    return gPassability[MapIndex(k.exitX & 0xFF, k.exitY & 0xFF)] != 0 && MapCellAt(k.exitX, k.exitY).occupant == 0;
}

// Tries to clear the door for a unit that wants out. A blocker that has an order waiting or is in
// one of the listed states is left alone; another is asked to step aside.
void DockExitBlocked(int side, int dock)
{
    if (!SideValid(side) || !DockOk(dock)) return;
    const DockSlot& k = gDockSlots[side][dock];
    const MapCell& c = MapCellAt(k.exitX, k.exitY);
    if ((c.occupantKind & 0xF0) == OCCUPANT_UNIT) {
        int os = c.occupantKind & 0x0F;
        if (os < SIDES && SlotValid(c.occupant)) {
            const Unit& o = gUnits[os][c.occupant];
            if (o.orderWaiting || o.state == 10 || o.state == 15 || o.state == 54 || o.state == 33) return;
            AiUnitStepAside(os, c.occupant);
            // The reference shows the blocker's state after the request. If it queues to enter,
            // the units waiting to leave are called back, or each side would wait for the other.
            if (o.state == 37) DockAdmitWaiting(side, k.building);
        }
    } else if ((c.occupantKind & 0xF0) == OCCUPANT_BUILDING) {
        // A building on the exit cell will not step aside, so the waiting units go back to rest.
        DockAdmitWaiting(side, k.building);
    }
}

// A squad needs no crew. A single unit draws on the free people, and on a pad also on those in its
// transit: a crew of 3 is met by 1 at home and 2 in the transit.
static int CrewAvailable(int side, const Unit& u, int dock)
{
    int crew = UType(u).human, home = gPopulation[side].free;
    if (IsSquad(u) || home >= crew) return 1;
    int c = DockClass(side, dock);
    if (c == 13 || c == 33) return DockTransitPeople(side, gDockSlots[side][dock].building) + home >= crew;
    return 0;
}

// More than a query: a blocked exit also asks the blocker to move. Unit classes from 15 up skip
// the cell test, as they do not roll onto the exit cell.
int DockMayExit(int side, int unit, int dock)
{
    Building* b = DockBuilding(side, dock);
    if (!b || !SlotValid(unit)) return 0;
    int c = gBuildingTypes[b->type].typeClass;
    const Unit& u = gUnits[side][unit];
    if (c == 12 && b->animSet != 1) return 0;
    if (UType(u).typeClass < 15 && !DockExitCellFree(side, dock)) {
        DockExitBlocked(side, dock);
        return 0;
    }
    if (gDockSlots[side][dock].reservedUnit) return 0;
    return Operating(b) && CrewAvailable(side, u, dock);
}

// Answers for entering on the ground. On a pad it can also open a transit, so a call may change
// state.
int DockMayEnter(int side, int unit, int dock)
{
    Building* b = DockBuilding(side, dock);
    if (!b || !SlotValid(unit)) return 0;
    const DockSlot& k = gDockSlots[side][dock];
    const Unit& u = gUnits[side][unit];
    const UnitType& ut = UType(u);
    int c = gBuildingTypes[b->type].typeClass;
    if (c == 13 || c == 33) {
        // A pad carries a fixed count of each type; a squad counts by its family.
        int key = IsSquad(u) ? SquadFamilyFirst(u.type) : u.type;
        // The limit is per unit type, and squads of one family share it. With a limit of 10 and a
        // squad of 5 inside, 5 places are left and one more such squad fits.
        int cap = key > 0 && key < 100 ? gBuildingTypes[b->type].unitBytes[key] : 0;
        if (cap == 0) {
            // The message is tied to state 36. A queued unit asks again from state 37, so the
            // refusal is not repeated on each try.
            if (u.state == 36) OutboxPost(OUT_MESSAGE_PAIR, (uint8_t)side, 135, -1, -1, gUnitTypes[u.type].nameText, 0);
            return 0;
        }
        int left = cap;
        for (int i = 0; i < k.unitCount && i < DOCK_UNITS; i++) {
            const Unit& o = gUnits[side][k.units[i] % SIDE_SLOTS];
            int okey = UType(o).squadSize > 0 ? SquadFamilyFirst(o.type) : o.type;
            if (okey == key) left -= UType(o).squadSize > 0 ? UType(o).squadSize : 1;
        }
        if (left < (IsSquad(u) ? ut.squadSize : 1)) {
            if (u.state == 36) OutboxPost(OUT_MESSAGE_PAIR, (uint8_t)side, 802, -1, -1, gUnitTypes[key].nameText, 1);
            return 0;
        }
        if (!b->transit && TransitOpen(side, k.building) <= 0) return 0;
    }
    if (k.reservedUnit) return 0;
    if (k.unitCount >= DOCK_UNITS) return 0;
    // Admission tests what the unit will add: its squad size, or 1.
    if (k.housing + HousingOf(u) > DOCK_HOUSING_MAX) return 0;
    return b->animSet == 2 && Operating(b);
}

// The test for flyers: class 12 takes them in animation set 1 or 2, and the other classes do not
// look at the set here.
int DockMayLand(int side, int unit, int dock)
{
    Building* b = DockBuilding(side, dock);
    if (!b || !SlotValid(unit)) return 0;
    const DockSlot& k = gDockSlots[side][dock];
    if (k.reservedUnit || k.housing >= DOCK_HOUSING_MAX || k.unitCount >= DOCK_UNITS || !Operating(b)) return 0;
    int c = gBuildingTypes[b->type].typeClass;
    if (c == 12 && b->animSet != 1 && b->animSet != 2) return 0;
    return 1;
}

// Dock 0 means the unit's own dock. On bad input x and y are not written, so callers fill them
// beforehand.
void DockExitCellFor(int side, int unit, int* x, int* y, int dock)
{
    if (!SideValid(side) || !SlotValid(unit)) return;
    const Unit& u = gUnits[side][unit];
    if (dock == 0) dock = u.dock;
    if (!DockOk(dock)) return;
    const DockSlot& k = gDockSlots[side][dock];
    *x = k.exitX;
    *y = k.exitY;
    const UnitType& t = UType(u);
    Building* b = DockBuilding(side, dock);
    if (t.moveCodeA != 17 || !b) return;
    int track = gBuildingTypes[b->type].entryPath[0];
    if (track >= 40) return;
    // Moves the point back along the first track by the cells needed to descend: heights of 128
    // and 32 give 4 - 1 = 3, so an exit at x 10 with a track of dx 1 yields x 7.
    int cells = t.airHeight / 32 - t.heightOffset / 32;
    *x = (*x - gNeighbourCycle[track].dx * cells) & gCellMaskX;
    *y = (*y - gNeighbourCycle[track].dy * cells) & gCellMaskY;
}

// Moves people between two groups and leaves their sum unchanged.
static void CrewHomeToUnits(int side, int crew)
{
    gPopulation[side].free -= crew;
    gPopulation[side].inUnits += crew;
}

void DockUnitExit(int side, int unit, int dock)
{
    if (!SideValid(side) || !SlotValid(unit) || !DockOk(dock)) return;
    // Comes first, because the transit test below asks whether the pad's list is empty without
    // this unit.
    DockSlotRemoveUnit(side, unit, dock);
    Unit& u = gUnits[side][unit];
    const DockSlot& k = gDockSlots[side][dock];
    u.facing = u.wantedFacing = (uint8_t)DirectionTo(k.entryX * 32, k.entryY * 32, k.exitX * 32, k.exitY * 32);
    u.cellX = (uint8_t)k.exitX;
    u.cellY = (uint8_t)k.exitY;
    uint8_t& pass = gPassability[MapIndex(k.exitX & 0xFF, k.exitY & 0xFF)];
    // The cell is closed now, which keeps others off it during the roll-out; the unit is written
    // as occupant when it arrives.
    u.savedPassability = pass;
    u.terrainFactor = pass;
    pass = 0;
    int c = DockClass(side, dock);
    int kk = (c == 8 || c == 13 || c == 28 || c == 33) ? 1 : c == 27 ? 2 : 3;
    // Sets the length of the way out. The roll-out counts up to 31, so the starts 0, -32 and -64
    // give 31, 63 and 95 sub-steps.
    u.step = 32 - 32 * kk;
    Building* b = DockBuilding(side, dock);
    const UnitType& t = UType(u);
    if ((c == 13 || c == 33) && b && b->transit) {
        if (!IsSquad(u)) TransitUnloadPeople(side, k.building, t.human);
        // A pad gives up its transit once that carries nothing and no unit is left inside.
        if (DockTransitEmpty(side, k.building) && k.unitCount == 0) TransitRelease(side, k.building);
    }
    if (!IsSquad(u)) {
        CrewHomeToUnits(side, t.human);
    } else {
        int size = t.squadSize;
        int n = 0;
        // The walk ends at a record out of range, at one owned by another unit, or at the chain
        // limit, so a damaged chain cannot loop forever.
        for (int r = u.link; r >= 1 && r < SQUAD_RECORDS && gSquadMembers[side][r].owner == unit && n < SQUAD_CHAIN_LIMIT; n++) {
            SquadMember& m = gSquadMembers[side][r];
            int x, y;
            SquadLayoutPoint(size, n + 1, &x, &y);
            m.facing = u.facing;
            // Position, start and goal are equal, so the members stand in formation with no walk
            // pending.
            m.posX = m.startX = m.goalX = (uint8_t)x;
            m.posY = m.startY = m.goalY = (uint8_t)y;
            m.walkLength = 0.0;
            r = m.next;
        }
    }
    u.state = 33;
}

// The price of one sub-step: the type's speed value for the side, scaled by the length of a step
// in this facing. Squads pay half.
static double SubStepCost(const Unit& u, int side)
{
    const UnitType& t = UType(u);
    double c = t.stepSpeed[side < 8 ? side : 0] * StepLengthFactor(u.facing);
    return IsSquad(u) ? c * 0.5 : c;
}

void UnitStateDockRollOut()
{
    int side = gTickSide, unit = gTickSlot;
    Unit& u = *gTickUnit;
    Building* b = DockBuilding(side, u.dock);
    if (!b || b->animSet != 2) {
        gStepBudget = 0.0;
        // The unit is in neither the dock's list nor the cell's occupant at this point. If the
        // building is dead or no longer serves its type, the unit is given damage equal to its hit
        // points.
        if (!b || !(b->hitPoints > 0) || !BuildingServesUnitType(b->type, u.type)) u.pendingDamage += u.hitPoints;
        return;
    }
    // When the budget does not cover the sub-step, nothing moves and the count stays.
    if (!UnitPayOrGiveBack(u, SubStepCost(u, side))) return;
    if (++u.step <= 30) return;
    u.step = 31;
    // Arrival: the unit becomes the occupant, gains sight and frees the door, in time for the next
    // unit to ask.
    MapCell& c = MapCellAt(u.cellX, u.cellY);
    c.occupant = (uint16_t)unit;
    c.occupantKind = (uint8_t)(side | OCCUPANT_UNIT);
    u.blockedCount = 0;
    SightAdd(side, u.cellX, u.cellY, UType(u).sight);
    gDockSlots[side][u.dock].reservedUnit = 0;
    AiReassignUnit(side, unit, u.dock, 0);
    CurUnitSetOrderState(1, 1);
}

// Asks for the door and starts the passage. Types below class 15 roll out, the others need a path
// slot as well.
void UnitStateDockExit()
{
    int side = gTickSide, unit = gTickSlot;
    Unit& u = *gTickUnit;
    int dock = u.dock;
    if (DockMayExit(side, unit, dock)) {
        if (UType(u).typeClass < 15) {
            gDockSlots[side][dock].reservedUnit = unit;
            DockUnitExit(side, unit, dock);
            return;
        }
        // A flyer takes the door only once it has a path slot, so no reservation is held
        // while it waits.
        int slot = PathSlotFind(side);
        if (slot >= 0) {
            gDockSlots[side][dock].reservedUnit = unit;
            DockFlyOutStart(side, unit, dock, slot);
            return;
        }
    }
    int c = DockClass(side, dock);
    if (!IsSquad(u) && (c == 13 || c == 33) && !CrewAvailable(side, u, dock)) OutboxPost(OUT_HOUSING_CUE, (uint8_t)side, unit, -1, -1);
    // Paired with state 34: the wait and cancel handlers lower the count again when the unit
    // leaves that state.
    if (DockOk(dock)) gDockSlots[side][dock].waitingCount++;
    u.state = 34;
}

void UnitStateDockExitWait()
{
    int side = gTickSide, unit = gTickSlot;
    Unit& u = *gTickUnit;
    if (DockMayExit(side, unit, u.dock)) {
        if (DockOk(u.dock) && gDockSlots[side][u.dock].waitingCount > 0) gDockSlots[side][u.dock].waitingCount--;
        // Goes back to asking instead of leaving from here, so the reservation is taken in one
        // place.
        u.state = 32;
        return;
    }
    gStepBudget = 0.0;
    // Sets the next try 0.2 later, or 5.0 later while the building is not operating.
    u.stepTime += Operating(DockBuilding(side, u.dock)) ? 0.2 : 5.0;
}

// Ends the wait that DockAdmitWaiting called off by setting state 35; the unit is at rest inside
// again.
void UnitStateDockExitCancel()
{
    Unit& u = *gTickUnit;
    if (DockOk(u.dock) && gDockSlots[gTickSide][u.dock].waitingCount > 0) gDockSlots[gTickSide][u.dock].waitingCount--;
    u.state = 31;
}

// Sends a unit to the door: on the exit cell of an operating dock it asks to enter, otherwise it
// gets that cell as its target and travels there. A dock that is gone ends the order.
void UnitStateDockCheck()
{
    int side = gTickSide;
    Unit& u = *gTickUnit;
    Building* b = DockBuilding(side, u.dock);
    const DockSlot* k = DockOk(u.dock) ? &gDockSlots[side][u.dock] : nullptr;
    if (k && Operating(b) && u.cellX == k->exitX && u.cellY == k->exitY) {
        u.state = 36;
        return;
    }
    if (!k || !b) {
        gDockRefused++;
        CurUnitSetOrderState(1, 1);
        gStepBudget = 0.0;
        return;
    }
    u.targetCellX = (uint8_t)k->exitX;
    u.targetCellY = (uint8_t)k->exitY;
    u.state = 10;
}

// The reservation is taken before the unit starts to move in, and it holds until the roll-in ends.
void UnitStateDockEnter()
{
    int side = gTickSide, unit = gTickSlot;
    Unit& u = *gTickUnit;
    if (DockMayEnter(side, unit, u.dock)) {
        gDockSlots[side][u.dock].reservedUnit = unit;
        DockUnitEnter(side, unit, u.dock);
        return;
    }
    if (DockOk(u.dock)) gDockSlots[side][u.dock].waitingCount++;
    u.state = 37;
}

void UnitStateDockQueue()
{
    int side = gTickSide, unit = gTickSlot;
    Unit& u = *gTickUnit;
    if (DockMayEnter(side, unit, u.dock)) {
        if (gDockSlots[side][u.dock].waitingCount > 0) gDockSlots[side][u.dock].waitingCount--;
        u.state = 36;
        return;
    }
    Building* b = DockBuilding(side, u.dock);
    bool gone = !b || !(b->hitPoints > 0);
    // Gives up if the building is dead, or if entry was refused although the door is free and the
    // building is in animation set 2. Waiting for the door cannot help then, so the unit steps
    // aside.
    if (gone || (!gDockSlots[side][u.dock % DOCK_RECORDS].reservedUnit && b->animSet == 2)) {
        u.state = 1;
        if (DockOk(u.dock) && gDockSlots[side][u.dock].waitingCount > 0) gDockSlots[side][u.dock].waitingCount--;
        AiUnitStepAside(side, unit);
        gStepBudget = 0.0;
        return;
    }
    gStepBudget = 0.0;
    // Still worth waiting: the door is in use or not yet in set 2, so it tries again 0.05 later.
    u.stepTime += 0.05;
}

// The reverse of DockUnitExit: the crew goes back to the free people, and on a pad is loaded into
// the transit. The unit is listed before it has rolled in, so its housing counts from here on.
void DockUnitEnter(int side, int unit, int dock)
{
    if (!SideValid(side) || !SlotValid(unit) || !DockOk(dock)) return;
    DockSlotAddUnit(side, unit, dock);
    OutboxPanel((uint8_t)side, 7);
    Unit& u = gUnits[side][unit];
    const UnitType& t = UType(u);
    if (!IsSquad(u)) {
        gPopulation[side].inUnits -= t.human;
        gPopulation[side].free += t.human;
        int c = DockClass(side, dock);
        Building* b = DockBuilding(side, dock);
        if ((c == 13 || c == 33) && b && b->transit) TransitLoadPeople(side, gDockSlots[side][dock].building, t.human);
    }
    u.state = 38;
    u.step = 32;
    MapCell& c = MapCellAt(u.cellX, u.cellY);
    // Cleared only while the cell still names this unit, so another object's entry is kept.
    if (c.occupant == unit && (c.occupantKind & 0xF0) == OCCUPANT_UNIT) {
        c.occupant = 0;
        c.occupantKind = 0;
    }
    // Gives back what was saved when the unit took the cell. The reservation keeps the door closed
    // to others during the roll-in.
    gPassability[MapIndex(u.cellX, u.cellY)] = u.savedPassability;
    SightRemove(side, u.cellX, u.cellY, t.sight);
    // Leaving the selection is the view's business: it drops docked units from it.
    AiReassignUnit(side, unit, dock, 1);
}

// Works in two phases: the unit first turns on the exit cell towards the entry, then rolls in. A
// turn and a sub-step are paid for separately.
void UnitStateDockRollIn()
{
    int side = gTickSide, unit = gTickSlot;
    Unit& u = *gTickUnit;
    int dock = u.dock;
    if (!DockOk(dock)) { u.state = 31; gStepBudget = 0.0; return; }
    const DockSlot& k = gDockSlots[side][dock];
    int e = DirectionTo(k.exitX * 32, k.exitY * 32, k.entryX * 32, k.entryY * 32);
    const UnitType& t = UType(u);
    int ps = side < 8 ? side : 0;
    if (u.facing == e) {
        if (!UnitPayOrGiveBack(u, SubStepCost(u, side))) return;
        int c = DockClass(side, dock);
        int kk = (c == 8 || c == 13 || c == 28) ? 1 : 2;
        // Counts up from the 32 set on entry, to 63 or to 95 by class. That is 31 or 63 sub-steps.
        if (u.step < 32 * kk + 31) { u.step++; return; }
        gDockSlots[side][dock].reservedUnit = 0;
        u.cellX = (uint8_t)k.entryX;
        u.cellY = (uint8_t)k.entryY;
        u.step = 31;
        u.state = 31;
        AiNoteTargetFirepower(side, unit, 3);
        PathSlotFree(side, unit);
        return;
    }
    if (!UnitPayOrGiveBack(u, t.turnSpeed[ps])) return;
    u.facing = (uint8_t)UnitTurnStep(u.facing, e);
    // The wanted facing follows the hull for types with independent 0, and for 2 unless the order
    // is 28. For the rest it keeps its own direction.
    if (t.independent == 0 || (t.independent == 2 && u.order != 28)) u.wantedFacing = u.facing;
    if (IsSquad(u)) SquadSetMemberFacings(side, unit, u.facing);
}

// Expects a free path slot and the reservation from the caller. The flyer stays in the dock's list
// until DockAirLeave.
void DockFlyOutStart(int side, int unit, int dock, int pathSlot)
{
    if (!SideValid(side) || !SlotValid(unit) || !DockOk(dock)) return;
    Unit& u = gUnits[side][unit];
    CrewHomeToUnits(side, UType(u).human);
    Building* b = DockBuilding(side, dock);
    if (!b) return;
    const DockSlot& k = gDockSlots[side][dock];
    PathSetDockExit(side, unit, k.entryX, k.entryY, pathSlot, b->type);
    u.state = gBuildingTypes[b->type].typeClass == 30 ? 40 : 39;
}

// Follows the dock's track list one cell per 32 sub-steps; 255 ends it.
static bool TaxiStep(int side, int unit, Unit& u)
{
    // Taxiing costs twice the ordinary sub-step.
    double cost = UType(u).stepSpeed[side < 8 ? side : 0] * 2.0 * StepLengthFactor(u.facing);
    if (!UnitPayOrGiveBack(u, cost)) return false;
    if (u.step < 31) {
        u.step++;
        if (u.stepRow < STEP_ROWS) u.facing = u.wantedFacing = gStepTable[u.stepRow][u.step].facing;
        return false;
    }
    // Without a valid path or a further entry the end code stands, so the taxi finishes instead of
    // reading outside the store.
    int r = PATH_END_TRACK;
    if (u.path < PATH_SLOTS && u.pathPos + 1 < PATH_ENTRIES) r = gPathStore[side][u.path].entries[u.pathPos + 1].code;
    if (r >= 24) return true;
    // Steps 0 to 31 cross one cell; the next payment enters the following cell and starts again at
    // 0 with that track's row.
    u.pathPos++;
    u.cellX = (uint8_t)((u.cellX + gNeighbourCycle[r].dx) & gCellMaskX);
    u.cellY = (uint8_t)((u.cellY + gNeighbourCycle[r].dy) & gCellMaskY);
    u.step = 0;
    u.stepRow = (uint8_t)r;
    u.facing = u.wantedFacing = gStepTable[r][0].facing;
    (void)unit;
    return false;
}

void UnitStateDockFlyOut()
{
    int side = gTickSide, unit = gTickSlot;
    Unit& u = *gTickUnit;
    Building* b = DockBuilding(side, u.dock);
    // The flyer stays where it is until the building is in animation set 2, and the rest of its
    // budget is dropped.
    if (!b || b->animSet != 2) {
        gStepBudget = 0.0;
        return;
    }
    if (TaxiStep(side, unit, u)) {
        u.state = 21;
        DockAirLeave(side, unit);
    }
}

// Ends the stay of a flyer: it leaves the list, frees the door, and joins the air chain of its
// present cell with its sight. A ground unit leaves the list at the start of its way out instead.
void DockAirLeave(int side, int unit)
{
    if (!SideValid(side) || !SlotValid(unit)) return;
    Unit& u = gUnits[side][unit];
    int dock = u.dock;
    DockSlotRemoveUnit(side, unit, dock);
    if (DockOk(dock)) gDockSlots[side][dock].reservedUnit = 0;
    CellChainInsert(side, unit, u.cellX, u.cellY);
    SightAdd(side, u.cellX, u.cellY, UType(u).sight);
    AiReassignUnit(side, unit, dock, 0);
}

// Returns the building's slot for the current unit, or 0 when the dock is dead, not in service or
// does not take this type.
int UnitDockUsable()
{
    int side = gTickSide;
    const Unit& u = *gTickUnit;
    Building* b = DockBuilding(side, u.dock);
    if (!b || !(b->hitPoints > 0) || b->animSet == 0 || b->flags != 3 || !BuildingServesUnitType(b->type, u.type)) return 0;
    return gDockSlots[side][u.dock].building;
}

void UnitStateDockApproach()
{
    int side = gTickSide, unit = gTickSlot;
    Unit& u = *gTickUnit;
    if (!UnitDockUsable()) {
        CurUnitSetOrderState(19, 19);
        return;
    }
    Building* b = DockBuilding(side, u.dock);
    // -1 matches no cell, so a landing point that could not be worked out prevents the landing.
    int sx, sy, tx = -1, ty = -1;
    CellStepForward(u.cellX, u.cellY, u.stepRow, &sx, &sy);
    DockExitCellFor(side, unit, &tx, &ty, 0);
    if (Operating(b)) {
        int slot = PathSlotFind(side);
        // Landing needs the dock's consent, a free path slot, and the landing point in the very
        // next cell. Otherwise the flyer goes to state 45 and reserves nothing.
        if (DockMayLand(side, unit, u.dock) && slot >= 0 && sx == tx && sy == ty) {
            gDockSlots[side][u.dock].reservedUnit = unit;
            DockLandStart(side, unit, u.dock, slot);
        } else {
            u.state = 45;
        }
        return;
    }
    CurUnitSetOrderState(19, 19);
}

// Lays the entry path and starts the approach. The reservation must already be held, since it is
// not taken here.
void DockLandStart(int side, int unit, int dock, int pathSlot)
{
    Building* b = DockBuilding(side, dock);
    if (!b || !SlotValid(unit)) return;
    PathSetDockEntry(side, unit, pathSlot, b->type);
    // Leaving the selection is the view's business.
    gUnits[side][unit].state = 22;
}

void UnitStateDockFlyIn()
{
    int side = gTickSide, unit = gTickSlot;
    Unit& u = *gTickUnit;
    Building* b = DockBuilding(side, u.dock);
    if (!b) { u.state = 31; gStepBudget = 0.0; return; }
    int c = gBuildingTypes[b->type].typeClass;
    bool park;
    if (c == 12) {
        // Class 12 has no taxi: the unit counts as parked when the building reaches animation set
        // 1.
        park = b->animSet == 1;
        if (!park) { gStepBudget = 0.0; return; }
    } else {
        park = TaxiStep(side, unit, u);
        if (!park) return;
    }
    u.state = 31;
    AiNoteTargetFirepower(side, unit, 3);
    gDockSlots[side][u.dock].reservedUnit = 0;
    PathSlotFree(side, unit);
    if (c == 12 || c == 32) {
        // The carrier's transit is unloaded into the building, which keeps its own number.
        int own = b->transit;
        b->transit = u.transit;
        TransitRelease(side, gDockSlots[side][u.dock].building);
        b->transit = (uint8_t)own;
        u.transit = (uint8_t)own;
        TransitArrivalRelease(side, gCurrentPlanet);
        TransitDiscardDocked(side, unit);
    }
}

// Frees the doors held for this unit. A reservation left behind would make the exit, entry and
// landing tests refuse from then on.
void DockClearReservation(int side, int unit)
{
    if (!SideValid(side)) return;
    for (int d = 1; d < DOCK_RECORDS; d++)
        if (gDockSlots[side][d].reservedUnit == unit) gDockSlots[side][d].reservedUnit = 0;
}

void UnitRecycleValue(int side, int unit)
{
    if (!SideValid(side) || !SlotValid(unit)) return;
    const Unit& u = gUnits[side][unit];
    const UnitType& t = UType(u);
    if (!(t.maxHitPoints > 0)) return;
    // Pays back half the cost, scaled by the remaining hit points and cut to a whole number: a
    // cost of 200 at 50 of 100 hit points returns 50. The cost list ends at the first kind 0.
    for (int i = 0; i < 7 && t.cost[i].kind != 0; i++)
        PlayerResourceAdd(side, t.cost[i].kind, (int)std::trunc(t.cost[i].amount * u.hitPoints * 0.5 / t.maxHitPoints));
}

void DockRecycleUnits(int side, int building)
{
    if (!SideValid(side) || !SlotValid(building)) return;
    int d = gBuildings[side][building].subSlot;
    // The building and the record must name each other, or another building's units would be
    // recycled.
    if (!DockOk(d) || gDockSlots[side][d].building != building) return;
    const DockSlot& k = gDockSlots[side][d];
    for (int i = 0; i < k.unitCount && i < DOCK_UNITS; i++) {
        int s = k.units[i];
        if (!SlotValid(s) || !gUnits[side][s].type || gUnits[side][s].dock != d) continue;   // stale entry
        // The value is read from the unit's record, so it is credited before the unit is deleted.
        UnitRecycleValue(side, s);
        UnitDelete(side, s);
    }
}

// Brings list and units back into agreement: live units get this dock's number, free or dead ones
// are dropped.
void DockSlotRelinkUnits(int side, int dock)
{
    if (!SideValid(side) || !DockOk(dock)) return;
    DockSlot& k = gDockSlots[side][dock];
    for (int i = 0; i < k.unitCount && i < DOCK_UNITS; i++) {
        int s = k.units[i];
        Unit* u = SlotValid(s) ? &gUnits[side][s] : nullptr;
        if (u && u->type && u->dock != dock) u->dock = (uint8_t)dock;
        if (!u || !u->type || !(u->hitPoints > 0)) {
            DockSlotRemoveUnit(side, s, dock);
            // The removal moved the next unit into this place, so the index is looked at again.
            i--;
        }
    }
    k.housing = DockHousingCount(side, dock);
}

// ---- Dock operations of the unit issuers ----

void DockUnitLeave(int side, int unit)
{
    // Starts the way out for a unit at rest in a staffed or otherwise working dock, that is one
    // with flags 3. It just sets the request: the cell is the exit cell, but nothing is written to
    // the map until DockUnitExit.
    if (!SideValid(side) || !SlotValid(unit)) return;
    Unit& u = gUnits[side][unit];
    Building* b = DockBuilding(side, u.dock);
    if (u.state != 31 || !b || b->flags != 3) return;
    u.state = 32;
    u.order = (uint16_t)UType(u).defaultCode;
    u.cellX = (uint8_t)gDockSlots[side][u.dock].exitX;
    u.cellY = (uint8_t)gDockSlots[side][u.dock].exitY;
}

void DockReleaseAll(int side, int building)
{
    if (!SideValid(side) || !SlotValid(building)) return;
    int d = gBuildings[side][building].subSlot;
    if (!DockOk(d) || gDockSlots[side][d].building != building) { gDockRefused++; return; }
    int units[DOCK_UNITS];
    int n = gDockSlots[side][d].unitCount;
    if (n > DOCK_UNITS) n = DOCK_UNITS;
    // Works from a copy, so the walk does not depend on the live list staying unchanged.
    for (int i = 0; i < n; i++) units[i] = gDockSlots[side][d].units[i];
    for (int i = 0; i < n; i++)
        if (SlotValid(units[i]) && gUnits[side][units[i]].state == 31) DockUnitLeave(side, units[i]);
}

void DockAdmitWaiting(int side, int building)
{
    if (!SideValid(side) || !SlotValid(building)) return;
    int d = gBuildings[side][building].subSlot;
    if (!DockOk(d)) return;
    const DockSlot& k = gDockSlots[side][d];
    for (int i = 0; i < k.unitCount && i < DOCK_UNITS; i++) {
        int s = k.units[i];
        // 35 is the call-off: the unit's own tick then lowers the waiting count and puts it back
        // to rest.
        if (SlotValid(s) && gUnits[side][s].state == 34) gUnits[side][s].state = 35;
    }
}

// Mode 0 issues the order, modes 1 and 2 put it straight into the queue. Those two differ only in
// the plain move used when the dock cannot take the unit, where mode 2 goes without a group tag.
static int EnterDock(int mode, int side, int unit, int dock)
{
    if (!SideValid(side) || !SlotValid(unit) || !gUnits[side][unit].type) return 0;
    Building* b = DockBuilding(side, dock);
    if (!b) { gDockRefused++; return 0; }
    const Unit& u = gUnits[side][unit];
    const UnitType& t = UType(u);
    const DockSlot& k = gDockSlots[side][dock];
    if (b->animSet != 0 && BuildingServesUnitType(b->type, u.type)) {
        OrderParamsClear();
        // Parameter 2 carries the dock, 0 and 1 the cell to head for.
        OrderParamSet(2, dock);
        bool net = mode == 0;
        uint16_t owner = (uint16_t)(side | OWNER_UNIT);
        if (t.moveCodeB == 10) {
            OrderParamSet(0, k.exitX);
            OrderParamSet(1, k.exitY);
            return net ? IssueOrder((uint16_t)unit, owner, 36, 56) : OrderQueueAdd((uint16_t)unit, owner, 36, 56);
        }
        // An issued landing is refused below flying height; a queued one is not tested for it.
        if (net && u.altitude < t.airHeight) return 0;
        // Preset to the exit cell because DockExitCellFor may leave them unwritten.
        int x = k.exitX, y = k.exitY;
        DockExitCellFor(side, unit, &x, &y, dock);
        OrderParamSet(0, x);
        OrderParamSet(1, y);
        return net ? IssueOrder((uint16_t)unit, owner, 41, 11) : OrderQueueAdd((uint16_t)unit, owner, 41, 11);
    }
    // The tag is used first and advanced afterwards, so the next group gets a different one.
    if (mode == 0) { int r = UnitCmdMove(side, unit, k.exitX, k.exitY, gGroupTagCounter[side]); GroupTagNext(side); return r; }
    if (mode == 1) { int r = UnitCmdMoveDirect(side, unit, k.exitX, k.exitY, gGroupTagCounter[side]); GroupTagNext(side); return r; }
    return UnitCmdMoveUngrouped(side, unit, k.exitX, k.exitY);
}

int UnitCmdEnterDock(int side, int unit, int dock) { return EnterDock(0, side, unit, dock); }
int UnitCmdEnterDockDirect(int side, int unit, int dock) { return EnterDock(1, side, unit, dock); }
int UnitCmdEnterDockUngrouped(int side, int unit, int dock) { return EnterDock(2, side, unit, dock); }

// Checks the tables passed in, not the live ones, though building types and map size come from the
// globals. Returns 0 when all agree, or -1 at the first mismatch, with the reason in why if the
// caller gave a place for it.
int DockTableCheck(const DockSlot (*docks)[DOCK_RECORDS], const Building (*buildings)[100], const Unit (*units)[100],
                   const char** why)
{
    auto fail = [&](const char* w) { if (why) *why = w; return -1; };
    if (!docks || !buildings || !units) return fail("dock tables missing");
    for (int s = 0; s < SIDES; s++) {
        int used = 0;
        for (int d = 1; d < DOCK_RECORDS; d++) {
            const DockSlot& k = docks[s][d];
            if (!k.building) continue;
            used++;
            if (!SlotValid(k.building)) return fail("dock names no building slot");
            const Building& b = buildings[s][k.building];
            // The link has to hold both ways: the building must be of a dock class and name this
            // record as its sub-slot.
            if (!b.type || b.type >= MAX_BUILDING_TYPES || !DockClassOf(gBuildingTypes[b.type].typeClass) || b.subSlot != d)
                return fail("dock names no live dock building of its own");
            if (k.unitCount < 0 || k.unitCount > DOCK_UNITS) return fail("dock unit count out of range");
            for (int i = 0; i < k.unitCount; i++)
                if (!SlotValid(k.units[i]) || !units[s][k.units[i]].type) return fail("dock lists a free unit slot");
            if (k.reservedUnit && (!SlotValid(k.reservedUnit) || !units[s][k.reservedUnit].type)) return fail("dock reservation names a free unit slot");
            if (k.entryX < 0 || k.entryX >= gMapWidth || k.entryY < 0 || k.entryY >= gMapHeight || k.exitX < 0 ||
                k.exitX >= gMapWidth || k.exitY < 0 || k.exitY >= gMapHeight)
                return fail("dock cell off the map");
        }
        // Compares the counter in record 0 with the records found in use.
        if (docks[s][0].building != used) return fail("dock record count differs from the records");
    }
    return 0;
}
