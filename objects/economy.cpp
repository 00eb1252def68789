// A side's economy: stocks, people, workers, power, costs and footprints.
#include "objects/economy.h"

#include "ai/ai.h"
#include "defs/defs.h"
#include "objects/bld_local.h"
#include "objects/buildings.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "world/loop.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/session.h"

// Keeps each side's stocks, people, building workers and power, and decides whether units,
// buildings, research, repairs and flights can be paid for. The state lives in global tables
// indexed by side, and buildings and units also by slot, where slot 0 means none. Purchases first
// test every condition, then take the price, so a refusal changes nothing and a return of 0 means
// the price is already charged; refunds give it back. People move between free, in buildings and
// in units, and the counts must keep adding up to the total. Power is a flag spread from building
// to building over the map, separate from the supply ratio.
static inline bool KindOk(int k) { return k >= 0 && k < 10; }
// Gives null for an empty slot or a type number outside the table, so callers test the result
// before reading the type.
static inline const BuildingType* BType(int side, int slot) {
    int t = gBuildings[side][slot].type;
    return t > 0 && t < MAX_BUILDING_TYPES ? &gBuildingTypes[t] : nullptr;
}

// ---- Stocks ----

void PlayerResourceAdd(int side, int kind, int amount) {
    if (!SideValid(side) || !KindOk(kind)) return;
    // The sum is made in 64 bits and held between 0 and the 32-bit maximum, so neither a huge gain
    // nor a negative amount can wrap the stock.
    int64_t v = int64_t(gResourceStocks[side].amount[kind]) + amount;
    if (v < 0) v = 0;
    gResourceStocks[side].amount[kind] = v > 0x7FFFFFFF ? 0x7FFFFFFF : int32_t(v);
    AiNoteIncome(side, kind, amount);
}

// Takes no more than the stock holds and reports what was really taken: with 30 in stock, a
// request for 50 takes 30. It does not refuse, so prices must be checked beforehand.
void PlayerResourceTake(int side, int kind, int amount) {
    if (!SideValid(side) || !KindOk(kind) || amount <= 0) return;
    int32_t& stock = gResourceStocks[side].amount[kind];
    int taken = amount < stock ? amount : stock;
    stock -= taken;
    AiNoteIncome(side, kind, -taken);
}

int ResourceTrimExcess(int side, int kind) {
    int32_t stock = gResourceStocks[side].amount[kind];
    // A tenth of the excess over the storage limit goes per call, rounded down. A stock of 1250
    // against a limit of 1000 loses 25; an excess of 9 loses nothing and returns 0.
    int n = int((double(stock) - gStorageLimits[side].limits[kind]) * 0.1);
    if (n <= 0) return 0;
    PlayerResourceTake(side, kind, n);
    return 1;
}

// ---- People ----

void PopulationAdd(int side, int n) {
    if (!SideValid(side)) return;
    Population& p = gPopulation[side];
    // Sums from a damaged file may be negative: no growth then, and the total stays inside
    // what the check takes, 0 to 2e9 (repeated console grants reach the top).
    double health = p.maxHealthGathered + 1.0;
    // Zero for n means natural growth: a tenth of the free people, scaled by gathered health. With
    // 200 free, 49 gathered and a maximum of 99, that is 20 * 50 / 100 = 10. Any other n is added
    // as it stands.
    double b = n == 0 ? (health > 0 ? p.free * 0.1 * (p.healthGathered + 1.0) / health : 0.0) : double(n);
    // Fractions stay in exactTotal, so growth of less than one person per call still adds up over
    // several calls.
    p.exactTotal += b;
    if (p.exactTotal > 2.0e9) p.exactTotal = 2.0e9;
    // Written as a negated comparison so that a NaN also ends up as 0.
    if (!(p.exactTotal >= 0)) p.exactTotal = 0;
    p.total = int32_t(p.exactTotal);
    // Only natural growth is held to the capacity; people added by number may exceed it.
    if (n == 0 && p.total > p.capacity) { p.total = p.capacity; p.exactTotal = p.capacity; }
    // Free people are derived from the other counts, which keeps the parts equal to the total.
    p.free = p.total - p.inBuildings - p.inUnits;
    OutboxPanel(uint8_t(side), 7);
}

void PopulationRemove(int side, int n) {
    if (!SideValid(side)) return;
    Population& p = gPopulation[side];
    // Zero for n means shrinking by a tenth of the people above capacity: 130 people with room for
    // 100 lose 3.
    double b = n == 0 ? (p.total - p.capacity) * 0.1 : double(n);
    p.exactTotal -= b;
    p.total = int32_t(p.exactTotal);
    if (p.total <= 0) { p.total = 0; p.exactTotal = 0; }
    // People in units are not removed here, so the total stops at their number.
    if (p.total < p.inUnits) { p.total = p.inUnits; p.exactTotal = p.inUnits; }
    // Counts read from a damaged file can be near the limits: summed wide, taken at most all.
    int64_t g = int64_t(p.free) + p.inUnits + p.inBuildings - p.total;
    if (g > 0) {
        WorkersTake(side, g > INT32_MAX ? INT32_MAX : int(g));
        OutboxPanel(uint8_t(side), 7);
    }
}

// Drops people from the parts only; the caller has already lowered the total and checked the side.
// Free people go first, then workers from buildings in turn.
void WorkersTake(int side, int n) {
    Population& p = gPopulation[side];
    int fromFree = p.free < n ? p.free : n;
    if (fromFree < 0) fromFree = 0;
    p.free -= fromFree;
    n -= fromFree;
    int last = 0;
    // A full pass that finds nobody ends the walk: the buildings hold fewer than asked.
    while (n > 0) {
        int took = 0;
        int s = p.workerCursor >= 0 && p.workerCursor < SIDE_SLOTS ? p.workerCursor : 0;
        for (int i = 0; i < SIDE_SLOTS - 1 && n > 0; i++) {
            // Steps through slots 1 to SIDE_SLOTS - 1 and from the last back to 1, so slot 0 is
            // never visited even when the cursor starts there.
            s = s % (SIDE_SLOTS - 1) + 1;
            Building& b = gBuildings[side][s];
            if (b.type == 0 || b.workers == 0) continue;
            // One worker per building and pass spreads the loss. BuildingReleaseWorkers would not
            // do here, since it returns the worker to the free people.
            if (BuildingRemoveWorkers(side, s, 1) == 1) {
                p.inBuildings--;
                // The cursor outlives the call, so the next loss begins with the building after
                // this one.
                p.workerCursor = s;
                last = s;
                took++;
                n--;
            }
        }
        if (took == 0) break;
    }
    if (last) BuildingPanelRefreshList(side, last);
}

int BuildingUsesPeople(int side, int slot) {
    const BuildingType* t = BType(side, slot);
    return t && t->usesPeople ? 1 : 0;
}

// Under these activities a building takes workers even if its type uses no people, and its limit
// is a builder count instead of the type's human count.
static bool ConstructionActivity(int a) { return a == 100 || a == 106 || a == 107 || a == 130; }

static int WorkerCapacity(int side, int slot) {
    const Building& b = gBuildings[side][slot];
    const BuildingType* t = BType(side, slot);
    if (!t) return 0;
    if (b.activity == 100 || b.activity == 106 || b.activity == 107) return t->builder;
    // During this activity the limit comes from the type being upgraded to; without a valid next
    // type there is room for nobody.
    if (b.activity == 130) {
        int next = t->upgradeNext;
        return next > 0 && next < MAX_BUILDING_TYPES ? gBuildingTypes[next].builder : 0;
    }
    return t->human;
}

// Changes the building alone and returns how many fitted. The side's population counts are left to
// the caller, as in BuildingAssignWorkers.
int BuildingAddWorkers(int side, int slot, int n) {
    if (!SideValid(side) || !SlotValid(slot) || n <= 0) return 0;
    Building& b = gBuildings[side][slot];
    if (!BuildingUsesPeople(side, slot) && !ConstructionActivity(b.activity)) return 0;
    int room = WorkerCapacity(side, slot) - b.workers;
    if (room < 0) room = 0;   // after an upgrade or an activity change
    int added = n < room ? n : room;
    b.workers = uint16_t(b.workers + added);
    BuildingProgressUpdate(side, slot);
    if (b.workers > 0) BuildingSetStaffed(side, slot);
    return added;
}

int BuildingRemoveWorkers(int side, int slot, int n) {
    if (!SideValid(side) || !SlotValid(slot) || n <= 0) return 0;
    Building& b = gBuildings[side][slot];
    int removed = n < b.workers ? n : b.workers;
    b.workers = uint16_t(b.workers - removed);
    BuildingProgressUpdate(side, slot);
    // The staffed flag is dropped only where people are needed, so a building that works without
    // them keeps it at zero workers.
    if (b.workers == 0 && (BuildingUsesPeople(side, slot) || ConstructionActivity(b.activity)))
        BuildingClearStaffed(side, slot);
    return removed;
}

int BuildingAssignWorkers(int side, int slot, int n) {
    if (!SideValid(side) || !SlotValid(slot)) return 0;
    Population& p = gPopulation[side];
    if (n > p.free) n = p.free;
    if (n <= 0) return 0;
    // Only the number that fitted leaves the free people, so free plus inBuildings stays the same.
    // With 8 free, 10 asked and room for 5, 5 move and 3 stay free.
    int moved = BuildingAddWorkers(side, slot, n);
    p.free -= moved;
    p.inBuildings += moved;
    BuildingPanelRefreshList(side, slot);
    return moved;
}

// The reverse of BuildingAssignWorkers: the removed workers become free again and the total does
// not change.
int BuildingReleaseWorkers(int side, int slot, int n) {
    if (!SideValid(side) || !SlotValid(slot)) return 0;
    int moved = BuildingRemoveWorkers(side, slot, n);
    Population& p = gPopulation[side];
    p.free += moved;
    p.inBuildings -= moved;
    BuildingPanelRefreshList(side, slot);
    return moved;
}

// Fits the workers to a type: surplus ones are released first, then new ones are assigned, and the
// staffed flag is settled last from the result.
void BuildingSetWorkers(int side, int slot, int type) {
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return;
    Building& b = gBuildings[side][slot];
    int need = ConstructionActivity(b.activity) ? gBuildingTypes[type].builder : gBuildingTypes[type].human;
    if (b.workers > need) BuildingReleaseWorkers(side, slot, b.workers - need);
    Population& p = gPopulation[side];
    // Offers half of the free people, rounded down, and the building keeps what it has room for.
    // With 30 free and room for 10, 15 are offered, 10 go in and 20 stay free; a single free
    // person is not offered.
    if (p.free > 0 && need > 0) BuildingAssignWorkers(side, slot, p.free / 2);
    // A need of zero counts as staffed, since no worker will ever arrive to set the flag.
    if (need <= 0 || b.workers > 0) BuildingSetStaffed(side, slot);
    else BuildingClearStaffed(side, slot);
    BuildingProgressUpdate(side, slot);
}

// ---- Power ----

void BuildingSetPowered(int side, int slot) {
    // Bit 1 of flags is power and bit 2 is staff; each setter leaves the other bits alone.
    gBuildings[side][slot].flags |= 1;
    BuildingPanelRefresh(side, slot);
}

void BuildingClearPowered(int side, int slot) {
    gBuildings[side][slot].flags &= uint8_t(~1);
    BuildingPanelRefresh(side, slot);
}

void BuildingSetStaffed(int side, int slot) {
    gBuildings[side][slot].flags |= 2;
    BuildingPanelRefreshList(side, slot);
}

void BuildingClearStaffed(int side, int slot) {
    gBuildings[side][slot].flags &= uint8_t(~2);
    BuildingPanelRefreshList(side, slot);
}

void PowerRatioUpdate(int side) {
    PowerBalance& p = gPowerBalance[side];
    // The added ones avoid a division by zero when nothing is demanded. Supply 49 against demand
    // 99 gives 0.5, and a surplus is capped at 1.
    double r = double(p.supplied + 1) / double(p.demanded + 1);
    p.ratio = r > 1.0 ? 1.0 : r;
    p.lastSupplied = p.supplied;
    p.lastDemanded = p.demanded;
    // Must follow the new ratio, so that progress is not updated while the old one is still
    // stored.
    BuildingProgressUpdateAll(side);
}

static int ClassOfSlot(int side, int slot) {
    const BuildingType* t = BType(side, slot);
    return t ? t->typeClass : 0;
}

static void CentreCell(int side, int slot, int* cx, int* cy) {
    const Building& b = gBuildings[side][slot];
    const BuildingType* t = BType(side, slot);
    // A slot without a valid type counts as one cell, so its centre is its own corner cell.
    int w = t ? t->sizeA : 1, h = t ? t->sizeB : 1;
    *cx = (b.cellX + w / 2) & gCellMaskX;
    *cy = (b.cellY + h / 2) & gCellMaskY;
}

// The building a cell names for the side, or 0.
static int SideBuildingAt(int side, int x, int y) {
    const MapCell& c = MapCellAt(x & gCellMaskX, y & gCellMaskY);
    // occupantKind joins the side and the building mark in one byte, so this single comparison
    // rejects both other sides' objects and things that are not buildings.
    if (c.occupantKind != uint8_t(side | OCCUPANT_BUILDING)) return 0;
    return SlotValid(c.occupant) ? c.occupant : 0;
}

// An explicit stack instead of recursion: a chain of 99 buildings stays shallow.
void PowerSpread(int side, int slot) {
    int stack[SIDE_SLOTS * 2];
    int top = 0;
    // Buildings are marked before they are pushed. The flag therefore doubles as the visited mark:
    // a building is pushed at most once, loops end, and the stack cannot fill up.
    BuildingSetPowered(side, slot);
    stack[top++] = slot;
    while (top > 0) {
        int s = stack[--top];
        const Building& b = gBuildings[side][s];
        int cls = ClassOfSlot(side, s);
        // Such a building receives power but passes none on. This holds for the starting building
        // too, which then powers only itself.
        if (b.animSet == 0 || cls == 5 || cls == 25) continue;
        int cx, cy;
        CentreCell(side, s, &cx, &cy);
        // The reach is a square of 31 by 31 cells around the centre, and touching one cell of
        // another building is enough. From a centre at column 40 it covers columns 25 to 55.
        for (int dx = -15; dx <= 15; dx++)
            for (int dy = -15; dy <= 15; dy++) {
                int o = SideBuildingAt(side, cx + dx, cy + dy);
                if (!o) continue;
                Building& ob = gBuildings[side][o];
                if (ob.type == 0 || (ob.flags & 1) || !(ob.hitPoints > 0)) continue;
                BuildingSetPowered(side, o);
                if (top < SIDE_SLOTS * 2) stack[top++] = o;
            }
    }
}

static bool HeadquartersSlot(int side, int slot) {
    return gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS &&
           gPlayers[side].presence[gCurrentPlanet] == slot;
}

void PowerRecompute(int side) {
    if (!SideValid(side)) return;
    // The headquarters is picked before the computation, because the choice of power sources
    // depends on it.
    if (gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS && gPlayers[side].presence[gCurrentPlanet] == 0) {
        int x = gPlayers[side].startX[gCurrentPlanet], y = gPlayers[side].startY[gCurrentPlanet];
        PlayerPickHeadquarters(side, x, y);
    }
    PowerComputeQuiet(side);
}

// Rebuilds the power flags in three passes: clear, spread from the sources, then mark those
// powered on their own. The side must be valid, and no headquarters is picked here.
void PowerComputeQuiet(int side) {
    // Old flags have to go first, as PowerSpread does not enter buildings that are already marked.
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gBuildings[side][s].type) gBuildings[side][s].flags &= uint8_t(~1);
    for (int s = 1; s < SIDE_SLOTS; s++) {
        const Building& b = gBuildings[side][s];
        if (b.type == 0 || !(b.hitPoints > 0)) continue;
        int cls = ClassOfSlot(side, s);
        bool base = cls == 6 || cls == 26;
        // Classes 6 and 26 are sources as headquarters or with animSet 0, and in the latter case
        // power just themselves. Classes 3 and 23 need a nonzero animSet.
        if ((base && (HeadquartersSlot(side, s) || b.animSet == 0)) || ((cls == 3 || cls == 23) && b.animSet != 0))
            PowerSpread(side, s);
    }
    // Runs after the spreading: a flag set earlier would make PowerSpread skip the building and
    // could break a chain leading through it. These buildings get power without spreading it.
    for (int s = 1; s < SIDE_SLOTS; s++) {
        const Building& b = gBuildings[side][s];
        if (b.type == 0) continue;
        int cls = ClassOfSlot(side, s);
        bool always = cls == 12 || cls == 13 || cls == 32 || cls == 33 || b.activity == 107 ||
                      ((cls == 6 || cls == 26) && !HeadquartersSlot(side, s) && b.activity != 100);
        if (always) BuildingSetPowered(side, s);
    }
}

// Handles one new building without recomputing the whole side; flags already set elsewhere stay.
void PowerOnPlace(int side, int slot) {
    int cls = ClassOfSlot(side, slot);
    if (cls == 12 || cls == 13 || cls == 32 || cls == 33) { BuildingSetPowered(side, slot); return; }
    if (cls == 6 || cls == 26) { PowerSpread(side, slot); return; }
    int cx, cy;
    CentreCell(side, slot, &cx, &cy);
    for (int dx = -15; dx <= 15; dx++)
        for (int dy = -15; dy <= 15; dy++) {
            int o = SideBuildingAt(side, cx + dx, cy + dy);
            if (!o || o == slot) continue;
            const Building& ob = gBuildings[side][o];
            int oc = ClassOfSlot(side, o);
            if (!(ob.flags & 1) || !(ob.hitPoints > 0) || ob.animSet == 0) continue;
            if (oc == 5 || oc == 25 || oc == 12 || oc == 13 || oc == 32 || oc == 33) continue;
            // One powered, living neighbour that can pass power on is enough. Spreading from the
            // new building also reaches unpowered ones it now connects.
            PowerSpread(side, slot);
            return;
        }
}

// ---- Costs ----

int CostCheck(int side, const DefCost* list) {
    // One missing kind gives REFUSE_SHORT plus its number; two or more give plain REFUSE_SHORT. If
    // kinds 2 and 5 are short, the result goes from REFUSE_SHORT + 2 to REFUSE_SHORT.
    int r = 0;
    for (int i = 0; i < COST_PAIRS && list[i].kind != 0; i++) {
        int k = list[i].kind;
        if (k < 1 || k > 9) continue;
        if (list[i].amount > gResourceStocks[side].amount[k]) r = r == 0 ? REFUSE_SHORT + k : REFUSE_SHORT;
    }
    return r;
}

// Does not test the stock, so CostCheck has to pass first; otherwise a short stock is simply
// emptied.
void CostCharge(int side, const DefCost* list) {
    for (int i = 0; i < COST_PAIRS && list[i].kind != 0; i++)
        if (list[i].kind >= 1 && list[i].kind <= 9) PlayerResourceTake(side, list[i].kind, list[i].amount);
}

// Each amount is rounded down after scaling: 75 at a factor of 0.5 returns 37.
void CostRefund(int side, const DefCost* list, double factor) {
    for (int i = 0; i < COST_PAIRS && list[i].kind != 0; i++)
        if (list[i].kind >= 1 && list[i].kind <= 9)
            PlayerResourceAdd(side, list[i].kind, int(list[i].amount * factor));
}

static int CheckAndCharge(int side, const DefCost* list) {
    int r = CostCheck(side, list);
    if (r == 0) CostCharge(side, list);
    return r;
}

// Groups unit classes as CanBuildUnit does and names the refusal for a full group; other classes
// have no limit and give 0.
int UnitCategoryFullCode(int unitType) {
    if (unitType <= 0 || unitType >= MAX_UNIT_TYPES) return 0;
    int c = gUnitTypes[unitType].typeClass;
    if (c >= 1 && c <= 10) return REFUSE_CAT1;
    if (c >= 11 && c <= 14) return REFUSE_CAT0;
    if (c >= 15 && c <= 16) return REFUSE_CAT3;
    if (c >= 17 && c <= 18) return REFUSE_CAT2;
    return 0;
}

static int SquadMembers(int side) {
    int n = 0;
    for (int s = 1; s < SIDE_SLOTS; s++) {
        const Unit& u = gUnits[side][s];
        // Counts the full squad size of the type, not the members a squad has left.
        if (u.type && u.type < MAX_UNIT_TYPES && gUnitTypes[u.type].squadSize > 0) n += gUnitTypes[u.type].squadSize;
    }
    return n;
}

// More than a test: on success it charges the price, removes the people and counts the unit.
// UnitProductionRefund undoes this if the unit is not made. The order of the tests decides which
// reason is reported when several apply.
int CanBuildUnit(int side, int unitType) {
    if (!SideValid(side) || unitType <= 0 || unitType >= MAX_UNIT_TYPES) return REFUSE_RESEARCH;
    const UnitType& t = gUnitTypes[unitType];
    if (!ResearchAvailable(side, t.enablingNode)) return REFUSE_RESEARCH;
    if (UnitHeaderLimitCount(side) >= UNIT_LIMIT) return REFUSE_UNIT_LIMIT;
    const PlayerLimits& l = gPlayerLimits[side];
    int c = t.typeClass;
    if (c >= 15 && c <= 16 && l.used[3] >= l.capacity[3]) return REFUSE_CAT3;
    if (c >= 17 && c <= 18 && l.used[2] >= l.capacity[2]) return REFUSE_CAT2;
    // This group is limited by squad members, the others by units. With 18 used of 20, a squad of
    // 4 would make 22 and is refused.
    if (c >= 1 && c <= 10 && l.capacity[1] < l.used[1] + t.squadSize) return REFUSE_CAT1;
    if (c >= 11 && c <= 14 && l.used[0] >= l.capacity[0]) return REFUSE_CAT0;
    int r = CostCheck(side, t.cost);
    if (r) return r;
    int n = t.squadSize;
    if (n > 0) {
        if (gPopulation[side].free < n) return REFUSE_PEOPLE;
        // At 90 members a squad of 8 gives 99 and passes, while one of 9 gives 100 and is refused.
        // The race only selects the code returned.
        if (SquadMembers(side) + n + 1 > 99) return gPlayers[side].race == 1 ? REFUSE_SQUADS_A : REFUSE_SQUADS_B;
    }
    CostCharge(side, t.cost);
    // The test for n matters, because PopulationRemove reads 0 as a request to shrink an overfull
    // population.
    if (n > 0) PopulationRemove(side, n);
    PlayerUnitCountAdd(uint16_t(side), unitType);
    UnitHeaderLimitCount(side)++;
    return 0;
}

void UnitProductionRefund(int side, int unitType) {
    if (!SideValid(side) || unitType <= 0 || unitType >= MAX_UNIT_TYPES) return;
    const UnitType& t = gUnitTypes[unitType];
    CostRefund(side, t.cost, 1.0);
    // Units without a squad must skip this, since PopulationAdd reads 0 as natural growth.
    if (t.squadSize > 0) PopulationAdd(side, t.squadSize);
    PlayerUnitCountSub(uint16_t(side), unitType);
    if (UnitHeaderLimitCount(side) > 0) UnitHeaderLimitCount(side)--;
}

int CanResearch(int side, int slot, int project) {
    if (!SideValid(side) || project <= 0 || project >= MAX_PROJECT_DEFS) return REFUSE_RESEARCH;
    const ProjectDef& p = gProjectDefs[project];
    if (!ResearchAvailable(side, p.node)) return REFUSE_RESEARCH;
    const BuildingType* t = SlotValid(slot) ? BType(side, slot) : nullptr;
    // The laboratory's class must match the project's, and this is settled before any price is
    // taken.
    if (!t || t->typeClass != p.buildingClass) return REFUSE_LAB_CLASS;
    return CheckAndCharge(side, p.cost);
}

void ProjectRefund(int side, int project) {
    if (SideValid(side) && project > 0 && project < MAX_PROJECT_DEFS) CostRefund(side, gProjectDefs[project].cost, 1.0);
}

// Charges the full price on success; whether the site is free is not tested here.
int CanBuildBuilding(int side, int type) {
    if (!SideValid(side) || type <= 0 || type >= MAX_BUILDING_TYPES) return REFUSE_RESEARCH;
    if (!ResearchAvailable(side, gBuildingTypes[type].enablingNode)) return REFUSE_RESEARCH;
    return CheckAndCharge(side, gBuildingTypes[type].cost);
}

void BuildingBuildRefund(int side, int type) {
    if (SideValid(side) && type > 0 && type < MAX_BUILDING_TYPES) CostRefund(side, gBuildingTypes[type].cost, 1.0);
}

int CanRepairBuilding(int side, int slot) {
    const BuildingType* t = BType(side, slot);
    // Pays costB once per call. A slot without a valid type also returns 0, though nothing was
    // charged.
    return t ? CheckAndCharge(side, t->costB) : 0;
}

int BuildingRepairCostTotal(int side, int slot, int kind) {
    const BuildingType* t = BType(side, slot);
    if (!t) return 0;
    const Building& b = gBuildings[side][slot];
    if (!(b.hitPoints < t->maxHitPoints)) return 0;
    int d = 0;
    for (int i = 0; i < COST_PAIRS && t->costB[i].kind != 0; i++)
        if (t->costB[i].kind == kind) d += t->costB[i].amount;
    // Counts repair steps rounded up; the tiny subtraction keeps exact multiples from gaining a
    // step. With a maximum of 100 and steps of 10, 55 hit points need 5 steps and 60 need 4. A
    // type without a step size counts as one step.
    int e = t->hitPointsStep > 0 ? int((t->maxHitPoints - b.hitPoints + t->hitPointsStep - 1e-9) / t->hitPointsStep) : 1;
    if (e < 1) e = 1;
    return e * d;
}

int CanRepairUnit(int side, int unitSlot) {
    if (!SideValid(side) || !SlotValid(unitSlot)) return 0;
    int t = gUnits[side][unitSlot].type;
    if (t <= 0 || t >= MAX_UNIT_TYPES) return 0;
    return CheckAndCharge(side, gUnitTypes[t].costB);
}

int TransitFlightCostOf(int type, int kind) {
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return 0;
    int n = 0;
    for (const DefCost& c : gBuildingTypes[type].cargo)
        if (c.kind == kind) n += c.amount;
    return n;
}

static TransitRecord* TransitOf(int side, int slot) {
    int r = gBuildings[side][slot].transit;
    // Record 0 stands for no transit.
    return r > 0 && r < TRANSIT_RECORDS ? &gTransits[side][r] : nullptr;
}

int CanLaunchTransit(int32_t side, int32_t building, int32_t destination) {
    if (destination == gCurrentPlanet) return 0;
    if (!SideValid(side) || !SlotValid(building)) return 0;
    const BuildingType* t = BType(side, building);
    if (!t) return 0;
    TransitRecord* rec = TransitOf(side, building);
    const int pairs = int(sizeof t->cargo / sizeof t->cargo[0]);
    int r = 0;
    for (int i = 0; i < pairs && t->cargo[i].kind != 0; i++) {
        int k = t->cargo[i].kind;
        if (k < 1 || k > 9) continue;
        // Stock and the transit's own load count together, so a flight may be paid partly from
        // what is already aboard.
        int64_t have = int64_t(gResourceStocks[side].amount[k]) + (rec ? rec->resources[k] : 0);
        if (have < t->cargo[i].amount) r = r == 0 ? REFUSE_SHORT + k : REFUSE_SHORT;
    }
    // Refusals leave here, before anything has moved between load and stock.
    if (r) return r;
    // What the stock lacks comes out of the load first.
    for (int i = 0; i < pairs && t->cargo[i].kind != 0; i++) {
        int k = t->cargo[i].kind, amount = t->cargo[i].amount;
        if (k < 1 || k > 9) continue;
        // For a price of 100 with 70 in stock and 50 loaded, 30 move from the load to the stock
        // and then 100 are taken, leaving 0 in stock and 20 loaded. The first loop has made sure
        // the load covers the gap.
        int missing = amount - gResourceStocks[side].amount[k];
        if (missing > 0 && rec) {
            rec->resources[k] -= missing;
            PlayerResourceAdd(side, k, missing);
        }
        PlayerResourceTake(side, k, amount);
    }
    return 0;
}

int TransitRefundFlight(int32_t side, int32_t building, int32_t destination) {
    if (destination == gCurrentPlanet || !SideValid(side) || !SlotValid(building)) return 0;
    const BuildingType* t = BType(side, building);
    if (t) {
        // The cargo list is copied into a zeroed list of the length CostRefund expects, so a zero
        // kind ends it if it is shorter. The refund goes wholly to the stock, even where the load
        // paid a part.
        DefCost list[COST_PAIRS] = {};
        for (int i = 0; i < 4 && i < COST_PAIRS; i++) list[i] = t->cargo[i];
        CostRefund(side, list, 1.0);
    }
    return 0;
}

// ---- Footprints ----

int FootprintIsFree(int x, int y, int type, int side) {
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return 0;
    const BuildingType& bt = gBuildingTypes[type];
    for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++) {
            // Only marked cells of the 10 by 10 grid count, with x and y naming its first corner;
            // gaps in the footprint may be occupied.
            if (!bt.footprint[i][j]) continue;
            if (!FootprintCellIsFree(x + i, y + j, side)) return 0;
        }
    return 1;
}

int FootprintCellIsFree(int cx, int cy, int side) {
    cx &= gCellMaskX;
    cy &= gCellMaskY;
    if (MapCellAt(cx, cy).occupantKind != 0 || gPassability[MapIndex(cx, cy)] == 0) return 0;
    // A valid side may build only on cells that have been seen; passing an invalid side skips this
    // condition.
    if (SideValid(side) && SightEverSeen(cx, cy) == 0) return 0;
    return 1;
}

// Overwrites the passability of the marked cells, wrapping at the map edges; the earlier values
// are not kept.
static void FootprintPass(int x, int y, int type, uint8_t value) {
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return;
    const BuildingType& bt = gBuildingTypes[type];
    for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++)
            if (bt.footprint[i][j]) gPassability[MapIndex((x + i) & gCellMaskX, (y + j) & gCellMaskY)] = value;
}

// Zero means impassable, so clearing blocks the cells under a building and setting opens them
// again.
void FootprintClear(int x, int y, int type) { FootprintPass(x, y, type, 0); }
void FootprintSet(int x, int y, int type) { FootprintPass(x, y, type, 1); }

// Building classes come in pairs 20 apart, and both of a pair serve the same units.
int BuildingClassServesUnit(int bc, int uc) {
    if (uc >= 1 && uc <= 10) return bc == 8 || bc == 28;
    if (uc >= 11 && uc <= 14) return bc == 7 || bc == 27;
    if (uc >= 15 && uc <= 16) return bc == 10 || bc == 30;
    if (uc >= 17 && uc <= 18) return bc == 9 || bc == 29;
    return 0;
}

int BuildingServesUnitType(int bt, int ut) {
    if (bt <= 0 || bt >= MAX_BUILDING_TYPES || ut <= 0 || ut >= MAX_UNIT_TYPES) return 0;
    int bc = gBuildingTypes[bt].typeClass, uc = gUnitTypes[ut].typeClass;
    if (uc >= 23 && uc <= 24) return bc == 12 || bc == 32;
    if (bc == 13 || bc == 33) {
        int n = gUnitTypes[ut].squadSize;
        // Squad types are looked up at an earlier table entry, back by the squad size less one:
        // type 14 with a squad of 3 reads entry 12.
        int at = n > 0 ? ut - (n - 1) : ut;
        return at >= 0 && at < 100 && gBuildingTypes[bt].unitBytes[at] != 0;
    }
    return BuildingClassServesUnit(bc, uc);
}

int BuildingDockIndex(int side, int slot) {
    int c = ClassOfSlot(side, slot);
    // Folds the second class of each pair onto the first, so 27 is tested as 7. A result of 0
    // means the building has no dock record.
    int base = c > 20 ? c - 20 : c;
    bool dock = (base >= 7 && base <= 10) || base == 12 || base == 13;
    return dock ? gBuildings[side][slot].subSlot : 0;
}

void CampaignBaseLost(int side) {
    // In other game types losing the base has no effect here.
    if (gGameType != GAME_CAMPAIGN) return;
    OutboxMessage(uint8_t(side), 126);
    OutboxSound(uint8_t(side), 166);
    OutboxPost(OUT_BATTLE_LOST, uint8_t(side), 4, -1, -1);
}
