// Unit state handlers not yet given their behaviour: they leave the unit as it is.
#include "objects/handlers.h"

void UnitStateAltitude() {}
void UnitStateAttackBuilding() {}
void UnitStateAttackUnit() {}
void UnitStateClimbOut() {}
void UnitStateClimbToCruise() {}
void UnitStateDeploy() {}
void UnitStateDescend() {}
void UnitStateDestroyed() {}
void UnitStateDockApproach() {}
void UnitStateDockCheck() {}
void UnitStateDockEnter() {}
void UnitStateDockExit() {}
void UnitStateDockExitCancel() {}
void UnitStateDockExitWait() {}
void UnitStateDockFlyIn() {}
void UnitStateDockFlyOut() {}
void UnitStateDockQueue() {}
void UnitStateDockRollIn() {}
void UnitStateDockRollOut() {}
void UnitStateFading() {}
void UnitStateJoinSquad() {}
void UnitStateLeaveToLine() {}
void UnitStateRemoved() {}
void UnitStateStartDeploy() {}
