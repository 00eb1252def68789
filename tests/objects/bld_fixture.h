// A small world for the building and economy tests: an open 64 x 64 map, side 0 human and
// present, a handful of building and unit types of their own, and the real handler tables.
#pragma once
#include <cstring>

#include "defs/defs.h"
#include "defs/handlers.h"
#include "objects/buildings.h"
#include "objects/create.h"
#include "objects/economy.h"
#include "objects/research.h"
#include "objects/panel_lists.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/session.h"

// Builds a small game state from nothing, so a building test starts from known numbers and can run
// one building at a time. BxWorld clears the shared global tables, opens the map, sets up two
// players and defines the types through BxType; BxPut then places a building in working order and
// BxTick runs it up to the clock. The state lives in globals, so BxWorld has to come first, and
// calling it again drops what an earlier case changed.
enum {
    BX_PLANT = 80, BX_HOUSE = 81, BX_MINE = 82, BX_CAMP = 83, BX_LAB = 84, BX_BASE = 85,
    UX_SOLO = 60, UX_SQUAD = 61, UX_TANK = 62,
};

// Returns a live reference into gBuildingTypes, zeroed first, so callers set only what differs
// from these defaults. Tests depend on the numbers: 5 hit points per 0.5 s step make one repaired
// point take 0.1 s at full rate.
inline BuildingType& BxType(int t, int cls, int w, int h) {
    BuildingType& b = gBuildingTypes[t];
    memset(&b, 0, sizeof b);
    b.typeClass = uint8_t(cls);
    b.sizeA = uint8_t(w);
    b.sizeB = uint8_t(h);
    for (int x = 0; x < w; x++)
        for (int y = 0; y < h; y++) b.footprint[x][y] = 1;
    b.maxHitPoints = 100;
    b.buildTime = 10;
    b.buildStep = 0.5;
    b.hitPointsStep = 5;
    b.overlayCount = 2;
    b.sight = 2;
    b.chainCount = 1;
    b.workParam = 50;
    return b;
}

inline void BxWorld() {
    DefsClearTables();
    InitGameData();
    MapClearAll();
    MapSetSize(64, 64);
    for (int i = 0; i < MAP_CELLS; i++) gPassability[i] = 1;
    TablesClear();
    BuildingTablesClear();
    ResearchStatesClear();
    LoopEconomyReset();
    OutboxClear();
    gGameTime = 0;
    gGameType = GAME_CAMPAIGN;
    gCurrentPlanet = 1;
    gMineEntryCount = 4;
    gPlayers[0].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
    gPlayers[0].race = 1;
    gPlayers[1].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_COMPUTER;
    gPlayers[1].race = 2;
    BuildingType& plant = BxType(BX_PLANT, 23, 2, 2);
    plant.power = 100;
    plant.human = 4;
    plant.usesPeople = 1;
    plant.defaultActivity = 134;
    BuildingType& house = BxType(BX_HOUSE, 24, 2, 2);
    house.power = 10;
    house.human = 30;
    house.defaultActivity = 135;
    BuildingType& mine = BxType(BX_MINE, 22, 2, 2);
    mine.power = 5;
    mine.defaultActivity = 114;
    mine.mineKinds[0] = 1;
    mine.mineAmounts[0] = 10;
    mine.capacity[1] = 1000;
    BuildingType& camp = BxType(BX_CAMP, 21, 2, 2);
    camp.defaultActivity = 1;
    camp.productionTimes[UX_SOLO] = camp.productionTimes[UX_SQUAD] = camp.productionTimes[UX_TANK] = 1.0;
    BuildingType& lab = BxType(BX_LAB, 31, 2, 2);
    lab.defaultActivity = 1;
    BuildingType& base = BxType(BX_BASE, 26, 3, 3);
    base.power = 50;
    base.defaultActivity = 138;
    for (int u : {UX_SOLO, UX_SQUAD, UX_TANK}) {
        UnitType& t = gUnitTypes[u];
        memset(&t, 0, sizeof t);
        t.typeClass = u == UX_TANK ? 12 : 3;
        t.maxHitPoints = 50;
        t.buildTime = 5;
        t.moveCodeA = 15;
        for (int s = 0; s < DEF_SIDES; s++) { t.stepSpeed[s] = 0.5; t.turnSpeed[s] = 0.2; t.armourPercent[s] = 100; }
    }
    // Set after the loop, whose memset would clear it again.
    gUnitTypes[UX_SQUAD].squadSize = 4;
    // Comes after the types have their classes; a test that changes a class has to register again.
    RegisterBuildingKindHandlers();
}

// A finished, working building of `type` at (x, y) for `side`: powered, staffed, idle.
inline int BxPut(int side, int type, int x, int y) {
    // Slot 0 is the failure result, never a building.
    int slot = PlaceBuilding(x, y, type, -1, side, CREATE_LIMIT_SETUP);
    if (!slot) return 0;
    Building& b = gBuildings[side][slot];
    // The working state is written straight into the record, so no construction time has to be run
    // first.
    b.activity = uint16_t(gBuildingTypes[type].defaultActivity);
    b.animSet = 1;
    b.flags = 3;
    b.progressFraction = 1.0;
    b.progress = 0;
    return slot;
}

// One step of the side's buildings up to gGameTime, as the game loop runs them.
inline void BxTick(int side, int slot) {
    // BuildingTick takes no arguments and works on these globals, so all three must name the same
    // building. Callers move gGameTime forward before the call, as that is where the time to work
    // comes from.
    gTickSide = uint16_t(side);
    gTickSlot = uint16_t(slot);
    gTickBuilding = &gBuildings[side][slot];
    BuildingTick();
    gTickBuilding = nullptr;
}
