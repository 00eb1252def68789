// The per-side buildable-type and project lists that research writes and the side panel shows.
#pragma once
#include <cstdint>

enum { PANEL_LIST_ENTRIES = 50 };

extern int32_t gPanelBuildLists[8][PANEL_LIST_ENTRIES];
extern int32_t gPanelProjectLists[8][2][PANEL_LIST_ENTRIES];

void PanelBuildListAdd(int side, int buildingType);
void PanelBuildListRemove(int side, int buildingType);
void PanelProjectListAdd(int side, int project);
void PanelProjectListRemove(int side, int project);
void PanelClearProjectLists();
void PanelClearBuildLists();
