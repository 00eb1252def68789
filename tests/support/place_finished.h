// A finished building of side 0 set straight onto the map, its ground cleared first.
#pragma once

// Expects a slot (the message names `name`); 0 when the placing failed.
int PlaceFinishedBuilding(int type, int x, int y, const char* name);

// The first spot near (cx, cy) where the type's footprint is free, scanning outward ring by ring
// (12 rings); false when there is none.
bool FreeSpot(int type, int cx, int cy, int* x, int* y);
