/*
 * Takes units out of play and does small cell arithmetic on a map whose coordinates wrap. Removal
 * runs in stages that share the unit record: the ground or air removal undoes what the unit holds
 * on the map, UnitDelete settles counters, targets and the start unit, and UnitFree gives up the
 * slot. UnitFree has to come last, because it zeroes the type and the other stages return at once
 * without a valid one. The view is told through outbox posts.
 */
#include "objects/unit_remove.h"

#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "objects/economy.h"
#include "objects/flymove.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/outbox.h"
#include "world/session.h"

void    SquadDropLastMember(int32_t side, int32_t slot);
void    PlayerCheckDefeat(int32_t side, int32_t forced);

static inline const UnitType* TypeOf(const Unit& u)
{
    return (u.type > 0 && u.type < MAX_UNIT_TYPES) ? &gUnitTypes[u.type] : nullptr;
}

static inline bool PlanetOk() { return gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS; }

static inline bool DockedState(int s) { return s >= 31 && s <= 43; }

// The people stay in the total and only change from inUnits to free. With total 100, inBuildings
// 40 and inUnits 10, a crew of 3 leaves inUnits 7 and free 53.
void CrewHome(int side, int c)
{
    if (!SideValid(side) || c <= 0) return;
    Population& p = gPopulation[side];
    p.inUnits -= c;
    if (p.inUnits < 0) p.inUnits = 0;
    // Computed afresh from the total, so free stays right even when the clamp above cut inUnits
    // off at 0.
    p.free = p.total - p.inBuildings - p.inUnits;
}

void UnitDeselect(int side, int slot, int withPanel)
{
    OutboxPost(OUT_DESELECT, uint8_t(side), slot, -1, -1, withPanel);
}

void PostBaseLost(int side)
{
    if (gGameType != GAME_CAMPAIGN) return;
    OutboxMessage(uint8_t(side), 126);
    OutboxSound(uint8_t(side), 166, -1, -1, 100);
    OutboxPost(OUT_BASE_LOST, uint8_t(side), 0, -1, -1, 4);
}

// The squad's soldiers leave with the unit.
static void FreeSquadChain(int side, int slot)
{
    Unit& u = gUnits[side][slot];
    // Six passes at most, so a link that never reaches 0 cannot hang the loop.
    for (int i = 0; i < 6 && u.link != 0; i++) SquadDropLastMember(side, slot);
    // A zero link also tells a later UnitDelete that the squad has already been dropped.
    u.link = 0;
}

// Moves the crew to free first, then passes the same head count to PopulationRemove. Types with no
// human count change nothing.
static void CrewLeaves(int side, const UnitType& t)
{
    if (t.human <= 0) return;
    CrewHome(side, t.human);
    PopulationRemove(side, t.human);
}

void UnitRemoveGround(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    const UnitType* t = TypeOf(u);
    if (!t) return;
    if (t->squadSize > 0) {
        if (u.link) FreeSquadChain(side, slot);
    } else {
        CrewLeaves(side, *t);
    }
    // A docked unit's cell lies inside the building: the map stays as the building left it.
    if (!DockedState(u.state)) {
        MapCell& c = MapCellAt(u.cellX, u.cellY);
        // Slot numbers repeat across sides, so slot and owner must both match. If another unit has
        // taken the cell, its entry and passability stay untouched.
        if (c.occupant == slot && c.occupantKind == (side | OCCUPANT_UNIT)) {
            c.occupant = 0;
            c.occupantKind = 0;
            gPassability[MapIndex(u.cellX, u.cellY)] = u.savedPassability;
        }
        SightRemove(side, u.cellX, u.cellY, t->sight);
    }
    if (gGameType == GAME_NET) u.flags = 0;
    UnitDeselect(side, slot, 1);
}

void UnitRemoveAir(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    const UnitType* t = TypeOf(u);
    if (!t) return;
    if (u.transit) {
        // The pending arrival is released only if it is this unit's own transit, and before the
        // transit slot is reset.
        if (PlanetOk() && gPlayers[side].pendingArrival[gCurrentPlanet] == u.transit)
            TransitArrivalRelease(side, gCurrentPlanet);
        ResetTransitSlot(side, u.transit);
    }
    // Flying units are unhooked from a cell chain; the cell's occupant fields are not touched
    // here.
    CellChainRemove(side, slot);
    CrewLeaves(side, *t);
    SightRemove(side, u.cellX, u.cellY, t->sight);
    if (gGameType == GAME_NET) u.flags = 0;
    UnitDeselect(side, slot, 1);
    if ((t->typeClass == 19 || t->typeClass == 20) && PlanetOk() &&
        gPlayers[side].startUnit[gCurrentPlanet] == slot) {
        gPlayers[side].startUnit[gCurrentPlanet] = 0;
        if (gGameType == GAME_CAMPAIGN) OutboxMessage(uint8_t(side), gPlayers[side].race == 2 ? 177 : 105);
        PostBaseLost(side);
    }
}

// Must run once per unit: the limit and planet counters drop on every call. The type stays set, so
// the slot remains taken until UnitFree.
void UnitDelete(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    const UnitType* t = TypeOf(u);
    if (!t) return;
    if (t->squadSize > 0 && u.link) FreeSquadChain(side, slot);
    int cls = t->typeClass;
    PlayerLimits& l = gPlayerLimits[side];
    if (cls >= 11 && cls <= 14) l.used[0]--;
    else if (cls >= 15 && cls <= 16) l.used[3]--;
    else if (cls >= 17 && cls <= 18) l.used[2]--;
    else if (cls >= 1 && cls <= 10) l.used[1] -= t->squadSize;
    if (gGameType == GAME_NET) u.flags = 0;
    UnitDeselect(side, slot, 0);
    // A unit killed in UnitApplyDamage already has 0 hit points and has left the live count, so it
    // is not subtracted twice.
    if (u.hitPoints > 0.0) {
        u.hitPoints = 0.0;
        UnitHeaderLive(side) -= 1.0;
    }
    // Each note goes out before its pair of fields is zeroed, while the record still names the
    // target.
    AiNoteTargetFirepower(side, slot, 1);
    u.targetOwner = 0;
    u.targetSlot = 0;
    AiNoteTargetFirepower(side, slot, 3);
    u.followOwner = 0;
    u.followSlot = 0;
    if (PlanetOk()) {
        if (--gPlayers[side].unitsOnPlanet[gCurrentPlanet] == 0) PlayerCheckDefeat(side, 0);
    }
    u.state = 4;
    u.step = 0;
    if ((cls == 19 || cls == 20) && PlanetOk() && gPlayers[side].startUnit[gCurrentPlanet] == slot)
        gPlayers[side].startUnit[gCurrentPlanet] = 0;
    AiNoteUnitLost(uint16_t(side | OWNER_UNIT), slot, 0);
}

void UnitFree(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    // A second call stops here, so the two header counts drop once per unit.
    if (u.type == 0) return;
    u.type = 0;
    u.link = 0;
    UnitHeaderSlots(side)--;
    UnitHeaderLimitCount(side)--;
}

// Steps back by half the footprint, rounded down: for x 10, sizes 3 and 4 both give 9, size 5
// gives 8. The mask wraps at the edge. A unit without a valid equivalent building gets its own
// wrapped cell.
void BuildFootprintOrigin(int unitType, int x, int y, int* outX, int* outY)
{
    *outX = x & gCellMaskX;
    *outY = y & gCellMaskY;
    if (unitType <= 0 || unitType >= MAX_UNIT_TYPES) return;
    int b = gUnitTypes[unitType].equivalentBuilding;
    if (b <= 0 || b >= MAX_BUILDING_TYPES) return;
    const BuildingType& bt = gBuildingTypes[b];
    *outX = (x - (bt.sizeA - 1) / 2) & gCellMaskX;
    *outY = (y - (bt.sizeB - 1) / 2) & gCellMaskY;
}

// Undoes BuildFootprintOrigin by adding the same rounded half, so origin 9 with size 3 gives 10
// again. It takes a building type, not a unit type.
void BuildingCentreFromOrigin(int buildingType, int x, int y, int* outX, int* outY)
{
    *outX = x & gCellMaskX;
    *outY = y & gCellMaskY;
    if (buildingType <= 0 || buildingType >= MAX_BUILDING_TYPES) return;
    const BuildingType& bt = gBuildingTypes[buildingType];
    *outX = (x + (bt.sizeA - 1) / 2) & gCellMaskX;
    *outY = (y + (bt.sizeB - 1) / 2) & gCellMaskY;
}

// Uses the first successor of the row as the direction. A row out of range counts as row 0, and a
// successor of 40 or more becomes 0.
static int StraightOn(int row)
{
    int r = row >= 0 && row < STEP_MOVING_ROWS ? row : 0;
    int s = gStepSuccessors[r][0];
    return s < 40 ? s : 0;
}

void CellStepForward(int x, int y, int row, int* outX, int* outY)
{
    int s = StraightOn(row);
    *outX = (x + gNeighbourCycle[s].dx) & gCellMaskX;
    *outY = (y + gNeighbourCycle[s].dy) & gCellMaskY;
}

// With the same row this exactly reverses CellStepForward, wrapping included.
void CellStepBack(int x, int y, int row, int* outX, int* outY)
{
    int s = StraightOn(row);
    *outX = (x - gNeighbourCycle[s].dx) & gCellMaskX;
    *outY = (y - gNeighbourCycle[s].dy) & gCellMaskY;
}
