// State digest: FNV-1a over the simulation tables, in a fixed order.
#include "world/digest.h"

#include <cstring>

#include "ai/ai.h"
#include "engine/fast.h"
#include "defs/defs.h"
#include "objects/buildings.h"
#include "objects/docking.h"
#include "objects/research.h"
#include "objects/panel_lists.h"
#include "objects/projectiles.h"
#include "objects/squads.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "objects/transits.h"
#include "world/fog.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/pathstore.h"
#include "world/region.h"
#include "world/session.h"

static const uint64_t kFnvBasis = 1469598103934665603ull;

// While set, every byte range hashed here is also handed to it, in the digest's order.
static void (*sFeed)(const void* data, size_t n, void* ctx);
static void* sFeedCtx;

static uint64_t Fnv(uint64_t h, const void* data, size_t n) {
    if (sFeed) sFeed(data, n, sFeedCtx);
    const uint8_t* p = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < n; i++) { h ^= p[i]; h *= 1099511628211ull; }
    return h;
}

template <class T> static uint64_t FnvOf(uint64_t h, const T& v) { return Fnv(h, &v, sizeof v); }

static uint64_t DigestUnits() {
    uint64_t h = kFnvBasis;
    for (int s = 0; s < SIDES; s++)
        for (int i = 0; i < SIDE_SLOTS; i++) {
            Unit u = gUnits[s][i];
            u.group = 0;   // the local peer's control group
            h = FnvOf(h, u);
        }
    return h;
}

static uint64_t DigestMap() {
    uint64_t h = kFnvBasis;
    for (int i = 0; i < MAP_CELLS; i++) {
        MapCell c = gMapCells[i];
        c.tile &= uint16_t(~(MAP_TILE_FOGGED | MAP_TILE_EXPLORED));
        c.seenBy = 0;
        h = FnvOf(h, c);
    }
    h = Fnv(h, gPassability, sizeof gPassability);
    h = Fnv(h, gMapDecorations, sizeof gMapDecorations);
    h = Fnv(h, gMapObjectList, sizeof gMapObjectList);
    h = Fnv(h, gMapHalfLayer, sizeof gMapHalfLayer);
    h = Fnv(h, gStartPositions, sizeof gStartPositions);
    h = FnvOf(h, gMapWidth);
    h = FnvOf(h, gMapHeight);
    return h;
}

static uint64_t DigestSides() {
    uint64_t h = kFnvBasis;
    h = Fnv(h, gPlayers, sizeof gPlayers);
    h = Fnv(h, gPlayerLimits, sizeof gPlayerLimits);
    h = Fnv(h, gPopulation, sizeof gPopulation);
    h = Fnv(h, gPowerBalance, sizeof gPowerBalance);
    h = Fnv(h, gStorageLimits, sizeof gStorageLimits);
    h = Fnv(h, gResourceStocks, sizeof gResourceStocks);
    h = Fnv(h, gAlliances, sizeof gAlliances);
    h = Fnv(h, gResearchStates, sizeof gResearchStates);
    h = Fnv(h, gPanelBuildLists, sizeof gPanelBuildLists);
    h = Fnv(h, gPanelProjectLists, sizeof gPanelProjectLists);
    // Upgrades change the per-side values of the definitions.
    h = Fnv(h, gUnitTypes, sizeof gUnitTypes);
    h = Fnv(h, gWeaponDefs, sizeof gWeaponDefs);
    h = FnvOf(h, gBuildingCreatedFlag);
    h = FnvOf(h, gAiBuildingDone);
    for (int s = 0; s < 8; s++)
        for (int i = 0; i < TRANSIT_RECORDS; i++) {
            TransitRecord t = gTransits[s][i];
            for (TransitCargo& c : t.cargo) c.typeGroup &= CARGO_TYPE_MASK;   // the local peer's group bits
            h = FnvOf(h, t);
        }
    return h;
}

// The campaign's planet table and the session values the executor and the planet rules
// change; the speed factors come from orders, so they must agree as well.
static uint64_t DigestSession() {
    uint64_t h = kFnvBasis;
    h = Fnv(h, gPlanetState, sizeof gPlanetState);
    h = Fnv(h, gPlanetLeaveTime, sizeof gPlanetLeaveTime);
    h = Fnv(h, gPlanetConquestTime, sizeof gPlanetConquestTime);
    h = Fnv(h, gPlanetAttackTime, sizeof gPlanetAttackTime);
    h = Fnv(h, gPlanetReserved, sizeof gPlanetReserved);
    h = FnvOf(h, gPlanetAttackScore);
    h = FnvOf(h, gCurrentPlanet);
    h = FnvOf(h, gCurrentSystem);
    h = FnvOf(h, gGameType);
    h = FnvOf(h, gDepositReduction);
    h = FnvOf(h, gMapVersion);
    h = Fnv(h, gSideSpeeds, sizeof gSideSpeeds);
    // Read by the step and the executor: peers that disagree on them diverge.
    h = FnvOf(h, gPlanetLive);
    h = FnvOf(h, gSessionCheats);
    h = FnvOf(h, gTutorialStep);
    return h;
}

// The local queue only: what waits in the incoming buffer depends on when each peer received
// it, and it enters the simulation through the merge at its due time, alike everywhere.
static uint64_t DigestOrders() {
    uint64_t h = FnvOf(kFnvBasis, gOrderCount);
    h = Fnv(h, gOrderQueue, sizeof(OrderRecord) * size_t(gOrderCount > 0 ? gOrderCount : 0));
    return h;
}

// The computer player: its records, their count, its random stream, its parameters, whether
// it runs, and the next group-move tag of each side it plays (every peer moves those alike; a
// person's side takes its tags from its own peer's issuer, and the orders carry them).
static uint64_t DigestAi() {
    uint64_t h = Fnv(kFnvBasis, gAiPlayers, sizeof gAiPlayers);
    h = FnvOf(h, gAiPlayerCount);
    for (int s = 0; s < AI_SIDES; s++)
        if (gAiPlayers[s].nActive == 1) h = FnvOf(h, gGroupTagCounter[s]);
    h = FnvOf(h, gRandomSeeds[2]);
    uint8_t params[AI_PARAM_COUNT * 4];
    AiParamsBytes(params);
    h = Fnv(h, params, sizeof params);
    return FnvOf(h, gAiEnabled);
}

void WorldDigestCompute(WorldDigestParts* out) {
    out->part[DIGEST_UNITS] = DigestUnits();
    uint64_t hb = Fnv(kFnvBasis, gBuildings, sizeof gBuildings);
    hb = Fnv(hb, gTrainingSlots, sizeof gTrainingSlots);
    hb = Fnv(hb, gLabSlots, sizeof gLabSlots);
    out->part[DIGEST_BUILDINGS] = Fnv(hb, gMineSlots, sizeof gMineSlots);
    out->part[DIGEST_MAP] = DigestMap();
    out->part[DIGEST_DEPOSITS] = Fnv(kFnvBasis, gDepositMap, sizeof gDepositMap);
    out->part[DIGEST_SIDES] = DigestSides();
    out->part[DIGEST_ORDERS] = DigestOrders();
    out->part[DIGEST_RANDOM] = FnvOf(kFnvBasis, gRandomSeeds[0]);
    out->part[DIGEST_SIGHT] = Fnv(kFnvBasis, gSightCounts, sizeof gSightCounts);
    uint64_t hp = Fnv(kFnvBasis, gPathStore, sizeof gPathStore);
    hp = Fnv(hp, gPathSlotUsed, sizeof gPathSlotUsed);
    hp = Fnv(hp, gPathSlotsFree, sizeof gPathSlotsFree);
    out->part[DIGEST_PATHS] = RegionGraphDigest(hp);
    // Squad members and docks ride with the units they belong to.
    uint64_t hu = Fnv(out->part[DIGEST_UNITS], gSquadMembers, sizeof gSquadMembers);
    out->part[DIGEST_UNITS] = Fnv(hu, gDockSlots, sizeof gDockSlots);
    out->part[DIGEST_TIME] = FnvOf(kFnvBasis, gGameTime);
    out->part[DIGEST_SESSION] = DigestSession();
    uint64_t hc = Fnv(kFnvBasis, gProjectiles, sizeof gProjectiles);
    hc = Fnv(hc, gMapEffects, sizeof gMapEffects);
    out->part[DIGEST_COMBAT] = Fnv(hc, gTowerSlots, sizeof gTowerSlots);
    out->part[DIGEST_AI] = DigestAi();
    uint64_t all = kFnvBasis;
    for (int i = 0; i < DIGEST_PARTS; i++) all = FnvOf(all, out->part[i]);
    out->all = all;
}

uint64_t WorldDigest() {
    WorldDigestParts p;
    WorldDigestCompute(&p);
    return p.all;
}

void WorldDigestBytes(void (*feed)(const void* data, size_t n, void* ctx), void* ctx) {
    sFeed = feed;
    sFeedCtx = ctx;
    WorldDigestParts p;
    WorldDigestCompute(&p);
    sFeed = nullptr;
    sFeedCtx = nullptr;
}

const char* WorldDigestPartName(int part) {
    static const char* const kNames[DIGEST_PARTS] = {
        "units", "buildings", "map", "deposits", "sides", "orders", "random", "sight", "paths", "time",
        "session", "combat", "ai",
    };
    return part >= 0 && part < DIGEST_PARTS ? kNames[part] : "?";
}
