// A side's colour from the lobby's table into the network game: the colour index chosen in the
// lobby becomes the side's record, its display colour and its marker, and the lobby's swatch of
// that colour, the marker over the map and the minimap's dots are one and the same colour.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/display.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "net/lobby.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "world/session.h"

namespace {

LobbySlot Place(int type, int32_t id, int colour, const char* name) {
    LobbySlot s;
    memset(&s, 0, sizeof s);
    s.type = uint8_t(type);
    s.id = id;
    s.race = 1;
    s.colour = uint8_t(colour);
    snprintf(s.name, sizeof s.name, "%s", name);
    return s;
}

// Pixels of the given colour in a sprite drawn alone on a black screen.
int PixelsOf(int sprite, uint16_t colour) {
    memset(gBackBuffer, 0, size_t(gBackBufferPitch) * gScreenHeight);
    SpriteDrawFullScreen(sprite, 100, 100);
    int n = 0, pitch = gBackBufferPitch / 2;
    for (int y = 60; y < 160; y++)
        for (int x = 60; x < 160; x++) n += gBackBuffer[size_t(y) * pitch + x] == colour;
    return n;
}

}  // namespace

TEST(NetStartColours, TheLobbysColourIsTheSidesColourInTheGame) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    ASSERT_EQ(DisplayInit(640, 480), 1);
    LoadCommonBanks();
    LobbyMapInfo map = {};
    map.places = 8;
    LobbyState s;
    memset(&s, 0, sizeof s);
    LobbyBegin(&s, nullptr, &map, "Ann", 0);
    s.isHost = 1;
    LobbySlot* t = LobbySlots(&s);
    for (int i = 0; i < LOBBY_PLACES; i++) t[i] = Place(LOBBY_OPEN, 0, i, "");
    // The host took colour 1, the player who joined colour 0 and a computer place colour 5;
    // the computer place comes first in the table, the humans go before it in the game.
    t[0] = Place(LOBBY_COMPUTER, LOBBY_COMPUTER_ID + 1, 5, "");
    t[1] = Place(LOBBY_HUMAN, 1, 1, "Ann");
    t[2] = Place(LOBBY_HUMAN, 2, 0, "Bob");
    ASSERT_EQ(LobbyBuildPlayers(&s, gSessionSides, &gLobbyLocalSlot, &gLobbyPlayerCount), 3);
    gLobbyLocalSlot = 0;
    LobbyGameRecord rec;
    memset(&rec, 0, sizeof rec);
    snprintf(rec.map.folder, sizeof rec.map.folder, "Maps\\");
    snprintf(rec.map.fileName, sizeof rec.map.fileName, "Wide256.map");
    ASSERT_EQ(StartNetworkGame(&rec), 0) << gSessionError;

    struct Row { int side; const char* name; int colour; } rows[] = {{0, "Ann", 1}, {1, "Bob", 0}, {2, nullptr, 5}};
    uint16_t seen[3];
    for (const Row& r : rows) {
        SCOPED_TRACE(r.side);
        const PlayerRecord& p = gPlayers[r.side];
        if (r.name) EXPECT_STREQ(p.name, r.name);
        EXPECT_EQ(p.colour, r.colour);
        EXPECT_EQ(p.colourSprite, 17727 + r.colour);
        seen[r.side] = gSideColours[r.side];
        // The lobby's swatch (menu sprite 20 + colour) and the map's marker show the side's
        // display colour, which the minimap and the results draw.
        EXPECT_GT(PixelsOf(gBankFirstSprite[47] - 1 + 20 + r.colour, gSideColours[r.side]), 100);
        EXPECT_GT(PixelsOf(p.colourSprite, gSideColours[r.side]), 10);
    }
    EXPECT_NE(seen[0], seen[1]);
    EXPECT_NE(seen[0], seen[2]);
    EXPECT_NE(seen[1], seen[2]);
    DisplayRelease();
}
