// State digest over whole runs of the session runner.
#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "ai/ai.h"
#include "defs/defs.h"
#include "engine/fast.h"
#include "objects/buildings.h"
#include "objects/docking.h"
#include "objects/groundmove.h"
#include "objects/panel_lists.h"
#include "objects/projectiles.h"
#include "objects/research.h"
#include "objects/squads.h"
#include "objects/towers.h"
#include "objects/transits.h"
#include "world/issue_unit.h"
#include "world/orders.h"
#include "frontend/frontend.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "world/digest.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/pathstore.h"
#include "world/map.h"
#include "world/session.h"

namespace {

int GroundType() {
    for (int t = 1; t < MAX_UNIT_TYPES; t++) {
        const UnitType& u = gUnitTypes[t];
        if (u.typeClass >= 1 && u.typeClass <= 14 && u.moveCodeA == 15 && u.moveCodeB == 10 &&
            u.maxHitPoints > 0)
            return t;
    }
    return 0;
}

// A ground unit made at the start cell, sent towards targetX, and a resource order; the
// view hook runs between steps, as a peer's own view and input would.
WorldDigestParts RunSession(int targetX, int sessionSeed = 0, void (*view)(int64_t) = nullptr,
                            bool computerPlayers = false) {
    SessionRunConfig cfg;
    cfg.sides = 4;
    cfg.computerPlayers = computerPlayers;
    cfg.sessionSeed = sessionSeed;
    EXPECT_EQ(SessionRunnerStart(cfg), 0);
    int type = GroundType();
    EXPECT_GT(type, 0);
    SessionRunOrder spawn = SessionUnitOrder(0, 0, 0x00, 235, 0);
    spawn.params[1] = type;
    spawn.params[4] = gPlayers[0].startX[1];
    spawn.params[5] = gPlayers[0].startY[1];
    SessionRunnerSteps(2, &spawn, 1);
    int slot = 0;
    for (int s = 1; s < SIDE_SLOTS && !slot; s++) if (gUnits[0][s].type == type) slot = s;
    EXPECT_GT(slot, 0);
    SessionRunOrder move = SessionUnitOrder(3, uint16_t(slot), 0x80, 15, 10);
    move.params[0] = targetX;
    move.params[1] = gPlayers[0].startY[1];
    SessionRunOrder money = SessionUnitOrder(5, 0, 0x01, 237, 0);
    money.params[2] = 40;
    money.params[3] = 2;
    const SessionRunOrder orders[] = {move, money};
    if (!view) {
        SessionRunnerSteps(60, orders, 2);
    } else {
        for (int64_t n = 0; n < 60; n++) {   // the orders name absolute step indices
            SessionRunnerSteps(1, orders, 2);
            view(n);
        }
    }
    WorldDigestParts p;
    WorldDigestCompute(&p);
    return p;
}

TEST(Digest, SameOrdersSameStateChangedOrderOtherState) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    int x = (gPlayers[0].startX[1] + 6) & gCellMaskX;
    int other = (gPlayers[0].startX[1] + 9) & gCellMaskX;
    WorldDigestParts a = RunSession(x), b = RunSession(x), c = RunSession(other);
    EXPECT_EQ(a.all, b.all);
    for (int i = 0; i < DIGEST_PARTS; i++) EXPECT_EQ(a.part[i], b.part[i]) << WorldDigestPartName(i);
    EXPECT_NE(a.all, c.all);
    EXPECT_NE(a.part[DIGEST_UNITS], c.part[DIGEST_UNITS]);
    EXPECT_EQ(a.part[DIGEST_DEPOSITS], c.part[DIGEST_DEPOSITS]);
    EXPECT_NE(RunSession(x, 1).part[DIGEST_RANDOM], a.part[DIGEST_RANDOM]);
}

TEST(Digest, LocalViewStateIsLeftOut) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    uint64_t d = WorldDigest();
    int start = gPlayers[0].startUnit[1];
    gUnits[0][start].group = 3;                 // the local control group
    gMapCells[MapIndex(1, 1)].tile ^= MAP_TILE_EXPLORED;
    gMapCells[MapIndex(1, 1)].seenBy ^= 0x10;
    EXPECT_EQ(WorldDigest(), d);
    gUnits[0][start].flags ^= 1;                // changed only through orders: simulation state
    EXPECT_NE(WorldDigest(), d);
}


// Every simulation table is in the digest whole. A table is side-major (its first index is
// the side), interleaved (one element per side after another), or shared; for each side of it
// a byte at its first, a middle and its last offset is changed, and each change must show.
enum Layout { SHARED, PER_SIDE, INTERLEAVED };
struct DigestTable { const char* name; void* at; size_t size; Layout layout; };

// A table added to the digest gets its row here; view state gets a row in the exceptions below.
// The region graph is hashed by its structure (RegionGraphDigest), not byte for byte, so it has
// no row: its free slots and ids may differ between peers that built the same graph.
#define TABLE(v, layout) {#v, (void*)&(v), sizeof(v), layout}
const DigestTable kDigestTables[] = {
    TABLE(gUnits, PER_SIDE),
    TABLE(gBuildings, PER_SIDE),
    TABLE(gTrainingSlots, PER_SIDE),
    TABLE(gLabSlots, PER_SIDE),
    TABLE(gMineSlots, PER_SIDE),
    TABLE(gTransits, PER_SIDE),
    TABLE(gSquadMembers, PER_SIDE),
    TABLE(gDockSlots, PER_SIDE),
    TABLE(gProjectiles, SHARED),
    TABLE(gMapEffects, SHARED),
    TABLE(gTowerSlots, PER_SIDE),
    TABLE(gMapCells, SHARED),
    TABLE(gPassability, SHARED),
    TABLE(gMapDecorations, SHARED),
    TABLE(gMapObjectList, SHARED),
    TABLE(gMapHalfLayer, SHARED),
    TABLE(gStartPositions, SHARED),
    TABLE(gMapWidth, SHARED),
    TABLE(gMapHeight, SHARED),
    TABLE(gDepositMap, SHARED),
    TABLE(gPlayers, PER_SIDE),
    TABLE(gPlayerLimits, PER_SIDE),
    TABLE(gPopulation, PER_SIDE),
    TABLE(gPowerBalance, PER_SIDE),
    TABLE(gStorageLimits, PER_SIDE),
    TABLE(gResourceStocks, PER_SIDE),
    TABLE(gAlliances, PER_SIDE),
    TABLE(gResearchStates, PER_SIDE),
    TABLE(gPanelBuildLists, PER_SIDE),
    TABLE(gPanelProjectLists, PER_SIDE),
    TABLE(gUnitTypes, SHARED),
    TABLE(gWeaponDefs, SHARED),
    TABLE(gBuildingCreatedFlag, SHARED),
    TABLE(gAiBuildingDone, SHARED),
    TABLE(gAiPlayers, PER_SIDE),
    TABLE(gAiPlayerCount, SHARED),
    TABLE(gOrderQueue, SHARED),          // with every slot in use, see below
    {"gRandomSeeds[0]", &gRandomSeeds[0], sizeof gRandomSeeds[0], SHARED},
    {"gRandomSeeds[2]", &gRandomSeeds[2], sizeof gRandomSeeds[2], SHARED},   // the computer player's
    TABLE(gAiEnabled, SHARED),
    {"sight counts", gSightCounts, SIGHT_COUNTS_SIZE, INTERLEAVED},
    {"ever seen", gSightCounts + SIGHT_COUNTS_SIZE, SIGHT_BLOCK_SIZE - SIGHT_COUNTS_SIZE, SHARED},
    TABLE(gPathStore, PER_SIDE),
    TABLE(gPathSlotUsed, PER_SIDE),
    TABLE(gPathSlotsFree, PER_SIDE),
    TABLE(gGameTime, SHARED),
    TABLE(gPlanetState, SHARED),
    TABLE(gPlanetLeaveTime, SHARED),
    TABLE(gPlanetConquestTime, SHARED),
    TABLE(gPlanetAttackTime, SHARED),
    TABLE(gPlanetReserved, SHARED),
    TABLE(gPlanetAttackScore, SHARED),
    TABLE(gCurrentPlanet, SHARED),
    TABLE(gCurrentSystem, SHARED),
    TABLE(gGameType, SHARED),
    TABLE(gDepositReduction, SHARED),
    TABLE(gMapVersion, SHARED),
    TABLE(gSideSpeeds, PER_SIDE),
    TABLE(gPlanetLive, SHARED),
    TABLE(gSessionCheats, SHARED),
    TABLE(gTutorialStep, SHARED),
};

// Fields inside the records above that are view state, left out on purpose: in every record of
// the table, at offset (and again every stride bytes, repeat times, for a field of an array).
struct LeftOutField {
    const void* table; size_t tableSize, record, offset, size; uint32_t bits; int repeat; size_t stride;
    const char* why;
};
const LeftOutField kLeftOutFields[] = {
    {gUnits, sizeof gUnits, sizeof(Unit), offsetof(Unit, group), sizeof(uint8_t), 0xFF, 1, 0,
     "a unit's control group is the local player's"},
    {gMapCells, sizeof gMapCells, sizeof(MapCell), offsetof(MapCell, tile), sizeof(uint16_t),
     MAP_TILE_FOGGED | MAP_TILE_EXPLORED, 1, 0, "the fog bits show what the local side sees"},
    {gMapCells, sizeof gMapCells, sizeof(MapCell), offsetof(MapCell, seenBy), sizeof(uint8_t), 0xFF, 1, 0,
     "the seen-by bits are the shown sides' view"},
    {gTransits, sizeof gTransits, sizeof(TransitRecord), offsetof(TransitRecord, cargo) + offsetof(TransitCargo, typeGroup),
     sizeof(uint16_t), uint32_t(~CARGO_TYPE_MASK & 0xFFFF), TRANSIT_CARGO, sizeof(TransitCargo),
     "a carried unit's control group is the local player's"},
};

// Whole tables left out on purpose.
#define LEFT_OUT(v, why) {#v, (void*)&(v), sizeof(v), why}
struct LeftOutTable { const char* name; void* at; size_t size; const char* why; };
const LeftOutTable kLeftOutTables[] = {
    {"gOrderQueue past its count", &gOrderQueue[1], sizeof gOrderQueue - sizeof gOrderQueue[0],
     "slots past the count hold orders already run, which each peer overwrites in its own time"},
    LEFT_OUT(gOrderIncoming, "orders wait there as the network brings them; they count once merged"),
    LEFT_OUT(gOrderProposals, "this peer's orders not yet sent"),
    {"gRandomSeeds[1]", &gRandomSeeds[1], sizeof gRandomSeeds[1], "the view's and the sounds' stream"},
    {"gRandomSeeds[3..]", &gRandomSeeds[3], sizeof gRandomSeeds - 3 * sizeof gRandomSeeds[0],
     "streams the simulation never draws from"},
    LEFT_OUT(gControlGroups, "the local player's selection and control groups"),
    LEFT_OUT(gGroupList, "scratch of one group move, filled anew at each"),
    LEFT_OUT(gShownSides, "which sides the local view shows"),
    LEFT_OUT(gSightUnderflows, "a fault counter for tests and the log"),
    LEFT_OUT(gBuildingGuardTrips, "a fault counter for tests and the log"),
    LEFT_OUT(gLocalSide, "each peer's own side"),
    LEFT_OUT(gPlacementMarkers, "the placing cursor's animations, looked up once from the definitions"),
    LEFT_OUT(gSessionSeed, "set at the start alike on every peer; the random stream carries it on"),
};

uint8_t LeftOutBits(const DigestTable& t, size_t off) {
    uint8_t bits = 0;
    for (const LeftOutField& f : kLeftOutFields) {
        if (f.table != t.at) continue;
        size_t r = off % f.record;
        for (int k = 0; k < f.repeat; k++) {
            size_t at = f.offset + size_t(k) * f.stride;
            if (r >= at && r < at + f.size) bits |= uint8_t(f.bits >> (8 * (r - at)));
        }
    }
    return bits;
}

// The first, a middle and the last byte of one side's part (side -1: the whole table).
std::vector<size_t> Offsets(const DigestTable& t, int side) {
    if (t.layout == INTERLEAVED) {
        size_t cells = t.size / SIDES;
        return {size_t(side), (cells / 2) * SIDES + side, (cells - 1) * SIDES + side};
    }
    size_t base = 0, n = t.size;
    if (t.layout == PER_SIDE) { n = t.size / SIDES; base = n * size_t(side); }
    return {base, base + n / 2, base + n - 1};
}

uint8_t* Byte(void* at, size_t off) { return static_cast<uint8_t*>(at) + off; }

TEST(Digest, EverySimulationTableCountsWhole) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    gOrderCount = ORDER_QUEUE_MAX;   // every queue slot in use
    const uint64_t before = WorldDigest();
    for (const DigestTable& t : kDigestTables) {
        if (t.layout != SHARED) {
            ASSERT_EQ(t.size % SIDES, 0u) << t.name;
        }
        for (int side = 0; side < (t.layout == SHARED ? 1 : SIDES); side++) {
            std::vector<size_t> offs = Offsets(t, side);
            for (size_t k = 0; k < offs.size(); k++) {
                size_t off = offs[k];
                // Step off a byte that is view state as a whole, towards the part's inside.
                while (LeftOutBits(t, off) == 0xFF) off += k + 1 < offs.size() ? 1 : size_t(-1);
                uint8_t flip = uint8_t(~LeftOutBits(t, off));
                *Byte(t.at, off) ^= flip;
                EXPECT_NE(WorldDigest(), before) << t.name << " side " << side << " byte " << off;
                *Byte(t.at, off) ^= flip;
            }
        }
    }
    ASSERT_EQ(WorldDigest(), before);
    // The count of the queue is state of its own.
    gOrderCount = ORDER_QUEUE_MAX - 1;
    EXPECT_NE(WorldDigest(), before);
    gOrderCount = 0;
}

TEST(Digest, ViewStateIsLeftOutOnPurpose) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    gOrderCount = 1;
    const uint64_t before = WorldDigest();
    for (const LeftOutField& f : kLeftOutFields) {
        uint8_t* rec = static_cast<uint8_t*>(const_cast<void*>(f.table));
        // The first record's first field, and the last record's last one.
        for (size_t at : {f.offset, f.tableSize - f.record + f.offset + size_t(f.repeat - 1) * f.stride})
            for (size_t j = 0; j < f.size; j++) {
                uint8_t bits = uint8_t(f.bits >> (8 * j));
                rec[at + j] ^= bits;
                EXPECT_EQ(WorldDigest(), before) << f.why;
                rec[at + j] ^= bits;
            }
    }
    for (const LeftOutTable& t : kLeftOutTables)
        for (size_t off : {size_t(0), t.size / 2, t.size - 1}) {
            *Byte(t.at, off) ^= 0xFF;
            EXPECT_EQ(WorldDigest(), before) << t.name << ": " << t.why;
            *Byte(t.at, off) ^= 0xFF;
        }
    gOrderCount = 0;
}


// The next group-move tag counts for a side the computer plays (every peer's computer player
// moves it alike) and not for a person's side (only that person's peer issues its tags).
TEST(Digest, GroupTagsCountForComputerSidesOnly) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    ASSERT_EQ(gAiPlayers[0].nActive, 0);
    ASSERT_EQ(gAiPlayers[1].nActive, 1);
    const uint64_t before = WorldDigest();
    gGroupTagCounter[0] ^= 0x5A;
    EXPECT_EQ(WorldDigest(), before) << "the person's side";
    gGroupTagCounter[0] ^= 0x5A;
    gGroupTagCounter[1] ^= 0x5A;
    EXPECT_NE(WorldDigest(), before) << "a computer side";
    gGroupTagCounter[1] ^= 0x5A;
}


// Two peers hold different incoming orders between steps (they arrive when the network
// brings them); only what is merged into the local queue is state.
TEST(Digest, IncomingOrdersCountOnlyOnceMerged) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    const uint64_t before = WorldDigest();
    OrderRecord o{};
    o.time = gGameTime + 5.0;
    o.owner = 0x00;
    o.codeA = o.codeB = 231;
    for (int i = 0; i < ORDER_PARAMS; i++) o.params[i] = -1;
    ASSERT_EQ(OrderIncomingAdd(o), 1);
    EXPECT_EQ(WorldDigest(), before);
    OrderIncomingMerge(gGameTime + 5.0);
    EXPECT_EQ(gOrderCount, 1);
    EXPECT_NE(WorldDigest(), before);
}


// What one peer's view does between steps (shared sight of another side, the fog it opens,
// control groups) never reaches the simulation.
void ViewMeddles(int64_t n) {
    if (n % 7 == 3) VisionShareAdd(1 + int(n % 3));
    if (n % 11 == 5) VisionShareRemove(1 + int(n % 3));
    gControlGroups[int(n % 9) + 1].count = 0;
    VisionRecompute();
}

TEST(Digest, OnePeersViewLeavesTheSimulationAlike) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    int x = 20;
    WorldDigestParts a = RunSession(x);
    ASSERT_EQ(SessionRunnerInit(), 0);
    WorldDigestParts b = RunSession(x, 0, ViewMeddles);
    for (int i = 0; i < DIGEST_PARTS; i++) EXPECT_EQ(a.part[i], b.part[i]) << WorldDigestPartName(i);
    // The same with the computer players running inside the steps.
    ASSERT_EQ(SessionRunnerInit(), 0);
    WorldDigestParts c = RunSession(x, 0, nullptr, true);
    ASSERT_EQ(SessionRunnerInit(), 0);
    WorldDigestParts d = RunSession(x, 0, ViewMeddles, true);
    for (int i = 0; i < DIGEST_PARTS; i++) EXPECT_EQ(c.part[i], d.part[i]) << WorldDigestPartName(i);
}

}  // namespace
