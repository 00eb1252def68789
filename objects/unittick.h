// Unit tick: the per-unit step of the simulation, the state words, and the timers that run
// beside the state handlers (reloads, damage smoke, turning, the followed target).
#pragma once
#include <cstdint>

enum { UNIT_HANDLER_GUARD = 10000 };

extern int32_t gUnitHandlerCalls;
// Handler calls refused because the state word lay outside the handler table; those units
// are sent to their idle state instead. Kept for the tests.
extern int32_t gUnitStateRefused;
// Times the runaway guard forced a unit out in this session.
extern int32_t gUnitGuardTrips;

void UnitTick();
void CurUnitSetState(int state);
void CurUnitSetOrderState(int state, int order);
void UnitSetState(int side, int slot, int state);
void UnitSetOrder(int side, int slot, int order);
void UnitSetOrderState(int side, int slot, int state, int order);
void UnitTurnTick();
struct Unit;
// Spends cost of the step budget; when the budget is short, gives it back by moving the
// unit's step time back and reports false, so the unit goes on next step.
bool UnitPayOrGiveBack(Unit& u, double cost);
void UnitAnimTick();
void UnitWeaponReloadTick(int index, double budget);
void UnitFollowTarget();
void UnitApplyDamage();
// The state a dying unit was in before state 2 (its death handler reads it once).
extern int32_t gUnitDyingFromState;
// A builder that dies while deploying gives its claimed site back (unit_combat.cpp).
void DeploySiteRelease(int side, int slot);
void UnitUpdateDamageLevel(int side, int slot);
void UnitRefreshIfSelected(int side, int slot);
// One facing step from `facing` towards `target` by the turning rule (1..24, wrapping).
int  UnitTurnStep(int facing, int target);
// Steps every live unit of the side in slot order with the tick context set (the game tick
// calls UnitTick the same way; tests and benchmarks use this).
void UnitTickSide(int side);
