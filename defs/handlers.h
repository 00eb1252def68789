// Handler tables: a unit's state word and a building's activity code select a state
// handler, a building's type its work and cycle handlers.
#pragma once
#include <cstdint>

#include "objects/handlers.h"

enum { STATE_HANDLER_COUNT = 255 };

extern StateHandler gUnitStateHandlers[STATE_HANDLER_COUNT];
extern StateHandler gBuildingStateHandlers[STATE_HANDLER_COUNT];
extern StateHandler gBuildingWorkHandlers[100];    // by building type
extern StateHandler gBuildingCycleHandlers[100];   // by building type

void RegisterOrderHandlers();
void SetUnitStateHandler(int32_t code, StateHandler handler);
void SetBuildingStateHandler(int32_t code, StateHandler handler);
// Refills the per-type tables from the classes (after the definitions and after a load).
void RegisterBuildingKindHandlers();
void SetWorkHandlerForClass(int32_t typeClass, StateHandler handler);
void SetCycleHandlerForClass(int32_t typeClass, StateHandler handler);
