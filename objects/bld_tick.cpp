// The building tick: a time budget per step, the activity handlers that spend it, and the work
// handlers that add the building's share to its side's economy sums.
#include "ai/ai.h"
#include "defs/defs.h"
#include "defs/handlers.h"
#include "objects/bld_local.h"
#include "objects/buildings.h"
#include "objects/economy.h"
#include "objects/handlers.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/outbox.h"
#include "world/session.h"

// Carries one building through one step of the simulation. BuildingTick turns the time since the
// building's last step into gStepBudget and calls the handler of the current activity until that
// budget is gone, so a handler has to use up time or move on to another activity. Pending damage
// comes next, and then the work handler adds the building's share to the sums for power,
// population, storage and limits. Handlers take no arguments: gTickBuilding, gTickSide and
// gTickSlot must be set before the tick is called.
int32_t gBuildingGuardTrips;

static inline Building& B() { return *gTickBuilding; }
static inline int S() { return gTickSide; }
static inline int L() { return gTickSlot; }
static inline const BuildingType& T(const Building& b) { return gBuildingTypes[b.type < MAX_BUILDING_TYPES ? b.type : 0]; }
// Folds classes above 20 onto the ones 20 lower, so 21 counts as 1 and 25 as 5.
static inline int Base(int cls) { return cls > 20 ? cls - 20 : cls; }

// Saves unused time for the next tick by moving stepTime back. With 3 left at game time 100,
// stepTime becomes 97, and a tick at 104 gets 7. This relies on BuildingTick having set stepTime
// to the current time.
static void Carry() {
    B().stepTime -= gStepBudget;
    gStepBudget = 0;
}

// A ruin keeps its sight radius in the first cycle frame. The table is packed, so the field
// is read and written by value, never bound to a reference.
static int32_t RuinRadius(const Building& b) { return b.cycleFrames[0]; }
static void SetRuinRadius(Building& b, int32_t r) { b.cycleFrames[0] = r; }

// ---- Panel and messages ----

// The view decides from the local side which panel entries to redraw; the step gathers one
// refresh per side (see the game loop) instead of one event per building.
void BuildingPanelRefresh(int side, int slot) {
    (void)side;
    (void)slot;
    gPanelRedraw = 1;
}

void BuildingPanelRefreshList(int side, int slot) { BuildingPanelRefresh(side, slot); }

void BuildingLocalMessage(int side, int slot, int text, int sound, int nameText) {
    int x = 0, y = 0;
    BuildingCentrePixel(uint16_t(side), uint16_t(slot), &x, &y);
    uint8_t s = uint8_t(side);
    // Race 2 has its sounds 18 numbers higher, so sound 4 becomes 22. A sound of 0 means silence;
    // the mark and the text are still posted.
    if (sound > 0 && gPlanetLive) OutboxSound(s, sound + (gPlayers[side].race == 2 ? 18 : 0));
    OutboxPost(OUT_VIEW_MARK, s, 0, x / 32, y / 32);
    OutboxPost(OUT_NAMED_MESSAGE, s, text, x / 32, y / 32, nameText, 0);
}

// ---- Work rate ----

void BuildingProgressUpdate(int side, int slot) {
    if (!SideValid(side) || !SlotValid(slot)) return;
    Building& b = gBuildings[side][slot];
    if (b.type == 0 || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[b.type];
    double max = t.maxHitPoints > 0 ? t.maxHitPoints : 1.0;
    // With no hit points left the rate is 1.0, so what follows runs at plain speed.
    if (!(b.hitPoints > 0)) { b.progressFraction = 1.0; return; }
    int a = b.activity;
    int cls = t.typeClass;
    double ratio = gPowerBalance[side].ratio;
    // In these activities the crew is measured against the builders needed, and the power ratio
    // does not count. With 50 of 100 hit points and 2 of 4 workers, the rate is 50 * 2 / (100 * 4)
    // = 0.25. An upgrade takes its crew size from the next type.
    if (a == 100 || a == 106 || a == 107 || a == 130) {
        int need = t.builder;
        if (a == 130 && t.upgradeNext > 0 && t.upgradeNext < MAX_BUILDING_TYPES) need = gBuildingTypes[t.upgradeNext].builder;
        b.progressFraction = need ? b.hitPoints * b.workers / (max * need) : b.hitPoints / max;
    } else if (t.usesPeople) {
        double r = t.human > 0 ? b.hitPoints * b.workers / (max * t.human) : b.hitPoints / max;
        // Here the crew is measured against the operating staff. Classes 3 and 23 work regardless
        // of the power ratio.
        b.progressFraction = cls == 3 || cls == 23 ? r : r * ratio;
    } else {
        double r = b.hitPoints / max;
        b.progressFraction = cls == 6 || cls == 26 || cls == 13 || cls == 33 ? r : r * ratio;
    }
}

void BuildingProgressUpdateAll(int side) {
    // The scan ends once as many live buildings as the header counts have been seen. A count that
    // is too low would leave the last slots with old rates. The side is not checked here.
    int left = int(BuildingHeaderLive(side));
    for (int s = 1; s < SIDE_SLOTS && left > 0; s++) {
        const Building& b = gBuildings[side][s];
        if (b.type == 0 || !(b.hitPoints > 0)) continue;
        BuildingProgressUpdate(side, s);
        left--;
    }
}

// ---- Tick ----

static StateHandler StateHandlerOf(int activity) {
    // An activity without a handler falls back to the default one, which sets activity 1.
    if (activity < 0 || activity >= STATE_HANDLER_COUNT || !gBuildingStateHandlers[activity]) return BuildingStateDefault;
    return gBuildingStateHandlers[activity];
}

void BuildingTick() {
    Building& b = B();
    if (b.type == 0 || b.type >= MAX_BUILDING_TYPES) return;
    gStepBudget = gGameTime - b.stepTime;
    // If the game time is not past stepTime, the building gets no budget and stepTime stays as it
    // is.
    if (gStepBudget > 0) b.stepTime = gGameTime;
    else gStepBudget = 0;
    // A standing building whose flags are not 3 does nothing, and the time is lost because
    // stepTime has already moved on. Ruins, with no hit points, still get their time.
    if (b.flags != 3 && b.hitPoints > 0) gStepBudget = 0;
    int cls = T(b).typeClass;
    // Must come before the loop, while the budget is still whole.
    if (cls == 5 || cls == 25) TowerReloadTick(S(), L(), gStepBudget);
    BuildingCycleStep();
    if (b.damageMarks) BuildingDamageFiresAnimate(S(), L());
    // The guard is always on: a looping handler removes its building instead of holding the step.
    int calls = 0;
    while (gStepBudget > 0) {
        // Setting activity 3 and restarting the count gives the removal its own allowance of
        // calls. If the building is already in 3 or 4, the loop just ends.
        if (++calls > BUILDING_HANDLER_GUARD) {
            if (b.activity == 3 || b.activity == 4) break;
            b.activity = 3;
            calls = 0;
            gBuildingGuardTrips++;
        }
        StateHandlerOf(b.activity)();
        if (b.type == 0) return;   // the ruin freed its slot
    }
    if (b.pendingDamage > 0) BuildingApplyDamage();
    // Comes after the damage, so a building that has reached activity 4 adds nothing to the sums.
    if (b.flags == 3 && b.activity != 4) {
        StateHandler w = gBuildingWorkHandlers[b.type];
        if (w) w();
    }
}

void BuildingApplyDamage() {
    Building& b = B();
    // A building already in activity 2 or 4 takes no more damage; otherwise the live count would
    // be lowered twice.
    if (b.activity == 2 || b.activity == 4) return;
    b.hitPoints -= b.pendingDamage;
    b.pendingDamage = 0;
    if (b.hitPoints <= 0) {
        b.hitPoints = 0;
        BuildingHeaderLive(S()) -= 1.0;
        b.activity = 2;
        AiNoteUnitLost(uint16_t(S() | OWNER_BUILDING), L(), 0);
        BuildingStateDestroyed();
    }
    BuildingUpdateDamageFires(S(), L());
    // The rate depends on hit points, so it has to follow each hit.
    BuildingProgressUpdate(S(), L());
    BuildingPanelRefresh(S(), L());
}

// Sends home workers beyond the operating staff once building work stops: with 6 present and 4
// needed, 2 leave. A building that uses no people releases them all.
static void TrimWorkers(int side, int slot) {
    Building& b = gBuildings[side][slot];
    if (BuildingUsesPeople(side, slot)) {
        int need = gBuildingTypes[b.type].human;
        if (b.workers > need) BuildingReleaseWorkers(side, slot, b.workers - need);
        if (b.workers == 0) BuildingClearStaffed(side, slot);
    } else {
        BuildingReleaseWorkers(side, slot, b.workers);
    }
}

void BuildingCancelActivity(int side, int slot) {
    if (!SideValid(side) || !SlotValid(slot)) return;
    Building& b = gBuildings[side][slot];
    if (b.type == 0 || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[b.type];
    if (b.activity == 109) {
        // Undoes what TrainingStatePick did: the cost is returned and both queue counts go up
        // again, so the unit stays queued.
        if (TrainingSlot* ts = BuildingTraining(side, slot)) {
            int u = ts->unitType;
            if (u > 0 && u < MAX_UNIT_TYPES) {
                UnitProductionRefund(side, u);
                AiNoteUnitCreated(side, u, 0, 2);
                ts->queued[0]++;
                ts->queued[u]++;
            }
        }
    } else if (b.activity == 137) {
        if (LabSlot* ls = BuildingLab(side, slot)) ProjectRefund(side, ls->project);
    } else if (b.activity == 130) {
        BuildingBuildRefund(side, t.upgradeNext);
        TrimWorkers(side, slot);
    } else if (b.activity == 106) {
        TrimWorkers(side, slot);
    }
    // Activities without a branch above are also ended, with nothing refunded.
    b.activity = uint16_t(t.defaultActivity);
    BuildingPanelRefresh(side, slot);
}

static int IdleAfterWork(int side, int slot) {
    const Building& b = gBuildings[side][slot];
    const BuildingType& t = gBuildingTypes[b.type];
    int c = Base(t.typeClass);
    // Training buildings with units still queued go back to 108 instead of the default, so repairs
    // and upgrades do not stall the queue.
    if (c == 1) {
        const TrainingSlot* ts = BuildingTraining(side, slot);
        if (ts && ts->queued[0] > 0) return 108;
    }
    return t.defaultActivity;
}

// ---- State handlers ----

void BuildingStateReady() {
    Building& b = B();
    // The work handlers that test Working() add their share only while animSet is not 0.
    b.animSet = 1;
    int cls = T(b).typeClass;
    b.activity = cls == 5 || cls == 25 ? 122 : 136;
    BuildingPanelRefresh(S(), L());
    gStepBudget = 0;
}

void BuildingStateDefault() {
    B().activity = 1;
    BuildingPanelRefresh(S(), L());
}

// The budget has to be dropped, or BuildingTick would keep calling this until its guard removed
// the building.
void BuildingStateIdle() { gStepBudget = 0; }

void BuildingStateConstruct() {
    Building& b = B();
    const BuildingType& t = T(b);
    b.progress += gStepBudget * b.progressFraction;
    if (b.progress >= t.buildTime) {
        BuildingLocalMessage(S(), L(), 116, 4, t.nameText);
        BuildingComplete(S(), L());
        AiNoteBuildingEvent(S(), L(), b.type, b.cellX, b.cellY, 1);
        // Worked out after BuildingComplete, because the rate depends on the activity and the
        // workers.
        BuildingProgressUpdate(S(), L());
    }
    // Time left over after completion is dropped, not passed on.
    gStepBudget = 0;
    BuildingPanelRefresh(S(), L());
}

void BuildingStateRepairStart() {
    Building& b = B();
    const BuildingType& t = T(b);
    if (b.hitPoints < t.maxHitPoints) {
        // 0 allows the repair; other values are the number of the message to show, and the
        // building then leaves repair as if it were finished.
        int c = CanRepairBuilding(S(), L());
        if (c == 0) {
            b.activity = 106;
            AiNoteConstruction(S(), L(), 0);
            BuildingPanelRefresh(S(), L());
            // The activity must already be 106 here, since that makes the rate count builders
            // instead of operating staff.
            BuildingProgressUpdate(S(), L());
            return;
        }
        OutboxPost(OUT_NAMED_MESSAGE, uint8_t(S()), c, -1, -1, t.nameText, 0);
    }
    AiNoteConstruction(S(), L(), 1);
    BuildingNextState(S(), L(), gGameTime);
    b.activity = uint16_t(IdleAfterWork(S(), L()));
    BuildingPanelRefresh(S(), L());
    BuildingProgressUpdate(S(), L());
}

void BuildingStateRepair() {
    Building& b = B();
    const BuildingType& t = T(b);
    if (b.progressFraction <= 0) { gStepBudget = 0; return; }
    // The time one hit point takes. With buildStep 10, hitPointsStep 5 and rate 0.5 it is (10 / 5)
    // / 0.5 = 4. The check above keeps the rate from being 0.
    double step = t.hitPointsStep > 0 ? (t.buildStep / t.hitPointsStep) / b.progressFraction : 0;
    if (gStepBudget >= step && step > 0) {
        b.progress += step;
        gStepBudget -= step;
        b.hitPoints += 1.0;
        if (b.hitPoints >= t.maxHitPoints) { b.hitPoints = t.maxHitPoints; b.activity = 105; }
        // Once buildStep is reached the activity goes to 105, as it does at full hit points.
        if (b.progress >= t.buildStep) { b.progress -= t.buildStep; b.activity = 105; }
        BuildingUpdateDamageFires(S(), L());
        BuildingPanelRefresh(S(), L());
    } else {
        // Too little time for a whole hit point is saved, so short steps add up.
        Carry();
    }
}

void BuildingStateDismantle() {
    Building& b = B();
    // Progress runs down five times as fast as it was built up: budget 2 at rate 1 takes off 10.
    b.progress -= gStepBudget * b.progressFraction / 0.2;
    if (b.progress <= 0) b.activity = 3;
    else gStepBudget = 0;
    BuildingPanelRefresh(S(), L());
}

static void LeaveTransit(int side, Building& b) {
    if (!b.transit) return;
    // The pending arrival is released only if it is this building's record, and before that record
    // is reset.
    if (gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS &&
        gPlayers[side].pendingArrival[gCurrentPlanet] == b.transit)
        TransitArrivalRelease(side, gCurrentPlanet);
    ResetTransitSlot(side, b.transit);
}

static void PlanetBuildingGone(int side, bool purge) {
    if (gCurrentPlanet < 0 || gCurrentPlanet >= MAX_PLANETS) return;
    int32_t& n = gPlayers[side].buildingsOnPlanet[gCurrentPlanet];
    if (n > 0) n--;
    // The last building on the planet triggers the defeat check. Stray units are purged only if
    // the caller asks for it.
    if (n == 0) {
        if (purge) PlayerUnitsPurgeStray(side);
        PlayerCheckDefeat(side, 0);
    }
}

void BuildingStateRemove() {
    Building& b = B();
    const BuildingType& t = T(b);
    AiNoteUnitLost(uint16_t(S() | OWNER_BUILDING), L(), 1);
    BuildingRefundDismantled(S(), L());
    LeaveTransit(S(), b);
    // A building already at 0 hit points has left the live count and must not be taken off again.
    if (b.hitPoints != 0) {
        b.hitPoints = 0;
        BuildingHeaderLive(S()) -= 1.0;
    }
    BuildingRemoveFromMap(S(), L());
    PlanetBuildingGone(S(), false);
    b.progress = 0;
    b.activity = 4;
    // The ruin goes on seeing at full radius for now. The radius is stored because
    // BuildingStateRuin must remove exactly the sight that was added here.
    SetRuinRadius(b, t.sight);
    SightAddFootprint(S(), b.cellX, b.cellY, b.type, t.sight);
    gStepBudget = 0;
    OutboxPanel(uint8_t(S()), 14);
    BuildingPanelRefresh(S(), L());
}

void BuildingStateRuin() {
    Building& b = B();
    int32_t r = RuinRadius(b);
    if (r < 0) r = 0;
    SetRuinRadius(b, r);
    // Sight shrinks by one for each 5.0 of time, and the slot is freed 20.0 after it reaches 0. A
    // radius of 6 therefore gives 6 * 5 + 20 = 50 in all.
    if (r > 0) {
        while (gStepBudget > 0 && r > 0) {
            if (gStepBudget >= 5.0) {
                gStepBudget -= 5.0;
                // The old radius is taken away before the smaller one is added, so that adds and
                // removals stay paired.
                SightRemoveFootprint(S(), b.cellX, b.cellY, b.type, r);
                r--;
                SetRuinRadius(b, r);
                if (r) SightAddFootprint(S(), b.cellX, b.cellY, b.type, r);
            } else {
                Carry();
            }
        }
        return;
    }
    // Carry saves shorter times until 20.0 have gathered. Freeing the slot sets the type to 0,
    // which BuildingTick checks for.
    if (gStepBudget >= 20.0) BuildingFreeSlot(S(), L());
    else Carry();
    gStepBudget = 0;
}

void BuildingStateUpgrade() {
    Building& b = B();
    const BuildingType& t = T(b);
    int next = t.upgradeNext;
    if (next <= 0 || next >= MAX_BUILDING_TYPES) {   // a type changed under a saved upgrade
        b.activity = uint16_t(t.defaultActivity);
        return;
    }
    b.progress += gStepBudget * b.progressFraction;
    if (b.progress >= gBuildingTypes[next].buildTime) {
        AiNoteConstruction(S(), L(), 2);
        BuildingLocalMessage(S(), L(), 121, 15, t.nameText);
        BuildingNextState(S(), L(), gGameTime);
        // Set after BuildingNextState, so that this choice stands; the rate is then worked out for
        // the new activity.
        b.activity = uint16_t(IdleAfterWork(S(), L()));
        BuildingProgressUpdate(S(), L());
    }
    gStepBudget = 0;
    BuildingPanelRefresh(S(), L());
}

// ---- Work handlers ----

static void AddPowerSupply() {
    // The share is cut to a whole number: power 25 at rate 0.5 supplies 12.
    gPowerBalance[S()].supplied += int32_t(T(B()).power * B().progressFraction);
}
// Demand is not scaled, so a damaged or understaffed building still draws its full power.
static void AddPowerDemand() { gPowerBalance[S()].demanded += T(B()).power; }
static const TransitRecord* Loaded() {
    // Record 0 means that the building has no transit.
    int r = B().transit;
    return r > 0 && r < TRANSIT_RECORDS ? &gTransits[S()][r] : nullptr;
}

// Places and storage that a transit record's load takes up are not the side's to use.
static void AddHousing() {
    Population& p = gPopulation[S()];
    p.capacityGathered += T(B()).human;
    int cls = T(B()).typeClass;
    if (const TransitRecord* t = Loaded())
        if (cls != 13 && cls != 33) p.capacityGathered -= t->people;
    p.healthGathered += int32_t(B().hitPoints);
    p.maxHealthGathered += int32_t(T(B()).maxHitPoints);
}
static void AddStorage() {
    const TransitRecord* t = Loaded();
    // The load is subtracted for each of the ten resources, so the sum may go down when a record
    // is full.
    for (int k = 0; k < 10; k++) gStorageLimits[S()].gathered[k] += T(B()).capacity[k] - (t ? t->resources[k] : 0);
}
static void AddLimit(int cat) { gPlayerLimits[S()].contributions[cat] += T(B()).workParam; }
// animSet 0 means no output; TrainingStatePick can leave it so after mixed refusals, until
// TrainingStateBlocked sets it to 1.
static bool Working() { return B().animSet != 0; }

void BuildingWorkBase() {
    if (!Working()) return;
    AddHousing();
    AddPowerSupply();
    AddStorage();
}
void BuildingWorkPowerPlant() { if (Working()) AddPowerSupply(); }
// Demand stands outside the test, here and in the handlers below that have both, so a building
// that gives nothing still draws power.
void BuildingWorkHousing() { if (Working()) AddHousing(); AddPowerDemand(); }
void BuildingWorkCategory0() { if (Working()) AddLimit(0); AddPowerDemand(); }
void BuildingWorkCategory1() { if (Working()) AddLimit(1); AddPowerDemand(); }
void BuildingWorkCategory2() { if (Working()) AddLimit(2); AddPowerDemand(); }
void BuildingWorkCategory3() { if (Working()) AddLimit(3); AddPowerDemand(); }
void BuildingWorkMine() { if (Working()) AddStorage(); AddPowerDemand(); }
void BuildingWorkStore() { if (Working()) AddStorage(); AddPowerDemand(); }
void BuildingWorkStoreUnpowered() { if (Working()) AddStorage(); }
void BuildingWorkConsumer() { AddPowerDemand(); }
void BuildingWorkPowerDemand() { AddPowerDemand(); }
void BuildingWorkNone() {}
