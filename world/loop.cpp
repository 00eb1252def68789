// The simulation step with its fixed order of work, and the game speed. The frame driver that
// turns wall time into game time and decides how many steps run now is the view's
// (view/frame.cpp); a step reads no clock.
#include "world/loop.h"
#include "objects/docking.h"
#include "objects/transits.h"

#include <cstring>

#include "ai/ai.h"
#include "defs/defs.h"
#include "engine/text.h"
#include "objects/projectiles.h"
#include "objects/buildings.h"
#include "objects/economy.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "objects/unittick.h"
#include "world/exec.h"
#include "world/orders.h"
#include "world/outbox.h"
#include "world/session.h"
#include "world/steplog.h"

double  gGameTime;
double  gTimeAccum;
double  gStepTime;
double  gNetStepLength = 0.1;
double  gGameSpeed = 1.0;
double  gSideSpeeds[8] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};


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

// ---- The step ----

void PlayerLevelStep(int side) {
    Population& p = gPopulation[side];
    if (p.total < p.capacity) PopulationAdd(side, 0);
    else if (p.total > p.capacity) PopulationRemove(side, 0);
}

void PlayerResourceCheck(int side) {
    for (int k = 0; k < 10; k++)
        if (gResourceStocks[side].amount[k] > gStorageLimits[side].limits[k]) ResourceTrimExcess(side, k);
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
    if (pow.supplied != pow.lastSupplied || pow.demanded != pow.lastDemanded) PowerRatioUpdate(side);
    pop.total = int32_t(pop.exactTotal);
    // A clock further behind than any play leaves it (a damaged or edited file) catches up a
    // day at most, instead of looping for ever.
    if (gGameTime - pop.levelClock > CLOCK_LAG_MAX) pop.levelClock = gGameTime - CLOCK_LAG_MAX;
    if (gGameTime - sto.checkTime > CLOCK_LAG_MAX) sto.checkTime = gGameTime - CLOCK_LAG_MAX;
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
    if (gPlanetLive) TransitClockStep(side);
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
    if (gPanelRedraw) OutboxPanel(uint8_t(side), 6);
    gPanelRedraw = 0;
    left = BuildingHeaderSlots(side);
    for (int s = 1; s < SIDE_SLOTS && left > 0; s++) {
        if (gBuildings[side][s].type == 0) continue;
        gTickSlot = uint16_t(s);
        gTickBuilding = &gBuildings[side][s];
        BuildingTick();
        left--;
    }
    // A building refresh redraws the buildings list and the page of one building alike.
    if (gPanelRedraw) {
        OutboxPanel(uint8_t(side), 8);
        OutboxPanel(uint8_t(side), 7);
    }
}

void GameTick() {
    StepLogStepStart();   // the step handed up to the program's log, when it keeps one
    if (gAiEnabled) AiUpdate(gStepTime);
    if (gOrderCount > 0) OrderQueueExecute();
    for (int side = 0; side < SIDES; side++)
        if (gPlayers[side].flags & PLAYER_ACTIVE) SideStep(side);
    ProjectilesStep();
    EffectsStep();
    gTickUnit = nullptr;
    gTickBuilding = nullptr;
    gStepsRun++;
    StepLogStepEnd();
}

// ---- Game speed ----

void GameSpeedUpdate() {
    double p = 1.0;
    for (int s = 0; s < 8; s++)
        if ((gPlayers[s].flags & (PLAYER_ACTIVE | PLAYER_HUMAN)) == (PLAYER_ACTIVE | PLAYER_HUMAN))
            p *= gSideSpeeds[s];
    gGameSpeed = p > 0 ? p : 1.0;
}

// The new speed travels in the event's last two words, so the line shows the speed of that
// change even when the frame makes another.
static void OutboxGameSpeed() {
    int32_t w[2];
    memcpy(w, &gGameSpeed, sizeof w);
    OutboxPost(OUT_GAME_SPEED, OUTBOX_ALL_SIDES, 0, -1, -1, w[0], w[1]);
}

void GameSpeedUp(int side) {
    if (side < 0 || side >= 8) return;
    if (gSideSpeeds[side] < 2.0) gSideSpeeds[side] *= 1.2;
    GameSpeedUpdate();
    OutboxGameSpeed();
}

void GameSpeedDown(int side) {
    if (side < 0 || side >= 8) return;
    if (gSideSpeeds[side] > 0.25) gSideSpeeds[side] /= 1.2;
    GameSpeedUpdate();
    OutboxGameSpeed();
}
