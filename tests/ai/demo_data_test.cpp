// The demo definitions give the computer player what its development stages ask for: a
// training building of each key 16-19 making its kind of unit, and the four docks on the
// classes that serve those units, for both races.
#include <gtest/gtest.h>
#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "tests/support/session_runner.h"

namespace {

TEST(AiDemoData, TrainingBuildingsAndDocksOfEveryKey) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    // typeIds entries 13..16 (keys 16..19) and the unit classes each must make.
    struct Want { int entry, lo, hi; const char* kind; };
    const Want makes[] = {{13, 1, 10, "infantry"}, {14, 11, 14, "vehicles"}, {15, 15, 16, "helicopters"}, {16, 17, 18, "aircraft"}};
    // typeIds entries 17..20: docks of keys 34, 35, 33, 32 on their alien classes.
    const int docks[4][2] = {{17, 10}, {18, 9}, {19, 7}, {20, 8}};
    for (int alien = 0; alien < 2; alien++) {
        AiPlayer& p = gAiPlayers[0];
        p.nAlien = alien;
        AiResolveTypeIds(0);
        for (const Want& w : makes) {
            int t = p.typeIds[w.entry];
            ASSERT_GT(t, 0) << w.kind << (alien ? " (alien)" : " (human)");
            EXPECT_EQ(gBuildingTypes[t].typeClass, alien ? 1 : 21) << w.kind;
            int made = 0, other = 0;
            for (int u = 1; u < gUnitTypeCount; u++) {
                if (gBuildingTypes[t].productionTimes[u] <= 0) continue;
                int c = gUnitTypes[u].typeClass;
                (c >= w.lo && c <= w.hi ? made : other)++;
            }
            EXPECT_GT(made, 0) << w.kind;
            EXPECT_EQ(other, 0) << w.kind;
        }
        for (const auto& d : docks) {
            int t = p.typeIds[d[0]];
            ASSERT_GT(t, 0) << "dock entry " << d[0];
            EXPECT_EQ(gBuildingTypes[t].typeClass, d[1] + (alien ? 0 : 20)) << "dock entry " << d[0];
        }
    }
}

}  // namespace
