// Planet ambient sounds: the built-in sets, the pass over due events, distance volumes.
#include <gtest/gtest.h>

#include <vector>

#include "engine/fast.h"
#include "engine/sound.h"
#include "view/sounds.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "world/map.h"

namespace {

// Checks the ambient sound tables through their globals: the first three tests rebuild them with
// InitPlanetSoundEvents, because tests here add events and move timers. An event waits for its
// nextTime, then a pass draws against its chance and pushes nextTime on by afterPlay or afterMiss.
// The last test leaves the tables alone and sets the map and view globals that the volume
// functions read.
TEST(Ambient, BuiltInSets) {
    InitPlanetSoundEvents();
    for (int p : {0, 26, 27, 28, 29, 30, 31}) EXPECT_EQ(gPlanetSoundCount[p], 0) << p;
    for (int p = 0; p < AMB_PLANETS; p++) EXPECT_LE(gPlanetSoundCount[p], 15) << p;
    // Planet 3 in table order: 161, 146..151, 144, 142, 132, 136, 127, 128, 129, 152.
    const int want3[] = {161, 146, 147, 148, 149, 150, 151, 144, 142, 132, 136, 127, 128, 129, 152};
    ASSERT_EQ(gPlanetSoundCount[3], 15);
    for (int i = 0; i < 15; i++) EXPECT_EQ(gPlanetSoundEvents[3][i].effect, want3[i]) << i;
    const PlanetSoundEvent& e = gPlanetSoundEvents[3][1];
    EXPECT_EQ(e.volume, 140);
    EXPECT_DOUBLE_EQ(e.afterPlay, 11.0);
    EXPECT_DOUBLE_EQ(e.afterMiss, 60.0);
    EXPECT_EQ(e.chance, 10);
    // Copied while planet 3 still holds 15 events, so slot 31 has that count whatever is added to
    // planet 3 below.
    CopyPlanetSoundEvents(3);
    EXPECT_EQ(gPlanetSoundCount[31], 15);
    EXPECT_EQ(gPlanetSoundEvents[31][14].effect, 152);
    // Fills the free places: i runs from 15 to 19, so five adds succeed before the table is full.
    for (int i = gPlanetSoundCount[3]; i < AMB_EVENTS; i++) EXPECT_EQ(AddPlanetSoundEvent(3, 1, 1, 1, 1, 1), 1);
    EXPECT_EQ(AddPlanetSoundEvent(3, 1, 1, 1, 1, 1), 0);   // the 21st
    EXPECT_EQ(AddPlanetSoundEvent(32, 1, 1, 1, 1, 1), 0);
    EXPECT_EQ(AddPlanetSoundEvent(-1, 1, 1, 1, 1, 1), 0);
}

TEST(Ambient, PassPlaysAtMostOneDueEvent) {
    InitPlanetSoundEvents();
    gPlanetSoundCount[26] = 0;
    AddPlanetSoundEvent(26, 140, 100, 5.0, 30.0, 0);      // always misses
    AddPlanetSoundEvent(26, 141, 100, 7.0, 40.0, 100);    // always plays
    AddPlanetSoundEvent(26, 142, 100, 9.0, 50.0, 100);
    for (int i = 0; i < 3; i++) gPlanetSoundEvents[26][i].nextTime = 10.0;
    EXPECT_EQ(PlanetAmbientPass(26, 10.0), -1);           // not before the real time: not due
    // Event 0 misses and the scan goes on; event 1 plays and ends the pass, so event 2 stays due.
    // Delays count from the old nextTime, not from 10.5: 10 + 30 = 40 and 10 + 7 = 17.
    EXPECT_EQ(PlanetAmbientPass(26, 10.5), 141);
    EXPECT_DOUBLE_EQ(gPlanetSoundEvents[26][0].nextTime, 40.0);
    EXPECT_DOUBLE_EQ(gPlanetSoundEvents[26][1].nextTime, 17.0);
    EXPECT_DOUBLE_EQ(gPlanetSoundEvents[26][2].nextTime, 10.0);
    EXPECT_EQ(PlanetAmbientPass(26, 10.5), 142);
    EXPECT_EQ(PlanetAmbientPass(26, 10.5), -1);
}

// The same seed of stream 1 gives the same choices; timers spread over 0 .. play + miss.
TEST(Ambient, SeededStreamRepeats) {
    auto run = [](int seed) {
        InitPlanetSoundEvents();
        // Seeded before the timers are reset, so that both the timers and the later passes start
        // from the same stream state.
        RandomSeedOther(seed);
        ResetPlanetSoundTimers(5, 100.0);
        for (int i = 0; i < gPlanetSoundCount[5]; i++) {
            const PlanetSoundEvent& e = gPlanetSoundEvents[5][i];
            EXPECT_GE(e.nextTime, 100.0);
            EXPECT_LT(e.nextTime, 100.0 + e.afterPlay + e.afterMiss);
        }
        std::vector<int> played;
        for (double t = 100.0; t < 1100.0; t += 0.05) {
            int e = PlanetAmbientPass(5, t);
            if (e >= 0) played.push_back(e);
        }
        return played;
    };
    std::vector<int> a = run(777), b = run(777), c = run(778);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    // Keeps the comparisons above from passing on empty or nearly empty lists.
    EXPECT_GT(a.size(), 20u);
}

TEST(Ambient, VolumeByViewDistance) {
    struct Case { int d, volume; };
    const Case cases[] = {{0, 100}, {7, 100}, {8, 75}, {14, 40}, {20, 6}, {21, 0}, {22, 0}, {200, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(VolumeFromViewOffset(c.d, 0, 7), c.volume) << c.d;
        EXPECT_EQ(VolumeFromViewOffset(0, -c.d, 7), c.volume) << c.d;   // vertical: against h too
    }
    // A 480-pixel view on a 64 x 64 map; the centre is (view x + 7, view y + 7).
    gMapWidth = gMapHeight = 64;
    // Size minus one works as a wrap mask because 64 is a power of two: the centre column is (60 +
    // 7) & 63 = 3.
    gCellMaskX = gCellMaskY = 63;
    gViewWidth = 480;
    gViewHeight = 448;
    gViewCellX = 60;
    gViewCellY = 0;
    EXPECT_EQ(VolumeFromViewDistance(3, 7), 100);     // across the wrap: centre (3, 7)
    EXPECT_EQ(VolumeFromViewDistance(11, 7), 75);
    EXPECT_EQ(VolumeFromViewDistance(3, 7 + 21), 0);
    EXPECT_EQ(VolumeFromViewDistance(59, 7), 75);     // 8 cells the short way round
    // Columns 53 and 3 are 50 apart directly but 14 across the wrap, which gives 40 as in the
    // table above.
    EXPECT_EQ(VolumeFromViewDistance(53, 7), 40);
}

}  // namespace
