#include <gtest/gtest.h>

#include "create_fixture.h"
#include "objects/groundmove.h"
#include "world/rules.h"
#include "world/geom.h"
#include "tests/support/packed_value.h"

namespace {

// Sum of counters of a side over the map.
long SightSum(int side)
{
    long n = 0;
    for (int i = 0; i < 256 * 256; i++) n += gSightCounts[i * 8 + side];
    return n;
}

bool AllStanding(int side)
{
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gUnits[side][s].type && gUnits[side][s].state != 1) return false;
    return true;
}

TEST(GroundMove, GroupReachesFormationOneUnitPerCell)
{
    FxWorld(64, 64);
    int slots[6];
    for (int i = 0; i < 6; i++) {
        slots[i] = SpawnUnitNear(5 + i % 3, 5 + i / 3, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
        ASSERT_GT(slots[i], 0);
    }
    long sixCircles = SightSum(0);
    ASSERT_GT(sixCircles, 0);
    for (int i = 0; i < 6; i++) FxMove(0, slots[i], 30, 20, 7);
    for (int n = 0; n < 600 && !AllStanding(0); n++) {
        FxStep();
        ASSERT_TRUE(FxOnePerCell(0)) << "step " << n;
    }
    ASSERT_TRUE(AllStanding(0));
    for (int i = 0; i < 6; i++) {
        const Unit& u = gUnits[0][slots[i]];
        EXPECT_LE(MapDistance(u.cellX, u.cellY, 30, 20), 4) << i;
        EXPECT_EQ(Val(u.path), PATH_NONE);
        EXPECT_EQ(gPassability[MapIndex(u.cellX, u.cellY)], 0);
        EXPECT_EQ(Val(u.savedPassability), 1);
    }
    EXPECT_EQ(gPathSlotsFree[0], 100);
    // Every unit's circle moved with it: as many counts as at the start, none left behind.
    EXPECT_EQ(SightSum(0), sixCircles);
    // The fog opened along the way and closed behind; it counts to zero when the units go.
    EXPECT_TRUE(MapCellAt(15, 12).tile & MAP_TILE_EXPLORED);
    EXPECT_TRUE(MapCellAt(5, 5).tile & MAP_TILE_FOGGED);
    for (int i = 0; i < 6; i++) SightRemove(0, gUnits[0][slots[i]].cellX, gUnits[0][slots[i]].cellY, 3);
    EXPECT_EQ(SightSum(0), 0);
    EXPECT_EQ(gSightUnderflows, 0);
}

TEST(GroundMove, LongWayRoundAWallAndShortWayAcrossTheWrap)
{
    FxWorld(64, 64);
    for (int y = 0; y < 64; y++) {
        if (y < 60) gPassability[MapIndex(30, y)] = 0;
        gPassability[MapIndex(55, y)] = 0;  // closes the way round the x wrap
    }
    FxMapReady();
    int a = SpawnUnitNear(20, 30, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    int b = SpawnUnitNear(2, 50, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    FxMove(0, a, 40, 30, 0);
    FxMove(0, b, 61, 50, 0);
    int gapY = -1, bCells = 0, lastBx = 2;
    for (int n = 0; n < 2000 && !AllStanding(0); n++) {
        FxStep();
        const Unit& ua = gUnits[0][a];
        const Unit& ub = gUnits[0][b];
        if (ua.cellX == 30) gapY = ua.cellY;   // the row where it crossed the wall's column
        if (ub.cellX != lastBx) { bCells++; lastBx = ub.cellX; }
        ASSERT_TRUE(ub.cellX <= 2 || ub.cellX >= 61) << "went the long way across the map";
    }
    ASSERT_TRUE(AllStanding(0));
    EXPECT_EQ(Val(gUnits[0][a].cellX), 40);
    EXPECT_EQ(Val(gUnits[0][a].cellY), 30);
    EXPECT_GE(gapY, 60);  // it went round through the gap
    EXPECT_EQ(Val(gUnits[0][b].cellX), 61);
    EXPECT_EQ(bCells, 5);
}

TEST(GroundMove, ContentionForOneCellStaysOnePerCell)
{
    FxWorld(32, 32);
    int slots[8];
    for (int i = 0; i < 8; i++) slots[i] = SpawnUnitNear(4 + 2 * i, 4 + (i % 2) * 12, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    // Untagged: every unit wants the same cell; all but one must give up standing elsewhere.
    for (int i = 0; i < 8; i++) FxMove(0, slots[i], 12, 10, 0);
    for (int n = 0; n < 3000 && !AllStanding(0); n++) {
        FxStep();
        ASSERT_TRUE(FxOnePerCell(0)) << "step " << n;
    }
    EXPECT_TRUE(AllStanding(0));
    int onTarget = 0;
    for (int i = 0; i < 8; i++) onTarget += gUnits[0][slots[i]].cellX == 12 && gUnits[0][slots[i]].cellY == 10;
    EXPECT_EQ(onTarget, 1);
    EXPECT_EQ(gPathSlotsFree[0], 100);
}

TEST(GroundMove, SpawnUnitNearWrapsAlongTheRow)
{
    FxWorld(32, 32);
    int a = SpawnUnitNear(31, 3, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    int b = SpawnUnitNear(31, 3, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    ASSERT_GT(b, 0);
    EXPECT_EQ(Val(gUnits[0][a].cellX), 31);
    EXPECT_EQ(Val(gUnits[0][b].cellX), 0);
    EXPECT_EQ(Val(gUnits[0][b].cellY), 3);
    for (int y = 0; y < 32; y++) gPassability[MapIndex(5, y)] = 1;
    for (int x = 0; x < 32; x++) gPassability[MapIndex(x, 7)] = 0;
    EXPECT_EQ(SpawnUnitNear(3, 7, FX_GROUND, 0, CREATE_LIMIT_ORDERS), 0);  // a blocked row
    EXPECT_EQ(UnitHeaderSlots(0), 2);
}


TEST(GroundMove, AttackWalksUntilTheTargetIsInReach)
{
    FxWorld(32, 32);
    std::memset(&gWeaponDefs[4], 0, sizeof gWeaponDefs[4]);
    gWeaponDefs[4].targetMask = 1;
    for (int s = 0; s < DEF_SIDES; s++) gWeaponDefs[4].rangeMax[s] = 2;
    int a = SpawnUnitNear(3, 10, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    int b = SpawnUnitNear(14, 12, FX_GROUND, 1, CREATE_LIMIT_ORDERS);
    Unit& u = gUnits[0][a];
    u.weaponChoice = WEAPON_CHOICE_ANY;
    u.weapons[0].weaponDef = 4;
    u.weapons[0].active = 1;
    u.order = 26;
    u.state = 10;
    u.targetOwner = 1 | OWNER_UNIT;
    u.targetSlot = (uint16_t)b;
    for (int n = 0; n < 500 && u.state != 26; n++) FxStep();
    EXPECT_EQ(Val(u.state), 26);
    EXPECT_EQ(Val(u.order), 1);
    EXPECT_LE(MapDistance(u.cellX, u.cellY, 14, 12), 2);
    EXPECT_GE(MapDistance(u.cellX, u.cellY, 14, 12), 1);
    // A dead target is dropped on the way.
    FxWorld(32, 32);
    a = SpawnUnitNear(3, 10, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    b = SpawnUnitNear(20, 10, FX_GROUND, 1, CREATE_LIMIT_ORDERS);
    Unit& v = gUnits[0][a];
    v.order = 26;
    v.state = 10;
    v.targetOwner = 1 | OWNER_UNIT;
    v.targetSlot = (uint16_t)b;
    for (int n = 0; n < 20; n++) FxStep();
    gUnits[1][b].hitPoints = 0.0;
    for (int n = 0; n < 200 && v.state != 1; n++) FxStep();
    EXPECT_EQ(Val(v.state), 1);
    EXPECT_EQ(Val(v.targetOwner), 0);
}

}  // namespace

namespace {

// Rows of the movement rules that the first wave had the other way round.
TEST(GroundMove, StepToCellAndOwnCellRules)
{
    struct Case { const char* what; double budget; bool blocked; int wantState; };
    const Case cases[] = {
        {"free neighbour with 3.5 s left steps", 3.5, false, 15},
        {"free neighbour with 1 s left steps", 1.0, false, 15},
        {"blocked neighbour with 2 s left waits", 2.0, true, 54},
        {"blocked neighbour with 3.5 s left gives up", 3.5, true, 1},
    };
    for (const Case& c : cases) {
        FxWorld(32, 32);
        int a = SpawnUnitNear(10, 10, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
        if (c.blocked) SpawnUnitNear(11, 10, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
        Unit& u = gUnits[0][a];
        u.state = 54;
        u.targetCellX = 11;
        u.targetCellY = 10;
        gTickSide = 0;
        gTickSlot = (uint16_t)a;
        gTickUnit = &u;
        gStepBudget = c.budget;
        UnitStateStepToCell();
        EXPECT_EQ(Val(u.state), c.wantState) << c.what;
        gTickUnit = nullptr;
    }
    // Ordered to its own cell: no shortcut; it retries every 2 s and stands after more than 3.
    FxWorld(32, 32);
    int a = SpawnUnitNear(10, 10, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    FxMove(0, a, 10, 10, 0);
    FxStep();
    EXPECT_EQ(Val(gUnits[0][a].state), 10);
    for (int n = 0; n < 200 && gUnits[0][a].state != 1; n++) FxStep();
    EXPECT_EQ(Val(gUnits[0][a].state), 1);
    EXPECT_GE(gGameTime, 6.0);   // tries at 0, 2, 4 and 6 s
    EXPECT_EQ(Val(gUnits[0][a].blockedCount), 4);   // not reset after the give-up
}

}  // namespace

namespace {

TEST(GroundMove, WeaponFacingTurnsAStepWithTheBody)
{
    FxWorld(32, 32);
    gUnitTypes[FX_GROUND].independent = 2;   // a turret that follows the body
    int a = SpawnUnitNear(10, 10, FX_GROUND, 0, CREATE_LIMIT_ORDERS);
    Unit& u = gUnits[0][a];
    PathSlotTake(0, a);
    gPathStore[0][u.path].entries[0] = {7, 3};
    gPathStore[0][u.path].entries[1] = {0, 0};
    u.pathPos = 0;
    u.state = 15;
    u.order = 1;
    u.facing = 1;
    u.wantedFacing = 4;
    gTickSide = 0;
    gTickSlot = (uint16_t)a;
    gTickUnit = &u;
    gStepBudget = 0.011;   // one turn step
    UnitStateWalkGround();
    int moved = u.facing - 1;
    EXPECT_NE(moved, 0);
    EXPECT_EQ(Val(u.wantedFacing), 4 + moved);   // a step the same way, not onto the body
    gTickUnit = nullptr;
    gUnitTypes[FX_GROUND].independent = 0;
}

}  // namespace
