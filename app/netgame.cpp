// The headless network game of app/netgame.h.
#include "app/netgame.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "defs/units.h"
#include "engine/gamestate.h"
#include "app/linefile.h"
#include "frontend/frontend.h"
#include "net/net.h"
#include "net/net_transport.h"
#include "objects/tables.h"
#include "platform/plat.h"
#include "view/frame.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/session.h"

int32_t gAppNet;

namespace {

enum { NETGAME_FILE_MAX = 8 * 1024, NETGAME_WAIT_MS = 30000 };

struct NetGameConfig {
    int    host = 0, players = 2, seed = 1, speed = 1, checks = 3;
    int    lobby = 0;             // the lobby's screens start the game; the file's orders and end follow
    double moves = 0;
    double until = 0;             // game seconds; 0: the checks end the run
    char   join[64] = "";
    char   name[32] = "player";
    char   map[32] = "Duel.map";
};

NetGameConfig sCfg;
int           sMovesGiven;
int           sLobbyWait;         // 1 until the lobby's game runs

int InRange(long v, long lo, long hi) { return v >= lo && v <= hi; }

int ConfigLine(char* line) {
    char* hash = strchr(line, '#');
    if (hash) *hash = 0;
    char key[32], text[64];
    int at = 0;
    if (sscanf(line, " %31s %n", key, &at) != 1) return 0;
    const char* rest = line + at;
    if (strcmp(key, "join") == 0 || strcmp(key, "name") == 0 || strcmp(key, "map") == 0) {
        if (sscanf(rest, "%63s", text) != 1) return -1;
        char* out = key[0] == 'j' ? sCfg.join : key[0] == 'n' ? sCfg.name : sCfg.map;
        size_t cap = key[0] == 'j' ? sizeof sCfg.join : key[0] == 'n' ? sizeof sCfg.name : sizeof sCfg.map;
        if (strlen(text) >= cap) return -1;
        // A map is a plain file name of the maps folder.
        if (key[0] == 'm' && (strchr(text, '/') || strchr(text, '\\') || strstr(text, ".."))) return -1;
        snprintf(out, cap, "%s", text);
        return 0;
    }
    if (strcmp(key, "moves") == 0 || strcmp(key, "until") == 0) {
        double d = 0;
        bool moves = key[0] == 'm';
        if (sscanf(rest, "%lf", &d) != 1 || !(d >= (moves ? 0.01 : 1.0) && d <= (moves ? 600.0 : 3600.0))) return -1;
        (moves ? sCfg.moves : sCfg.until) = d;
        return 0;
    }
    long v = 0;
    if (sscanf(rest, "%ld", &v) != 1) return -1;
    if (strcmp(key, "host") == 0 && InRange(v, 1, 8)) { sCfg.host = 1; sCfg.players = int(v); }
    else if (strcmp(key, "players") == 0 && InRange(v, 1, 8)) sCfg.players = int(v);
    else if (strcmp(key, "seed") == 0 && InRange(v, 0, 255)) sCfg.seed = int(v);
    else if (strcmp(key, "speed") == 0 && InRange(v, 1, 16)) sCfg.speed = int(v);
    else if (strcmp(key, "checks") == 0 && InRange(v, 1, 1000)) sCfg.checks = int(v);
    else if (strcmp(key, "lobby") == 0 && InRange(v, 0, 1)) sCfg.lobby = int(v);
    else return -1;
    return 0;
}

int ConfigRead(const char* path) {
    sCfg = NetGameConfig{};
    if (LineFileRead(path, "network game file", NETGAME_FILE_MAX, ConfigLine) != 0) return -1;
    if (!sCfg.host && !sCfg.join[0] && !sCfg.lobby) {
        fprintf(stderr, "velmora: the network game file %s says neither host nor join\n", path);
        return -1;
    }
    return 0;
}

// Polls the session until done() holds; 0, or -1 on a broken session or the time-out.
template <class F> int PollUntil(F done) {
    uint32_t start = PlatTicks();
    while (!done()) {
        if (NetTransportPoll() < 0) return -1;
        if (PlatTicks() - start > NETGAME_WAIT_MS) return -1;
        PlatSleep(5);
    }
    return 0;
}

void ProposeMove() {
    int side = gLocalSide;
    int su = gPlayers[side].startUnit[gCurrentPlanet];
    if (su <= 0) return;
    const Unit& u = gUnits[side][su];
    const UnitType& t = gUnitTypes[u.type];
    int k = sMovesGiven;
    OrderParamsClear();
    gOrderParams[0] = u.cellX + (k % 2 ? 3 : -3);
    gOrderParams[1] = u.cellY + (k % 3 ? 2 : -2);
    gOrderParams[12] = 9;
    IssueOrder(uint16_t(su), uint16_t(OWNER_UNIT | side), t.moveCodeA, t.moveCodeB);
}

}  // namespace

int AppNetWanted() {
    const char* path = getenv("VELMORA_NETGAME");
    return path && *path;
}

int AppNetStart() {
    if (ConfigRead(getenv("VELMORA_NETGAME")) != 0) return -1;
    if (sCfg.lobby) {
        // The menus run as always; a script takes them through the lobby to the game.
        sLobbyWait = 1;
        gAppNet = 1;
        gGameState = GS_MENU;
        return 0;
    }
    // The menus' start, which this start skips: the fonts, texts and pictures of the waiting
    // dialogs and the pause banner. The intro film is not for a game about to run.
    int32_t introPlayed = gIntroPlayed;
    gIntroPlayed = 1;
    int menus = MenuInit();
    gIntroPlayed = introPlayed;
    if (!menus) return -1;
    NetTransportSetName(sCfg.name);
    if (sCfg.host) {
        NetTransportSetGameName("test game");
        if (NetTransportHost(nullptr) != 0) { fprintf(stderr, "velmora: the game cannot be created\n"); return -1; }
        if (PollUntil([] { return int(gNetPlayerList.count) >= sCfg.players; }) != 0) {
            fprintf(stderr, "velmora: the players did not all join\n");
            return -1;
        }
        if (NetTransportLock() != 0) return -1;
    } else {
        if (NetTransportJoinAddress(sCfg.join) != 0) { fprintf(stderr, "velmora: no address %s\n", sCfg.join); return -1; }
        if (PollUntil([] { return gNetGameStarted && int(gNetPlayerList.count) >= sCfg.players; }) != 0) {
            fprintf(stderr, "velmora: the game did not start: %s\n", NetSessionRefusalText(gNetSession.refused));
            return -1;
        }
    }
    // The sides in the player list's order, the same on every peer.
    memset(gSessionSides, 0, sizeof gSessionSides);
    gLobbyLocalSlot = 0;
    for (uint32_t i = 0; i < gNetPlayerList.count; i++) {
        const NetPlayerEntry& e = gNetPlayerList.entries[i];
        SideSetup& s = gSessionSides[i];
        s.flags = 7;
        s.race = uint8_t(1 + i % 2);
        s.colour = uint8_t(i);
        snprintf(s.name, sizeof s.name, "%s", e.name);
        s.netId = e.netId;
        if (e.netId == NetTransportLocalId()) gLobbyLocalSlot = uint16_t(i);
    }
    gLobbyPlayerCount = int32_t(gNetPlayerList.count);
    LobbyGameRecord rec;
    memset(&rec, 0, sizeof rec);
    snprintf(rec.map.folder, sizeof rec.map.folder, "Maps\\");
    snprintf(rec.map.fileName, sizeof rec.map.fileName, "%s", sCfg.map);
    rec.seed = uint8_t(sCfg.seed);
    int wait = NetGameStart(&rec);
    if (wait < 0) {
        fprintf(stderr, "velmora: the network game failed to start: %s\n", gSessionError);
        return -1;
    }
    // Every side the same speed factor: the product over the human sides is the game's.
    gSideSpeeds[0] = double(sCfg.speed);
    GameSpeedUpdate();
    uint32_t start = PlatTicks();
    while (PlatTicks() - start < uint32_t(wait)) { NetTransportPoll(); PlatSleep(2); }
    sMovesGiven = 0;
    gAppNet = 1;
    gGameState = GS_GAME;
    RefreshClocks();
    PlatTrace("netgame_start", gLocalSide);
    return 0;
}

static bool RunDone() { return sCfg.until > 0 ? gGameTime >= sCfg.until : gNetSyncChecks >= sCfg.checks; }

void AppNetFrame(void (*frame)()) {
    if (sLobbyWait) {
        frame();
        if (gGameType != GAME_NET || gGameState != GS_GAME || gNetSession.endpoint < 0) return;
        sLobbyWait = 0;
        sMovesGiven = 0;
        PlatTrace("netgame_start", gLocalSide);
        return;
    }
    if (gGameState == GS_GAME && sCfg.moves > 0 && gGameTime >= sCfg.moves * (sMovesGiven + 1)) {
        ProposeMove();
        sMovesGiven++;
    }
    // The program's own frame of the state: the game, the waiting dialogs over it (menu
    // screens whose hook runs the game on) or the synchronised pause.
    frame();
    if (gNetSession.endpoint < 0 && !RunDone()) {
        // The session ended under this peer (it was dropped, or every other one left).
        PlatTrace("netgame_moves", sMovesGiven);
        PlatTrace("netgame_ms", int(gGameTime * 1000.0));
        PlatTrace("netgame_mismatches", gNetSyncMismatches);
        PlatTrace("netgame_bad", gNetBadMessages);
        PlatTrace("netgame_closed", gNetSyncChecks);
        gAppNet = 0;
        AppClose();
        return;
    }
    if (!RunDone()) return;
    PlatTrace("netgame_moves", sMovesGiven);
    PlatTrace("netgame_ms", int(gGameTime * 1000.0));
    PlatTrace("netgame_mismatches", gNetSyncMismatches);
    PlatTrace("netgame_bad", gNetBadMessages);
    PlatTrace("netgame_bad_packets", gNetSession.badPackets);
    PlatTrace("netgame_end", gNetSyncChecks);
    // The others may still need this peer's last announcements: they come before the leave.
    NetFlushSendBuffer();
    NetSendLeave();
    NetTransportPoll();
    NetTransportLeave();
    gAppNet = 0;
    AppClose();
}
