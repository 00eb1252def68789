/*
 * Carries out small world rules and side-level orders on the shared unit, building, research and
 * map tables. The functions check side and slot numbers, change the tables or pass the work to the
 * owning module, and then trigger the refresh that goes with the change. The object orders at the
 * end share MaxHpOf, which turns an owner word and slot into a full hit point value and answers 0
 * for whatever they must leave alone.
 */
#include "world/rules.h"
#include "world/rules_local.h"

#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/research.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "objects/unittick.h"
#include "world/fog.h"
#include "world/outbox.h"
#include "world/session.h"
#include "world/grouproute.h"
#include "world/map.h"
#include "world/pathstore.h"

// Finding and assigning go together here, so the slot is bound to the unit before another caller
// can look for one. On -1 nothing was assigned.
int PathSlotTake(int side, int unit)
{
    int slot = PathSlotFind(side);
    if (slot < 0) return -1;
    PathSlotAssign(side, unit, slot);
    return slot;
}

int UnitStepResolveBlock(int x1, int y1, int x2, int y2)
{
    int n = MapIndex(x2 & 0xFF, y2 & 0xFF);
    const MapCell& c = gMapCells[n];
    if (gPassability[n] != 0 && c.occupant == 0) return 0;
    // No unit holds the cell, so it is a building or bare blocked ground; waiting would not help.
    if (!(c.occupantKind & OCCUPANT_UNIT)) return 1;
    int bs = c.occupantKind & 0x0F;
    if (bs >= SIDES || !SlotValid(c.occupant)) return 1;
    const Unit& b = gUnits[bs][c.occupant];
    if (b.type == 0 || b.type >= MAX_UNIT_TYPES) return 1;
    const UnitType& bt = gUnitTypes[b.type];
    // A blocker in one of these states does not stop the walker, and it is not asked to move.
    if (b.state == bt.moveCodeB || b.state == 12) return 0;
    // A walking blocker is in the way only if its next step leads into the walker's own cell. With
    // the walker on (10, 10) and the blocker on (11, 10), a blocker stepping to (10, 10) is
    // head-on; stepping anywhere else it will clear the cell, so the answer is 0.
    if (b.state == bt.moveCodeA) {
        if (b.path >= PATH_SLOTS || b.pathPos < 0 || b.pathPos >= PATH_ENTRIES) return 0;
        int dx, dy;
        DirectionToDelta(gPathStore[bs][b.path].entries[b.pathPos].code, &dx, &dy);
        if (((b.cellX + dx) & gCellMaskX) != (x1 & gCellMaskX) || ((b.cellY + dy) & gCellMaskY) != (y1 & gCellMaskY)) return 0;
    }
    // Standing in the way, or meeting head-on: the blocker is asked to step aside.
    const MapCell& here = MapCellAt(x1, y1);
    // The walker is named to the side step only when it belongs to the blocker's side, because its
    // slot number means nothing in another side's table; otherwise 0 is passed.
    int walker = (here.occupantKind & OCCUPANT_UNIT) && (here.occupantKind & 0x0F) == bs ? here.occupant : 0;
    PathSideStep(bs, c.occupant, walker);
    return 1;
}

void AllianceSet(int side, int other, int state)
{
    if (!SideValid(side) || !SideValid(other)) return;
    gAlliances[side][other] = (uint8_t)state;
    // The set-up's relation byte is the one a planet switch applies again and a save keeps.
    gSessionSides[side].relations[other] = (uint8_t)state;
    // The computer player uses another scale: ally 1 stays 1, enemy 2 becomes -1, anything else 0.
    AiSetRelation(side, other, state == 1 ? 1 : state == 2 ? -1 : 0);
    OutboxPost(OUT_ALLIANCE, (uint8_t)side, other, -1, -1, state & 0xFF);
}

int BuildingTypeTrainsSquad(int buildingType)
{
    if (buildingType < 1 || buildingType >= MAX_BUILDING_TYPES) return 0;
    const BuildingType& b = gBuildingTypes[buildingType];
    // A training building's list is its training times; a pad's, its carrying counts.
    for (int t = 1; t < MAX_UNIT_TYPES; t++)
        if (b.productionTimes[t] != 0.0 || b.unitBytes[t]) return gUnitTypes[t].squadSize != 0 ? 1 : 0;
    return 0;
}

// ---- Side-level order actions ----

void ProjectsCompleteAll(int side)
{
    if (!SideValid(side)) return;
    // Node 0 stands for no node, so the walk starts at 1. Availability is worked out once, after
    // all the marks are set.
    for (int n = 1; n < MAX_RESEARCH_NODES; n++) {
        const RulesResearchState& r = gResearchStates[side][n];
        if (gResearchNodes[n].kind == 3 && r.available && !r.done && !r.retired) ResearchMarkDone(side, n);
    }
    ResearchUpdateAvailable(side);
}

void ProjectsMakeAvailable(int side)
{
    if (!SideValid(side)) return;
    for (int n = 1; n < MAX_RESEARCH_NODES; n++)
        if (gResearchNodes[n].kind == 3 && !gResearchStates[side][n].retired) ResearchMakeAvailable(side, n);
    ResearchUpdateAvailable(side);
}

void BuildingsMakeAvailable(int side)
{
    if (!SideValid(side)) return;
    for (int n = 1; n < MAX_RESEARCH_NODES; n++) {
        const RulesResearchState& r = gResearchStates[side][n];
        if (gResearchNodes[n].kind == 1 && !r.available && !r.retired) ResearchMakeAvailable(side, n);
    }
    ResearchUpdateAvailable(side);
}

void DestroyOpponentForces(int side)
{
    if (!SideValid(side)) return;
    int attacker = 0;
    // The damage needs a living unit of the side as its source; a side without one does nothing.
    for (int s = 1; s < SIDE_SLOTS && !attacker; s++)
        if (gUnits[side][s].type && gUnits[side][s].hitPoints > 0) attacker = s;
    if (!attacker) return;
    int planet = gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS ? gCurrentPlanet : 0;
    for (int other = 0; other < SIDES; other++) {
        if (other == side || !(gPlayers[other].flags & PLAYER_ACTIVE)) continue;
        if (gPlayers[other].unitsOnPlanet[planet] <= 0 && gPlayers[other].buildingsOnPlanet[planet] <= 0) continue;
        uint16_t owner = (uint16_t)(side | OWNER_UNIT);
        // Fixed amounts go through the normal damage calls, so a unit with more than 2000 hit
        // points is not certain to fall.
        for (int s = 1; s < SIDE_SLOTS; s++) {
            if (gUnits[other][s].type && gUnits[other][s].hitPoints > 0) DamageUnit(other, s, 2000.0, owner, attacker);
            if (gBuildings[other][s].type && gBuildings[other][s].hitPoints > 0) DamageBuilding(other, s, 5000.0, owner, attacker);
        }
        return;   // only the first such side is hit
    }
}

static double MaxHpOf(int ownerWord, int slot, bool* unit)
{
    int s = ownerWord & OWNER_SIDE_MASK;
    *unit = (ownerWord & OWNER_UNIT) != 0;
    if (!SideValid(s) || !SlotValid(slot)) return 0.0;
    if (*unit) {
        const Unit& u = gUnits[s][slot];
        return u.type && u.type < MAX_UNIT_TYPES ? gUnitTypes[u.type].maxHitPoints : 0.0;
    }
    const Building& b = gBuildings[s][slot];
    return b.type && b.type < MAX_BUILDING_TYPES ? gBuildingTypes[b.type].maxHitPoints : 0.0;
}

void UnitRestoreFull(int ownerWord, int slot)
{
    bool unit;
    double max = MaxHpOf(ownerWord, slot, &unit);
    // A zero maximum covers a bad side, a bad slot, an empty record and an unknown type alike.
    if (max <= 0) return;
    int s = ownerWord & OWNER_SIDE_MASK;
    if (unit) {
        gUnits[s][slot].hitPoints = max;
        UnitUpdateDamageLevel(s, slot);
        UnitRefreshIfSelected(s, slot);
    } else {
        gBuildings[s][slot].hitPoints = max;
        BuildingUpdateDamageFires(s, slot);
        BuildingProgressUpdate(s, slot);
        BuildingPanelRefresh(s, slot);
    }
}

void ObjectDamageHeavy(int ownerWord, int slot)
{
    bool unit;
    double max = MaxHpOf(ownerWord, slot, &unit);
    if (max <= 0) return;
    int s = ownerWord & OWNER_SIDE_MASK;
    // The loss is added to pendingDamage and hitPoints stays as it is here: a unit with a maximum
    // of 300 gets 150, a building with 900 gets 300.
    if (unit) gUnits[s][slot].pendingDamage += max / 2;
    else gBuildings[s][slot].pendingDamage += max / 3;
}

void ObjectDestroy(int ownerWord, int slot)
{
    bool unit;
    double max = MaxHpOf(ownerWord, slot, &unit);
    if (max <= 0) return;
    int s = ownerWord & OWNER_SIDE_MASK;
    // The full maximum is queued, which covers the hit points of an object at or below its
    // maximum.
    if (unit) gUnits[s][slot].pendingDamage += max;
    else gBuildings[s][slot].pendingDamage += max;
}

void RevealMap(int side)
{
    if (!SideValid(side)) return;
    // Sight is added on a grid of every sixth cell; a 256 x 256 map takes 43 x 43 = 1849 calls.
    for (int x = 0; x < gMapWidth; x += 6)
        for (int y = 0; y < gMapHeight; y += 6) SightAdd(side, x, y, 10);
}
