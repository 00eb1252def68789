// A project joins the list its laboratory works on: the lab-list value of the laboratory type of
// the project's class; one with no such laboratory stays on list 0.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "defs/buildings.h"
#include "defs/research.h"
#include "objects/panel_lists.h"

TEST(PanelLists, ProjectsJoinTheListOfTheirLaboratory) {
    std::vector<BuildingType> types(gBuildingTypes, gBuildingTypes + MAX_BUILDING_TYPES);
    std::vector<ProjectDef> projects(gProjectDefs, gProjectDefs + MAX_PROJECT_DEFS);
    for (int t = 1; t < MAX_BUILDING_TYPES; t++) gBuildingTypes[t].labMarker = -1;
    gBuildingTypes[5].typeClass = 11;
    gBuildingTypes[5].labMarker = 0;
    gBuildingTypes[6].typeClass = 17;
    gBuildingTypes[6].labMarker = 1;
    gProjectDefs[2].buildingClass = 11;
    gProjectDefs[3].buildingClass = 17;
    gProjectDefs[4].buildingClass = 99;   // no laboratory of that class
    PanelClearProjectLists();
    for (int p : {2, 3, 4, 3}) PanelProjectListAdd(1, p);
    EXPECT_EQ(gPanelProjectLists[1][0][0], 2);
    EXPECT_EQ(gPanelProjectLists[1][0][1], 4);
    EXPECT_EQ(gPanelProjectLists[1][0][2], 0);
    EXPECT_EQ(gPanelProjectLists[1][1][0], 3);
    EXPECT_EQ(gPanelProjectLists[1][1][1], 0);   // listed once
    PanelProjectListRemove(1, 3);                // taken from the list it is on
    EXPECT_EQ(gPanelProjectLists[1][1][0], 0);
    PanelProjectListRemove(1, 2);
    EXPECT_EQ(gPanelProjectLists[1][0][0], 4);
    PanelClearProjectLists();
    memcpy(gBuildingTypes, types.data(), sizeof gBuildingTypes);
    memcpy(gProjectDefs, projects.data(), sizeof gProjectDefs);
}
