// Unit and building state handlers: functions of the tick context, stored in the handler tables.
#pragma once

typedef void (*StateHandler)();

// Unit states.
void UnitStateAltitude();
void UnitStateAttackBuilding();
void UnitStateAttackUnit();
void UnitStateCircle();
void UnitStateClimbOut();
void UnitStateClimbToCruise();
void UnitStateDeploy();
void UnitStateDescend();
void UnitStateDestroyed();
void UnitStateDockApproach();
void UnitStateDockCheck();
void UnitStateDockEnter();
void UnitStateDockExit();
void UnitStateDockExitCancel();
void UnitStateDockExitWait();
void UnitStateDockFlyIn();
void UnitStateDockFlyOut();
void UnitStateDockQueue();
void UnitStateDockRollIn();
void UnitStateDockRollOut();
void UnitStateFading();
void UnitStateIdle();
void UnitStateJoinSquad();
void UnitStateLeaveToLine();
void UnitStatePatrolTurn();
void UnitStatePlanGroundMove();
void UnitStatePlanMove();
void UnitStateRemoved();
void UnitStateShortPath();
void UnitStateSidestep();
void UnitStateStand();
void UnitStateStartDeploy();
void UnitStateStartMove();
void UnitStateStepToCell();
void UnitStateWait();
void UnitStateWalk();
void UnitStateWalkGround();
