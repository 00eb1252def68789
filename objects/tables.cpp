// Unit and building tables and their small accessors.
#include "objects/tables.h"
#include "world/issue_unit.h"

#include <cassert>
#include <cstring>

#include "defs/defs.h"
#include "objects/projectiles.h"
#include "objects/towers.h"
#include "engine/fast.h"
#include "objects/buildings.h"
#include "objects/docking.h"
#include "defs/research.h"
#include "objects/squads.h"
#include "world/geom.h"
#include "world/issue_building.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/orders.h"
#include "world/session.h"

Unit         gUnits[SIDES][SIDE_SLOTS];
Building     gBuildings[SIDES][SIDE_SLOTS];
// Group 0 is the current selection and the higher numbers are the assigned groups. The table has
// no side index; its members are slots of gLocalSide.
ControlGroup gControlGroups[GROUPS];
PlayerLimits gPlayerLimits[SIDES];
int32_t gViewCellX, gViewCellY, gViewPixelX, gViewPixelY;

// Empties the world's object tables together, because they refer to each other by index: a unit's
// link left behind would point into cleared squad records, and a group would name units that are
// gone.
void TablesClear() {
    memset(gUnits, 0, sizeof gUnits);
    memset(gBuildings, 0, sizeof gBuildings);
    memset(gControlGroups, 0, sizeof gControlGroups);
    memset(gPlayerLimits, 0, sizeof gPlayerLimits);
    ProjectilesClear();
    TowersClear();
    memset(gSquadMembers, 0, sizeof gSquadMembers);
    memset(gDockSlots, 0, sizeof gDockSlots);
    // Group tags steer shared paths: a new world starts them afresh, as a new program does.
    memset(gGroupTagCounter, 0, sizeof gGroupTagCounter);
}

// Serves building slots as well, as both tables have the same dimensions. Slot 0 passes this test.
static inline bool UnitRefOk(int side, int slot) { return side >= 0 && side < SIDES && slot >= 0 && slot < SIDE_SLOTS; }

// Returns 2 for a unit with altitude and 1 for the rest: units on the ground, owners without a
// unit bit, and slots out of range. WeaponSlotReaches matches this kind against the weapon's
// target mask.
int TargetKind(uint8_t owner, uint16_t slot) {
    if (!(owner & OWNER_UNIT_BITS) || slot >= SIDE_SLOTS) return 1;
    return gUnits[owner & OWNER_SIDE_MASK][slot].altitude != 0 ? 2 : 1;
}

// Tests one weapon slot against target kind and distance. Both range ends count as in reach, so
// with a range of 2 to 6 the distances 2 and 6 pass while 1 and 7 fail. The range is looked up per
// side, since sides can have different values.
static int WeaponSlotReaches(const Unit& u, int side, int index, int d, int kind, bool needActive) {
    const WeaponSlot& w = u.weapons[index];
    if (needActive && !w.active) return 0;
    if (w.weaponDef == 0 || w.weaponDef >= MAX_WEAPON_DEFS) return 0;
    const WeaponDef& def = gWeaponDefs[w.weaponDef];
    int bit = kind == 1 ? 1 : 2;
    if (!(def.targetMask & bit)) return 0;
    return def.rangeMin[side] <= d && d <= def.rangeMax[side];
}

// Applies the unit's weapon choice from a given cell, which lets the two callers ask about the
// present cell or the target cell. With the free choice one active weapon in reach is enough.
static int WeaponReach(uint16_t side, uint16_t slot, int fromX, int fromY, int x, int y, int kind) {
    assert(UnitRefOk(side, slot));
    // The assert is absent when NDEBUG is defined, so the test is repeated as a plain return.
    if (!UnitRefOk(side, slot)) return 0;
    const Unit& u = gUnits[side][slot];
    if (u.weaponChoice == WEAPON_CHOICE_NONE) return 0;
    int d = MapDistance(fromX, fromY, x, y);
    if (u.weaponChoice == WEAPON_CHOICE_ANY) {
        for (int i = 0; i < 4; i++)
            if (WeaponSlotReaches(u, side, i, d, kind, true)) return 1;
        return 0;
    }
    // A fixed slot is tested without its active byte.
    if (u.weaponChoice < 4) return WeaponSlotReaches(u, side, u.weaponChoice, d, kind, false);
    return 0;
}

int UnitWeaponCanReach(uint16_t side, uint16_t slot, int x, int y, int kind) {
    if (!UnitRefOk(side, slot)) return 0;
    const Unit& u = gUnits[side][slot];
    return WeaponReach(side, slot, u.cellX, u.cellY, x, y, kind);
}

// Measures from the unit's target cell instead of the one it is on, to tell whether it could fire
// after getting there.
int UnitWeaponCanReachFromNext(uint16_t side, uint16_t slot, int x, int y, int kind) {
    if (!UnitRefOk(side, slot)) return 0;
    const Unit& u = gUnits[side][slot];
    return WeaponReach(side, slot, u.targetCellX, u.targetCellY, x, y, kind);
}

// Distances equal to either limit are inside, as in the weapon test.
bool IsOutsideRange(int minD, int maxD, int x1, int y1, int x2, int y2) {
    int d = MapDistance(x1, y1, x2, y2);
    return d > maxD || d < minD;
}

// These four transitions are diagonal steps; 1.4 stands for the square root of two.
double StepLengthFactor(int transition) {
    return transition == 4 || transition == 10 || transition == 16 || transition == 22 ? 1.4 : 1.0;
}

// Gives null for a bad slot or a type outside the table, so callers must test the result.
static const BuildingType* BuildingTypeOf(uint16_t side, uint16_t slot) {
    if (!UnitRefOk(side, slot)) return nullptr;
    uint16_t t = gBuildings[side][slot].type;
    return t > 0 && t < MAX_BUILDING_TYPES ? &gBuildingTypes[t] : nullptr;
}

// Half a cell is 16 pixels, so a building 3 cells wide at cell 10 has its centre at 320 + 48 =
// 368. Without a valid type the size counts as 0 and the result is the cell's corner. The masks
// wrap the point at the map edge.
void BuildingCentrePixel(uint16_t side, uint16_t slot, int* x, int* y) {
    const BuildingType* t = BuildingTypeOf(side, slot);
    int ax = t ? t->sizeA : 0, ay = t ? t->sizeB : 0;
    const Building& b = gBuildings[side % SIDES][slot % SIDE_SLOTS];
    *x = (b.cellX * 32 + ax * 16) & gPixelMaskX;
    *y = (b.cellY * 32 + ay * 16) & gPixelMaskY;
}

// Moves the point passed in, so the caller sets it to the centre first. The spread is half the
// building's size: 2 cells wide gives a draw of 0 to 31 less 16, so -16 to 15 pixels.
static void Scatter(uint16_t side, uint16_t slot, int* x, int* y, int (*rnd)(int)) {
    const BuildingType* t = BuildingTypeOf(side, slot);
    int ax = t ? t->sizeA : 0, ay = t ? t->sizeB : 0;
    *x = (*x + rnd(ax * 16) - ax * 8) & gPixelMaskX;
    *y = (*y + rnd(ay * 16) - ay * 8) & gPixelMaskY;
}

// The two versions differ only in the generator they draw from; RandomGame also drives squad
// behaviour, so the choice affects the numbers drawn there.
void BuildingScatterPointGame(uint16_t side, uint16_t slot, int* x, int* y) { Scatter(side, slot, x, y, RandomGame); }
void BuildingScatterPointOther(uint16_t side, uint16_t slot, int* x, int* y) { Scatter(side, slot, x, y, RandomOther); }


// What a training building or laboratory is doing, read from its sub-slot record: the queued
// count of a unit type, the type in training (activity 109), the project researched (137).
int BuildingTrainingQueued(uint16_t side, uint16_t slot, int unitType) {
    const TrainingSlot* ts = BuildingTraining(side, slot);
    return ts && unitType > 0 && unitType < 100 ? ts->queued[unitType] : 0;
}
// The record's unit type counts only while the activity is 109; in other activities the answer is
// 0, whatever the record holds.
int BuildingTrainingUnitType(uint16_t side, uint16_t slot) {
    const TrainingSlot* ts = BuildingTraining(side, slot);
    if (!ts || gBuildings[side][slot].activity != 109) return 0;
    return ts->unitType < MAX_UNIT_TYPES ? ts->unitType : 0;
}
int BuildingResearchProject(uint16_t side, uint16_t slot) {
    const LabSlot* ls = BuildingLab(side, slot);
    if (!ls || gBuildings[side][slot].activity != 137) return 0;
    return ls->project > 0 && ls->project < MAX_PROJECT_DEFS ? ls->project : 0;
}

// Returns the activity code, or 0 for an activity not listed here. The percentage stays -1 when
// there is nothing to measure or the total is 0, which also avoids a division by zero. Progress 30
// of a build time of 120 gives 25.
int BuildingActivityProgress(uint16_t side, uint16_t slot, int* percent) {
    *percent = -1;
    const BuildingType* t = BuildingTypeOf(side, slot);
    if (!t) return 0;
    const Building& b = gBuildings[side][slot];
    int a = b.activity;
    switch (a) {
    case 100: case 107:
        if (t->buildTime > 0) *percent = int(b.progress * 100 / t->buildTime);
        return a;
    // These two are measured by hit points, not by elapsed progress.
    case 105: case 106:
        if (t->maxHitPoints > 0) *percent = int(b.hitPoints * 100 / t->maxHitPoints);
        return a;
    // The time is that of the type being upgraded to, not of the present one.
    case 130:
        if (t->upgradeNext > 0 && t->upgradeNext < MAX_BUILDING_TYPES &&
            gBuildingTypes[t->upgradeNext].buildTime > 0)
            *percent = int(b.progress * 100 / gBuildingTypes[t->upgradeNext].buildTime);
        return a;
    case 109: {
        const TrainingSlot* ts = BuildingTraining(side, slot);
        int u = ts ? ts->unitType : 0;
        if (u > 0 && u < MAX_UNIT_TYPES && gUnitTypes[u].buildTime > 0)
            *percent = int(b.progress * 100 / gUnitTypes[u].buildTime);
        return a;
    }
    case 137: {
        const LabSlot* ls = BuildingLab(side, slot);
        int p = ls ? ls->project : 0;
        if (p > 0 && p < MAX_PROJECT_DEFS && gProjectDefs[p].buildTime > 0)
            *percent = int(b.progress * 100 / gProjectDefs[p].buildTime);
        return a;
    }
    // Reported by code alone, with the percentage left at -1.
    case 116: case 119: case 120: case 121: case 122: case 123:
    case 132: case 133: case 134: case 135: case 139: case 140:
        return a;
    default:
        return 0;
    }
}

int GroupCount(int n) { return n >= 0 && n < GROUPS ? gControlGroups[n].count : 0; }

// Takes groups 1 to 8 off the live count, which is right only while a unit sits in at most one of
// them. AssignSelectionToGroup keeps that rule.
int UngroupedUnitCount(uint16_t side) {
    if (side >= SIDES) return 0;
    double n = UnitHeaderLive(side);
    for (int g = 1; g <= 8; g++) n -= gControlGroups[g].count;
    return int(n);
}

// Searches upward without wrapping; 0 means none is left, and passing that 0 back in starts again
// from the first slot.
int NextLiveUnit(int slot) {
    for (int s = slot + 1; s < SIDE_SLOTS; s++)
        if (s > 0 && gUnits[gLocalSide][s].hitPoints > 0) return s;
    return 0;
}

// Counts from 1, so n = 1 gives the first ungrouped unit. A smaller n, or one beyond the last,
// gives 0.
int NthUngroupedUnit(int n) {
    int seen = 0;
    for (int s = 1; s < SIDE_SLOTS; s++) {
        const Unit& u = gUnits[gLocalSide][s];
        if (u.hitPoints > 0 && u.group == 0 && ++seen == n) return s;
    }
    return 0;
}

// The flag orders of the local side's selection and groups: orders 52 and 53 naming the unit.
void GroupFlagOrder(uint16_t slot, int code, int bit) {
    // A code other than 52 clears the flag. The change goes out as a unit command instead of being
    // written to the unit directly.
    if (code == 52) UnitCmdSetFlag(gLocalSide, slot, bit);
    else UnitCmdClearFlag(gLocalSide, slot, bit);
}

// Closes the gap by shifting, which keeps the order of the remaining members. The index must name
// an existing member.
static void GroupDelete(ControlGroup* g, int index) {
    for (int i = index; i + 1 < g->count; i++) g->members[i] = g->members[i + 1];
    g->count--;
}

// For n = 0, the selection, the unit keeps its group number, since being deselected does not take
// it out of its group. The flag order is sent even if the unit was not found in the list.
void GroupRemoveUnit(uint16_t slot, ControlGroup* group, int n) {
    if (!group) return;
    for (int i = 0; i < group->count && i < GROUP_MAX; i++)
        if (group->members[i] == slot) { GroupDelete(group, i); break; }
    if (n > 0 && slot < SIDE_SLOTS) gUnits[gLocalSide][slot].group = 0;
    GroupFlagOrder(slot, 53, n);
}




// Replaces group n with the selection in two passes. The old members are released first, while the
// list still names them; then each selected unit leaves its former group and joins this one. A
// unit in both lists is released and then added again.
void AssignSelectionToGroup(int n) {
    if (n <= 0 || n >= GROUPS) return;
    ControlGroup& g = gControlGroups[n];
    for (int i = 0; i < g.count; i++) {
        uint16_t s = g.members[i];
        if (s < SIDE_SLOTS && gUnits[gLocalSide][s].group != 0) {
            gUnits[gLocalSide][s].group = 0;
            GroupFlagOrder(s, 53, n);
        }
    }
    g = gControlGroups[0];
    for (int i = 0; i < g.count; i++) {
        uint16_t s = g.members[i];
        if (s >= SIDE_SLOTS) continue;
        Unit& u = gUnits[gLocalSide][s];
        int m = u.group;
        if (m != 0 && m != n && m < GROUPS) {
            GroupFlagOrder(s, 53, m);
            ControlGroup& gm = gControlGroups[m];
            // The last member fills the gap, so the order of the group left behind can change.
            for (int k = 0; k < gm.count; k++)
                if (gm.members[k] == s) { gm.members[k] = gm.members[gm.count - 1]; gm.count--; break; }
        }
        u.group = uint8_t(n);
        GroupFlagOrder(s, 52, n);
    }
}

void SetUnitFlag(uint16_t side, uint16_t slot, int bit) {
    if (side >= SIDES || slot >= SIDE_SLOTS || bit < 0 || bit > 15) return;
    gUnits[side][slot].flags = uint16_t(gUnits[side][slot].flags | (1u << bit));
}

void ClearUnitFlag(uint16_t side, uint16_t slot, int bit) {
    if (side >= SIDES || slot >= SIDE_SLOTS || bit < 0 || bit > 15) return;
    gUnits[side][slot].flags = uint16_t(gUnits[side][slot].flags & ~(1u << bit));
}

// Gives the unit's place in map pixels, moving smoothly between cells; a bad reference gives 0, 0.
// Classes from 15 up take their offset from the step table, the others from facing and step.
void UnitPixelPosition(uint16_t side, uint16_t slot, int* x, int* y) {
    *x = *y = 0;
    if (!UnitRefOk(side, slot)) return;
    const Unit& u = gUnits[side][slot];
    int cls = u.type > 0 && u.type < MAX_UNIT_TYPES ? gUnitTypes[u.type].typeClass : 0;
    int W = gMapPixelWidth, H = gMapPixelHeight;
    if (cls >= 15) {
        int row = u.stepRow < STEP_ROWS ? u.stepRow : 0;
        int step = u.step >= 0 && u.step < STEP_SUBSTEPS ? u.step : 0;
        // Wrapped as for ground units, so that every consumer may index the map with it.
        *x = (u.cellX * 32 + gStepTable[row][step].x) % W;
        *y = (u.cellY * 32 + gStepTable[row][step].y) % H;
        return;
    }
    int f = u.facing <= 24 ? u.facing : 0;
    int vx = gFacingBackOffsets[f].dx, vy = gFacingBackOffsets[f].dy;
    // The cell is already the one being entered, and the unit closes in on it from behind. At cell
    // 5 with a back offset of -1, step 0 gives 160 - 31 + 16 = 145 and step 31 gives 176, the
    // centre.
    int back = 31 - u.step;
    *x = ((W + u.cellX * 32 + vx * back + 16) % W + W) % W;
    *y = ((H + u.cellY * 32 + vy * back + 16) % H + H) % H;
}

void SetViewCellX(int x) { gViewCellX = x; gViewPixelX = x * 32; }
void SetViewCellY(int y) { gViewCellY = y; gViewPixelY = y * 32; }

// Maps a type class to the index in PlayerLimits.used; -1 means the type is not counted.
int UnitCategory(int unitType) {
    if (unitType <= 0 || unitType >= MAX_UNIT_TYPES) return -1;
    int c = gUnitTypes[unitType].typeClass;
    if (c >= 11 && c <= 14) return 0;
    if (c >= 1 && c <= 10) return 1;
    if (c >= 17 && c <= 18) return 2;
    if (c >= 15 && c <= 16) return 3;
    return -1;
}

// Squads weigh as many as their soldiers, so a squad of five uses five places.
static int CategoryWeight(int unitType, int cat) {
    return cat == 1 ? gUnitTypes[unitType].squadSize : 1;
}

// Must be balanced by PlayerUnitCountSub with the type the unit has at that time. When a squad
// changes size in between, the squad code corrects used[1] itself.
void PlayerUnitCountAdd(uint16_t side, int unitType) {
    int cat = UnitCategory(unitType);
    if (cat < 0 || side >= SIDES) return;
    gPlayerLimits[side].used[cat] += CategoryWeight(unitType, cat);
}

void PlayerUnitCountSub(uint16_t side, int unitType) {
    int cat = UnitCategory(unitType);
    if (cat < 0 || side >= SIDES) return;
    gPlayerLimits[side].used[cat] -= CategoryWeight(unitType, cat);
}
