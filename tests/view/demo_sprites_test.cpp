// The demo data reaches every way the view draws a unit: each type's sprite numbers, as the
// definitions name them, hold what the drawers take from them (24 facings, the second set, the
// turret, walk and squad member frames, 24 shadows), and the side-colour markers exist.
#include <gtest/gtest.h>

#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "tests/support/session_runner.h"

namespace {

int Width(int n) {
    const uint8_t* s = SpriteData(n);
    return s == SpriteData(0) ? 0 : s[0] | s[1] << 8;
}
// Drawn pixels: a blank is a single empty pixel.
bool Drawn(int n) { return Width(n) > 1; }

}  // namespace

TEST(DemoSprites, EveryUnitTypeHasTheFramesItsDrawingPathTakes) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    // The program's loading order: the banks, then the building types completed from them.
    LoadCommonBanks();
    FinishBuildingTypes();
    int paths[5] = {};   // squads, walkers, turrets, alternating, others
    for (int t = 1; t < gUnitTypeCount; t++) {
        SCOPED_TRACE(testing::Message() << "unit type " << t);
        const UnitType& u = gUnitTypes[t];
        const int base = u.sprite, cls = u.typeClass;
        if (u.squadSize > 0) {
            // 64 member frames (8 per compass direction), small soldiers.
            for (int f = 0; f < 64; f++) ASSERT_EQ(Width(base + f), 12) << "member frame " << f;
            paths[0]++;
        } else {
            const int w = Width(base);
            ASSERT_GT(w, 12);
            for (int f = 0; f < 24; f++) ASSERT_EQ(Width(base + f), w) << "facing " << f + 1;
            // Facings 1 and 13 point opposite ways, and so do their muzzles.
            EXPECT_LT(gSpritePoints[base][1].y, gSpritePoints[base][0].y);
            EXPECT_GT(gSpritePoints[base + 12][1].y, gSpritePoints[base + 12][0].y);
            if (cls == 11 || cls == 12) {
                for (int f = 24; f < 64; f++) ASSERT_EQ(Width(base + f), w) << "walk frame " << f;
                paths[1]++;
            } else if (u.independent) {
                for (int f = 24; f < 48; f++) {
                    ASSERT_TRUE(Drawn(base + f)) << "turret " << f - 23;
                    ASSERT_LT(Width(base + f), w);
                }
                paths[2]++;
            } else if (u.spriteType == 1) {
                for (int f = 24; f < 48; f++) ASSERT_EQ(Width(base + f), w) << "second set " << f - 23;
                paths[3]++;
            } else {
                EXPECT_FALSE(Drawn(base + 24));   // nothing else of the type's run is drawn
                paths[4]++;
            }
        }
        for (int f = 0; f < 24; f++) ASSERT_TRUE(Drawn(u.shadowSprite + f)) << "shadow " << f + 1;
    }
    for (int n : paths) EXPECT_GT(n, 0);
    for (int colour = 0; colour < 8; colour++) EXPECT_TRUE(Drawn(17727 + colour)) << "colour " << colour;
    // Buildings of more than one cell burn in four places when damaged.
    int burning = 0;
    for (int t = 1; t < gBuildingTypeCount; t++) {
        const BuildingType& b = gBuildingTypes[t];
        if (b.sizeA * b.sizeB > 1) {
            ASSERT_EQ(b.overlayCount, 4) << "building type " << t;
            EXPECT_NE(b.overlayPoints[0].x, b.overlayPoints[1].x);
            burning++;
        }
    }
    EXPECT_GT(burning, 0);
}
