#include <gtest/gtest.h>

#include <cstring>

#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/outcome.h"
#include "world/rules_local.h"
#include "world/session.h"

namespace {

// Campaign in star system 1 of two planets (1 and 2), on planet 1; side 0 human, 1 and 2 computers.
void Campaign()
{
    TablesClear();
    OutboxClear();
    std::memset(gPlayers, 0, sizeof gPlayers);
    std::memset(gResearchStates, 0, sizeof gResearchStates);
    std::memset(gTransits, 0, sizeof gTransits);
    std::memset(&gStarSystems[1], 0, sizeof gStarSystems[1]);
    gStarSystems[1].planets[0] = 1;
    gStarSystems[1].planets[1] = 2;
    gStarSystems[1].node = 30;
    gStarSystems[1].nameText = 77;
    for (int p = 1; p <= 2; p++) {
        gPlanets[p].node = p;
        gPlanets[p].nameText = 60 + p;
        gPlanets[p].starSystem = 1;
        gPlanetState[p] = 0;
    }
    gGameType = GAME_CAMPAIGN;
    gCurrentSystem = 1;
    gCurrentPlanet = 1;
    gSystemFinale = 0;
    gTutorialStep = 0;
    gPlayers[0].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
    gPlayers[0].race = 1;
    for (int s = 1; s <= 2; s++) gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_COMPUTER;
    gPlayers[0].unitsOnPlanet[1] = 3;
}

int Count(int kind, int id = -1)
{
    int n = 0;
    for (int i = 0; i < OutboxCount(); i++)
        if (OutboxAt(i)->kind == kind && (id < 0 || OutboxAt(i)->id == id)) n++;
    return n;
}

TEST(Outcome, CampaignPlanetAndSystemRules)
{
    // Side 1 loses its last unit while side 2 still has a building: nothing.
    Campaign();
    gPlayers[2].buildingsOnPlanet[1] = 1;
    PlayerCheckDefeat(1, 0);
    EXPECT_EQ(OutboxCount(), 0);

    // The planet is won, the other planet of the system is not: message and sound, no end.
    Campaign();
    PlayerCheckDefeat(1, 0);
    EXPECT_EQ(Count(OUT_MESSAGE_PAIR, 123), 1);
    EXPECT_EQ(Count(OUT_SOUND, 7), 1);
    EXPECT_EQ((Count(OUT_BATTLE_WON) + Count(OUT_BATTLE_LOST)), 0);
    EXPECT_EQ(gResearchStates[0][1].done, 1);
    // Won twice: the sound only once.
    OutboxClear();
    PlayerCheckDefeat(2, 0);
    EXPECT_EQ(Count(OUT_SOUND, 7), 0);

    // The last planet of the system: end code 3 and the system's node.
    Campaign();
    gResearchStates[0][2].done = 1;
    gPlanetState[2] = 2;
    PlayerCheckDefeat(1, 0);
    EXPECT_EQ((Count(OUT_BATTLE_WON) + Count(OUT_BATTLE_LOST)), 0);   // side 2 is still active
    PlayerCheckDefeat(2, 0);
    EXPECT_EQ(Count(OUT_BATTLE_WON, 3), 1);
    EXPECT_EQ(Count(OUT_MESSAGE_PAIR, 124), 1);
    EXPECT_EQ(gResearchStates[0][30].done, 1);
    EXPECT_FALSE(gPlayers[1].flags & PLAYER_ACTIVE);

    // The same in system 3 or with the finale switch: the final victory.
    Campaign();
    gSystemFinale = 1;
    gResearchStates[0][2].done = 1;
    gPlanetState[2] = 2;
    gPlayers[2].flags &= ~PLAYER_ACTIVE;
    PlayerCheckDefeat(1, 0);
    EXPECT_EQ(Count(OUT_BATTLE_WON, 5), 1);

    // The human side with nothing left and no transit in use: lost.
    Campaign();
    gPlayers[0].unitsOnPlanet[1] = 0;
    gResearchStates[0][1].done = gResearchStates[0][2].done = 1;
    gTransits[0][3].carrierType = 5;
    PlayerCheckDefeat(0, 0);
    EXPECT_EQ((Count(OUT_BATTLE_WON) + Count(OUT_BATTLE_LOST)), 0);
    gTransits[0][3].carrierType = 0;
    PlayerCheckDefeat(0, 0);
    EXPECT_EQ(Count(OUT_BATTLE_LOST, 4), 1);

    // A forced check of a side that still has units skips the presence test.
    Campaign();
    gPlayers[1].unitsOnPlanet[1] = 4;
    PlayerCheckDefeat(1, 0);
    EXPECT_EQ(OutboxCount(), 0);
    PlayerCheckDefeat(1, 1);
    EXPECT_EQ(Count(OUT_MESSAGE_PAIR, 123), 1);   // examined all the same
    EXPECT_EQ((Count(OUT_BATTLE_WON) + Count(OUT_BATTLE_LOST)), 0);          // its units are there: the system rule stops
}

TEST(Outcome, NetworkEndCodesByPeer)
{
    Campaign();
    gGameType = GAME_NET;
    gAlliedVictory = 1;
    for (int s = 0; s < 3; s++) gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
    std::memset(gAlliances, 2, sizeof gAlliances);
    gAlliances[0][1] = gAlliances[1][0] = 1;
    PlayerCheckDefeat(2, 0);
    EXPECT_FALSE(gPlayers[2].flags & PLAYER_ACTIVE);
    EXPECT_EQ(gHumanLoser[2], 1);
    ASSERT_EQ(Count(OUT_DEFEAT_CHECK, 2), 1);
    // The allies both win; the loser's peer has lost.
    EXPECT_EQ(NetOutcomeFor(2, 0, 1, 0).endCode, 5);
    EXPECT_EQ(NetOutcomeFor(2, 0, 1, 1).endCode, 5);
    NetOutcome lost = NetOutcomeFor(2, 0, 1, 2);
    EXPECT_EQ(lost.endCode, 4);
    EXPECT_EQ(lost.leave, 1);
    // Without allied victory, an ally still in the game keeps it going.
    gAlliedVictory = 0;
    NetOutcome go = NetOutcomeFor(2, 0, 1, 0);
    EXPECT_EQ(go.endCode, 0);
    EXPECT_EQ(go.notice, 167);
    // A forced check after a peer left, no human opponent left: code 8.
    gPlayers[1].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_COMPUTER;
    EXPECT_EQ(NetOutcomeFor(2, 1, 0, 0).endCode, 8);
    EXPECT_EQ(NetOutcomeFor(2, 0, 1, 0).endCode, 6);
}

TEST(Outcome, PlanetAttacks)
{
    Campaign();
    gStarSystems[1].planets[0] = 1;   // planet 1 opens system 1: never attacked by roll mode 1
    for (int seed = 0; seed < 50; seed++) {
        RandomSeed(seed);
        EXPECT_EQ(PlanetAttackRoll(1), 0);
    }
    // Another planet, 120 s, shortly after the player left it: no earlier than the leaving.
    gResearchStates[0][2].done = 1;
    gPlanetState[2] = 2;
    gGameTime = 500.0;
    gPlanetLeaveTime[2] = 450.0;
    OutboxClear();
    EXPECT_EQ(PlanetAttackStart(2, 120.0), 1);
    EXPECT_DOUBLE_EQ(gPlanetAttackTime[2], 450.0);
    EXPECT_EQ(gPlanetState[2], 4);
    EXPECT_EQ(gResearchStates[0][2].done, 0);
    EXPECT_EQ(Count(OUT_NOTICE_TIMER, 2), 1);
    // A planet not won does not qualify.
    EXPECT_EQ(PlanetAttackStart(2, 120.0), 0);
}

TEST(Outcome, HeadquartersAndStartUnit)
{
    Campaign();
    MapSetSize(64, 64);
    std::memset(&gUnitTypes[9], 0, sizeof gUnitTypes[9]);
    gUnitTypes[9].typeClass = 19;
    for (int s : {3, 4}) {
        gUnits[0][s].type = 9;
        gUnits[0][s].hitPoints = 10;
        UnitHeaderLive(0) += 1.0;
    }
    gUnits[0][3].cellX = 40; gUnits[0][4].cellX = 12;
    std::memset(&gBuildingTypes[8], 0, sizeof gBuildingTypes[8]);
    gBuildingTypes[8].typeClass = 6;
    gBuildings[0][6].type = 8;
    gBuildings[0][6].hitPoints = 10;
    gBuildings[0][6].activity = 140;
    BuildingHeaderLive(0) += 1.0;
    EXPECT_EQ(PlayerPickHeadquarters(0, 10, 0), 6);
    EXPECT_EQ(gPlayers[0].startUnit[1], 4);
    EXPECT_EQ(gBuildings[0][6].activity, 138);
    EXPECT_EQ(PlayerPickHeadquarters(0, 10, 0), 1);
    EXPECT_EQ(MapCellsAdjacent(0, 0, 63, 63), 1);
    EXPECT_EQ(MapCellsAdjacent(0, 0, 2, 0), 0);
}

}  // namespace
