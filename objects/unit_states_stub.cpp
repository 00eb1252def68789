// Unit state handlers not yet given their behaviour: they leave the unit as it is and end
// its step, so the handler loop does not spin into the runaway guard, which would turn the
// unit into a removed one.
#include "objects/handlers.h"
#include "world/loop.h"

void UnitStateDockApproach() { gStepBudget = 0.0; }
void UnitStateDockCheck() { gStepBudget = 0.0; }
void UnitStateDockEnter() { gStepBudget = 0.0; }
void UnitStateDockExit() { gStepBudget = 0.0; }
void UnitStateDockExitCancel() { gStepBudget = 0.0; }
void UnitStateDockExitWait() { gStepBudget = 0.0; }
void UnitStateDockFlyIn() { gStepBudget = 0.0; }
void UnitStateDockFlyOut() { gStepBudget = 0.0; }
void UnitStateDockQueue() { gStepBudget = 0.0; }
void UnitStateDockRollIn() { gStepBudget = 0.0; }
void UnitStateDockRollOut() { gStepBudget = 0.0; }
void UnitStateJoinSquad() { gStepBudget = 0.0; }
