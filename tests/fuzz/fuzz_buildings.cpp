// One side's buildings, sub-slot records, stocks, people and power from the input, as a save
// could carry them: the table check refuses what does not fit, and what it accepts is stepped
// for a few game seconds without a crash, a hang or a write outside a table.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "defs/defs.h"
#include "defs/handlers.h"
#include "objects/buildings.h"
#include "objects/economy.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/session.h"

// The definitions are made once and kept, while each run clears the world tables, lays the input
// over side 0's records and asks BuildingTablesCheck for a verdict. Only an accepted set gets its
// header counts filled in and goes on to GameTick. The input is read round and round, so a short
// one still fills every record, and clearing first keeps one run's buildings out of the next.
static void Types() {
    static const int kClasses[] = {26, 23, 24, 22, 21, 31, 28, 33, 32, 27, 29, 30, 6, 13, 12, 1, 2, 11};
    int t = 1;
    for (int cls : kClasses) {
        BuildingType& b = gBuildingTypes[t++];
        memset(&b, 0, sizeof b);
        b.typeClass = uint8_t(cls);
        b.sizeA = b.sizeB = 2;
        for (int x = 0; x < 2; x++)
            for (int y = 0; y < 2; y++) b.footprint[x][y] = 1;
        b.maxHitPoints = 100;
        b.buildTime = 5;
        b.buildStep = 0.25;
        b.hitPointsStep = 5;
        b.overlayCount = 2;
        b.sight = 2;
        b.power = 20;
        b.human = 3;
        b.builder = 2;
        b.mineKinds[0] = 1;
        b.mineAmounts[0] = 5;
        b.defaultActivity = 136;
        // t has already moved on to the next type here, so type 1 upgrades to 2 and so on up to
        // 17; types 17 and 18 get 0, which ends the chain.
        b.upgradeNext = t < 18 ? t : 0;
        b.equivalentUnit = 1;
        b.productionTimes[1] = 1.0;
        b.cost[0] = DefCost{1, 10};
        b.costB[0] = DefCost{1, 1};
        b.usesPeople = uint8_t(cls % 2);
    }
    gUnitTypes[1].typeClass = 3;
    gUnitTypes[1].maxHitPoints = 10;
    gUnitTypes[1].buildTime = 2;
    gProjectDefs[1].buildingClass = 31;
    gProjectDefs[1].buildTime = 3;
    RegisterOrderHandlers();
    RegisterBuildingKindHandlers();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = false;
    if (!ready) {
        DefsClearTables();
        Types();
        ready = true;
    }
    if (size < 64) return 0;
    MapClearAll();
    MapSetSize(64, 64);
    for (int i = 0; i < MAP_CELLS; i++) gPassability[i] = 1;
    TablesClear();
    BuildingTablesClear();
    ResearchStatesClear();
    LoopEconomyReset();
    gGameTime = 0;
    gCurrentPlanet = 1;
    gMineEntryCount = 4;
    gPlayers[0].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
    size_t k = 0;
    // k runs on across the calls, so each table continues where the last one stopped and wraps to
    // data[0] at the end of the input.
    auto take = [&](void* to, size_t n) {
        uint8_t* p = static_cast<uint8_t*>(to);
        for (size_t i = 0; i < n; i++) p[i] = data[k++ % size];
    };
    // Up to 12 buildings raw, their records raw, then the side's economy records raw.
    int n = 1 + data[0] % 12;
    for (int i = 0; i < n; i++) {
        int slot = 1 + data[(i + 1) % size] % 99;
        take(&gBuildings[0][slot], sizeof(Building));
        // 0 leaves the slot empty, 1 to 18 are the types made above, and 19 is a number that Types
        // does not fill.
        gBuildings[0][slot].type = uint16_t(gBuildings[0][slot].type % 20);
    }
    take(gTrainingSlots[0], sizeof gTrainingSlots[0]);
    take(gLabSlots[0], sizeof gLabSlots[0]);
    take(gMineSlots[0], sizeof gMineSlots[0]);
    take(&gResourceStocks[0], sizeof gResourceStocks[0]);
    take(&gPopulation[0], sizeof gPopulation[0]);
    take(&gPowerBalance[0], sizeof gPowerBalance[0]);
    take(gDepositMap, 256);
    if (!BuildingTablesCheck()) return 0;
    // Counted from the table and not taken from n, since a repeated slot or a type of 0 makes it
    // smaller: picks of 5, 5 and 9, with type 0 landing in 9, give at most 1.
    int live = 0;
    for (int s = 1; s < SIDE_SLOTS; s++) live += gBuildings[0][s].type != 0;
    BuildingHeaderSlots(0) = uint16_t(live);
    BuildingHeaderLive(0) = double(live);
    for (int step = 0; step < 40; step++) {
        gGameTime += 0.25;
        GameTick();
    }
    return 0;
}
