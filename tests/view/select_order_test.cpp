// Selection by click and box on the wrapping map, and the move orders of a right click.
#include "defs/units.h"
#include "engine/input.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"
#include <cstring>
#include <gtest/gtest.h>

namespace {

struct SelectOrderTest : ::testing::Test {
    void SetUp() override {
        MapClearAll();
        MapSetSize(64, 64);
        TablesClear();
        OrderQueuesClear();
        memset(gKeyState, 0, sizeof gKeyState);
        gGameType = GAME_CAMPAIGN;
        gLocalSide = 0;
        gHoverCount = 0;
        gSelectedBuilding = 0;
        memset(&gUnitTypes[3], 0, sizeof gUnitTypes[3]);
        gUnitTypes[3].typeClass = 11;
        gUnitTypes[3].moveCodeA = 15;
        gUnitTypes[3].moveCodeB = 10;
        memset(&gUnitTypes[4], 0, sizeof gUnitTypes[4]);
        gUnitTypes[4].typeClass = 23;   // a carrier: never taken by the mouse, never ordered
    }
    // A ground unit of `side` standing in cell (x, y).
    void Place(int side, int slot, int x, int y, int type = 3) {
        Unit& u = gUnits[side][slot];
        u.type = uint16_t(type);
        u.hitPoints = 10;
        u.cellX = uint8_t(x);
        u.cellY = uint8_t(y);
        u.step = 31;
        MapCell& c = MapCellAt(x, y);
        c.occupant = uint16_t(slot);
        c.occupantKind = uint8_t(0x80 | side);
    }
    void Drag(int x1, int y1, int x2, int y2) {
        gViewMouseState.pressX = x1;
        gViewMouseState.pressY = y1;
        gViewMouseState.x = x2;
        gViewMouseState.y = y2;
    }
    bool Selected(int slot) { return SelectionContains(slot, gControlGroups[0].count, 0); }
};

}  // namespace

TEST_F(SelectOrderTest, BoxAcrossTheMapEdgeTakesOwnUnitsOnBothSides) {
    Place(0, 3, 63, 10);
    Place(0, 4, 0, 11);
    Place(0, 5, 30, 10);    // outside: the box goes the short way round
    Place(1, 6, 63, 11);    // another side's
    Drag(63 * 32 + 10, 10 * 32 + 5, 0 * 32 + 20, 11 * 32 + 20);
    EXPECT_EQ(SelectClickOrBox(), 1);
    EXPECT_EQ(gControlGroups[0].count, 2);
    EXPECT_TRUE(Selected(3));
    EXPECT_TRUE(Selected(4));
    EXPECT_FALSE(Selected(5));
    // Membership reaches the unit's flag word through an order, alike on every peer.
    int flagOrders = 0;
    for (int i = 0; i < gOrderCount; i++) flagOrders += gOrderQueue[i].codeA == 52;
    EXPECT_EQ(flagOrders, 2);
    // A plain click on open ground clears the selection again.
    Drag(40 * 32, 40 * 32, 40 * 32, 40 * 32);
    EXPECT_EQ(SelectClickOrBox(), 0);
    EXPECT_EQ(gControlGroups[0].count, 0);
}

TEST_F(SelectOrderTest, ClickTakesTheOwnUnitInTheCellAndLeavesCarriers) {
    Place(0, 3, 5, 5);
    Place(0, 7, 8, 8, 4);
    Drag(5 * 32 + 3, 5 * 32 + 3, 5 * 32 + 3, 5 * 32 + 3);
    EXPECT_EQ(SelectClickOrBox(), 1);
    EXPECT_TRUE(Selected(3));
    gHoverList[0] = {uint16_t(0x80), 7};
    gHoverCount = 1;
    Drag(8 * 32 + 3, 8 * 32 + 3, 8 * 32 + 3, 8 * 32 + 3);
    EXPECT_EQ(SelectClickOrBox(), 0);
    EXPECT_EQ(gControlGroups[0].count, 0);
}

TEST_F(SelectOrderTest, MoveGivesOneOrderPerUnitWithOneSharedTag) {
    for (int s = 3; s <= 5; s++) Place(0, s, 10 + s, 10);
    Place(0, 6, 20, 20, 4);
    for (int s = 3; s <= 6; s++) {
        gControlGroups[0].members[gControlGroups[0].count++] = uint16_t(s);
    }
    gGroupTagCounter[0] = 255;
    OrderQueuesClear();
    EXPECT_EQ(OrderMove(40, 41, 0x8000), 3);
    ASSERT_EQ(gOrderCount, 3);
    for (int i = 0; i < 3; i++) {
        const OrderRecord& o = gOrderQueue[i];
        EXPECT_EQ(o.target, 3 + i);
        EXPECT_EQ(o.owner, 0x80);
        EXPECT_EQ(o.codeA, 15);
        EXPECT_EQ(o.params[0], 40);
        EXPECT_EQ(o.params[1], 41);
        EXPECT_EQ(o.params[12], 0x8000 | 255);
    }
    // The counter moves on once, from 255 to 1, never to 0.
    EXPECT_EQ(gGroupTagCounter[0], 1);
    // Ctrl: no tag, every unit on its own.
    OrderQueuesClear();
    EXPECT_EQ(OrderMove(40, 41, 0), 3);
    EXPECT_EQ(gOrderQueue[0].params[12], 0);
    EXPECT_EQ(gGroupTagCounter[0], 1);
}
