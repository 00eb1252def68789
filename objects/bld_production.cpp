// Activities of some kinds of buildings: training, research, mining, the repair of docked
// units, launch and landing, and the headquarters choice of bases.
#include "ai/ai.h"
#include "defs/defs.h"
#include "objects/bld_local.h"
#include "objects/buildings.h"
#include "objects/create.h"
#include "objects/economy.h"
#include "objects/handlers.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/outbox.h"
#include "world/session.h"

// Each handler here works on the building that the tick has placed in gTickBuilding, with its side
// and slot in gTickSide and gTickSlot, and decides what comes next by writing b.activity. Handlers
// that take time turn gStepBudget into progress; they then drop the budget, which ends the
// building's step, or hand back the surplus so that the next activity can start in the same step.
// Handlers that merely choose leave the budget alone. Training also passes a refusal code from one
// handler to the next in animSet.
static inline Building& B() { return *gTickBuilding; }
static inline int S() { return gTickSide; }
static inline int L() { return gTickSlot; }
static inline const BuildingType& T(const Building& b) { return gBuildingTypes[b.type < MAX_BUILDING_TYPES ? b.type : 0]; }
static inline bool PlanetOk() { return gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS; }

// ---- Training ----

void TrainingStatePick() {
    Building& b = B();
    const BuildingType& t = T(b);
    // Activity 1 stands if there is no training slot or nothing queued can be trained here.
    b.activity = 1;
    b.animSet = 2;
    b.progress = 0;
    TrainingSlot* ts = BuildingTraining(S(), L());
    if (!ts) return;
    // The search begins one type after the last one trained, so the queued types take turns.
    // Numbers stay within 1 to 99: after 7 comes 8, after 99 comes 1.
    int u = ts->unitType % 99 + 1;
    bool refused = false;
    for (int tries = 0; tries < 100; tries++, u = u % 99 + 1) {
        if (ts->queued[u] <= 0 || t.productionTimes[u] == 0) continue;
        int e = CanBuildUnit(S(), u);
        if (e == 0) {
            // queued[0] is the total over all types and must change together with the single
            // count; TrainingStateTrain reads it to tell when the queue is empty.
            ts->queued[u]--;
            ts->queued[0]--;
            ts->unitType = uint8_t(u);
            b.activity = 109;
            b.animSet = 2;
            b.progress = 0;
            AiNoteUnitCreated(S(), u, 0, 0);
            return;
        }
        b.activity = 110;
        // While nothing is allowed, animSet carries the refusal code. Equal codes stay, different
        // codes within 137 to 141 merge into 137, and other mixtures become 0. So 138 then 140
        // gives 137, but 138 then 20 gives 0. A later type that is allowed overwrites all this.
        if (!refused || e == b.animSet) b.animSet = uint16_t(e);
        else b.animSet = b.animSet >= 137 && b.animSet <= 141 && e >= 137 && e <= 141 ? 137 : 0;
        refused = true;
        if (e == REFUSE_UNIT_LIMIT) return;
    }
}

void TrainingStateTrain() {
    Building& b = B();
    TrainingSlot* ts = BuildingTraining(S(), L());
    int u = ts ? ts->unitType : 0;
    // The budget is kept here, so the next activity runs in the same step.
    if (u <= 0 || u >= MAX_UNIT_TYPES) { b.activity = 108; return; }
    const UnitType& ut = gUnitTypes[u];
    double rate = b.progressFraction * T(b).productionTimes[u];
    b.progress += gStepBudget * rate;
    if (b.progress >= ut.buildTime) {
        BuildingNextState(S(), L(), gGameTime);
        // A valid u means that ts was found. The message waits until the whole queue is done, not
        // each unit.
        if (ts->queued[0] == 0) {
            bool squad = ut.squadSize > 0;
            BuildingLocalMessage(S(), L(), squad ? 157 : 118, squad ? 12 : 9, T(b).nameText);
        }
        // The excess progress is turned back into time. With buildTime 30, progress 29, rate 2 and
        // budget 3, progress reaches 35 and 5 / 2 = 2.5 of the budget remains. A rate of 0 would
        // divide by zero.
        if (rate == 0) rate = 1.0;
        gStepBudget = (b.progress - ut.buildTime) / rate;
        b.activity = 108;
        OutboxPanel(uint8_t(S()), 14);
    } else {
        gStepBudget = 0;
    }
    BuildingPanelRefresh(S(), L());
}

void TrainingStateBlocked() {
    Building& b = B();
    const BuildingType& t = T(b);
    b.activity = 112;
    b.progress = 0;
    // The refusal code must be read before animSet is reset below. Code 0, a mixture of reasons,
    // gets the general message 23.
    int code = b.animSet;
    int dock = BuildingTypeOfClassFor(code, gPlayers[S()].race);
    if (code == 0) OutboxPost(OUT_NAMED_MESSAGE, uint8_t(S()), 23, -1, -1, t.nameText, 0);
    else OutboxPost(OUT_NAMED_MESSAGE, uint8_t(S()), code, -1, -1, t.nameText, dock ? gBuildingTypes[dock].nameText : 0);
    b.animSet = 1;
}

// Waits by plain time, not by work rate, so damage or missing staff does not lengthen it. Progress
// must start at 0. With progress 8 and budget 5, the next activity gets 3.
static void Wait10(int next) {
    Building& b = B();
    b.progress += gStepBudget;
    gStepBudget = 0;
    if (b.progress >= 10.0) {
        gStepBudget = b.progress - 10.0;
        b.activity = uint16_t(next);
    }
}

void TrainingStateWait() { Wait10(108); }

// ---- Research ----

void LabStateResearch() {
    Building& b = B();
    LabSlot* ls = BuildingLab(S(), L());
    int p = ls ? ls->project : 0;
    if (p <= 0 || p >= MAX_PROJECT_DEFS) { b.activity = uint16_t(T(b).defaultActivity); return; }
    const ProjectDef& pd = gProjectDefs[p];
    b.progress += gStepBudget * b.progressFraction;
    gStepBudget = 0;
    if (b.progress >= pd.buildTime) {
        BuildingLocalMessage(S(), L(), 122, 10, pd.nameText);
        BuildingNextState(S(), L(), gGameTime);
        // Written after BuildingNextState, so that the choice made here is the one that stands.
        b.activity = uint16_t(T(b).defaultActivity);
        double left = b.progress - pd.buildTime;
        gStepBudget = left > 0 ? left : 0;
    }
    BuildingPanelRefresh(S(), L());
}

// ---- Mining ----

void MineStateScan() {
    for (int i = 0; i < MINE_ENTRIES; i++) MineFindDeposit(i, S(), L());
    B().activity = 115;
}

void MineStateCheck() {
    Building& b = B();
    b.progress = 0;
    MineSlot* m = BuildingMine(S(), L());
    int sum = 0;
    if (m)
        for (const MineEntry& e : m->entries) sum += e.amountPerStep;
    // A missing mine slot counts as a yield of 0, the same as empty deposits.
    if (sum <= 0) {
        b.activity = 117;
        BuildingLocalMessage(S(), L(), 14, 3, T(b).nameText);
    } else {
        b.activity = 116;
    }
    BuildingPanelRefresh(S(), L());
}

void MineStateMine() {
    Building& b = B();
    b.progress += gStepBudget * b.progressFraction;
    if (b.progress < 10.0) { gStepBudget = 0; return; }
    BuildingNextState(S(), L(), gGameTime);
    b.activity = 115;
    // A rate of 0 divides as 1.0; the stored work rate is left as it is.
    double rate = b.progressFraction != 0 ? b.progressFraction : 1.0;
    // With rate 0.5, progress 9 and budget 4, progress becomes 11 and the surplus of 1 is worth 2
    // units of time.
    gStepBudget = (b.progress - 10.0) / rate;
}

void MineStateExhausted() {
    B().activity = 118;
    // MineStateWait counts from this 0.
    B().progress = 0;
}

void MineStateWait() { Wait10(114); }

// ---- Repair docks ----

void DockStateCheckRepair() {
    Building& b = B();
    b.activity = DockHasDamagedUnit(S(), L()) ? 121 : 119;
    BuildingPanelRefresh(S(), L());
    BuildingProgressUpdate(S(), L());
}

void DockStateRepairUnits() {
    Building& b = B();
    b.progress += gStepBudget * b.progressFraction;
    gStepBudget = 0;
    if (b.progress >= 20.0) {
        DockRepairUnits(S(), L());
        // The surplus stays in progress, not in the budget: 18 + 5 leaves 3 towards the next
        // round. One call repairs at most once.
        b.progress -= 20.0;
        b.activity = 120;
        BuildingPanelRefresh(S(), L());
    }
}

// ---- Launch and landing ----

void BuildingStateLaunch() {
    Building& b = B();
    int cls = T(b).typeClass;
    if (cls == 6 || cls == 26) { LaunchCycleStart(S(), L(), gGameTime); b.activity = 132; }
    else if (cls == 13) { PadLaunchCycleStart(S(), L(), gGameTime); b.activity = 132; }
    else b.activity = 124;
    BuildingPanelRefresh(S(), L());
}

void BuildingStateAwaitLaunch() {
    // The budget is left in place once animSet is 12, so take-off need not wait for another step.
    if (B().animSet == 12) B().activity = 124;
    else gStepBudget = 0;
}

void BuildingStateTakeOff() {
    Building& b = B();
    const BuildingType& t = T(b);
    int carrier = t.equivalentUnit;
    if (carrier <= 0 || carrier >= MAX_UNIT_TYPES) { b.activity = 1; return; }
    int side = S(), slot = L();
    // The middle cell of the footprint, wrapped at the map edge by the masks. Sizes 3 and 4 both
    // give an offset of 1.
    int lx = (b.cellX + (t.sizeA - 1) / 2) & gCellMaskX, ly = (b.cellY + (t.sizeB - 1) / 2) & gCellMaskY;
    const UnitType& ct = gUnitTypes[carrier];
    PopulationRemove(side, ct.human);
    int u = SpawnAirUnit(lx, ly, carrier, side, 2);
    TransitRecord* rec = b.transit > 0 && b.transit < TRANSIT_RECORDS ? &gTransits[side][b.transit] : nullptr;
    if (u) {
        Unit& un = gUnits[side][u];
        un.transit = b.transit;
        int row = t.slotBase >= 0 && t.slotBase < STEP_ROWS ? t.slotBase : 1;
        un.stepRow = uint8_t(row);
        un.step = 31;
        un.facing = un.wantedFacing = gStepTable[row][31].facing;
        un.altitude = ct.heightOffset;
        un.state = 124;
        // Without a record, or with this planet as the destination, the order is 19; a trip to
        // another planet gets 49.
        un.order = !rec || rec->destination == gCurrentPlanet ? 19 : 49;
        if (rec) {
            rec->carrierSlot = u;
            rec->carrierType = uint16_t(un.type);
            rec->state = TRANSIT_TAKE_OFF;
        }
    } else {
        if (gPlanetLive) OutboxSound(OUTBOX_ALL_SIDES, ct.exploSound, lx, ly);
        AddMapEffect(lx * 32 + 16, ly * 32 + 16, ct.exploAnim, gGameTime, 1);
        if (rec) rec->carrierType = 0;   // the record is free, with what it carried
    }
    int cls = t.typeClass;
    if ((cls == 6 || cls == 26) && PlanetOk()) {
        PlayerRecord& p = gPlayers[side];
        if (p.startUnit[gCurrentPlanet] == 0) p.startUnit[gCurrentPlanet] = u;
        // If the headquarters itself takes off, its entry is cleared before another one is picked.
        if (p.presence[gCurrentPlanet] == slot) {
            p.presence[gCurrentPlanet] = 0;
            PlayerPickHeadquarters(side, lx, ly);
        }
    }
    b.hitPoints = 0;
    // The live count must match the buildings with hit points left, because
    // BuildingProgressUpdateAll stops after that many.
    BuildingHeaderLive(side) -= 1.0;
    AiNoteUnitLost(uint16_t(side | OWNER_BUILDING), slot, 0);
    BuildingRemoveFromMap(side, slot);
    if (PlanetOk()) {
        int32_t& n = gPlayers[side].buildingsOnPlanet[gCurrentPlanet];
        if (n > 0) n--;
        if (n == 0) {
            PlayerUnitsPurgeStray(side);
            PlayerCheckDefeat(side, 0);
        }
    }
    b.activity = 4;
    // The ruin code in bld_tick.cpp reads this frame as a sight radius; 0 leaves no sight to
    // shrink.
    b.cycleFrames[0] = 0;
}

void BuildingStateLanded() {
    Building& b = B();
    if (b.animSet == 10) { gStepBudget = 0; return; }
    BuildingCycleStart(S(), L(), gGameTime);
    b.activity = uint16_t(T(b).defaultActivity);
    int cls = T(b).typeClass;
    if (cls == 6 || cls == 26) TransitRelease(S(), L());
    else if (cls == 13 || cls == 33) TransitUnloadCargo(S(), L());
}

// ---- Headquarters ----

void BaseStateHeadquartersCheck() {
    Building& b = B();
    bool hq = PlanetOk() && gPlayers[S()].presence[gCurrentPlanet] == L();
    b.activity = hq ? 139 : 140;
    BuildingPanelRefresh(S(), L());
}

void BaseStateHeadquarters() {
    // Adds the full power, not scaled by the work rate as in AddPowerSupply.
    gPowerBalance[S()].supplied += T(B()).power;
    gStepBudget = 0;
}
