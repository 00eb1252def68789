// The demo definitions land in the tables with the values written, and the handler tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "engine/res.h"
#include "tests/defs/defs_fixture.h"
#include "tests/support/packed_value.h"

namespace {
struct DemoDefs : ::testing::Test {
    static void SetUpTestSuite() {
        DbBytes a, b;
        DbDefsText(&a, &b);
        DefsClearTables();
        ResetGameTexts();
        gDefsQuiet = 1;
        ASSERT_EQ(DefsLoadImages(a.data(), a.size(), b.data(), b.size()), 0) << gDefsError;
    }
};
}  // namespace

TEST_F(DemoDefs, BothRacesAreComplete) {
    std::set<int> unitClasses[2], buildingClasses;
    int alien = FindStartUnitType(2), human = FindStartUnitType(1);
    ASSERT_GT(alien, 0);
    ASSERT_GT(human, 0);
    // Each race's list starts with its start unit; the types written after both lists count
    // with the second.
    for (int t = 1; t < gUnitTypeCount; t++) {
        const UnitType& u = gUnitTypes[t];
        ASSERT_NE(Val(u.nameText), 0) << "unit type " << t;
        EXPECT_NE(GameText(u.nameText)[0], 0) << "unit type " << t;
        EXPECT_GT(Val(u.maxHitPoints), 0.0);
        unitClasses[t >= human ? 1 : 0].insert(Val(u.typeClass));
    }
    EXPECT_EQ(Val(gUnitTypes[alien].typeClass), 19);
    EXPECT_EQ(Val(gUnitTypes[human].typeClass), 20);
    // The army spawned after the start unit is the one-soldier type of a squad family of
    // sizes 1 to 5 that follow each other with one soldier type.
    for (int start : {alien, human})
        for (int k = 1; k <= 5; k++) {
            EXPECT_EQ(Val(gUnitTypes[start + k].squadSize), k) << start << "+" << k;
            EXPECT_EQ(Val(gUnitTypes[start + k].soldierType), Val(gUnitTypes[start + 1].soldierType));
        }
    EXPECT_EQ(Val(gBuildingTypes[gUnitTypes[human].equivalentBuilding].typeClass), 26);
    EXPECT_EQ(Val(gBuildingTypes[gUnitTypes[alien].equivalentBuilding].typeClass), 6);
    for (int t = 1; t < gBuildingTypeCount; t++) {
        const BuildingType& b = gBuildingTypes[t];
        buildingClasses.insert(Val(b.typeClass));
        EXPECT_GT(Val(b.buildTime), 0.0) << "building type " << t;
        EXPECT_GT(Val(b.sizeA), 0);
        EXPECT_NE(Val(b.enablingNode), 0);
        EXPECT_EQ(Val(gResearchNodes[b.enablingNode].kind), 1);
        EXPECT_EQ(Val(gResearchNodes[b.enablingNode].enabled), t);
    }
    // Every class a side needs, for both races (class n and its counterpart n + 20).
    for (int c : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}) {
        EXPECT_TRUE(buildingClasses.count(c)) << "alien class " << c;
        EXPECT_TRUE(buildingClasses.count(c + 20)) << "human class " << c + 20;
    }
    EXPECT_EQ(*buildingClasses.rbegin(), 36);
    // Soldiers, worker, ground vehicle, walker, helicopter, bomber, fighter, transport.
    for (const std::set<int>& s : unitClasses) {
        EXPECT_TRUE(s.count(11));
        EXPECT_TRUE(s.count(15) || s.count(16));
        EXPECT_TRUE(s.count(17));
        EXPECT_TRUE(s.count(18));
        EXPECT_TRUE(s.count(23) || s.count(24));
        EXPECT_TRUE(s.count(13) || s.count(14));
    }
}

TEST_F(DemoDefs, ResearchPlanetsAndEffects) {
    EXPECT_GT(Val(gResearchNodes[0].enabled), 1);
    for (int n = 1; n < gResearchNodes[0].enabled; n++) EXPECT_EQ(Val(gResearchNodes[n].kind), 1) << n;
    EXPECT_GE(gUpgradeDefCount, 3);
    EXPECT_GE(gProjectDefCount, 3);
    EXPECT_EQ(Val(gResearchNodes[gProjectDefs[1].node].kind), 3);
    EXPECT_EQ(Val(gResearchNodes[gUpgradeDefs[1].node].kind), 6);
    EXPECT_EQ(Val(gStarSystems[1].planets[0]), 1);
    EXPECT_EQ(Val(gStarSystems[1].planets[1]), 2);
    EXPECT_EQ(Val(gPlanets[2].starSystem), 1);
    EXPECT_STREQ(gPlanets[1].mapName, "Demo01.map");
    EXPECT_EQ(Val(gStarSystems[0].planets[0]), NETGAME_PLANET);
    EXPECT_GT(Val(gStones[1].sprite), 0);
    EXPECT_GT(Val(gTrees[1].sprite), 0);
    for (int k = 4; k <= 7; k++) EXPECT_GT(gFireAnims[k], 0);
    for (int k = 1; k <= 4; k++) EXPECT_GT(gSmokeAnims[k], 0);
    for (int k = 4; k <= 23; k++) EXPECT_GT(gGroundMarkAnims[k], 0);
    EXPECT_GT(DefsFindAnim("A_mozna_postawic"), 0);
    EXPECT_GT(DefsFindAnim("A_nie_mozna_postawic"), 0);
}

TEST_F(DemoDefs, EveryTextIsWritten) {
    for (int n = 0; n < GAME_TEXT_COUNT; n++) EXPECT_NE(GameText(n)[0], 0) << "text " << n;
    EXPECT_EQ(std::u16string(gResourceNames[1]), u"Ore");
    EXPECT_EQ(std::u16string(gResourceNames[2]), GameText(74));
    EXPECT_EQ(std::u16string(GameText(644)), u"OK");
}

// The builder's check refuses a demo whose names only draw a warning as well as one whose
// names stop the loader.
TEST(DemoCheck, RefusesWarningsAndUnresolvedNames) {
    DbBytes a, b;
    DbDefsText(&a, &b);
    auto Replace = [](DbBytes t, const char* from, const char* to) {
        DbBytes f = DefsU16(from, false), r = DefsU16(to, false);
        auto at = std::search(t.begin(), t.end(), f.begin(), f.end());
        EXPECT_NE(at, t.end()) << from;
        if (at != t.end()) {
            size_t i = size_t(at - t.begin());
            t.erase(t.begin() + i, t.begin() + i + f.size());
            t.insert(t.begin() + i, r.begin(), r.end());
        }
        return t;
    };
    int quiet = gDefsQuiet;
    gDefsQuiet = 1;
    EXPECT_EQ(DbCheckDefs(a, b), 0);
    EXPECT_EQ(DbCheckDefs(Replace(a, "TARGET \"TG_GROUND\"", "TARGET \"TG_GRUOND\""), b), -1);
    EXPECT_EQ(DbCheckDefs(Replace(a, "ICON \"I_H_TANK\"\r\n", "ICON \"I_H_TNAK\"\r\n"), b), -1);
    EXPECT_EQ(DbCheckDefs(a, Replace(b, "TEXT \"T_600\"", "TEXT \"T_6OO\"")), -1);
    gDefsQuiet = quiet;
    // The suite's other tests read the demo tables.
    DefsClearTables();
    ResetGameTexts();
    ASSERT_EQ(DefsLoadImages(a.data(), a.size(), b.data(), b.size()), 0);
}

// Menu texts that the screens name: a real wording, the hot-key mark where a label binds
// its key, and the fields that the screens fill in.
TEST_F(DemoDefs, MenuTextsCarryTheirMarks) {
    auto Text = [](int n) {
        std::string s;
        for (const char16_t* t = GameText(n); *t; t++) s += char(*t);
        return s;
    };
    for (int n : {600, 602, 605, 608, 609, 610, 611, 612, 613, 615, 628, 640, 641, 645, 646,
                  648, 651, 655, 657, 659, 662, 665, 666, 667, 669, 670, 671, 672, 673, 674,
                  679, 680, 683, 684, 685, 689, 690, 691, 692, 693, 701, 703, 705, 725, 726,
                  727, 733, 734, 735, 736, 750, 769, 772, 773, 774, 778, 781, 786, 787, 794,
                  797, 800, 801, 803, 804, 805})
        EXPECT_EQ(Text(n).find("Menu entry"), std::string::npos) << "text " << n;
    static const struct { int n; const char* mark; } kMarks[] = {
        {610, "&"}, {613, "&"}, {615, "&"}, {609, "&"}, {679, "&"}, {680, "&"}, {681, "&"},
        {682, "&"}, {678, "%s"}, {711, "%s"}, {722, "%d"}, {722, "%s"}, {710, "%s"},
    };
    for (const auto& m : kMarks) EXPECT_NE(Text(m.n).find(m.mark), std::string::npos) << "text " << m.n;
    // The warnings of a base, another building and units under fire.
    for (int n : {2, 3, 115}) EXPECT_NE(Text(n).find("under attack"), std::string::npos) << "text " << n;
    // The target letters of a weapon: ground first, air second.
    EXPECT_EQ(Text(796).size(), 2u);
    // The chat lines put the player's name before these.
    EXPECT_EQ(Text(620), "has joined");
    EXPECT_EQ(std::u16string(GameText(787)), u"Jungle");
}

TEST_F(DemoDefs, HandlerTables) {
    RegisterOrderHandlers();
    EXPECT_EQ(gUnitStateHandlers[13], &UnitStateIdle);
    EXPECT_EQ(gUnitStateHandlers[15], &UnitStateWalkGround);
    EXPECT_EQ(gUnitStateHandlers[205], &UnitStateLeaveToLine);
    EXPECT_EQ(gBuildingStateHandlers[111], &BuildingStateDefault);
    EXPECT_EQ(gBuildingStateHandlers[140], &BuildingStateIdle);
    SetUnitStateHandler(255, UnitStateStand);    // outside the table: ignored
    SetUnitStateHandler(-1, UnitStateStand);

    // A stale handler of an earlier load never survives a refill.
    gBuildingWorkHandlers[99] = BuildingWorkMine;
    RegisterBuildingKindHandlers();
    EXPECT_EQ(gBuildingWorkHandlers[99], &BuildingWorkNone);
    EXPECT_EQ(gBuildingCycleHandlers[99], &BuildingCycleNone);
    for (int t = 1; t < gBuildingTypeCount; t++) {
        int c = gBuildingTypes[t].typeClass;
        if (c == 8 || c == 28) EXPECT_EQ(gBuildingWorkHandlers[t], &BuildingWorkCategory1);
        if (c == 8) EXPECT_EQ(gBuildingCycleHandlers[t], &DoorCycle7);
        if (c == 3) EXPECT_EQ(gBuildingCycleHandlers[t], &BuildingLayersAnimate);
        if (c == 25) EXPECT_EQ(gBuildingCycleHandlers[t], &BuildingCycleNone);
        if (c == 31) EXPECT_EQ(gBuildingWorkHandlers[t], &BuildingWorkPowerDemand);
    }
    // A type whose class changed (as after loading a save) gets its new handlers.
    uint8_t old = gBuildingTypes[1].typeClass;
    gBuildingTypes[1].typeClass = 18;
    RegisterBuildingKindHandlers();
    EXPECT_EQ(gBuildingWorkHandlers[1], &BuildingWorkNone);
    EXPECT_EQ(gBuildingCycleHandlers[1], &BaseCycle);
    gBuildingTypes[1].typeClass = old;
    RegisterBuildingKindHandlers();
}

// The data builder's banks hold both files and the game's own loader takes them.
TEST(DemoBank, LoadsFromTheBuiltBanks) {
    ResBankCloseAll();
    ASSERT_EQ(ResBankOpenIn(VM_DEMO_DIR, "vl"), 0);
    DefsClearTables();
    ResetGameTexts();
    gDefsQuiet = 1;
    EXPECT_EQ(DefsLoad(1), 0);
    EXPECT_GT(gUnitTypeCount, 10);
    EXPECT_EQ(std::u16string(GameText(73)), u"Ore");
    // The planet maps come from the same banks; their tile set picks the terrain bank.
    EXPECT_EQ(Val(gPlanets[1].tileSet), 1);
    EXPECT_EQ(Val(gPlanets[1].terrainBits), 0x40);
    ResBankCloseAll();
}

TEST_F(DemoDefs, FinishedTypesTakeTheClassTables) {
    FinishBuildingTypes();
    int seen = 0;
    for (int t = 1; t < gBuildingTypeCount; t++) {
        const BuildingType& b = gBuildingTypes[t];
        EXPECT_EQ(Val(b.workB), 130);
        EXPECT_GE(Val(b.overlayCount), 1);
        if (b.typeClass == 29) {
            seen++;
            EXPECT_EQ(Val(b.dockDrawX), -35);
            EXPECT_EQ(Val(b.dockExitX), 5);
            EXPECT_EQ(std::vector<uint8_t>(b.exitPath, b.exitPath + 4), (std::vector<uint8_t>{4, 4, 4, 255}));
            EXPECT_EQ(std::vector<uint8_t>(b.entryPath, b.entryPath + 4), (std::vector<uint8_t>{6, 6, 6, 255}));
            EXPECT_EQ(Val(b.defaultActivity), 119);
        }
        if (b.typeClass == 12) {
            seen++;
            EXPECT_EQ(Val(b.exitPath[0]), 255);
            EXPECT_EQ(Val(b.entryPath[0]), 2);
            EXPECT_EQ(Val(b.entryPath[1]), 255);
        }
        if (b.typeClass == 31) EXPECT_EQ(Val(b.labActivity), 137);
        if (b.typeClass == 20 || b.typeClass == 19) EXPECT_EQ(Val(b.defaultActivity), 0);
        if (b.typeClass == 6) {
            EXPECT_EQ(Val(b.slotBase), 6);
            EXPECT_EQ(Val(b.builder), 0);
        }
    }
    EXPECT_EQ(seen, 2);
}

// A sample of each kind, looked up by its name, holds the values the demo writes.
TEST_F(DemoDefs, ValuesLandAsWritten) {
    const UnitType& tank = gUnitTypes[DefsFindUnit("U_H_TANK")];
    EXPECT_EQ(Val(tank.typeClass), 12);
    EXPECT_EQ(Val(tank.maxHitPoints), 220.0);
    EXPECT_EQ(Val(tank.sight), 6);
    EXPECT_EQ(Val(tank.human), 2);
    EXPECT_EQ(Val(tank.stepSpeed[8]), double(0.025f));
    EXPECT_EQ(Val(tank.buildTime), 12.0);
    EXPECT_EQ(Val(tank.cost[0].kind), 1);
    EXPECT_EQ(Val(tank.cost[0].amount), 90);
    EXPECT_EQ(Val(tank.cost[1].kind), 2);
    EXPECT_EQ(Val(tank.cost[1].amount), 20);
    EXPECT_EQ(Val(tank.costB[0].amount), 7);
    EXPECT_EQ(Val(tank.weapons[0].weapon), DefsFindWeapon("W_CANNON"));
    EXPECT_EQ(Val(tank.weapons[0].armed), 1);
    EXPECT_EQ(Val(tank.weapons[1].armed), 0);
    EXPECT_EQ(Val(tank.sprite), DefsFindSprite("S_H_TANK"));
    EXPECT_EQ(Val(tank.icon), DefsFindIcon("I_H_TANK"));
    EXPECT_EQ(std::u16string(GameText(tank.nameText)), u"Battle tank");

    const WeaponDef& rocket = gWeaponDefs[DefsFindWeapon("W_ROCKET")];
    EXPECT_EQ(Val(rocket.projectileKind), 6);
    EXPECT_EQ(Val(rocket.targetMask), 3);
    EXPECT_EQ(Val(rocket.aimMode), 1);
    EXPECT_EQ(Val(rocket.ammo), 6);
    EXPECT_EQ(Val(rocket.rangeMax[3]), 8);
    EXPECT_EQ(Val(rocket.powerWhole), 18);
    EXPECT_EQ(Val(rocket.speed), double(1.2f));
    EXPECT_EQ(Val(rocket.smokeAnim), DefsFindAnim("A_SMOKE"));
    EXPECT_EQ(Val(rocket.fireSound), 26);
    EXPECT_EQ(Val(rocket.hitSound), 27);

    const BuildingType& mine = gBuildingTypes[DefsFindBuilding("B_A_MINE")];
    EXPECT_EQ(Val(mine.typeClass), 2);
    EXPECT_EQ(Val(mine.mineKinds[0]), 1);
    EXPECT_EQ(Val(mine.mineAmounts[0]), 16);   // the alien mine digs ore faster
    EXPECT_EQ(Val(mine.mineKinds[1]), 2);
    EXPECT_EQ(Val(mine.mineAmounts[1]), 10);
    EXPECT_EQ(Val(mine.mineKinds[3]), 4);   // a first mine extracts all four kinds
    EXPECT_EQ(Val(mine.capacity[1]), 300);
    EXPECT_EQ(Val(mine.capacity[2]), 100);
    EXPECT_EQ(Val(mine.cost[0].amount), 100);
    EXPECT_DOUBLE_EQ(Val(mine.buildTime), 25.0);
    EXPECT_EQ(Val(mine.sizeA), 2);
    EXPECT_EQ(Val(mine.sizeB), 2);
    int32_t housing = DefsFindBuilding("B_H_HOUSING"), housing2 = DefsFindBuilding("B_H_HOUSING2");
    EXPECT_EQ(Val(gBuildingTypes[housing].upgradeNext), housing2);
    EXPECT_EQ(Val(gBuildingTypes[housing2].chainCount), 2);

    int32_t kessa = DefsFindPlanet("PL_KESSA");
    const Planet& p = gPlanets[kessa];
    EXPECT_EQ(Val(p.coordX), 360);
    EXPECT_EQ(Val(p.coordY), 220);
    EXPECT_EQ(std::vector<int32_t>(p.sourceMul, p.sourceMul + 4), (std::vector<int32_t>{2, 2, 1, 1}));
    EXPECT_EQ(Val(p.asteroids), 1);
    EXPECT_EQ(Val(p.enemy), 2);
    EXPECT_EQ(Val(p.bankFlags[51]), 1);
    EXPECT_EQ(Val(p.node), DefsFindProgress("P_PL_KESSA"));
    EXPECT_EQ(Val(gResearchNodes[p.node].enabled), kessa);

    const UpgradeDef& armour = gUpgradeDefs[2];
    EXPECT_EQ(Val(armour.node), DefsFindProgress("P_UPG_H_ARMOUR"));
    EXPECT_EQ(Val(armour.energy), 20);
    EXPECT_EQ(Val(armour.stepSpeed), 10.0);
    EXPECT_EQ(Val(armour.targets[0]), DefsFindUnit("U_H_MARINES"));
    const ProjectDef& carapace = gProjectDefs[1];
    EXPECT_EQ(Val(carapace.buildingClass), 11);
    EXPECT_EQ(Val(carapace.buildTime), 60.0);
    EXPECT_EQ(Val(carapace.cost[1].kind), 2);
    EXPECT_EQ(Val(carapace.cost[1].amount), 50);
}
