// The squad, dock and region tables in a planet state file: they come back as they were saved,
// and a damaged record makes the whole file refused.
#include <gtest/gtest.h>

#include <cstring>

#include "defs/defs.h"
#include "objects/create.h"
#include "objects/docking.h"
#include "objects/squads.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "world/digest.h"
#include "world/map.h"
#include "world/region.h"
#include "world/save.h"
#include "world/session.h"

namespace {

uint64_t OrdersDigest() {
    uint64_t h = RegionGraphDigest(1);
    for (size_t i = 0; i < sizeof gSquadMembers; i++) h = (h ^ reinterpret_cast<const uint8_t*>(gSquadMembers)[i]) * 1099511628211ull;
    for (size_t i = 0; i < sizeof gDockSlots; i++) h = (h ^ reinterpret_cast<const uint8_t*>(gDockSlots)[i]) * 1099511628211ull;
    return h;
}

TEST(OrdersSave, SquadsDocksAndTheRegionGraphComeBackAndADamagedDockIsRefused) {
    TestDataDirMake("orders-save");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    for (int x = 4; x < 40; x++)
        for (int y = 4; y < 40; y++) {
            int i = MapIndex(x, y);
            if ((gMapCells[i].occupantKind & 0xF0) == OCCUPANT_DECORATION) gMapCells[i].occupant = gMapCells[i].occupantKind = 0;
            if (gMapCells[i].occupantKind == 0) gPassability[i] = 1;
        }
    RegionGraphBuild();
    ASSERT_GT(SpawnUnitNear(10, 10, DefsFindUnit("U_H_MARINES") + 2, 0, CREATE_LIMIT_SETUP), 0);
    int barracks = SpawnBuilding(0, DefsFindBuilding("B_H_BARRACKS"), 20, 20);
    ASSERT_GT(barracks, 0);
    int d = gBuildings[0][barracks].subSlot;
    ASSERT_GE(d, 1);
    ASSERT_EQ(gDockSlots[0][d].building, barracks);
    EXPECT_EQ(gRegionMap[MapIndex(20, 20)].region, 0);   // the footprint left the graph
    SessionRunnerSteps(3);
    ASSERT_EQ(SavePlanetState(gCurrentPlanet), 1) << gSaveError;
    uint64_t saved = OrdersDigest();
    SessionRunnerSteps(5);
    RegionGraphFree();
    ASSERT_EQ(LoadPlanetState(gCurrentPlanet), 1) << gSaveError;
    EXPECT_EQ(OrdersDigest(), saved);
    EXPECT_GT(gRegionCount, 0);

    // A dock listing a free unit slot, written into the file: refused whole, the world stays.
    gDockSlots[0][d].unitCount = 1;
    gDockSlots[0][d].units[0] = 77;
    ASSERT_EQ(SavePlanetState(gCurrentPlanet), 1) << gSaveError;
    gDockSlots[0][d].unitCount = 0;
    gDockSlots[0][d].units[0] = 0;
    uint64_t before = OrdersDigest();
    EXPECT_EQ(LoadPlanetState(gCurrentPlanet), 0);
    EXPECT_NE(strstr(gSaveError, "docks"), nullptr) << gSaveError;
    EXPECT_EQ(OrdersDigest(), before);
}

}  // namespace
