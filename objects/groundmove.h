// Ground unit movement: group planning, walking the direction runs 32 sub-steps per cell with
// one unit per cell, patrols, the random sidestep and the single step into a neighbour cell.
#pragma once
#include <cstdint>

enum { GROUP_LIST_MAX = 100 };

struct GroupListEntry {
    int32_t cellX, cellY;
    int32_t routeValue;
    int32_t slot;
    int32_t savedPassability;
};

extern GroupListEntry gGroupList[GROUP_LIST_MAX];

void GroupListAddGround(int side, int slot, int* count);
