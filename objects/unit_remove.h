// Unit removal and cell operations: taking a unit off the map (ground or flying), marking the
// record deleted, freeing its slot, and the small cell steps the deploy and movement states use.
#pragma once
#include <cstdint>

void UnitRemoveGround(int side, int slot);
void UnitRemoveAir(int side, int slot);
void UnitDelete(int side, int slot);
void UnitFree(int side, int slot);
void BuildFootprintOrigin(int unitType, int x, int y, int* outX, int* outY);
void BuildingCentreFromOrigin(int buildingType, int x, int y, int* outX, int* outY);
void CellStepForward(int x, int y, int row, int* outX, int* outY);
void CellStepBack(int x, int y, int row, int* outX, int* outY);
// The crew of c people leaves the units for home (docking, deploying, leaving the map).
void CrewHome(int side, int c);
// Deselects a unit: an event for the view, which clears the selection or the panel focus.
void UnitDeselect(int side, int slot, int withPanel);
// A start unit lost in a campaign ends the battle: the event for the view.
void PostBaseLost(int side);
