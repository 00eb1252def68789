// Only one planet is simulated at a time; each keeps its own game time, so a planet entered
// again is run forward in catch-up steps until it reaches the time of the others.
#include "world/planetswitch.h"
#include "world/outbox.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/units.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/save.h"
#include "world/session.h"

int  PlanetAttackDue();
void EnemySideRetire();
void ObjectsRestamp(double time);
void PlayerCheckDefeat(int32_t side, int32_t forced);
void UnitRemoveGround(int32_t side, int32_t slot);
void UnitDelete(int32_t side, int32_t slot);

// One entry per soldier, with a squad's soldiers side by side. CollectTransferUnits fills it and
// ApplyTransferLosses reads it back; a unitSlot of 0 marks an empty entry.
TransferSlot gTransferSlots[TRANSFER_SLOTS];
// These name the two sides and the building for ApplyTransferLosses. The strength is a percentage
// of full hit points.
int32_t gAssaultAttacker, gAssaultDefender, gAssaultBuilding, gAssaultBuildingStrength;

static bool PlanetOk(int32_t p) { return p >= 0 && p < MAX_PLANETS; }

// Just the local player's landings count. With an invalid side or planet nothing is pending and
// there is no wait.
static bool ArrivalPending() {
    return SideValid(gLocalSide) && PlanetOk(gCurrentPlanet) && gPlayers[gLocalSide].pendingArrival[gCurrentPlanet] != 0;
}

// Runs the planet on until the landing is over or the limit of game time has passed. Result: 1
// when nothing is pending, 0 when the limit ended the wait; SwitchPlanet goes on in both cases.
int SwitchPlanetWaitArrival() {
    double start = gGameTime;
    double step = gStepTime > 0 ? gStepTime : gNetStepLength;
    while (ArrivalPending()) {
        if (gGameTime - start >= kSwitchArrivalLimit) {
            // The claim stays: the carrier lands on the next visit.
            fprintf(stderr, "velmora: planet %d: a landing did not end within %.0f s; it waits for the next visit\n",
                    gCurrentPlanet, kSwitchArrivalLimit);
            return 0;
        }
        // Set again each round, so every tick gets the same step whatever GameTick leaves in it.
        gStepTime = step;
        gGameTime += step;
        // The common time must not fall behind this planet's clock, since CatchUpPlanetTime
        // measures the lag as the difference of the two.
        if (gTimeAccum < gGameTime) gTimeAccum = gGameTime;
        GameTick();
    }
    return 1;
}

// Saves the planet being left, loads or creates the new one and works out its lag. Result: the
// number of catch-up steps to run, possibly 0, or -1 with the reason in gSaveError. After success
// the session stays muted until EnterPlanet.
int SwitchPlanet(int32_t planet) {
    if (!PlanetOk(planet) || !PlanetOk(gCurrentPlanet)) {
        snprintf(gSaveError, sizeof gSaveError, "planet %d cannot be entered", planet);
        return -1;
    }
    SessionSetLive(0);
    SwitchPlanetWaitArrival();
    int left = gCurrentPlanet;
    // Leaving requires a written file, because the tables are about to be reused for the other
    // planet.
    if (!SavePlanetState(left)) {
        SessionSetLive(1);
        return -1;
    }
    gCurrentPlanet = planet;
    if (gPlanetState[planet] != 0) {
        if (!LoadPlanetState(planet)) {
            // The world was not touched by the refused file: the game stays where it was.
            gCurrentPlanet = left;
            SessionSetLive(1);
            return -1;
        }
    } else {
        // A first visit starts at the planet's leave time if that is earlier: at time 500 with
        // leave time 200 the clock goes back to 200, and the missing 300 are caught up.
        double behind = gGameTime;
        if (gGameTime > gPlanetLeaveTime[planet]) gGameTime = gPlanetLeaveTime[planet];
        if (LoadPlanet(planet) != 1) {
            snprintf(gSaveError, sizeof gSaveError, "the map of planet %d cannot be loaded: %.200s", planet, gSessionError);
            gCurrentPlanet = left;
            gGameTime = behind;
            // The failed load may have replaced part of the world, so the old planet is read back
            // from the file written above.
            if (!LoadPlanetState(left)) return -1;
            SessionSetLive(1);
            return -1;
        }
        PlaceSides(planet);
        EnemySideRetire();
        ApplyLobbyAlliances();
    }
    // The catch-up steps tell the player nothing: what they post carries the muted mark.
    SessionSetLive(-1);
    return CatchUpPlanetTime();
}

// Sets gStepTime and returns how many steps of that length to run. A long lag is spread over
// CATCH_UP_STEPS larger steps. A short one uses the normal step length, and a remainder smaller
// than one step is dropped from the count.
int CatchUpPlanetTime() {
    double d = gTimeAccum - gGameTime;
    // Written this way round so that a NaN also counts as no lag.
    if (!(d > 0)) {
        gStepTime = gNetStepLength;
        return 0;
    }
    if (d > kCatchUpLimit) {
        // The time beyond the limit passes at once and does nothing.
        gGameTime += d - kCatchUpLimit;
        d = kCatchUpLimit;
        // The clock has just jumped, so the objects are restamped to the new time before the first
        // step runs.
        ObjectsRestamp(gGameTime);
    }
    gStepTime = d / double(CATCH_UP_STEPS);
    if (gStepTime >= gNetStepLength) return CATCH_UP_STEPS;
    gStepTime = gNetStepLength;
    return int(d / gNetStepLength);
}

// Ends exactly on the common time. At 9.9 with a step of 0.25 and a target of 10 the sum is 10.15,
// so the step shrinks by 0.15 to 0.10 and the clock is set to 10.
void TravelGameTick() {
    double step = gStepTime;
    gGameTime += step;
    if (gGameTime > gTimeAccum) {
        gStepTime = step - (gGameTime - gTimeAccum);
        gGameTime = gTimeAccum;
    }
    PlanetAttackDue();
    GameTick();
}

void EnterPlanet() {
    gViewMarkX = -1;
    PlanetAttackDue();
    OutboxPost(OUT_NOTICE_CLEAR, OUTBOX_ALL_SIDES, gCurrentPlanet, -1, -1);
    // Arrivals are placed before the session goes live, so what this posts is still muted.
    TransitPlaceArrivals();
    SessionSetLive(1);
    if (PlanetOk(gCurrentPlanet) && gPlanetState[gCurrentPlanet] != 0 && SideValid(gLocalSide) &&
        !ResearchDone(gLocalSide, gPlanets[gCurrentPlanet].node))
        PlayerCheckDefeat(gEnemySide, 0);
}

// ---- Assault ----

static double MaxHitPoints(int unitType) {
    return unitType > 0 && unitType < MAX_UNIT_TYPES ? gUnitTypes[unitType].maxHitPoints : 0.0;
}

// Turns the selected units near the building into soldier entries and returns their number. The
// table is cleared first, so a refused call leaves no entries from an earlier assault.
int CollectTransferUnits(int32_t attacker, int32_t defender, int32_t building) {
    memset(gTransferSlots, 0, sizeof gTransferSlots);
    if (!SideValid(attacker) || !SideValid(defender) || !SlotValid(building)) return 0;
    const Building& b = gBuildings[defender][building];
    if (!b.type || b.type >= MAX_BUILDING_TYPES) return 0;
    const BuildingType& bt = gBuildingTypes[b.type];
    // The middle of the building can lie across the map's edge: cell 127 plus half of size 4 is
    // 129, which a mask of 127 wraps to 1.
    int cx = (b.cellX + bt.sizeA / 2) & gCellMaskX;
    int cy = (b.cellY + bt.sizeB / 2) & gCellMaskY;
    int n = 0;
    const ControlGroup& sel = gControlGroups[0];
    for (int k = 0; k < sel.count && k < GROUP_MAX && n < TRANSFER_SLOTS; k++) {
        int slot = sel.members[k];
        if (!SlotValid(slot)) continue;
        const Unit& u = gUnits[attacker][slot];
        if (!u.type || u.type >= MAX_UNIT_TYPES) continue;
        const UnitType& t = gUnitTypes[u.type];
        // A squad goes in whole or not at all. The loop continues, because a smaller squad further
        // on may still fit.
        if (t.squadSize <= 0 || n + t.squadSize > TRANSFER_SLOTS) continue;
        if (MapDistance(u.cellX, u.cellY, cx, cy) >= ASSAULT_RANGE) continue;
        int strength = t.maxHitPoints > 0 ? int(u.hitPoints * 100.0 / t.maxHitPoints) : 1;
        // At least 1, since a squad whose strengths add up to 0 is removed as lost.
        if (strength < 1) strength = 1;
        for (int m = 0; m < t.squadSize; m++)
            gTransferSlots[n++] = TransferSlot{u.type, strength, slot, t.soldierType == 2 ? 1 : 0};
    }
    int bs = bt.maxHitPoints > 0 ? int(b.hitPoints * 100.0 / bt.maxHitPoints) : 1;
    gAssaultBuildingStrength = bs < 1 ? 1 : bs;
    gAssaultBuilding = building;
    gAssaultAttacker = attacker;
    gAssaultDefender = defender;
    return n;
}

static int Clamp100(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

// Turns the remaining strengths back into losses on the live tables. Units in excess of their new
// strength get pending damage, and nothing is ever healed.
void ApplyTransferLosses() {
    int side = gAssaultAttacker;
    if (!SideValid(side)) return;
    for (int k = 0; k < TRANSFER_SLOTS;) {
        const TransferSlot& e = gTransferSlots[k];
        if (!e.unitSlot || !SlotValid(e.unitSlot) || e.unitType <= 0 || e.unitType >= MAX_UNIT_TYPES) { k++; continue; }
        int size = gUnitTypes[e.unitType].squadSize > 0 ? gUnitTypes[e.unitType].squadSize : 1;
        int sum = 0;
        for (int m = 0; m < size && k + m < TRANSFER_SLOTS; m++) sum += Clamp100(gTransferSlots[k + m].strength);
        Unit& u = gUnits[side][e.unitSlot];
        // The squad's average strength applied to its full hit points: strengths 100, 50 and 0
        // with 60 hit points give 60 * 150 / 300 = 30. A unit that still has 45 then takes 15.
        double r = MaxHitPoints(e.unitType) * sum / (size * 100.0);
        // The slot may hold a different unit by now, which must not pay for this one's losses.
        if (u.type == e.unitType) {
            if (r <= 0) {
                UnitRemoveGround(side, e.unitSlot);
                UnitDelete(side, e.unitSlot);
                if (PlanetOk(gCurrentPlanet)) gPlayers[side].unitsLost[gCurrentPlanet]++;
            } else if (u.hitPoints > r) {
                u.pendingDamage += u.hitPoints - r;
            }
        }
        // Squads lie side by side, so stepping by the squad size lands on the next one's first
        // soldier.
        k += size;
    }
    int ds = gAssaultDefender, slot = gAssaultBuilding;
    if (!SideValid(ds) || !SlotValid(slot)) return;
    Building& b = gBuildings[ds][slot];
    if (!b.type || b.type >= MAX_BUILDING_TYPES) return;
    double maxHp = gBuildingTypes[b.type].maxHitPoints;
    int strength = Clamp100(gAssaultBuildingStrength);
    // Both sides are whole percents cut the same way. A building at 333 of 500 was recorded as 66,
    // and an unchanged 66 causes no damage, although 66 percent would be 330.
    if (maxHp > 0 && strength < int(b.hitPoints * 100.0 / maxHp))
        b.pendingDamage += b.hitPoints - strength * maxHp / 100.0;
}

// The reload comes first because it replaces the unit and building tables and would wipe out
// losses applied before it. Result: 1, or 0 when the state could not be loaded.
int AssaultFinishWorld() {
    if (PlanetOk(gCurrentPlanet) && gPlanetState[gCurrentPlanet] == 0) gPlanetState[gCurrentPlanet] = 1;
    if (!LoadPlanetState(gCurrentPlanet)) return 0;
    ApplyTransferLosses();
    return 1;
}
