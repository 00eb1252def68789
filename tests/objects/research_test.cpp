// Research over a small graph: availability through prerequisites, the effects of each kind,
// upgrades of the per-side values, and the planets a side may reach.
#include <gtest/gtest.h>

#include "tests/objects/bld_fixture.h"

namespace {

class Research : public ::testing::Test {
protected:
    void SetUp() override {
        BxWorld();
        // 1 project, 2 upgrade after it, 3 star system, 4 building after the system,
        // 5 planet, 6 weapon upgrade after the building.
        auto node = [](int n, int kind, int enabled, int pre) {
            gResearchNodes[n].kind = uint8_t(kind);
            gResearchNodes[n].enabled = uint16_t(enabled);
            gResearchNodes[n].prerequisites[0] = uint16_t(pre);
        };
        node(1, 3, 7, 0);
        node(2, 6, 3, 1);
        node(3, 5, 1, 0);
        node(4, 1, BX_HOUSE, 3);
        node(5, 4, 2, 0);
        node(6, 6, 4, 4);
        gProjectDefs[7].node = 1;
        gProjectDefs[7].buildingClass = 31;
        UpgradeDef& u = gUpgradeDefs[3];
        u.node = 2;
        u.targetKind = 1;
        u.targets[0] = UX_SOLO;
        u.energy = 15;
        u.stepSpeed = 95;
        UpgradeDef& w = gUpgradeDefs[4];
        w.node = 6;
        w.targetKind = 2;
        w.targets[0] = 5;
        w.rangeMax = 10;
        w.rangeMin = 100;
        w.power = 50;
        WeaponDef& wd = gWeaponDefs[5];
        for (int s = 0; s < DEF_SIDES; s++) { wd.rangeMax[s] = 15; wd.rangeMin[s] = 1; wd.power[s] = 10.0; }
        gBuildingTypes[BX_HOUSE].enablingNode = 4;
        gPlanets[2].node = 5;
        gPlanets[2].starSystem = 1;
        gStarSystems[1].node = 3;
        gStarSystems[1].planets[0] = 9;
        gStarSystems[1].planets[1] = 2;
        gCurrentSystem = 1;
        gCurrentPlanet = 9;
    }
};

TEST_F(Research, AvailabilitySpreadsOverTheGraph) {
    ResearchUpdateAvailable(0);
    EXPECT_TRUE(ResearchAvailable(0, 1)) << "no prerequisites";
    EXPECT_FALSE(ResearchAvailable(0, 2));
    EXPECT_EQ(gPanelProjectLists[0][0][0], 7) << "the project joins the side's list";
    // Completing the project makes the upgrade available in the same call, and an upgrade
    // applies at once on availability.
    ResearchMarkDone(0, 1);
    EXPECT_TRUE(gResearchStates[0][1].retired);
    EXPECT_EQ(gPanelProjectLists[0][0][0], 0) << "the retired project leaves the list";
    EXPECT_TRUE(ResearchDone(0, 2));
    const UnitType& t = gUnitTypes[UX_SOLO];
    EXPECT_EQ(t.armourPercent[0], 85);
    EXPECT_EQ(t.armourPercent[1], 100) << "only the side's own values";
    EXPECT_DOUBLE_EQ(t.stepSpeed[0], t.stepSpeed[8] * 0.1) << "never below a tenth of the defined step";
    // A star system done by a human side is done and retired for the other present sides.
    ResearchUpdateAvailable(1);
    ResearchMarkDone(0, 3);
    EXPECT_TRUE(gResearchStates[1][3].done);
    EXPECT_TRUE(gResearchStates[1][3].retired);
    EXPECT_TRUE(gResearchStates[0][3].retired);
    EXPECT_TRUE(gResearchStates[1][5].retired) << "with the planets of that system";
    // The building node opened by the system: the type joins the buildable list.
    EXPECT_TRUE(ResearchAvailable(0, 4));
    EXPECT_EQ(gPanelBuildLists[0][0], BX_HOUSE);
    // Its weapon upgrade: 15 x 10 / 100 = 1 more, a minimum of 1 less 100 percent is 0.
    ResearchMarkDone(0, 4);
    EXPECT_EQ(gWeaponDefs[5].rangeMax[0], 16);
    EXPECT_EQ(gWeaponDefs[5].rangeMin[0], 0);
    EXPECT_DOUBLE_EQ(gWeaponDefs[5].power[0], 15.0);
    EXPECT_EQ(gWeaponDefs[5].rangeMax[1], 15);
}

TEST_F(Research, ProjectsNeedTheirLaboratoryAndTheirCost) {
    ResearchUpdateAvailable(0);
    gProjectDefs[7].cost[0] = DefCost{1, 50};
    int lab = BxPut(0, BX_LAB, 10, 10);
    int house = BxPut(0, BX_HOUSE, 20, 10);
    EXPECT_EQ(CanResearch(0, house, 7), 20) << "not this building's class";
    gResearchNodes[8].kind = 3;
    gResearchNodes[8].prerequisites[0] = 4;
    gProjectDefs[8].node = 8;
    gProjectDefs[8].buildingClass = 31;
    EXPECT_EQ(CanResearch(0, lab, 8), 19) << "its node is not available yet";
    EXPECT_EQ(CanResearch(0, lab, 7), 138);
    gResourceStocks[0].amount[1] = 60;
    EXPECT_EQ(CanResearch(0, lab, 7), 0);
    EXPECT_EQ(gResourceStocks[0].amount[1], 10);
}

TEST_F(Research, TheNthReachablePlanetOfTheSystem) {
    gStarSystems[1].planets[2] = 4;
    gPlanets[4].node = 6;
    EXPECT_EQ(SystemNthAvailablePlanet(0, 0), -1);
    gResearchStates[0][5].available = 1;
    gResearchStates[1][6].available = 1;
    EXPECT_EQ(SystemNthAvailablePlanet(0, 0), 2);
    EXPECT_EQ(SystemNthAvailablePlanet(0, 1), -1) << "planet 4 is side 1's";
    EXPECT_EQ(SystemNthAvailablePlanet(1, 0), 4);
}

}  // namespace
