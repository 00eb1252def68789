// Network game start: planet 31 from the lobby's map, the lobby's sides placed, alliances
// for every pair, and the same start on every peer for the same seed.
#include <gtest/gtest.h>

#include <cstring>

#include "defs/defs.h"
#include "engine/fast.h"
#include "frontend/frontend.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "world/digest.h"
#include "world/map.h"
#include "world/session.h"

namespace {

void Lobby(LobbyGameRecord* rec, int seed) {
    memset(rec, 0, sizeof *rec);
    snprintf(rec->map.folder, sizeof rec->map.folder, "Maps\\");
    snprintf(rec->map.fileName, sizeof rec->map.fileName, "Wide256.map");
    rec->seed = uint8_t(seed);
    memset(gSessionSides, 0, sizeof gSessionSides);
    const int flags[4] = {7, 7, 11, 0};
    for (int s = 0; s < 4; s++) {
        gSessionSides[s].flags = uint8_t(flags[s]);
        gSessionSides[s].race = uint8_t(1 + s % 2);
        gSessionSides[s].colour = uint8_t(s);
        snprintf(gSessionSides[s].name, sizeof gSessionSides[s].name, "player%d", s);
        gSessionSides[s].netId = s < 2 ? 100 + s : -1;
    }
    gLobbyLocalSlot = 1;
    gLobbyPlayerCount = 2;
}

TEST(SessionNetwork, StartsOnTheLobbyMapWithTheLobbySides) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    LobbyGameRecord rec;
    Lobby(&rec, 42);
    ASSERT_GE(StartNetworkGame(&rec), 0);
    EXPECT_EQ(gGameType, GAME_NET);
    EXPECT_EQ(gCurrentPlanet, NETGAME_PLANET);
    EXPECT_EQ(gCurrentSystem, 0);
    EXPECT_EQ(gStarSystems[0].planets[0], NETGAME_PLANET);
    EXPECT_EQ(gLocalSide, 1);
    EXPECT_EQ(gLocalRace, 2);
    EXPECT_EQ(gSessionSeed, 42);
    EXPECT_EQ(gMapWidth, 256);
    EXPECT_EQ(gPlayers[3].flags, 0);
    EXPECT_EQ(gPlayers[1].netId, 101);
    // Humans have their start units, the computer side none; starts differ.
    EXPECT_GT(gPlayers[0].startUnit[NETGAME_PLANET], 0);
    EXPECT_GT(gPlayers[1].startUnit[NETGAME_PLANET], 0);
    EXPECT_EQ(gPlayers[2].startUnit[NETGAME_PLANET], 0);
    EXPECT_FALSE(gPlayers[0].startX[31] == gPlayers[1].startX[31] &&
                 gPlayers[0].startY[31] == gPlayers[1].startY[31]);
    EXPECT_EQ(gAlliances[0][1], 2);
    EXPECT_EQ(gAlliances[0][2], 2);
    EXPECT_EQ(gAlliances[2][2], 1);
    EXPECT_EQ(gNetGameMarker, 1);
}

TEST(SessionNetwork, EveryPeerStartsTheSame) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    LobbyGameRecord rec;
    Lobby(&rec, 7);
    ASSERT_GE(StartNetworkGame(&rec), 0);
    WorldDigestParts p0; WorldDigestCompute(&p0);
    uint64_t first = p0.all;
    // The other peer: a different local slot, everything else alike.
    Lobby(&rec, 7);
    gLobbyLocalSlot = 0;
    ASSERT_GE(StartNetworkGame(&rec), 0);
    WorldDigestParts p;
    WorldDigestCompute(&p);
    EXPECT_EQ(p.all, first);
    for (int i = 0; i < DIGEST_PARTS; i++) EXPECT_EQ(p.part[i], p0.part[i]) << WorldDigestPartName(i);
    gGameType = GAME_CAMPAIGN;
}


// A peer that played a campaign before the network game starts it exactly as a peer that
// did not: nothing of the earlier game leaks into the new one, and the start runs alike.
TEST(SessionNetwork, AnEarlierGameLeavesNoTrace) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    LobbyGameRecord rec;
    Lobby(&rec, 9);
    ASSERT_GE(StartNetworkGame(&rec), 0);
    const uint64_t fresh = WorldDigest();

    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 5;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    int start = gPlayers[0].startUnit[cfg.planet];
    ASSERT_GT(start, 0);
    SessionRunOrder move = SessionUnitOrder(1, uint16_t(start), 0x80, 18, 11);
    move.params[0] = (gPlayers[0].startX[cfg.planet] + 9) & gCellMaskX;
    move.params[1] = (gPlayers[0].startY[cfg.planet] + 5) & gCellMaskY;
    SessionRunOrder ally = SessionUnitOrder(2, 0, 0x03, 244, 0);
    ally.params[2] = 6;
    ally.params[3] = 1;
    const SessionRunOrder orders[] = {move, ally};
    SessionRunnerSteps(40, orders, 2);

    Lobby(&rec, 9);
    ASSERT_GE(StartNetworkGame(&rec), 0);
    WorldDigestParts p;
    WorldDigestCompute(&p);
    EXPECT_EQ(p.all, fresh);
    gGameType = GAME_CAMPAIGN;
}

}  // namespace
