// Group routes: a group of ground units is split into clusters of units standing close
// together; each cluster's centre is routed through the region corridor and every member walks
// the shared route shifted by its place in the formation. Attack moves stop where the weapons
// reach. A side step repairs a route whose next cell another unit holds.
#pragma once
#include <cstdint>

enum { GROUP_RUNS = 256 };

// The member list is the ground planner's gGroupList (objects/groundmove.h): cell, cluster
// (its route value), unit slot, the passability byte the unit covers.
extern uint8_t gGroupRuns[GROUP_RUNS * 2];      // {direction code, count}, ended by count 0
extern uint8_t gGroupGoals[100][2];

// Result: the number of members of the first cluster to route.
int GroupClusterPoints(int count, int targetX, int targetY);
// Routes the first count members; mode 1 (ground target) uses weapons with target bit 1,
// any other mode bit 2.
void GroupRouteStart(int goalX, int goalY, int side, int count, int ignored, int keepFormation, int mode);
// 0 when the unit's route was patched with a side step; 1 when no unit could step aside.
int PathSideStep(int side, int unit, int other);
// Opens two entries at the unit's path position, taking one step off the run there.
int PathSlotMakeRoom(int side, int unit);
