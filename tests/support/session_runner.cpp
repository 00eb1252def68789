// Headless session runner (see session_runner.h).
#include "tests/support/session_runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ai/ai.h"
#include "defs/anims.h"
#include "defs/defs.h"
#include "engine/fast.h"
#include "engine/res.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/map.h"
#include "frontend/frontend.h"
#include "world/outbox.h"
#include "world/rules.h"
#include "world/session.h"

#ifndef VM_DEMO_DIR
#define VM_DEMO_DIR "build/data"
#endif

// -2 before the first attempt, -1 once the demo bank failed to open, 0 once loaded. The -1 stays,
// so a later call fails at once without trying the bank again.
static int sInit = -2;
static SessionRunConfig sConfig;
// Carries over between calls: after SessionRunnerSteps(50) the next call begins at step 50, so an
// order for step 60 falls in that one.
static int64_t sStep;

int SessionRunnerInit() {
    if (sInit == 0) {
        // Tests change definitions and handler rows for their fixtures; every session starts
        // again from the demo's own, as a fresh program would.
        gAnimFrameCount = 0;
        InitGameData();
        ResetResearch();
        DefsLoadAll(1);
        RegisterBuildingKindHandlers();
        FinishBuildingTypes();
        return 0;
    }
    if (sInit != -2) return sInit;
    // The last argument 0 keeps a value already in the environment, so a folder chosen beforehand,
    // as TestDataDirMake does, wins over the demo folder.
    setenv("VELMORA_DATA", VM_DEMO_DIR, 0);
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ResBankOpen("vl_ex");
    if (ResBankOpen("vl") != 0) {
        fprintf(stderr, "session runner: no demo bank \"vl\" in %s\n", VM_DEMO_DIR);
        return sInit = -1;
    }
    InitGameData();
    ResetResearch();
    DefsLoadAll(1);
    RegisterBuildingKindHandlers();
    // The program's loading step 7: idle codes and the other class values of the types.
    FinishBuildingTypes();
    return sInit = 0;
}

int SessionRunnerStart(const SessionRunConfig& cfg) {
    // Changes a test made after its own SessionRunnerInit are kept.
    if (sInit == -2) SessionRunnerInit();
    if (sInit != 0) return -1;
    sConfig = cfg;
    sStep = 0;
    int planet = cfg.planet > 0 && cfg.planet < MAX_PLANETS ? cfg.planet : 1;
    Planet& p = gPlanets[planet];
    if (!p.mapName[0]) {
        snprintf(p.mapFolder, sizeof p.mapFolder, "dane\\");
        snprintf(p.mapName, sizeof p.mapName, "Demo01.map");
    }
    // The campaign start on this planet, with the set-up seed given and the chosen sides. Nothing
    // drains the outbox here: it holds what this start and the steps after it post.
    OutboxClear();
    // SessionStartCampaign takes no planet, so the choice is placed in the star system table
    // before the call.
    gStarSystems[1].planets[0] = planet;
    SessionStartCampaign(cfg.race, 0, cfg.setupSeed);
    // Only an error text containing "refused" fails the start; other text in gSessionError does
    // not.
    if (gSessionError[0] && strstr(gSessionError, "refused")) return -1;
    int computerRace = gPlayers[1].race ? gPlayers[1].race : (cfg.race <= 1 ? 2 : 1);
    // Slot 0 is not touched. With sides = 2, slot 1 is filled if absent and made active, and slot
    // 2 is cleared; slots 3 to 7 keep what the start gave them.
    for (int s = 1; s < 8; s++) {
        if (s < cfg.sides) {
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
    // Only the low byte counts: 256 seeds the run as 0 does. Seeding after the set-up keeps draws
    // made there from shifting the sequence the steps use.
    gSessionSeed = cfg.sessionSeed & 0xFF;
    RandomSeed(gSessionSeed);
    gAiEnabled = cfg.computerPlayers ? 1 : 0;
    return 0;
}

void SessionRunnerSteps(int64_t n, const SessionRunOrder* orders, int count) {
    for (int64_t i = 0; i < n; i++, sStep++) {
        // The whole list is scanned at each step, so it need not be sorted. Orders for the same
        // step are queued in list order; one for a step already past is not queued.
        for (int k = 0; k < count; k++) {
            if (orders[k].step != sStep) continue;
            memcpy(gOrderParams, orders[k].params, sizeof gOrderParams);
            OrderQueueAdd(orders[k].target, orders[k].owner, orders[k].codeA, orders[k].codeB);
        }
        gStepTime = sConfig.stepLength;
        gGameTime += gStepTime;
        gTimeAccum = gGameTime;
        GameTick();
    }
}

void SessionRunnerStepAiApart(uint64_t (*outside)(), uint64_t* before, uint64_t* after) {
    gStepTime = sConfig.stepLength;
    gGameTime += gStepTime;
    gTimeAccum = gGameTime;
    *before = outside();
    if (gAiEnabled) AiUpdate(gStepTime);
    *after = outside();
    int32_t on = gAiEnabled;
    // The update has already run above, so the flag is lowered to keep GameTick from running it a
    // second time in this step, then put back.
    gAiEnabled = 0;
    GameTick();
    gAiEnabled = on;
    sStep++;
}

SessionNetConfig SessionNetEightComputerEnemies() {
    SessionNetConfig cfg;
    for (int s = 0; s < 8; s++) {
        cfg.flags[s] = 11;
        cfg.races[s] = 1 + s % 2;
        for (int o = 0; o < 8; o++) cfg.alliances[s][o] = s == o ? 0 : 2;
    }
    cfg.computerPlayers = true;
    return cfg;
}

int SessionRunnerStartNetwork(const SessionNetConfig& cfg) {
    if (sInit == -2) SessionRunnerInit();
    if (sInit != 0) return -1;
    // Back to the defaults, or the step length of an earlier campaign session would carry over
    // into this one.
    sConfig = SessionRunConfig{};
    sStep = 0;
    LobbyGameRecord rec;
    memset(&rec, 0, sizeof rec);
    snprintf(rec.map.folder, sizeof rec.map.folder, "Maps\\");
    snprintf(rec.map.fileName, sizeof rec.map.fileName, "%s", cfg.mapFile);
    rec.seed = uint8_t(cfg.seed);
    memset(gSessionSides, 0, sizeof gSessionSides);
    int humans = 0;
    for (int s = 0; s < 8; s++) {
        gSessionSides[s].flags = uint8_t(cfg.flags[s]);
        gSessionSides[s].race = uint8_t(cfg.races[s]);
        gSessionSides[s].colour = uint8_t(s);
        snprintf(gSessionSides[s].name, sizeof gSessionSides[s].name, "player%d", s);
        // Bit 4 tells a human: 7 is 4 + 2 + 1 and gets the id 100 + s, while 11 is 8 + 2 + 1 and
        // gets -1.
        bool human = (cfg.flags[s] & 4) != 0;
        gSessionSides[s].netId = human ? 100 + s : -1;
        humans += human;
    }
    gLobbyLocalSlot = cfg.localSide;
    gLobbyPlayerCount = humans;
    if (StartNetworkGame(&rec) < 0) return -1;
    for (int i = 0; i < 8; i++)
        for (int j = 0; j < 8; j++)
            if (cfg.alliances[i][j] && i != j) AllianceSet(i, j, cfg.alliances[i][j]);
    gAiEnabled = cfg.computerPlayers ? 1 : 0;
    return 0;
}

int64_t SessionRunnerUntil(bool (*done)(), int64_t limit) {
    int64_t n = 0;
    // done() is asked before each step, so a condition that already holds runs none. A return
    // equal to `limit` does not tell whether done() holds, as it is not asked after the last step.
    while (n < limit && !done()) {
        SessionRunnerSteps(1);
        n++;
    }
    return n;
}

uint64_t SessionRunnerDigest() { return WorldDigest(); }
int64_t SessionRunnerStep() { return sStep; }

SessionRunOrder SessionUnitOrder(int64_t step, uint16_t target, uint16_t owner, uint16_t codeA,
                                 uint16_t codeB) {
    SessionRunOrder o;
    o.step = step;
    o.target = target;
    o.owner = owner;
    o.codeA = codeA;
    o.codeB = codeB;
    for (int i = 0; i < ORDER_PARAMS; i++) o.params[i] = -1;
    return o;
}
