// The computer player's records: set-up at battle start, for a side entering a running battle
// and for the observer record of a side a person plays; the type lookups, the deposit sites and
// the opening list; the records' block pair in the planet state file and its check.
#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/tables.h"
#include "world/block.h"
#include "world/map.h"
#include "world/session.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

// Sets up one record per side in gAiPlayers and moves those records to and from the planet state
// file. AiInitMap has to run first: it clears the records and loads the parameters that the set-up
// calls turn into clocks, allowances and site thresholds. After it, AiInitPlayer, AiInitPlayerEx
// or AiInitObserver fills the record of one side. Loading reads into a staging copy, checks that
// copy against the unit tables, and only then replaces the live records.
int32_t  gAiEnabled;
int32_t  gAiPlayerCount;
AiPlayer gAiPlayers[AI_SIDES];
const int32_t gAiResourceWorth[5] = {0, 4, 2, 2, 1};

// Indexed by the AIK_ value, so the names must stay in the order of that enum. A name left out
// would shift the later ones and leave the last entry null.
const char* const gAiForceKindNames[AIK_COUNT] = {
    "NONE", "DEFA", "TRSH", "BREV", "PATR", "GRLA", "BAYF", "AIRS", "ASTR", "DISB", "HELI", "ATAK"};
const char* const gAiOrderNames[AIO_COUNT] = {
    "IDLEI", "IDLE", "CENTER", "MOVE", "MOVETO", "PATROL", "ATTACKBASE", "SECUREAREA", "RETURN",
    "DISBAND", "NOP", "WAITFORFREE", "HOMERUN", "DISPERSE", "GUERILLA", "CREATE", "CREATEF",
    "CREATEP", "CREATEHELI", "CREATEPLANE", "JOINDEF", "AS_FINDTARGET", "ATTACKTARGET",
    "HF_FINDTARGET", "AT_FINDTARGET"};

static bool AiSideOk(int side) { return side >= 0 && side < AI_SIDES; }

// The planet's scripts. The parameters start from their defaults every time, so a battle
// start and a load give the same values on every peer whatever ran before.
static void AiReadScripts(const char* general, const char* planetFmt) {
    AiReadScript(general);
    char name[32];
    // Planet 7 gives init\AI07.SCR. snprintf cuts at 31 characters, so a longer format cannot run
    // past the buffer.
    snprintf(name, sizeof name, planetFmt, gCurrentPlanet);
    AiReadScript(name);
}

// Must run before a side is set up, since it wipes the eight records. AiSetUpRecord leaves some
// fields unwritten, such as nBaseRadius and mineOutput, and at a battle start they are zero
// because of this clearing.
void AiInitMap() {
    // Used as AND masks to wrap coordinates, which works only for sizes that are powers of two:
    // with a width of 128 the mask is 127, and x = -1 becomes 127.
    gMapMaskX = gMapWidth - 1;
    gMapMaskY = gMapHeight - 1;
    AiBuildFootprints();
    RandSetSeed(2, 0);
    gAiPlayerCount = 0;
    // The circle table outlives a map, so it is built once; a zero count means it does not exist
    // yet.
    if (gAiCircleCount == 0) AiBuildCircleTable();
    // A side absent from this battle keeps a zero record.
    memset(gAiPlayers, 0, sizeof gAiPlayers);
    memset(gAiStepCounts, 0, sizeof gAiStepCounts);
    AiParamsReset();
    AiReadScripts("init\\AI.SCR", "init\\AI%02d.SCR");
    gAiEnabled = 1;
}

// Relations follow the game's alliances: ally 1, enemy -1, none 0, the side itself 1.
static void AiRelationsFromAlliances(AiPlayer& p, int s) {
    // Only row s is read, so two sides whose entries for each other differ also get differing
    // relations.
    for (int i = 0; i < AI_SIDES; i++)
        p.relation[i] = i == s ? 1 : gAlliances[s][i] == 1 ? 1 : gAlliances[s][i] == 2 ? -1 : 0;
}

// Shifts the three step clocks by s eighths of their period, so that sides do not share a phase:
// with a fMovePeriod of 2, side 1 starts at 0.25 and side 4 at 1.0. The periods are script
// parameters and must be loaded before this runs.
static void AiStaggerClocks(AiPlayer& p, int s) {
    // Above zero from the start because AiMineStep divides by it to get a spending rate.
    p.fTimePlay = 0.001f;
    float fs = float(s);
    p.fTimeMove = fs * fMovePeriod * 0.125f;
    p.fTimeTactic = fs * fTacticPeriod * 0.125f;
    p.fTimeStrategy = fs * fStrategyPeriod * 0.125f;
}

// Lists the deposit blocks rich enough for a mine and marks the cells of every block holding a
// deposit. The marks are ORed into the grid, so the passability fill must already have been done.
static void AiScanSites(AiPlayer& p) {
    p.nSites = 0;
    for (int by = 0; by < gMapHeight / 4; by++)
        for (int bx = 0; bx < gMapWidth / 4; bx++) {
            // The deposit table has a fixed stride; a larger by would land in the next column's
            // blocks.
            if (bx >= MAP_DEPOSIT_DIM || by >= MAP_DEPOSIT_DIM) continue;
            const DepositBlock& d = gDepositMap[bx * MAP_DEPOSIT_DIM + by];
            int64_t sum = 0;
            for (int k = 0; k < 8; k++) sum += d.words[k];
            // A block worth exactly nMineWorth is not a site. Once AI_SITES entries exist, further
            // blocks are left out of the list but their cells are still marked below.
            if (sum > nMineWorth && p.nSites < AI_SITES)
                p.sites[p.nSites++] = AiSite{uint16_t(bx), uint16_t(by), 0, 0xFFFF, 0xFFFF};
            // The grid is indexed x * 256 + y whatever the map size. Block (3, 2) marks x 12 to 15
            // and y 8 to 11, starting at index 3080; the bit for impassable cells survives.
            if (sum != 0)
                for (int i = 0; i < 4; i++)
                    for (int j = 0; j < 4; j++) p.grid[(bx * 4 + i) * 256 + by * 4 + j] |= 0x80;
        }
}

// Common set-up for a battle start and for a side entering later. The entering side gets no site
// scan and no opening list, and has nEnterPending set. Order matters here: the grid is filled
// before the scan, nAlien is set before the types are resolved, and the types are resolved before
// the opening list uses them.
static void AiSetUpRecord(int s, int alien, int x, int y, bool entering) {
    AiPlayer& p = gAiPlayers[s];
    // The count is the highest side set up plus one, not the number of computer players: side 5
    // alone makes it 6.
    if (s >= gAiPlayerCount) gAiPlayerCount = s + 1;
    gPlayers[s].flags |= PLAYER_ACTIVE;
    p.nAlien = alien ? 1 : 0;
    p.nBaseX = x;
    p.nBaseY = y;
    p.nPlaced = entering ? 1 : 0;
    p.nStrategy = entering ? 4 : 7;
    p.nActive = 1;
    p.nEnterPending = entering ? 1 : 0;
    p.nStage = 0;
    p.nPosture = 0;
    p.nStageGoal = 6;
    p.reserved65600 = 0;
    p.nTaskForces = 0;
    p.nTaskForceSerial = 0;
    p.nAttackers = 0;
    p.nBuildQueue = 0;
    AiStaggerClocks(p, s);
    p.nAttackOrders = 0;
    p.dWorkerRatio = 0.0;
    p.nSpreadCount = 0;
    p.nUnitAllowance = nStartUnits;
    p.nReserveAllowance = nStartUnits;
    p.nPromoBalance = 0;
    p.nAttackIndex = 0;
    p.fLastAttackTime = 0;
    p.nGridDirty = 0;
    p.nThreatDirty = 0;
    memset(p.budget, 0, sizeof p.budget);
    memset(p.incomeRing, 0, sizeof p.incomeRing);
    memset(p.spendRing, 0, sizeof p.spendRing);
    p.nRingIndex = 0;
    // Starting at 1 instead of 0 gives AiMineStep a demand for each resource at once: 1 / 0.001 is
    // a rate of 1000.
    for (int& v : p.spentTotal) v = 1;
    // Assigns rather than ORs, so older marks on these cells disappear. The limit of 256 keeps the
    // index inside the 65536-byte grid.
    for (int cx = 0; cx < gMapWidth && cx < 256; cx++)
        for (int cy = 0; cy < gMapHeight && cy < 256; cy++)
            p.grid[cx * 256 + cy] = gPassability[MapIndex(cx, cy)] == 0 ? 8 : 0;
    for (AiTaskForce& f : p.taskForce) { f.nUnits = 0; f.nTactic = 3; }
    memset(p.attacksBy, 0, sizeof p.attacksBy);
    memset(p.alarmBy, 0, sizeof p.alarmBy);
    AiRelationsFromAlliances(p, s);
    memset(p.unitTypeQueued, 0, sizeof p.unitTypeQueued);   // all 100, however many types there are
    memset(p.unitKindQueued, 0, sizeof p.unitKindQueued);
    p.nSites = 0;
    if (!entering) {
        AiScanSites(p);
        AiSortSites(s);
    }
    static const int kinds[5] = {AIK_DEFA, AIK_TRSH, AIK_BAYF, AIK_BAYF, AIK_BAYF};
    static const int tacs[5] = {0x1D3, 0x183, 0, 0, 0};
    // The five standing forces, entry k of both tables describing the same one. AiCheckRecord
    // refuses an active record with fewer than five.
    for (int k = 0; k < 5; k++) {
        int f = AiTaskForceNew(s);
        if (f < 0) break;
        p.taskForce[f].nKind = uint16_t(kinds[k]);
        AiTaskForcePushOrder(s, f, AIO_IDLEI, tacs[k], 0, 0, 0, 0, 0);
    }
    AiResolveTypeIds(s);
    p.nOpeningNext = 0;
    p.nOpeningCount = 0;
    if (!entering) {
        // These are indexes into typeIds, not building types; 6 twice asks for two of the same
        // building. An entry that resolved to -1 is dropped by AiOpeningAdd, which makes the list
        // shorter.
        static const int opening[6] = {6, 6, 1, 2, 13, 20};
        for (int e : opening) AiOpeningAdd(s, p.typeIds[e]);
    }
}

void AiInitPlayer(int side, int alien, int x, int y) {
    if (!AiSideOk(side)) return;
    // The values come from AiInitMap's read; reading again changes nothing but keeps the order
    // of reads of every set-up.
    AiParamsReset();
    AiReadScripts("init\\AI.SCR", "init\\AI%02d.SCR");
    AiSetUpRecord(side, alien, x, y, false);
}

int AiInitPlayerEx(int side, int alien, int x, int y, int startUnits) {
    if (!AiSideOk(side)) return 0;
    AiParamsReset();
    AiReadScripts("init\\ai.scr", "init\\ai%02d.scr");
    AiSetUpRecord(side, alien, x, y, true);
    // AiSpawnStartUnits is given only the side, so the count has to be in the record before that
    // call.
    gAiPlayers[side].nEnterUnits = startUnits;
    return AiSpawnStartUnits(side);
}

// Leaves nActive at 0 and makes no task forces, which AiCheckRecord accepts for an inactive
// record. Grid, budget and rings are not touched, so at a battle start they keep the zeros of
// AiInitMap.
void AiInitObserver(int side, int alien) {
    if (!AiSideOk(side)) return;
    AiPlayer& p = gAiPlayers[side];
    if (side >= gAiPlayerCount) gAiPlayerCount = side + 1;
    p.nAlien = alien ? 1 : 0;
    p.nActive = 0;
    p.nTaskForces = 0;
    p.nTaskForceSerial = 0;
    p.nAttackers = 0;
    p.nBuildQueue = 0;
    AiStaggerClocks(p, side);
    p.nAttackOrders = 0;
    p.nGridDirty = 0;
    p.nThreatDirty = 0;
    AiRelationsFromAlliances(p, side);
    AiResolveTypeIds(side);
}

void AiShutdown() {}

// ---- Type lookups, sites, the opening list ----

int AiFindBuildingType(int key, int typeClass) {
    for (int t = 0; t < gBuildingTypeCount && t < MAX_BUILDING_TYPES; t++) {
        const BuildingType& b = gBuildingTypes[t];
        // Only the low 12 bits count: an aiBuilding of 0x1010 matches key 16. The class must match
        // as well, because both races use the same keys; the lowest matching type wins.
        if ((b.aiBuilding & 0x0FFF) == key && b.typeClass == typeClass) return t;
    }
    return -1;
}

// The row number is the index by which other code reads typeIds, so rows must not be reordered.
// The human class is the alien class plus 20, and a row without a matching type stores -1. nAlien
// must be set before the call.
void AiResolveTypeIds(int side) {
    if (!AiSideOk(side)) return;
    struct Row { int key, alien, human; };
    static const Row rows[AI_TYPE_IDS] = {
        {1, 6, 26},   {2, 4, 24},   {3, 3, 23},   {4, 16, 36},  {49, 11, 31}, {48, 11, 31},
        {80, 2, 22},  {81, 2, 22},  {64, 5, 25},  {65, 5, 25},  {66, 5, 25},  {67, 5, 25},
        {5, 15, 35},  {16, 1, 21},  {17, 1, 21},  {18, 1, 21},  {19, 1, 21},  {34, 10, 30},
        {35, 9, 29},  {33, 7, 27},  {32, 8, 28},
    };
    AiPlayer& p = gAiPlayers[side];
    for (int e = 0; e < AI_TYPE_IDS; e++)
        p.typeIds[e] = AiFindBuildingType(rows[e].key, p.nAlien ? rows[e].alien : rows[e].human);
}

void AiSortSites(int side) {
    if (!AiSideOk(side)) return;
    AiPlayer& p = gAiPlayers[side];
    int n = p.nSites < 0 ? 0 : p.nSites > AI_SITES ? AI_SITES : p.nSites;
    static uint32_t dist[AI_SITES];
    // Site coordinates count blocks of 4 cells, so block 3 is measured from cell 12.
    for (int i = 0; i < n; i++)
        dist[i] = TorusDistSq(p.nBaseX, p.nBaseY, p.sites[i].bx * 4, p.sites[i].by * 4);
    // Neighbour exchanges: equal distances keep the scan order.
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 0; i + 1 < n; i++)
            if (dist[i] > dist[i + 1]) {
                // Distance and site move together, or dist[i] would no longer describe sites[i].
                // Distances 9, 4, 4 become 4, 9, 4 and then 4, 4, 9, with the two equal sites in
                // their old order.
                uint32_t d = dist[i]; dist[i] = dist[i + 1]; dist[i + 1] = d;
                AiSite s = p.sites[i]; p.sites[i] = p.sites[i + 1]; p.sites[i + 1] = s;
                swapped = true;
            }
    }
}

void AiOpeningAdd(int side, int type) {
    if (!AiSideOk(side) || type == -1) return;
    AiPlayer& p = gAiPlayers[side];
    // Bit 31 is a flag, not part of the count, and is carried over: 0x80000002 stores at index 2
    // and becomes 0x80000003.
    int n = p.nOpeningCount & 0x7FFFFFFF;
    if (n >= 32) return;
    p.openingTypes[n] = type;
    p.nOpeningCount = (p.nOpeningCount & int32_t(0x80000000u)) | (n + 1);
}

// ---- The block pair and its check ----

int AiSaveState(FILE* f) {
    int r = WriteBlock(&gAiPlayerCount, sizeof gAiPlayerCount, f);
    return r + WriteBlock(gAiPlayers, sizeof gAiPlayers, f);
}

// Returns the text of the first fault, or null. Counts are tested before the loops that use them
// as bounds, so keep new count checks above those loops.
static const char* AiCheckRecord(int s, const AiPlayer& p) {
    if (p.nActive != 0 && p.nActive != 1) return "a record's active flag is neither 0 nor 1";
    if (p.nTaskForces < 0 || p.nTaskForces > AI_FORCES) return "task-force count out of range";
    if (p.nActive && p.nTaskForces < 5) return "an active record lacks its five standing task forces";
    if (p.nAttackers < 0 || p.nAttackers > AI_ATTACKERS) return "attacker count out of range";
    if (p.nBuildQueue < 0 || p.nBuildQueue > AI_REQUESTS) return "build-queue count out of range";
    if (p.nSites < 0 || p.nSites > AI_SITES) return "site count out of range";
    if (p.nOpeningNext < 0 || p.nOpeningNext > 32 || (p.nOpeningCount & 0x7FFFFFFF) > 32)
        return "opening list out of range";
    if (p.nAttackIndex < 0 || p.nAttackIndex > 32) return "attack index out of range";
    if (p.reserved65600 != 0 && p.reserved65600 != 1) return "base layout word is neither 0 nor 1";
    if (p.nStage < 0 || p.nStage > 5 || p.nPosture < 0 || p.nPosture > 3) return "stage or posture out of range";
    if (p.nRingIndex < 0 || p.nRingIndex > 31) return "ring index out of range";
    const float clocks[5] = {p.fTimePlay, p.fTimeStrategy, p.fTimeTactic, p.fTimeMove, p.fLastAttackTime};
    // An ordered comparison with a NaN is false, so a step waiting for such a clock could not come
    // due.
    for (float c : clocks)
        if (!std::isfinite(c)) return "a clock is not a finite number";
    for (int e = 0; e < AI_TYPE_IDS; e++)
        if (p.typeIds[e] < -1 || p.typeIds[e] > 99) return "a building type of the lookups out of range";
    for (int i = 0; i < p.nBuildQueue; i++) {
        const AiBuildRequest& q = p.buildQueue[i];
        if ((q.nKind & 0x0F) > 4 || q.nType >= 100) return "a build request's kind or type out of range";
    }
    for (int f = 0; f < p.nTaskForces; f++) {
        const AiTaskForce& t = p.taskForce[f];
        if (t.nOrders > AI_ORDERS) return "a task force's order count out of range";
        if (t.nKind >= AIK_COUNT) return "a task force's kind out of range";
        if (t.nKind == AIK_AIRS && t.nLinkedForce >= p.nTaskForces) return "a supporting force names no force";
        for (int o = 0; o < t.nOrders; o++)
            if (t.orders[o].order >= AIO_COUNT) return "a force order's code out of range";
        // The member chain: first to last in nUnits links, through live units of this side
        // that name this force.
        int n = 0, prev = 0;
        // Slot 0 ends the chain. Each slot number is validated in the body before the loop step
        // uses it to fetch the next link.
        for (int u = t.firstUnit; u != 0; u = gUnits[s][u].aiNextInForce) {
            if (!SlotValid(u) || gUnits[s][u].type == 0) return "a task force lists a unit that does not exist";
            if (gUnits[s][u].aiForce != f) return "a member of a task force names another force";
            if (gUnits[s][u].aiPrevInForce != prev) return "a task force's chain links do not agree";
            // The count also bounds the walk, so it ends whatever the links hold.
            if (++n > t.nUnits || n > SIDE_SLOTS) return "a task force's chain is longer than its count";
            prev = u;
        }
        // For an empty force prev is compared with itself, so lastUnit is ignored.
        if (n != t.nUnits || prev != (n ? t.lastUnit : prev)) return "a task force's chain does not end at its last member";
    }
    // No unit claims a force it is not linked into.
    for (int u = 1; u < SIDE_SLOTS; u++) {
        const Unit& unit = gUnits[s][u];
        if (unit.type == 0 || unit.aiForce == AI_NO_FORCE || !p.nActive) continue;
        if (unit.aiForce >= p.nTaskForces) return "a unit names a task force that does not exist";
    }
    return nullptr;
}

int AiTablesCheck(const char** why) {
    if (gAiPlayerCount < 0 || gAiPlayerCount > AI_SIDES) {
        if (why) *why = "computer player block: count out of range";
        return 0;
    }
    // Covers the records beyond gAiPlayerCount too; the zero record of an absent side passes.
    for (int s = 0; s < AI_SIDES; s++) {
        const char* w = AiCheckRecord(s, gAiPlayers[s]);
        if (!w) continue;
        // Static so that the text outlives the call; the next fault found overwrites it.
        static char msg[128];
        snprintf(msg, sizeof msg, "computer player block, side %d: %s", s, w);
        if (why) *why = msg;
        return 0;
    }
    return 1;
}

int AiCheckBlocks(const void* count4, const void* players, const char** why) {
    // The check reads the unit tables as they stand: the caller puts the file's in place.
    static AiPlayer keep[AI_SIDES];
    int32_t keepCount = gAiPlayerCount;
    // The check works on the live tables, so they are saved, replaced and put back whether or not
    // it succeeds. The copy is static because eight records take over 1.3 million bytes, a lot for
    // a stack.
    memcpy(keep, gAiPlayers, sizeof keep);
    memcpy(&gAiPlayerCount, count4, 4);
    memcpy(gAiPlayers, players, sizeof gAiPlayers);
    int ok = AiTablesCheck(why);
    memcpy(gAiPlayers, keep, sizeof keep);
    gAiPlayerCount = keepCount;
    return ok;
}

int AiLoadState(FILE* f) {
    int32_t count = 0;
    static AiPlayer staged[AI_SIDES];
    // The second block is read only if the first succeeded. A failed read or check returns with
    // the live records unchanged.
    if (ReadBlock(&count, sizeof count, f) != 0 || ReadBlock(staged, sizeof staged, f) != 0) return 0;
    const char* why = nullptr;
    if (!AiCheckBlocks(&count, staged, &why)) return 0;
    gAiPlayerCount = count;
    memcpy(gAiPlayers, staged, sizeof gAiPlayers);
    return 1;
}
