/*
 * Checks the orders that unit and placement commands produce. A command tests the state of the
 * unit or building type, picks the codes, and puts a record into the order queue, or returns 0 and
 * leaves the queue as it was. In a network game the usual forms send proposals instead, while the
 * Direct form tested here still queues at once. The tests read the newest record after each call
 * and compare its owner, codes and parameters; nothing is executed.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "defs/buildings.h"
#include "defs/units.h"
#include "objects/buildings.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"

namespace {

// Places one armed unit in slot 5 of side 0 and one in slot 5 of side 1. Their distance is 2 + 1 =
// 3, within the weapon range of 4, so an attack needs no move until a test pulls them apart.
void IssueWorld()
{
    MapClearAll();
    MapSetSize(256, 256);
    TablesClear();
    OrderQueuesClear();
    gGameType = GAME_CAMPAIGN;
    std::memset(&gUnitTypes[3], 0, sizeof gUnitTypes[3]);
    gUnitTypes[3].typeClass = 3;
    // These two codes and the default code come back in the orders: a move carries 15 and 10, an
    // attack within range carries 1 as codeA.
    gUnitTypes[3].moveCodeA = 15;
    gUnitTypes[3].moveCodeB = 10;
    gUnitTypes[3].defaultCode = 1;
    std::memset(&gWeaponDefs[2], 0, sizeof gWeaponDefs[2]);
    gWeaponDefs[2].targetMask = 3;
    for (int s = 0; s < DEF_SIDES; s++) gWeaponDefs[2].rangeMax[s] = 4;
    for (int k = 1; k <= 2; k++) {
        Unit& u = gUnits[k - 1][5];
        u.type = 3;
        u.state = 1;
        u.weaponChoice = WEAPON_CHOICE_ANY;
        u.weapons[0].weaponDef = 2;
        u.weapons[0].active = 1;
        u.path = 255;
    }
    gUnits[0][5].cellX = 10; gUnits[0][5].cellY = 10;
    gUnits[1][5].cellX = 12; gUnits[1][5].cellY = 11;
}

// The newest order, or an earlier one for a larger back. At least that many orders must be queued,
// or the index falls below 0. Call it again after each command, because a kept reference stays on
// the older record.
const OrderRecord& Last(int back = 1) { return gOrderQueue[gOrderCount - back]; }

TEST(IssueUnit, MoveCarriesTypeCodesCellAndTag)
{
    IssueWorld();
    ASSERT_EQ(UnitCmdMove(0, 5, 300, 40, 9), 1);  // x is wrapped into the map
    const OrderRecord& o = Last();
    EXPECT_EQ(o.target, 5);
    EXPECT_EQ(o.owner, 0x80);
    EXPECT_EQ(o.codeA, 15);
    EXPECT_EQ(o.codeB, 10);
    // 300 & 255 = 44, the column on a map 256 wide.
    EXPECT_EQ(o.params[0], 300 & 255);
    EXPECT_EQ(o.params[1], 40);
    EXPECT_EQ(o.params[12], 9);
    // A parameter that the command does not set reads -1. The ungrouped move below shows its
    // missing tag the same way.
    EXPECT_EQ(o.params[2], -1);
    UnitCmdMoveUngrouped(0, 5, 1, 2);
    EXPECT_EQ(Last().params[12], -1);
    UnitCmdPatrol(0, 5, 1, 2, 3);
    EXPECT_EQ(Last().codeA, 16);
    // Nothing for a free slot or a side out of range.
    int n = gOrderCount;
    EXPECT_EQ(UnitCmdMove(0, 6, 1, 1, 0), 0);
    EXPECT_EQ(UnitCmdMove(9, 5, 1, 1, 0), 0);
    // The unit stands at (10, 10), so (13, 10) is three columns away.
    EXPECT_EQ(UnitCmdStepToDirect(0, 5, 13, 10), 0);  // not a neighbour
    EXPECT_EQ(gOrderCount, n);
    // The offsets are added to the unit's cell: 10 - 1 = 9 and 10 + 1 = 11. The step keeps the
    // move's codeA but has its own codeB.
    UnitCmdStepBy(0, 5, -1, 1);
    EXPECT_EQ(Last().codeA, 15);
    EXPECT_EQ(Last().codeB, 54);
    EXPECT_EQ(Last().params[0], 9);
    EXPECT_EQ(Last().params[1], 11);
}

TEST(IssueUnit, AttackInRangeAtOnceElseMoveWithNote)
{
    IssueWorld();
    UnitCmdAttack(0, 5, 1, 5, -1);
    EXPECT_EQ(gOrderCount, 1);
    EXPECT_EQ(Last().codeA, 1);
    EXPECT_EQ(Last().codeB, 26);
    // The target is given as its side with the unit bit 0x80, and its slot follows in params[6].
    EXPECT_EQ(Last().params[5], 1 | 0x80);
    EXPECT_EQ(Last().params[6], 5);
    // Out of range in a network game: the move and the side-level note for every peer.
    OrderQueuesClear();
    // The distance is now 30 + 1 = 31, far over the range of 4.
    gUnits[1][5].cellX = 40;
    gGameType = GAME_NET;
    gPlayers[0].flags = PLAYER_PRESENT | PLAYER_HUMAN;
    UnitCmdAttackReturn(0, 5, 1, 5, -1);
    ASSERT_EQ(gProposalCount, 2);
    EXPECT_EQ(gOrderCount, 0);
    // Proposals carry every word as a byte pair.
    const OrderRecord& a = gOrderProposals[0];
    const OrderRecord& b = gOrderProposals[1];
    EXPECT_EQ(a.codeA & 0xFF, 27);
    EXPECT_EQ(a.codeB & 0xFF, 10);
    // The second proposal is the note. Its owner is the bare side 0, without the unit bit, and its
    // target is the attacking unit's slot.
    EXPECT_EQ(b.codeA & 0xFF, 251);
    EXPECT_EQ(b.owner & 0xFF, 0);
    EXPECT_EQ(b.target & 0xFF, 5);
    // The direct form never adds the note order.
    OrderQueuesClear();
    // The target is still out of range and the game is still a network game, yet one order is
    // queued and no proposal is made.
    UnitCmdAttackDirect(0, 5, 1, 5, -1);
    EXPECT_EQ(gOrderCount, 1);
    EXPECT_EQ(gProposalCount, 0);
}

TEST(IssueUnit, DockLeaveSquadSplitAndTags)
{
    IssueWorld();
    // The unit's state picks the code pair: 31 gives 1 and 32, 34 gives 31 and 35, and 15 gives no
    // order.
    gUnits[0][5].state = 31;
    UnitCmdLeaveDock(0, 5, -1, 0, 255, 10);
    EXPECT_EQ(Last().codeA, 1);
    EXPECT_EQ(Last().codeB, 32);
    EXPECT_EQ(Last().params[0], 1);
    EXPECT_EQ(Last().params[1], 12);
    gUnits[0][5].state = 34;
    UnitCmdLeaveDockDirect(0, 5, 3, 3, 0, 0);
    EXPECT_EQ(Last().codeA, 31);
    EXPECT_EQ(Last().codeB, 35);
    int n = gOrderCount;
    gUnits[0][5].state = 15;
    EXPECT_EQ(UnitCmdLeaveDock(0, 5, 3, 3, 0, 0), 0);
    EXPECT_EQ(UnitCmdSplitSquad(0, 5), 0);  // squad size 0
    EXPECT_EQ(gOrderCount, n);

    // The stored tag is handed out first and advanced afterwards, so 255 is still used once.
    gGroupTagCounter[2] = 255;
    EXPECT_EQ(GroupTagNext(2), 255);
    EXPECT_EQ(GroupTagNext(2), 1);  // 0 is skipped

    PlayerCmdCreateUnitDirect(4, 5, 3, 2);
    EXPECT_EQ(Last().owner, 2);
    EXPECT_EQ(Last().codeA, 235);
    EXPECT_EQ(Last().params[4], 4);
    EXPECT_EQ(Last().params[5], 5);
    EXPECT_EQ(Last().params[1], 3);
    // The count is taken again because the unit creation above added an order.
    n = gOrderCount;
    EXPECT_EQ(PlayerCmdCreateUnit(4, 5, 100, 2), 0);  // type out of range
    EXPECT_EQ(PlayerCmdCreateBuilding(4, 5, 0, 2), 0);
    EXPECT_EQ(gOrderCount, n);
}


TEST(IssueUnit, BuildingPlacementOrder)
{
    IssueWorld();
    std::memset(&gBuildingTypes[6], 0, sizeof gBuildingTypes[6]);
    gBuildingTypes[6].typeClass = 19;
    EXPECT_EQ(BuildingCmdPlace(3, 4, 6, 100, 1), 0);
    EXPECT_EQ(gOrderCount, 0);
    gBuildingTypes[6].typeClass = 3;
    // Slot 1 is taken, so the placement returns 2, the first free slot. The result is thus the new
    // building's slot, with 0 for a refusal.
    gBuildings[1][1].type = 2;
    EXPECT_EQ(BuildingCmdPlaceDirect(3, 4, 6, 100, 1), 2);
    EXPECT_EQ(Last().owner, 1 | 0x40);
    EXPECT_EQ(Last().codeA, 234);
    EXPECT_EQ(Last().params[0], 6);
    EXPECT_EQ(Last().params[1], 100);
    EXPECT_EQ(Last().params[4], 3);
}


// Classes with a record of their own (training, mine, tower, lab) are placed while a record is
// free and refused once all are taken; docks go without one; classes never placed stay refused.
TEST(IssueUnit, PlacementNeedsAFreeSubRecord)
{
    // The fill functions occupy the records from 1 up and leave record 0 alone, so record 0 must
    // not count as free. A null fill means that the records stay as IssueWorld left them.
    struct Case { int cls; int expectSlot; void (*fill)(int side); } cases[] = {
        {1,  2, nullptr},
        {21, 0, [](int s) { for (int r = 1; r < TRAINING_RECORDS; r++) gTrainingSlots[s][r].building = 9; }},
        {22, 2, nullptr},
        {2,  0, [](int s) { for (int r = 1; r < MINE_RECORDS; r++) gMineSlots[s][r].building = 9; }},
        {25, 2, nullptr},
        {5,  0, [](int s) { for (int r = 1; r < TOWER_SLOTS; r++) gTowerSlots[s][r].building = 9; }},
        {31, 2, nullptr},
        {11, 0, [](int s) { for (int r = 1; r < LAB_RECORDS; r++) gLabSlots[s][r].building = 9; }},
        {8,  2, nullptr},
        {27, 2, nullptr},
        {17, 0, nullptr},
        {40, 0, nullptr},
    };
    for (const Case& c : cases) {
        IssueWorld();
        std::memset(&gBuildingTypes[6], 0, sizeof gBuildingTypes[6]);
        gBuildingTypes[6].typeClass = uint8_t(c.cls);
        gBuildings[1][1].type = 2;
        // The records are filled for side 1, the side that places the building.
        if (c.fill) c.fill(1);
        EXPECT_EQ(BuildingCmdPlaceDirect(3, 4, 6, 100, 1), c.expectSlot) << "class " << c.cls;
        // A refused placement must leave no order behind, and an accepted one exactly one.
        EXPECT_EQ(gOrderCount, c.expectSlot ? 1 : 0) << "class " << c.cls;
    }
}

}  // namespace
