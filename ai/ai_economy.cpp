// The computer player's economy: which types it may build, people shared out over the
// buildings, power relays, the opening list, power, housing, mines, stores, the training
// buildings and docks of its stages, towers, repairs, upgrades and unit production. Every
// decision becomes a build request or a direct order.
#include "ai/ai.h"
#include "ai/ai_economy.h"
#include "ai/ai_queue.h"
#include "defs/buildings.h"
#include "defs/research.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/buildings.h"
#include "objects/economy.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "world/issue_building.h"
#include "world/loop.h"
#include "world/map.h"
#include <cmath>
#include <cstring>

// Decides what a side builds, staffs, repairs and trains, and passes the result on as build
// requests or direct orders. AiEconomyStep first rebuilds the building type states that later
// choices read, then shares out workers and places relays. While the opening list holds, the step
// ends there; otherwise it goes on to power, housing, mines, stores, stage buildings, docks and
// towers. AiRepairStep and AiUnitProductionStep are separate entry points on the same AiPlayer
// record, and production also waits for the opening list.
static bool SideOk(int s) { return s >= 0 && s < AI_SIDES && s < SIDES; }
// Type 0 is an empty slot and -1 a lookup without a match; both fail here, so this test must come
// before a type is used as an index.
static bool BTypeOk(int t) { return t > 0 && t < MAX_BUILDING_TYPES; }
static bool UTypeOk(int t) { return t > 0 && t < MAX_UNIT_TYPES; }
static int  BClass(int t) { return BTypeOk(t) ? gBuildingTypes[t].typeClass : 0; }
// Human classes lie 20 above the alien ones: 23 and 3 both give 3.
static int  Base(int cls) { return cls > 20 ? cls - 20 : cls; }
// The type is tested first, so an empty slot is rejected without asking AiBuildingAlive.
static bool Live(int s, int b) { return BTypeOk(gBuildings[s][b].type) && AiBuildingAlive(s, b); }
static bool Busy(int a) { return a == 107 || a == 2 || a == 3; }
// Buildings with these activities are given builders by AiAssignWorkers, not their normal staff.
static bool Building100(int a) { return a == 100 || a == 107 || a == 130; }

// ---- Power relays ----

int AiNearestPowered(int s, int x, int y) {
    if (!SideOk(s)) return -1;
    int best = -1;
    uint32_t bestD = 0;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        const Building& bd = gBuildings[s][b];
        if (!Live(s, b) || !(bd.flags & 1)) continue;
        uint32_t d = TorusDistSq(x, y, bd.cellX, bd.cellY);
        // Distance 0 is the asking building itself.
        if (d == 0) continue;
        if (best < 0 || d < bestD) { best = b; bestD = d; }
    }
    // Squared distance: a nearest building 3 cells away gives 9 and returns -1, one 4 cells away
    // gives 16 and is returned. A close neighbour thus ends the search even if others stand
    // farther off.
    if (best < 0 || bestD <= 15) return -1;
    return best;
}

static const uint8_t* Fp(int t) { return &gBuildingTypes[t].footprint[0][0]; }

// The side number fits below bit 0x40, so side 3 is looked up as 0x43. Coordinates must already be
// wrapped onto the map.
static bool OwnBuildingAt(int s, int x, int y) {
    return gMapCells[MapIndex(x, y)].occupantKind == (s | 0x40);
}

// Works in two passes. The first queues a relay near the midpoint between each unconnected
// building and its nearest powered one. The second runs only when no relay is waiting, and
// dismantles one relay whose loss would disconnect nothing.
void AiPlaceRelays(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    int relay = p.typeIds[12];
    if (!BTypeOk(relay)) return;
    uint8_t net[100];
    AiMarkConnected(s, 0, net);
    // A relay still waiting from an earlier step also blocks the removal pass, since the network
    // is about to change.
    bool queued = AiQueuedType(s, relay) != 0;
    // The bound of 100 is the size of net, not the number of building slots.
    for (int b = 1; b < SIDE_SLOTS && b < 100; b++) {
        const Building& bd = gBuildings[s][b];
        if (!Live(s, b) || net[b] || Busy(bd.activity)) continue;
        int n = AiNearestPowered(s, bd.cellX, bd.cellY);
        if (n <= 0) continue;
        int mx, my;
        TorusMidpoint(bd.cellX, bd.cellY, gBuildings[s][n].cellX, gBuildings[s][n].cellY, &mx, &my);
        // Tries cells outward from the midpoint up to radius 15, so the first allowed cell is the
        // nearest one.
        for (int c = 0; c < gAiCircleReach[15] && c < gAiCircleCount; c++) {
            // The mask wraps over the map edge: with a width of 128, 126 + 5 becomes 3.
            int x = (mx + gAiCircle[c][0]) & gMapMaskX, y = (my + gAiCircle[c][1]) & gMapMaskY;
            // An own building met before an allowed cell ends the attempt for this building.
            if (OwnBuildingAt(s, x, y)) break;
            if (!GridShapeAllowed(gPassability, gMapWidth, gMapHeight, Fp(relay), 10, 10, x, y)) continue;
            if (AiQueueAdd(s, relay, x, y) == 0) {
                AiStampBuilding(s, relay, x, y);
                queued = true;
            }
            break;
        }
    }
    if (queued) return;
    for (int b = 1; b < SIDE_SLOTS && b < 100; b++) {
        const Building& bd = gBuildings[s][b];
        if (!Live(s, b) || bd.type != relay || Busy(bd.activity)) continue;
        uint8_t without[100];
        // Computes the network as if relay b were gone; if the other slots keep their state, b is
        // superfluous.
        AiMarkConnected(s, b, without);
        bool same = true;
        for (int k = 1; k < 100 && same; k++)
            if (k != b && without[k] != net[k]) same = false;
        // One per call, because net is out of date afterwards: two relays that back each other up
        // would both look superfluous.
        if (same) { BuildingCmdDismantleDirect(s, b); return; }
    }
}

// ---- Availability ----

static void RebuildTypeState(int s, int kind, uint8_t* state, int count) {
    memset(state, 0, size_t(count));
    for (int n = 0; n < MAX_RESEARCH_NODES; n++) {
        const ResearchNode& rn = gResearchNodes[n];
        // Type 0 and types beyond the table are skipped, so a node that enables nothing cannot
        // write to the array.
        if (rn.kind != kind || rn.enabled <= 0 || rn.enabled >= count) continue;
        const ResearchState& st = gResearchStates[s][n];
        if (!st.available) continue;
        // If several nodes enable one type, the last available one decides its state.
        state[rn.enabled] = st.retired ? 2 : 1;
    }
}

// ---- People ----

int AiWorthStaffing(int s, int slot) {
    if (!SideOk(s) || slot < 1 || slot >= SIDE_SLOTS) return 0;
    const AiPlayer& p = gAiPlayers[s];
    int type = gBuildings[s][slot].type;
    if (BTypeOk(p.typeIds[5]) && type == p.typeIds[5]) return 0;
    for (int e = 13; e <= 16; e++)
        if (BTypeOk(p.typeIds[e]) && type == p.typeIds[e]) {
            // Training buildings get staff only while a unit is in training or first in the queue;
            // no training record counts as idle.
            const TrainingSlot* t = BuildingTraining(s, slot);
            return t && (t->unitType != 0 || t->queued[0] != 0) ? 1 : 0;
        }
    return 1;
}

// Finds one ratio of available to needed people and applies it to the buildings. With 100 people,
// 20 in units and a reserve of 20, 60 are free; a need of 80 gives 0.75, and a building wanting 10
// gets 7. Returns 1 when the shortage calls for more housing.
int AiAssignWorkers(int s) {
    if (!SideOk(s)) return 0;
    AiPlayer& p = gAiPlayers[s];
    const Population& pop = gPopulation[s];
    int reserve = int(std::floor(double(pop.total - pop.inUnits) * double(fUnemployedRatio)));
    if (reserve < nUnemployedMin) reserve = nUnemployedMin;
    // With housing full, no one is held back.
    if (pop.total == pop.capacity) reserve = 0;
    int64_t needBuild = 0, needWork = 0;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        if (!Live(s, b)) continue;
        const BuildingType& t = gBuildingTypes[gBuildings[s][b].type];
        if (Building100(gBuildings[s][b].activity)) needBuild += t.builder;
        else if (BuildingUsesPeople(s, b) && AiWorthStaffing(s, b)) needWork += t.human;
    }
    int64_t num = int64_t(pop.total) - pop.inUnits - reserve;
    double ratio;
    // Nothing needs people, so the division is avoided; the ratio still drops to 0 if the reserve
    // exceeds the free people.
    if (needBuild + needWork == 0) ratio = num < 0 ? 0.0 : 1.0;
    else {
        ratio = double(num) / double(needBuild + needWork);
        // Below this limit the ratio becomes 0, so no one is assigned instead of spreading a few
        // people thinly.
        if (ratio < double(fMaxFuckRatio)) ratio = 0.0;
        if (ratio > 1.0) ratio = 1.0;
    }
    p.dWorkerRatio = ratio;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        if (!Live(s, b)) continue;
        const Building& bd = gBuildings[s][b];
        const BuildingType& t = gBuildingTypes[bd.type];
        bool constr = Building100(bd.activity);
        if (!constr && !(bd.flags & 2)) BuildingCmdSwitchOnDirect(s, b);
        int wanted;
        // Builders are all or nothing: any ratio above 0 asks for the full number, unlike the
        // scaled staff of finished buildings.
        if (constr) wanted = ratio != 0.0 ? t.builder : 0;
        else if (BuildingUsesPeople(s, b)) wanted = AiWorthStaffing(s, b) ? int(std::floor(t.human * ratio)) : 0;
        else continue;
        // Only the difference is ordered, so a building that already has the right number gets no
        // order.
        if (wanted > bd.workers) BuildingCmdPeopleAddDirect(s, b, wanted - bd.workers);
        else if (wanted < bd.workers) BuildingCmdPeopleRemoveDirect(s, b, bd.workers - wanted);
    }
    if (ratio >= 1.0) return 0;
    // No people and no housing counts as a need; it is handled here because the next line divides
    // by the population.
    if (pop.total == 0 && pop.capacity == 0) return 1;
    return pop.total != 0 && double(pop.capacity) / double(pop.total) < double(fExtraSpace) ? 1 : 0;
}

double AiEnergyRatio(int s) {
    if (!SideOk(s)) return 0.0;
    int64_t prod = 0, use = 0;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        if (!Live(s, b)) continue;
        const BuildingType& t = gBuildingTypes[gBuildings[s][b].type];
        int c = Base(t.typeClass);
        if (c == 3 || c == 6) prod += t.power;
        else use += t.power;
    }
    // Without consumers there is no quotient. 0.0 makes a side with no power at all ask for a
    // plant, while 1.1 reports a small surplus.
    if (use == 0) return prod == 0 ? 0.0 : 1.1;
    return double(prod) / double(use);
}

int AiStoreNeeded(int s) {
    if (!SideOk(s)) return 0;
    const AiPlayer& p = gAiPlayers[s];
    for (int r = 1; r <= 4; r++) {
        int st = gResourceStocks[s].amount[r];
        // An empty stock counts as 1 to avoid dividing by zero.
        if (st == 0) st = 1;
        double c = gStorageLimits[s].limits[r];
        // A limit of 1000 with 800 in stock gives 1.25, which is short if fSiloRatio is 1.5. The
        // first short resource settles the answer, and even then the stores must be fewer than
        // classCount[10].
        if (c / double(st) < double(fSiloRatio))
            return BTypeOk(p.typeIds[3]) && AiCountByType(s, p.typeIds[3]) < p.classCount[10] ? 1 : 0;
    }
    return 0;
}

// ---- Stages: training buildings, the key-48 building, docks ----

static bool Avail(const AiPlayer& p, int e) {
    // State 2, a retired type, does not count as available.
    int t = p.typeIds[e];
    return BTypeOk(t) && p.buildingTypeState[t] == 1;
}

static void Queue(int s, int type) { if (BTypeOk(type)) AiQueueAdd(s, type, -1, -1); }

void AiBuildKeyBuildings(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    // One such building at a time: a waiting request of this class stops the whole function,
    // including the key-48 building below.
    if (AiQueuedClass(s, p.nAlien ? 1 : 21)) return;
    for (int k = 0; k < 4; k++) {
        int t = p.typeIds[13 + k];
        if (!Avail(p, 13 + k) || AiQueuedType(s, t) || p.classCount[5 + k] != 0) continue;
        Queue(s, t);
        break;
    }
    // Wanted once, and only after the first training building and a key-32 building exist.
    int t48 = p.typeIds[5];
    if (p.classCount[5] && p.classCount[1] && Avail(p, 5) && AiCountByType(s, t48) == 0 && !AiQueuedType(s, t48))
        Queue(s, t48);
}

void AiBuildDocks(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    const int32_t* u = gPlayerLimits[s].used;
    const int32_t* c = p.classCount;   // 1 key 32, 2 key 33, 3 key 35, 4 key 34
    auto want = [&](int e, bool cond) {
        int t = p.typeIds[e];
        if (cond && BTypeOk(t) && !AiQueuedType(s, t)) Queue(s, t);
    };
    // One dock, plus one more for each full 50 units in use: 49 units allow 1, 50 allow 2 and 120
    // allow 3. The conditions below chain the docks, each needing an earlier kind to be present.
    want(20, BTypeOk(p.typeIds[13]) && AiCountByType(s, p.typeIds[13]) > 0 && c[1] < u[1] / 50 + 1);
    want(19, (c[6] || c[7] || c[8]) && c[1] > 0 && c[2] < u[0] / 50 + 1);
    want(18, AiCanProduceGroup4(s) && c[2] > 0 && c[3] < u[2] / 50 + 1);
    want(17, AiCanProduceKind6(s) && c[2] > 0 && c[3] > 0 && c[4] < u[3] / 50 + 1);
}

// ---- Mines ----

static const int8_t kYieldOffsets[25][2] = {
    {0, 0},
    {-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1},
    {-2, -2}, {-2, -1}, {-2, 0}, {-2, 1}, {-2, 2}, {-1, -2}, {-1, 2}, {0, -2}, {0, 2},
    {1, -2}, {1, 2}, {2, -2}, {2, -1}, {2, 0}, {2, 1}, {2, 2},
};

// For each of the type's four mine kinds, finds the nearest block holding that resource: the block
// itself, the 8 around it, or the 16 beyond. quality counts the hits in these three rings. The
// offsets table must keep its ring order, since the index alone gives the weight.
void AiMineYield(int type, int x, int y, int yields[5], int quality[3]) {
    for (int r = 0; r < 5; r++) yields[r] = 0;
    for (int q = 0; q < 3; q++) quality[q] = 0;
    if (!BTypeOk(type)) return;
    const BuildingType& t = gBuildingTypes[type];
    // Rounds up, so cells at the edge of a size not divisible by 4 still belong to a block.
    int bw = (gMapWidth + 3) / 4, bh = (gMapHeight + 3) / 4;
    if (bw <= 0 || bh <= 0 || bw > MAP_DEPOSIT_DIM || bh > MAP_DEPOSIT_DIM) return;
    int bx = (x & gMapMaskX) / 4, by = (y & gMapMaskY) / 4;
    for (int i = 0; i < 4; i++) {
        int r = t.mineKinds[i];
        if (r < 1 || r > 4) continue;
        for (int k = 0; k < 25; k++) {
            // The remainder of a negative number is negative in C++, hence the second step: block
            // 0 with offset -1 on 32 blocks gives -1, then 31.
            int cx = ((bx + kYieldOffsets[k][0]) % bw + bw) % bw, cy = ((by + kYieldOffsets[k][1]) % bh + bh) % bh;
            if (gDepositMap[cx * MAP_DEPOSIT_DIM + cy].words[r] == 0) continue;
            double w = k == 0 ? 1.0 : k < 9 ? 0.5 : 0.1;
            // Truncated per mine kind: an amount of 25 found in the first ring adds 12.
            yields[r] += int(double(t.mineAmounts[i]) * w);
            quality[k == 0 ? 0 : k < 9 ? 1 : 2]++;
            break;
        }
    }
}

int AiMineYield(int s, int slot, int r) {
    if (!SideOk(s) || slot < 1 || slot >= SIDE_SLOTS || r < 1 || r > 4) return 0;
    const Building& b = gBuildings[s][slot];
    int y[5], q[3];
    AiMineYield(b.type, b.cellX, b.cellY, y, q);
    return y[r];
}

static bool IsMine(int s, int b) { int c = BClass(gBuildings[s][b].type); return c == 2 || c == 22; }

static void DismantleMine(int s, int b, int totals[5], const int y[5]) {
    BuildingCmdDismantleDirect(s, b);
    // Takes the lost output away at once, so mines judged later in the same review are measured
    // against what remains.
    for (int r = 1; r <= 4; r++) totals[r] -= y[r];
    AiQueueCancelUnits(s);
}

// Sums the output of the side's mines into totals, then removes weak ones if there are enough.
// totals is valid on each early return for a good side.
void AiMineReview(int s, int totals[5], int allowance) {
    for (int r = 0; r < 5; r++) totals[r] = 0;
    if (!SideOk(s)) return;
    // Indexed by position in the mines list, not by building slot; mines[i] leads back to the
    // slot.
    static int yields[SIDE_SLOTS][5], qual[SIDE_SLOTS];
    int mines[SIDE_SLOTS], n = 0;
    bool dismantling = false;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        if (!Live(s, b) || !IsMine(s, b)) continue;
        const Building& bd = gBuildings[s][b];
        int q[3];
        AiMineYield(bd.type, bd.cellX, bd.cellY, yields[n], q);
        // One hit in the centre block and one in the ring around it make 15, just enough to escape
        // the removal test below.
        qual[n] = 10 * q[0] + 5 * q[1] + q[2];
        for (int r = 1; r <= 4; r++) totals[r] += yields[n][r];
        if (bd.activity == 107) dismantling = true;
        mines[n++] = b;
    }
    auto sum0 = [&] { totals[0] = totals[1] + totals[2] + totals[3] + totals[4]; };
    sum0();
    // No removal while another mine is being dismantled: its output is still in the totals, so the
    // shares would mislead.
    if (n == 0 || n < allowance || dismantling) return;
    bool any = false;
    for (int i = 0; i < n; i++) {
        int share = 0;
        bool poor = true;
        for (int r = 1; r <= 4; r++) {
            if (totals[r] > 0) share += yields[i][r] * 100 / totals[r];
            // A mine giving at least half of some resource is kept. A resource with a total of 0
            // also clears the flag, because 0 < 0 is false.
            if (!(2 * yields[i][r] < totals[r])) poor = false;
        }
        if (share < nMineEffective && qual[i] < 15 && poor) {
            DismantleMine(s, mines[i], totals, yields[i]);
            any = true;
        }
    }
    if (!any) {
        // Only if no weak mine was found: looks for a resource lagging behind. Totals of 40, 30,
        // 30 and 1 weigh 120, 120, 120 and 12, together 372; for the last, 8 * 12 = 96 is below
        // 373, so it is scarce.
        int64_t w[5] = {0, int64_t(totals[1]) * 12 / 4, int64_t(totals[2]) * 12 / 3,
                        int64_t(totals[3]) * 12 / 3, int64_t(totals[4]) * 12};
        int64_t W = w[1] + w[2] + w[3] + w[4];
        for (int r = 1; r <= 4; r++) {
            if (!(8 * w[r] < W + 1)) continue;
            int pick = -1, low = 0;
            for (int i = 0; i < n; i++) {
                // Mines that yield the scarce resource are spared; among the others the one with
                // the lowest output goes.
                if (yields[i][r] != 0) continue;
                int tot = yields[i][1] + yields[i][2] + yields[i][3] + yields[i][4];
                if (pick < 0 || tot < low) { pick = i; low = tot; }
            }
            if (pick < 0) continue;
            DismantleMine(s, mines[pick], totals, yields[pick]);
            break;
        }
    }
    // The removals changed the single resources but not totals[0].
    sum0();
}

void AiMineStep(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    int type = Avail(p, 7) ? p.typeIds[7] : Avail(p, 6) ? p.typeIds[6] : 0;
    if (!type) return;
    int t = p.classCount[5] + p.classCount[6] + p.classCount[7] + p.classCount[8];
    // Two training buildings give an allowance of 5 and a maximum of 6. With none the maximum is
    // 0, so this step queues no mine and the first ones must come from the opening list.
    int allowance = 2 * t + 1, maximum = 3 * t;
    // Runs before the queue test, so mineOutput stays current even while a mine is waiting.
    AiMineReview(s, p.mineOutput, allowance);
    if (AiQueuedType(s, type)) return;
    bool want = p.classCount[10] <= allowance;
    for (int r = 1; r <= 4 && !want; r++) {
        // Average spending since the start of play; a resource mined more slowly than this
        // justifies another mine.
        double per = p.fTimePlay > 0 ? double(p.spentTotal[r - 1]) / double(p.fTimePlay) : 0.0;
        if (p.mineOutput[r] == 0 || double(p.mineOutput[r]) < per) want = true;
    }
    if (want && p.classCount[10] < maximum && AiQueueAdd(s, type, -1, -1) == 0) AiQueueToFront(s);
}

// ---- The opening list ----

// 1 when the opening list holds up the rest: entries remain and one of them is available, or
// none is while the base building is still being built.
static int OpeningHolds(int s) {
    const AiPlayer& p = gAiPlayers[s];
    int count = int(uint32_t(p.nOpeningCount) & 0x7FFFFFFFu);
    if (count > 32) count = 32;
    if (p.nOpeningNext >= count) return 0;
    for (int i = p.nOpeningNext; i < count; i++) {
        int t = p.openingTypes[i];
        if (BTypeOk(t) && p.buildingTypeState[t] == 1) return 1;
    }
    // With no entry available, a base building past activity 100 releases the rest of the economy.
    for (int b = 1; b < SIDE_SLOTS; b++)
        if (Live(s, b) && gBuildings[s][b].type == p.typeIds[0] && gBuildings[s][b].activity != 100) return 0;
    return 1;
}

// 1 when the economy step ends here.
static int OpeningStep(int s) {
    AiPlayer& p = gAiPlayers[s];
    if (!OpeningHolds(s)) return 0;
    // Waits for an empty queue, so opening buildings are requested one at a time.
    if (p.nBuildQueue != 0) return 1;
    int count = int(uint32_t(p.nOpeningCount) & 0x7FFFFFFFu);
    if (count > 32) count = 32;
    for (int i = p.nOpeningNext; i < count; i++) {
        int t = p.openingTypes[i];
        if (!BTypeOk(t) || p.buildingTypeState[t] != 1) continue;
        // The others keep their order behind the one taken.
        for (int k = i; k > p.nOpeningNext; k--) p.openingTypes[k] = p.openingTypes[k - 1];
        // With A, B, C, D, nOpeningNext at 1 and only D available, the list becomes A, D, B, C and
        // the index 2, so B and C are still to come.
        p.openingTypes[p.nOpeningNext++] = t;
        AiQueueAdd(s, t, -1, -1);
        break;
    }
    return 1;
}

// ---- The steps ----

void AiEconomyStep(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    // Has to come first: the opening list and the availability tests below read these states.
    RebuildTypeState(s, 1, p.buildingTypeState, MAX_BUILDING_TYPES);
    // Workers and relays are handled even while the opening list holds; the housing answer is used
    // only after it.
    int wantHousing = AiAssignWorkers(s);
    AiPlaceRelays(s);
    if (OpeningStep(s)) return;
    int power = p.typeIds[2];
    // A second plant is not requested while one is waiting, however low the ratio.
    if (BTypeOk(power) && !AiQueuedType(s, power) &&
        (AiEnergyRatio(s) < double(fEnergyRatio) || AiCountByType(s, power) == 0))
        Queue(s, power);
    int house = p.typeIds[1];
    if (wantHousing && BTypeOk(house) && !AiQueuedType(s, house) && AiQueueAdd(s, house, -1, -1) == 0)
        AiQueueToFront(s);
    AiMineStep(s);
    if (BTypeOk(p.typeIds[3]) && !AiQueuedType(s, p.typeIds[3]) && AiStoreNeeded(s)) Queue(s, p.typeIds[3]);
    if (p.nPosture == 0 && p.nStage < p.nStageGoal) AiBuildKeyBuildings(s);
    AiBuildDocks(s);
    if (uint32_t(p.nOpeningCount) & 0x80000000u) {
        if (AiPlaceTower(s, 0) != 0) return;   // the bit stays: tried again next time
        for (int c = 1; c < 4; c++) AiPlaceTower(s, c);
        // Clears the flag but keeps the count: 0x80000006 becomes 6. From then on the step uses
        // the ordinary tower call.
        p.nOpeningCount = int32_t(uint32_t(p.nOpeningCount) & 0x7FFFFFFFu);
    } else {
        AiPlaceTower(s, 4);
    }
}

static bool QueuedFor(const AiPlayer& p, int kind, int slot) {
    // The kind is masked, so a request already marked started still counts and is not queued
    // twice.
    for (int i = 0; i < p.nBuildQueue && i < AI_REQUESTS; i++)
        if ((p.buildQueue[i].nKind & 0x0F) == kind && p.buildQueue[i].nObject == slot) return true;
    return false;
}

void AiRepairStep(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    for (int b = 1; b < SIDE_SLOTS; b++) {
        if (!Live(s, b)) continue;
        const Building& bd = gBuildings[s][b];
        const BuildingType& t = gBuildingTypes[bd.type];
        int a = bd.activity;
        if (a == 100 || a == 106 || a == 107 || a == 130) continue;
        // With fRepairRatio 0.5 and 400 points, repair begins below 200; the building of
        // typeIds[0] is repaired after any loss.
        bool damaged = bd.hitPoints < double(fRepairRatio) * t.maxHitPoints ||
                       (bd.type == p.typeIds[0] && bd.hitPoints < t.maxHitPoints);
        if (damaged) {
            // A type that regains nothing per step would never be done.
            if (t.hitPointsStep > 0 && !QueuedFor(p, 3, b) && AiQueueRepair(s, b) == 0) AiQueueToFront(s);
        } else if (BTypeOk(t.upgradeNext) && p.buildingTypeState[t.upgradeNext] == 1 && !QueuedFor(p, 4, b)) {
            // Reached only by buildings not counted as damaged, so repair comes before upgrading.
            AiQueueUpgrade(s, b);
        }
    }
}

// Maps a unit kind to its index in the used and capacity limits; -1 means that no limit is applied
// to the kind.
static int KindCategory(int kind) {
    if (kind >= 2 && kind <= 5) return 0;
    if (kind == 1) return 1;
    if (kind == 7 || kind == 8) return 2;
    if (kind == 6) return 3;
    return -1;
}

// Chooses the producible kind with the fewest units queued, then the highest aiLevel within it.
// Ties go to the lower kind and the lower type number.
void AiUnitProductionStep(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    if (OpeningHolds(s)) return;
    static int producers[MAX_UNIT_TYPES];
    for (int u = 0; u < MAX_UNIT_TYPES; u++) producers[u] = 0;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        if (!Live(s, b)) continue;
        const BuildingType& t = gBuildingTypes[gBuildings[s][b].type];
        for (int u = 1; u < MAX_UNIT_TYPES; u++)
            if (t.productionTimes[u] > 0) producers[u]++;
    }
    const PlayerLimits& lim = gPlayerLimits[s];
    for (int u = 1; u < MAX_UNIT_TYPES; u++) {
        int cat = KindCategory(gUnitTypes[u].aiUnit);
        // A full category removes its types from the choice by making them look as if no building
        // produced them.
        if (cat >= 0 && lim.used[cat] >= lim.capacity[cat]) producers[u] = 0;
    }
    RebuildTypeState(s, 2, p.unitTypeState, MAX_UNIT_TYPES);
    bool producible[12] = {};
    for (int u = 1; u < MAX_UNIT_TYPES; u++) {
        int k = gUnitTypes[u].aiUnit;
        // The bound of 12 protects both producible and unitKindQueued, which are indexed by kind.
        if (p.unitTypeState[u] == 1 && producers[u] && k >= 0 && k < 12) producible[k] = true;
    }
    int kind = -1;
    for (int k = 0; k < 12; k++)
        if (producible[k] && (kind < 0 || p.unitKindQueued[k] < p.unitKindQueued[kind])) kind = k;
    if (kind < 0) return;
    int type = 0;
    for (int u = 1; u < MAX_UNIT_TYPES; u++) {
        const UnitType& ut = gUnitTypes[u];
        if (!p.unitTypeState[u] || !producers[u] || ut.aiUnit != kind || ut.aiLevel < 0) continue;
        if (type == 0 || ut.aiLevel > gUnitTypes[type].aiLevel) type = u;
    }
    if (!UTypeOk(type)) return;
    AiQueueUnit(s, type);
    // One unit is already queued above, so the last count adds none: an allowance of 3 gives three
    // units in total and ends at 0.
    while (p.nUnitAllowance > 0) {
        p.nUnitAllowance--;
        if (p.nUnitAllowance > 0) AiQueueUnit(s, type);
    }
}
