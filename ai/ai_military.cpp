// The computer player's military planning: the home guard, the guerilla, air-strike,
// helicopter, base-attack and timed-attack forces, reinforcements, air support and retreat;
// the start army of a side that enters late and its attack.
#include "ai/ai.h"
#include "ai/ai_military.h"
#include "defs/research.h"
#include "defs/units.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/session.h"
#include <initializer_list>

// Plans a computer side's forces. Forces 0 to 4 are standing pools and those from 5 up are
// missions, each with a kind and a list of orders. AiMilitaryPlanning first refills the home
// guard, then lets each step start a mission if its conditions hold, and last reinforces the
// missions that have units and dissolves the empty ones that are not waiting to be filled. Most
// steps only push a CREATE order that gathers the units later, while the timed attack and the
// entry attack move members over at once. AiSpawnStartUnits has to use up nEnterUnits before
// AiEntryAttack will act.
static bool SideOk(int s) { return s >= 0 && s < AI_SIDES && s < SIDES; }
static bool Active(int s) { return s >= 0 && s < SIDES && (gPlayers[s].flags & PLAYER_ACTIVE); }
// A type out of range gives -1, which matches none of the kinds tested in this code.
static int  Kind(int s, int u) {
    int t = gUnits[s][u].type;
    return t > 0 && t < MAX_UNIT_TYPES ? gUnitTypes[t].aiUnit : -1;
}

// Walks a force's chain with the next link taken before the body may move the member.
#define EACH_MEMBER(s, f, u)                                                                     \
    for (int u = gAiPlayers[s].taskForce[f].firstUnit, u##Next = 0, u##N = 0;                    \
         u > 0 && u < SIDE_SLOTS && u##N < SIDE_SLOTS &&                                         \
         ((u##Next = gUnits[s][u].aiNextInForce), true);                                         \
         u = u##Next, u##N++)

static int Members(int s, int f) { return f < gAiPlayers[s].nTaskForces ? gAiPlayers[s].taskForce[f].nUnits : 0; }

// The search starts at 5, past the standing pools, and gives -1 when no mission has the kind; the
// steps use that to keep to one mission of a kind at a time.
static int FirstOfKind(int s, int kind) {
    const AiPlayer& p = gAiPlayers[s];
    for (int f = 5; f < p.nTaskForces && f < AI_FORCES; f++)
        if (p.taskForce[f].nKind == kind) return f;
    return -1;
}
static int CountOfKind(int s, int kind) {
    const AiPlayer& p = gAiPlayers[s];
    int n = 0;
    for (int f = 5; f < p.nTaskForces && f < AI_FORCES; f++) n += p.taskForce[f].nKind == kind;
    return n;
}

// Only active sides with a negative relation count as enemies. The one with the lowest estimated
// power wins, and on a tie the lower side number; -1 means there is nobody to attack.
int AiChooseEnemy(int s) {
    if (!SideOk(s)) return -1;
    const AiPlayer& p = gAiPlayers[s];
    int best = -1;
    int n = gAiPlayerCount < AI_SIDES ? gAiPlayerCount : AI_SIDES;
    for (int i = 0; i < n; i++) {
        if (i == s || p.relation[i] > -1 || !Active(i)) continue;
        if (best < 0 || p.sideEstimate[i].nPower < p.sideEstimate[best].nPower) best = i;
    }
    return best;
}

// Two passes over the grid: the first counts the cells marked 1, the second walks to the one
// drawn. With 3 marked cells a draw of 1 gives the second. The base cell is the answer when none
// is marked, and x and y are left untouched for a bad side.
int AiPickRallyCell(int s, int* x, int* y) {
    if (!SideOk(s)) return 0;
    const AiPlayer& p = gAiPlayers[s];
    int count = 0;
    for (int cx = 0; cx < gMapWidth && cx < 256; cx++)
        for (int cy = 0; cy < gMapHeight && cy < 256; cy++) count += p.grid[cx * 256 + cy] == 1;
    int n = AiRandom(count);
    *x = p.nBaseX;
    *y = p.nBaseY;
    for (int cx = 0; cx < gMapWidth && cx < 256; cx++)
        for (int cy = 0; cy < gMapHeight && cy < 256; cy++)
            if (p.grid[cx * 256 + cy] == 1 && n-- == 0) { *x = cx; *y = cy; return 1; }
    return 1;
}

// ---- The standing forces ----

void AiHomeDefenceStep(int s) {
    AiPlayer& p = gAiPlayers[s];
    EACH_MEMBER(s, 1, u) AiTaskForceMoveMember(s, 1, 0, u);
    const PlayerLimits& lim = gPlayerLimits[s];
    // The guard is a share of the two used counts: 30 + 20 at 30 percent asks for 15 units.
    int wanted = (lim.used[0] + lim.used[1]) * nDefStrPercent / 100;
    // In posture 3 the target is everything in pools 0 and 2 together, so the loop below empties
    // pool 2 into the guard.
    if (p.nPosture == 3) wanted = Members(s, 0) + Members(s, 2);
    if (p.nPosture != 3) {
        EACH_MEMBER(s, 0, u) if (Kind(s, u) == 8) AiUnitToDock(s | 0x80, u);
    }
    // The loop takes the head of pool 2 each time and ends only because the move shrinks that pool
    // and grows the guard.
    while (Members(s, 0) < wanted && Members(s, 2) > 0) {
        int u = p.taskForce[2].firstUnit;
        if (u <= 0 || u >= SIDE_SLOTS) break;
        AiUnitLeaveDock(s | 0x80, u, p.nBaseX, p.nBaseY);
        AiTaskForceMoveMember(s, 2, 0, u);
    }
    if (p.nPosture == 3 && p.nTaskForces > 4) {
        EACH_MEMBER(s, 4, u) if (Kind(s, u) == 8) {
            AiUnitLeaveDock(s | 0x80, u, p.nBaseX, p.nBaseY);
            AiTaskForceMoveMember(s, 4, 0, u);
        }
    }
    // Before the base building stands the guards would crowd the cell where the start unit
    // must set it down: they wait where they are.
    if (p.classCount[0] != 0) AiSpreadGuards(s, 0);
}

static int NewForce(int s, int kind, int wanted) {
    int f = AiTaskForceNew(s);
    if (f < 0) return -1;
    AiTaskForce& t = gAiPlayers[s].taskForce[f];
    t.nKind = uint16_t(kind);
    t.nWanted = uint16_t(wanted);
    return f;
}

// Pool 2 must hold more than three times the force's strength: at a strength of 4 it takes 13
// units, so a raid does not drain the pool.
void AiGuerillaStep(int s) {
    if (CountOfKind(s, AIK_GRLA) >= nGuerillaMax || Members(s, 2) <= 3 * nGuerillaStr) return;
    int f = NewForce(s, AIK_GRLA, nGuerillaStr);
    if (f < 0) return;
    // The CREATE order has to be first: the new force has no units yet, and AiMilitaryPlanning
    // deletes an empty force whose first order is not a filling one.
    AiTaskForcePushOrder(s, f, AIO_CREATEF, 0x183, -1, -1, 0, 0, nGuerillaStr);
    AiTaskForcePushOrder(s, f, AIO_GUERILLA, 0x193, -1, -1, 0, 0, nGuerillaRounds);
}

void AiAirStrikeStep(int s) {
    const AiPlayer& p = gAiPlayers[s];
    int size = Members(s, 4);
    // The test for 0 still matters when nMinAirStrike is 0, since a strike without planes would be
    // started otherwise.
    if (FirstOfKind(s, AIK_ASTR) >= 0 || size < nMinAirStrike || size == 0) return;
    int f = NewForce(s, AIK_ASTR, size);
    if (f < 0) return;
    AiTaskForcePushOrder(s, f, AIO_CREATEPLANE, 3, p.nBaseX, p.nBaseY, 0, 0, size);
    AiTaskForcePushOrder(s, f, AIO_AS_FINDTARGET, 0x183, 0, 0, 0, 0, 0);
}

void AiHelicopterStep(int s) {
    const AiPlayer& p = gAiPlayers[s];
    int size = Members(s, 3);
    if (FirstOfKind(s, AIK_HELI) >= 0 || size == 0) return;
    int f = NewForce(s, AIK_HELI, size);
    if (f < 0) return;
    AiTaskForcePushOrder(s, f, AIO_CREATEHELI, 3, p.nBaseX, p.nBaseY, 0, 0, size);
    AiTaskForcePushOrder(s, f, AIO_HF_FINDTARGET, 0, 0, 0, 0, 0, 0);
}

// Where a base attack on that side goes: its first base building, else its start cell here.
static void EnemyBaseCell(int e, int* x, int* y) {
    // Without a base building the start cell on the current planet is used, wrapped to the map by
    // the masks; it stays 0, 0 if the planet number is out of range.
    if (AiFindBaseBuilding(e, x, y)) return;
    *x = *y = 0;
    if (gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS) {
        *x = gPlayers[e].startX[gCurrentPlanet] & gMapMaskX;
        *y = gPlayers[e].startY[gCurrentPlanet] & gMapMaskY;
    }
}

void AiBaseAttackStep(int s) {
    AiPlayer& p = gAiPlayers[s];
    int f = FirstOfKind(s, AIK_BREV);
    // A running base attack blocks a new one. In posture 3 its orders are thrown away and replaced
    // by centring, running home and joining the defence.
    if (f >= 0) {
        if (p.nPosture == 3) {
            AiTaskForce& t = p.taskForce[f];
            t.nOrders = 0;
            AiTaskForcePushOrder(s, f, AIO_CENTER, 0x183, 0, 0, 0, 0, 0);
            AiTaskForcePushOrder(s, f, AIO_HOMERUN, 0x183, p.nBaseX, p.nBaseY, 0, 0, 0);
            AiTaskForcePushOrder(s, f, AIO_JOINDEF, 0x183, 0, 0, 0, 0, 0);
        }
        return;
    }
    if (p.nPosture != 2) return;
    int e = AiChooseEnemy(s);
    // 10 guards and 15 in pool 2 give 25 * 80 / 100 = 20. A single unit rounds down to 0, and no
    // attack starts.
    int size = (Members(s, 0) + Members(s, 2)) * 80 / 100;
    if (e < 0 || size == 0) return;
    int tx, ty, rx, ry;
    EnemyBaseCell(e, &tx, &ty);
    AiPickRallyCell(s, &rx, &ry);
    f = NewForce(s, AIK_BREV, size);
    if (f < 0) return;
    p.taskForce[f].nTargetSide = e;
    AiTaskForcePushOrder(s, f, AIO_CREATEP, 0x183, rx, ry, 0, 0, size);
    AiTaskForcePushOrder(s, f, AIO_MOVE, 0x19B, tx, ty, 0, 0, 0);
    AiTaskForcePushOrder(s, f, AIO_ATTACKBASE, 0x19B, tx, ty, 0, 0, 15);
    AiTaskForcePushOrder(s, f, AIO_RETURN, 0x183, 0, 0, 0, 0, 0);
}

void AiAttackStep(int s) {
    AiPlayer& p = gAiPlayers[s];
    int i = p.nAttackIndex;
    // The slot index reads fAttackTime and nAttackStrength, so the setting is capped at the size
    // of those tables.
    int maxAttacks = nMaxAttacks < AI_ATTACK_SLOTS ? nMaxAttacks : AI_ATTACK_SLOTS;
    if (i < 0 || i >= maxAttacks || FirstOfKind(s, AIK_BREV) >= 0 || FirstOfKind(s, AIK_ATAK) >= 0) return;
    if (p.fTimePlay - p.fLastAttackTime < fAttackTime[i]) return;
    int64_t strength = 0;
    for (int pool : {2, 0}) EACH_MEMBER(s, pool, u) strength += AiUnitGroundPower(s, u);
    int e = AiChooseEnemy(s);
    // A slot whose time has come is used up even when the side is too weak or has no enemy, and
    // the wait for the next one starts now. Only a failure to get a new force leaves the slot for
    // another try.
    if (strength >= nAttackStrength[i] && e >= 0) {
        int rx, ry;
        AiPickRallyCell(s, &rx, &ry);
        int f = NewForce(s, AIK_ATAK, 0);
        if (f < 0) return;
        p.taskForce[f].nWanted = 0;
        p.taskForce[f].nTargetSide = e;
        int64_t moved = 0;
        // Pool 2 is spent before the guards in pool 0. Units go over until the wanted power is
        // reached: for 100 with units of 40 the sum runs 40, 80, 120, so three go. The break
        // leaves one pool only, but the sum then stops the next pool at its first member.
        for (int pool : {2, 0})
            EACH_MEMBER(s, pool, u) {
                if (moved >= nAttackStrength[i]) break;
                moved += AiUnitGroundPower(s, u);
                AiTaskForceMoveMember(s, pool, f, u);
                AiUnitLeaveDock(s | 0x80, u, rx, ry);
            }
        // This is no filling order, so the force lives on only because its members were moved in
        // above.
        AiTaskForcePushOrder(s, f, AIO_AT_FINDTARGET, 0x383, 0, 0, 0, 0, 0);
    }
    p.nAttackIndex = i + 1;
    p.fLastAttackTime = p.fTimePlay;
}

// ---- Reinforcement, air support, retreat ----

void AiRequestAirSupport(int s, int x, int y, int f, int wanted) {
    AiPlayer& p = gAiPlayers[s];
    // The callers here pass the whole of pool 3 as wanted, so an empty pool shows up as 0 and ends
    // the request.
    if (wanted == 0 || wanted > Members(s, 3) || f < 0 || f >= p.nTaskForces) return;
    int k = p.taskForce[f].nKind;
    // Air support and air strikes get no support of their own, and a force that already has some
    // gets no second.
    if (k == AIK_AIRS || k == AIK_ASTR || AiHasAirSupport(s, f)) return;
    int g = NewForce(s, AIK_AIRS, wanted);
    if (g < 0) return;
    p.taskForce[g].nLinkedForce = uint16_t(f);
    AiTaskForcePushOrder(s, g, AIO_CREATEHELI, 0x183, -1, -1, 0, 0, wanted);
    AiTaskForcePushOrder(s, g, AIO_MOVE, 0x187, x, y, 0, 0, 0);
    AiTaskForcePushOrder(s, g, AIO_RETURN, 0x183, 0, 0, 0, 0, 0);
}

void AiSupportAndRetreat(int s, int f) {
    AiPlayer& p = gAiPlayers[s];
    int x, y;
    AiTaskForceCentre(s, f, &x, &y);
    AiRequestAirSupport(s, x, y, f, Members(s, 3));
    const AiTaskForce& t = p.taskForce[f];
    // A force already on its way home is left alone, so repeated calls do not insert RETURN again.
    if (t.nOrders > 0 && (t.orders[0].order == AIO_HOMERUN || t.orders[0].order == AIO_RETURN)) return;
    AiTaskForceInsertOrder(s, f, AIO_RETURN, 3, 0, 0, 0, 0, 0);
}

void AiReinforceTaskForce(int s, int f) {
    if (!SideOk(s) || f < 5 || f >= gAiPlayers[s].nTaskForces) return;
    AiPlayer& p = gAiPlayers[s];
    AiTaskForce& t = p.taskForce[f];
    if (t.nReplace == 0 || t.nKind == AIK_ATAK) return;
    // Replacements come from the pool that matches the mission: 3 for air support and helicopters,
    // 4 for air strikes, 2 for the rest.
    int pool = t.nKind == AIK_AIRS || t.nKind == AIK_HELI ? 3 : t.nKind == AIK_ASTR ? 4 : 2;
    int x, y;
    AiTaskForceCentre(s, f, &x, &y);
    if (pool == 2) AiRequestAirSupport(s, x, y, f, Members(s, 3));
    if (Members(s, pool) >= t.nReplace) {
        // Up to twice the losses are sent, as far as the pool goes: 5 to replace with 8 in the
        // pool gives 8.
        int n = 2 * t.nReplace;
        if (n > Members(s, pool)) n = Members(s, pool);
        EACH_MEMBER(s, pool, u) {
            if (n <= 0) break;
            int k = Kind(s, u);
            // From pool 2 only kinds 1, 2, 4 and 5 are sent; a unit passed over does not count
            // against n.
            if (pool == 2 && k != 1 && k != 2 && k != 4 && k != 5) continue;
            AiUnitMoveTo(s | 0x80, u, x, y);
            AiTaskForceMoveMember(s, pool, f, u);
            n--;
        }
        t.nReplace = 0;
    } else if (t.nReplace > t.nUnits && t.nKind != AIK_BREV) {
        AiSupportAndRetreat(s, f);
    }
}

// An empty force is kept while its first order is still its creation NOP or a CREATE order:
// those fill it in the tactic step.
static bool Filling(const AiTaskForce& t) {
    if (t.nOrders == 0) return false;
    // The range test relies on the CREATE orders being numbered together; one numbered outside it
    // would have its empty force dissolved before it filled.
    int o = t.orders[0].order;
    return o == AIO_NOP || (o >= AIO_CREATEF && o <= AIO_CREATEPLANE);
}

void AiMilitaryPlanning(int s) {
    if (!SideOk(s) || gAiPlayers[s].nTaskForces < 5) return;
    // The guard is served first, so the guerilla and attack steps see pool 2 as it is after the
    // guard took its share.
    AiHomeDefenceStep(s);
    AiGuerillaStep(s);
    AiAirStrikeStep(s);
    AiHelicopterStep(s);
    AiBaseAttackStep(s);
    AiAttackStep(s);
    AiPlayer& p = gAiPlayers[s];
    // Every force once; after a dissolve the force moved into that index is visited next.
    for (int f = 5; f < p.nTaskForces && f < AI_FORCES;) {
        // The force count is read again on each turn, because reinforcing can add an air support
        // force and deleting removes one.
        AiTaskForce& t = p.taskForce[f];
        if (t.nUnits > 0) { AiReinforceTaskForce(s, f); f++; }
        else if (Filling(t)) f++;
        else AiTaskForceDelete(s, f);
    }
}

// ---- A side that enters late ----

int AiSpawnStartUnits(int s) {
    if (!SideOk(s)) return 0;
    AiPlayer& p = gAiPlayers[s];
    if (p.nEnterUnits < 1) return 0;
    // The arrays have room for one entry per research node, so n needs no bounds check.
    int type[MAX_RESEARCH_NODES], rating[MAX_RESEARCH_NODES], n = 0;
    for (int k = 0; k < MAX_RESEARCH_NODES; k++) {
        const ResearchNode& rn = gResearchNodes[k];
        if (rn.kind != 2 || !gResearchStates[s][k].available) continue;
        int t = rn.enabled;
        if (t <= 0 || t >= MAX_UNIT_TYPES) continue;
        int cls = gUnitTypes[t].typeClass;
        if (cls >= 19 && cls <= 24) continue;
        int r = AiTypeGroundPower(s, t);
        if (r == 0) continue;
        type[n] = t;
        rating[n] = r;
        n++;
    }
    // With nothing to spawn the counter is cleared, which also lets AiEntryAttack stop waiting for
    // it.
    if (n == 0) { p.nEnterUnits = 0; return 0; }
    // Cuts the list to the four strongest types by putting the last entry over the weakest:
    // ratings 50, 20, 70, 40, 60 become 50, 60, 70, 40. The order does not matter afterwards.
    while (n > 4) {
        int low = 0;
        for (int i = 1; i < n; i++) if (rating[i] < rating[low]) low = i;
        type[low] = type[n - 1];
        rating[low] = rating[n - 1];
        n--;
    }
    // c runs on from unit to unit, so each gets its own cell farther along the circle table, and
    // next deals out the types in turn.
    int made = 0, c = 0, next = 0;
    while (p.nEnterUnits > 0) {
        p.nEnterUnits--;
        int x = -1, y = -1;
        for (; c < gAiCircleCount; c++) {
            int cx = (p.nBaseX + gAiCircle[c][0]) & gMapMaskX, cy = (p.nBaseY + gAiCircle[c][1]) & gMapMaskY;
            uint8_t v = gPassability[MapIndex(cx, cy)];
            // Cells with passability 0 or 5 are passed over. The break skips the loop's own step,
            // so c is moved on by hand or the next unit would get the same cell.
            if (v != 0 && v != 5) { x = cx; y = cy; c++; break; }
        }
        if (x < 0) break;
        // A failed spawn still uses up its cell, its turn and one of nEnterUnits; it is just not
        // counted as made.
        if (UnitSpawnByClass(x, y, type[next], s) > 0) made++;
        next = (next + 1) % n;
        // At 100 units the rest of the army is dropped.
        if (made >= 100) { p.nEnterUnits = 0; break; }
    }
    return made;
}

void AiEntryAttack(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    // Waits until the whole start army is in, and needs guards to send.
    if (p.nEnterUnits != 0 || p.nTaskForces < 5 || Members(s, 0) == 0) return;
    for (int f = 0; f < p.nTaskForces && f < AI_FORCES; f++)
        if (p.taskForce[f].nKind == AIK_BREV || p.taskForce[f].nKind == AIK_ATAK) return;
    int e = -1;
    int n = gAiPlayerCount < AI_SIDES ? gAiPlayerCount : AI_SIDES;
    // Relations are not looked at here, unlike in AiChooseEnemy: the weakest other active side is
    // the target.
    for (int i = 0; i < n; i++) {
        if (i == s || !Active(i)) continue;
        if (e < 0 || p.sideEstimate[i].nPower < p.sideEstimate[e].nPower) e = i;
    }
    if (e < 0) return;
    int f = AiTaskForceNew(s);
    if (f < 0) return;
    p.taskForce[f].nKind = AIK_ATAK;
    p.taskForce[f].nTargetSide = e;
    // All the guards go over, before the next planning pass could find the force empty and
    // dissolve it.
    EACH_MEMBER(s, 0, u) AiTaskForceMoveMember(s, 0, f, u);
    AiTaskForcePushOrder(s, f, AIO_AT_FINDTARGET, 0x183, 0, 0, 0, 0, 0);
    AiTaskForcePushOrder(s, f, AIO_IDLEI, 0x183, 0, 0, 0, 0, 0);
}
