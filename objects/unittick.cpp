/*
 * Advances units by the game time that has passed since their last step. UnitTickSide points the
 * shared tick context (gTickSide, gTickSlot, gTickUnit) at one unit after another, and UnitTick
 * turns the elapsed time into gStepBudget. Reloads, smoke, turning and the followed target run
 * first, then the handler for the unit's state is called again and again until the budget is
 * spent, and pending damage comes last. Functions that take no side and slot work on that context,
 * so it must be set before they are called.
 */
#include "objects/unittick.h"
#include "objects/squads.h"
#include "ai/ai.h"
#include "defs/anims.h"
#include "defs/defs.h"
#include "defs/handlers.h"
#include "defs/units.h"
#include "objects/handlers.h"
#include "objects/tables.h"
#include "objects/weapons.h"
#include "world/outbox.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/movetab.h"
#include "world/pathstore.h"
#include "world/session.h"

// Counts calls within one unit's step: UnitTick zeroes it before the handler loop and after each
// guard trip.
int32_t gUnitHandlerCalls;
int32_t gUnitStateRefused;
int32_t gUnitGuardTrips;

static inline const UnitType* TypeOf(const Unit& u)
{
    return (u.type > 0 && u.type < MAX_UNIT_TYPES) ? &gUnitTypes[u.type] : nullptr;
}

// The state is not range-checked here; HandlerFor catches a bad value before it is used as an
// index.
void CurUnitSetState(int state)
{
    if (gTickUnit) gTickUnit->state = (uint16_t)state;
}

void CurUnitSetOrderState(int state, int order)
{
    if (!gTickUnit) return;
    gTickUnit->state = (uint16_t)state;
    gTickUnit->order = (uint16_t)order;
}

void UnitSetState(int side, int slot, int state)
{
    if (SideValid(side) && SlotValid(slot)) gUnits[side][slot].state = (uint16_t)state;
}

void UnitSetOrder(int side, int slot, int order)
{
    if (SideValid(side) && SlotValid(slot)) gUnits[side][slot].order = (uint16_t)order;
}

void UnitSetOrderState(int side, int slot, int state, int order)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    gUnits[side][slot].state = (uint16_t)state;
    gUnits[side][slot].order = (uint16_t)order;
}

void UnitWeaponReloadTick(int index, double budget)
{
    Unit& u = *gTickUnit;
    if (index < 0 || index > 3) return;
    WeaponSlot& w = u.weapons[index];
    if (w.weaponDef == 0 || w.weaponDef >= MAX_WEAPON_DEFS) return;
    const WeaponDef& def = gWeaponDefs[w.weaponDef];
    int kind = def.projectileKind;
    // Only kinds 1 to 6 and 8 reload here.
    if (kind < 1 || kind == 7 || kind > 8) return;
    if (w.loaded) return;
    w.reloadLeft -= budget;
    if (w.reloadLeft <= 0.0) {
        // Rounds are refilled only when none are left; otherwise the reload just readies the next
        // shot. Time beyond the end of the reload is dropped.
        if (w.roundsLeft == 0) w.roundsLeft = def.ammo;
        w.reloadLeft = 0.0;
        w.loaded = 1;
    }
}

void UnitAnimTick()
{
    Unit& u = *gTickUnit;
    const UnitType* t = TypeOf(u);
    if (!t || !t->vehicleFlag) return;
    double elapsed = gGameTime - u.animTime;
    u.animTime = gGameTime;
    // Bounded walk: a sequence of zero-length frames must not hold the step.
    for (int guard = 0; elapsed > 0.0 && guard < MAX_ANIM_FRAMES; guard++) {
        if (u.animFrame < 0 || u.animFrame >= MAX_ANIM_FRAMES) {
            // A frame outside the table restarts at the first smoke frame of the damage level, or
            // at 0 when there is no level.
            u.animFrame = (u.animActive >= 1 && u.animActive <= 4) ? gSmokeAnims[u.animActive] : 0;
            if (u.animFrame < 0 || u.animFrame >= MAX_ANIM_FRAMES) { u.animFrame = 0; return; }
        }
        const AnimFrame& f = gAnimFrames[u.animFrame];
        if (elapsed > f.duration) {
            // next is an offset from the current frame, and 0 marks the end of the sequence, which
            // loops back to the start for the damage level.
            if (f.next == 0 && u.animActive >= 1 && u.animActive <= 4) u.animFrame = gSmokeAnims[u.animActive];
            else u.animFrame += f.next;
            elapsed -= f.duration;
        } else {
            // Keeps the time already spent in the current frame. With 5 elapsed and frames of 2,
            // two frames pass and animTime ends up 1 before now.
            u.animTime -= elapsed;
            return;
        }
    }
}

void UnitUpdateDamageLevel(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    const UnitType* t = TypeOf(u);
    if (!t || !t->vehicleFlag || t->maxHitPoints <= 0.0) return;
    // Quarters of the hit points lost, rounded down: 60 of 100 left gives 1.6, so level 1; 0 left
    // gives level 4.
    int level = (int)((t->maxHitPoints - u.hitPoints) / t->maxHitPoints * 4.0);
    if (level < 0) level = 0;
    if (level > 4) level = 4;
    // The smoke restarts only when the level changes, so further hits within one level do not make
    // it jump.
    if (level != u.animActive) {
        u.animActive = level;
        if (level != 0) {
            u.animFrame = gSmokeAnims[level];
            u.animTime = gGameTime;
        }
    }
}

void UnitRefreshIfSelected(int side, int slot)
{
    // The view refreshes its panel when the unit is its side's or the one it shows.
    OutboxPost(OUT_UNIT_REFRESH, uint8_t(side), slot, -1, -1);
}

bool UnitPayOrGiveBack(Unit& u, double cost)
{
    if (gStepBudget >= cost) {
        gStepBudget -= cost;
        return true;
    }
    // UnitTick has already set stepTime to now, so this puts the unspent time back. With budget 2
    // and cost 5, stepTime becomes now minus 2, and a tick 3 later has the full 5. The budget must
    // be zeroed after this line, not before.
    u.stepTime -= gStepBudget;
    gStepBudget = 0.0;
    return false;
}

// Takes the shorter way round the circle of 24: from 23 to 2 the difference is 21, so it goes up
// through 24 and 1. A half turn of exactly 12 goes down. Equal facings would also step down, so
// the caller has to test for that first.
int UnitTurnStep(int facing, int target)
{
    int diff = facing - target;
    if (diff > 12 || (diff > -12 && diff < 0)) {
        facing++;
        if (facing > 24) facing = 1;
    } else {
        facing--;
        if (facing < 1) facing = 24;
    }
    return facing;
}

void UnitTurnTick()
{
    Unit& u = *gTickUnit;
    const UnitType* t = TypeOf(u);
    if (!t) return;
    double elapsed = gGameTime - u.turnTime;
    if (elapsed <= 0.0) return;
    u.turnTime = gGameTime;
    int side = gTickSide < 8 ? gTickSide : 0;
    double step = t->turnSpeed[side];
    if (elapsed < step) {
        // Restores the old turnTime, so short ticks add up until one whole facing step is due.
        u.turnTime -= elapsed;
        return;
    }
    int st = u.state;
    // Types with independent 0 turn here only in these states. In other states turnTime has
    // already moved to now, so no turning time is saved up.
    if (t->independent == 0 && st != 1 && st != 10 && st != 26 && st != 27 && st != 28 && st != 46 &&
        st != 47 && st != 55)
        return;
    if (st == 31 || st == 2 || st == 3) return;

    int px, py;
    UnitPixelPosition(gTickSide, gTickSlot, &px, &py);
    int d;
    switch (st) {
    case 15:
        if (u.followOwner) {
            if (OwnerIsUnit(u.followOwner)) WeaponTrackTarget(gTickSide, gTickSlot);
            d = DirectionTo(px, py, u.followOffsetX, u.followOffsetY);
        } else if (u.order == 28) {
            d = DirectionTo(px, py, u.targetPixelX, u.targetPixelY);
        } else if (u.order == 26 || u.order == 27) {
            WeaponFireAt(gTickSide, gTickSlot);
            d = DirectionTo(px, py, u.targetPixelX, u.targetPixelY);
        } else {
            d = u.facing;
        }
        break;
    case 1:
    case 10:
        if (!u.followOwner) return;
        if (OwnerIsUnit(u.followOwner)) WeaponTrackTarget(gTickSide, gTickSlot);
        d = DirectionTo(px, py, u.followOffsetX, u.followOffsetY);
        break;
    case 46:
        if (u.order == 26 || u.order == 27) WeaponFireAt(gTickSide, gTickSlot);
        if (u.order == 26 || u.order == 27 || u.order == 28) d = DirectionTo(px, py, u.targetPixelX, u.targetPixelY);
        else d = u.facing;
        break;
    case 47:
    case 55:
        // The facing comes from the movement step being played; the modulo and the mask keep both
        // indices inside the table.
        d = gStepTable[u.stepRow % STEP_ROWS][u.step & 31].facing;
        break;
    case 26:
    case 27:
        WeaponFireAt(gTickSide, gTickSlot);
        d = DirectionTo(px, py, u.targetPixelX, u.targetPixelY);
        break;
    case 28:
        d = DirectionTo(px, py, u.targetPixelX, u.targetPixelY);
        break;
    default:
        d = u.facing;
        break;
    }
    // UnitTurnStep wraps within 1 to 24, so a direction outside that range could never be reached.
    if (d < 1 || d > 24) return;
    // A zero turn time would turn without end; one step per call then.
    int guard = step > 0.0 ? 1000000 : 24;
    // With a step time of 2 and 5 elapsed, two facings are turned and the remaining 1 goes back
    // into turnTime. Once the direction is reached, leftover time is dropped. With a step time of
    // 0 elapsed never shrinks, and the 24 tries cover a full circle.
    while (u.wantedFacing != d && elapsed > 0.0 && guard-- > 0) {
        if (elapsed >= step) {
            elapsed -= step;
            u.wantedFacing = (uint8_t)UnitTurnStep(u.wantedFacing, d);
            // Without independent turning the body follows wantedFacing; otherwise only
            // wantedFacing moves.
            if (t->independent == 0) u.facing = u.wantedFacing;
        } else {
            u.turnTime -= elapsed;
            return;
        }
    }
}

// Ends in one of three ways: WeaponTrackTarget drops the target, the unit fires on it, or a target
// that is dead or out of reach is let go. The caller has checked that followOwner is set.
void UnitFollowTarget()
{
    Unit& u = *gTickUnit;
    int os = u.followOwner & OWNER_SIDE_MASK;
    bool alive = false;
    if (SlotValid(u.followSlot) && os < 8) {
        if (u.followOwner & OWNER_BUILDING) alive = gBuildings[os][u.followSlot].hitPoints > 0.0;
        else if (u.followOwner & OWNER_UNIT_BITS) alive = gUnits[os][u.followSlot].hitPoints > 0.0;
    }
    if (alive) {
        if (OwnerIsUnit(u.followOwner) && !(u.followOwner & OWNER_BUILDING) &&
            !WeaponTrackTarget(gTickSide, gTickSlot))
            return;   // dropped, with its note
        int kind = TargetKind((uint8_t)u.followOwner, u.followSlot);
        // The offsets are pixel positions, as in UnitTurnTick, and 32 pixels make a cell: 100
        // becomes cell 3.
        if (UnitWeaponCanReach(gTickSide, gTickSlot, u.followOffsetX / 32, u.followOffsetY / 32, kind)) {
            UnitChaseAndFire(1);
            return;
        }
    }
    // Sent before followOwner is cleared, so the record still names the target during the call.
    AiNoteTargetFirepower(gTickSide, gTickSlot, 3);
    u.followOwner = 0;
}

void UnitApplyDamage()
{
    Unit& u = *gTickUnit;
    // A unit in state 2 or 4 has already left the live count; going on would subtract it again.
    if (u.state == 2 || u.state == 4) return;
    u.hitPoints -= u.pendingDamage;
    u.pendingDamage = 0.0;
    if (u.hitPoints <= 0.0) {
        u.hitPoints = 0.0;
        UnitHeaderLive(gTickSide) -= 1.0;
        // Saved before the state becomes 2, since the old state is overwritten there. The check
        // for state 23 needs the old value too.
        gUnitDyingFromState = u.state;
        if (u.state == 23) DeploySiteRelease(gTickSide, gTickSlot);
        CurUnitSetState(2);
        AiNoteUnitLost((uint16_t)(gTickSide | OWNER_UNIT), gTickSlot, 0);
        UnitStateDestroyed();
        return;
    }
    // Lower a squad only into the same family with one member fewer: its last soldier goes,
    // and the category count follows the size.
    for (int guard = 0; guard < 5; guard++) {
        const UnitType* t = TypeOf(u);
        if (!t || t->squadSize < 1 || u.type < 2) break;
        // Relies on the type table holding each smaller squad directly before the next larger one;
        // the test below stops at the edge of a family.
        const UnitType& lower = gUnitTypes[u.type - 1];
        if (lower.soldierType != t->soldierType || lower.squadSize != t->squadSize - 1 || lower.squadSize < 1)
            break;
        // One soldier falls for each full share lost. A squad of 4 with 100 maximum drops one at
        // 75 or less; at 60, if the smaller type has 75, its limit is 50 and the loop stops.
        if (u.hitPoints > t->maxHitPoints - t->maxHitPoints / t->squadSize) break;
        u.type = (uint16_t)(u.type - 1);
        SquadDropLastMember(gTickSide, gTickSlot);
        gPlayerLimits[gTickSide].used[1] -= 1;
    }
    UnitUpdateDamageLevel(gTickSide, gTickSlot);
    UnitRefreshIfSelected(gTickSide, gTickSlot);
}

// A state outside the table is replaced by the type's default, or 1, and this step ends idle; the
// new state first runs next tick. A state in range with no handler idles too but keeps its number.
static StateHandler HandlerFor(Unit& u)
{
    if (u.state >= STATE_HANDLER_COUNT) {
        gUnitStateRefused++;
        const UnitType* t = TypeOf(u);
        u.state = t ? t->defaultCode : 1;
        if (u.state >= STATE_HANDLER_COUNT) u.state = 1;
        return UnitStateIdle;
    }
    StateHandler h = gUnitStateHandlers[u.state];
    return h ? h : UnitStateIdle;
}

void UnitTick()
{
    Unit& u = *gTickUnit;
    double budget = gGameTime - u.stepTime;
    // Moved to now before any handler runs, because UnitPayOrGiveBack subtracts from it. If
    // stepTime lies ahead of the game time, it stays and no handler runs.
    if (budget > 0.0) u.stepTime = gGameTime;
    else budget = 0.0;
    gStepBudget = budget;

    const UnitType* t = TypeOf(u);
    double weaponBudget = budget;
    // A squad reloads faster by its size: 4 soldiers and a budget of 0.5 give 2.
    if (t && t->squadSize > 0) weaponBudget = t->squadSize * budget;
    // Weapons fill the slots from the front, so the first empty slot ends the scan.
    for (int i = 0; i < 4 && u.weapons[i].weaponDef != 0; i++)
        if (u.weapons[i].active) UnitWeaponReloadTick(i, weaponBudget);
    if (u.animActive) UnitAnimTick();
    UnitTurnTick();
    if (t && t->squadSize > 0) SquadMembersTick(budget);
    if (u.followOwner) UnitFollowTarget();

    // The guard also holds while a planet is set up or caught up, so no handler can hang the
    // program; a unit that trips it twice in one step loses the rest of its budget.
    gUnitHandlerCalls = 0;
    int trips = 0;
    // Each handler has to spend budget or lead to a state that does; otherwise only the guard ends
    // this loop.
    while (gStepBudget > 0.0) {
        if (gUnitHandlerCalls++ > UNIT_HANDLER_GUARD) {
            gUnitGuardTrips++;
            gUnitHandlerCalls = 0;
            // The first trip forces state 3 and allows a fresh run of calls; the second takes the
            // budget away. State 55 loses its budget at the first trip and is not changed.
            if (u.state == 55 || ++trips > 1) {
                gStepBudget = 0.0;
                break;
            }
            u.state = 3;
        }
        HandlerFor(u)();
    }
    // Comes after the handlers, so a unit with a fatal hit pending still finishes this step.
    if (u.pendingDamage > 0.0) UnitApplyDamage();
}

void UnitTickSide(int side)
{
    if (!SideValid(side)) return;
    int left = UnitHeaderSlots(side);
    // Slots start at 1, and the scan stops once as many used slots were seen as the header counts,
    // without walking the empty tail.
    for (int slot = 1; slot < SIDE_SLOTS && left > 0; slot++) {
        if (gUnits[side][slot].type == 0) continue;
        left--;
        gTickSide = (uint16_t)side;
        gTickSlot = (uint16_t)slot;
        gTickUnit = &gUnits[side][slot];
        UnitTick();
    }
    // With no current unit, CurUnitSetState and CurUnitSetOrderState do nothing between ticks.
    gTickUnit = nullptr;
}

// Standing, idling and waiting in a dock: they end the unit's step.
void UnitStateStand()
{
    Unit& u = *gTickUnit;
    // A standing unit gives up its path slot. If its type has another default state, that one
    // takes over from the next step.
    PathSlotFree(gTickSide, gTickSlot);
    const UnitType* t = TypeOf(u);
    if (t && t->defaultCode != u.state) u.state = t->defaultCode;
    gStepBudget = 0.0;
}

// Also the fallback of HandlerFor; zeroing the budget is what lets the loop in UnitTick end.
void UnitStateIdle() { gStepBudget = 0.0; }
void UnitStateWait() { gStepBudget = 0.0; }
