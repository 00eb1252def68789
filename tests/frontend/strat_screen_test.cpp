// The strategic screen's geometry and words: transit orbits, the planets' layout, and the
// distance's unit word.
#include "frontend/strat_screen.h"
#include "defs/planets.h"
#include "objects/research.h"
#include "objects/transits.h"
#include "world/session.h"
#include "tests/support/session_runner.h"
#include <cstdio>
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

TEST(StratScreen, EightOnOneRingTheNinthOnTheNext) {
    StratPlanetItem p = {1, 100, 200, 32, 32, 0};
    int r = (32 + 24) / 2;
    for (int k = 0; k < 9; k++) {
        int x, y;
        StratOrbitPosition(0, &p, &x, &y);
        double a = (k % 8) * M_PI / 4 + (k >= 8 ? M_PI / 8 : 0), rr = r + (k >= 8 ? 16 : 0);
        SCOPED_TRACE(k);
        EXPECT_EQ(x, int(std::trunc(std::cos(a) * rr + 0.5 + 4)) + 100);
        EXPECT_EQ(y, int(std::trunc(std::sin(a) * rr + 0.5 + 4)) + 200);
    }
    EXPECT_EQ(p.orbit, 9);
    // The first and the fifth face each other across the planet; the ninth is further out.
    StratPlanetItem q = {1, 0, 0, 32, 32, 0};
    int x0, y0, x4, y4, x8, y8, x;
    StratOrbitPosition(0, &q, &x0, &y0);
    for (int k = 1; k < 4; k++) StratOrbitPosition(0, &q, &x, &x);
    StratOrbitPosition(0, &q, &x4, &y4);
    for (int k = 5; k < 8; k++) StratOrbitPosition(0, &q, &x, &x);
    StratOrbitPosition(0, &q, &x8, &y8);
    EXPECT_EQ(x0 - 4, 28);
    EXPECT_EQ(x4 - 4, -27);   // trunc(-23.5): the integer part, towards zero
    EXPECT_EQ(y0, y4);
    EXPECT_GT(std::hypot(x8 - 4, y8 - 4), 40.0);
}

TEST(StratScreen, PlanetsSharingAnAxisStandInTheMiddle) {
    StarSystem keep = gStarSystems[1];
    Planet keepA = gPlanets[5], keepB = gPlanets[6];
    gStarSystems[1] = {};
    gStarSystems[1].planets[0] = 5;
    gStarSystems[1].planets[1] = 6;
    gCurrentSystem = 1;
    gCurrentPlanet = 5;
    gLocalSide = 0;
    gPlanets[5].coordX = gPlanets[6].coordX = 300;   // one x
    gPlanets[5].coordY = 100;
    gPlanets[6].coordY = 500;
    int node = 250;
    gPlanets[6].node = node;
    gResearchStates[0][node].available = 1;
    StratLayout(640, 480);
    ASSERT_EQ(gStratPlanetCount, 2);
    EXPECT_EQ(gStratPlanets[0].planet, 5);
    EXPECT_EQ(gStratPlanets[0].x, (640 - 128) / 2 + 32);
    EXPECT_EQ(gStratPlanets[1].x, gStratPlanets[0].x);
    EXPECT_EQ(gStratPlanets[0].y, 32);
    EXPECT_EQ(gStratPlanets[1].y, 480 - 210 + 32);
    // A planet the side does not know is not shown.
    gResearchStates[0][node].available = 0;
    StratLayout(640, 480);
    EXPECT_EQ(gStratPlanetCount, 1);
    gStarSystems[1] = keep;
    gPlanets[5] = keepA;
    gPlanets[6] = keepB;
}

TEST(StratScreen, DistanceWordsAndTransitIcons) {
    const struct { int d, text; } kWords[] = {{1, 719}, {11, 721}, {12, 720}, {21, 721}, {101, 719}, {3, 720}, {5, 721}, {10, 721}};
    for (const auto& w : kWords) EXPECT_EQ(StratDistanceWord(w.d), w.text) << w.d;
    const struct { int cls, icon; } kIcons[] = {{6, 1}, {12, 7}, {13, 13}, {26, 4}, {32, 10}, {33, 16}, {7, 0}};
    for (const auto& i : kIcons) EXPECT_EQ(StratTransitIcon(i.cls), i.icon) << i.cls;
}

TEST(StratScreen, PaletteToPixelsInBothDisplayFormats) {
    uint8_t pal[256][3] = {};
    const struct { uint8_t r, g, b; uint16_t p565, p555; } kCases[] = {
        {63, 63, 63, 0xFFFF, 0x7FFF}, {63, 0, 0, 0xF800, 0x7C00}, {0, 63, 0, 0x07E0, 0x03E0},
        {0, 0, 63, 0x001F, 0x001F}, {1, 1, 1, 0x0020, 0x0000}, {2, 2, 2, 0x0841, 0x0421},
    };
    int n = 0;
    for (const auto& c : kCases) {
        pal[n][0] = c.r; pal[n][1] = c.g; pal[n][2] = c.b;
        n++;
    }
    uint16_t out565[256], out555[256];
    PaletteToPixels(out565, pal, 565);
    PaletteToPixels(out555, pal, 555);
    for (int i = 0; i < n; i++) {
        SCOPED_TRACE(i);
        EXPECT_EQ(out565[i], kCases[i].p565);
        EXPECT_EQ(out555[i], kCases[i].p555);
    }
}

// The demo's first planet names a film of its own; the second names none and a third names one
// outside the menu folder: both show the stand-in, and the items take the films' sizes.
TEST(StratScreen, PlanetFilmsTheStandInAndTheirFrameClock) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    Planet keep = gPlanets[3];
    snprintf(gPlanets[3].infoVideo, sizeof gPlanets[3].infoVideo, "..\\menu\\ARDEN.FLC");
    gPlanets[3].turnSpeed = 0;
    gStratPlanetCount = 3;
    for (int i = 0; i < 3; i++) gStratPlanets[i] = {i + 1, 100 * i, 50, STRAT_PLANET_SIZE, STRAT_PLANET_SIZE, 0, 0};
    ASSERT_STREQ(gPlanets[1].infoVideo, "ARDEN.FLC");
    ASSERT_EQ(gPlanets[2].infoVideo[0], 0);
    EXPECT_EQ(StratAnimationsLoad(), 3);
    EXPECT_EQ(gStratPlanets[0].animation, 1);
    EXPECT_EQ(gStratPlanets[0].w, 40);
    EXPECT_EQ(gStratPlanets[1].animation, 2);
    EXPECT_EQ(gStratPlanets[1].w, 48);
    EXPECT_EQ(gStratPlanets[2].animation, 2);

    // Arden turns a frame every 120 ms; the rest carries over to the next frame.
    ASSERT_EQ(gPlanets[1].turnSpeed, 120);
    int f0 = StratAnimationFrame(0);
    EXPECT_EQ(StratAnimationAdvance(0, 100), 0);
    EXPECT_EQ(StratAnimationAdvance(0, 30), 1);
    EXPECT_EQ(StratAnimationAdvance(0, 230), 2);   // 10 + 230 = 240: two frames, nothing left
    EXPECT_EQ(StratAnimationAdvance(0, 119), 0);
    EXPECT_NE(StratAnimationFrame(0), f0);
    // Without a frame time ten frames a second; a long stall does not decode every frame missed.
    EXPECT_EQ(StratAnimationAdvance(2, 101), 1);
    EXPECT_LE(StratAnimationAdvance(2, 3600000), 2 * 8 + 1);

    StratAnimationsFree();
    EXPECT_EQ(gStratPlanets[0].animation, 0);
    EXPECT_EQ(StratAnimationFrame(0), -1);
    EXPECT_EQ(StratAnimationAdvance(0, 500), 0);
    gPlanets[3] = keep;
    gStratPlanetCount = 0;
}

// The start planet (entry 0 of the system's list) is not among the research-known planets:
// it stays on the screen while the side still stands there, so a side that left it can come
// back; without forces or a ship in orbit there it is gone.
TEST(StratScreen, StartPlanetStaysWhileTheSideStandsThere) {
    StarSystem keep = gStarSystems[1];
    Planet keepA = gPlanets[5], keepB = gPlanets[6];
    PlayerRecord keepP = gPlayers[0];
    TransitRecord keepT = gTransits[0][1];
    gStarSystems[1] = {};
    gStarSystems[1].planets[0] = 5;
    gStarSystems[1].planets[1] = 6;
    gCurrentSystem = 1;
    gCurrentPlanet = 6;   // the side has travelled on
    gLocalSide = 0;
    gPlanets[5].coordX = 100, gPlanets[5].coordY = 100;
    gPlanets[6].coordX = 400, gPlanets[6].coordY = 300;
    gPlanets[5].node = 251;
    gResearchStates[0][251].available = 0;
    gPlayers[0].buildingsOnPlanet[5] = gPlayers[0].unitsOnPlanet[5] = 0;
    gTransits[0][1] = {};
    struct Case {
        int buildings, units, orbit;
        int listed;
    } cases[] = {
        {0, 0, 0, 1}, {3, 0, 0, 2}, {0, 1, 0, 2},
        {0, 0, 1, 2},   // only a ship of the side in orbit there
    };
    for (const Case& c : cases) {
        gPlayers[0].buildingsOnPlanet[5] = c.buildings;
        gPlayers[0].unitsOnPlanet[5] = c.units;
        gTransits[0][1] = {};
        if (c.orbit) {
            gTransits[0][1].carrierType = 1;
            gTransits[0][1].state = TRANSIT_ARRIVED;
            gTransits[0][1].location = 5;
        }
        StratLayout(640, 480);
        SCOPED_TRACE(c.buildings * 100 + c.units * 10 + c.orbit);
        ASSERT_EQ(gStratPlanetCount, c.listed);
        EXPECT_EQ(gStratPlanets[0].planet, 6);
        if (c.listed == 2) {
            EXPECT_EQ(gStratPlanets[1].planet, 5);
            EXPECT_EQ(gStratPlanets[1].x, 32);   // laid out as any other planet of the system
            EXPECT_EQ(gStratPlanets[1].y, 32);
        }
    }
    gStarSystems[1] = keep;
    gPlanets[5] = keepA;
    gPlanets[6] = keepB;
    gPlayers[0] = keepP;
    gTransits[0][1] = keepT;
}
