// A building's life past its timed work: completion and the step that ends each activity,
// destruction with its fires and debris, the refund of a dismantled building, and how it
// leaves the map and frees its slot.
#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "defs/defs.h"
#include "engine/fast.h"
#include "objects/bld_local.h"
#include "objects/buildings.h"
#include "objects/create.h"
#include "objects/docking.h"
#include "objects/economy.h"
#include "objects/handlers.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/session.h"

// Raised when a computer side's building is created (cleared again by the creation rule of
// its later planets); completion turns it into the computer player's building-done flag.
int32_t gBuildingCreatedFlag;

void BuildingFireStep(int32_t* frame, double* timer, int32_t restart);

// Guards the tables indexed by gCurrentPlanet, so it must be tested before they are read.
static inline bool PlanetOk() { return gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS; }
static inline bool Human(int s) { return (gPlayers[s].flags & PLAYER_HUMAN) != 0; }
static inline bool Computer(int s) { return (gPlayers[s].flags & PLAYER_COMPUTER) != 0; }
// Classes above 20 follow the rules of the class 20 lower: 26 acts as 6 and 32 as 12.
static inline int Base(int cls) { return cls > 20 ? cls - 20 : cls; }

// The planet attack rules count for the campaign's human side only.
static bool AttackSide(int side) { return gGameType == GAME_CAMPAIGN && Human(side); }

// Planet 0 does not count here, even when its index is valid.
static bool PlanetNodeDone(int side) {
    return PlanetOk() && gCurrentPlanet > 0 && ResearchDone(side, gPlanets[gCurrentPlanet].node);
}

// Brings the workers towards the type's need and then sets the staffed mark from the result. It
// reads the type from the building, so after an upgrade it must run once the new type is stored.
static void WorkerAdjust(int side, int slot) {
    Building& b = gBuildings[side][slot];
    const BuildingType& t = gBuildingTypes[b.type];
    if (BuildingUsesPeople(side, slot)) {
        if (b.workers > t.human) BuildingReleaseWorkers(side, slot, b.workers - t.human);
        else if (b.workers < t.human && gPopulation[side].free > 0) {
            // Takes at most half of the free people, so one building cannot use them up. With a
            // need of 10, 2 workers and 12 free, half is 6 and the gap is 8, so 6 are assigned;
            // with 1 free the half rounds down to 0.
            int n = gPopulation[side].free / 2;
            if (n > t.human - b.workers) n = t.human - b.workers;
            BuildingAssignWorkers(side, slot, n);
        }
    } else {
        BuildingReleaseWorkers(side, slot, b.workers);
    }
    // A building that uses no people counts as staffed with no workers; one that does needs at
    // least one.
    if (b.workers > 0 || !BuildingUsesPeople(side, slot)) BuildingSetStaffed(side, slot);
    else BuildingClearStaffed(side, slot);
}

// Node 0 means no node, and a node already done is not marked a second time.
static void MarkNodeDone(int side, int node) {
    if (node > 0 && node < MAX_RESEARCH_NODES && !ResearchDone(side, node)) ResearchMarkDone(side, node);
}

// Gives a side what its base brings: people from transitValue and resources 1 to 9 from capacity.
// baseLoaded limits this to the first base of a side that is not a computer's; a computer side
// gets it with each base, along with its base layout.
static void BaseGrant(int side, int slot) {
    Building& b = gBuildings[side][slot];
    const BuildingType& t = gBuildingTypes[b.type];
    PlayerRecord& p = gPlayers[side];
    if (Computer(side) || p.baseLoaded == 0) {
        if (Computer(side) && PlanetOk()) {
            // The name is made of race, planet and start index: race 2 on planet 3 with index 1
            // gives init\A_0301.DMP.
            char name[64];
            snprintf(name, sizeof name, "init\\%s_%02d%02d.DMP", p.race == 2 ? "A" : "H", gCurrentPlanet,
                     p.startIndex[gCurrentPlanet] & 0xFF);
            AiLoadBaseLayout(side, name);
        }
        p.baseLoaded = 1;
        if (t.transitValue) PopulationAdd(side, t.transitValue);
        for (int k = 1; k <= 9; k++)
            if (t.capacity[k]) PlayerResourceAdd(side, k, t.capacity[k]);
    }
    // The first base on the planet stays the registered one; a later base does not replace it.
    if (PlanetOk() && p.presence[gCurrentPlanet] == 0) p.presence[gCurrentPlanet] = slot;
    // The bookmark is the middle of the footprint, and the masks wrap a cell past the map's edge
    // to the other side.
    OutboxPost(OUT_BOOKMARK, uint8_t(side), 0, (b.cellX + t.sizeA / 2) & gCellMaskX, (b.cellY + t.sizeB / 2) & gCellMaskY);
}

// Applies the result of the activity that has just ended. Just activity 100 changes the activity
// itself; the others leave that to the caller. t0 is the start time handed to the new animation
// cycle.
void BuildingNextState(int side, int slot, double t0) {
    if (!SideValid(side) || !SlotValid(slot)) return;
    Building& b = gBuildings[side][slot];
    if (b.type == 0 || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[b.type];
    int cls = Base(t.typeClass);
    // Raised when this step added to the attack score; without it or a running conquest clock the
    // attack roll below is not considered.
    bool armed = false;
    switch (b.activity) {
    case 100:
        if (AttackSide(side) && PlanetNodeDone(side)) { gPlanetAttackScore += 10; armed = true; }
        // The steps of completion are ordered: the default activity replaces 100 first, and
        // BaseGrant adds its people before WorkerAdjust looks at the free ones.
        b.activity = uint16_t(t.defaultActivity);
        if (cls == 2)
            for (int i = 0; i < MINE_ENTRIES; i++) MineFindDeposit(i, side, slot);
        if (cls == 6) BaseGrant(side, slot);
        WorkerAdjust(side, slot);
        MarkNodeDone(side, t.enablingNode);
        BuildingCycleStart(side, slot, t0);
        PowerOnPlace(side, slot);
        if (cls == 12) TransitPlaceArrivals();
        if (Computer(side) && gBuildingCreatedFlag) { gBuildingCreatedFlag = 0; gAiBuildingDone = 1; }
        OutboxPost(OUT_BUILDING_DONE, uint8_t(side), slot, b.cellX, b.cellY, b.type);
        break;
    case 105:
        WorkerAdjust(side, slot);
        break;
    case 109: {
        TrainingSlot* ts = BuildingTraining(side, slot);
        int u = ts ? ts->unitType : 0;
        // Without a valid record or unit type the step ends here, with no unit, refund or score.
        if (u <= 0 || u >= MAX_UNIT_TYPES) break;
        const UnitType& ut = gUnitTypes[u];
        // The camp is no dock: the unit goes to any site that serves it.
        int made = ut.moveCodeA == 15 ? ProduceGroundUnit(u, side, 0) : ProduceSteppingUnit(u, side, 0);
        if (made) {
            AiNoteUnitCreated(side, u, made, 1);
        } else {
            // No unit could be made: the side is told which kind of building is lacking, the
            // production cost is refunded and the computer player's notes get the failure. With no
            // matching building type the second name is 0.
            int c = UnitCategoryFullCode(u);
            int dock = BuildingTypeOfClassFor(c, gPlayers[side].race);
            OutboxPost(OUT_NAMED_MESSAGE, uint8_t(side), c, -1, -1, ut.nameText, dock ? gBuildingTypes[dock].nameText : 0);
            UnitProductionRefund(side, u);
            AiNoteUnitCreated(side, u, 0, 2);
        }
        if (AttackSide(side) && PlanetNodeDone(side)) { gPlanetAttackScore += 1; armed = true; }
        break;
    }
    case 116:
        MineStep(side, slot);
        break;
    case 130: {
        int next = t.upgradeNext;
        if (next <= 0 || next >= MAX_BUILDING_TYPES) break;
        double max = t.maxHitPoints > 0 ? t.maxHitPoints : 1.0;
        // Keeps the share of health: 300 of 400 hit points become 600 when the next type has 800.
        // t still refers to the old type after b.type changes, so the new type's values are read
        // through next.
        b.hitPoints = b.hitPoints * gBuildingTypes[next].maxHitPoints / max;
        b.type = uint16_t(next);
        MarkNodeDone(side, gBuildingTypes[next].enablingNode);
        WorkerAdjust(side, slot);
        break;
    }
    case 137: {
        // The score is added before this project's node is marked, so a node finished by this very
        // step does not count for it yet.
        if (AttackSide(side) && PlanetNodeDone(side)) { gPlanetAttackScore += 15; armed = true; }
        LabSlot* ls = BuildingLab(side, slot);
        if (ls && ls->project > 0 && ls->project < MAX_PROJECT_DEFS) MarkNodeDone(side, gProjectDefs[ls->project].node);
        break;
    }
    default: break;
    }
    if (!AttackSide(side) || !PlanetOk()) return;
    int m = 0;
    if (gPlanetConquestTime[gCurrentPlanet] > 0) {
        armed = true;
        // The clock adds 5 for each full 60 of game time: 150 after the conquest gives int(2.5) *
        // 5 = 10.
        m = int((gGameTime - gPlanetConquestTime[gCurrentPlanet]) / 60.0) * 5;
    }
    // With a score of 60 and 10 from the clock the limit of 70 is reached. A successful roll
    // leaves 60 / 4 = 15, a failed one 30, and the clock starts again, so the time part falls back
    // to 0.
    if (armed && m + gPlanetAttackScore >= 70 && gTutorialStep == 0) {
        if (PlanetAttackRoll(1)) gPlanetAttackScore /= 4;
        else gPlanetAttackScore /= 2;
        gPlanetConquestTime[gCurrentPlanet] = gGameTime;
    }
}

// Runs the completion case of BuildingNextState by setting activity 100 first. The landing cycle
// must come after that call, because BuildingCycleStart inside it sets frames and phase anew.
void BuildingComplete(int side, int slot) {
    Building& b = gBuildings[side][slot];
    b.activity = 100;
    BuildingNextState(side, slot, gGameTime);
    int cls = gBuildingTypes[b.type].typeClass;
    if (cls == 6 || cls == 26) LandingCycleStart(side, slot, gGameTime);
    else if (cls == 13) PadLandingCycleStart(side, slot, gGameTime);
    // Bases and pads go into activity 133 in place of their default one, and are marked staffed
    // whatever WorkerAdjust decided.
    if (cls == 6 || cls == 26 || cls == 13 || cls == 33) {
        b.activity = 133;
        BuildingSetStaffed(side, slot);
        BuildingProgressUpdate(side, slot);
    }
}

// ---- Destruction ----

void BuildingStateDestroyed() {
    int side = gTickSide, slot = gTickSlot;
    Building& b = *gTickBuilding;
    const BuildingType& t = gBuildingTypes[b.type < MAX_BUILDING_TYPES ? b.type : 0];
    int x = 0, y = 0;
    BuildingCentrePixel(uint16_t(side), uint16_t(slot), &x, &y);
    // The effects are dated back by the unspent part of the step.
    double t0 = gGameTime - gStepBudget;
    AddMapEffect(x, y, t.anims[7], t0, 1);
    if (t.trace >= 1 && t.trace <= 5) {
        // Each trace value has four variants in a row: trace 1 with draw 2 gives entry 6. The draw
        // comes from the game's random numbers, so adding or dropping one shifts those that
        // follow.
        int m = RandomGame(4);
        AddMapEffect(x, y, gGroundMarkAnims[4 * t.trace + m], t0, 0);
    }
    // Owner word 0: a blast without an attacker credits no side.
    ApplyAreaDamage(x / 32, y / 32, 2, 10.0, 2, 0, 0, 0);
    int cx = x / 32, cy = y / 32;
    if (gPlanetLive) OutboxSound(OUTBOX_ALL_SIDES, t.explodeSound, cx, cy);
    int cls = t.typeClass;
    if (Human(side)) {
        if (gPlanetLive) OutboxSound(uint8_t(side), gPlayers[side].race == 2 ? 23 : 5);
        if (cls == 6 || cls == 26) {
            OutboxMessage(uint8_t(side), 4, cx, cy);
            CampaignBaseLost(side);
        } else {
            OutboxPost(OUT_NAMED_MESSAGE, uint8_t(side), 5, cx, cy, t.nameText, 0);
        }
        OutboxPost(OUT_VIEW_MARK, uint8_t(side), 0, cx, cy);
    } else if ((cls == 6 || cls == 26) && gGameType == GAME_CAMPAIGN && PlanetOk() && EnemyHqGone() == 1) {
        // With the last enemy headquarters gone, the conquest clock of this planet starts, which
        // BuildingNextState later turns into attack score.
        gPlanetConquestTime[gCurrentPlanet] = gGameTime;
        PlanetAttackRoll(0);
    }
    // The view scales the strength by its distance: a = strength at full volume x b.
    OutboxPost(OUT_SHAKE, OUTBOX_ALL_SIDES, 0, cx, cy, int32_t(t.maxHitPoints), 2000);
    // The pending arrival is compared with b.transit, so it is released before the transit slot is
    // reset.
    if (b.transit) {
        if (PlanetOk() && gPlayers[side].pendingArrival[gCurrentPlanet] == b.transit)
            TransitArrivalRelease(side, gCurrentPlanet);
        ResetTransitSlot(side, b.transit);
    }
    // Must run while the type and subSlot are still in place. The slot stays taken afterwards,
    // because the type is cleared by BuildingFreeSlot alone.
    BuildingRemoveFromMap(side, slot);
    b.progress = 0;
    if (PlanetOk()) {
        gPlayers[side].buildingsLost[gCurrentPlanet]++;
        // n refers to the stored count, which is kept from going below 0. At 0 the stray units are
        // purged before the defeat check runs.
        int32_t& n = gPlayers[side].buildingsOnPlanet[gCurrentPlanet];
        if (n > 0) n--;
        OutboxPanel(uint8_t(side), 14);
        if (n == 0) {
            PlayerUnitsPurgeStray(side);
            PlayerCheckDefeat(side, 0);
        }
    }
    b.activity = 4;
    // The removal above took the sight away; it is added again for the wreck, and its range is
    // kept in cycleFrames[0], which is no animation frame from here on.
    b.cycleFrames[0] = t.sight;
    SightAddFootprint(side, b.cellX, b.cellY, b.type, t.sight);
    // Uses up the rest of the step, so none of its time is left for another activity.
    gStepBudget = 0;
    BuildingPanelRefresh(side, slot);
}

// Levels 1 to 4 use entries 4 to 7 of gFireAnims; another level gives 0, which is no frame.
static int32_t FireFrame(int level) { return level >= 1 && level <= 4 ? gFireAnims[level + 3] : 0; }

// A spot with room for one more level (up) or one less (down): random draws from stream 0,
// then after 16 misses the first spot that fits, or -1.
static int PickSpot(const Building& b, int s, bool up) {
    auto fits = [&](int i) { return up ? b.damageLevels[i] <= 3 : b.damageLevels[i] >= 1; };
    // A type with one spot draws no random number at all.
    if (s < 2) return fits(0) ? 0 : -1;
    for (int n = 0; n < 16; n++) {
        int i = RandomGame(s);
        if (fits(i)) return i;
    }
    for (int i = 0; i < s; i++)
        if (fits(i)) return i;
    return -1;
}

// Brings the fire levels in line with the hit points by adding or removing one mark at a time.
// damageMarks must equal the sum of the levels, so the two change together.
void BuildingUpdateDamageFires(int side, int slot) {
    Building& b = gBuildings[side][slot];
    if (b.type == 0 || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[b.type];
    int s = t.overlayCount < 1 ? 1 : t.overlayCount > 4 ? 4 : t.overlayCount;
    double max = t.maxHitPoints > 0 ? t.maxHitPoints : 1.0;
    double hp = b.hitPoints < 0 ? 0 : b.hitPoints;
    // At most 16 marks; a hit point value far past the type's maximum gives none.
    double share = (max - hp) * s * 4.0 / max;
    // With a maximum of 400, 250 hit points and 2 spots the share is 150 * 2 * 4 / 400 = 3 marks;
    // at 0 hit points it is 8, both spots at level 4. The limit is applied before the conversion,
    // so a huge share cannot overflow the int.
    int target = share > 0 ? int(share < 16 ? share : 16) : 0;
    while (b.damageMarks < target) {
        int i = PickSpot(b, s, true);
        if (i < 0) break;
        b.damageLevels[i]++;
        b.damageMarks++;
        b.damageFrames[i] = FireFrame(b.damageLevels[i]);
        // The timer is set when a spot first catches fire; a fire that grows keeps its timing.
        if (b.damageLevels[i] == 1) b.damageTimes[i] = gGameTime;
    }
    while (b.damageMarks > target) {
        int i = PickSpot(b, s, false);
        // Marks without a burning spot contradict each other; setting them to 0 ends the loop.
        if (i < 0) { b.damageMarks = 0; break; }
        b.damageLevels[i]--;
        b.damageMarks--;
        // A spot that falls to level 0 keeps its old frame, which BuildingDamageFiresAnimate skips
        // because of the level.
        if (b.damageLevels[i] > 0) b.damageFrames[i] = FireFrame(b.damageLevels[i]);
    }
}

void BuildingDamageFiresAnimate(int side, int slot) {
    Building& b = gBuildings[side][slot];
    for (int i = 0; i < 4; i++) {
        int lv = b.damageLevels[i];
        if (lv <= 0 || lv > 4) continue;
        // At the end of its sequence a fire restarts with that of its present level.
        BuildingFireStep(&b.damageFrames[i], &b.damageTimes[i], FireFrame(lv));
    }
}

void BuildingRefundDismantled(int side, int slot) {
    const Building& b = gBuildings[side][slot];
    if (b.type == 0 || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[b.type];
    // Half the cost times the share of health: 300 of 400 hit points refund 0.375 of it. The
    // building must still have its type, so the refund comes before the slot is freed.
    double f = t.maxHitPoints > 0 ? b.hitPoints * 0.5 / t.maxHitPoints : 0;
    CostRefund(side, t.cost, f);
}

// The docked units are those of the building's dock record (objects/docking.h).
static const DockSlot* DockOf(int side, int slot) {
    int d = gBuildings[side][slot].subSlot;
    if (d < 1 || d >= DOCK_RECORDS || gDockSlots[side][d].building != slot) return nullptr;
    return &gDockSlots[side][d];
}

// Returns 1 at the first docked unit below its type's maximum, and 0 when there is none or the
// building has no dock record.
int DockHasDamagedUnit(int side, int slot) {
    const DockSlot* k = DockOf(side, slot);
    for (int i = 0; k && i < k->unitCount && i < DOCK_UNITS; i++) {
        const Unit& u = gUnits[side][k->units[i] % SIDE_SLOTS];
        if (u.type && u.type < MAX_UNIT_TYPES && u.hitPoints < gUnitTypes[u.type].maxHitPoints) return 1;
    }
    return 0;
}

void DockRepairUnits(int side, int slot) {
    const DockSlot* k = DockOf(side, slot);
    for (int i = 0; k && i < k->unitCount && i < DOCK_UNITS; i++) {
        int s = k->units[i] % SIDE_SLOTS;
        Unit& u = gUnits[side][s];
        if (!u.type || u.type >= MAX_UNIT_TYPES) continue;
        const UnitType& t = gUnitTypes[u.type];
        // The damage test comes first, so CanRepairUnit, which takes the payment, is not called
        // for a unit at full health.
        if (!(u.hitPoints < t.maxHitPoints) || CanRepairUnit(side, s) != 0) continue;   // 0: paid
        // One call adds a single part, so a badly damaged unit takes several calls, each paid for.
        // The cap keeps the last part from passing the maximum.
        u.hitPoints += t.hitPointsPart;
        if (u.hitPoints > t.maxHitPoints) u.hitPoints = t.maxHitPoints;
        UnitUpdateDamageLevel(side, s);
    }
}

// ---- Leaving the map ----

static void SubSlotRelease(int side, int slot) {
    // Each kind of record is released just when it still names this building, so a second call
    // does not lower the count in record 0 twice. The class is read from the type, which must not
    // be cleared yet.
    Building& b = gBuildings[side][slot];
    int c = Base(gBuildingTypes[b.type].typeClass);
    int r = b.subSlot;
    if (c == 1 && r >= 1 && r < TRAINING_RECORDS && gTrainingSlots[side][r].building == slot) {
        gTrainingSlots[side][r].building = 0;
        if (gTrainingSlots[side][0].building > 0) gTrainingSlots[side][0].building--;
    } else if (c == 2 && r >= 1 && r < MINE_RECORDS && gMineSlots[side][r].building == slot) {
        gMineSlots[side][r].building = 0;
        if (gMineSlots[side][0].building > 0) gMineSlots[side][0].building--;
    } else if (c == 11 && r >= 1 && r < LAB_RECORDS && gLabSlots[side][r].building == slot) {
        gLabSlots[side][r].building = 0;
        if (gLabSlots[side][0].building > 0) gLabSlots[side][0].building--;
    } else if (c == 5 && r >= 1 && r < TOWER_SLOTS && gTowerSlots[side][r].building == slot) {
        TowerSlotFree(side, r);
    } else if (DockClassOf(c)) {
        if (r >= 1 && r < DOCK_RECORDS && gDockSlots[side][r].building == slot) {
            // The units inside go with the building; an entry that no longer names a unit of
            // this dock is skipped. The list is copied: a deletion takes its unit off it.
            DockSlot& k = gDockSlots[side][r];
            int32_t inside[DOCK_UNITS];
            int n = k.unitCount < 0 ? 0 : k.unitCount > DOCK_UNITS ? DOCK_UNITS : k.unitCount;
            memcpy(inside, k.units, sizeof inside);
            for (int i = 0; i < n; i++) {
                int u = inside[i];
                if (SlotValid(u) && gUnits[side][u].type && gUnits[side][u].dock == r) UnitDelete(side, u);
            }
            k.unitCount = 0;
            k.housing = 0;
            memset(k.units, 0, sizeof k.units);
            // Units elsewhere that are still assigned to this record lose the link, or they would
            // belong to whichever building takes the record next.
            for (int s = 1; s < SIDE_SLOTS; s++) {
                Unit& u = gUnits[side][s];
                if (u.type && u.hitPoints > 0 && u.dock == r) u.dock = 0;
            }
        }
        // Called even when no dock record named the building.
        DockSlotClose(side, slot);
    }
}

static void RecountCategories(int side) {
    PlayerLimits& l = gPlayerLimits[side];
    // The counts are rebuilt from the living units instead of being corrected, so they start from
    // 0.
    for (int c = 0; c < 4; c++) l.used[c] = 0;
    for (int s = 1; s < SIDE_SLOTS; s++) {
        const Unit& u = gUnits[side][s];
        if (u.type && u.hitPoints > 0) PlayerUnitCountAdd(uint16_t(side), u.type);
    }
}

// Undoes the placing of a building: cells, sight, regions, workers, its record and power. It
// leaves the type in place, and does nothing for a slot that is already free.
void BuildingRemoveFromMap(int side, int slot) {
    Building& b = gBuildings[side][slot];
    if (b.type == 0 || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[b.type];
    for (int i = 0; i < 10; i++)
        for (int j = 0; j < 10; j++) {
            if (!t.footprint[i][j]) continue;
            int cx = (b.cellX + i) & gCellMaskX, cy = (b.cellY + j) & gCellMaskY;
            MapCell& c = MapCellAt(cx, cy);
            // A cell is emptied just when it still names this side and building, so another
            // occupant is left alone. The passability below is reset in either case.
            if (c.occupantKind == uint8_t(side | OCCUPANT_BUILDING) && c.occupant == slot) {
                c.occupant = 0;
                c.occupantKind = 0;
            }
            gPassability[MapIndex(cx, cy)] = 1;
        }
    SightRemoveFootprint(side, b.cellX, b.cellY, b.type, t.sight);
    RegionUnblockFootprint(b.cellX, b.cellY, b.type);
    BuildingReleaseWorkers(side, slot, b.workers);
    SubSlotRelease(side, slot);
    // Power is recomputed after workers and record have been given up.
    PowerRecompute(side);
    OutboxPost(OUT_BUILDING_PANEL, uint8_t(side), slot, -1, -1, 1);
    BuildingPanelRefresh(side, slot);
    int cls = t.typeClass;
    // Just the registered headquarters matters here. It is cleared before a successor is looked
    // for, and the message is sent when none is found.
    if ((cls == 6 || cls == 26) && PlanetOk() && gPlayers[side].presence[gCurrentPlanet] == slot) {
        gPlayers[side].presence[gCurrentPlanet] = 0;
        OutboxPanel(uint8_t(side), 4);
        if (PlayerPickHeadquarters(side, b.cellX, b.cellY) == 0)
            OutboxMessage(uint8_t(side), gPlayers[side].race == 1 ? 105 : 177);
        RecountCategories(side);
    }
}

// Type 0 marks the slot as free, so a second call returns before the counts drop again.
// BuildingRemoveFromMap has to come first, as it needs the type.
void BuildingFreeSlot(int side, int slot) {
    Building& b = gBuildings[side][slot];
    if (b.type == 0) return;
    b.type = 0;
    b.slot = 0;
    if (BuildingHeaderSlots(side) > 0) BuildingHeaderSlots(side)--;
    if (BuildingHeaderSlots2(side) > 0) BuildingHeaderSlots2(side)--;
}

int BuildingTypeOfClassFor(int code, int race) {
    if (code < 15 || code > 18) return 0;
    // Codes 15 to 18 select by position: 17 gives class 10 for race 2 and class 30 for another
    // race. The first type of that class in the table is returned, or 0.
    static const int kAlien[4] = {7, 8, 10, 9}, kHuman[4] = {27, 28, 30, 29};
    int cls = race == 2 ? kAlien[code - 15] : kHuman[code - 15];
    for (int t = 1; t < MAX_BUILDING_TYPES; t++)
        if (gBuildingTypes[t].typeClass == cls) return t;
    return 0;
}

// ---- Sub-slot records of new buildings ----

int BuildingSubSlotFind(int side, int cls, int limit) {
    (void)limit;
    // These classes get 0, the same answer as a full table.
    if (cls == 0 || cls == 17 || cls == 19 || cls == 20 || cls == 37 || cls >= 39) return 0;
    int c = Base(cls);
    // Finds the lowest free record. The search starts at 1 because record 0 keeps the count.
    auto first = [](auto& table, int n) {
        for (int r = 1; r < n; r++)
            if (table[r].building == 0) return r;
        return 0;
    };
    switch (c) {
    case 1: return first(gTrainingSlots[side], TRAINING_RECORDS);
    case 2: return first(gMineSlots[side], MINE_RECORDS);
    case 11: return first(gLabSlots[side], LAB_RECORDS);
    case 5: return TowerSlotFind(side);
    // Docks keep a dock record that comes with docking: placed with none (sub-slot 0) until then.
    case 7: case 8: case 9: case 10: case 12: case 13: return -1;
    // Other classes have no table of their own and get a plain 1.
    default: return 1;
    }
}

// Takes the record found by BuildingSubSlotFind: it is replaced by a fresh one, so nothing of an
// earlier building's work remains, then tied to the slot and counted in record 0. SubSlotRelease
// is the counterpart. Towers and docks are not set up here.
void BuildingSubSlotInit(int side, int slot, int cls, int r) {
    int c = Base(cls);
    if (c == 1 && r >= 1 && r < TRAINING_RECORDS) {
        gTrainingSlots[side][r] = TrainingSlot{};
        gTrainingSlots[side][r].building = slot;
        gTrainingSlots[side][0].building++;
    } else if (c == 2 && r >= 1 && r < MINE_RECORDS) {
        gMineSlots[side][r] = MineSlot{};
        gMineSlots[side][r].building = slot;
        gMineSlots[side][0].building++;
    } else if (c == 11 && r >= 1 && r < LAB_RECORDS) {
        gLabSlots[side][r] = LabSlot{};
        gLabSlots[side][r].building = slot;
        gLabSlots[side][0].building++;
    }
}
