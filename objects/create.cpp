#include "objects/create.h"
#include "ai/ai.h"
#include "defs/units.h"
#include "objects/flymove.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/session.h"

static inline bool TypeValid(int t) { return t >= 1 && t < MAX_UNIT_TYPES; }

int UnitSlotFindFree(int side, int limit)
{
    if (!SideValid(side)) return 0;
    int last = limit == CREATE_LIMIT_ORDERS ? UNIT_LIMIT : SIDE_SLOTS - 1;
    for (int s = 1; s <= last; s++)
        if (gUnits[side][s].type == 0) return s;
    return 0;
}

static void InitCommon(int slot, int unitType, int side)
{
    Unit& u = gUnits[side][slot];
    const UnitType& t = gUnitTypes[unitType];
    u = Unit{};
    u.type = (uint16_t)unitType;
    u.step = 31;
    u.hitPoints = t.maxHitPoints;
    u.facing = u.wantedFacing = 1;
    u.stepTime = u.turnTime = gGameTime;
    u.path = UNIT_PATH_NONE;
    for (int i = 0; i < 4; i++) {
        WeaponSlot& w = u.weapons[i];
        w.weaponDef = t.weapons[i].weapon;
        w.loaded = t.weapons[i].armed;
        w.active = w.loaded;
        if (w.weaponDef > 0 && w.weaponDef < MAX_WEAPON_DEFS) {
            w.roundsLeft = gWeaponDefs[w.weaponDef].ammo;
            w.magazinesLeft = gWeaponDefs[w.weaponDef].pocket;
        }
    }
}

static void CountCreated(int side)
{
    UnitHeaderLive(side) += 1.0;
    UnitHeaderSlots(side)++;
    if (gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS) {
        gPlayers[side].unitsOnPlanet[gCurrentPlanet]++;
        gPlayers[side].unitsMade[gCurrentPlanet]++;
    }
    PanelCommand(14);
}

void InitUnitRecord(int slot, int unitType, int side)
{
    if (!SideValid(side) || !SlotValid(slot) || !TypeValid(unitType)) return;
    InitCommon(slot, unitType, side);
    // Squad members come with the squad table; until then a squad type stands as one body.
    gUnits[side][slot].link = (uint16_t)slot;
    CountCreated(side);
}

void InitSteppingUnitRecord(int slot, int unitType, int side)
{
    if (!SideValid(side) || !SlotValid(slot) || !TypeValid(unitType)) return;
    InitCommon(slot, unitType, side);
    Unit& u = gUnits[side][slot];
    const UnitType& t = gUnitTypes[unitType];
    u.link = 0;
    u.order = u.state = 31;
    u.altitude = t.heightOffset;
    u.stepRow = 1;
    u.facing = u.wantedFacing = gStepTable[1][31].facing;
    u.terrainFactor = 1.0;
    CountCreated(side);
}

static void CrewBoard(int side, int crew)
{
    if (crew == 0) return;
    gPopulation[side].free -= crew;
    gPopulation[side].inUnits += crew;
}

int SpawnAirUnit(int x, int y, int unitType, int side, int limit)
{
    if (!SideValid(side) || !TypeValid(unitType)) return 0;
    int slot = UnitSlotFindFree(side, limit);
    if (!slot) return 0;
    const UnitType& t = gUnitTypes[unitType];
    UnitHeaderLimitCount(side)++;
    PlayerUnitCountAdd((uint16_t)side, unitType);  // keeps the category count in step with removal
    InitSteppingUnitRecord(slot, unitType, side);
    Unit& u = gUnits[side][slot];
    u.order = u.state = 19;
    u.altitude = t.airHeight;
    CellChainInsert(side, slot, x & gCellMaskX, y & gCellMaskY);
    CrewBoard(side, t.human);
    SightAdd(side, u.cellX, u.cellY, t.sight);
    AiNoteUnitCreated(side, unitType, slot, 4);
    return slot;
}

static void PlaceOnCell(int side, int slot, int x, int y)
{
    Unit& u = gUnits[side][slot];
    u.order = u.state = 1;
    u.cellX = (uint8_t)x;
    u.cellY = (uint8_t)y;
    uint8_t& pass = gPassability[MapIndex(x, y)];
    u.savedPassability = pass;
    u.terrainFactor = pass;
    MapCell& c = MapCellAt(x, y);
    c.occupant = (uint16_t)slot;
    c.occupantKind = (uint8_t)(side | OCCUPANT_UNIT);
    pass = 0;
}

int SpawnUnitNear(int x, int y, int unitType, int side, int limit)
{
    if (!SideValid(side) || !TypeValid(unitType)) return 0;
    const UnitType& t = gUnitTypes[unitType];
    x &= gCellMaskX;
    y &= gCellMaskY;
    // Walk the row for the first free passable cell, at most one map width and one more.
    int n = 0;
    while (MapCellAt(x, y).occupantKind != 0 || gPassability[MapIndex(x, y)] == 0) {
        if (++n > gMapWidth + 1) return 0;
        x = (x + 1) & gCellMaskX;
    }
    int slot = UnitSlotFindFree(side, limit);
    if (!slot) return 0;
    UnitHeaderLimitCount(side)++;
    PlayerUnitCountAdd((uint16_t)side, unitType);
    InitUnitRecord(slot, unitType, side);
    PlaceOnCell(side, slot, x, y);
    if (t.squadSize == 0) CrewBoard(side, t.human);
    SightAdd(side, x, y, t.sight);
    AiNoteUnitCreated(side, unitType, slot, 4);
    return slot;
}

int SpawnUnitAtCell(int x, int y, int unitType, int side)
{
    if (!SideValid(side) || !TypeValid(unitType)) return 0;
    x &= gCellMaskX;
    y &= gCellMaskY;
    if (MapCellAt(x, y).occupantKind != 0) return 0;
    int slot = UnitSlotFindFree(side, CREATE_LIMIT_ORDERS);
    if (!slot) return 0;
    UnitHeaderLimitCount(side)++;
    gPlayerLimits[side].used[1]++;
    InitUnitRecord(slot, unitType, side);
    PlaceOnCell(side, slot, x, y);
    SightAdd(side, x, y, gUnitTypes[unitType].sight);
    AiNoteUnitCreated(side, unitType, slot, 4);
    return slot;
}

// Production sites are the docks of factories and hangars, which come with the docking code;
// until then there is no site and production is refused with code 1, leaving the counters
// as they were.
int ProduceUnit(int side, int unitType)
{
    if (!SideValid(side) || !TypeValid(unitType)) return 1;
    const UnitType& t = gUnitTypes[unitType];
    const PlayerLimits& l = gPlayerLimits[side];
    int cls = t.typeClass;
    if (UnitHeaderLimitCount(side) + 1 >= 91) return 6;
    if (cls >= 1 && cls <= 10 && l.used[1] + t.squadSize > l.capacity[1]) return 16;
    if (cls >= 11 && cls <= 14 && l.capacity[0] <= l.used[0]) return 15;
    if (cls >= 15 && cls <= 16 && l.capacity[3] <= l.used[3]) return 17;
    if (cls >= 17 && cls <= 18 && l.capacity[2] <= l.used[2]) return 18;
    return 1;
}
