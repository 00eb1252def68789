// Game loop: wall time becomes game time scaled by the game speed, and simulation steps
// consume it. Single player runs one step per frame; a network game runs fixed 0.1 s steps
// held at the common time of all peers.
#include "world/loop.h"
#include "objects/docking.h"

#include <cstring>

#include "ai/ai.h"
#include "defs/defs.h"
#include "engine/clock.h"
#include "engine/shell.h"
#include "engine/sound.h"
#include "engine/text.h"
#include "frontend/net/net.h"
#include "objects/tables.h"
#include "objects/unittick.h"
#include "view/view.h"
#include "world/exec.h"
#include "world/orders.h"
#include "world/session.h"

double  gGameTime;
double  gRealTime;
double  gFrameWallTime;
double  gTimeAccum;
double  gStepTime;
double  gNetStepLength = 0.1;
double  gGameSpeed = 1.0;
double  gSideSpeeds[8] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
double  gFrameTimes[20];
int32_t gFrameTimeIndex;
double  gFrameRate;
double  gMaxSinglePlayerStep = 10.0;

int32_t gNetWaiting;
int32_t gNetCountdown = 60;
double  gNetWaitTime = 1.0;
double  gNetVoteTime = -1.0;

uint16_t    gTickSide;
uint16_t    gTickSlot;
Unit*       gTickUnit;
Building*   gTickBuilding;
Projectile* gTickProjectile;
MapEffect*  gTickEffect;
double      gStepBudget;
int32_t     gPanelRedraw;
int64_t     gStepsRun;

Population    gPopulation[8];
PowerBalance  gPowerBalance[8];
StorageLimits gStorageLimits[8];
ResourceStock gResourceStocks[8];

void LoopEconomyReset() {
    memset(gPopulation, 0, sizeof gPopulation);
    memset(gPowerBalance, 0, sizeof gPowerBalance);
    memset(gStorageLimits, 0, sizeof gStorageLimits);
    memset(gResourceStocks, 0, sizeof gResourceStocks);
    for (int s = 0; s < 8; s++) {
        gPowerBalance[s].ratio = 1.0;
        gPopulation[s].levelClock = gGameTime;
        gStorageLimits[s].checkTime = gGameTime + 10.0;
    }
}

// ---- Frames ----

void GameFrame() {
    GameInput();
    if (gGameState == 6) return;
    if (gGameType == GAME_NET) {
        NetSyncTick();
        if (gGameState != 2) return;
    }
    GameClockUpdate();
    GameRunTicks();
    DrawAndPresentGameView();
}

void GameFrameNoInput() {
    if (gGameState == 6) return;
    if (gGameType == GAME_NET) NetSyncTick();
    GameClockUpdate();
    GameRunTicks();
    DrawGameView();
}

void GameStepNoDraw() {
    GameClockUpdate();
    GameRunTicks();
}

void NetWaitFrame() {
    if (NetLocalIsLeader(-1) && double(TimerNow()) >= gNetResumeTime) {
        NetSendResume();
        NetWaitLeave();
        NetSyncWait();
        gNetPendingPause = 0;
        gNetSessionFlags &= ~0x40;
        RefreshClocks();
    }
    NetgameRead();
}

// ---- Clock ----

static void NetWaitEnd() {
    gNetWaiting = 0;
    gNetCountdown = 60;
    gNetWaitTime = 1.0;
}

static void NetAnnounceAhead() {
    if (gGameTime + gNetDelay > gLastProposalTime) {
        gLastProposalTime = gGameTime + gNetDelay;
        NetSendTime(gLastProposalTime);
        NetCommonTime();
    }
}

static void NetDropNotice(int32_t id) {
    int slot = NetPlayerIndex(id);
    char16_t line[160];
    const char16_t* name = slot >= 0 ? AnsiToWideTemp(gPlayers[slot].name) : u"";
    U16Format(line, 160, u"%s (%s)", GameText(166), name);
    MsgBarAddNotice(line);
}

static void NetLockstepHold() {
    double excess = gTimeAccum - gCommonTime;
    if (excess < 0) {
        if (gNetWaiting == 1) { NetWaitEnd(); gNetVoteTime = -1.0; WaitDialogClose(); }
        return;
    }
    gNetWaitTime += gStepTime;
    if (gNetVoteTime >= 0) {
        gNetVoteTime += gStepTime;
        if (gNetVoteTime > 5.0) {
            int32_t id = NetSlowestPlayerId();
            int slot = NetPlayerIndex(id);
            if (slot >= 0 && gLocalSide >= 0 && gLocalSide < 8 &&
                gNetVoteAnswers[slot] == 0 && (gNetSessionFlags & 0x80)) {
                NetDropPlayerVoted(id);
                NetDropNotice(id);
                gNetSessionFlags &= ~0x80;
                gNetPlayerCount--;
                gNetPlayerCountStart--;
                RefreshClocks();
            }
        }
    }
    gTimeAccum -= excess;
    gStepTime -= excess;
    if (gStepTime >= gNetStepLength) {
        if (gNetWaiting == 1) { NetWaitEnd(); WaitDialogClose(); }
    } else {
        if (gStepTime < 0) gStepTime = 0;
        if (gNetWaiting == 0) {
            gNetWaiting = 1;
            gLastProposalTime = gGameTime + gNetDelay;
            NetSendTime(gLastProposalTime);
            NetCommonTime();
        } else {
            NetCommonTime();
            WaitDialogOpen(NetPlayerIndex(NetSlowestPlayerId()));
        }
        int pressed = -1;
        if (gNetCountdown > 0 && gNetWaitTime - (60 - gNetCountdown) > 1.0) {
            int32_t id = NetSlowestPlayerId();
            gNetCountdown--;
            NetSendKeepAlive(id);
            NetAnnounceAhead();
            if (gNetCountdown <= 55) pressed = CountdownDialog();
        }
        if (gNetCountdown == 0 || pressed >= 0) {
            int32_t id = NetSlowestPlayerId();
            gNetCountdown = 60;
            gNetWaitTime = 1.0;
            NetAnnounceAhead();
            if (id == gNetLocalId) NetTransportDisconnect();
            else if (NetLocalIsLeader(id) && gNetVoteTime < 0) {
                if (gNetActiveCount > 2) { NetDropVoteStart(id); gNetSessionFlags |= 0x80; }
                else { NetDropPlayer(id); NetDropNotice(id); }
            }
            WaitDialogClose();
        }
        if (gNetLateStreak >= 30) gNetLateStreak--;
    }
}

void GameClockUpdate() {
    double now = ClockSeconds();
    gStepTime = (now - gRealTime) * gGameSpeed;
    gRealTime = now;
    gFrameWallTime = now;
    gTimeAccum += gStepTime;
    if (gGameType == GAME_NET) {
        NetLockstepHold();
        if (gGameTime >= gNetDelayAdaptTime) {
            if (gNetLateNotices >= 5 * gNetActiveCount && gNetDelay < 3.0) gNetDelay *= 1.1;
            if (gNetLateNotices <= 0) gNetDelay /= 1.1;
            double floor = 0.5 / (gFrameRate + 1);
            if (floor > gNetDelay) gNetDelay = floor;
            gNetLateNotices = 0;
            gNetDelayAdaptTime = gGameTime + 60.0;
        }
    }
    double span = gFrameWallTime - gFrameTimes[gFrameTimeIndex];
    // Twenty frames on one clock reading would divide by zero.
    gFrameRate = span > 0 ? 20.0 / span : gFrameRate;
    gFrameTimes[gFrameTimeIndex] = gFrameWallTime;
    gFrameTimeIndex = (gFrameTimeIndex + 1) % 20;
}

void GameRunTicks() {
    if (gGameType == GAME_NET) {
        while (gGameTime + gNetStepLength <= gTimeAccum) {
            gStepTime = gNetStepLength;
            gGameTime += gStepTime;
            if (gIncomingCount > 0) OrderIncomingMerge(gGameTime);
            GameTick();
        }
    } else {
        gStepTime = gTimeAccum - gGameTime;
        if (gStepTime > 0) {
            // A frame after a machine sleep would otherwise hand every object one huge
            // budget; the excess is dropped, which only slows the game down for that frame.
            if (gStepTime > gMaxSinglePlayerStep) {
                gStepTime = gMaxSinglePlayerStep;
                gTimeAccum = gGameTime + gStepTime;
            }
            gGameTime = gTimeAccum;
            GameTick();
        }
    }
    PlayPlanetAmbientSounds();
}

// ---- The step ----

static void PowerRatioStep(int side) {
    PowerBalance& p = gPowerBalance[side];
    double r = double(p.supplied + 1) / double(p.demanded + 1);
    p.ratio = r > 1.0 ? 1.0 : r;
    p.lastSupplied = p.supplied;
    p.lastDemanded = p.demanded;
}

void PlayerLevelStep(int side) {
    // Population growth towards the housing capacity belongs to the economy, which is not
    // built yet: the stamp advances and the people stay as they are.
    (void)side;
}

void PlayerResourceCheck(int side) {
    for (int k = 0; k < 10; k++) {
        int32_t& stock = gResourceStocks[side].amount[k];
        int32_t limit = gStorageLimits[side].limits[k];
        if (limit >= stock) continue;
        int n = int((double(stock) - limit) * 0.1);
        if (n > 0) {
            int taken = n < stock ? n : stock;
            stock -= taken;
            AiNoteIncome(side, k, -taken);
        }
    }
}

static void BuildingTickLeast() {
    // The building tick belongs to the building handlers, which are not built yet: the
    // building is stepped up to now without work.
    gStepBudget = gGameTime - gTickBuilding->stepTime;
    gTickBuilding->stepTime = gGameTime;
}

static void SideStep(int side) {
    gTickSide = uint16_t(side);
    Population& pop = gPopulation[side];
    PlayerLimits& lim = gPlayerLimits[side];
    StorageLimits& sto = gStorageLimits[side];
    PowerBalance& pow = gPowerBalance[side];
    pop.capacity = pop.capacityGathered;
    memcpy(lim.capacity, lim.contributions, sizeof lim.capacity);
    memcpy(sto.limits, sto.gathered, sizeof sto.limits);
    if (pow.supplied != pow.lastSupplied || pow.demanded != pow.lastDemanded) PowerRatioStep(side);
    pop.total = int32_t(pop.exactTotal);
    while (gGameTime - pop.levelClock >= 5.0) {
        PlayerLevelStep(side);
        pop.levelClock += 5.0;
        for (int b = 1; b < SIDE_SLOTS; b++) {
            const Building& bd = gBuildings[side][b];
            if (bd.type && bd.type < MAX_BUILDING_TYPES && bd.animSet && DockClassOf(gBuildingTypes[bd.type].typeClass))
                DockSlotRelinkUnits(side, bd.subSlot);
        }
    }
    while (gGameTime - sto.checkTime >= 5.0) {
        sto.checkTime += 5.0;
        PlayerResourceCheck(side);
    }
    if (gPlanetLive) {
        while (gGameTime - gPlayers[side].transitClock >= 1.0) gPlayers[side].transitClock += 1.0;
    }
    pow.supplied = 0;
    pow.demanded = 0;
    pop.capacityGathered = 0;
    pop.healthGathered = 0;
    pop.maxHealthGathered = 0;
    memset(lim.contributions, 0, sizeof lim.contributions);
    memset(sto.gathered, 0, sizeof sto.gathered);

    // The walks count occupied slots: the live count leaves out dying units whose slot is
    // still in use, and would stop before the highest live ones.
    gPanelRedraw = 0;
    int left = UnitHeaderSlots(side);
    for (int s = 1; s < SIDE_SLOTS && left > 0; s++) {
        if (gUnits[side][s].type == 0) continue;
        gTickSlot = uint16_t(s);
        gTickUnit = &gUnits[side][s];
        UnitTick();
        left--;
    }
    if (gPanelRedraw) PanelCommand(6);
    gPanelRedraw = 0;
    left = BuildingHeaderSlots(side);
    for (int s = 1; s < SIDE_SLOTS && left > 0; s++) {
        if (gBuildings[side][s].type == 0) continue;
        gTickSlot = uint16_t(s);
        gTickBuilding = &gBuildings[side][s];
        BuildingTickLeast();
        left--;
    }
    if (gPanelRedraw) PanelCommand(8);
}

void GameTick() {
    if (gAiEnabled) AiUpdate(gStepTime);
    if (gOrderCount > 0) OrderQueueExecute();
    for (int side = 0; side < SIDES; side++)
        if (gPlayers[side].flags & PLAYER_ACTIVE) SideStep(side);
    gTickUnit = nullptr;
    gTickBuilding = nullptr;
    gStepsRun++;
}

// ---- Game speed ----

void GameSpeedUpdate() {
    double p = 1.0;
    for (int s = 0; s < 8; s++)
        if ((gPlayers[s].flags & (PLAYER_ACTIVE | PLAYER_HUMAN)) == (PLAYER_ACTIVE | PLAYER_HUMAN))
            p *= gSideSpeeds[s];
    gGameSpeed = p > 0 ? p : 1.0;
}

void GameSpeedUp(int side) {
    if (side < 0 || side >= 8) return;
    if (gSideSpeeds[side] < 2.0) gSideSpeeds[side] *= 1.2;
    GameSpeedUpdate();
    ShowGameSpeed();
}

void GameSpeedDown(int side) {
    if (side < 0 || side >= 8) return;
    if (gSideSpeeds[side] > 0.25) gSideSpeeds[side] /= 1.2;
    GameSpeedUpdate();
    ShowGameSpeed();
}
