// A finished building of side 0 set straight onto the map, its ground cleared first.
#pragma once

// Expects a slot (the message names `name`); 0 when the placing failed.
int PlaceFinishedBuilding(int type, int x, int y, const char* name);
