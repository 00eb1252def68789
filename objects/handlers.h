// Unit and building state handlers: functions of the tick context, stored in the handler tables.
#pragma once

// The common shape of the functions below, which lets code hold and call any of them without
// knowing which one it is. They take no arguments and return nothing, so the unit or building to
// work on must be set in the tick context before the call. A handler reports its outcome by
// changing that object's state, order or timing.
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
// Needs the unit's order start to hold the other end of the patrol.
void UnitStatePatrolTurn();
// Can change other units of the side besides the current one, as it plans for a whole group.
void UnitStatePlanGroundMove();
void UnitStatePlanMove();
void UnitStateRemoved();
void UnitStateShortPath();
// Replaces the unit's goal and start cells, so the earlier ones are lost.
void UnitStateSidestep();
void UnitStateStand();
void UnitStateStartDeploy();
// Changes only the state and the budget; the route must be there already.
void UnitStateStartMove();
// Expects the target cell to be set to a neighbour of the unit's cell.
void UnitStateStepToCell();
void UnitStateWait();
void UnitStateWalk();
// Goes back to state 10 if the unit holds no valid route slot.
void UnitStateWalkGround();

// Building activities.
void BuildingStateAwaitLaunch();
void BuildingStateConstruct();
void BuildingStateDefault();
void BuildingStateDestroyed();
void BuildingStateDismantle();
void BuildingStateIdle();
void BuildingStateLanded();
void BuildingStateLaunch();
void BuildingStateReady();
void BuildingStateRemove();
void BuildingStateRepair();
void BuildingStateRepairStart();
void BuildingStateRuin();
void BuildingStateTakeOff();
void BuildingStateUpgrade();
void BaseStateHeadquarters();
void BaseStateHeadquartersCheck();
void DockStateCheckRepair();
void DockStateRepairUnits();
void LabStateResearch();
void MineStateCheck();
void MineStateExhausted();
void MineStateMine();
void MineStateScan();
void MineStateWait();
void TowerStateScan();
void TowerStateTrack();
void TrainingStateBlocked();
void TrainingStatePick();
void TrainingStateTrain();
void TrainingStateWait();

// Building work, run once per step for each building by its type.
void BuildingWorkBase();
void BuildingWorkCategory0();
void BuildingWorkCategory1();
void BuildingWorkCategory2();
void BuildingWorkCategory3();
void BuildingWorkConsumer();
void BuildingWorkHousing();
void BuildingWorkMine();
void BuildingWorkNone();
void BuildingWorkPowerDemand();    // the power demand of BuildingWorkConsumer alone
void BuildingWorkPowerPlant();
void BuildingWorkStore();
void BuildingWorkStoreUnpowered();

// Building cycles: the animation layers and doors, by type.
void BaseCycle();
void BuildingCycleNone();
void BuildingLayersAnimate();
void DoorCycle12();
void DoorCycle27();
void DoorCycle28();
void DoorCycle30();
void DoorCycle7();
void DoorCycle9();
void LayersCycle10();
void LayersCycle29();
void LayersCycle32();
void PadCycle13();
void PadCycle33();
