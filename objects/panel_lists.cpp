// The side panel's id lists: per side the building types it may build and its two project
// lists. Simulation state, the same on every peer and written with the planet; the panel shows
// the local side's.
#include "objects/panel_lists.h"

#include <cstring>

#include "defs/buildings.h"
#include "defs/research.h"

#include "world/outbox.h"
#include "world/block.h"
#include "world/setup.h"

int32_t gPanelBuildLists[8][PANEL_LIST_ENTRIES];
int32_t gPanelProjectLists[8][2][PANEL_LIST_ENTRIES];

static_assert(sizeof gPanelProjectLists == 3200 && sizeof gPanelBuildLists == 1600);

static void PanelIdListSet(int32_t* list, int count, int side, int32_t find, int32_t value) {
    for (int i = 0; i < count; i++) {
        if (list[i] != find) continue;
        list[i] = value;
        if (value == 0) {
            memmove(&list[i], &list[i + 1], size_t(count - i - 1) * sizeof(int32_t));
            list[count - 1] = 0;
        }
        OutboxPanel(uint8_t(side), 7);
        return;
    }
}

void PanelBuildListAdd(int side, int buildingType) {
    if (side < 0 || side >= 8 || buildingType <= 0) return;
    for (int32_t t : gPanelBuildLists[side]) if (t == buildingType) return;
    PanelIdListSet(gPanelBuildLists[side], PANEL_LIST_ENTRIES, side, 0, buildingType);
}

void PanelBuildListRemove(int side, int buildingType) {
    if (side < 0 || side >= 8 || buildingType <= 0) return;
    PanelIdListSet(gPanelBuildLists[side], PANEL_LIST_ENTRIES, side, buildingType, 0);
}

// The project's list is the one its laboratory works on: the lab-list value of the first
// laboratory type of the project's class (the panel's lab page reads the same value).
static int ProjectList(int project) {
    if (project <= 0 || project >= MAX_PROJECT_DEFS) return 0;
    int cls = gProjectDefs[project].buildingClass;
    for (int t = 1; t < MAX_BUILDING_TYPES; t++)
        if (gBuildingTypes[t].typeClass == cls && gBuildingTypes[t].labMarker >= 0) return gBuildingTypes[t].labMarker == 1;
    return 0;
}

void PanelProjectListAdd(int side, int project) {
    if (side < 0 || side >= 8 || project <= 0) return;
    int32_t* list = gPanelProjectLists[side][ProjectList(project)];
    for (int i = 0; i < PANEL_LIST_ENTRIES; i++) if (list[i] == project) return;
    PanelIdListSet(list, PANEL_LIST_ENTRIES, side, 0, project);
}

void PanelProjectListRemove(int side, int project) {
    if (side < 0 || side >= 8 || project <= 0) return;
    PanelIdListSet(gPanelProjectLists[side][ProjectList(project)], PANEL_LIST_ENTRIES, side, project, 0);
}

void PanelClearProjectLists() { memset(gPanelProjectLists, 0, sizeof gPanelProjectLists); }

void PanelBuildListsClear() { memset(gPanelBuildLists, 0, sizeof gPanelBuildLists); }

int PanelSaveProjectLists(FILE* f) { return WriteBlock(gPanelProjectLists, sizeof gPanelProjectLists, f); }
int PanelLoadProjectLists(FILE* f) { return ReadBlock(gPanelProjectLists, sizeof gPanelProjectLists, f); }

int PanelIdListCheck(const int32_t* list, int count, int32_t limit, const char** why) {
    int ended = 0;
    for (int i = 0; i < count; i++) {
        int32_t v = list[i];
        if (v < 0 || v >= limit) { *why = "panel list entry out of range"; return 1; }
        if (v == 0) { ended = 1; continue; }
        if (ended) { *why = "panel list has a gap before a filled slot"; return 1; }
        for (int k = 0; k < i; k++)
            if (list[k] == v) { *why = "panel list names an entry twice"; return 1; }
    }
    return 0;
}
