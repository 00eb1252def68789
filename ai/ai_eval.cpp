// How the computer player judges units, buildings and sides: firepower, groups, liveness and
// activity, counts, the per-side estimate, pool choices, random picks and the target list.
// Nothing here changes the game; only the estimate, the target list and stream 2 change.
#include "ai/ai.h"
#include "ai/ai_economy.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/map.h"
#include <cmath>
#include <cstring>

// Shared by the three target functions at the end: AiAddTarget appends entries with distance 0,
// AiSortTargets fills in the distances and orders by them, and AiTargetsTowersFirst then moves
// towers forward. Sorting after that last step would undo it, so the order of the calls matters.
AiTarget gAiTargets[AI_TARGETS];
int32_t  gAiTargetCount;

void AiCountKeyBuildings(int side);
int  AiDevelopmentStage(int side);

// An object word carries its kind in the high bits and its side in the low four. 0x83 is a unit of
// side 3 and 0x43 a building of side 3; bit 0x40 wins over the unit bits, so 0xC3 also counts as a
// building.
static bool Unit_(int word) { return (word & 0xA0) != 0 && (word & 0x40) == 0; }
static int SideOf(int word) { return word & 0x0F; }
// Slot 0 stands for no object, which is why the scans start at 1 and force chains end at 0.
static bool SlotOk(int slot) { return slot >= 1 && slot < SIDE_SLOTS; }

// Checked lookup used by the unit queries: a bad side, slot or type gives null. It does not test
// hit points, so a unit that is already destroyed can still be returned while its type is set.
static const Unit* U(int side, int slot) {
    if (side < 0 || side >= SIDES || !SlotOk(slot)) return nullptr;
    const Unit& u = gUnits[side][slot];
    return u.type > 0 && u.type < MAX_UNIT_TYPES ? &u : nullptr;
}
static const Building* B(int side, int slot) {
    if (side < 0 || side >= SIDES || !SlotOk(slot)) return nullptr;
    const Building& b = gBuildings[side][slot];
    return b.type > 0 && b.type < MAX_BUILDING_TYPES ? &b : nullptr;
}
// Definition 0 marks an empty weapon slot and gives null, like an index out of range.
static const WeaponDef* W(int index) {
    return index > 0 && index < MAX_WEAPON_DEFS ? &gWeaponDefs[index] : nullptr;
}
// A missing object gets class 0, which lies outside the class ranges tested below, so callers need
// no null check of their own.
static int UnitClass(const Unit* u) { return u ? gUnitTypes[u->type].typeClass : 0; }
static int BClass(const Building* b) { return b ? gBuildingTypes[b->type].typeClass : 0; }

// ---- Firepower ----

int AiObjectFirepower(int s, int unit, int tw, int ts) {
    const Unit* u = U(s, unit);
    if (!u) return 1;
    bool targetUnit = (tw & 0xA0) && !(tw & 0x40);
    const Unit* t = targetUnit ? U(SideOf(tw), ts) : nullptr;
    // Airborne is decided by the target's class here, not by its word. A target that can't be
    // found falls back to the ground weapons.
    bool airborne = targetUnit && t && UnitClass(t) > 14;
    double sum = 0;
    for (const WeaponSlot& w : u->weapons) {
        const WeaponDef* d = W(w.weaponDef);
        if (!d) continue;
        // The running sum is cut to a whole number after each weapon, so fractions don't add up:
        // two weapons of 10.6 give 10, then 20, not 21.
        if (airborne ? (d->targetMask & 0x02) : (d->targetMask & 0x01)) sum = std::trunc(sum + d->power[s & 7]);
    }
    // Only unit targets have an armour percentage, taken for the target's own side. A sum of 150
    // against 50 percent becomes 75; buildings take the sum unscaled.
    if (!(tw & 0x40) && t)
        sum = std::trunc(sum * gUnitTypes[t->type].armourPercent[SideOf(tw) & 7] / 100.0);
    int r = sum > 65535 ? 65535 : int(sum);
    return r <= 0 ? 1 : r;
}

// Classes 2 to 5 and 7 to 10 multiply ground power by 2 to 5, classes 19 to 24 cancel it, and the
// rest leave it alone. A sum of 40 counts as 120 for class 8 and as 0 for class 20.
static int ClassFactor(int cls) {
    switch (cls) {
    case 2: case 7: return 2;
    case 3: case 8: return 3;
    case 4: case 9: return 4;
    case 5: case 10: return 5;
    default: return cls >= 19 && cls <= 24 ? 0 : 1;
    }
}

int AiUnitGroundPower(int s, int unit) {
    const Unit* u = U(s, unit);
    if (!u) return 0;
    double sum = 0;
    for (const WeaponSlot& w : u->weapons) {
        // The first empty slot ends the scan, so weapons must be packed from the front to be
        // counted. AiObjectFirepower instead skips empty slots and goes on.
        if (w.weaponDef == 0) break;
        const WeaponDef* d = W(w.weaponDef);
        if (d && (d->targetMask & 0x01)) sum = std::trunc(sum + d->power[s & 7]);
    }
    return int(sum) * ClassFactor(UnitClass(u));
}

// The same measure as AiUnitGroundPower, but read from the type's weapon list, so it can rate a
// unit that does not exist yet.
int AiTypeGroundPower(int s, int type) {
    if (type <= 0 || type >= MAX_UNIT_TYPES) return 0;
    const UnitType& t = gUnitTypes[type];
    double sum = 0;
    for (const UnitWeaponSlot& w : t.weapons) {
        if (w.weapon == 0) break;
        const WeaponDef* d = W(w.weapon);
        if (d && (d->targetMask & 0x01)) sum = std::trunc(sum + d->power[s & 7]);
    }
    return int(sum) * ClassFactor(t.typeClass);
}

// Counts active weapons whatever they can hit, with no class factor, and cuts to a whole number
// only once at the end. Its values are therefore not comparable with those of AiUnitGroundPower.
int AiUnitPower(int s, int unit) {
    const Unit* u = U(s, unit);
    if (!u) return 0;
    float sum = 0;
    for (const WeaponSlot& w : u->weapons) {
        const WeaponDef* d = W(w.weaponDef);
        if (w.active && d) sum += float(d->power[s & 7]);
    }
    return int(sum);
}

static int UnitHasFlag(int word, int unit, int flag) {
    const Unit* u = U(SideOf(word), unit);
    if (!u) return 0;
    for (const WeaponSlot& w : u->weapons) {
        const WeaponDef* d = W(w.weaponDef);
        if (w.active && d && (d->targetMask & flag)) return 1;
    }
    return 0;
}
int AiUnitHasAirWeapon(int word, int unit) { return UnitHasFlag(word, unit, 0x02); }
int AiUnitHasGroundWeapon(int word, int unit) { return UnitHasFlag(word, unit, 0x01); }

// A building's weapon comes from its type, so the answer ignores whether the building is alive or
// working.
static int TowerHasFlag(int side, int slot, int flag) {
    const Building* b = B(side, slot);
    if (!b) return 0;
    const WeaponDef* d = W(gBuildingTypes[b->type].weapon);
    return d && (d->targetMask & flag) ? 1 : 0;
}
int AiTowerHasAirWeapon(int side, int building) { return TowerHasFlag(side, building, 0x02); }
int AiObjectHasGroundWeapon(int word, int slot) {
    return (word & 0x40) ? TowerHasFlag(SideOf(word), slot, 0x01) : AiUnitHasGroundWeapon(word, slot);
}
int AiObjectHasAirWeapon(int word, int slot) {
    return (word & 0x40) ? AiTowerHasAirWeapon(SideOf(word), slot) : AiUnitHasAirWeapon(word, slot);
}

// Builds two bit sets, 1 for ground and 2 for air, and tests whether they overlap. Only a target
// word with 0x20 and without 0x40 needs an air weapon: 0x23 needs 2, while 0x83 and 0x43 need 1.
// The target's class is not consulted.
int AiCanHit(int word, int slot, int tw) {
    int need = ((tw & 0x20) && !(tw & 0x40)) ? 2 : 1;
    int have = (AiObjectHasGroundWeapon(word, slot) ? 1 : 0) | (AiObjectHasAirWeapon(word, slot) ? 2 : 0);
    return (need & have) ? 1 : 0;
}

// Reads the armed weapons of the type, not the unit's own slots, so a weapon that is currently
// inactive still counts. Ground and air weapons are not told apart.
int AiUnitMaxRange(int word, int unit) {
    const Unit* u = U(SideOf(word), unit);
    if (!u) return 0;
    int best = 0;
    for (const UnitWeaponSlot& w : gUnitTypes[u->type].weapons) {
        const WeaponDef* d = W(w.weapon);
        if (w.armed && d && d->rangeMax[SideOf(word) & 7] > best) best = d->rangeMax[SideOf(word) & 7];
    }
    return best;
}

int AiTowerRange(int side, int building) {
    const Building* b = B(side, building);
    if (!b) return 0;
    const WeaponDef* d = W(gBuildingTypes[b->type].weapon);
    return d ? d->rangeMax[side & 7] : 0;
}

int AiUnitSightRadius(int word, int unit) {
    const Unit* u = U(SideOf(word), unit);
    return u ? gUnitTypes[u->type].sight : 0;
}

// ---- Groups and tests ----

int AiUnitIsAirborne(int word, int slot) {
    if (!Unit_(word)) return 0;
    int c = UnitClass(U(SideOf(word), slot));
    return c >= 15 && c <= 24;
}
int AiUnitInGroup1(int word, int slot) {
    if (!Unit_(word)) return 0;
    const Unit* u = U(SideOf(word), slot);
    return u && gUnitTypes[u->type].aiUnit == 1;
}
int AiUnitInGroup2(int word, int slot) {
    if (!Unit_(word)) return 0;
    int c = UnitClass(U(SideOf(word), slot));
    return c >= 11 && c <= 14;
}
int AiUnitInGroup3(int word, int slot) {
    if (!Unit_(word)) return 0;
    int c = UnitClass(U(SideOf(word), slot));
    return c == 15 || c == 16;
}
int AiUnitInGroup4(int word, int slot) {
    if (!Unit_(word)) return 0;
    int c = UnitClass(U(SideOf(word), slot));
    return c == 17 || c == 18;
}
// Group 1 is tested first because it depends on the type's aiUnit value, while the others depend
// on class; a type matching both counts as group 1. Classes 19 to 24 are airborne but otherwise
// fall in no group and give 0.
int AiUnitGroup(int word, int slot) {
    if (AiUnitInGroup1(word, slot)) return 1;
    if (AiUnitInGroup2(word, slot)) return 2;
    if (AiUnitInGroup3(word, slot)) return 3;
    if (AiUnitInGroup4(word, slot)) return 4;
    return 0;
}

// Damage already on its way counts as dealt: with 30 hit points and 40 pending, the object is no
// longer alive here. AiBuildingAlive ignores pending damage, so the two can disagree about the
// same building.
int AiObjectAlive(int word, int slot) {
    if (word & 0x40) {
        const Building* b = B(SideOf(word), slot);
        return b && b->hitPoints - b->pendingDamage > 0;
    }
    if (!(word & 0xA0)) return 0;
    const Unit* u = U(SideOf(word), slot);
    return u && u->hitPoints - u->pendingDamage > 0;
}

// Activity 4 rules a building out even while it has hit points. The check also validates side and
// slot, so callers may index gBuildings directly once it has succeeded.
int AiBuildingAlive(int side, int slot) {
    const Building* b = B(side, slot);
    return b && b->hitPoints > 0 && b->activity != 4;
}

// Code 35 is left out on purpose of the range test, and lo sets where the range begins: 31 for
// AiUnitAtDock, 32 for AiUnitDocking and AiUnitBusy.
static bool InDockSet(int c, int lo) { return (c >= lo && c <= 34) || (c >= 36 && c <= 43); }

// Idle means one of four exact pairs of order and state; either value alone is not enough, since
// order 16 also occurs with other states.
int AiUnitIdle(int side, int unit) {
    const Unit* u = U(side, unit);
    if (!u) return 0;
    int o = u->order, st = u->state;
    return (o == 1 && st == 1) || (o == 16 && st == 17) || (o == 16 && st == 19) || (o == 19 && st == 46);
}
int AiUnitAtDock(int side, int unit) {
    const Unit* u = U(side, unit);
    return u && (InDockSet(u->order, 31) || InDockSet(u->state, 31));
}
int AiUnitDocking(int side, int unit) {
    const Unit* u = U(side, unit);
    return u && (InDockSet(u->order, 32) || InDockSet(u->state, 32));
}
int AiUnitBusy(int side, int unit) {
    const Unit* u = U(side, unit);
    if (!u) return 0;
    auto busy = [](int c) { return c == 10 || c == 15 || c == 17 || c == 18 || InDockSet(c, 32); };
    return busy(u->order) || busy(u->state);
}
// Returns the raw flag, 0x8000 or 0, so test it for non-zero rather than comparing it with 1.
int AiUnitAttackCounted(int side, int unit) {
    const Unit* u = U(side, unit);
    return u ? (u->aiFlags & 0x8000) : 0;
}
// Code 26 aims at a unit, which is gone when missing or when pending damage will finish it. Code
// 28 aims at a cell, which is gone when nothing occupies it. With any other order and state the
// answer is 0, even if the unit has no target.
int AiUnitTargetGone(int side, int unit) {
    const Unit* u = U(side, unit);
    if (!u) return 0;
    if (u->order == 26 || u->state == 26) {
        const Unit* t = U(SideOf(u->targetOwner), u->targetSlot);
        return !t || t->hitPoints - t->pendingDamage <= 0;
    }
    if (u->order == 28 || u->state == 28) {
        // Cells are 32 pixels wide, so pixel 100 lies in cell 3; the masks wrap the result around
        // the map edge.
        int cx = (u->targetPixelX / 32) & gMapMaskX, cy = (u->targetPixelY / 32) & gMapMaskY;
        return gMapCells[MapIndex(cx, cy)].occupant == 0;
    }
    return 0;
}
int AiUnitTaskForce(int side, int unit) {
    const Unit* u = U(side, unit);
    return u ? u->aiForce : AI_NO_FORCE;
}

// ---- Counts ----

static int KeyOf(int type) {
    return type > 0 && type < MAX_BUILDING_TYPES ? (gBuildingTypes[type].aiBuilding & 0x0FFF) : -1;
}

// Adds queued requests to the standing buildings, so something already ordered is not counted as
// lacking. AiCountByClass and AiCountByType count standing buildings only.
int AiCountByKey(int side, int key) {
    if (side < 0 || side >= AI_SIDES) return 0;
    int n = 0;
    for (int b = 1; b < SIDE_SLOTS; b++)
        if (AiBuildingAlive(side, b) && KeyOf(gBuildings[side][b].type) == key) n++;
    const AiPlayer& p = gAiPlayers[side];
    for (int i = 0; i < p.nBuildQueue && i < AI_REQUESTS; i++)
        if (p.buildQueue[i].nKind == 1 && KeyOf(p.buildQueue[i].nType) == key) n++;
    return n;
}
int AiCountByClass(int side, int cls) {
    int n = 0;
    for (int b = 1; b < SIDE_SLOTS; b++)
        if (AiBuildingAlive(side, b) && BClass(B(side, b)) == cls) n++;
    return n;
}
int AiCountByType(int side, int type) {
    int n = 0;
    for (int b = 1; b < SIDE_SLOTS; b++)
        if (AiBuildingAlive(side, b) && gBuildings[side][b].type == type) n++;
    return n;
}
int AiQueuedClass(int side, int cls) {
    if (side < 0 || side >= AI_SIDES) return 0;
    const AiPlayer& p = gAiPlayers[side];
    for (int i = 0; i < p.nBuildQueue && i < AI_REQUESTS; i++) {
        int t = p.buildQueue[i].nType;
        if ((p.buildQueue[i].nKind & 0x0F) == 1 && t > 0 && t < MAX_BUILDING_TYPES && gBuildingTypes[t].typeClass == cls) return 1;
    }
    return 0;
}
int AiQueuedType(int side, int type) {
    if (side < 0 || side >= AI_SIDES) return 0;
    const AiPlayer& p = gAiPlayers[side];
    for (int i = 0; i < p.nBuildQueue && i < AI_REQUESTS; i++)
        if ((p.buildQueue[i].nKind & 0x0F) == 1 && p.buildQueue[i].nType == type) return 1;
    return 0;
}
// Looks for an AIK_AIRS force linked to force f. The search starts at index 5, so the first five
// forces are never considered as support.
int AiHasAirSupport(int side, int f) {
    if (side < 0 || side >= AI_SIDES) return 0;
    const AiPlayer& p = gAiPlayers[side];
    for (int i = 5; i < p.nTaskForces && i < AI_FORCES; i++)
        if (p.taskForce[i].nKind == AIK_AIRS && p.taskForce[i].nLinkedForce == f) return 1;
    return 0;
}

static bool BaseClass(int c) { return c == 6 || c == 26; }

// Squared distance from (x, y) to the farthest living building that counts towards the base. A
// negative x asks for the base building's cell as the centre, and -1 means none was found. The
// 64-bit result keeps -1 distinct from every unsigned distance.
int64_t AiBaseExtent(int side, int x, int y) {
    if (x < 0 && !AiFindBaseBuilding(side, &x, &y)) return -1;
    uint32_t best = 0;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        if (!AiBuildingAlive(side, b)) continue;
        int c = BClass(B(side, b));
        // Mines (2, 22), towers (5, 25), base buildings (6, 26) and classes 15 and 35 do not
        // stretch the extent. If nothing else stands, the result is 0.
        if (c == 2 || c == 5 || c == 6 || c == 15 || c == 22 || c == 25 || c == 26 || c == 35) continue;
        uint32_t d = TorusDistSq(x, y, gBuildings[side][b].cellX, gBuildings[side][b].cellY);
        if (d > best) best = d;
    }
    return best;
}

// The lowest matching slot wins when there are several. On failure the cell is set to (0, 0),
// which is also a valid cell, so callers must go by the return value.
int AiFindBaseBuilding(int side, int* x, int* y) {
    for (int b = 1; b < SIDE_SLOTS; b++)
        if (AiBuildingAlive(side, b) && BaseClass(BClass(B(side, b)))) {
            *x = gBuildings[side][b].cellX;
            *y = gBuildings[side][b].cellY;
            return 1;
        }
    *x = 0;
    *y = 0;
    return 0;
}

static int CanProduce(int side, bool kind6) {
    for (int b = 1; b < SIDE_SLOTS; b++) {
        if (!AiBuildingAlive(side, b)) continue;
        const BuildingType& bt = gBuildingTypes[gBuildings[side][b].type];
        for (int t = 1; t <= gUnitTypeCount && t < MAX_UNIT_TYPES; t++) {
            // A production time above zero is what marks a unit type as buildable in this building
            // type.
            if (!(bt.productionTimes[t] > 0)) continue;
            const UnitType& ut = gUnitTypes[t];
            if (kind6 ? ut.aiUnit == 6 : (ut.typeClass == 17 || ut.typeClass == 18)) return 1;
        }
    }
    return 0;
}
int AiCanProduceKind6(int side) { return CanProduce(side, true); }
int AiCanProduceGroup4(int side) { return CanProduce(side, false); }

// Rebuilds the estimate from nothing by scanning the side's slots. Groups 1 to 4 feed the unit and
// power fields; flag 1 records an air weapon on a living unit and flag 2 one on a tower.
void AiBuildSideEstimate(int i, AiSideEstimate* e) {
    if (i < 0 || i >= AI_SIDES || !e) return;
    // For a side without an active computer player, the key counts and stage are brought up to
    // date here; the stage goes into gAiPlayers, not into the estimate.
    if (!gAiPlayers[i].nActive) {
        AiCountKeyBuildings(i);
        gAiPlayers[i].nStage = AiDevelopmentStage(i);
    }
    memset(e, 0, sizeof *e);
    int32_t* units[4] = {&e->nUnits1, &e->nUnits2, &e->nUnits3, &e->nUnits4};
    int32_t* power[4] = {&e->nPower1, &e->nPower2, &e->nPower3, &e->nPower4};
    for (int u = 1; u < SIDE_SLOTS; u++) {
        if (!AiObjectAlive(i | 0x80, u)) continue;
        // The group picks the field through g - 1, so group 3 adds to nUnits3 and nPower3. A unit
        // in no group adds no power but can still set the air flag below.
        int g = AiUnitGroup(i | 0x80, u);
        if (g) { *units[g - 1] += 1; *power[g - 1] += AiUnitPower(i, u); }
        if (AiUnitHasAirWeapon(i | 0x80, u)) e->flags |= 1;
    }
    e->nPower = e->nPower1 + e->nPower2 + e->nPower3 + e->nPower4;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        if (!AiBuildingAlive(i, b)) continue;
        e->nBuildings++;
        int c = BClass(B(i, b));
        if (c == 2 || c == 22) {
            e->nMines++;
            // Resources run from 1 to 4; index 0 is skipped because it holds no single resource.
            // Each is weighted by its worth so that different resources can be added together.
            for (int r = 1; r <= 4; r++) e->nOutputWorth += AiMineYield(i, b, r) * gAiResourceWorth[r];
        }
        if (c == 5 || c == 25) {
            e->nTowers++;
            if (AiTowerHasAirWeapon(i, b)) e->flags |= 2;
        }
    }
    for (int r = 1; r <= 4; r++) e->nStockWorth += gResourceStocks[i].amount[r] * gAiResourceWorth[r];
}

// ---- Pool choices ----

int AiForceFastest(int s, int f) {
    if (s < 0 || s >= AI_SIDES || f < 0 || f >= AI_FORCES) return 0;
    double best = 1e9;
    int pick = 0, n = 0;
    // The chain ends at slot 0, and the count n also stops the walk if the links ever form a loop.
    for (int u = gAiPlayers[s].taskForce[f].firstUnit; u && SlotOk(u) && n < SIDE_SLOTS; u = gUnits[s][u].aiNextInForce, n++) {
        const Unit* m = U(s, u);
        if (!m) continue;
        double v = gUnitTypes[m->type].stepSpeed[s & 7];
        if (v < best) { best = v; pick = u; }
    }
    return pick;
}

// Compares plain ground weapon sums, without the class factor. Because the test is >=, the last of
// several equals wins, and a force with no ground weapons still yields its last member rather than
// 0.
int AiForceStrongest(int s, int f) {
    if (s < 0 || s >= AI_SIDES || f < 0 || f >= AI_FORCES) return 0;
    int best = 0, pick = 0, n = 0;
    for (int u = gAiPlayers[s].taskForce[f].firstUnit; u && SlotOk(u) && n < SIDE_SLOTS; u = gUnits[s][u].aiNextInForce, n++) {
        const Unit* m = U(s, u);
        if (!m) continue;
        double sum = 0;
        for (const WeaponSlot& w : m->weapons) {
            const WeaponDef* d = W(w.weaponDef);
            if (d && (d->targetMask & 0x01)) sum = std::trunc(sum + d->power[s & 7]);
        }
        if (int(sum) >= best) { best = int(sum); pick = u; }
    }
    return pick;
}

// Searches the cells around the force's first order for hostile occupants whose kind bits are in
// mask. An invalid side or force counts as clear.
int AiForceAreaClear(int s, int f, int mask) {
    if (s < 0 || s >= AI_SIDES || f < 0 || f >= AI_FORCES) return 1;
    const AiTaskForce& t = gAiPlayers[s].taskForce[f];
    int range = t.orders[0].range > AI_CIRCLE_RADIUS ? AI_CIRCLE_RADIUS : t.orders[0].range;
    // gAiCircleReach turns the range into how many leading entries of gAiCircle to visit, so the
    // range must first be capped at AI_CIRCLE_RADIUS.
    int n = gAiCircleReach[range];
    for (int k = 0; k < n && k < gAiCircleCount; k++) {
        int x = (t.orders[0].x1 + gAiCircle[k][0]) & gMapMaskX;
        int y = (t.orders[0].y1 + gAiCircle[k][1]) & gMapMaskY;
        const MapCell& c = gMapCells[MapIndex(x, y)];
        // The side number is checked against 8 before it indexes relation; a relation of -1 or
        // lower counts as hostile.
        if (c.occupant != 0 && (c.occupantKind & 0xF0 & mask) && (c.occupantKind & 0x0F) < 8 && gAiPlayers[s].relation[c.occupantKind & 0x0F] <= -1)
            return 0;
    }
    return 1;
}

// Scales a draw from stream 2 to the range below n: with n = 10, a draw of 32768 gives 5. The
// 64-bit product keeps a large n from overflowing.
int AiRandom(int n) { return int((int64_t(n) * RandNext(2)) >> 16); }

// A missing object is placed at (0, 0), so AiObjectDistSq still returns a number for it, measured
// from that corner.
static void RefCell(int word, int slot, int* x, int* y) {
    *x = *y = 0;
    if (word & 0x40) {
        const Building* b = B(SideOf(word), slot);
        if (b) { *x = b->cellX; *y = b->cellY; }
    } else {
        const Unit* u = U(SideOf(word), slot);
        if (u) { *x = u->cellX; *y = u->cellY; }
    }
}

uint32_t AiObjectDistSq(int wa, int sa, int wb, int sb) {
    int ax, ay, bx, by;
    RefCell(wa, sa, &ax, &ay);
    RefCell(wb, sb, &bx, &by);
    return TorusDistSq(ax, ay, bx, by);
}

// ---- The target list ----

static double HitPoints(int word, int slot) {
    if (word & 0x40) { const Building* b = B(SideOf(word), slot); return b ? b->hitPoints : 0; }
    const Unit* u = U(SideOf(word), slot);
    return u ? u->hitPoints : 0;
}

// Ignores objects without hit points, duplicates and anything beyond AI_TARGETS entries, all
// silently. Pending damage is not considered.
void AiAddTarget(int word, int slot) {
    if (!(HitPoints(word, slot) > 0) || gAiTargetCount >= AI_TARGETS) return;
    for (int i = 0; i < gAiTargetCount; i++)
        if (gAiTargets[i].word == word && gAiTargets[i].slot == slot) return;
    gAiTargets[gAiTargetCount++] = AiTarget{word, slot, 0};
}

// Orders the list by squared distance from the given object, nearest first. Only strictly greater
// neighbours are swapped, so equal distances keep their order and the loop is sure to end.
void AiSortTargets(int word, int slot) {
    int n = gAiTargetCount;
    for (int i = 0; i < n; i++)
        gAiTargets[i].dist = int32_t(AiObjectDistSq(word, slot, gAiTargets[i].word, gAiTargets[i].slot));
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < n; i++)
            if (gAiTargets[i].dist > gAiTargets[i + 1].dist) {
                AiTarget t = gAiTargets[i]; gAiTargets[i] = gAiTargets[i + 1]; gAiTargets[i + 1] = t;
                swapped = true;
            }
    }
}

// Swaps each tower (class 5 or 25) into the next front place. Towers keep their order among
// themselves, but the others may not: unit A, unit B, tower becomes tower, unit B, unit A.
void AiTargetsTowersFirst() {
    int front = 0;
    for (int i = 0; i < gAiTargetCount; i++) {
        const AiTarget& t = gAiTargets[i];
        int c = (t.word & 0x40) ? BClass(B(SideOf(t.word), t.slot)) : 0;
        if (c != 5 && c != 25) continue;
        AiTarget tmp = gAiTargets[front]; gAiTargets[front] = gAiTargets[i]; gAiTargets[i] = tmp;
        front++;
    }
}
