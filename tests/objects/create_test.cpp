/*
 * Spawns units and buildings into a small fixture world and checks what each creation leaves
 * behind in the unit or building record, the map cell, the header counts and the population. Each
 * test starts from FxWorld and edits the type tables before the create call, because the outcome
 * depends on them. Refusals get the same attention as successes: the return code must name the
 * cause, and the counts must stay as they were.
 */
#include <gtest/gtest.h>

#include "create_fixture.h"
#include "defs/buildings.h"
#include "objects/flymove.h"
#include "tests/support/packed_value.h"

namespace {

TEST(CreateUnits, CountsHeadersAndRefusals)
{
    FxWorld(32, 32);
    // The crew of 2 drives the population figures below: free goes 10, 12, then back to 10, which
    // leaves total at 12 and inUnits at 2.
    gUnitTypes[FX_FLYER].human = 2;
    gPopulation[1].free = gPopulation[1].total = 10;
    gPopulation[1].exactTotal = 10;
    int a = SpawnAirUnit(4, 4, FX_FLYER, 1, CREATE_LIMIT_ORDERS);
    ASSERT_EQ(a, 1);
    const Unit& u = gUnits[1][a];
    EXPECT_EQ(Val(u.state), 19);
    EXPECT_EQ(Val(u.altitude), 96);
    EXPECT_EQ(Val(u.stepRow), 1);
    EXPECT_EQ(Val(u.facing), Val(gStepTable[1][31].facing));
    EXPECT_EQ(UnitHeaderSlots(1), 1);
    EXPECT_EQ(UnitHeaderLimitCount(1), 1);
    EXPECT_DOUBLE_EQ(UnitHeaderLive(1), 1.0);
    EXPECT_EQ(Val(gPopulation[1].free), 10) << "the crew joins the people, then serves";
    EXPECT_EQ(Val(gPopulation[1].total), 12);
    EXPECT_EQ(Val(gPopulation[1].inUnits), 2);
    EXPECT_EQ(Val(MapCellAt(4, 4).unitHead), ObjectId(1, a));
    EXPECT_EQ(Val(MapCellAt(4, 4).occupant), 0);  // flyers do not hold the cell

    int g = SpawnUnitAtCell(6, 6, FX_GROUND, 1);
    ASSERT_GT(g, 0);
    EXPECT_EQ(SpawnUnitAtCell(6, 6, FX_GROUND, 1), 0);
    EXPECT_EQ(gPassability[MapIndex(6, 6)], 0);
    // The ground unit blocks its cell and keeps the earlier passability of 1 in its own record.
    EXPECT_EQ(Val(gUnits[1][g].savedPassability), 1);
    // Slots 1..90 for orders, 1..99 for the set-up.
    for (int s = 1; s < SIDE_SLOTS; s++) gUnits[2][s].type = s <= 90 ? FX_GROUND : 0;
    EXPECT_EQ(UnitSlotFindFree(2, CREATE_LIMIT_ORDERS), 0);
    EXPECT_EQ(UnitSlotFindFree(2, CREATE_LIMIT_SETUP), 91);
    EXPECT_EQ(SpawnUnitNear(1, 1, 0, 1, 1), 0);
    EXPECT_EQ(SpawnUnitNear(1, 1, 100, 1, 1), 0);
}

TEST(CreateUnits, ProductionRefusalsLeaveTheCountsAlone)
{
    FxWorld(32, 32);
    gUnitTypes[FX_GROUND].squadSize = 4;
    gPlayerLimits[0].capacity[1] = 5;
    gPlayerLimits[0].used[1] = 2;
    EXPECT_EQ(ProduceUnit(0, FX_GROUND), 16);  // 2 + 4 > 5
    // The category is still overfull here (2 + 4 > 5), yet the answer is 6, so the unit count is
    // tested before the category.
    UnitHeaderLimitCount(0) = 90;
    EXPECT_EQ(ProduceUnit(0, FX_GROUND), 6);
    UnitHeaderLimitCount(0) = 89;
    gPlayerLimits[0].capacity[1] = 20;
    int used = gPlayerLimits[0].used[1];
    // No production site takes the unit: refused with 1 and nothing is kept counted.
    EXPECT_EQ(ProduceUnit(0, FX_GROUND), 1);
    EXPECT_EQ(UnitHeaderLimitCount(0), 89);
    EXPECT_EQ(Val(gPlayerLimits[0].used[1]), used);
}

TEST(CreateBuildings, PlacementMarksTheMapAndSight)
{
    FxWorld(64, 64);
    BuildingType& bt = gBuildingTypes[4];
    std::memset(&bt, 0, sizeof bt);
    bt.typeClass = 3;
    bt.maxHitPoints = 500.0;
    bt.sight = 4;
    bt.buildTime = 30.0;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 2; j++) bt.footprint[i][j] = 1;
    int b = SpawnBuilding(0, 4, 62, 10);  // wraps over the right edge
    ASSERT_GT(b, 0);
    EXPECT_DOUBLE_EQ(Val(gBuildings[0][b].progress), 27.0);
    EXPECT_EQ(Val(gBuildings[0][b].activity), 100);
    EXPECT_EQ(Val(MapCellAt(0, 11).occupant), b);
    EXPECT_EQ(Val(MapCellAt(0, 11).occupantKind), 0x40);
    EXPECT_EQ(gPassability[MapIndex(63, 10)], 0);
    EXPECT_EQ(SightCount(63, 10, 0), 1);  // the union of six circles counts once
    EXPECT_EQ(BuildingHeaderSlots(0), 1);
    // Columns 63 and 0 of row 11 already belong to the first building, which covers columns 62, 63
    // and 0.
    EXPECT_EQ(SpawnBuilding(0, 4, 63, 11), 0);  // footprint taken
    gBuildingTypes[5] = bt;
    // Type 5 differs from type 4 only in its class and is placed on free ground, so a taken
    // footprint cannot explain the 0.
    gBuildingTypes[5].typeClass = 17;
    EXPECT_EQ(PlaceBuilding(20, 20, 5, -1, 0, CREATE_LIMIT_ORDERS), 0);
}

}  // namespace
