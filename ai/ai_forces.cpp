// Task forces: member chains through the units' AI fields, creation and retirement, order
// lists, the questions the tactic step asks, and every command the computer player gives its
// units. Commands go only through the direct issuers, which queue them like any order.
#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "objects/docking.h"
#include "objects/tables.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include <cstring>

// Runs the task forces of a computer side and turns decisions about them into unit commands. Each
// side keeps its forces in a dense array addressed by index, and each force owns a doubly linked
// chain of unit slots threaded through the unit records, with slot 0 as the end. Chain, member
// count and the unit's own force number must change together, so membership goes through the add,
// remove and move calls. The list moves need gAiMoveList and gAiMoveCount filled by the caller
// first.
uint16_t gAiMoveList[AI_MOVE_LIST];
int32_t  gAiMoveCount;

static bool SideOk(int s) { return s >= 0 && s < AI_SIDES; }
static bool ForceOk(int s, int f) { return SideOk(s) && f >= 0 && f < gAiPlayers[s].nTaskForces && f < AI_FORCES; }
static bool UnitOk(int s, int u) { return SideOk(s) && u >= 1 && u < SIDE_SLOTS && gUnits[s][u].type != 0; }

// ---- Member chain ----

void AiTaskForceAddMember(int s, int f, int u) {
    // The unit must not be in any chain yet, because both of its links are overwritten here
    // without a look at the old ones.
    if (!ForceOk(s, f) || !UnitOk(s, u)) return;
    AiTaskForce& t = gAiPlayers[s].taskForce[f];
    Unit& m = gUnits[s][u];
    m.aiForce = uint16_t(f);
    // Appending unit 12 to the chain 5, 9 sets 9's next link to 12 and 12's previous link to 9,
    // and the last slot becomes 12. An empty force starts a new chain with both ends on the unit.
    if (t.nUnits > 0 && t.lastUnit) {
        m.aiPrevInForce = t.lastUnit;
        m.aiNextInForce = 0;
        gUnits[s][t.lastUnit].aiNextInForce = uint16_t(u);
        t.lastUnit = uint16_t(u);
    } else {
        t.firstUnit = t.lastUnit = uint16_t(u);
        m.aiPrevInForce = m.aiNextInForce = 0;
    }
    t.nUnits++;
}

// A fresh unit record says force 0 before the creation hook has run: only a unit found in the
// chain is a member.
int AiTaskForceHasMember(int s, int f, int u) {
    if (!ForceOk(s, f) || u < 1 || u >= SIDE_SLOTS) return 0;
    int n = 0;
    for (int m = gAiPlayers[s].taskForce[f].firstUnit; m > 0 && m < SIDE_SLOTS && n < SIDE_SLOTS; m = gUnits[s][m].aiNextInForce, n++)
        if (m == u) return 1;
    return 0;
}

void AiTaskForceRemoveMember(int s, int f, int u) {
    if (!ForceOk(s, f) || !SideOk(s) || u < 1 || u >= SIDE_SLOTS) return;
    Unit& m = gUnits[s][u];
    // An unlinked unit may have both links at 0, and unlinking it would set both ends of the force
    // to 0 and lose the chain, so the force number alone is not enough.
    if (m.aiForce != f || !AiTaskForceHasMember(s, f, u)) return;   // callers name the unit's own force
    AiTaskForce& t = gAiPlayers[s].taskForce[f];
    if (m.aiPrevInForce) gUnits[s][m.aiPrevInForce].aiNextInForce = m.aiNextInForce;
    else                 t.firstUnit = m.aiNextInForce;
    if (m.aiNextInForce) gUnits[s][m.aiNextInForce].aiPrevInForce = m.aiPrevInForce;
    else                 t.lastUnit = m.aiPrevInForce;
    m.aiForce = AI_NO_FORCE;
    if (t.nUnits) t.nUnits--;
}

// The unit must be a member of f. If g is not a valid force, the unit is still taken out of f and
// ends with AI_NO_FORCE.
void AiTaskForceMoveMember(int s, int f, int g, int u) {
    AiTaskForceRemoveMember(s, f, u);
    AiTaskForceAddMember(s, g, u);
}

// ---- Creation and retirement ----

int AiTaskForceNew(int s) {
    if (!SideOk(s)) return -1;
    AiPlayer& p = gAiPlayers[s];
    if (p.nTaskForces >= AI_FORCES) return -1;
    int i = p.nTaskForces++;
    AiTaskForce& t = p.taskForce[i];
    t.nSerial = p.nTaskForceSerial++;
    t.nTactic = 0;
    t.nUnits = t.nReplace = t.nOrders = t.nWanted = t.firstUnit = t.lastUnit = t.nKind = 0;
    t.reserved22 = 0;
    // The count was raised above, which this call needs: it refuses an index that is not below
    // nTaskForces.
    AiTaskForcePushOrder(s, i, AIO_NOP, 0, 0, 0, 0, 0, 0);
    return i;
}

void AiTaskForceDelete(int s, int f) {
    // The hole is filled with the last force, so an index held elsewhere can change its meaning.
    // With forces 0 to 7, deleting 5 copies force 7 into place 5, renumbers its members to 5 and
    // leaves seven forces. Members of the deleted force are not touched, so it must be emptied
    // beforehand.
    if (!ForceOk(s, f)) return;
    AiPlayer& p = gAiPlayers[s];
    int last = p.nTaskForces - 1;
    if (f != last) {
        memcpy(&p.taskForce[f], &p.taskForce[last], sizeof p.taskForce[f]);
        int n = 0;
        for (int u = p.taskForce[f].firstUnit; u && u < SIDE_SLOTS && n < SIDE_SLOTS; u = gUnits[s][u].aiNextInForce, n++)
            gUnits[s][u].aiForce = uint16_t(f);
    }
    p.nTaskForces--;
    // Forces linked to the deleted one are emptied before the links are renumbered below; the
    // other way round, links to the moved force would be taken for links to the deleted one.
    for (int i = 5; i < p.nTaskForces; i++) {
        AiTaskForce& t = p.taskForce[i];
        if (t.nKind != AIK_AIRS || t.nLinkedForce != f) continue;
        // Every member leaves: one the dock call cannot move (no group) joins force 1.
        for (int guard = 0; t.nUnits > 0 && t.firstUnit && guard < SIDE_SLOTS; guard++) {
            // The head is read afresh each round, because moving a unit to another force resets
            // its next link.
            int u = t.firstUnit;
            AiUnitToDock(s | 0x80, u);
            if (gUnits[s][u].aiForce == i) AiTaskForceMoveMember(s, i, 1, u);
        }
        t.nReplace = 0;
    }
    for (int i = 5; i < p.nTaskForces; i++) {
        AiTaskForce& t = p.taskForce[i];
        if (t.nKind == AIK_AIRS && t.nLinkedForce == last) t.nLinkedForce = uint16_t(f);
    }
}

// ---- Order lists ----

static void FillOrder(AiForceOrder& o, int code, int tac, int x1, int y1, int x2, int y2, int range) {
    o.tac = tac;
    o.order = uint16_t(code);
    o.started = 0;
    o.x1 = x1; o.y1 = y1; o.x2 = x2; o.y2 = y2;
    o.range = uint16_t(range);
}

void AiTaskForcePushOrder(int s, int f, int code, int tac, int x1, int y1, int x2, int y2, int range) {
    if (!ForceOk(s, f)) return;
    AiTaskForce& t = gAiPlayers[s].taskForce[f];
    if (t.nOrders >= AI_ORDERS) return;
    AiForceOrder& o = t.orders[t.nOrders];
    FillOrder(o, code, tac, x1, y1, x2, y2, range);
    o.dTimeQueued = o.dTimeStarted = gAiPlayers[s].fTimePlay;
    t.nOrders++;
}

void AiTaskForceInsertOrder(int s, int f, int code, int tac, int x1, int y1, int x2, int y2, int range) {
    if (!ForceOk(s, f)) return;
    AiTaskForce& t = gAiPlayers[s].taskForce[f];
    if (t.nOrders >= AI_ORDERS) return;
    // The order pushed back to place 1 counts as not started when it returns to the front.
    if (t.nOrders > 0) t.orders[0].started = 0;
    // The shift has to come before place 0 is filled. With three orders, entries 0 to 2 move to 1
    // to 3, which fits because a full list returned above.
    memmove(&t.orders[1], &t.orders[0], sizeof t.orders[0] * t.nOrders);
    FillOrder(t.orders[0], code, tac, x1, y1, x2, y2, range);
    t.nOrders++;
}

void AiTaskForcePopOrder(int s, int f) {
    if (!ForceOk(s, f)) return;
    AiTaskForce& t = gAiPlayers[s].taskForce[f];
    if (t.nOrders == 0) return;
    if (t.nOrders > AI_ORDERS) t.nOrders = AI_ORDERS;
    memmove(&t.orders[0], &t.orders[1], sizeof t.orders[0] * (t.nOrders - 1));
    t.nOrders--;
}

// ---- Queries ----

#define FOR_MEMBERS(s, f, u) \
    for (int u = gAiPlayers[s].taskForce[f].firstUnit, _n = 0; u > 0 && u < SIDE_SLOTS && _n < SIDE_SLOTS; \
         u = gUnits[s][u].aiNextInForce, _n++)

// The sum of offsets is divided by the number of members summed (those not at a dock).
void AiTaskForceCentre(int s, int f, int* x, int* y) {
    if (!ForceOk(s, f)) { *x = *y = 0; return; }
    const AiPlayer& p = gAiPlayers[s];
    const AiTaskForce& t = p.taskForce[f];
    if (t.nUnits == 0 || !t.firstUnit) { *x = p.nBaseX; *y = p.nBaseY; return; }
    // Positions are summed as offsets from the first member, each taken the short way round, so a
    // force lying across the map edge has its centre among its units. On a map 128 wide, members
    // at x 126 and 2 give offsets 0 and 4, mean 2, and 128 wraps to 0.
    int rx = gUnits[s][t.firstUnit].cellX, ry = gUnits[s][t.firstUnit].cellY;
    int W = gMapWidth, H = gMapHeight, sx = 0, sy = 0, n = 0;
    FOR_MEMBERS(s, f, u) {
        if (AiUnitAtDock(s, u)) continue;
        int dx = gUnits[s][u].cellX - rx, dy = gUnits[s][u].cellY - ry;
        if (dx > W / 2) dx -= W;
        if (dx < -W / 2) dx += W;
        if (dy > H / 2) dy -= H;
        if (dy < -H / 2) dy += H;
        sx += dx; sy += dy; n++;
    }
    // With every member at a dock the offsets stay 0 and the result is the first member's cell.
    if (n > 0) { sx /= n; sy /= n; }
    *x = (rx + sx) & gMapMaskX;
    *y = (ry + sy) & gMapMaskY;
}

int AiForceAllIdle(int s, int f) {
    if (!ForceOk(s, f)) return 1;
    FOR_MEMBERS(s, f, u) if (!AiUnitIdle(s, u)) return 0;
    return 1;
}

int AiForceAnyAtDock(int s, int f) {
    if (!ForceOk(s, f)) return 0;
    FOR_MEMBERS(s, f, u) if (AiUnitAtDock(s, u)) return 1;
    return 0;
}

// ---- Moves ----

static void MoveOne(int s, int u, int x, int y, int tag) {
    if (!UnitOk(s, u)) return;
    // AiNoteUnitState works on the same two fields: its codes 101 to 103 clear 0x4000 once the
    // movement ends.
    gUnits[s][u].aiState = 1;
    gUnits[s][u].aiFlags |= 0x4000;
    UnitCmdMoveDirect(s, u, x, y, tag);
}

void AiUnitMoveTo(int w, int u, int x, int y) { MoveOne(w & 0x0F, u, x, y, 0); }

void AiMoveListTo(int s, int x, int y) {
    if (!SideOk(s)) return;
    int tag = gGroupTagCounter[s];
    for (int i = 0; i < gAiMoveCount && i < AI_MOVE_LIST; i++) MoveOne(s, gAiMoveList[i], x, y, tag);
    gGroupTagCounter[s] = uint8_t(gGroupTagCounter[s] + 1);
    // The counter is cut to eight bits, so 255 is followed by 0, which is skipped since single
    // moves use it.
    if (gGroupTagCounter[s] == 0) gGroupTagCounter[s] = 1;
}

// Each unit gets the next passable circle entry; units left when the table is used up get
// no order.
void AiMoveListSpread(int s, int x, int y) {
    if (!SideOk(s)) return;
    // The index is not reset between units, so no table entry is given out twice, and the entries
    // run outward from the target because the table is sorted by distance.
    int k = 0;
    for (int i = 0; i < gAiMoveCount && i < AI_MOVE_LIST; i++) {
        int cx = 0, cy = 0;
        bool found = false;
        while (k < gAiCircleCount) {
            cx = (x + gAiCircle[k][0]) & gMapMaskX;
            cy = (y + gAiCircle[k][1]) & gMapMaskY;
            k++;
            if (gPassability[MapIndex(cx, cy)] != 0) { found = true; break; }
        }
        if (!found) return;
        MoveOne(s, gAiMoveList[i], cx, cy, 0);
    }
}

void AiForceGather(int s, int f) {
    if (!ForceOk(s, f)) return;
    int cx, cy;
    AiTaskForceCentre(s, f, &cx, &cy);
    AiTaskForce& t = gAiPlayers[s].taskForce[f];
    t.orders[0].x1 = cx;
    t.orders[0].y1 = cy;
    int i = 0;
    FOR_MEMBERS(s, f, u) {
        // Members beyond the end of the table share its last entry.
        int k = i < gAiCircleCount ? i : gAiCircleCount - 1;
        AiUnitMoveTo(s, u, (cx + gAiCircle[k][0]) & gMapMaskX, (cy + gAiCircle[k][1]) & gMapMaskY);
        i++;
    }
}

namespace {
struct GuardSpot { uint16_t x, y, taken; };
GuardSpot sSpots[1024];
int sSpotCount;
}

void AiSpreadGuards(int s, int f) {
    // Spreads guards over the level-1 cells of the side's grid, and does so again only when the
    // member count differs from nSpreadCount, the count at the last spread.
    if (!ForceOk(s, f)) return;
    AiPlayer& p = gAiPlayers[s];
    AiTaskForce& t = p.taskForce[f];
    FOR_MEMBERS(s, f, u) {
        // A member with a counted attack or something to follow calls the spread off, and -1
        // matches no member count, so the next undisturbed call spreads again.
        if (AiUnitAttackCounted(s, u) || gUnits[s][u].followSlot != 0) { p.nSpreadCount = -1; return; }
    }
    int n = 0;
    FOR_MEMBERS(s, f, u) if (AiUnitInGroup1(s | 0x80, u) || AiUnitInGroup2(s | 0x80, u)) n++;
    if (n == 0 || t.nUnits == p.nSpreadCount) return;
    // Too few guards for a spread: the whole force, not only groups 1 and 2, is sent round one
    // rally cell.
    if (n < nMinSpread) {
        int rx = p.nBaseX, ry = p.nBaseY;
        AiPickRallyCell(s, &rx, &ry);
        gAiMoveCount = 0;
        FOR_MEMBERS(s, f, u) if (gAiMoveCount < AI_MOVE_LIST) gAiMoveList[gAiMoveCount++] = uint16_t(u);
        AiMoveListSpread(s, rx, ry);
    } else {
        uint32_t c1 = 0;
        for (int x = 0; x < gMapWidth; x++)
            for (int y = 0; y < gMapHeight; y++) c1 += p.grid[x * 256 + y] == 1;
        // A signed accumulator: with fewer level-1 cells than guards every cell is a spot.
        int64_t step = int64_t(c1) * 256 / n, a = 0;
        sSpotCount = 0;
        for (int x = 0; x < gMapWidth; x++)
            for (int y = 0; y < gMapHeight; y++) {
                if (p.grid[x * 256 + y] != 1) continue;
                // Each level-1 cell takes 256 off the accumulator and each chosen spot adds step,
                // which spaces the spots evenly. With 100 cells and 10 guards step is 2560: the
                // first cell is chosen, and the value falls below 256 again at the eleventh, so
                // every tenth cell becomes a spot.
                if (a < 256 && sSpotCount < 1024) { sSpots[sSpotCount++] = GuardSpot{uint16_t(x), uint16_t(y), 0}; a += step; }
                a -= 256;
            }
        FOR_MEMBERS(s, f, u) {
            if (!AiUnitInGroup1(s | 0x80, u) && !AiUnitInGroup2(s | 0x80, u)) continue;
            const Unit& m = gUnits[s][u];
            int best = -1;
            uint32_t bestD = 0;
            for (int k = 0; k < sSpotCount; k++) {
                if (sSpots[k].taken) continue;
                uint32_t d = TorusDistSq(m.cellX, m.cellY, sSpots[k].x, sSpots[k].y);
                if (best < 0 || d < bestD) { best = k; bestD = d; }
            }
            if (best < 0) break;
            // The spot is claimed before the docking test, so a docking guard holds its place
            // without getting a move.
            sSpots[best].taken = 1;
            int sx = sSpots[best].x, sy = sSpots[best].y;
            if (AiUnitDocking(s, u)) continue;
            if (AiUnitBusy(s, u)) {
                if (m.targetCellX != sx || m.targetCellY != sy) AiUnitMoveTo(s, u, sx, sy);
            } else if (m.cellX != sx || m.cellY != sy) {
                AiUnitMoveTo(s, u, sx, sy);
            }
        }
    }
    p.nSpreadCount = t.nUnits;
}

// ---- Attacks ----

static void AttackCommon(int w, int u, int tw, int ts, bool returnFire) {
    int s = w & 0x0F;
    if (!UnitOk(s, u)) return;
    Unit& m = gUnits[s][u];
    // Bit 0x0001 makes AiNoteTargetFirepower skip its own count in mode 0, so the firepower added
    // below is not added twice.
    m.aiFlags |= 0x8001;
    // The amount is kept in the unit because mode 1 of AiNoteTargetFirepower later takes the same
    // amount off.
    m.aiFirepower = uint16_t(AiObjectFirepower(s, u, tw, ts));
    int ts_ = tw & 0x0F;
    if (ts_ < SIDES && ts >= 1 && ts < SIDE_SLOTS) {
        if (tw & 0x40) gBuildings[ts_][ts].aiIncomingFire = uint16_t(gBuildings[ts_][ts].aiIncomingFire + m.aiFirepower);
        else           gUnits[ts_][ts].aiIncomingFire = uint16_t(gUnits[ts_][ts].aiIncomingFire + m.aiFirepower);
    }
    if (tw & 0x40)       UnitCmdAttackBuildingDirect(s, u, ts_, ts, 4);
    else if (returnFire) UnitCmdAttackReturnDirect(s, u, ts_, ts, 4);
    else                 UnitCmdAttackDirect(s, u, ts_, ts, 4);
    gAiPlayers[s].nAttackOrders++;
}

void AiOrderAttack(int w, int u, int tw, int ts) { AttackCommon(w, u, tw, ts, false); }
void AiOrderAttackReturn(int w, int u, int tw, int ts) { AttackCommon(w, u, tw, ts, true); }

// ---- Docking ----

static int PoolOf(int s, int u, bool enterOrder) {
    // Pool forces by group: 1 and 2 share force 2, group 4 has force 4 and group 3 force 3; -1
    // means no pool.
    int w = s | 0x80;
    if (enterOrder) {
        if (AiUnitInGroup2(w, u) || AiUnitInGroup1(w, u)) return 2;
        if (AiUnitInGroup4(w, u)) return 4;
        if (AiUnitInGroup3(w, u)) return 3;
        return -1;
    }
    if (AiUnitInGroup1(w, u) || AiUnitInGroup2(w, u)) return 2;
    if (AiUnitInGroup4(w, u)) return 4;
    if (AiUnitInGroup3(w, u)) return 3;
    return -1;
}

void AiUnitEnterDock(int s, int f, int u, int d) {
    if (!UnitOk(s, u)) return;
    UnitCmdEnterDockDirect(s, u, d);
    int g = PoolOf(s, u, true);
    if (g >= 0 && gUnits[s][u].aiForce == f && f != g) AiTaskForceMoveMember(s, f, g, u);
}

void AiUnitToDock(int w, int u) {
    int s = w & 0x0F;
    if (!UnitOk(s, u)) return;
    // The group picks the building type to look for: 1, 2, 4 and 3 use typeIds 20, 19, 18 and 17.
    // The first of 24 dock slots with that type and a free place wins.
    int g = AiUnitInGroup1(s | 0x80, u) ? 1 : AiUnitInGroup2(s | 0x80, u) ? 2 : AiUnitInGroup4(s | 0x80, u) ? 4
          : AiUnitInGroup3(s | 0x80, u) ? 3 : 0;
    const AiPlayer& p = gAiPlayers[s];
    int want = g == 1 ? p.typeIds[20] : g == 2 ? p.typeIds[19] : g == 4 ? p.typeIds[18] : g == 3 ? p.typeIds[17] : -1;
    int dock = 0;
    for (int d = 1; d <= 24 && g && want >= 0; d++) {
        const DockSlot& ds = gDockSlots[s][d];
        int b = ds.building;
        if (b > 0 && b < SIDE_SLOTS && ds.unitCount < DOCK_UNITS && gBuildings[s][b].type == want) { dock = d; break; }
    }
    int pool = g == 1 || g == 2 ? 2 : g == 4 ? 4 : g == 3 ? 3 : -1;
    int f = gUnits[s][u].aiForce;
    // The unit joins its pool even when no dock with room was found; only the command below
    // depends on the dock.
    if (pool >= 0 && f != AI_NO_FORCE && f != pool) AiTaskForceMoveMember(s, f, pool, u);
    if (dock) UnitCmdEnterDockDirect(s, u, dock);
}

void AiUnitLeaveDock(int w, int u, int x, int y) {
    UnitCmdLeaveDockDirect(w & 0x0F, u, x, y, x, y);
}

// ---- Making way ----

namespace {
struct WayEntry { uint8_t x, y; uint16_t dir, unit; };
// One entry more than there are slots, because the cell being examined is written at sChainCounted
// before it is counted.
WayEntry sChain[SIDE_SLOTS + 1];
int sChainTop, sChainCounted;
uint8_t sDead[SIDE_SLOTS * 8][2];
int sDeadCount;
const int kDir[8][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}};
}

int AiMakeWay(int s, int u) {
    // A depth-first search through neighbouring own units for one beside a free cell; every unit
    // of the chain then steps into the next one's cell. If u has an own unit to the east and that
    // one has free ground to its east, both step by (1, 0) and the result is 2. With no way out
    // the result is 0.
    if (!UnitOk(s, u)) return 0;
    sChainCounted = 0;
    sDeadCount = 0;
    int cur = u;
    for (int guard = 0; guard < 4096; guard++) {
        WayEntry& e = sChain[sChainCounted];
        e.x = gUnits[s][cur].cellX;
        e.y = gUnits[s][cur].cellY;
        e.unit = uint16_t(cur);
        bool stepped = false;
        for (int d = 0; d < 8; d++) {
            int nx = (e.x + kDir[d][0]) & gMapMaskX, ny = (e.y + kDir[d][1]) & gMapMaskY;
            uint8_t pass = gPassability[MapIndex(nx, ny)];
            if (pass != 0 && pass != 5 && gMapCells[MapIndex(nx, ny)].occupantKind == 0) {
                e.dir = uint16_t(d);
                sChainCounted++;
                stepped = true;
                break;
            }
        }
        if (stepped) break;
        int next = 0;
        for (int d = 0; d < 8 && !next; d++) {
            int nx = (e.x + kDir[d][0]) & gMapMaskX, ny = (e.y + kDir[d][1]) & gMapMaskY;
            const MapCell& c = gMapCells[MapIndex(nx, ny)];
            if (c.occupantKind != (s | 0x80)) continue;
            bool used = false;
            // Cells in the chain or known as dead ends are left out, which keeps the search from
            // running in circles.
            for (int k = 0; k < sChainCounted && !used; k++) used = sChain[k].x == nx && sChain[k].y == ny;
            for (int k = 0; k < sDeadCount && !used; k++) used = sDead[k][0] == nx && sDead[k][1] == ny;
            if (used || !UnitOk(s, c.occupant) || sChainCounted >= SIDE_SLOTS) continue;
            e.dir = uint16_t(d);
            next = c.occupant;
        }
        if (next) { sChainCounted++; cur = next; continue; }
        // Dead end: remember the cell and step back.
        if (sChainCounted == 0) break;
        if (sDeadCount < SIDE_SLOTS * 8) { sDead[sDeadCount][0] = e.x; sDead[sDeadCount][1] = e.y; sDeadCount++; }
        sChainCounted--;
        // The previous unit is examined again; with the dead cell recorded it tries another
        // neighbour.
        cur = sChain[sChainCounted].unit;
        if (sDeadCount >= SIDE_SLOTS * 8) { sChainCounted = 0; break; }
    }
    sChainTop = sChainCounted;
    for (int k = 0; k < sChainCounted; k++)
        UnitCmdStepBy(s, sChain[k].unit, kDir[sChain[k].dir][0], kDir[sChain[k].dir][1]);
    return sChainCounted;
}
