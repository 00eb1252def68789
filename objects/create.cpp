/*
 * Fills new unit and building records and puts them into the world: on a map cell, in a cell's air
 * chain, or inside a dock. A spawner finds a slot, raises the side's counts, fills the record and
 * then places it, boards crew and adds sight; filling wipes the slot, so placement has to come
 * after it. Production goes another way: the limits are tested, a dock is picked in rotation, and
 * the unit starts as a resident of that dock. Buildings get a sub-slot and a slot first, then
 * their footprint is stamped on the map, their dock record opened and their workers assigned.
 */
#include "objects/create.h"
#include "ai/ai.h"
#include "defs/anims.h"
#include "defs/units.h"
#include "objects/bld_local.h"
#include "objects/buildings.h"
#include "objects/economy.h"
#include "objects/flymove.h"
#include "objects/research.h"
#include "objects/docking.h"
#include "objects/squads.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/movetab.h"
#include "world/region.h"
#include "world/session.h"
#include "world/issue_unit.h"
#include "world/outbox.h"
#include "defs/buildings.h"
#include "engine/tiles.h"

static inline bool TypeValid(int t) { return t >= 1 && t < MAX_UNIT_TYPES; }

// Nothing is reserved here: the slot counts as free until an initialiser writes its type, so a
// second search before that returns the same number. Slot 0 is not searched, which lets 0 mean
// failure.
int UnitSlotFindFree(int side, int limit)
{
    if (!SideValid(side)) return 0;
    int last = limit == CREATE_LIMIT_ORDERS ? UNIT_LIMIT : SIDE_SLOTS - 1;
    for (int s = 1; s <= last; s++)
        if (gUnits[side][s].type == 0) return s;
    return 0;
}

// Resets the whole record first, so whatever a caller wants to differ has to be written after this
// call.
static void InitCommon(int slot, int unitType, int side)
{
    Unit& u = gUnits[side][slot];
    const UnitType& t = gUnitTypes[unitType];
    u = Unit{};
    u.type = (uint16_t)unitType;
    // 31 is the value a finished step ends on; the dock roll-out also counts up to it.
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
        // An empty or out-of-range weapon keeps the zero rounds and magazines left by the reset.
        if (w.weaponDef > 0 && w.weaponDef < MAX_WEAPON_DEFS) {
            w.roundsLeft = gWeaponDefs[w.weaponDef].ammo;
            w.magazinesLeft = gWeaponDefs[w.weaponDef].pocket;
        }
    }
}

// Has to run once per record made. The per-planet counters are skipped when no valid planet is
// current, while the header counts rise regardless.
static void CountCreated(int side)
{
    UnitHeaderLive(side) += 1.0;
    UnitHeaderSlots(side)++;
    if (gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS) {
        gPlayers[side].unitsOnPlanet[gCurrentPlanet]++;
        gPlayers[side].unitsMade[gCurrentPlanet]++;
    }
    OutboxPanel(uint8_t(side), 14);
}

void InitUnitRecord(int slot, int unitType, int side)
{
    if (!SideValid(side) || !SlotValid(slot) || !TypeValid(unitType)) return;
    InitCommon(slot, unitType, side);
    // Set before the squad members are built. DockUnitExit later reads link as the head of the
    // member chain.
    gUnits[side][slot].link = (uint16_t)slot;
    SquadMembersInit(side, slot, unitType);
    CountCreated(side);
}

// The variant for units that move by the step table. They have no member chain (link 0) and start
// in order and state 31 at their low height; SpawnAirUnit then overwrites order, state and
// altitude for a unit that begins in flight.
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
    // Row 1, step 31 matches the stepRow and step just stored, so the facing agrees with the table
    // from the start.
    u.facing = u.wantedFacing = gStepTable[1][31].facing;
    u.terrainFactor = 1.0;
    CountCreated(side);
}

// The crew joins the people first, then serves in the unit: the total counts it.
static void CrewBoard(int side, int crew)
{
    if (crew == 0) return;
    PopulationAdd(side, crew);
    gPopulation[side].free -= crew;
    gPopulation[side].inUnits += crew;
}

// Does not look at what stands on the cell, since flyers join a chain and leave the cell's
// occupant alone.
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
    // The reset left the record's cell at 0, 0 and the sight below reads it from the record, so
    // the insert comes first.
    CellChainInsert(side, slot, x & gCellMaskX, y & gCellMaskY);
    CrewBoard(side, t.human);
    SightAdd(side, u.cellX, u.cellY, t.sight);
    AiNoteUnitCreated(side, unitType, slot, 4);
    return slot;
}

// Expects coordinates already wrapped to the map. The old passability is kept in the unit before
// the cell is closed: a cell of 3 gives savedPassability 3 and terrainFactor 3.0, then becomes 0.
// DockUnitEnter puts the saved value back.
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
    // The side sits in the low four bits and the kind of object in the high ones; DockExitBlocked
    // takes them apart again.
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
    // Just x moves, wrapping at the map edge. On a map 64 wide a full row fails at the 66th test.
    // The search precedes the counting, so a failure leaves nothing to undo.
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
    // A squad boards no crew, which matches the dock code, where squads move no people either.
    if (t.squadSize == 0) CrewBoard(side, t.human);
    SightAdd(side, x, y, t.sight);
    AiNoteUnitCreated(side, unitType, slot, 4);
    return slot;
}

// Takes the given cell or fails: unlike SpawnUnitNear it does not walk on to a neighbour, and it
// tests the occupant without testing passability.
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

// Production sites are the docks of factories, barracks and hangars (the docking code's records).
static bool SiteAccepts(int side, int d, int unitType, bool byHint)
{
    const DockSlot& k = gDockSlots[side][d];
    if (!SlotValid(k.building)) return false;
    const Building& b = gBuildings[side][k.building];
    // A site must name a live building with flags 3 and a nonzero animation set, and be below both
    // the housing and the unit count limit.
    if (!b.type || b.type >= MAX_BUILDING_TYPES || b.flags != 3 || b.animSet == 0 || k.housing >= DOCK_HOUSING_MAX ||
        k.unitCount >= DOCK_UNITS)
        return false;
    // A hinted dock is matched against the exact unit type, a searched one by building class
    // against unit class.
    return byHint ? BuildingServesUnitType(b.type, unitType) != 0
                  : BuildingClassServesUnit(gBuildingTypes[b.type].typeClass, gUnitTypes[unitType].typeClass) != 0;
}

// A hint is final: if that dock refuses, the result is 0 and no other dock is tried.
int PickProductionSite(int side, int unitType, int siteHint)
{
    if (!SideValid(side) || !TypeValid(unitType)) return 0;
    if (siteHint) return siteHint >= 1 && siteHint < DOCK_RECORDS && SiteAccepts(side, siteHint, unitType, true) ? siteHint : 0;
    int cls = gUnitTypes[unitType].typeClass;
    if (cls >= 19 && cls <= 24) return 1;
    int cat = UnitCategory(unitType);
    int start = cat >= 0 ? gPlayerLimits[side].siteCursor[cat] : 0;
    // The building field of record 0 holds the number of docks in use, so the search can stop once
    // that many have refused.
    int docks = gDockSlots[side][0].building, refused = 0;
    for (int i = 1; i <= 25 && refused < docks; i++) {
        // Starts just after the last dock used for this category: a cursor of 5 gives 6 first and
        // reaches 5 again on the 24th turn; a cursor of 24 wraps to 1.
        int d = ((start + i - 1) % 24) + 1;
        if (!gDockSlots[side][d].building) continue;
        if (SiteAccepts(side, d, unitType, false)) {
            // Moves on success alone, which spreads a category's units over its docks in turn.
            if (cat >= 0) gPlayerLimits[side].siteCursor[cat] = d;
            return d;
        }
        refused++;
    }
    return 0;
}

// Needs a filled record, because the initialisers would wipe the dock, state and cell set here.
// State 31 is a unit at rest inside, the one state from which DockUnitLeave lets it out.
void RegisterAtProductionSite(int side, int unitSlot, int site)
{
    if (!SideValid(side) || !SlotValid(unitSlot) || site < 1 || site > 24) return;
    Unit& u = gUnits[side][unitSlot];
    u.dock = (uint8_t)site;
    u.state = 31;
    u.cellX = (uint8_t)gDockSlots[side][site].entryX;
    u.cellY = (uint8_t)gDockSlots[side][site].entryY;
    DockSlotAddUnit(side, unitSlot, site);
    OutboxPanel(uint8_t(side), 7);
}

// The slot is looked up before the site, so a side with no free slot does not advance the site
// cursor. Both are known before the record is written, and a failure leaves the slot free.
static int Produce(int unitType, int side, int hint, bool ground)
{
    int slot = UnitSlotFindFree(side, CREATE_LIMIT_ORDERS);
    if (!slot) return 0;
    int site = PickProductionSite(side, unitType, hint);
    if (!site) return 0;
    if (ground) InitUnitRecord(slot, unitType, side);
    else InitSteppingUnitRecord(slot, unitType, side);
    RegisterAtProductionSite(side, slot, site);
    return slot;
}

int ProduceGroundUnit(int unitType, int side, int hint)
{
    if (!SideValid(side) || !TypeValid(unitType)) return 0;
    return Produce(unitType, side, hint, true);
}

int ProduceSteppingUnit(int unitType, int side, int hint)
{
    if (!SideValid(side) || !TypeValid(unitType)) return 0;
    return Produce(unitType, side, hint, false);
}

// Returns 0 on success and a nonzero reason code otherwise. The tests run in order, so the overall
// unit limit is reported before a category limit.
int ProduceUnit(int side, int unitType)
{
    if (!SideValid(side) || !TypeValid(unitType)) return 1;
    const UnitType& t = gUnitTypes[unitType];
    const PlayerLimits& l = gPlayerLimits[side];
    int cls = t.typeClass;
    // With 89 units the sum is 90 and passes; with 90 it is 91 and is refused.
    if (UnitHeaderLimitCount(side) + 1 >= 91) return 6;
    // A squad needs room for all its members: with capacity 20 and 15 used, a squad of 5 passes,
    // while with 16 used it is refused.
    if (cls >= 1 && cls <= 10 && l.used[1] + t.squadSize > l.capacity[1]) return 16;
    if (cls >= 11 && cls <= 14 && l.capacity[0] <= l.used[0]) return 15;
    if (cls >= 15 && cls <= 16 && l.capacity[3] <= l.used[3]) return 17;
    if (cls >= 17 && cls <= 18 && l.capacity[2] <= l.used[2]) return 18;
    PlayerUnitCountAdd((uint16_t)side, unitType);
    UnitHeaderLimitCount(side)++;
    int slot = t.moveCodeA == 15 ? ProduceGroundUnit(unitType, side, 0) : ProduceSteppingUnit(unitType, side, 0);
    if (!slot) {
        // A failed production gives the counts back, or each failure would lower the limit.
        PlayerUnitCountSub((uint16_t)side, unitType);
        UnitHeaderLimitCount(side)--;
        return 1;
    }
    AiNoteUnitCreated(side, unitType, slot, 4);
    return 0;
}

// The first index is the x offset and the second the y offset. Its twelve ones form a ring, and
// each of them meets exactly one of the four edge tests in SpawnArmy, so a unit gets a single
// patrol order.
static const uint8_t kArmyPattern[7][7] = {
    {0, 0, 1, 0, 1, 0, 0},
    {0, 0, 0, 1, 0, 0, 0},
    {1, 0, 0, 0, 0, 0, 1},
    {0, 1, 0, 0, 0, 1, 0},
    {1, 0, 0, 0, 0, 0, 1},
    {0, 0, 0, 1, 0, 0, 0},
    {0, 0, 1, 0, 1, 0, 0},
};

static bool BlockFree(int x, int y)
{
    for (int k = 0; k < 7; k++)
        for (int l = 0; l < 7; l++) {
            int cx = (x + k) & gCellMaskX, cy = (y + l) & gCellMaskY;
            if (MapCellAt(cx, cy).occupantKind != 0 || gPassability[MapIndex(cx, cy)] == 0) return false;
        }
    return true;
}

// Uses the first free 7 by 7 block, scanning y within x. Units that find no slot are skipped, and
// the result is still 1 once a block was found.
int SpawnArmy()
{
    int side = gLocalSide;
    if (!SideValid(side)) return 0;
    int type = FindStartUnitType(gLocalRace) + 1;
    if (!TypeValid(type)) return 0;
    for (int x = 0; x < gMapWidth; x++)
        for (int y = 0; y < gMapHeight; y++) {
            if (!BlockFree(x, y)) continue;
            for (int k = 0; k < 7; k++)
                for (int l = 0; l < 7; l++) {
                    if (!kArmyPattern[k][l]) continue;
                    int cx = (x + k) & gCellMaskX, cy = (y + l) & gCellMaskY;
                    int slot = SpawnUnitNear(cx, cy, type, side, CREATE_LIMIT_SETUP);
                    if (!slot) continue;
                    // One cell towards the middle of the block.
                    if (k <= 1) UnitCmdPatrolUngrouped(side, slot, (cx + 1) & gCellMaskX, cy);
                    if (l <= 1) UnitCmdPatrolUngrouped(side, slot, cx, (cy + 1) & gCellMaskY);
                    if (k >= 5) UnitCmdPatrolUngrouped(side, slot, (cx - 1) & gCellMaskX, cy);
                    if (l >= 5) UnitCmdPatrolUngrouped(side, slot, cx, (cy - 1) & gCellMaskY);
                }
            // Offset 3 is the middle of the seven cells.
            OutboxPost(OUT_CAMERA, uint8_t(side), 0, (x + 3) & gCellMaskX, (y + 3) & gCellMaskY);
            OutboxShake(uint8_t(side), 100);
            OutboxSound(uint8_t(side), 165, -1, -1, 100);
            return 1;
        }
    return 0;
}

// ---- Buildings ----

static inline bool BuildingTypeValid(int t) { return t >= 1 && t < MAX_BUILDING_TYPES; }

// Trusts the caller that the slot is free and the footprint clear, and overwrites both.
// PlaceBuilding is the caller that finds a slot first.
void CreateBuilding(int x, int y, int slot, int type, int workersWanted, int side, int subSlot)
{
    if (!SideValid(side) || !SlotValid(slot) || !BuildingTypeValid(type)) return;
    const BuildingType& bt = gBuildingTypes[type];
    Building& b = gBuildings[side][slot];
    b = Building{};
    b.slot = (uint16_t)slot;
    b.type = (uint16_t)type;
    b.activity = 100;
    b.stepTime = gGameTime;
    b.hitPoints = bt.maxHitPoints;
    b.subSlot = (uint8_t)subSlot;
    b.cellX = (uint8_t)(x & gCellMaskX);
    b.cellY = (uint8_t)(y & gCellMaskY);
    for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++) {
            if (!bt.footprint[i][j]) continue;
            int cx = (x + i) & gCellMaskX, cy = (y + j) & gCellMaskY;
            MapCell& c = MapCellAt(cx, cy);
            c.occupant = (uint16_t)slot;
            c.occupantKind = (uint8_t)(side | OCCUPANT_BUILDING);
            // The former passability is not saved here, unlike for a unit.
            gPassability[MapIndex(cx, cy)] = 0;
        }
    SightAddFootprint(side, b.cellX, b.cellY, type, bt.sight);
    if (TowerClass(bt.typeClass)) TowerSlotInit(side, subSlot, slot, type);
    RegionBlockFootprint(b.cellX, b.cellY, type);
    for (int i = 0; i < 12; i++) b.cycleTimers[i] = gGameTime;
    b.cycleFrames[0] = bt.anims[0] > 0 && bt.anims[0] < MAX_ANIM_FRAMES ? bt.anims[0] : 0;
    for (int i = 0; i < 4; i++) b.damageTimes[i] = gGameTime;
    BuildingSubSlotInit(side, slot, bt.typeClass, subSlot);
    BuildingHeaderSlots(side)++;
    BuildingHeaderSlots2(side)++;
    BuildingHeaderLive(side) += 1.0;
    if (gPlayers[side].flags & PLAYER_COMPUTER) gBuildingCreatedFlag = 1;
    if (gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS) {
        gPlayers[side].buildingsOnPlanet[gCurrentPlanet]++;
        gPlayers[side].buildingsMade[gCurrentPlanet]++;
        // The sixth building made on a planet above 3, other than 31, takes back the flag raised a
        // few lines earlier; the count was just raised, so it includes this building.
        if ((gPlayers[side].flags & PLAYER_COMPUTER) && gCurrentPlanet > 3 && gCurrentPlanet != 31 &&
            gPlayers[side].buildingsMade[gCurrentPlanet] > 5)
            gBuildingCreatedFlag = 0;
    }
    OutboxPanel((uint8_t)side, 14);
    // Reads the type, cell and sub-slot stored above, so it cannot move earlier. It returns
    // without effect for classes that have no dock.
    DockSlotOpen(side, slot);
    int cap = bt.builder;
    Population& p = gPopulation[side];
    if (p.free > 0 && cap > 0) {
        // -1 asks for the full crew, -2 for half the free people up to that crew: with a crew of
        // 20, 30 free people give 15 and 50 give 20. One free person gives 0, and nobody is
        // assigned.
        int n = workersWanted == -1 ? cap : workersWanted == -2 ? (p.free / 2 < cap ? p.free / 2 : cap) : workersWanted;
        if (n > 0) BuildingAssignWorkers(side, slot, n);
    }
    // A building that needs no builders counts as staffed at once.
    if (cap <= 0 || b.workers > 0) BuildingSetStaffed(side, slot);
    BuildingProgressUpdate(side, slot);
}

// A sub-slot of 0 leaves the slot at 0 too, so both failures share one exit that tells the AI. A
// dock's -1 is passed on as 0, and DockSlotOpen then takes the first free record if there is one.
int PlaceBuilding(int x, int y, int type, int workersWanted, int side, int limit)
{
    if (!SideValid(side) || !BuildingTypeValid(type)) return 0;
    int sub = BuildingSubSlotFind(side, gBuildingTypes[type].typeClass, limit);
    int slot = 0;
    if (sub != 0) {
        int last = limit == CREATE_LIMIT_ORDERS ? UNIT_LIMIT : SIDE_SLOTS - 1;
        for (int s = 1; s <= last && !slot; s++)
            if (gBuildings[side][s].type == 0) slot = s;
    }
    if (!slot) {
        AiNoteBuildingEvent(side, 0, type, x, y, 2);
        return 0;
    }
    CreateBuilding(x, y, slot, type, workersWanted, side, sub < 0 ? 0 : sub);
    PowerOnPlace(side, slot);
    BuildingPanelRefreshList(side, slot);
    AiNoteBuildingEvent(side, slot, type, x, y, 0);
    return slot;
}

int BuildingFootprintFree(int x, int y, int type)
{
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return 0;
    const BuildingType& bt = gBuildingTypes[type];
    for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++) {
            if (!bt.footprint[i][j]) continue;
            int cx = (x + i) & gCellMaskX, cy = (y + j) & gCellMaskY;
            if (MapCellAt(cx, cy).occupantKind != 0 || gPassability[MapIndex(cx, cy)] == 0) return 0;
        }
    return 1;
}

// The enabling research is made available before placement, and stays so if no slot is found.
int SpawnBuilding(int side, int type, int x, int y)
{
    if (!SideValid(side) || !BuildingTypeValid(type) || !FootprintIsFree(x, y, type, 8)) return 0;
    int node = gBuildingTypes[type].enablingNode;
    if (!ResearchAvailable(side, node)) ResearchMakeAvailable(side, node);
    int slot = PlaceBuilding(x, y, type, -2, side, CREATE_LIMIT_ORDERS);
    // Leaves 3.0 of the build time to run: a build time of 60 starts at 57.
    if (slot) gBuildings[side][slot].progress = gBuildingTypes[type].buildTime - 3.0;
    return slot;
}
