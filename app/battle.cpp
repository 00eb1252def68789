// The headless battle of app/battle.h: a campaign start as the tests' session runner makes it,
// then one fixed step a frame through the program's own step, drain and drawing.
#include "app/battle.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/ai.h"
#include "engine/fast.h"
#include "engine/gamestate.h"
#include "app/linefile.h"
#include "frontend/frontend.h"
#include "platform/plat.h"
#include "view/frame.h"
#include "view/view.h"
#include "world/digest.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/rules.h"
#include "world/session.h"

int32_t gAppBattle;

namespace {

enum { BATTLE_FILE_MAX = 64 * 1024, BATTLE_ORDERS_MAX = 256 };

struct BattleOrder {
    int64_t  step;
    uint16_t target, owner, codeA, codeB;
    int32_t  params[ORDER_PARAMS];
};

struct BattleConfig {
    int    planet = 1, race = 1, sides = 3, setupSeed = 0, sessionSeed = 0;
    int    computer = 0;          // 1: the computer sides play (gAiEnabled)
    int    duel = 0;              // 1: the network planet's duel map, two computer sides, enemies
    double stepLength = 0.1;
    int64_t steps = 0;
};

BattleConfig sConfig;
BattleOrder  sOrders[BATTLE_ORDERS_MAX];
int          sOrderCount;
int64_t      sStep;

int InRange(long v, long lo, long hi) { return v >= lo && v <= hi; }

// One line: 0 taken (or blank), -1 damaged.
int BattleLine(char* line) {
    char* hash = strchr(line, '#');
    if (hash) *hash = 0;
    char key[32];
    int at = 0;
    if (sscanf(line, " %31s %n", key, &at) != 1) return 0;
    const char* rest = line + at;
    if (strcmp(key, "order") == 0) {
        if (sOrderCount >= BATTLE_ORDERS_MAX) return -1;
        long v[5 + ORDER_PARAMS];
        int n = 0, used = 0;
        while (n < 5 + ORDER_PARAMS && sscanf(rest, " %ld%n", &v[n], &used) == 1) { rest += used; n++; }
        if (n < 5 || !InRange(v[0], 0, 1000000)) return -1;
        for (int i = 1; i < 5; i++) if (!InRange(v[i], 0, 0xFFFF)) return -1;
        BattleOrder& o = sOrders[sOrderCount++];
        o.step = v[0];
        o.target = uint16_t(v[1]);
        o.owner = uint16_t(v[2]);
        o.codeA = uint16_t(v[3]);
        o.codeB = uint16_t(v[4]);
        for (int i = 0; i < ORDER_PARAMS; i++) o.params[i] = i + 5 < n ? int32_t(v[i + 5]) : -1;
        return 0;
    }
    if (strcmp(key, "steplength") == 0) {
        double d = 0;
        if (sscanf(rest, "%lf", &d) != 1 || !(d > 0 && d <= 10.0)) return -1;
        sConfig.stepLength = d;
        return 0;
    }
    long v = 0;
    if (sscanf(rest, "%ld", &v) != 1) return -1;
    if (strcmp(key, "planet") == 0 && InRange(v, 1, MAX_PLANETS - 1)) sConfig.planet = int(v);
    else if (strcmp(key, "race") == 0 && InRange(v, 0, 2)) sConfig.race = int(v);
    else if (strcmp(key, "sides") == 0 && InRange(v, 1, 8)) sConfig.sides = int(v);
    else if (strcmp(key, "setupseed") == 0 && InRange(v, 0, 59)) sConfig.setupSeed = int(v);
    else if (strcmp(key, "sessionseed") == 0 && InRange(v, 0, 255)) sConfig.sessionSeed = int(v);
    else if (strcmp(key, "steps") == 0 && InRange(v, 0, 1000000)) sConfig.steps = v;
    else if (strcmp(key, "computer") == 0 && InRange(v, 0, 1)) sConfig.computer = int(v);
    else if (strcmp(key, "duel") == 0 && InRange(v, 0, 1)) sConfig.duel = int(v);
    else return -1;
    return 0;
}

int BattleRead(const char* path) {
    sConfig = BattleConfig{};
    sOrderCount = 0;
    if (LineFileRead(path, "battle file", BATTLE_FILE_MAX, BattleLine) != 0) return -1;
    return 0;
}

// The sides beyond the campaign's two computer ones, and the seeds, as the session runner
// sets them.
void BattleSides() {
    int planet = sConfig.planet;
    int computerRace = gPlayers[1].race ? gPlayers[1].race : (sConfig.race <= 1 ? 2 : 1);
    for (int s = 1; s < 8; s++) {
        if (s < sConfig.sides) {
            if (!(gPlayers[s].flags & PLAYER_PRESENT)) {
                SetupPlayerSlot(s, PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_COMPUTER, computerRace,
                                gGameTime, s, "cpu", -1);
                PickStartPosition(s, planet);
            }
            gPlayers[s].flags |= PLAYER_ACTIVE;
        } else if (s < 3) {
            gPlayers[s].flags = 0;
        }
    }
    SetupAlliancesCampaign();
    gSessionSeed = sConfig.sessionSeed & 0xFF;
    RandomSeed(gSessionSeed);
    gAiEnabled = sConfig.computer;
}

}  // namespace

int AppBattleWanted() {
    const char* path = getenv("VELMORA_BATTLE");
    return path && *path;
}

// The duel: no person takes part; side 0 of race 1 and side 1 of race 2 are computer places of
// a network game on the duel map, started as the lobby starts one.
static int DuelStart() {
    LobbyGameRecord rec;
    memset(&rec, 0, sizeof rec);
    snprintf(rec.map.folder, sizeof rec.map.folder, "Maps\\");
    snprintf(rec.map.fileName, sizeof rec.map.fileName, "Duel.map");
    rec.seed = uint8_t(sConfig.sessionSeed);
    memset(gSessionSides, 0, sizeof gSessionSides);
    for (int s = 0; s < 2; s++) {
        gSessionSides[s].flags = 11;   // present, active, computer
        gSessionSides[s].race = uint8_t(1 + s);
        gSessionSides[s].colour = uint8_t(s);
        snprintf(gSessionSides[s].name, sizeof gSessionSides[s].name, "cpu%d", s);
        gSessionSides[s].netId = -1;
    }
    gLobbyLocalSlot = 0;
    gLobbyPlayerCount = 0;
    if (StartNetworkGame(&rec) < 0) {
        fprintf(stderr, "velmora: the duel map cannot be loaded: %s\n", gSessionError);
        return -1;
    }
    AllianceSet(0, 1, 2);
    AllianceSet(1, 0, 2);
    gAiEnabled = sConfig.computer;
    return 0;
}

int AppBattleStart() {
    if (BattleRead(getenv("VELMORA_BATTLE")) != 0) return -1;
    if (sConfig.duel) {
        if (DuelStart() != 0) return -1;
        sStep = 0;
        gAppBattle = 1;
        gGameState = GS_GAME;
        return 0;
    }
    Planet& p = gPlanets[sConfig.planet];
    if (!p.mapName[0]) {
        snprintf(p.mapFolder, sizeof p.mapFolder, "dane\\");
        snprintf(p.mapName, sizeof p.mapName, "Demo01.map");
    }
    gStarSystems[1].planets[0] = sConfig.planet;
    SessionStartCampaign(sConfig.race, 0, sConfig.setupSeed);
    if (gSessionError[0] && strstr(gSessionError, "refused")) {
        fprintf(stderr, "velmora: %s\n", gSessionError);
        return -1;
    }
    BattleSides();
    sStep = 0;
    gAppBattle = 1;
    gGameState = GS_GAME;
    return 0;
}

// The digest and its parts (their low halves, so a test that finds the digests apart can
// say where) and the steps run.
static void BattleTraceEnd() {
    uint64_t d = WorldDigest();
    WorldDigestParts parts;
    WorldDigestCompute(&parts);
    for (int i = 0; i < DIGEST_PARTS; i++) {
        char key[48];
        snprintf(key, sizeof key, "digest_%s", WorldDigestPartName(i));
        PlatTrace(key, int(uint32_t(parts.part[i])));
    }
    PlatTrace("battle_steps", int(sStep));
    PlatTrace("digest_lo", int(uint32_t(d)));
    PlatTrace("digest_hi", int(uint32_t(d >> 32)));
}

void AppBattleFrame() {
    if (sStep < sConfig.steps) {
        for (int k = 0; k < sOrderCount; k++) {
            const BattleOrder& o = sOrders[k];
            if (o.step != sStep) continue;
            memcpy(gOrderParams, o.params, sizeof gOrderParams);
            OrderQueueAdd(o.target, o.owner, o.codeA, o.codeB);
        }
        gStepTime = sConfig.stepLength;
        gGameTime += gStepTime;
        gTimeAccum = gGameTime;
        GameTick();
        FrameStepEvents();
        sStep++;
        ViewDrainOutbox();
        DrawAndPresentGameView();
        return;
    }
    BattleTraceEnd();
    gAppBattle = 0;
    AppClose();
}

void AppBattleOver() {
    // A side was beaten before the steps ran out: the end screen took the game out of its
    // state. The battle's trace is that of the step it ended on; then the program goes on
    // through its own screens (the pop-up, the results) as a player's would.
    PlatTrace("battle_over", gGameState);
    BattleTraceEnd();
    gAppBattle = 0;
}
