// Unit command issuers: every unit command becomes an order. The networked form goes through
// IssueOrder (player input, console); the direct form through OrderQueueAdd (computer players
// and simulation code that runs alike on every peer).
#pragma once
#include <cstdint>

extern uint8_t gGroupTagCounter[8];

// The side's next group tag (never 0); steps the counter.
int  GroupTagNext(int side);

int  UnitCmdDefaultDirect(int side, int unit);
int  UnitCmdMove(int side, int unit, int x, int y, int tag);
int  UnitCmdMoveDirect(int side, int unit, int x, int y, int tag);
int  UnitCmdMoveUngrouped(int side, int unit, int x, int y);
int  UnitCmdStepBy(int side, int unit, int dx, int dy);
int  UnitCmdStepToDirect(int side, int unit, int x, int y);
int  UnitCmdPatrol(int side, int unit, int x, int y, int tag);
int  UnitCmdPatrolUngrouped(int side, int unit, int x, int y);
int  UnitCmdGoto(int side, int unit, int x, int y);
int  UnitCmdGotoDirect(int side, int unit, int x, int y);
int  UnitCmdAttack(int side, int unit, int targetSide, int targetUnit, int weapon);
int  UnitCmdAttackDirect(int side, int unit, int targetSide, int targetUnit, int weapon);
int  UnitCmdAttackReturn(int side, int unit, int targetSide, int targetUnit, int weapon);
int  UnitCmdAttackReturnDirect(int side, int unit, int targetSide, int targetUnit, int weapon);
int  UnitCmdSideTarget(int side, int unit, int targetSide, int targetUnit, int weapon);
int  UnitCmdSideTargetDirect(int side, int unit, int targetSide, int targetUnit, int weapon);
int  UnitCmdAttackBuilding(int side, int unit, int targetSide, int building, int weapon);
int  UnitCmdAttackBuildingDirect(int side, int unit, int targetSide, int building, int weapon);
int  UnitCmdSideTargetBuildingDirect(int side, int unit, int targetSide, int building, int weapon);
int  UnitCmdJoinSquad(int side, int unit, int x, int y);
int  UnitCmdLeaveDock(int side, int unit, int x, int y, int exitX, int exitY);
int  UnitCmdLeaveDockDirect(int side, int unit, int x, int y, int exitX, int exitY);
int  UnitCmdSplitSquad(int side, int unit);

int  PlayerCmdCreateUnit(int x, int y, int unitType, int side);
int  PlayerCmdCreateUnitDirect(int x, int y, int unitType, int side);
int  PlayerCmdProduceUnitDirect(int unitType, int side);
int  PlayerCmdCreateBuilding(int x, int y, int buildingType, int side);
int  PlayerCmdCreateBuildingDirect(int x, int y, int buildingType, int side);

int  UnitSpawnByClass(int x, int y, int unitType, int side);
// Building placement at corner cell (x, y): the building slot the order names, or 0.
int  BuildingCmdPlace(int x, int y, int buildingType, int startState, int side);
int  BuildingCmdPlaceDirect(int x, int y, int buildingType, int startState, int side);
