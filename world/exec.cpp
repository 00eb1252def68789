// Order executor. Orders arrive from the input, the computer players and, in a network
// game, from peers: every side, slot, type and parameter is range-checked before it is
// used, and an order that fails a check is refused (counted) instead of applied.
#include "world/exec.h"
#include "objects/transits.h"

#include <cstdio>
#include <cstring>

#include "ai/ai.h"
#include "defs/defs.h"
#include "engine/fast.h"
#include "engine/text.h"
#include "objects/buildings.h"
#include "objects/create.h"
#include "objects/docking.h"
#include "objects/economy.h"
#include "objects/squads.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "world/outbox.h"
#include "objects/unittick.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/debug_show.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/orders.h"
#include "world/outbox.h"
#include "world/rules.h"
#include "world/session.h"

// Carries out the queued orders in one pass. OrderQueueExecute copies a record, points sOrder at
// the copy and picks the handler by the owner's kind: unit, building, special or side. The
// parameter helpers read through sOrder, so it has to be set before a check runs. The unit handler
// answers KEEP when its unit is busy, and that record stays queued for a later pass; the others
// leave the queue. OrderQueueFind and OrderApplyToUnit serve callers that take one waiting order
// out of turn.
int32_t gOrderRefused;

// P0 to P12 index an order's params. NONE marks a parameter the issuer left out, so -1 cannot be
// told from "not given" where a parameter is optional.
enum {
    P0, P1, P2, P3, P4, P5, P6, P7, P8, P9, P10, P11, P12,
    NONE = -1,
};

// Points at a local copy in OrderQueueExecute or OrderApplyToUnit and is null once they finish.
// The record passed to a handler as o must be this same one, since the checks mix both ways of
// reading it.
static const OrderRecord* sOrder;   // the order being carried out

static inline int32_t Par(int i) { return sOrder->params[i]; }
static inline bool Given(int i) { return sOrder->params[i] != NONE; }

// ---- Range checks of parameters ----

static bool InRange(int32_t v, int32_t lo, int32_t hi) { return v >= lo && v <= hi; }
static bool ParIn(int i, int32_t lo, int32_t hi) { return InRange(Par(i), lo, hi); }
// A parameter left out passes; one that is given must lie in the range.
static bool ParOptIn(int i, int32_t lo, int32_t hi) { return !Given(i) || ParIn(i, lo, hi); }
static bool OwnerRefOk(int32_t owner, int32_t slot) {
    // Owner 0 means no object and passes with whatever slot comes along. Otherwise the 16-bit
    // range is tested before the cast, or 0x10001 would be cut to 1 and pass as another owner.
    return owner == 0 || (InRange(owner, 0, 0xFFFF) && OwnerSide(uint16_t(owner)) < SIDES &&
                          InRange(slot, 0, SIDE_SLOTS - 1));
}
static bool CellXOk(int32_t v) { return InRange(v, 0, gMapWidth - 1); }
static bool CellYOk(int32_t v) { return InRange(v, 0, gMapHeight - 1); }

static const BuildingType* TypeOf(const Building& b) {
    // Null for type 0 and for a type past the table, so callers test the pointer before they read
    // through it.
    return b.type > 0 && b.type < MAX_BUILDING_TYPES ? &gBuildingTypes[b.type] : nullptr;
}

static int ClassOf(const Building& b) {
    const BuildingType* t = TypeOf(b);
    return t ? t->typeClass : 0;
}

static void ExecRefusal(int side, const Building& b, int code) {
    // The checks answer 0 for "allowed", so only a positive code becomes a message to the side.
    if (code <= 0) return;
    const BuildingType* t = TypeOf(b);
    OutboxPost(OUT_REFUSAL, uint8_t(side), code, -1, -1, t ? t->nameText : 0);
}

// The footprint test without the exploration part (side 8): every footprint cell on the map
// free of occupants and passable.

// ---- Unit orders ----

static bool IsDocked(int state) { return state >= 31 && state <= 43; }

static int UnitClassOf(const Unit& u) {
    return u.type > 0 && u.type < MAX_UNIT_TYPES ? gUnitTypes[u.type].typeClass : 0;
}

// Aim points (P3/P4, P8/P9) are world pixels, which every issuer wraps onto the map; one from
// a peer far outside would overflow the wrapped deltas taken from it.
static bool UnitParamsOk(const OrderRecord& o) {
    // The upper bounds follow the fields the values end up in: P2 is stored in one byte, and the
    // cells must lie on the current map. P5 with P6 and P10 with P11 are owner and slot pairs,
    // checked together and only when the owner is given.
    return ParOptIn(P0, 0, gMapWidth - 1) && ParOptIn(P1, 0, gMapHeight - 1) &&
           ParOptIn(P2, 0, 255) && ParOptIn(P3, 0, gMapPixelWidth - 1) &&
           ParOptIn(P4, 0, gMapPixelHeight - 1) && ParOptIn(P8, 0, gMapPixelWidth - 1) &&
           ParOptIn(P9, 0, gMapPixelHeight - 1) && (!Given(P5) || OwnerRefOk(Par(P5), Par(P6))) &&
           (!Given(P10) || OwnerRefOk(Par(P10), Par(P11))) &&
           (!Given(P7) || ParIn(P7, 0, WEAPON_CHOICE_ANY) || Par(P7) == WEAPON_CHOICE_NONE);
}

// The parameter copies, counters and notes of an applied unit order.
static void UnitApplyGeneral(int side, int slot, const OrderRecord& o, bool setState) {
    Unit& u = gUnits[side][slot];
    const UnitType& t = gUnitTypes[u.type];
    // The old target is noted with 1 while the unit's fields still name it, then cleared. The
    // matching call with 0 comes at the end, once the new target is stored, so the two must not be
    // moved across the assignments.
    if (u.targetOwner) {
        AiNoteTargetFirepower(side, slot, 1);
        u.targetOwner = 0;
        u.targetSlot = 0;
    }
    // Tests the state the unit is leaving, so it has to stand before UnitSetState. The similar
    // test further down sees the state it has entered.
    if (u.state == t.moveCodeB || u.state == t.moveCodeA) AiNoteUnitState(side, slot, 103);
    UnitSetOrder(side, slot, o.codeA);
    // OrderApplyToUnit passes false here: the unit takes the order's code and parameters but stays
    // in its present state.
    if (setState) UnitSetState(side, slot, o.codeB);
    if (Given(P0)) u.targetCellX = uint8_t(Par(P0));
    if (Given(P1)) u.targetCellY = uint8_t(Par(P1));
    if (Given(P2)) u.dock = uint8_t(Par(P2));
    if (Given(P3)) u.targetPixelX = Par(P3);
    if (Given(P4)) u.targetPixelY = Par(P4);
    if (Given(P5)) { u.targetOwner = uint16_t(Par(P5)); u.targetSlot = uint16_t(Par(P6)); }
    if (Given(P7)) u.weaponChoice = uint8_t(Par(P7));
    if (Given(P12)) u.orderTag = Par(P12);
    if (Given(P8)) u.followOffsetX = Par(P8);
    if (Given(P9)) u.followOffsetY = Par(P9);
    if (Given(P10)) { u.followOwner = uint16_t(Par(P10)); u.followSlot = uint16_t(Par(P11)); }
    // A fresh order starts with no blocked steps and no waiting mark, which ExecUnitOrder sets
    // when it keeps an order. The unit's present cell is recorded as the order's start.
    u.blockedCount = 0;
    u.orderWaiting = 0;
    u.orderStartX = u.cellX;
    u.orderStartY = u.cellY;
    if (u.state == t.moveCodeB) AiNoteUnitState(side, slot, 0);
    if (u.targetOwner) {
        AiNoteTargetFirepower(side, slot, 0);
        int c = t.typeClass;
        // Adds 0.00 to 0.49 depending on the slot: slot 73 gives 23, so 0.23. Units that get a
        // target in the same pass thus do not all share one step time. The value comes from the
        // slot and not from a random stream, so it is the same on every peer.
        if (c != 17 && c != 18) u.stepTime += double(slot % 50) / 100.0;
    }
}

// Only KEEP leaves the record in the queue. DONE and DROP both remove it, and neither changes the
// refusal count by itself.
enum { DONE, KEEP, DROP };

// An attack names a live unit or building; a dead or free one is refused.
static bool AttackTargetLive(int owner, int slot) {
    // The side and slot are tested before either table is indexed with them.
    int ts = owner & OWNER_SIDE_MASK;
    if (ts >= SIDES || !SlotValid(slot)) return false;
    if (owner & OWNER_BUILDING) return gBuildings[ts][slot].type != 0 && gBuildings[ts][slot].hitPoints > 0;
    return gUnits[ts][slot].type != 0 && gUnits[ts][slot].hitPoints > 0;
}

static int ExecUnitOrder(int side, int slot, const OrderRecord& o) {
    Unit& u = gUnits[side][slot];
    // An order for a free slot or a dead unit is dropped without counting as refused, as the unit
    // may have died while the order was queued.
    if (u.type == 0 || u.type >= MAX_UNIT_TYPES || !(u.hitPoints > 0)) return DROP;
    // codeB becomes the unit's state, so it must be below the handler count. This stands before
    // the first write, so a refused order leaves the unit untouched.
    if (o.codeB >= STATE_HANDLER_COUNT || !UnitParamsOk(o)) { gOrderRefused++; return DROP; }
    if ((o.codeA == 26 || o.codeA == 27 || o.codeA == 28) && Given(P5) && !AttackTargetLive(Par(P5), Par(P6))) {
        gOrderRefused++;
        return DROP;
    }
    // These two codes change only whom the unit follows, at what offset, and its weapon choice;
    // its state, order and target stay. The follow fields are cleared first, so an order without
    // P10 ends the following.
    if (o.codeB == 29 || o.codeB == 30) {
        if (IsDocked(u.state)) return DROP;
        u.followOwner = 0;
        u.followSlot = 0;
        if (Given(P8)) u.followOffsetX = Par(P8);
        if (Given(P9)) u.followOffsetY = Par(P9);
        if (Given(P10)) { u.followOwner = uint16_t(Par(P10)); u.followSlot = uint16_t(Par(P11)); }
        if (Given(P7)) u.weaponChoice = uint8_t(Par(P7));
        return DONE;
    }
    bool docked = IsDocked(u.state);
    // A docked unit can carry out only 32 and 50 where it stands; for other codes it counts as
    // busy.
    bool busy = docked && o.codeB != 32 && o.codeB != 50;
    // In these states a step that has begun must finish before a new order may replace it.
    if (u.step < UNIT_STEP_REST &&
        (u.state == 15 || u.state == 17 || u.state == 18 || u.state == 46 || u.state == 47))
        busy = true;
    // Classes above 14 are the ones order 235 creates with SpawnAirUnit. Such a unit is busy until
    // its facing matches the step table's entry for its row and step. The range tests come first
    // in the condition because they guard the table lookup.
    if (UnitClassOf(u) > 14) {
        int row = u.stepRow, step = u.step;
        if (row < STEP_ROWS && step >= 0 && step < STEP_SUBSTEPS &&
            u.facing != gStepTable[row][step].facing)
            busy = true;
        switch (u.state) {
        case 21: case 22: case 23: case 48: case 49: case 124: busy = true; break;
        default: break;
        }
    }
    if (busy) {
        // For a busy unit, 35 is never kept: in state 34 it takes effect at once, in another state
        // it is dropped.
        if (o.codeB == 35) {
            if (u.state == 34) { UnitSetState(side, slot, 35); return DONE; }
            return DROP;
        }
        // The record stays queued and is tried again in the next pass. The mark is cleared when
        // UnitApplyGeneral finally applies an order.
        u.orderWaiting = 1;
        if (docked) DockUnitLeave(side, slot);   // out first; the kept order applies then
        return KEEP;
    }
    if (o.codeB == 50) {
        if (gUnitTypes[u.type].squadSize <= 1) { gOrderRefused++; return DROP; }   // no squad to split
        // In state 31 the squad is disbanded as a whole; in other states a member is split off.
        if (u.state == 31) SquadDisband(side, slot);
        else SquadSplitMember(side, slot);
        return DONE;
    }
    // Both codes need a docked unit. A docked one with 35 was already handled as busy above, so
    // what reaches this line with 35 is outside a dock.
    if (!docked && (o.codeB == 32 || o.codeB == 35)) return DROP;
    UnitApplyGeneral(side, slot, o, true);
    return DONE;
}

// ---- Building orders ----

static bool BuildingParamsOk(const OrderRecord& o) {
    switch (o.codeA) {
    // The type starts at 1 because queued[0] holds the total of the training queue, not the count
    // of a type.
    case 109: return ParIn(P0, 1, MAX_UNIT_TYPES - 1) && ParIn(P1, 0, 0x7FFFFFFF);
    case 111: return ParIn(P0, 1, MAX_UNIT_TYPES - 1);
    // OwnerRefOk lets owner 0 pass with any slot, so the slot is checked again here on its own.
    case 123: return OwnerRefOk(Par(P5), Par(P6)) && ParIn(P6, 1, SIDE_SLOTS - 1);
    case 126: case 127: return ParIn(P1, 0, 0xFFFF);
    case 137: return ParIn(P7, 1, MAX_PROJECT_DEFS - 1);
    case 210: case 211: case 212: return ParIn(P6, 1, MAX_PLANETS - 1);
    case 219: case 220: return ParIn(P1, 0, 0xFFFF);
    case 221: case 222: return ParIn(P3, 0, 9) && ParIn(P2, 0, 0x7FFFFFFF);
    case 234: return ParIn(P0, 1, MAX_BUILDING_TYPES - 1) && CellXOk(Par(P4)) && CellYOk(Par(P5));
    // A code without its own case becomes the building's activity, so it must have a handler.
    default: return o.codeA < STATE_HANDLER_COUNT;
    }
}

static void BuildingStart(Building& b, int activity) {
    b.activity = uint16_t(activity);
    b.progress = 0;
}

int CanLaunchTransit(int32_t side, int32_t building, int32_t destination);
int TransitRefundFlight(int32_t side, int32_t building, int32_t destination);

// Orders 210 and 212: the cost check, then the record, the arrival claim for another planet,
// and the loading of the dock (210) or the launch (212).
static void ExecTransitLaunch(int side, int slot, int planet, bool docked) {
    Building& b = gBuildings[side][slot];
    // The check runs before anything is charged or opened. A refusal is told to the side only for
    // a launch without docked units; order 210 ends silently.
    int refusal = CanLaunchTransit(side, slot, planet);
    if (refusal) {
        if (!docked) ExecRefusal(side, b, refusal);
        return;
    }
    TransitRefundFlight(side, slot, planet);
    // A record that is already open, perhaps loaded by orders 219 or 221, is used as it is. The
    // arrival claim below needs its number, so the record must exist first.
    if (!b.transit && TransitOpen(side, slot) <= 0) return;
    if (planet != gCurrentPlanet && !TransitClaimArrival(side, gCurrentPlanet, b.transit)) return;
    if (docked) TransitLoadDocked(side, slot, planet);
    else TransitLaunch(side, slot, planet);
}

static int ExecBuildingOrder(int side, int slot, const OrderRecord& o) {
    Building& b = gBuildings[side][slot];
    const BuildingType* type = TypeOf(b);
    if (!BuildingParamsOk(o)) { gOrderRefused++; return DROP; }
    // alive is enough for staffing and dismantling; ready also asks for a nonzero animSet and
    // guards the orders that start work.
    bool alive = b.type != 0 && b.hitPoints > 0;
    bool ready = alive && b.animSet != 0;
    int cls = ClassOf(b);
    switch (o.codeA) {
    case 106: {                                 // repair
        if (!ready) break;
        int c = CanRepairBuilding(side, slot);
        if (c) { ExecRefusal(side, b, c); break; }
        BuildingCancelActivity(side, slot);
        // The activity is 106 while BuildingSetWorkers runs and becomes 105 only afterwards, so
        // these steps must keep their order.
        BuildingStart(b, 106);
        BuildingSetWorkers(side, slot, b.type);
        b.activity = 105;
        break;
    }
    case 107:                                   // dismantle
        if (!alive || b.activity == 107 || cls == 6 || cls == 26) break;
        // Outside activity 100, docked units are dealt with first, the running work is cancelled,
        // and progress is set to the full build time. A building in activity 100 keeps the
        // progress it has reached.
        if (b.activity != 100 && type) {
            if (DockClassOf(cls)) DockRecycleUnits(side, slot);
            BuildingCancelActivity(side, slot);
            BuildingSyncAnimFrame(side, slot);
            b.progress = type->buildTime;
        }
        b.activity = 107;
        BuildingSetWorkers(side, slot, b.type);
        BuildingSetPowered(side, slot);
        break;
    case 109: {                                 // train P1 of type P0
        if (!ready) break;
        TrainingSlot* ts = BuildingTraining(side, slot);
        // A production time of 0 means this building type cannot train that unit type.
        if (!ts || !type || type->productionTimes[Par(P0)] == 0) { gOrderRefused++; break; }
        int n = Par(P1);
        // Cuts the request to the free places: with 3 left, an order for 10 queues 3. Subtracting
        // from the limit, rather than adding to the total, keeps a P1 near the top of its range
        // from overflowing.
        if (n > TRAINING_QUEUE_MAX - ts->queued[0]) n = TRAINING_QUEUE_MAX - ts->queued[0];
        if (n <= 0) break;
        ts->queued[0] += n;
        ts->queued[Par(P0)] += n;
        // Activities 108 to 110 belong to training already under way; the longer queue is enough
        // there, and a restart would cancel the current work.
        if (b.activity != 108 && b.activity != 109 && b.activity != 110) {
            BuildingCancelActivity(side, slot);
            b.activity = 108;
            BuildingProgressUpdate(side, slot);
        }
        break;
    }
    case 111: {                                 // cancel one unit of type P0
        if (!ready) break;
        TrainingSlot* ts = BuildingTraining(side, slot);
        if (!ts) { gOrderRefused++; break; }
        // Waiting units go first, and the total in queued[0] must fall with them. Only when none
        // of the type waits is the unit in production given up: the activity returns to 108 and
        // its cost is refunded.
        if (ts->queued[Par(P0)] > 0) {
            ts->queued[Par(P0)]--;
            ts->queued[0]--;
        } else if (b.activity == 109 && ts->unitType == Par(P0)) {
            b.activity = 108;
            UnitProductionRefund(side, Par(P0));
            AiNoteUnitCreated(side, Par(P0), 0, 2);
        }
        break;
    }
    case 116:                                   // stop: the mine looks again
        if (!ready) break;
        if (cls != 2 && cls != 22) { gOrderRefused++; break; }
        BuildingCancelActivity(side, slot);
        b.activity = 114;
        break;
    case 121:                                   // resume
        if (ready && b.activity == 119) {
            BuildingStart(b, 120);
            BuildingProgressUpdate(side, slot);
        }
        break;
    case 123: {                                 // tower: attack P5/P6
        if (!ready) break;
        // The activity changes only when the target is accepted; otherwise the tower goes on with
        // what it was doing.
        if (TowerSetTarget(side, slot, uint16_t(Par(P5)), Par(P6))) {
            b.activity = 123;
            OutboxPanel(uint8_t(side), 8);
        }
        break;
    }
    case 126:                                   // add workers
        if (alive) BuildingAssignWorkers(side, slot, Par(P1));
        break;
    case 127:                                   // remove workers
        if (alive) BuildingReleaseWorkers(side, slot, Par(P1));
        break;
    case 128:                                   // switch on
        if (alive) BuildingSetStaffed(side, slot);
        break;
    case 129:                                   // switch off
        if (alive && cls != 6 && cls != 12 && cls != 13 && cls != 26 && cls != 32 && cls != 33)
            BuildingClearStaffed(side, slot);
        break;
    case 130: {                                 // upgrade
        // Only an undamaged building that is not already upgrading may start. A next type of 0 or
        // less means there is nothing to upgrade to.
        if (!ready || b.activity == 130 || !type || b.hitPoints < type->maxHitPoints) break;
        int next = type->upgradeNext;
        if (next <= 0 || next >= MAX_BUILDING_TYPES) break;
        int c = CanBuildBuilding(side, next);
        if (c) { ExecRefusal(side, b, c); break; }
        BuildingCancelActivity(side, slot);
        BuildingStart(b, 130);
        // Workers are set for the type it will become, not for the present one.
        BuildingSetWorkers(side, slot, next);
        AiNoteConstruction(side, slot, 0);
        break;
    }
    case 131:                                   // cancel
        if (ready) BuildingCancelActivity(side, slot);
        break;
    case 137: {                                 // research project P7
        if (!ready) break;
        LabSlot* ls = BuildingLab(side, slot);
        if (!ls || Par(P7) >= MAX_PROJECT_DEFS || gProjectDefs[Par(P7)].buildingClass != cls) {
            gOrderRefused++;
            break;
        }
        // Repeating the order for the running project must not reset its progress, which
        // BuildingStart would do.
        if (b.activity == 137 && ls->project == Par(P7)) break;
        // Checked before the cancel, so a refused project leaves the current work running.
        int c = CanResearch(side, slot, Par(P7));
        if (c) { ExecRefusal(side, b, c); break; }
        BuildingCancelActivity(side, slot);
        ls->project = Par(P7);
        BuildingStart(b, 137);
        b.animSet = 2;
        break;
    }
    case 210:                                   // launch with docked units to P6
        if (!ready || (cls != 13 && cls != 33)) break;
        // Another planet can be reached only by a type with a nonzero ability and only in a
        // campaign; a launch to the current planet needs neither.
        if (Par(P6) != gCurrentPlanet && (!type || !type->ability)) break;
        if (Par(P6) != gCurrentPlanet && gGameType != GAME_CAMPAIGN) break;
        if (type && b.hitPoints < type->maxHitPoints) { ExecRefusal(side, b, 136); break; }
        ExecTransitLaunch(side, slot, Par(P6), true);
        break;
    case 211:                                   // launch to P6, as the issuers send it
    case 212:                                   // launch to P6
        if (!ready || !(cls == 12 || cls == 32 || cls == 6 || cls == 26)) break;
        if (Par(P6) != gCurrentPlanet && gGameType != GAME_CAMPAIGN) break;
        // Only classes 6 and 26 must be at full hit points here; 12 and 32 may launch damaged.
        if ((cls == 6 || cls == 26) && type && b.hitPoints < type->maxHitPoints) {
            ExecRefusal(side, b, 136);
            break;
        }
        ExecTransitLaunch(side, slot, Par(P6), false);
        break;
    case 214:                                   // open a transit
        if (!b.transit) TransitOpen(side, slot);
        break;
    case 219:                                   // load P1 people
        // Loading opens a transit record when there is none. Unloading below does not, since there
        // would be nothing in it.
        if (!b.transit) TransitOpen(side, slot);
        TransitLoadPeople(side, slot, Par(P1));
        DebugShowTransits(side);
        break;
    case 220:                                   // unload P1 people
        if (b.transit) TransitUnloadPeople(side, slot, Par(P1));
        break;
    case 221:                                   // load P2 of resource kind P3
        if (!b.transit) TransitOpen(side, slot);
        TransitLoadResource(side, slot, Par(P3), Par(P2));
        DebugShowTransits(side);
        break;
    case 222:                                   // unload P2 of resource kind P3
        if (b.transit) TransitUnloadResource(side, slot, Par(P3), Par(P2));
        break;
    case 223:                                   // release the transit
        if (b.transit) TransitRelease(side, slot);
        break;
    case 230:                                   // re-link docked units
        // The range of subSlot is tested before it indexes the dock table, and the record must
        // name this building as its owner.
        if (!DockClassOf(cls) || b.subSlot < 1 || b.subSlot >= DOCK_RECORDS || gDockSlots[side][b.subSlot].building != slot) {
            gOrderRefused++;                    // a building without a dock
            break;
        }
        DockSlotRelinkUnits(side, b.subSlot);
        DockReleaseAll(side, slot);
        break;
    case 234: {                                 // place a building
        int type = Par(P0), x = Par(P4), y = Par(P5);
        // The order of the conditions matters: the planet number is tested before it indexes
        // presence.
        bool ok = FootprintIsFree(x, y, type, 8) && gCurrentPlanet >= 0 &&
                  gCurrentPlanet < MAX_PLANETS && gPlayers[side].presence[gCurrentPlanet] != 0 &&
                  (gTutorialStep == 0 || side == gLocalSide);
        if (ok && CanBuildBuilding(side, type) == 0) {
            // Success leaves the switch here. Every other outcome falls through to the sound and
            // to the note that tells the computer player the place was refused.
            if (PlaceBuilding(x, y, type, Par(P1), side, CREATE_LIMIT_ORDERS) > 0) break;
            BuildingBuildRefund(side, type);   // no slot: the charge goes back
        }
        OutboxSound(uint8_t(side), 179);
        AiNoteBuildingEvent(side, 0, type, x, y, 2);
        break;
    }
    default:                                    // start that activity
        if (ready) BuildingStart(b, o.codeA);
        break;
    }
    return DONE;
}

// ---- Special and side-level orders ----

static void ExecSpecialOrder(const OrderRecord& o) {
    if (o.codeA == ORDER_SPECIAL_LEFT) {
        // Due at the time the peers agreed on: the side is played by the computer from here.
        int side = o.target & 0x0F;
        // Only a side still marked human is changed, so a second order of this kind has no effect.
        if (side < SIDES && (gPlayers[side].flags & PLAYER_HUMAN))
            gPlayers[side].flags = (gPlayers[side].flags & ~PLAYER_HUMAN) | 0x10 | PLAYER_COMPUTER;
        return;
    }
    if (o.codeA != ORDER_SPECIAL_PAUSE) return;
    // The lockstep holds every peer at this step: the frame driver begins the pause.
    OutboxPost(OUT_NET_PAUSE, OUTBOX_ALL_SIDES, 0, -1, -1);
}

static bool SideParamsOk(const OrderRecord& o) {
    switch (o.codeA) {
    case 52: case 53: return SlotValid(o.target) && ParIn(P0, 0, 15);
    case 235: return ParIn(P1, 1, MAX_UNIT_TYPES - 1) && CellXOk(Par(P4)) && CellYOk(Par(P5));
    case 236: return ParIn(P1, -100000, 100000);
    // The lower bound is one above the smallest 32-bit value, so that ExecSideOrder can negate P2
    // without overflow.
    case 237: return ParIn(P3, 0, 9) && ParIn(P2, -0x7FFFFFFF, 0x7FFFFFFF);
    case 242: return ParIn(P0, 1, MAX_BUILDING_TYPES - 1) && CellXOk(Par(P4)) && CellYOk(Par(P5));
    case 243: return ParIn(P1, 1, MAX_UNIT_TYPES - 1);
    case 244: return ParIn(P2, 0, SIDES - 1);
    case 245: return ParIn(P2, 0, SIDES - 1);
    case 246: case 247: case 248:
        // P2 is limited to 16 bits before the cast for OwnerSide, and slot 0 is not a valid
        // object.
        return ParIn(P2, 0, 0xFFFF) && OwnerSide(uint16_t(Par(P2))) < SIDES && ParIn(P3, 1, SIDE_SLOTS - 1);
    case 249: return ParIn(P2, 0, SIDES - 1);
    default: return true;
    }
}

static void ExecSideOrder(int side, const OrderRecord& o) {
    if (!SideParamsOk(o)) { gOrderRefused++; return; }
    // Console codes of a network game never get here from the console or a peer: their
    // issuers and the datagram reader refuse them. What does arrive was queued directly by
    // the computer player, which every peer runs alike.
    switch (o.codeA) {
    case 52: SetUnitFlag(uint16_t(side), o.target, Par(P0)); break;
    case 53: ClearUnitFlag(uint16_t(side), o.target, Par(P0)); break;
    case 231:   // nothing is shown, but the draw keeps stream 0 alike on every peer
        DebugShowRandom();
        break;
    case 232: GameSpeedUp(side); break;
    case 233: GameSpeedDown(side); break;
    case 235: {
        // The class picks the way in: up to 14 the unit is placed near the cell, above that it is
        // created as an air unit.
        int cls = gUnitTypes[Par(P1)].typeClass;
        if (cls <= 14) SpawnUnitNear(Par(P4), Par(P5), Par(P1), side, 1);
        else SpawnAirUnit(Par(P4), Par(P5), Par(P1), side, 1);
        break;
    }
    case 236:
        // The sign picks the direction: 500 adds 500 people, -500 removes 500, and 0 does nothing.
        // The resource order below works the same way.
        if (Par(P1) > 0) PopulationAdd(side, Par(P1));
        else if (Par(P1) < 0) PopulationRemove(side, -Par(P1));
        break;
    case 237:
        if (Par(P2) > 0) PlayerResourceAdd(side, Par(P3), Par(P2));
        else if (Par(P2) < 0) PlayerResourceTake(side, Par(P3), -Par(P2));
        break;
    case 238: ProjectsCompleteAll(side); break;
    case 239: BuildingsMakeAvailable(side); break;
    case 240: ProjectsMakeAvailable(side); break;
    case 241: GrantAllResearch(); break;
    case 242:   // a refused footprint is told to the computer player, as a refused place is
        // The note is sent only when the footprint is the obstacle; a spawn that fails on a free
        // footprint goes unreported.
        if (!SpawnBuilding(side, Par(P0), Par(P4), Par(P5)) && !FootprintIsFree(Par(P4), Par(P5), Par(P0), 8))
            AiNoteBuildingEvent(side, 0, Par(P0), Par(P4), Par(P5), 2);
        break;
    case 243: ProduceUnit(side, Par(P1)); break;
    // Only the low byte of P3 is passed on, so 257 arrives as 1.
    case 244: AllianceSet(side, Par(P2), Par(P3) & 0xFF); break;
    case 245:   // the fog a side is shown is its view's: the receiving side's drain opens it
        OutboxPost(OUT_SIGHT_SHARE, uint8_t(Par(P2)), side, -1, -1, Par(P3) != 0 ? 1 : 0);
        break;
    case 246: UnitRestoreFull(Par(P2), Par(P3)); break;
    case 247: ObjectDamageHeavy(Par(P2), Par(P3)); break;
    case 248: ObjectDestroy(Par(P2), Par(P3)); break;
    case 249: RevealMap(Par(P2)); break;
    case 250: DestroyOpponentForces(side); break;
    case 251:
        if (SlotValid(o.target)) AiNoteUnitState(side, o.target, 0);
        break;
    default: break;
    }
}

// ---- The pass ----

int OrderQueueExecute() {
    int kept = 0;
    // The bound is re-read: orders queued by hooks during the pass run in the same pass.
    for (int i = 0; i < gOrderCount; i++) {
        // A copy, because the handlers may append to the queue and sOrder must stay valid until
        // this order is done.
        OrderRecord o = gOrderQueue[i];
        sOrder = &o;
        int side = OwnerSide(o.owner), kind = OwnerKind(o.owner);
        int result = DONE;
        if (kind == OWNER_UNIT || kind == OWNER_UNIT_ALT) {
            if (side >= SIDES || !SlotValid(o.target)) { gOrderRefused++; result = DROP; }
            else result = ExecUnitOrder(side, o.target, o);
        } else if (kind == OWNER_BUILDING) {
            if (side >= SIDES || !SlotValid(o.target)) { gOrderRefused++; result = DROP; }
            else result = ExecBuildingOrder(side, o.target, o);
        } else if (kind == OWNER_SPECIAL) {
            ExecSpecialOrder(o);
        } else {
            if (side >= SIDES) gOrderRefused++;
            else ExecSideOrder(side, o);
        }
        // Kept orders move to the front in their old sequence: of A, B and C with only B kept, B
        // lands at 0 and the count becomes 1. kept never exceeds i, so no unread order is
        // overwritten.
        if (result == KEEP) gOrderQueue[kept++] = o;
    }
    sOrder = nullptr;
    // Set only after the loop, because the count must include orders appended during the pass
    // until they have been read.
    gOrderCount = kept;
    return kept;
}

int OrderQueueFind(int side, int slot, int kind) {
    // Searches from the front, so the oldest match is returned, or -1. The kind must match
    // exactly: OWNER_UNIT does not find an order issued as OWNER_UNIT_ALT.
    for (int i = 0; i < gOrderCount; i++) {
        const OrderRecord& o = gOrderQueue[i];
        if (OwnerSide(o.owner) == side && OwnerKind(o.owner) == kind && o.target == slot) return i;
    }
    return -1;
}

void OrderApplyToUnit(int side, int slot, int index) {
    if (index < 0 || index >= gOrderCount || !SideValid(side) || !SlotValid(slot)) return;
    OrderRecord o = gOrderQueue[index];
    sOrder = &o;
    const Unit& u = gUnits[side][slot];
    // The type is checked first because UnitApplyGeneral indexes the unit type table with it.
    // Unlike ExecUnitOrder, this path does not ask whether the unit is busy.
    if (u.type && u.type < MAX_UNIT_TYPES && UnitParamsOk(o)) UnitApplyGeneral(side, slot, o, false);
    else gOrderRefused++;
    sOrder = nullptr;
    // The order leaves the queue whether it was applied or refused, and later ones move down by
    // one, so an index from an earlier OrderQueueFind may no longer fit.
    for (int i = index; i + 1 < gOrderCount; i++) gOrderQueue[i] = gOrderQueue[i + 1];
    gOrderCount--;
}

