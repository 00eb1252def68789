// The computer player's build queue and where it builds. Every wish to spend goes through
// the queue; the AI pays from its own budget and the game charges through the orders.
#include "ai/ai.h"
#include "ai/ai_queue.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/tables.h"
#include "world/issue_building.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include <cstring>

// Requests to build, train, repair and upgrade are appended to a side's buildQueue with their cost
// copied in, and AiProcessBuildQueue later walks them front to back, starting what the budget
// covers and stopping at the first it cannot pay. The low four bits of nKind hold the kind of
// request; of the high bits, 0x80 means started, 0x40 means swept out at the next pass, and 0x20
// means placed without paying. A building queued without a place gets one from AiFindBuildSite,
// which fills and sorts this shared list, so a result must be read before the next search.
AiSiteCandidate gAiSiteList[AI_SITE_LIST];
int32_t gAiSiteCount;

static bool SideOk(int s) { return s >= 0 && s < AI_SIDES; }
static bool BTypeOk(int t) { return t > 0 && t < MAX_BUILDING_TYPES; }
static bool UTypeOk(int t) { return t > 0 && t < MAX_UNIT_TYPES; }
static int  BClass(int t) { return BTypeOk(t) ? gBuildingTypes[t].typeClass : 0; }
// No range check here: the type must have passed BTypeOk before its footprint is asked for.
static const uint8_t* Fp(int t) { return &gBuildingTypes[t].footprint[0][0]; }

// Folds a cost list of at most seven entries, ended early by kind 0, into four totals with
// resource r at index r - 1. Kinds outside 1 to 4 are skipped, negative amounts count as zero, and
// repeated kinds add up but stop at 65535: 65000 plus 1000 gives 65535 instead of wrapping to 464.
static void CostAmounts(const DefCost* list, uint16_t out[4]) {
    memset(out, 0, 4 * sizeof(uint16_t));
    for (int i = 0; i < 7 && list[i].kind != 0; i++)
        if (list[i].kind >= 1 && list[i].kind <= 4) {
            int64_t v = int64_t(out[list[i].kind - 1]) + (list[i].amount > 0 ? list[i].amount : 0);
            out[list[i].kind - 1] = uint16_t(v > 0xFFFF ? 0xFFFF : v);
        }
}

// Hands out the next queue entry zeroed, so callers set just the fields that differ from zero. A
// full queue gives null and changes nothing, which is why callers touch counters or resources
// after this succeeds.
static AiBuildRequest* Append(int s) {
    AiPlayer& p = gAiPlayers[s];
    if (p.nBuildQueue < 0 || p.nBuildQueue >= AI_REQUESTS) return nullptr;
    AiBuildRequest* q = &p.buildQueue[p.nBuildQueue++];
    memset(q, 0, sizeof *q);
    return q;
}

int AiQueueAdd(int s, int type, int x, int y) {
    if (!SideOk(s) || !BTypeOk(type)) return 1;
    AiBuildRequest* q = Append(s);
    if (!q) return 1;
    q->nKind = 1;
    q->nType = uint8_t(type);
    q->nX = uint16_t(x);
    // An x of -1 becomes 0xFFFF in the 16-bit field, the mark StartBuilding reads as "no place
    // yet"; y is forced to the same value whatever was passed.
    q->nY = uint16_t(x == -1 ? 0xFFFF : y);
    CostAmounts(gBuildingTypes[type].cost, q->amount);
    q->nObject = -1;
    return 0;
}

// Kinds outside 0 to 11 fall back to 0, so the result can index the per-kind counters without a
// further check.
static int UnitKind(int t) {
    int k = gUnitTypes[t].aiUnit;
    return k >= 0 && k < 12 ? k : 0;
}

int AiQueueUnit(int s, int type) {
    if (!SideOk(s) || !UTypeOk(type)) return 1;
    AiPlayer& p = gAiPlayers[s];
    // Without an allowance, a side may hold at most nMaxSameObjects requests of one unit type.
    // Masking with 0x0F makes requests that were already started count as well, as long as they
    // are still in the queue.
    if (!p.nUnitAllowance) {
        int same = 0;
        for (int i = 0; i < p.nBuildQueue && i < AI_REQUESTS; i++)
            if ((p.buildQueue[i].nKind & 0x0F) == 0 && p.buildQueue[i].nType == type) same++;
        if (same >= nMaxSameObjects) return 1;
    }
    AiBuildRequest* q = Append(s);
    if (!q) return 1;
    q->nKind = 0;
    q->nType = uint8_t(type);
    CostAmounts(gUnitTypes[type].cost, q->amount);
    q->nObject = -1;
    // Both counters rise together here and AiQueueCancelUnits lowers the same pair, so a change to
    // one place needs the other.
    p.unitTypeQueued[type]++;
    p.unitKindQueued[UnitKind(type)]++;
    return 0;
}

static bool BuildingOk(int s, int slot) {
    return slot > 0 && slot < SIDE_SLOTS && BTypeOk(gBuildings[s][slot].type);
}

// A type whose repair step adds nothing would never reach its maximum: such a repair gets
// the bound of the count byte, 255 steps.
int AiQueueRepair(int s, int slot) {
    if (!SideOk(s) || !BuildingOk(s, slot)) return 1;
    const Building& b = gBuildings[s][slot];
    const BuildingType& bt = gBuildingTypes[b.type];
    int steps = 0;
    // Counts the steps needed to reach the maximum, rounding up: 50 of 100 points at 20 a step
    // goes 70, 90, 110, so three steps. A building at full strength gives zero steps and is still
    // queued.
    if (bt.hitPointsStep > 0) {
        double hp = b.hitPoints;
        while (hp < bt.maxHitPoints && steps < 255) { hp += bt.hitPointsStep; steps++; }
    } else if (b.hitPoints < bt.maxHitPoints) {
        steps = 255;
    }
    AiBuildRequest* q = Append(s);
    if (!q) return 1;
    q->nKind = 3;
    // For a repair, nType carries the step count and not a type; the building is named by nObject.
    q->nType = uint8_t(steps);
    CostAmounts(bt.costB, q->amount);
    q->nObject = slot;
    return 0;
}

int AiQueueUpgrade(int s, int slot) {
    if (!SideOk(s) || !BuildingOk(s, slot)) return 1;
    AiBuildRequest* q = Append(s);
    if (!q) return 1;
    q->nKind = 4;
    CostAmounts(gBuildingTypes[gBuildings[s][slot].type].cost, q->amount);
    q->nObject = slot;
    // The four amounts are sent as a resource change when the request is queued, not when it
    // starts. This sits after the Append check so that a refused request leaves the resources
    // alone.
    for (int r = 1; r <= 4; r++) PlayerCmdResourceChangeDirect(s, r, q->amount[r - 1]);
    return 0;
}

void AiQueueCancelUnits(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    for (int i = 0; i < p.nBuildQueue && i < AI_REQUESTS; i++) {
        AiBuildRequest& q = p.buildQueue[i];
        // Comparing the whole byte with 0 picks unit requests with no state bits, so units already
        // in training are left alone.
        if (q.nKind != 0) continue;
        // 0x80 makes the queue pass skip the entry and 0x40 makes the next pass sweep it out, so
        // nothing has to be shifted while this loop runs.
        q.nKind = 0xC0;
        if (UTypeOk(q.nType)) {
            p.unitTypeQueued[q.nType]--;
            p.unitKindQueued[UnitKind(q.nType)]--;
        }
    }
}

// Moves the newest request to the head and keeps the order of the others. Meant to follow a
// successful add; after a refused one it would promote whichever request happened to be last.
void AiQueueToFront(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    int n = p.nBuildQueue < AI_REQUESTS ? p.nBuildQueue : AI_REQUESTS;
    if (n <= 1) return;
    AiBuildRequest last = p.buildQueue[n - 1];
    memmove(&p.buildQueue[1], &p.buildQueue[0], size_t(n - 1) * sizeof(AiBuildRequest));
    p.buildQueue[0] = last;
}

// Closes the gap by shifting the later entries down, so indexes above this one change. The
// queued-unit counters are not touched here.
void AiQueueRemove(int s, int index) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    int n = p.nBuildQueue < AI_REQUESTS ? p.nBuildQueue : AI_REQUESTS;
    if (index < 0 || index >= n) return;
    memmove(&p.buildQueue[index], &p.buildQueue[index + 1], size_t(n - index - 1) * sizeof(AiBuildRequest));
    p.nBuildQueue = n - 1;
}

// Despite the name it returns 1 when the amounts sum to something other than zero and 0 otherwise,
// not the sum itself.
static int TotalCost(const DefCost* list) {
    int64_t t = 0;
    for (int i = 0; i < 7 && list[i].kind != 0; i++) t += list[i].amount;
    return t != 0;
}

void AiQueueCancelFor(int s, int slot) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    // Waiting units are cancelled first, whatever the slot, so they do not stand ahead of the
    // building request revived or added below.
    AiQueueCancelUnits(s);
    int n = p.nBuildQueue < AI_REQUESTS ? p.nBuildQueue : AI_REQUESTS;
    for (int i = 0; i < n; i++) {
        int k = p.buildQueue[i].nKind & 0x0F;
        // At most one repair or upgrade of this slot is dropped, the earliest in the queue.
        if ((k == 3 || k == 4) && p.buildQueue[i].nObject == slot) { p.buildQueue[i].nKind |= 0xC0; break; }
    }
    // If the building came from a request still in the queue, clearing its started bit makes that
    // request run again at its old place. Returning here keeps a second request for the same
    // building from being added.
    for (int i = 0; i < n; i++)
        if (p.buildQueue[i].nKind == 0x81 && p.buildQueue[i].nObject == slot) {
            p.buildQueue[i].nKind = 1;
            return;
        }
    if (!BuildingOk(s, slot)) return;
    const Building& b = gBuildings[s][slot];
    // Otherwise a new request is queued on the same cell, read from the building record, so that
    // record must still hold its type and position. Types that cost nothing are not requested
    // again.
    if (TotalCost(gBuildingTypes[b.type].cost)) AiQueueAdd(s, b.type, b.cellX, b.cellY);
}

// Keeps the books of what was spent, in the running total and in the current slot of the 32-slot
// ring. It does not lower the budget; the callers in the queue pass do that separately.
static void Spend(int s, const DefCost* list) {
    AiPlayer& p = gAiPlayers[s];
    int ring = p.nRingIndex & 31;
    for (int i = 0; i < 7 && list[i].kind != 0; i++)
        if (list[i].kind >= 1 && list[i].kind <= 4) {
            // Resource r at index r - 1, as the budget and the rings: the mine step reads it so.
            p.spentTotal[list[i].kind - 1] += list[i].amount;
            p.spendRing[ring][list[i].kind - 1] += list[i].amount;
        }
}
void AiSpendUnitCost(int s, int type) { if (SideOk(s) && UTypeOk(type)) Spend(s, gUnitTypes[type].cost); }
void AiSpendBuildingCost(int s, int type) { if (SideOk(s) && BTypeOk(type)) Spend(s, gBuildingTypes[type].cost); }

// Takes the lowest slot whose building is alive, in one of the two accepted activities, and has a
// production time above zero for this unit type. 0 means none, since slot 0 is not used for a
// building here.
int AiFindTrainingBuilding(int s, int type) {
    if (!SideOk(s) || !UTypeOk(type)) return 0;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        const Building& bd = gBuildings[s][b];
        if (!BTypeOk(bd.type) || !AiBuildingAlive(s, b)) continue;
        if (bd.activity != 1 && bd.activity != 136) continue;
        if (gBuildingTypes[bd.type].productionTimes[type] > 0) return b;
    }
    return 0;
}

// ---- Starting requests ----

static bool SiteAllowed(int type, int x, int y) {
    return GridShapeAllowed(gPassability, gMapWidth, gMapHeight, Fp(type), 10, 10, x, y) != 0;
}

// 1 when the pass must stop.
static int StartBuilding(int s, AiBuildRequest& q) {
    AiPlayer& p = gAiPlayers[s];
    int type = q.nType;
    if (!BTypeOk(type)) { q.nKind |= 0xC0; return 0; }
    // A request without a place takes the nearest site found. With no site at all it is dropped
    // and the pass ends, so requests behind it wait for the next pass.
    if (q.nX == 0xFFFF) {
        AiFindBuildSite(s, type);
        if (gAiSiteCount <= 0) { q.nKind |= 0xC0; return 1; }
        q.nX = uint16_t(gAiSiteList[0].x);
        q.nY = uint16_t(gAiSiteList[0].y);
        // The chosen place is stamped at once, so both refusal paths below can unstamp the same
        // cell.
        AiStampBuilding(s, type, q.nX, q.nY);
    }
    if (SiteAllowed(type, q.nX, q.nY)) {
        // A request marked 0x20 is created directly, with no entry in the books and no charge to
        // the budget. The bit is cleared first, so a later revival of this request goes through
        // the paid path.
        if (q.nKind & 0x20) {
            q.nKind &= uint8_t(~0x20);
            PlayerCmdCreateBuildingDirect(q.nX, q.nY, type, s);
            AiStampBuilding(s, type, q.nX, q.nY);
            if (type == p.typeIds[1]) PlayerCmdPopulationAddDirect(s, gBuildingTypes[type].human);
        } else {
            // An order the issuer refuses would leave the request placed for ever: it is
            // given up unpaid, as a place the game refuses is.
            if (BuildingCmdPlaceDirect(q.nX, q.nY, type, 0, s) == 0) {
                AiUnstampBuilding(s, type, q.nX, q.nY);
                q.nKind |= 0xC0;
                return 0;
            }
            // Books and budget are charged after the order was accepted, so a refused place costs
            // nothing.
            AiSpendBuildingCost(s, type);
            for (int k = 0; k < 4; k++) p.budget[k] -= q.amount[k];
        }
        // The request stays in the queue as started, with no building attached yet.
        // AiQueueCancelFor finds it again once nObject holds the slot.
        q.nKind |= 0x80;
        q.nObject = -1;
        return 0;
    }
    AiUnstampBuilding(s, type, q.nX, q.nY);
    int cls = BClass(type);
    // The place is blocked. Requests of these four classes are tied to their cell and are dropped;
    // the others forget their place and the next pass searches anew. The pass goes on either way.
    if (cls == 5 || cls == 25 || cls == 15 || cls == 35) q.nKind |= 0x40;
    else q.nX = 0xFFFF;
    return 0;
}

static void StartUnit(int s, AiBuildRequest& q) {
    AiPlayer& p = gAiPlayers[s];
    int c = AiFindTrainingBuilding(s, q.nType);
    // With no building able to train it, the request stays unstarted and the pass moves on, so it
    // does not hold up those behind it.
    if (c == 0) return;
    // The balance decides between a paid unit and one produced outright. With nPromoSub 30 and
    // nPromoAdd 10, a paid unit lifts the balance from 0 to 30, the next three are produced at 30,
    // 20 and 10 without a charge, and at 0 the side pays again.
    if (p.nPromoBalance <= 0) {
        BuildingCmdTrainDirect(s, c, q.nType);
        AiSpendUnitCost(s, q.nType);
        for (int k = 0; k < 4; k++) p.budget[k] -= q.amount[k];
        p.nPromoBalance += nPromoSub;
        q.nKind |= 0x80;
    } else {
        PlayerCmdProduceUnitDirect(q.nType, s);
        p.nPromoBalance -= nPromoAdd;
        // A unit produced outright needs no further tracking, so its request is swept at the next
        // pass, while a trained one stays as started.
        q.nKind |= 0xC0;
    }
}

void AiProcessBuildQueue(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    int n = p.nBuildQueue < AI_REQUESTS ? (p.nBuildQueue > 0 ? p.nBuildQueue : 0) : AI_REQUESTS;
    int kept = 0;
    // Sweeps the dropped requests by copying the kept ones down in place, which is possible
    // because kept can't run ahead of i. Doing this before the walk keeps the indexes steady
    // during it.
    for (int i = 0; i < n; i++)
        if (!(p.buildQueue[i].nKind & 0x40)) p.buildQueue[kept++] = p.buildQueue[i];
    p.nBuildQueue = kept;
    for (int i = 0; i < p.nBuildQueue; i++) {
        AiBuildRequest& q = p.buildQueue[i];
        if (q.nKind & 0x80) continue;
        bool affordable = (q.nKind & 0x20) != 0;
        if (!affordable) {
            affordable = true;
            for (int k = 0; k < 4; k++) if (q.amount[k] > p.budget[k]) affordable = false;
        }
        if (!affordable) {
            // A resource that is short and has no mine output gets a resource change of the full
            // amount, because waiting alone would not bring it in. mineOutput is indexed 1 to 4
            // and budget 0 to 3, hence k + 1.
            for (int k = 0; k < 4; k++)
                if (q.amount[k] > p.budget[k] && p.mineOutput[k + 1] == 0)
                    PlayerCmdResourceChangeDirect(s, k + 1, q.amount[k]);
            // Stopping here keeps cheaper requests from overtaking and eating the savings for this
            // one.
            return;
        }
        switch (q.nKind & 0x0F) {
        case 0: StartUnit(s, q); break;                                   // unit to train
        case 1: if (StartBuilding(s, q)) return; break;                   // building
        // For a repair, the amounts decide whether it may start, but the budget is not lowered
        // here, unlike for an upgrade.
        case 3: q.nKind |= 0x80; BuildingCmdRepairDirect(s, q.nObject); break;   // repair
        case 4:                                                           // upgrade
            q.nKind |= 0x80;
            for (int k = 0; k < 4; k++) p.budget[k] -= q.amount[k];
            BuildingCmdUpgradeDirect(s, q.nObject);
            break;
        default: break;                                                   // 2 and above: nothing
        }
    }
}

// ---- Sites ----

static void AddCandidate(int s, int x, int y, int flag) {
    // A full list drops further candidates silently. The stored distance is squared and wraps
    // around the map edges, which is enough for sorting.
    if (gAiSiteCount >= AI_SITE_LIST) return;
    const AiPlayer& p = gAiPlayers[s];
    AiSiteCandidate& c = gAiSiteList[gAiSiteCount++];
    c.x = x;
    c.y = y;
    c.flag = flag;
    c.dist = TorusDistSq(x, y, p.nBaseX, p.nBaseY);
}

// Sorts by rising distance, so entry 0 is the site nearest the base, the one StartBuilding takes.
void AiSortSiteCandidates() {
    // Insertion sort: stable, equal distances keep the order they were found in.
    for (int i = 1; i < gAiSiteCount; i++) {
        AiSiteCandidate c = gAiSiteList[i];
        int j = i - 1;
        while (j >= 0 && gAiSiteList[j].dist > c.dist) { gAiSiteList[j + 1] = gAiSiteList[j]; j--; }
        gAiSiteList[j + 1] = c;
    }
}

// The whole footprint must lie on grid cells of value 2. Coordinates are masked here, so callers
// may pass neighbours such as x - 1 at the map edge.
static bool InfluenceTwo(const AiPlayer& p, int type, int x, int y) {
    return GridShapeMatches(p.grid, gMapWidth, gMapHeight, Fp(type), 10, 10, x & gMapMaskX, y & gMapMaskY, 2) != 0;
}

static void Collect(int s, int type, bool dock) {
    const AiPlayer& p = gAiPlayers[s];
    for (int x = 0; x < gMapWidth; x++)
        for (int y = 0; y < gMapHeight; y++) {
            // The scan runs column by column and ends when the list is full, so sorting then picks
            // the nearest of the first 4096 found.
            if (gAiSiteCount >= AI_SITE_LIST) return;
            if (!InfluenceTwo(p, type, x, y) || !SiteAllowed(type, x, y)) continue;
            // A dock must also match when shifted one row on in y, straight and to both sides, so
            // the grid has to hold value 2 beyond the footprint there too.
            if (dock && !(InfluenceTwo(p, type, x, y + 1) && InfluenceTwo(p, type, x + 1, y + 1) &&
                          InfluenceTwo(p, type, x - 1, y + 1))) continue;
            AddCandidate(s, x, y, 0);
        }
}
void AiFindPlainSites(int s, int type) { if (SideOk(s) && BTypeOk(type)) Collect(s, type, false); }
void AiFindDockSites(int s, int type) { if (SideOk(s) && BTypeOk(type)) Collect(s, type, true); }

int AiMineWorth(int s, int type, int x, int y) {
    if (!SideOk(s) || !BTypeOk(type)) return 0;
    const AiPlayer& p = gAiPlayers[s];
    // Deposits are weighted by resource, index 0 unused. Words of 3 for resource 1 and 5 for
    // resource 2 give 12 + 10 = 22, which is compared with nMineWorth.
    static const int weight[5] = {0, 4, 2, 2, 1};
    // The deposit map has one block for every 4 by 4 cells, so cells 12 to 15 fall in block 3.
    int bx = (x & gMapMaskX) / 4, by = (y & gMapMaskY) / 4;
    if (bx >= MAP_DEPOSIT_DIM || by >= MAP_DEPOSIT_DIM) return 0;
    const DepositBlock& blk = gDepositMap[bx * MAP_DEPOSIT_DIM + by];
    const BuildingType& bt = gBuildingTypes[type];
    int64_t sum = 0;
    int value[5] = {};
    for (int i = 0; i < 4; i++) {
        int r = bt.mineKinds[i];
        // A resource listed twice by the type is counted once, through the value already set.
        if (r < 1 || r > 4 || value[r]) continue;
        value[r] = blk.words[r] * weight[r];
        sum += value[r];
    }
    // A resource the side does not mine yet must be present here, or the site is refused however
    // rich it is in the others.
    for (int r = 1; r <= 4; r++)
        if (p.mineOutput[r] == 0 && value[r] == 0) return 0;
    return sum >= nMineWorth;
}

// Adds at most one candidate: the first fitting cell around the first free site that is worth
// mining. Sites are taken in list order, not by distance.
void AiFindMineSite(int s, int type) {
    if (!SideOk(s) || !BTypeOk(type)) return;
    AiPlayer& p = gAiPlayers[s];
    const BuildingType& bt = gBuildingTypes[type];
    for (int i = 0; i < p.nSites && i < AI_SITES; i++) {
        AiSite& site = p.sites[i];
        if (site.owner != 0) continue;
        // The middle of the block: block 3 covers cells 12 to 15 and gives 14.
        int cx = site.bx * 4 + 2, cy = site.by * 4 + 2;
        if (!AiMineWorth(s, type, cx, cy)) continue;
        for (int c = 0; c < gAiCircleReach[5] && c < gAiCircleCount; c++) {
            int x = (cx + gAiCircle[c][0]) & gMapMaskX, y = (cy + gAiCircle[c][1]) & gMapMaskY;
            if (!GridShapeFree(p.grid, gMapWidth, gMapHeight, Fp(type), 10, 10, x, y)) continue;
            if (!SiteAllowed(type, x, y)) continue;
            if (!AiAreaReachable(s, x, y, bt.sizeA, bt.sizeB)) continue;
            AddCandidate(s, x, y, 1);
            site.planX = uint16_t(x);
            site.planY = uint16_t(y);
            return;
        }
        // Worth mining, but no cell around it fits: it is marked so that later searches skip it. A
        // site that failed the worth test keeps owner 0 and is tried again.
        site.owner = 0xFFFF;
    }
}

void AiFindBuildSite(int s, int type) {
    // The searches append to the list, so it is emptied here, and before the checks, so that a bad
    // side or type leaves no old sites behind.
    gAiSiteCount = 0;
    if (!SideOk(s) || !BTypeOk(type)) return;
    int cls = BClass(type);
    int mine = gAiPlayers[s].nAlien ? 2 : 22;
    if (cls == mine) AiFindMineSite(s, type);
    else if (cls == 8 || cls == 28 || cls == 7 || cls == 27) AiFindDockSites(s, type);
    else AiFindPlainSites(s, type);
    AiSortSiteCandidates();
}

// ---- Towers ----

static int TowerCls(const AiPlayer& p) { return p.nAlien ? 5 : 25; }

int AiPlaceTower(int s, int index) {
    if (!SideOk(s) || index < 0 || index > 4) return 1;
    AiPlayer& p = gAiPlayers[s];
    // The top bit of nOpeningCount marks a prepared layout, which skips the limits on base size
    // and tower share below.
    bool layout = (uint32_t(p.nOpeningCount) & 0x80000000u) != 0;
    int tcls = TowerCls(p);
    int towers = 0, others = 0, all = 0;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        if (!BTypeOk(gBuildings[s][b].type) || !AiBuildingAlive(s, b)) continue;
        int c = BClass(gBuildings[s][b].type);
        all++;
        // Towers count for both class numbers; mines and classes 15 and 35 count in neither group,
        // so they do not raise the number of towers allowed.
        if (c == 5 || c == 25) towers++;
        else if (c != 15 && c != 35 && c != 2 && c != 22) others++;
    }
    if (!layout && (AiQueuedClass(s, tcls) || p.nBaseRadius < nTowerRadius || all < nTowerStart)) return 1;
    auto usable = [&](int e) { int t = p.typeIds[e]; return BTypeOk(t) && p.buildingTypeState[t] == 1; };
    // This also guarantees at least one usable type, so the random draw below is not asked to
    // choose from zero.
    if (!usable(8) && !usable(9) && !usable(10) && !usable(11)) return 1;
    // With ten other buildings and nTowerPercent at 25, two towers pass (200 against 250) and
    // three are refused (300).
    if (!layout && int64_t(towers) * 100 > int64_t(others) * nTowerPercent) return 1;
    // One draw among the tower types that fit, in table order.
    int usableIds[4], nu = 0;
    for (int k = 8; k <= 11; k++) if (usable(k)) usableIds[nu++] = k;
    int type = p.typeIds[usableIds[AiRandom(nu)]];
    static uint8_t cand[1024][2];
    int n = 0;
    if (layout && index < 4) {
        // Offsets for the four corners, each then moved by one: index 0 starts at base -1, -1 and
        // index 2 at base +3, +3. The circle walk then gathers allowed cells around that corner.
        static const int dx[4] = {-2, 2, 2, -2}, dy[4] = {-2, -2, 2, 2};
        int cx = p.nBaseX + dx[index] + 1, cy = p.nBaseY + dy[index] + 1;
        for (int c = 0; c < gAiCircleReach[5] && c < gAiCircleCount && n < 1024; c++) {
            int x = (cx + gAiCircle[c][0]) & gMapMaskX, y = (cy + gAiCircle[c][1]) & gMapMaskY;
            if (SiteAllowed(type, x, y)) { cand[n][0] = uint8_t(x); cand[n][1] = uint8_t(y); n++; }
        }
    } else {
        // More cells may qualify than the list holds: the first 1024 found are kept.
        const uint8_t* g = p.grid;
        for (int x = 0; x < gMapWidth && n < 1024; x++)
            for (int y = 0; y < gMapHeight && n < 1024; y++) {
                uint8_t v = g[x * 256 + y];
                // Candidates lie on a border: a cell of value 2 needs a direct neighbour of value
                // 3, and an empty cell needs one whose low six bits are 5.
                if (v != 2 && v != 0) continue;
                bool ok = false;
                const int nx[4] = {1, -1, 0, 0}, ny[4] = {0, 0, 1, -1};
                for (int k = 0; k < 4 && !ok; k++) {
                    uint8_t w = g[((x + nx[k]) & gMapMaskX) * 256 + ((y + ny[k]) & gMapMaskY)];
                    ok = v == 2 ? w == 3 : (w & 0x3F) == 5;
                }
                if (!ok) continue;
                for (int b = 1; b < SIDE_SLOTS && ok; b++) {
                    const Building& bd = gBuildings[s][b];
                    int c = BClass(bd.type);
                    // Keeps new towers more than six cells from the side's living ones, since 36
                    // is the squared distance.
                    if ((c == 5 || c == 25) && AiBuildingAlive(s, b) && TorusDistSq(x, y, bd.cellX, bd.cellY) <= 36) ok = false;
                }
                if (ok) { cand[n][0] = uint8_t(x); cand[n][1] = uint8_t(y); n++; }
            }
    }
    // Only the cells that fit stay, in list order; one draw among them, none without a cell.
    int fit = 0;
    for (int i = 0; i < n; i++)
        if (SiteAllowed(type, cand[i][0], cand[i][1])) { cand[fit][0] = cand[i][0]; cand[fit][1] = cand[i][1]; fit++; }
    if (fit == 0) return 1;
    int pick = AiRandom(fit);
    if (AiQueueAdd(s, type, cand[pick][0], cand[pick][1])) return 1;
    // The request just added is the last in the queue; in a prepared layout it is marked to be
    // placed without paying.
    if (layout) p.buildQueue[p.nBuildQueue - 1].nKind |= 0x20;
    // Stamped while still queued, so later searches on the grid take this place into account.
    AiStampBuilding(s, type, cand[pick][0], cand[pick][1]);
    return 0;
}
