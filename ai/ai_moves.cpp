// The computer player's move step: per task force, the enemies worth attacking are scored and
// the idle members best placed against each are sent at it, top target first.
#include "ai/ai.h"
#include "ai/ai_moves.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/session.h"

// Turns the state around a side's task forces into attack orders. For a force of a handled kind,
// AiMoveStep empties the shared list gAiForceTargets, runs the collectors that suit the force,
// sorts the result and matches it with the force's idle units. The collectors go through
// AiAddForceTarget, which drops repeats and scores an entry as it enters. The side's attacker
// records feed both the collectors and AiShouldBreakOff, so they must be filled before the step,
// which empties them at its end. The list belongs to one force at a time and means nothing once
// the next force begins.
AiForceTarget gAiForceTargets[AI_FORCE_TARGETS];
int32_t       nForceTargets;

static bool SideOk(int s) { return s >= 0 && s < AI_SIDES && s < SIDES; }
// The low four bits are the side and the high bits the kind: 0x43 is a building of side 3, 0x83 a
// ground unit of side 3.
static int  SideOfWord(int w) { return w & 0x0F; }

static int TargetOwnerWord(uint16_t owner) { return owner; }

// ---- Scoring ----

static void Victim(int s, AiForceTarget& e, int word, int slot) {
    const AiPlayer& p = gAiPlayers[s];
    // An enemy aiming at a third side, or at nothing, gains no priority here; the slot test also
    // keeps the table reads below in bounds.
    if (word == 0 || SideOfWord(word) != s || slot <= 0 || slot >= SIDE_SLOTS) return;
    e.nVictimWord = uint16_t(word);
    e.nVictimSlot = uint16_t(slot);
    if (word & 0x40) {
        // A building of the type in typeIds[0] weighs 2 and sets both building bits (0x06);
        // another building weighs 1 and sets 0x02 alone.
        if (gBuildings[s][slot].type != 0 && gBuildings[s][slot].type == p.typeIds[0]) { e.nPriority += 2; e.nFlags |= 0x06; }
        else { e.nPriority += 1; e.nFlags |= 0x02; }
    } else {
        e.nPriority += 1;
        e.nFlags |= 0x01;
        e.nVictimForce = gUnits[s][slot].aiForce;
    }
}

// Adds to nPriority and the flags rather than setting them, so the entry must be freshly zeroed
// and scored once. A tower (+1) aiming at one of our units (+1) ends at 2, or at 1 if the fire
// already on its way will finish it.
void AiScoreForceTarget(int s, AiForceTarget& e) {
    const AiPlayer& p = gAiPlayers[s];
    int os = SideOfWord(e.nWord);
    double hp = 0;
    int incoming = 0;
    if (e.nWord & 0x40) {
        const Building& b = gBuildings[os][e.nSlot];
        e.nX = b.cellX;
        e.nY = b.cellY;
        e.nRangeSq = 0;
        int cls = b.type ? gBuildingTypes[b.type].typeClass : 0;
        if (cls == 5 || cls == 25) {
            e.nPriority += 1;
            e.nFlags |= 0x20;
            int r = AiTowerRange(os, e.nSlot);
            // The square is kept in 16 bits, which holds ranges up to 255 (65025). Buildings of
            // other classes keep 0, which AiMoveStep reads as unable to answer.
            e.nRangeSq = uint16_t(r * r);
            // The tower slot must name this building in return before its target is believed, so a
            // slot that belongs to another building is not read as this one's.
            if (b.subSlot > 0 && b.subSlot < TOWER_SLOTS && gTowerSlots[os][b.subSlot].building == e.nSlot)
                Victim(s, e, TargetOwnerWord(gTowerSlots[os][b.subSlot].targetOwner), gTowerSlots[os][b.subSlot].targetSlot);
        }
        if (cls == 6 || cls == 26) { e.nPriority += 1; e.nFlags |= 0x40; }
        hp = b.hitPoints;
        incoming = b.aiIncomingFire;
    } else {
        const Unit& u = gUnits[os][e.nSlot];
        e.nX = u.cellX;
        e.nY = u.cellY;
        int r = AiUnitMaxRange(os | 0x80, e.nSlot);
        e.nRangeSq = uint16_t(r * r);
        // The grid is indexed x * 256 + y, and the low four bits of a cell are its level; levels 1
        // to 4 count as base area here.
        int lvl = p.grid[u.cellX * 256 + u.cellY] & 0x0F;
        if (lvl >= 1 && lvl <= 4) { e.nPriority += 1; e.nFlags |= 0x08; }
        Victim(s, e, TargetOwnerWord(u.targetOwner), u.targetSlot);
        hp = u.hitPoints;
        incoming = u.aiIncomingFire;
    }
    // Hit points are cut to a whole number first: with 40.7 left, 40 points of incoming fire
    // already mark the target as doomed. It stays in the list, one step lower.
    if (incoming >= int(hp)) { e.nPriority -= 1; e.nFlags |= 0x80; }
}

// Silently ignores dead objects, repeats and anything beyond the list's capacity. Word and slot
// together identify an object, so collectors must give a unit the same kind bit, or it would be
// entered twice.
void AiAddForceTarget(int s, int word, int slot) {
    if (nForceTargets >= AI_FORCE_TARGETS || !AiObjectAlive(word, slot)) return;
    for (int i = 0; i < nForceTargets; i++)
        if (gAiForceTargets[i].nWord == word && gAiForceTargets[i].nSlot == slot) return;
    AiForceTarget& e = gAiForceTargets[nForceTargets++];
    e = AiForceTarget{};
    e.nWord = uint16_t(word);
    e.nSlot = uint16_t(slot);
    // Force 0 is a real force, so "no victim force" needs a value outside the range of indices.
    e.nVictimForce = 0xFFFF;
    AiScoreForceTarget(s, e);
}

// Stable: equal priorities keep the order in which they were found.
void AiSortForceTargets(AiForceTarget* list, int n) {
    for (int i = 1; i < n; i++) {
        AiForceTarget v = list[i];
        int j = i - 1;
        // The strict comparison is what keeps the sort stable: an equal entry stops the shift, so
        // 1, 2a, 2b becomes 2a, 2b, 1.
        while (j >= 0 && list[j].nPriority < v.nPriority) { list[j + 1] = list[j]; j--; }
        list[j + 1] = v;
    }
}

// ---- Collectors ----

static bool Hostile(int s, int os) { return os < SIDES && os != s && gAiPlayers[s].relation[os] <= -1; }

// Looks around each member out to its sight or weapon radius, whichever is larger. The result
// counts sightings, not entries: an enemy seen by three members counts three times but is listed
// once.
int AiTargetsNearForce(int s, int f) {
    int adds = 0;
    const AiTaskForce& t = gAiPlayers[s].taskForce[f];
    int n = 0;
    // The counter n ends the walk even if the force's links should form a loop.
    for (int u = t.firstUnit; u > 0 && u < SIDE_SLOTS && n < SIDE_SLOTS; u = gUnits[s][u].aiNextInForce, n++) {
        int r = AiUnitSightRadius(s | 0x80, u), m = AiUnitMaxRange(s | 0x80, u);
        if (m > r) r = m;
        // The radius indexes gAiCircleReach, so it has to be capped before the loop uses it.
        if (r > AI_CIRCLE_RADIUS) r = AI_CIRCLE_RADIUS;
        int x = gUnits[s][u].cellX, y = gUnits[s][u].cellY;
        for (int c = 0; c < gAiCircleReach[r] && c < gAiCircleCount; c++) {
            // The masks wrap coordinates around the map edge: with a mask of 127, column -1
            // becomes 127.
            const MapCell& cell = gMapCells[MapIndex((x + gAiCircle[c][0]) & gMapMaskX, (y + gAiCircle[c][1]) & gMapMaskY)];
            int kind = cell.occupantKind & 0xF0;
            if ((kind == 0x40 || kind == 0x80) && Hostile(s, cell.occupantKind & 0x0F)) {
                AiAddForceTarget(s, cell.occupantKind, cell.occupant);
                adds++;
            }
            // Flying units of the cell, chained through their links.
            uint16_t id = cell.unitHead;
            for (int guard = 0; id && guard < SIDE_SLOTS; guard++) {
                int us = ObjectIdSide(id), ul = ObjectIdSlot(id);
                // A broken link ends the chain here, before it is used to index gUnits.
                if (us >= SIDES || ul <= 0 || ul >= SIDE_SLOTS) break;
                if (Hostile(s, us)) { AiAddForceTarget(s, us | 0x20, ul); adds++; }
                id = gUnits[us][ul].link;
            }
        }
    }
    return adds;
}

// Serves two collectors. With buildings set it takes attackers of any building of ours and ignores
// f; otherwise the victim must be a unit that belongs to force f now.
static int Attackers(int s, int f, bool buildings) {
    const AiPlayer& p = gAiPlayers[s];
    int adds = 0;
    for (int i = 0; i < p.nAttackers && i < AI_ATTACKERS; i++) {
        const AiAttacker& a = p.attackers[i];
        int vw = a.victimWord;
        if (buildings ? !(vw & 0x40) : !(vw & 0xA0) || (vw & 0x40)) continue;
        if (!buildings) {
            int v = a.victimSlot;
            if (v <= 0 || v >= SIDE_SLOTS || gUnits[s][v].aiForce != f) continue;
        }
        AiAddForceTarget(s, a.attackerWord, a.attackerSlot);
        adds++;
    }
    return adds;
}
int AiTargetsAttackingForce(int s, int f) { return Attackers(s, f, false); }
int AiTargetsAttackingBuildings(int s) { return Attackers(s, 0, true); }

int AiTargetsInBase(int s) {
    const AiPlayer& p = gAiPlayers[s];
    int adds = 0;
    for (int os = 0; os < SIDES && os < AI_SIDES; os++) {
        if (os == s || p.relation[os] >= 0) continue;
        for (int u = 1; u < SIDE_SLOTS; u++) {
            const Unit& m = gUnits[os][u];
            // Units at a dock are passed over, as are empty slots and the dead.
            if (!m.type || m.hitPoints <= 0 || AiUnitAtDock(os, u)) continue;
            int lvl = p.grid[m.cellX * 256 + m.cellY] & 0x0F;
            if (lvl < 1 || lvl > 4) continue;
            // Classes below 15 get the ground bit and the rest the air bit, in line with the class
            // test AiMoveStep uses for its own units.
            AiAddForceTarget(s, os | (gUnitTypes[m.type].typeClass < 15 ? 0x80 : 0x20), u);
            adds++;
        }
    }
    return adds;
}

int AiTargetOfForce(int s, int f) {
    const AiTaskForce& t = gAiPlayers[s].taskForce[f];
    // For these forces nX and nY hold the target's owner word and slot, not a map position; slot 0
    // means no target is set.
    if (t.nY == 0) return 0;
    AiAddForceTarget(s, t.nX, t.nY);
    return 1;
}

// ---- Breaking off ----

int AiShouldBreakOff(int s, int u) {
    // The order of tests decides the answer. A vanished target ends the attack at once; a target
    // that is itself in the attacker records is kept, whoever its victim is. After that, the unit
    // reconsiders only if something it can hit is firing at it.
    if (AiUnitTargetGone(s, u)) return 1;
    const Unit& m = gUnits[s][u];
    const AiPlayer& p = gAiPlayers[s];
    int r = AiUnitMaxRange(s | 0x80, u);
    uint32_t rsq = uint32_t(r * r);
    bool any = false, unitMark = false, towerMark = false;
    int near = 0;
    for (int i = 0; i < p.nAttackers && i < AI_ATTACKERS; i++) {
        const AiAttacker& a = p.attackers[i];
        if (a.attackerWord == m.targetOwner && a.attackerSlot == m.targetSlot) return 0;
        if ((a.victimWord & 0x40) || !(a.victimWord & 0xA0) || a.victimSlot != u) continue;
        if (!AiCanHit(s | 0x80, u, a.attackerWord)) continue;
        any = true;
        uint32_t d = AiObjectDistSq(s | 0x80, u, a.attackerWord, a.attackerSlot);
        if (a.attackerWord & 0x40) {
            if (d <= rsq) near++;
            int os = a.attackerWord & 0x0F, b = a.attackerSlot;
            int cls = os < SIDES && b > 0 && b < SIDE_SLOTS && gBuildings[os][b].type ? gBuildingTypes[gBuildings[os][b].type].typeClass : 0;
            if (d <= rsq && (cls == 5 || cls == 25)) towerMark = true;
        } else {
            unitMark = true;
            if (d <= rsq) near++;
        }
    }
    if (!any) return 0;
    // Under fire with the current target out of reach: the unit is better released to answer.
    if (AiObjectDistSq(s | 0x80, u, m.targetOwner, m.targetSlot) > rsq) return 1;
    if (m.targetOwner & 0x40) {
        int os = m.targetOwner & 0x0F, b = m.targetSlot;
        int cls = os < SIDES && b > 0 && b < SIDE_SLOTS && gBuildings[os][b].type ? gBuildingTypes[gBuildings[os][b].type].typeClass : 0;
        if (cls != 5 && cls != 25) return 1;
        // A building that is no tower has been dropped above. A tower target is given up only when
        // a unit is among the attackers, at least one attacker is within range, and no attacking
        // tower is.
        return !towerMark && unitMark && near > 0 ? 1 : 0;
    }
    return 0;
}

void AiInsertWaitForFree(int s, int f) {
    const AiTaskForce& t = gAiPlayers[s].taskForce[f];
    // AiMoveStep calls this after each attack order, so the test keeps one force from piling up a
    // wait per unit sent.
    if (t.nOrders > 0 && t.orders[0].order == AIO_WAITFORFREE) return;
    AiTaskForceInsertOrder(s, f, AIO_WAITFORFREE, t.nTactic, 0, 0, 0, 0, 0);
}

// ---- The step ----

struct Candidate { uint16_t slot; int16_t score; int32_t dist, rangeSq; uint16_t x, y; };

void AiMoveStep(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    p.relation[s] = 1;
    // Shared by all calls and refilled from index 0 for each force; the step must not be entered
    // again while it runs.
    static Candidate cand[SIDE_SLOTS];
    for (int f = 0; f < p.nTaskForces && f < AI_FORCES; f++) {
        const AiTaskForce& t = p.taskForce[f];
        nForceTargets = 0;
        int k = t.nKind;
        // Force 0 guards the base whatever its kind: it also takes enemies that attack buildings
        // or stand in the base area.
        if (f == 0) {
            AiTargetsNearForce(s, 0);
            AiTargetsAttackingForce(s, 0);
            AiTargetsAttackingBuildings(s);
            AiTargetsInBase(s);
        } else if (k == AIK_BREV || k == AIK_ASTR || k == AIK_HELI || k == AIK_ATAK) {
            AiTargetsNearForce(s, f);
            AiTargetsAttackingForce(s, f);
            AiTargetOfForce(s, f);
        } else if (k == AIK_AIRS) {
            AiTargetsNearForce(s, f);
            AiTargetsAttackingForce(s, f);
            // Air support also answers those who attack the force it is linked to.
            if (t.nLinkedForce < p.nTaskForces) AiTargetsAttackingForce(s, t.nLinkedForce);
        } else {
            continue;
        }
        int nc = 0, n = 0;
        for (int u = t.firstUnit; u > 0 && u < SIDE_SLOTS && n < SIDE_SLOTS; u = gUnits[s][u].aiNextInForce, n++) {
            if (!AiObjectAlive(s | 0x80, u)) continue;
            if (AiUnitAttackCounted(s, u)) {
                // A unit released here is not a candidate in this pass; it can get a new target in
                // a later step at the earliest.
                if (AiShouldBreakOff(s, u)) UnitCmdDefaultDirect(s, u);
                continue;
            }
            int r = AiUnitMaxRange(s | 0x80, u);
            cand[nc++] = Candidate{uint16_t(u), 0, 0, r * r, gUnits[s][u].cellX, gUnits[s][u].cellY};
        }
        // Tested after the member loop, so units are still checked for breaking off when the force
        // found no targets.
        if (nForceTargets == 0) continue;
        AiSortForceTargets(gAiForceTargets, nForceTargets);
        // The index advances only when no remaining candidate fits, so one target can draw several
        // units before the next gets its turn.
        for (int i = 0; i < nForceTargets && nc > 0;) {
            AiForceTarget& e = gAiForceTargets[i];
            if (f == 0 && (e.nFlags & 0x20)) {
                int r = AiTowerRange(SideOfWord(e.nWord), e.nSlot);
                if (r > AI_CIRCLE_RADIUS) r = AI_CIRCLE_RADIUS;
                if (r > 0) {
                    bool touches = false;
                    for (int c = 0; c < gAiCircleReach[r] && c < gAiCircleCount && !touches; c++) {
                        int lvl = p.grid[((e.nX + gAiCircle[c][0]) & gMapMaskX) * 256 + ((e.nY + gAiCircle[c][1]) & gMapMaskY)] & 0x0F;
                        touches = lvl >= 1 && lvl <= 5;
                    }
                    // The home force leaves such towers alone: the other points sum to 5 at most,
                    // so the penalty of 100 keeps the score below zero and the candidate is
                    // refused.
                    if (!touches) e.nFlags2 |= 0x01;
                }
            }
            bool air = (e.nWord & 0x20) && !(e.nWord & 0x40);
            int best = -1;
            for (int c = 0; c < nc; c++) {
                Candidate& m = cand[c];
                m.dist = int32_t(TorusDistSq(m.x, m.y, e.nX, e.nY));
                int sc = 0;
                // Example: own range 6 (36), target range 5 (25), squared distance 30. Outranging
                // it, having it in reach and standing outside its reach give 3; a target that
                // cannot reply, or that is aiming at this very unit, adds 1 each.
                if (e.nRangeSq < m.rangeSq) sc++;
                if ((e.nFlags2 & 0x01) && f == 0) sc -= 100;
                if (m.dist <= m.rangeSq) sc++;
                if (e.nRangeSq < m.dist) sc++;
                int cls = gUnitTypes[gUnits[s][m.slot].type].typeClass;
                bool noReply = e.nRangeSq == 0 || (cls > 14 ? !AiObjectHasAirWeapon(e.nWord, e.nSlot)
                                                            : !AiObjectHasGroundWeapon(e.nWord, e.nSlot));
                if (noReply) sc++;
                if (e.nVictimSlot == m.slot && (e.nVictimWord & 0xA0) && !(e.nVictimWord & 0x40)) sc++;
                m.score = int16_t(sc);
                bool canHit = air ? AiUnitHasAirWeapon(s | 0x80, m.slot) : AiUnitHasGroundWeapon(s | 0x80, m.slot);
                // On a tie the earlier candidate stays.
                if (sc >= 0 && canHit && (best < 0 || sc > cand[best].score)) best = c;
            }
            if (best < 0) { i++; continue; }
            AiOrderAttack(s | 0x80, cand[best].slot, e.nWord, e.nSlot);
            AiInsertWaitForFree(s, f);
            // The last candidate fills the hole, so a unit gets one order per step and the loop is
            // bound to end.
            cand[best] = cand[--nc];
            if (!(e.nFlags & 0x80)) {
                int os = SideOfWord(e.nWord);
                double hp = (e.nWord & 0x40) ? gBuildings[os][e.nSlot].hitPoints : gUnits[os][e.nSlot].hitPoints;
                int inc = (e.nWord & 0x40) ? gBuildings[os][e.nSlot].aiIncomingFire : gUnits[os][e.nSlot].aiIncomingFire;
                // Read again after the order so that fire added by it counts. The list is not
                // sorted anew; the flag prevents a second deduction.
                if (inc >= int(hp)) { e.nPriority -= 1; e.nFlags |= 0x80; }
            }
        }
    }
    // Cleared after the last force, since several forces read the same records.
    p.nAttackers = 0;
}
