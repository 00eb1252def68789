// Session set-up: side records, start positions, the planet load and the campaign start.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include <cstdlib>

#include "defs/defs.h"
#include "engine/res.h"
#include "tests/support/session_maps.h"
#include "engine/fast.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "world/digest.h"
#include "world/map.h"
#include "frontend/frontend.h"
#include "world/fog.h"
#include "world/outbox.h"
#include "world/session.h"
#include "tests/support/packed_value.h"

namespace {

TEST(SessionSides, NamesAreBoundedAndCut) {
    struct Case { const char* in; const char* out; };
    const Case cases[] = {
        {"abcdefghijkl", "abcdefghijkl"},        // 12 stays whole
        {"abcdefghijklm", "abcdefghi..."},       // 13: nine and "..."
        {"", ""},
    };
    for (const Case& c : cases) {
        SetupPlayerSlot(3, 7, 1, 2.5, 4, c.in, 12);
        EXPECT_STREQ(gPlayers[3].name, c.out);
    }
    char unterminated[40];
    memset(unterminated, 'z', sizeof unterminated);   // a peer's name without its end
    SetupPlayerSlot(3, 7, 1, 2.5, 4, unterminated, 12);
    EXPECT_STREQ(gPlayers[3].name, "zzzzzzzzz...");
    EXPECT_EQ(Val(gPlayers[3].colourSprite), 4 + 17727);
    EXPECT_EQ(Val(gPlayers[3].netId), 12);
    EXPECT_EQ(Val(gPlayers[3].transitClock), 2.5);
}

TEST(SessionSides, FilterCharsStaysInsideItsBuffer) {
    char t[300] = "a_b/c#d";
    TextCleanSymbols(t);
    EXPECT_STREQ(t, "abc_d");
    strcpy(t, "x-y-z");
    EXPECT_EQ(FilterChars(t, 2, '-', '+'), 5);
    EXPECT_STREQ(t, "x+y+z");
    EXPECT_EQ(FilterChars(t, 1, '+', 'y'), 2);
    EXPECT_STREQ(t, "xz");
    memset(t, 'q', 299);
    t[299] = 0;
    EXPECT_EQ(FilterChars(t, 2, 'q', 'r'), -1);
    EXPECT_EQ(t[0], 'q');
}

void SetStarts(std::initializer_list<std::array<int32_t, 3>> s) {
    memset(gStartPositions, 0xFF, sizeof gStartPositions);
    int i = 0;
    for (auto& e : s) { gStartPositions[i].x = e[0]; gStartPositions[i].y = e[1]; gStartPositions[i].state = e[2]; i++; }
}

TEST(SessionStarts, PairPartnerFirstAndNeverTheEndFlag) {
    MapSetSize(64, 64);
    SetStarts({{5, 5, -2}, {50, 50, 0}, {10, 40, 0}, {40, 10, 0}});
    EXPECT_EQ(PickStartPosition(2, 3), 1);
    EXPECT_EQ(Val(gPlayers[2].startX[3]), 50);
    EXPECT_EQ(Val(gPlayers[2].startIndex[3]), 1);
    EXPECT_EQ(Val(gStartPositions[1].state), -2);
    // Every seed: a real position is chosen and the end flag stays.
    for (int seed = 0; seed < 300; seed++) {
        SetStarts({{1, 2, 0}, {3, 4, 0}, {5, 6, 0}});
        RandomSeed(seed);
        PickStartPosition(1, 3);
        EXPECT_GE(Val(gPlayers[1].startX[3]), 1) << seed;
        EXPECT_EQ(Val(gStartPositions[3].state), -1) << seed;
    }
    // All taken: position 0 again, result 0.
    SetStarts({{7, 8, -2}, {9, 9, -2}});
    EXPECT_EQ(PickStartPosition(4, 3), 0);
    EXPECT_EQ(Val(gPlayers[4].startX[3]), 7);
}

TEST(SessionStarts, ClampMovesPositionsOffTheMap) {
    MapSetSize(64, 32);
    SetStarts({{63, 31, 0}, {64, 5, 0}, {3, 32, 0}, {-1, 0, 0}});
    StartPositionsClamp();
    EXPECT_EQ(Val(gStartPositions[0].x), 63);
    EXPECT_EQ(Val(gStartPositions[0].y), 31);
    EXPECT_LT(Val(gStartPositions[1].x), 64);   // x = width is already off the map
    EXPECT_EQ(Val(gStartPositions[1].y), 5);
    EXPECT_LT(Val(gStartPositions[2].y), 32);
    EXPECT_GE(Val(gStartPositions[3].x), 0);
    EXPECT_EQ(StartPosCount(), 4);
}

TEST(SessionCampaign, RaceZeroPlaysHumansAgainstAliensWithAStartUnit) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.race = 0;
    gAlliances[6][7] = 2;   // left over from an earlier game or the lobby
    VisionShareAdd(1);      // an earlier network game in which side 1 was local
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    EXPECT_EQ(gAlliances[6][7], 0);
    EXPECT_EQ(gShownSides, 1);   // only the local side's sight opens the fog
    EXPECT_EQ(gGameType, GAME_CAMPAIGN);
    EXPECT_EQ(Val(gPlayers[0].flags), 7);
    EXPECT_EQ(Val(gPlayers[0].race), 1);
    EXPECT_EQ(Val(gPlayers[1].race), 2);
    EXPECT_EQ(gPlayers[1].flags & ~PLAYER_ACTIVE, 9);
    EXPECT_GT(gMapWidth, 0);
    EXPECT_EQ(gMapWidth, 64);
    EXPECT_NE(gPlanetTileSet[0], 0);
    int start = gPlayers[0].startUnit[cfg.planet];
    ASSERT_GT(start, 0);
    EXPECT_EQ(Val(gUnits[0][start].type), FindStartUnitType(1));
    EXPECT_EQ(Val(gUnits[0][start].cellX), Val(gPlayers[0].startX[cfg.planet]));
    // The local side's selection is the view's: the start unit goes to it through the outbox.
    bool posted = false;
    for (int i = 0; i < OutboxCount(); i++)
        posted |= OutboxAt(i)->kind == OUT_START_UNIT && OutboxAt(i)->side == 0 && OutboxAt(i)->id == start;
    EXPECT_TRUE(posted);
    EXPECT_EQ(gAlliances[0][1], 2);
    EXPECT_EQ(gAlliances[1][2], 1);
    EXPECT_EQ(gAlliances[1][1], 1);
    // Computer sides get no start unit and no startUnit entry.
    EXPECT_EQ(Val(gPlayers[1].startUnit[cfg.planet]), 0);
    // The two sides start at different places.
    EXPECT_TRUE(gPlayers[0].startX[cfg.planet] != gPlayers[1].startX[cfg.planet] ||
                gPlayers[0].startY[cfg.planet] != gPlayers[1].startY[cfg.planet]);
}

TEST(SessionCampaign, NoStartUnitOffTheSystemsFirstPlanet) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.planet = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    // The runner makes the chosen planet the system's first; put it second instead.
    gStarSystems[1].planets[0] = 1;
    ResetWorld();
    for (int s = 0; s < 8; s++) gPlayers[s].startUnit[2] = 0;
    LoadPlanet(2);
    PlaceSides(2);
    EXPECT_EQ(UnitHeaderSlots(0), 0);
    EXPECT_EQ(Val(gPlayers[0].startUnit[2]), 0);
}

TEST(SessionPlanet, ARefusedMapLeavesTheGameAsItWas) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    const uint64_t before = WorldDigest();
    Planet saved = gPlanets[5];
    snprintf(gPlanets[5].mapName, sizeof gPlanets[5].mapName, "INIT.CFG");
    snprintf(gPlanets[5].mapFolder, sizeof gPlanets[5].mapFolder, "init\\");
    EXPECT_EQ(LoadPlanet(5), -1);            // a bank entry that is no map
    EXPECT_NE(strstr(gSessionError, "refused"), nullptr) << gSessionError;
    EXPECT_EQ(WorldDigest(), before);
    // A missing map loads nothing: the planet is played on the reset tables, and it is said.
    snprintf(gPlanets[5].mapName, sizeof gPlanets[5].mapName, "Nowhere.map");
    EXPECT_EQ(LoadPlanet(5), 0);
    EXPECT_NE(strstr(gSessionError, "not found"), nullptr) << gSessionError;
    EXPECT_EQ(UnitHeaderSlots(0), 0);
    gPlanets[5] = saved;
}

// A map whose cells name tiles the tile set does not hold is refused before anything changes.
TEST(SessionPlanet, TilesBeyondTheTileSetAreRefused) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    char dir[] = "/tmp/vm_session_tilesXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    DbMapSpec spec{32, 32, "Jungle.tlo", 200, 11, 2, 4, 2, 2, 4, "too many tiles", 2};
    gDbOutDir = dir;
    DbBankAdd("dane\\TileTest.map", DbMapBuild(spec), false, "tilemaps");
    ASSERT_EQ(DbFlushBanks(), 0);
    gDbOutDir.clear();
    ASSERT_EQ(ResBankOpenIn(dir, "tilemaps"), 0);
    const uint64_t before = WorldDigest();
    Planet saved = gPlanets[6];
    snprintf(gPlanets[6].mapFolder, sizeof gPlanets[6].mapFolder, "dane\\");
    snprintf(gPlanets[6].mapName, sizeof gPlanets[6].mapName, "TileTest.map");
    EXPECT_EQ(LoadPlanet(6), -1);
    EXPECT_NE(strstr(gSessionError, "tile"), nullptr) << gSessionError;
    EXPECT_EQ(WorldDigest(), before);
    gPlanets[6] = saved;
}

}  // namespace
