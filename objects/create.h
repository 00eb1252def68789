// Creation and placement of units: record initialisers and the spawners that put a unit on a
// free cell or into a cell's unit chain.
#pragma once
#include <cstdint>

enum { CREATE_LIMIT_ORDERS = 1, CREATE_LIMIT_SETUP = 2 };

void InitUnitRecord(int slot, int unitType, int side);
void InitSteppingUnitRecord(int slot, int unitType, int side);
int  SpawnAirUnit(int x, int y, int unitType, int side, int limit);
int  SpawnUnitNear(int x, int y, int unitType, int side, int limit);
int  SpawnUnitAtCell(int x, int y, int unitType, int side);
int  ProduceUnit(int side, int unitType);
int  ProduceGroundUnit(int unitType, int side, int siteHint);
int  ProduceSteppingUnit(int unitType, int side, int siteHint);
int  PickProductionSite(int side, int unitType, int siteHint);
void RegisterAtProductionSite(int side, int unitSlot, int site);
int  SpawnArmy();

void CreateBuilding(int x, int y, int slot, int buildingType, int workersWanted, int side, int subSlot);
int  PlaceBuilding(int x, int y, int buildingType, int workersWanted, int side, int limit);
int  SpawnBuilding(int side, int buildingType, int x, int y);
// 1 when every footprint cell of the type at (x, y) is passable and holds no object.
int  BuildingFootprintFree(int x, int y, int buildingType);
// First free unit slot (type 0) of 1..90 (limit 1) or 1..99; 0 when none.
int  UnitSlotFindFree(int side, int limit);
