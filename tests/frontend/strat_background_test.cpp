// The strategic screen's sky in the demo data: menu image 20 + 3 x star system + display mode
// (files BACK0<mode>_<system>) fills the screen of that mode.
#include "engine/base.h"
#include "engine/gfximage.h"
#include "engine/res.h"
#include "tests/support/session_runner.h"
#include <cstdio>
#include <gtest/gtest.h>

TEST(StratBackground, EachSystemsSkyHasItsDisplayModesSize) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    static const int kModes[3][2] = {{640, 480}, {800, 600}, {1024, 768}};
    for (int system = 1; system <= 3; system++)
        for (int mode = 0; mode < 3; mode++) {
            char name[40];
            snprintf(name, sizeof name, "menu\\BACK0%d_%c.GFX", mode, 'a' + system - 1);
            uint32_t size = 0;
            void* data = ResLoad(name, &size);
            ASSERT_NE(data, nullptr) << name;
            ASSERT_GE(size, sizeof(GfxImage)) << name;
            const GfxImage* g = static_cast<const GfxImage*>(data);
            EXPECT_EQ(g->width, kModes[mode][0]) << name;
            EXPECT_EQ(g->height, kModes[mode][1]) << name;
            MemFree(data);
        }
}
