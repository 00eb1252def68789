// The computer player's tactic step: it retires finished task forces, starts the first order
// of every force and drops the orders that are done, so that the next one starts at once.
#include "ai/ai.h"
#include "ai/ai_military.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/docking.h"
#include "objects/tables.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/session.h"
#include <cmath>

// Task forces work through lists of orders: AiStartOrder carries out the front order,
// AiForceOrderDone decides whether it is finished and drops it, and AiTacticStep alternates the
// two until a force has to wait. Some orders rewrite the list when started, such as the target
// searches, which add attacks or send the force home. Forces 0 to 4 are kept as standing pools
// from which others recruit and to which disbanded units return; higher ones are deleted once
// empty. Target searches share one candidate buffer.
static bool SideOk(int s) { return s >= 0 && s < AI_SIDES && s < SIDES; }

// Reads the next link before the body runs, so the body may move u to another force. It must not
// move the member after u. The counter ends the walk even if the links form a loop.
#define EACH_MEMBER(s, f, u)                                                                     \
    for (int u = gAiPlayers[s].taskForce[f].firstUnit, u##Next = 0, u##N = 0;                    \
         u > 0 && u < SIDE_SLOTS && u##N < SIDE_SLOTS &&                                         \
         ((u##Next = gUnits[s][u].aiNextInForce), true);                                         \
         u = u##Next, u##N++)

// A force that does not exist counts as empty, so callers can ask for a pool before it has been
// set up.
static int Members(int s, int f) { return f < gAiPlayers[s].nTaskForces ? gAiPlayers[s].taskForce[f].nUnits : 0; }

// Sine and cosine of our own, in plain double arithmetic: every machine gets the same cell.
static double Reduce(double a) {
    // Brings the angle into -pi to pi by whole turns, where the short series below are accurate.
    // The loops take one turn at a time, so angles should stay small.
    const double tau = 6.283185307179586;
    while (a > 3.141592653589793) a -= tau;
    while (a < -3.141592653589793) a += tau;
    return a;
}
double AiSin(double a) {
    a = Reduce(a);
    double term = a, sum = a, a2 = a * a;
    // Builds each term of the Taylor series from the one before: k = 1 divides by 2 * 3, k = 2 by
    // 4 * 5. The last term is a^25 / 25!, below 1e-12 even at pi.
    for (int k = 1; k <= 12; k++) {
        term = -term * a2 / double((2 * k) * (2 * k + 1));
        sum += term;
    }
    return sum;
}
double AiCos(double a) {
    a = Reduce(a);
    double term = 1.0, sum = 1.0, a2 = a * a;
    // Same scheme with even powers: k = 1 divides by 1 * 2, k = 2 by 3 * 4.
    for (int k = 1; k <= 12; k++) {
        term = -term * a2 / double((2 * k - 1) * (2 * k));
        sum += term;
    }
    return sum;
}

// ---- Target lists ----

static int32_t sCand[AI_TARGETS];
// Collecting appends, so the count must be set to zero before a new search.
static int sCandCount;

static bool TypeIn(int type, const int* types) {
    // Entries of 0 or below are blanks, so unused places can be filled with -1.
    for (int i = 0; i < 4; i++) if (types[i] > 0 && types[i] == type) return true;
    return false;
}

void AiCollectBuildingsOf(int side, const int types[4]) {
    // Stores bare slot numbers, so all candidates in the buffer must belong to one side, which the
    // caller has to remember.
    for (int b = 1; b < SIDE_SLOTS && sCandCount < AI_TARGETS; b++)
        if (AiBuildingAlive(side, b) && TypeIn(gBuildings[side][b].type, types)) sCand[sCandCount++] = b;
}

int AiNearestBuildingOf(int side, int x, int y, const int types[4]) {
    int best = 0;
    uint32_t bestD = 0;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        if (!AiBuildingAlive(side, b) || !TypeIn(gBuildings[side][b].type, types)) continue;
        uint32_t d = TorusDistSq(x, y, gBuildings[side][b].cellX, gBuildings[side][b].cellY);
        // 0 means none found, which works because slots start at 1. On equal distance the lower
        // slot stays.
        if (!best || d < bestD) { best = b; bestD = d; }
    }
    return best;
}

static bool HasBuildings(int e) {
    for (int b = 1; b < SIDE_SLOTS; b++) if (AiBuildingAlive(e, b)) return true;
    return false;
}
static bool ShowsMinesOrDocks(int e) {
    // Reads the stored counts, not the buildings themselves. Entry 10 includes queued mines, so a
    // side that merely plans a mine also qualifies.
    const int32_t* c = gAiPlayers[e].classCount;
    return c[10] || c[2] || c[3] || c[4];
}
static bool Enemy(int s, int e) {
    // Hostility is judged from s alone; how e regards s does not matter.
    return e != s && e < SIDES && (gPlayers[e].flags & PLAYER_ACTIVE) && gAiPlayers[s].relation[e] <= -1;
}

// The attack forces' target side: one with mines or docks first, else any with buildings.
static int AttackTargetSide(int s) {
    int any = -1;
    int n = gAiPlayerCount < AI_SIDES ? gAiPlayerCount : AI_SIDES;
    for (int e = 0; e < n; e++) {
        if (!Enemy(s, e) || !HasBuildings(e)) continue;
        // The first match in index order wins, without regard to distance or strength.
        if (ShowsMinesOrDocks(e)) return e;
        if (any < 0) any = e;
    }
    return any;
}

// Groups of building types worth attacking, from the target side's own type table. Ground forces
// pool all four groups, while air forces take the first group that has a building.
static void TargetGroups(int e, int groups[4][4]) {
    const int32_t* id = gAiPlayers[e].typeIds;
    const int g[4][4] = {{id[6], id[7], -1, -1}, {id[17], id[18], id[19], id[20]}, {id[1], id[2], -1, -1}, {id[0], -1, -1, -1}};
    for (int i = 0; i < 4; i++) for (int k = 0; k < 4; k++) groups[i][k] = g[i][k];
}

static void AtFindTarget(int s, int f) {
    int e = AttackTargetSide(s);
    sCandCount = 0;
    if (e >= 0) {
        int groups[4][4];
        TargetGroups(e, groups);
        for (auto& g : groups) AiCollectBuildingsOf(e, g);
    }
    if (sCandCount == 0) {
        // Home in front of what is left: the late side's army does not sit on IDLEI for ever.
        AiTaskForcePopOrder(s, f);
        AiTaskForceInsertOrder(s, f, AIO_RETURN, 0x383, 0, 0, 0, 0, 0);
        return;
    }
    int pick = sCand[AiRandom(sCandCount)];
    // Objects are named by a side word and a slot: 0x40 in the word marks a building, 0x80 a unit.
    // Side 2 and slot 7 become 0x42 and 7.
    AiTaskForceInsertOrder(s, f, AIO_ATTACKTARGET, 0x383, e | 0x40, pick, 0, 0, 0);
}

static bool ListAttacks(const AiTaskForce& t, int word, int slot) {
    for (int i = 0; i < t.nOrders && i < AI_ORDERS; i++)
        if (t.orders[i].order == AIO_ATTACKTARGET && t.orders[i].x1 == word && t.orders[i].y1 == slot) return true;
    return false;
}

static void AirFindTarget(int s, int f, bool heli) {
    AiPlayer& p = gAiPlayers[s];
    // A helicopter force first takes in everyone waiting in pool 3 and sends them out of dock
    // towards its centre, so that they join the coming attack.
    if (heli && p.nTaskForces > 3) {
        int cx, cy;
        AiTaskForceCentre(s, f, &cx, &cy);
        EACH_MEMBER(s, 3, u) {
            AiUnitLeaveDock(s | 0x80, u, cx, cy);
            AiTaskForceMoveMember(s, 3, f, u);
        }
    }
    int e = -1;
    if (heli) {
        int n = gAiPlayerCount < AI_SIDES ? gAiPlayerCount : AI_SIDES;
        // Helicopters accept just sides with mines or docks; planes fall back on any enemy with
        // buildings.
        for (int i = 0; i < n && e < 0; i++) if (Enemy(s, i) && ShowsMinesOrDocks(i)) e = i;
    } else {
        e = AttackTargetSide(s);
    }
    int target = 0;
    if (e >= 0) {
        int groups[4][4];
        TargetGroups(e, groups);
        // Distance is measured from the home base, not from the force. A farther building in an
        // earlier group beats a nearer one in a later group.
        for (int g = 0; g < 4 && !target; g++) target = AiNearestBuildingOf(e, p.nBaseX, p.nBaseY, groups[g]);
    }
    if (!target) {
        AiTaskForcePopOrder(s, f);
        AiTaskForcePushOrder(s, f, AIO_RETURN, 0x183, 0, 0, 0, 0, 0);
        return;
    }
    // Anti-air towers around the target, each once, leaving room for the target's attack.
    const Building& tb = gBuildings[e][target];
    AiTaskForce& t = p.taskForce[f];
    for (int dx = -10; dx <= 10; dx++)
        for (int dy = -10; dy <= 10; dy++) {
            // Cuts the square down to a circle of ten cells: offset 6, 8 is on the edge and kept,
            // 8, 8 is out.
            if (dx * dx + dy * dy > 100) continue;
            const MapCell& c = gMapCells[MapIndex((tb.cellX + dx) & gMapMaskX, (tb.cellY + dy) & gMapMaskY)];
            if (!(c.occupantKind & 0x40)) continue;
            int os = c.occupantKind & 0x0F, slot = c.occupant;
            // Towers of any hostile side near the target matter, not just those of its owner.
            if (os >= SIDES || os == s || p.relation[os] >= 0 || slot <= 0 || slot >= SIDE_SLOTS) continue;
            int cls = gBuildings[os][slot].type ? gBuildingTypes[gBuildings[os][slot].type].typeClass : 0;
            if (cls != 5 && cls != 25) continue;
            // A building can cover several cells and would be met once for each, so towers already
            // on the list are skipped.
            if (!AiTowerHasAirWeapon(os, slot) || ListAttacks(t, os | 0x40, slot)) continue;
            if (t.nOrders >= AI_ORDERS - 1) continue;
            AiTaskForcePushOrder(s, f, AIO_ATTACKTARGET, 0x183, os | 0x40, slot, 0, 0, 0);
        }
    AiTaskForceInsertOrder(s, f, AIO_ATTACKTARGET, 0x183, e | 0x40, target, 0, 0, 0);
}

// ---- Disbanding ----

static int DockTypeFor(const AiPlayer& p, int s, int u) {
    int t = gUnits[s][u].type;
    if (t <= 0 || t >= MAX_UNIT_TYPES) return -1;
    int cls = gUnitTypes[t].typeClass;
    if (cls >= 11 && cls <= 14) return p.typeIds[19];
    if (cls == 15 || cls == 16) return p.typeIds[17];
    if (cls == 17 || cls == 18) return p.typeIds[18];
    if (gUnitTypes[t].aiUnit == 1) return p.typeIds[20];
    return -1;
}

static void Disband(int s, int f) {
    AiPlayer& p = gAiPlayers[s];
    AiTaskForce& t = p.taskForce[f];
    // Cleared so that losses no longer ask for new recruits.
    t.nReplace = 0;
    t.nKind = AIK_DISB;
    int sent[DOCK_RECORDS] = {};
    EACH_MEMBER(s, f, u) {
        int want = DockTypeFor(p, s, u), dock = 0;
        for (int d = 1; d < DOCK_RECORDS && want > 0 && !dock; d++) {
            const DockSlot& ds = gDockSlots[s][d];
            // Units sent during this call are added to the dock's own count: with two inside and
            // room for four, two more are sent and the next unit looks for another dock.
            int b = ds.building;
            if (b > 0 && b < SIDE_SLOTS && gBuildings[s][b].type == want && ds.unitCount + sent[d] < DOCK_UNITS) dock = d;
        }
        if (dock) {
            sent[dock]++;
            AiUnitEnterDock(s, f, u, dock);
            continue;
        }
        int w = s | 0x80;
        // Groups 1 and 2 share pool 2, groups 3 and 4 have their own. A unit in none of them stays
        // in this force.
        int pool = AiUnitInGroup2(w, u) || AiUnitInGroup1(w, u) ? 2 : AiUnitInGroup4(w, u) ? 4 : AiUnitInGroup3(w, u) ? 3 : -1;
        if (pool >= 0 && pool != f) AiTaskForceMoveMember(s, f, pool, u);
    }
}

// ---- Starting and finishing orders ----

void AiStartOrder(int s, int f) {
    AiPlayer& p = gAiPlayers[s];
    AiTaskForce& t = p.taskForce[f];
    if (t.nOrders == 0) return;
    // o refers to the front place in the list, not to a particular order: after a pop or a reset
    // it shows something else. Branches that change the list copy what they need first.
    AiForceOrder& o = t.orders[0];
    t.nTactic = o.tac;
    o.dTimeStarted = p.fTimePlay;
    // Set before the action runs, so that the actions which must be repeated can be told apart:
    // AiForceOrderDone clears it again for them.
    o.started = 1;
    switch (o.order) {
    case AIO_CENTER: AiForceGather(s, f); break;
    case AIO_MOVE:
    case AIO_HOMERUN:
        // All members are gathered in the shared move list and sent with one call.
        gAiMoveCount = 0;
        EACH_MEMBER(s, f, u) if (gAiMoveCount < AI_MOVE_LIST) gAiMoveList[gAiMoveCount++] = uint16_t(u);
        AiMoveListTo(s, o.x1, o.y1);
        break;
    case AIO_ATTACKBASE:
        // Members already counted as attacking keep their orders.
        EACH_MEMBER(s, f, u) if (!AiUnitAttackCounted(s, u)) AiUnitMoveTo(s | 0x80, u, o.x1, o.y1);
        break;
    case AIO_GUERILLA: {
        // Copied because the pop below removes the order that o refers to.
        int tac = o.tac, range = o.range, x1 = o.x1, y1 = o.y1;
        AiTaskForcePopOrder(s, f);
        if (t.nUnits == 0 || range == 0) {      // nobody left to roam with: home at once
            AiTaskForcePushOrder(s, f, AIO_RETURN, 0x183, 0, 0, 0, 0, 0);
            break;
        }
        double a = RandUnit(2) * 6.2831853072;
        int bx = x1, by = y1;
        if (x1 == -1) AiTaskForceCentre(s, f, &bx, &by);
        // A random point on a circle around the last one: angle 0 with a radius of 10 moves the
        // force by 0, 10. The masks wrap it around the map.
        int px = (bx + int(std::floor(nGuerillaRadius * AiSin(a)))) & gMapMaskX;
        int py = (by + int(std::floor(nGuerillaRadius * AiCos(a)))) & gMapMaskY;
        AiTaskForcePushOrder(s, f, AIO_MOVE, tac, px, py, 0, 0, 0);
        // The roaming order queues itself again from the new point with one trip less, so a range
        // of 3 makes three moves and then goes home.
        AiTaskForcePushOrder(s, f, AIO_GUERILLA, tac, px, py, 0, 0, range - 1);
        break;
    }
    case AIO_RETURN: {
        // Going home cancels everything else the force had planned, including this order.
        t.nOrders = 0;
        int rx, ry;
        AiPickRallyCell(s, &rx, &ry);
        AiTaskForcePushOrder(s, f, AIO_HOMERUN, 0x183, rx, ry, 0, 0, 0);
        AiTaskForcePushOrder(s, f, AIO_DISBAND, 0, 0, 0, 0, 0, 0);
        break;
    }
    case AIO_DISBAND: Disband(s, f); break;
    case AIO_JOINDEF:
        t.nReplace = 0;
        t.nKind = AIK_DISB;
        EACH_MEMBER(s, f, u) {
            UnitCmdDefaultDirect(s, u);
            AiTaskForceMoveMember(s, f, 0, u);
        }
        break;
    case AIO_CREATEF:
    case AIO_CREATEP: {
        // range counts the units still wanted. With 2 left and one lost member to replace it
        // becomes 3, and after taking one unit it is 2 again.
        o.range = uint16_t(o.range + t.nReplace);
        t.nReplace = 0;
        if (o.range == 0) break;
        bool fast = o.order == AIO_CREATEF;
        int u = 0;
        // Recruits come from pool 2 while it has members; pool 0 is used when it is empty.
        if (Members(s, 2) > 0) {
            u = fast ? AiForceFastest(s, 2) : AiForceStrongest(s, 2);
            if (u > 0) {
                if (o.x1 == -1) UnitCmdDefaultDirect(s, u);
                else AiUnitMoveTo(s | 0x80, u, o.x1, o.y1);
                AiTaskForceMoveMember(s, 2, f, u);
            }
        } else if (Members(s, 0) > 0) {
            u = fast ? AiForceFastest(s, 0) : AiForceStrongest(s, 0);
            if (u > 0) AiTaskForceMoveMember(s, 0, f, u);
        }
        if (u > 0) o.range = uint16_t(o.range - 1);
        else o.range = 0;
        break;
    }
    case AIO_CREATEHELI:
    case AIO_CREATEPLANE: {
        o.range = uint16_t(o.range + t.nReplace);
        t.nReplace = 0;
        int pool = o.order == AIO_CREATEHELI ? 3 : 4;
        int u = Members(s, pool) > 0 ? p.taskForce[pool].firstUnit : 0;
        if (o.range != 0 && u > 0) {
            // Without a meeting point, units leaving the dock head for the base.
            int x = o.x1 == -1 ? p.nBaseX : o.x1, y = o.x1 == -1 ? p.nBaseY : o.y1;
            AiUnitLeaveDock(s | 0x80, u, x, y);
            AiTaskForceMoveMember(s, pool, f, u);
            o.range = uint16_t(o.range - 1);
        } else {
            o.range = 0;
        }
        break;
    }
    case AIO_ATTACKTARGET:
        // The target is copied to the force; zero in both fields means no target, which the
        // completion test reads as finished.
        if (AiObjectAlive(o.x1, o.y1)) { t.nX = o.x1; t.nY = o.y1; }
        else t.nX = t.nY = 0;
        break;
    case AIO_AT_FINDTARGET: AtFindTarget(s, f); break;
    case AIO_HF_FINDTARGET: AirFindTarget(s, f, true); break;
    case AIO_AS_FINDTARGET: AirFindTarget(s, f, false); break;
    default: break;
    }
}

int AiForceArrived(int s, int f) {
    const AiTaskForce& t = gAiPlayers[s].taskForce[f];
    if (t.nOrders == 0) return 1;
    int x1 = t.orders[0].x1, y1 = t.orders[0].y1, near = 0, far = 0;
    EACH_MEMBER(s, f, u) {
        // Idle members of group 4 count neither as near nor as far.
        if (AiUnitInGroup4(s | 0x80, u) && AiUnitIdle(s, u)) continue;
        int st = gUnits[s][u].aiState;
        if (st >= 1 && st <= 3) {
            // Within a squared distance of 99, that is less than ten cells. States 5 and 6 below
            // count as near wherever the unit is.
            if (TorusDistSq(gUnits[s][u].cellX, gUnits[s][u].cellY, x1, y1) > 99) far++;
            else near++;
        } else if (st == 5 || st == 6) {
            near++;
        }
    }
    // Stragglers do not hold up the force: with ten units, seven near are enough even if three are
    // far. With nobody far away it has arrived at once.
    return far == 0 || near * 100 >= t.nUnits * 70;
}

// Returns 1 when the step should look at the list again at once, 0 when the force has to wait.
int AiForceOrderDone(int s, int f) {
    AiTaskForce& t = gAiPlayers[s].taskForce[f];
    if (t.nOrders == 0) return 0;
    AiForceOrder& o = t.orders[0];
    bool done = false;
    switch (o.order) {
    case AIO_CENTER: case AIO_MOVE: case AIO_HOMERUN: done = AiForceArrived(s, f) != 0; break;
    case AIO_ATTACKBASE: done = AiForceAreaClear(s, f, 0x40) != 0; break;
    case AIO_NOP: done = true; break;
    case AIO_WAITFORFREE: done = AiForceAllIdle(s, f) != 0; break;
    case AIO_CREATEF:
    case AIO_CREATEP:
        if (o.range + t.nReplace == 0) AiTaskForcePopOrder(s, f);
        else o.started = 0;
        return 1;
    case AIO_CREATEHELI:
    case AIO_CREATEPLANE:
        if (o.range + t.nReplace != 0) {
            o.started = 0;
            // The next unit is called after the last one has left its dock, so these forces fill
            // over several steps.
            return AiForceAnyAtDock(s, f) ? 0 : 1;
        }
        if (AiForceAnyAtDock(s, f)) return 0;
        AiTaskForcePopOrder(s, f);
        return 1;
    case AIO_ATTACKTARGET:
        // A dead target is cleared from the force as well, so that it is not taken for a current
        // one.
        if (t.nY == 0 || !AiObjectAlive(t.nX, t.nY)) { t.nX = t.nY = 0; done = true; }
        break;
    default: break;
    }
    if (done) AiTaskForcePopOrder(s, f);
    return done ? 1 : 0;
}

void AiTacticStep(int s) {
    if (!SideOk(s) || !(gPlayers[s].flags & PLAYER_ACTIVE)) return;
    AiPlayer& p = gAiPlayers[s];
    if (!(p.nStrategy & 4) || p.nTaskForces < 5) return;
    for (bool again = true; again;) {
        again = false;
        for (int f = 5; f < p.nTaskForces && f < AI_FORCES; f++) {
            const AiTaskForce& t = p.taskForce[f];
            // Just empty forces go: a disbanding force with members keeps its place until they
            // have left.
            if (t.nUnits == 0 && t.nOrders > 0 && (t.orders[0].order == AIO_DISBAND || t.orders[0].order == AIO_JOINDEF)) {
                AiTaskForceDelete(s, f);
                // The search starts over after a deletion, since the forces behind it may have
                // changed their index.
                again = true;
                break;
            }
        }
    }
    for (int f = 0; f < p.nTaskForces && f < AI_FORCES; f++) {
        // Each turn either drops an order or stops; the bound keeps a start action that
        // queues orders without end from holding the step.
        for (int turn = 0; turn < 2 * SIDE_SLOTS + 4 * AI_ORDERS && p.taskForce[f].nOrders > 0; turn++) {
            if (!p.taskForce[f].orders[0].started) AiStartOrder(s, f);
            if (p.taskForce[f].nOrders == 0) break;
            // The start action put a fresh order in front; it has to be started before asking
            // whether it is done.
            if (!p.taskForce[f].orders[0].started) continue;
            if (!AiForceOrderDone(s, f)) break;
        }
    }
}
