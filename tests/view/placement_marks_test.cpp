// The placement markers and the placing agree: a site the markers show free is taken, and one
// they show blocked is refused, over a building's other cells and unexplored ground too.
#include <gtest/gtest.h>

#include <cstring>

#include "defs/buildings.h"
#include "objects/economy.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/fog.h"
#include "world/map.h"
#include "world/session.h"

namespace {

enum { BT_SITE = 62 };

TEST(PlacementMarks, ShowBlockedExactlyWhereThePlacingRefuses) {
    TablesClear();
    MapClearAll();
    MapSetSize(64, 64);
    gLocalSide = 0;
    BuildingType saved = gBuildingTypes[BT_SITE];
    BuildingType& t = gBuildingTypes[BT_SITE];
    memset(&t, 0, sizeof t);
    t.typeClass = 3;
    t.footprint[0][0] = t.footprint[0][1] = t.footprint[1][0] = t.footprint[1][1] = 1;
    for (int x = 0; x < 64; x++)
        for (int y = 0; y < 64; y++) {
            gPassability[MapIndex(x, y)] = 1;
            SightEverSeen(x, y) = x < 40 ? 0xFF : 0;   // the east is unexplored
        }
    MapCellAt(10, 10).occupantKind = 0x41;        // another building's cell, not its anchor
    MapCellAt(20, 20).occupantKind = 0x80;        // a unit
    MapCellAt(20, 20).occupant = 3;
    gPassability[MapIndex(30, 30)] = 0;           // rock
    struct { int x, y, blocked; } cases[] = {
        {5, 5, 0},   {9, 9, 1},   {10, 10, 1}, {19, 20, 1}, {29, 29, 1},
        {38, 5, 0},  {39, 5, 1},  {50, 5, 1},  {63, 63, 1},  // wraps into the unexplored east
    };
    for (auto c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(MarkBuildingPlacement(c.x, c.y, BT_SITE), c.blocked);
        EXPECT_EQ(FootprintIsFree(c.x, c.y, BT_SITE, gLocalSide), !c.blocked);
    }
    PlacementMarksClear();
    gBuildingTypes[BT_SITE] = saved;
    MapClearAll();
}

}  // namespace
