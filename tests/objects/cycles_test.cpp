// Animation layers of buildings: frames stepped by game time at the work rate, the part of a
// frame already shown kept, frozen layers, zero-length loops, door phases and a landing.
#include <gtest/gtest.h>

#include "objects/docking.h"
#include "tests/objects/bld_fixture.h"

namespace {

class Cycles : public ::testing::Test {
protected:
    void SetUp() override { BxWorld(); }
    int Seq(int n, double d, bool loop) { return AddAnimSequence(1, n, d, 1, 1, loop ? 1 : 0); }
};

TEST_F(Cycles, ALongStepRunsSeveralFramesAndKeepsThePartShown) {
    gBuildingTypes[BX_HOUSE].anims[1] = Seq(4, 1.0, true);
    gBuildingTypes[BX_HOUSE].spriteQuantity = 1;
    int h = BxPut(0, BX_HOUSE, 10, 10);
    Building& b = gBuildings[0][h];
    BuildingCycleStart(0, h, 0.0);
    int first = gBuildingTypes[BX_HOUSE].anims[1];
    gGameTime = 2.5;
    BxTick(0, h);
    EXPECT_EQ(b.cycleFrames[0], first + 2);
    EXPECT_DOUBLE_EQ(b.cycleTimers[0], 2.0) << "half of the third frame already shown";
    // At half rate the layer runs at half speed.
    b.progressFraction = 0.5;
    gBuildingTypes[BX_HOUSE].power = 0;
    gPowerBalance[0].ratio = 0.5;
    BuildingProgressUpdate(0, h);
    ASSERT_DOUBLE_EQ(b.progressFraction, 0.5);
    gGameTime = 4.5;
    BxTick(0, h);
    EXPECT_EQ(b.cycleFrames[0], first + 3);
    // Not operating: the layer freezes and does not catch up.
    b.flags = 1;
    gGameTime = 20.0;
    BxTick(0, h);
    EXPECT_EQ(b.cycleFrames[0], first + 3);
    EXPECT_DOUBLE_EQ(b.cycleTimers[0], 20.0);
}

TEST_F(Cycles, ALoopOfZeroLengthFramesHoldsTheLayer) {
    gBuildingTypes[BX_HOUSE].anims[1] = Seq(3, 0.0, true);
    gBuildingTypes[BX_HOUSE].spriteQuantity = 1;
    int h = BxPut(0, BX_HOUSE, 10, 10);
    BuildingCycleStart(0, h, 0.0);
    gGameTime = 1.0;
    BxTick(0, h);   // returns: the guard, not the frame count, ends the walk
    int first = gBuildingTypes[BX_HOUSE].anims[1];
    EXPECT_GE(gBuildings[0][h].cycleFrames[0], first);
    EXPECT_LT(gBuildings[0][h].cycleFrames[0], first + 3);
}

TEST_F(Cycles, DoorPhasesAndALanding) {
    // Class 27: door layer 1; closed anims[4], opening [5], open [2], closing [3].
    BuildingType& dock = BxType(BX_CAMP, 27, 2, 2);
    dock.defaultActivity = 119;
    for (int k = 1; k <= 8; k++) dock.anims[k] = Seq(2, 0.5, false);
    RegisterBuildingKindHandlers();
    int d = BxPut(0, BX_CAMP, 10, 10);
    Building& b = gBuildings[0][d];
    BuildingCycleStart(0, d, 0.0);
    EXPECT_EQ(b.animSet, 1);
    EXPECT_EQ(b.cycleFrames[1], dock.anims[4]);
    EXPECT_EQ(b.cycleFrames[2], -1) << "listed off";
    gGameTime = 3.0;
    BxTick(0, d);
    EXPECT_EQ(b.animSet, 1) << "nobody at the door: the closed loop again";
    EXPECT_GE(b.cycleFrames[1], dock.anims[4]);
    EXPECT_LE(b.cycleFrames[1], dock.anims[4] + 1);
    // A unit waits: the door opens at the end of the closed pass, stays open while it waits,
    // and a request gone while opening still finishes the opening, closing after one open pass.
    int d0 = b.subSlot;
    ASSERT_GT(d0, 0) << "a dock record";
    ASSERT_EQ(gDockSlots[0][d0].building, d);
    gDockSlots[0][d0].waitingCount = 1;
    b.cycleFrames[1] = dock.anims[4];
    b.cycleTimers[1] = gGameTime;
    gGameTime += 1.1;
    BxTick(0, d);
    EXPECT_EQ(b.animSet, 3) << "opening";
    gDockSlots[0][d0].waitingCount = 0;
    gGameTime += 1.0;
    BxTick(0, d);
    EXPECT_EQ(b.animSet, 2) << "the opening ends open";
    gGameTime += 1.0;
    BxTick(0, d);
    EXPECT_EQ(b.animSet, 4) << "closing after the open pass";
    gGameTime += 1.0;
    BxTick(0, d);
    EXPECT_EQ(b.animSet, 1);
    // Class 30 opens at the end of every closed pass: 1 -> 3 -> 2, and stays open.
    BuildingType& pad = BxType(BX_LAB, 30, 2, 2);
    pad.defaultActivity = 119;
    for (int k = 1; k <= 8; k++) pad.anims[k] = Seq(2, 0.5, false);
    RegisterBuildingKindHandlers();
    int p = BxPut(0, BX_LAB, 20, 10);
    BuildingCycleStart(0, p, 3.0);
    gBuildings[0][p].animSet = 1;
    gBuildings[0][p].cycleFrames[1] = pad.anims[3];
    gGameTime = 4.1;
    BxTick(0, p);
    EXPECT_EQ(gBuildings[0][p].animSet, 3) << "opening";
    gGameTime = 5.2;
    BxTick(0, p);
    EXPECT_EQ(gBuildings[0][p].animSet, 2) << "open";
    // A base's landing.
    BuildingType& base = gBuildingTypes[BX_BASE];
    base.anims[1] = Seq(2, 0.5, true);
    base.anims[4] = Seq(3, 0.5, false);
    base.spriteQuantity = 1;
    RegisterBuildingKindHandlers();
    int s = BxPut(0, BX_BASE, 30, 30);
    LandingCycleStart(0, s, gGameTime);
    gBuildings[0][s].activity = 133;
    gGameTime += 1.0;
    BxTick(0, s);
    EXPECT_EQ(gBuildings[0][s].animSet, 10) << "still landing";
    EXPECT_EQ(gBuildings[0][s].activity, 133);
    EXPECT_EQ(gBuildings[0][s].cycleFrames[0], base.anims[4] + 1) << "a frame ends only past its time";
    // The landing ends: the landed state starts the work cycle and the default code follows in
    // the same step (not the headquarters: the side has one already chosen elsewhere).
    gGameTime += 1.0;
    BxTick(0, s);
    EXPECT_EQ(gBuildings[0][s].animSet, 1);
    EXPECT_EQ(gBuildings[0][s].cycleFrames[0], base.anims[1]);
    EXPECT_EQ(gBuildings[0][s].activity, 140);
}

}  // namespace
