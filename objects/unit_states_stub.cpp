// Unit state handlers not yet given their behaviour: they leave the unit as it is and end
// its step, so the handler loop does not spin into the runaway guard, which would turn the
// unit into a removed one.
#include "objects/handlers.h"
#include "world/loop.h"

void UnitStateAltitude() { gStepBudget = 0.0; }
void UnitStateAttackBuilding() { gStepBudget = 0.0; }
void UnitStateAttackUnit() { gStepBudget = 0.0; }
void UnitStateClimbOut() { gStepBudget = 0.0; }
void UnitStateClimbToCruise() { gStepBudget = 0.0; }
void UnitStateDeploy() { gStepBudget = 0.0; }
void UnitStateDescend() { gStepBudget = 0.0; }
void UnitStateDestroyed() { gStepBudget = 0.0; }
void UnitStateFading() { gStepBudget = 0.0; }
void UnitStateLeaveToLine() { gStepBudget = 0.0; }
void UnitStateRemoved() { gStepBudget = 0.0; }
void UnitStateStartDeploy() { gStepBudget = 0.0; }
