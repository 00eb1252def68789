// The side panel's id lists, per side: buildable building types (1600 bytes) and two project
// lists (3200 bytes). Simulation state; a change for a side posts a panel refresh to the outbox.
#pragma once
#include <cstdint>
#include <cstdio>

enum { PANEL_LIST_ENTRIES = 50 };

extern int32_t gPanelBuildLists[8][PANEL_LIST_ENTRIES];
extern int32_t gPanelProjectLists[8][2][PANEL_LIST_ENTRIES];

void PanelBuildListAdd(int side, int buildingType);
void PanelBuildListRemove(int side, int buildingType);
void PanelProjectListAdd(int side, int project);
void PanelProjectListRemove(int side, int project);
void PanelBuildListsClear();
void PanelClearProjectLists();
int  PanelSaveProjectLists(FILE* f);       // 0 on success
// A list read back from a file: ids below limit, filled slots first, none twice. 0 when it
// holds, else 1 with why set.
int  PanelIdListCheck(const int32_t* list, int count, int32_t limit, const char** why);
int  PanelLoadProjectLists(FILE* f);
