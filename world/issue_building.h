// Building and side command issuers: the side panel's building commands, the console, the
// network dialogs' alliance and sight choices and the computer players' economy decisions
// become orders. The networked form goes through IssueOrder, the direct form through
// OrderQueueAdd. Building orders name the building slot with owner side | 0x40; side-level
// orders carry the side alone.
#pragma once
#include <cstdint>

// Bit n set: the local player shares its sight with side n (the issuing peer's dialog state).
extern uint8_t gVisionOfferMask;

int BuildingCmdTrain(int side, int building, int unitType);
int BuildingCmdTrainDirect(int side, int building, int unitType);
int BuildingCmdTrainCancel(int side, int building, int unitType);
int BuildingCmdTowerAttackUnit(int side, int building, int targetSide, int targetUnit);
int BuildingCmdTowerAttackBuilding(int side, int building, int targetSide, int targetBuilding);
int BuildingCmdPeopleAdd(int side, int building, int count);
int BuildingCmdPeopleAddDirect(int side, int building, int count);
int BuildingCmdPeopleRemove(int side, int building, int count);
int BuildingCmdPeopleRemoveDirect(int side, int building, int count);
int BuildingCmdSwitchOn(int side, int building);
int BuildingCmdSwitchOnDirect(int side, int building);
int BuildingCmdSwitchOff(int side, int building);
int BuildingCmdSwitchToggle(int side, int building);
int BuildingCmdUpgrade(int side, int building);
int BuildingCmdUpgradeDirect(int side, int building);
int BuildingCmdRepair(int side, int building);
int BuildingCmdRepairDirect(int side, int building);
int BuildingCmdResumeCycle(int side, int building);
int BuildingCmdDismantle(int side, int building);
int BuildingCmdDismantleDirect(int side, int building);
int BuildingCmdCancelActivity(int side, int building);   // order 131: the running activity stops
int BuildingCmdReleaseDocked(int side, int building);
int BuildingCmdTransitRelease(int side, int building);
int BuildingCmdTransitLoadPeople(int side, int building, int count);
int BuildingCmdTransitUnloadPeople(int side, int building, int count);
int BuildingCmdTransitLoadResource(int side, int building, int kind, int amount);
int BuildingCmdTransitUnloadResource(int side, int building, int kind, int amount);
int BuildingCmdLaunchDocked(int side, int building, int planet);
int BuildingCmdLaunchPort(int side, int building, int planet);
int BuildingCmdLaunchBase(int side, int building, int planet);
int BuildingCmdTransitLaunch(int side, int building, int planet);
int BuildingCmdResearch(int side, int building, int node);

// Selection and control-group bits of a unit (field 50): simulation state, alike on every peer.
int UnitCmdSetFlag(int side, int unit, int bit);
int UnitCmdClearFlag(int side, int unit, int bit);

int PlayerCmdResourceChange(int side, int kind, int amount);
int PlayerCmdResourceChangeDirect(int side, int kind, int amount);
int PlayerCmdPopulationAdd(int side, int count);
int PlayerCmdPopulationAddDirect(int side, int count);
int PlayerCmdCompleteProjects(int side);
int PlayerCmdCompleteProjectsDirect(int side);
int PlayerCmdEnableProjects(int side);
int PlayerCmdEnableBuildings(int side);
int PlayerCmdGrantAllResearch();
int PlayerCmdDestroyOpponent(int side);
int PlayerCmdSetAlliance(int side, int other, int state);
int PlayerCmdShareVision(int side, int other, int on);
int PlayerCmdRestoreFull(int ownerWord, int slot);
int PlayerCmdDamageObject(int ownerWord, int slot);
int PlayerCmdDestroyObject(int ownerWord, int slot);
int PlayerCmdRevealMap(int side);
