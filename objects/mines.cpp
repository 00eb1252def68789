// Mines: the record of each mine, the search for the nearest deposit of a kind, the mining
// step, and the side panel's read-only queries about mines, deposits, classes and power.
#include <cstdlib>
#include <cstring>

#include "defs/defs.h"
#include "objects/buildings.h"
#include "objects/economy.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/session.h"

// Indexed by side, then by record. Records from 1 up belong to mines, and building 0 marks a free
// one; the building field of record 0 holds the number of mines in use instead.
MineSlot gMineSlots[8][MINE_RECORDS];

// The link must agree in both directions: the building names the record and the record names the
// building. A free or reused record therefore gives null, which the callers take as not being a
// mine.
MineSlot* BuildingMine(int side, int slot) {
    if (!SideValid(side) || !SlotValid(slot)) return nullptr;
    int r = gBuildings[side][slot].subSlot;
    if (r < 1 || r >= MINE_RECORDS || gMineSlots[side][r].building != slot) return nullptr;
    return &gMineSlots[side][r];
}

// Keeps the loaded count within 0 to MINE_ENTRIES, so loops over the entries stay inside the
// array.
static int EntryLimit() {
    return gMineEntryCount < 0 ? 0 : gMineEntryCount > MINE_ENTRIES ? MINE_ENTRIES : gMineEntryCount;
}

static inline DepositBlock& BlockAtCell(int x, int y) {
    return gDepositMap[DepositIndex(x & gCellMaskX, y & gCellMaskY)];
}

// Works in two passes: first the deposit cell nearest to the building's centre, then that cell's
// distance to the footprint, which sets the yield. Distances are columns plus rows, measured
// across the map's edges.
void MineFindDeposit(int i, int side, int slot) {
    MineSlot* m = BuildingMine(side, slot);
    if (!m || i < 0 || i >= MINE_ENTRIES) return;
    const Building& b = gBuildings[side][slot];
    const BuildingType& t = gBuildingTypes[b.type];
    MineEntry& e = m->entries[i];
    int kind = t.mineKinds[i] & 0xFF;
    e.kind = uint8_t(kind);
    if (kind == 0 || kind > 7) { e.amountPerStep = 0; return; }
    int cx = (b.cellX + t.sizeA / 2) & gCellMaskX, cy = (b.cellY + t.sizeB / 2) & gCellMaskY;
    int best = gMapWidth + gMapHeight, bx = -1, by = -1;
    // Covers 21 by 21 cells. At equal distance the cell found first wins, as only a smaller
    // distance replaces it.
    for (int dx = -10; dx <= 10; dx++)
        for (int dy = -10; dy <= 10; dy++) {
            int x = (cx + dx) & gCellMaskX, y = (cy + dy) & gCellMaskY;
            if (BlockAtCell(x, y).words[kind] == 0) continue;
            int d = abs(MapWrapDx(x, y, cx, cy)) + abs(MapWrapDy(x, y, cx, cy));
            if (d < best) { best = d; bx = x; by = y; }
        }
    // With nothing in range the yield is 0 but the old block stays in the entry. If that block is
    // empty, MineStep will search again on each step.
    if (bx < 0) { e.amountPerStep = 0; return; }
    int near = 1 << 30;
    for (int x = 0; x < t.sizeA && x < 10; x++)
        for (int y = 0; y < t.sizeB && y < 10; y++) {
            if (!t.footprint[x][y]) continue;
            int fx = (b.cellX + x) & gCellMaskX, fy = (b.cellY + y) & gCellMaskY;
            int d = abs(MapWrapDx(bx, by, fx, fy)) + abs(MapWrapDy(bx, by, fx, fy));
            if (d < near) near = d;
        }
    // Full yield with the deposit under the building, half up to 4 cells away, a tenth beyond. An
    // amount of 15 gives 15, 7 or 1, since the fraction is cut off.
    double f = near == 0 ? 1.0 : near <= 4 ? 0.5 : 0.1;
    e.blockX = bx / 4;
    e.blockY = by / 4;
    e.amountPerStep = int32_t(t.mineAmounts[i] * f);
}

void MineStep(int side, int slot) {
    MineSlot* m = BuildingMine(side, slot);
    if (!m) return;
    for (int i = 0; i < EntryLimit(); i++) {
        MineEntry& e = m->entries[i];
        int k = e.kind;
        if (k == 0 || k > 7) continue;
        // An entry without a valid block spends this step on the search and can mine from the next
        // one.
        if (e.blockX < 0 || e.blockX >= MAP_DEPOSIT_DIM || e.blockY < 0 || e.blockY >= MAP_DEPOSIT_DIM) {
            MineFindDeposit(i, side, slot);
            continue;
        }
        DepositBlock& d = gDepositMap[e.blockX * MAP_DEPOSIT_DIM + e.blockY];
        int a = e.amountPerStep;
        bool again = false;
        // Takes no more than the block holds or the store has room for, and either limit starts a
        // new search afterwards. With 50 per step, 30 left and room for 12, 12 are mined and 18
        // remain. A store over its limit makes a negative, and nothing is moved.
        if (a >= d.words[k]) { a = d.words[k]; again = true; }
        int room = gStorageLimits[side].limits[k] - gResourceStocks[side].amount[k];
        if (room < a) { a = room; again = true; }
        if (a > 0) {
            PlayerResourceAdd(side, k, a);
            d.words[k] = uint16_t(d.words[k] - a);
            // Word 0 is the OR of kinds 1..4, as the map reader writes it.
            if (d.words[k] == 0) d.words[0] = uint16_t(d.words[1] | d.words[2] | d.words[3] | d.words[4]);
        }
        if (again) MineFindDeposit(i, side, slot);
    }
}

// ---- Queries ----

double MineOutputRate(int side, int slot, int k) {
    // Zero unless the building is a mine in activity 116 with flags exactly 3. Half progress on an
    // amount of 40 gives 2.0.
    const MineSlot* m = BuildingMine(side, slot);
    const Building& b = gBuildings[side][slot];
    if (!m || b.activity != 116 || b.flags != 3) return 0.0;
    for (int i = 0; i < EntryLimit(); i++)
        if (m->entries[i].kind == k) return b.progressFraction * m->entries[i].amountPerStep / 10.0;
    return 0.0;
}

double MineOutputTotal(int side, int k) {
    double sum = 0;
    // Record 0 gives the number of mines, so the loop can stop after the last one even with free
    // records in between.
    int left = gMineSlots[side][0].building;
    for (int r = 1; r < MINE_RECORDS && left > 0; r++) {
        int s = gMineSlots[side][r].building;
        if (!s) continue;
        left--;
        // Rounds each mine's rate before adding: 2.5 counts as 3, but 2.05 as 2.
        if (SlotValid(s)) sum += int(MineOutputRate(side, s, k) + 0.9);
    }
    return sum;
}

static bool HasKind(const MineSlot* m, int k) {
    for (int i = 0; i < EntryLimit(); i++)
        if (m->entries[i].kind == k) return true;
    return false;
}

// Adds up the 5 by 5 blocks around the building's block. A caller that passes seen has each block
// counted once across several calls.
static int SumAround(const Building& b, int k, uint8_t* seen) {
    int W = gMapWidth / 4, H = gMapHeight / 4;
    if (W <= 0 || H <= 0 || k < 1 || k > 7) return 0;
    // Adding W before subtracting 2 keeps the value from going negative: block 1 on a map 32
    // blocks wide starts at 31 and covers 31, 0, 1, 2, 3.
    int x0 = (b.cellX / 4 + W - 2) % W, y0 = (b.cellY / 4 + H - 2) % H;
    int sum = 0;
    for (int i = 0; i < 5; i++)
        for (int j = 0; j < 5; j++) {
            int bx = (x0 + i) % W, by = (y0 + j) % H;
            int idx = bx * MAP_DEPOSIT_DIM + by;
            if (seen) {
                if (seen[idx]) continue;
                seen[idx] = 1;
            }
            sum += gDepositMap[idx].words[k];
        }
    return sum;
}

int MineDepositsAround(int side, int slot, int k) {
    const MineSlot* m = BuildingMine(side, slot);
    if (!m || !HasKind(m, k)) return 0;
    return SumAround(gBuildings[side][slot], k, nullptr);
}

int PlayerDepositsForKind(int side, int k) {
    static uint8_t seen[MAP_DEPOSIT_DIM * MAP_DEPOSIT_DIM];
    // The marks are kept between calls and must be cleared first. All mines of one query share
    // them, so overlapping surroundings are not counted twice.
    memset(seen, 0, sizeof seen);
    int sum = 0, left = gMineSlots[side][0].building;
    for (int r = 1; r < MINE_RECORDS && left > 0; r++) {
        const MineSlot& m = gMineSlots[side][r];
        if (!m.building) continue;
        left--;
        if (!SlotValid(m.building)) continue;
        const Building& b = gBuildings[side][m.building];
        if (b.animSet == 0 || !HasKind(&m, k)) continue;
        sum += SumAround(b, k, seen);
    }
    return sum;
}

int BuildingUpgradeAvailable(int side, int slot) {
    const Building& b = gBuildings[side][slot];
    if (b.type == 0 || b.type >= MAX_BUILDING_TYPES) return 0;
    const BuildingType& t = gBuildingTypes[b.type];
    // A damaged building cannot be upgraded; full hit points and a valid next type are required
    // before the research node is looked up.
    if (b.hitPoints < t.maxHitPoints || t.upgradeNext <= 0 || t.upgradeNext >= MAX_BUILDING_TYPES) return 0;
    int node = gBuildingTypes[t.upgradeNext].enablingNode;
    return node > 0 && node < MAX_RESEARCH_NODES ? gResearchStates[side][node].available : 0;
}

int CountBuildingsOfClass(int side, int slot) {
    const Building& me = gBuildings[side][slot];
    if (me.type == 0 || me.type >= MAX_BUILDING_TYPES) return 0;
    int cls = gBuildingTypes[me.type].typeClass, n = 0;
    // Only live buildings lower this count, so the scan ends once all are seen. The building asked
    // about is counted too if it is alive.
    int left = int(BuildingHeaderLive(side));
    for (int s = 1; s < SIDE_SLOTS && left > 0; s++) {
        const Building& b = gBuildings[side][s];
        if (b.type == 0 || b.type >= MAX_BUILDING_TYPES || !(b.hitPoints > 0)) continue;
        left--;
        if (gBuildingTypes[b.type].typeClass == cls) n++;
    }
    return n;
}

static int CountPowered(int side) {
    int n = 0;
    for (int s = 1; s < SIDE_SLOTS; s++) {
        const Building& b = gBuildings[side][s];
        if (b.type && b.hitPoints > 0 && (b.flags & 1)) n++;
    }
    return n;
}

// Works on the live records and puts every byte back: the query changes nothing, picks no
// headquarters and posts nothing.
int BuildingPowerCritical(int side, int slot) {
    if (!SideValid(side) || !SlotValid(slot) || gBuildings[side][slot].type == 0) return 0;
    // Static, so a nested call would overwrite the saved copy.
    static Building saved[SIDE_SLOTS];
    memcpy(saved, gBuildings[side], sizeof saved);
    PlayerRecord savedPlayer = gPlayers[side];
    int32_t savedRedraw = gPanelRedraw;
    PowerComputeQuiet(side);
    int result = 0;
    // A building without power supports no other, so the answer stays 0.
    if (gBuildings[side][slot].flags & 1) {
        int p1 = CountPowered(side);
        // Takes the building out by zeroing its hit points, then works out the power again for the
        // rest.
        gBuildings[side][slot].hitPoints = 0;
        PowerComputeQuiet(side);
        int p2 = CountPowered(side);
        // Losing the building itself does not count: from 10 powered, 9 left gives 0, while 8 left
        // means another went dark and gives 1.
        result = p2 + 1 < p1;
    }
    memcpy(gBuildings[side], saved, sizeof saved);
    gPlayers[side] = savedPlayer;
    gPanelRedraw = savedRedraw;
    return result;
}
