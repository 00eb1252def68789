// The results table: what it sums, its rows, and the count up to the exact values.
#include "frontend/popup.h"
#include "frontend/results.h"
#include "defs/planets.h"
#include "world/session.h"
#include <cstring>
#include <string>
#include <gtest/gtest.h>

static std::string Narrow(const char16_t* s) {
    std::string out;
    for (; s && *s; s++) out += *s < 128 ? char(*s) : '?';
    return out;
}

class ResultsFixture : public testing::Test {
protected:
    void SetUp() override {
        memset(gPlayers, 0, sizeof gPlayers);
        memset(gPlanetState, 0, sizeof gPlanetState);
        keepSystem_ = gStarSystems[1];
        gStarSystems[1] = {};
        gStarSystems[1].planets[0] = 2;
        gStarSystems[1].planets[1] = 3;
        gCurrentSystem = 1;
        gCurrentPlanet = 2;
        gLocalSide = 0;
        gResultsWholeSystem = 0;
        for (int s = 0; s < 4; s++) {
            gPlayers[s].flags = 1;
            snprintf(gPlayers[s].name, sizeof gPlayers[s].name, "Side%d", s);
        }
    }
    void TearDown() override { gStarSystems[1] = keepSystem_; }
    StarSystem keepSystem_;
};

TEST_F(ResultsFixture, NothingDoneEndsAtTheFirstStep) {
    gGameType = GAME_NET;
    ResultsTableBuild(GAME_NET);
    EXPECT_EQ(gResults.steps, 0);
    EXPECT_EQ(gResults.rows, 4);
    EXPECT_EQ(ResultsTableStep(), 1);
    EXPECT_EQ(Narrow(gResultsRowText[0]), "Side0\t0\t0\t0\t0\t0\t0");
}

TEST_F(ResultsFixture, TotalsAboveAHundredCountInAHundredStepsToTheirExactValues) {
    gGameType = GAME_NET;
    gPlayers[1].flags = 0;   // absent: no row of its own
    gPlayers[0].unitsMade[2] = 250;
    gPlayers[0].buildingsMade[2] = 3;
    gPlayers[2].enemyUnitsKilled[2] = 37;
    gPlayers[2].unitsLost[3] = 9;     // another planet of the system, not played: not summed
    ResultsTableBuild(GAME_NET);
    EXPECT_EQ(gResults.rows, 3);
    EXPECT_EQ(gResults.steps, 100);
    EXPECT_EQ(gResults.side[1], 2);
    int steps = 0;
    while (!ResultsTableStep() && steps < 1000) steps++;
    EXPECT_EQ(steps, 100);
    // Columns: buildings made, enemy buildings, buildings lost, units made (less the start
    // unit when buildings were made), enemy units, units lost.
    EXPECT_EQ(Narrow(gResultsRowText[0]), "Side0\t3\t0\t0\t249\t0\t0");
    EXPECT_EQ(Narrow(gResultsRowText[1]), "Side2\t0\t0\t0\t0\t37\t0");
    // Halfway the values are rounded shares.
    ResultsTableBuild(GAME_NET);
    for (int i = 0; i < 50; i++) ResultsTableStep();
    EXPECT_EQ(Narrow(gResultsRowText[0]), "Side0\t2\t0\t0\t125\t0\t0");
    // Skip leaves two steps.
    ResultsSkip();
    EXPECT_EQ(ResultsTableStep(), 0);
    EXPECT_EQ(ResultsTableStep(), 0);
    EXPECT_EQ(ResultsTableStep(), 1);
}

TEST_F(ResultsFixture, CampaignHasTwoRowsAndTheWholeSystemWhenAsked) {
    gGameType = GAME_CAMPAIGN;
    gPlayers[0].buildingsMade[2] = 4;
    gPlayers[0].unitsMade[2] = 6;
    gPlayers[1].enemyBuildingsKilled[2] = 2;
    gPlayers[2].enemyBuildingsKilled[2] = 5;
    gPlayers[3].unitsMade[3] = 7;
    gPlanetState[3] = 1;   // played
    ResultsTableBuild(GAME_CAMPAIGN);
    EXPECT_EQ(gResults.rows, 2);
    EXPECT_EQ(gResults.value[0][RES_UNITS_MADE], 5);     // the start unit was not made
    EXPECT_EQ(gResults.value[1][RES_ENEMY_BUILDINGS], 7);  // every other side in the second row
    EXPECT_EQ(gResults.value[1][RES_UNITS_MADE], 0);
    gResultsWholeSystem = 1;
    ResultsTableBuild(GAME_CAMPAIGN);
    EXPECT_EQ(gResults.value[1][RES_UNITS_MADE], 7);
    EXPECT_EQ(gResults.localRow, 0);
}
