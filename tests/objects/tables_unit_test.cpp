// Unit and building tables: stored layout, weapon reach, category counts, control groups and
// pixel positions.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "defs/defs.h"
#include "objects/tables.h"
#include "world/exec.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/orders.h"
#include "world/session.h"
#include "tests/support/packed_value.h"

namespace {

// The offsets are a sample: a field inserted or resized shifts all that follow, so a later entry
// fails even when the changed field is not listed. An offset such as 55 holds only while the
// record stays packed.
TEST(TablesLayout, StoredFieldsSitWhereTheFilesExpectThem) {
    struct Off { size_t got, want; const char* name; };
    const Off offs[] = {
        {offsetof(Unit, stepTime), 8, "stepTime"},
        {offsetof(Unit, score), 40, "score"},
        {offsetof(Unit, weapons), 55, "weapons"},
        {offsetof(Unit, cellX), 132, "cellX"},
        {offsetof(Unit, targetSlot), 138, "targetSlot"},
        {offsetof(Unit, step), 162, "step"},
        {offsetof(Unit, terrainFactor), 174, "terrainFactor"},
        {offsetof(Unit, orderTag), 198, "orderTag"},
        {offsetof(Unit, flags), 216, "flags"},
        {offsetof(Unit, aiState), 232, "aiState"},
        {offsetof(Building, stepTime), 5, "b.stepTime"},
        {offsetof(Building, cycleTimers), 51, "cycleTimers"},
        {offsetof(Building, cellX), 195, "b.cellX"},
        {offsetof(Building, damageTimes), 219, "damageTimes"},
        {offsetof(Building, aiIncomingFire), 271, "aiIncomingFire"},
    };
    for (const Off& o : offs) EXPECT_EQ(Val(o.got), Val(o.want)) << o.name;
    EXPECT_EQ(sizeof(Unit), 233u);
    EXPECT_EQ(sizeof(Building), 273u);
    EXPECT_EQ(sizeof(PlayerRecord), 1856u);
    // The slot fills the low 12 bits and the side sits above them: 5 * 4096 + 42 = 0x502A.
    EXPECT_EQ(ObjectId(5, 42), 0x502A);
}

class Tables : public ::testing::Test {
protected:
    // The 64-cell size sets where distances wrap. Both weapons are zeroed before side 2 gets its
    // ranges, so for that side weapon 3 reaches 2 to 5 cells and weapon 4 reaches 0 to 9.
    void SetUp() override {
        TablesClear();
        OrderQueuesClear();
        MapSetSize(64, 64);
        MoveTablesInit();
        gLocalSide = 0;
        gGameType = GAME_CAMPAIGN;
        for (int s = 0; s < 8; s++) gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE;
        memset(&gWeaponDefs[3], 0, sizeof(WeaponDef));
        gWeaponDefs[3].targetMask = 1;                  // ground only
        gWeaponDefs[3].rangeMin[2] = 2;
        gWeaponDefs[3].rangeMax[2] = 5;
        memset(&gWeaponDefs[4], 0, sizeof(WeaponDef));
        gWeaponDefs[4].targetMask = 2;                  // air only
        gWeaponDefs[4].rangeMax[2] = 9;
    }
};

TEST_F(Tables, WeaponReachByChoiceActiveBitsAndSideRanges) {
    Unit& u = gUnits[2][1];
    u.type = 1;
    u.cellX = 10; u.cellY = 10;
    u.weapons[0] = {3, 0, 1, 0.0, 5, 1};   // ground weapon, not active
    // The second value is the active flag, so only the air weapon can be picked under
    // WEAPON_CHOICE_ANY.
    u.weapons[1] = {4, 1, 1, 0.0, 5, 1};
    u.weaponChoice = WEAPON_CHOICE_ANY;
    EXPECT_EQ(UnitWeaponCanReach(2, 1, 13, 10, 1), 0);   // the only ground weapon is inactive
    // The last argument is matched with targetMask; the distance of 3 lies within the air weapon's
    // 0 to 9.
    EXPECT_EQ(UnitWeaponCanReach(2, 1, 13, 10, 2), 1);
    u.weaponChoice = 0;                                   // a fixed slot ignores active
    EXPECT_EQ(UnitWeaponCanReach(2, 1, 13, 10, 1), 1);
    EXPECT_EQ(UnitWeaponCanReach(2, 1, 11, 10, 1), 0);   // below the minimum
    EXPECT_EQ(UnitWeaponCanReach(2, 1, 10 + 6, 10, 1), 0);
    EXPECT_EQ(UnitWeaponCanReach(2, 1, 60, 10, 1), 0);   // 14 cells the short way round
    u.cellX = 1;
    EXPECT_EQ(UnitWeaponCanReach(2, 1, 62, 10, 1), 1);   // 3 cells across the edge
    u.cellX = 10;
    u.weaponChoice = WEAPON_CHOICE_NONE;
    EXPECT_EQ(UnitWeaponCanReach(2, 1, 13, 10, 1), 0);
    u.weaponChoice = 0;
    u.targetCellX = 40; u.targetCellY = 40;
    // Measured from the target cell, 40 to 43 is 3 cells; from the unit's own cell at (10, 10) it
    // would be far out of range.
    EXPECT_EQ(UnitWeaponCanReachFromNext(2, 1, 43, 40, 1), 1);
    // Columns 0 and 63 are neighbours across the edge: a distance of 1 falls short of a minimum of
    // 2 but meets a minimum of 0.
    EXPECT_TRUE(IsOutsideRange(2, 5, 0, 0, 63, 0));
    EXPECT_FALSE(IsOutsideRange(0, 5, 0, 0, 63, 0));
}

TEST_F(Tables, CategoryCountsFollowTheUnitClass) {
    struct Case { int cls, squad, cat, delta; };
    // Class 3 counts its soldiers, so a squad of 5 adds 5, while the other counted classes add one
    // per unit. Category -1 marks classes that must leave all four counters alone.
    const Case cases[] = {{11, 0, 0, 1}, {3, 5, 1, 5}, {17, 0, 2, 1}, {16, 0, 3, 1}, {19, 0, -1, 0}, {23, 0, -1, 0}};
    for (const Case& c : cases) {
        memset(gPlayerLimits, 0, sizeof gPlayerLimits);
        gUnitTypes[20].typeClass = c.cls;
        gUnitTypes[20].squadSize = c.squad;
        PlayerUnitCountAdd(4, 20);
        // Summing the four counters catches a unit counted in a wrong category or in two at once.
        int sum = 0;
        for (int k = 0; k < 4; k++) sum += gPlayerLimits[4].used[k];
        EXPECT_EQ(sum, Val(c.delta)) << c.cls;
        if (c.cat >= 0) EXPECT_EQ(Val(gPlayerLimits[4].used[c.cat]), Val(c.delta)) << c.cls;
        PlayerUnitCountSub(4, 20);
        EXPECT_EQ(Val(gPlayerLimits[4].used[c.cat < 0 ? 0 : c.cat]), 0);
    }
}

TEST_F(Tables, AssignSelectionLeavesAUnitInTheNewGroupOnly) {
    for (int s : {2, 3, 4}) { gUnits[0][s].type = 1; gUnits[0][s].hitPoints = 5; }
    UnitHeaderLive(0) = 3;
    // Unit 3 is in group 2 already; the selection is {3, 4}.
    gControlGroups[2].count = 1; gControlGroups[2].members[0] = 3;
    // Membership is kept in the group's list, the unit's group and a flag bit numbered after the
    // group, so all three are set to agree.
    gUnits[0][3].group = 2; gUnits[0][3].flags = 1 << 2;
    gControlGroups[0].count = 2; gControlGroups[0].members[0] = 3; gControlGroups[0].members[1] = 4;
    gControlGroups[9].count = 0;
    AssignSelectionToGroup(5);
    OrderQueueExecute();          // the flag bits change only through orders 52 and 53
    EXPECT_EQ(Val(gControlGroups[2].count), 0);
    EXPECT_EQ(Val(gControlGroups[5].count), 2);
    EXPECT_EQ(Val(gUnits[0][3].group), 5);
    // Equality with the single bit also proves that bit 2 was cleared, not just that bit 5 was
    // added.
    EXPECT_EQ(Val(gUnits[0][3].flags), 1 << 5);
    EXPECT_EQ(Val(gUnits[0][4].flags), 1 << 5);
    // Three live units less the two in group 5 leave unit 2.
    EXPECT_EQ(UngroupedUnitCount(0), 1);
    gControlGroups[9].count = 7;  // never filled; not subtracted either
    EXPECT_EQ(UngroupedUnitCount(0), 1);
    EXPECT_EQ(NextLiveUnit(2), 3);
    EXPECT_EQ(NthUngroupedUnit(1), 2);
}

TEST_F(Tables, PixelPositionWrapsAcrossTheRightEdge) {
    gUnitTypes[1].typeClass = 3;
    Unit& u = gUnits[1][1];
    u.type = 1;
    u.cellX = 0; u.cellY = 5;
    u.facing = 19;                // moving to +x, just across the edge
    int x, y;
    u.step = 20;
    UnitPixelPosition(1, 1, &x, &y);
    // The unit already belongs to the cell it is entering, and the step counts up to 31 at its
    // centre: 16 - (31 - 20) = 5.
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 5 * 32 + 16);
    u.step = 0;
    UnitPixelPosition(1, 1, &x, &y);
    // Here 16 - 31 = -15, which wraps by the map width of 2048 pixels to 2033.
    EXPECT_EQ(x, 64 * 32 - 15);
    u.step = UNIT_STEP_REST;
    UnitPixelPosition(1, 1, &x, &y);
    EXPECT_EQ(x, 16);
    gUnitTypes[1].typeClass = 16; // flying: the step table point, wrapped too
    u.cellX = 63; u.stepRow = 0; u.step = 31;
    UnitPixelPosition(1, 1, &x, &y);
    EXPECT_GE(x, 0);
    EXPECT_LT(x, 64 * 32);
}

}  // namespace
