// Order executor: one pass over the local order queue per simulation step.
#pragma once
#include <cstdint>

// Orders refused because a side, slot, type or parameter was out of range.
extern int32_t gOrderRefused;

int  OrderQueueExecute();                              // the new gOrderCount
int  OrderQueueFind(int side, int slot, int kind);     // queue index or -1
void OrderApplyToUnit(int side, int slot, int index);
