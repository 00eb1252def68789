// The scheduler and the hooks: the game step runs each side's strategy, tactic and move steps
// at their staggered periods, and tells the computer player what happened through the hooks,
// which only keep its records in step (the make-way hook alone gives orders).
#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/tables.h"
#include "world/issue_building.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include <cstring>

// Drives every side's periodic steps from its own play clock and turns game events into changes of
// the side's records. AiUpdate refreshes the masks and any dirty grids, moves all clocks on and
// then runs strategy, tactic and move steps in that order. Building events are matched to queued
// requests, and bit 0x40 in nKind marks a request as ended. Unit events keep the task force
// chains, attacker lists and incoming fire sums in step; a loss must be reported while the lost
// object's record is still intact.
int32_t gAiStepCounts[AI_SIDES][4];

static bool SideOk(int s) { return s >= 0 && s < AI_SIDES; }
static bool Active(int s) { return SideOk(s) && gAiPlayers[s].nActive; }
static bool SlotOk(int u) { return u >= 1 && u < SIDE_SLOTS; }
static int BClass(int type) { return type > 0 && type < MAX_BUILDING_TYPES ? gBuildingTypes[type].typeClass : 0; }
// AiNoteUnitLost clears grid cells by this list, so it has to match the one the stamping code
// uses.
static bool KeyClass(int c) { return c == 2 || c == 5 || c == 15 || c == 22 || c == 25 || c == 35; }

// ---- The scheduler ----

// A step period too small for the clock's precision would never move the due time on: the
// loop stops when adding the period changes nothing.
static void RunDue(float& due, float now, float period, int s, int kind) {
    // Missed steps are made up one by one. With due 1.0, period 0.5 and now 2.2 the step runs for
    // 1.0, 1.5 and 2.0, and due ends at 2.5. An inactive side's due times move on too, so it has
    // no backlog when it becomes active.
    for (int guard = 0; due < now && guard < 100000; guard++) {
        AiPlayer& p = gAiPlayers[s];
        switch (kind) {
        case 0: if (p.nActive) { AiStrategyStep(s); gAiStepCounts[s][0]++; } break;
        case 1: if (p.nActive) { AiTacticStep(s); gAiStepCounts[s][1]++; } break;
        default:
            if (p.nActive) { AiMoveStep(s); gAiStepCounts[s][2]++; }
            else           { AiObserveStep(s); gAiStepCounts[s][3]++; }
        }
        float next = due + period;
        if (!(next > due)) { due = now; break; }
        due = next;
    }
}

void AiUpdate(double dt) {
    gMapMaskX = gMapWidth - 1;
    gMapMaskY = gMapHeight - 1;
    int n = gAiPlayerCount < 0 ? 0 : gAiPlayerCount > AI_SIDES ? AI_SIDES : gAiPlayerCount;
    for (int s = 0; s < n; s++) {
        AiPlayer& p = gAiPlayers[s];
        if (p.nActive && p.nGridDirty) AiRebuildInfluence(s);
        if (p.nActive && p.nThreatDirty) AiRebuildThreats(s);
    }
    // All clocks move before the first step runs, so no step sees one side's clock updated and
    // another's not.
    for (int s = 0; s < n; s++) gAiPlayers[s].fTimePlay = float(gAiPlayers[s].fTimePlay + dt);
    for (int s = 0; s < n; s++) RunDue(gAiPlayers[s].fTimeStrategy, gAiPlayers[s].fTimePlay, fStrategyPeriod, s, 0);
    for (int s = 0; s < n; s++) RunDue(gAiPlayers[s].fTimeTactic, gAiPlayers[s].fTimePlay, fTacticPeriod, s, 1);
    for (int s = 0; s < n; s++) RunDue(gAiPlayers[s].fTimeMove, gAiPlayers[s].fTimePlay, fMovePeriod, s, 2);
}

// ---- Firepower and unit states ----

// The fields sit in packed records: they are changed in place, never through a pointer.
static void IncomingFireAdd(int targetWord, int targetSlot, int delta) {
    int ts = targetWord & 0x0F;
    if (ts >= SIDES || !SlotOk(targetSlot)) return;
    if (targetWord & 0x40) {
        Building& b = gBuildings[ts][targetSlot];
        // The sum wraps at 16 bits, but taking the same amount off again restores it: 65530 plus
        // 10 is 4, and 4 minus 10 is 65530.
        b.aiIncomingFire = uint16_t(b.aiIncomingFire + delta);
    } else {
        Unit& t = gUnits[ts][targetSlot];
        t.aiIncomingFire = uint16_t(t.aiIncomingFire + delta);
    }
}

void AiNoteTargetFirepower(int word, int slot, int mode) {
    int s = word & 0x0F;
    if (s >= SIDES || !SlotOk(slot) || gUnits[s][slot].type == 0) return;
    Unit& u = gUnits[s][slot];
    if (mode == 0) {
        // This bit is set by AttackCommon, which has already added the fire itself.
        if (u.aiFlags & 0x0001) return;
        u.aiFlags |= 0x8000;
        u.aiFirepower = uint16_t(AiObjectFirepower(s, slot, u.targetOwner, u.targetSlot));
        IncomingFireAdd(u.targetOwner, u.targetSlot, u.aiFirepower);
    } else if (mode == 1) {
        u.aiFlags &= 0x7FFE;
        // The amount comes off whatever target the unit names now, so mode 1 has to come before
        // the target changes. With the firepower then set to 0, a second call subtracts nothing.
        IncomingFireAdd(u.targetOwner, u.targetSlot, -int(u.aiFirepower));
        u.aiFirepower = 0;
    }
}

void AiNoteUnitState(int word, int slot, int code) {
    int s = word & 0x0F;
    if (!Active(s) || !SlotOk(slot)) return;
    Unit& u = gUnits[s][slot];
    // Bit 0x4000 stays up from the order until one of the codes 101 to 103; codes 1 and 100 leave
    // it alone.
    switch (code) {
    case 0:   u.aiFlags |= 0x4000; break;                         // an order is under way
    case 1:   u.aiState = 2; break;                               // a new movement state
    case 100: u.aiState = 3; break;                               // a new path
    case 101: u.aiFlags &= uint16_t(~0x4000); u.aiState = 6; break;   // reached its cell
    case 102: u.aiFlags &= uint16_t(~0x4000); u.aiState = 5; break;   // stopped short
    case 103: u.aiFlags &= uint16_t(~0x4000); u.aiState = 4; break;   // back to its default state
    default: break;
    }
}

// ---- Buildings ----

static int FindRequest(AiPlayer& p, int type, int x, int y, int slot) {
    for (int i = 0; i < p.nBuildQueue && i < AI_REQUESTS; i++) {
        const AiBuildRequest& q = p.buildQueue[i];
        // The kind is compared whole, so a request ended by bit 0x40, 129 becoming 193, no longer
        // matches. Slot -1 finds one not yet tied to a building.
        if (q.nKind == 129 && q.nType == type && q.nX == uint16_t(x) && q.nY == uint16_t(y) && q.nObject == slot) return i;
    }
    return -1;
}

void AiNoteBuildingEvent(int s, int slot, int type, int x, int y, int mode) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    int cls = BClass(type);
    // Mode 0 ties the request to the new slot, mode 1 ends it, and mode 2 ends it and returns its
    // amounts to the budget.
    if (mode == 0) {
        int tower = p.nAlien ? 5 : 25;
        if (cls == tower)
            for (int i = 0; i < gAiPlayerCount && i < AI_SIDES; i++)
                if (i != s && gAiPlayers[i].nActive) gAiPlayers[i].nThreatDirty = 1;
        if (p.nActive && type != p.typeIds[0]) {
            int r = FindRequest(p, type, x, y, -1);
            if (r >= 0) p.buildQueue[r].nObject = slot;
        }
        // Every placed building is stamped, so the grids stay true whatever was stamped when
        // the site was chosen.
        AiStampBuilding(s, type, x, y);
        if (p.nActive && (cls == 2 || cls == 22))
            for (int i = 0; i < p.nSites && i < AI_SITES; i++)
                if (p.sites[i].planX == uint16_t(x) && p.sites[i].planY == uint16_t(y)) { p.sites[i].owner = uint16_t(slot); break; }
    } else if (mode == 1) {
        if (!p.nActive || type == p.typeIds[0]) return;
        int r = FindRequest(p, type, x, y, slot);
        if (r < 0) return;
        p.buildQueue[r].nKind |= 0x40;
        if (type == p.typeIds[1] && type > 0 && type < MAX_BUILDING_TYPES)
            PlayerCmdPopulationAddDirect(s, gBuildingTypes[type].human);   // the people it houses
    } else if (mode == 2) {
        if (p.nActive) {
            int r = FindRequest(p, type, x, y, -1);
            if (r >= 0) {
                p.buildQueue[r].nKind |= 0x40;
                // The search used slot -1, so only a request with no building yet is refunded.
                for (int k = 0; k < 4; k++) p.budget[k] += p.buildQueue[r].amount[k];
            }
        }
        AiUnstampBuilding(s, type, x, y);
    }
}

void AiNoteConstruction(int s, int slot, int event) {
    if (!Active(s)) return;
    AiPlayer& p = gAiPlayers[s];
    for (int i = 0; i < p.nBuildQueue && i < AI_REQUESTS; i++) {
        AiBuildRequest& q = p.buildQueue[i];
        if (q.nObject != slot) continue;
        if (event == 0) {
            // Kind 132 pays nothing here; kind 131 counts nType down and pays its amounts at each
            // such event.
            if (q.nKind == 132) return;
            if (q.nKind != 131) continue;
            if (q.nType) q.nType--;
            for (int k = 0; k < 4; k++) p.budget[k] -= q.amount[k];
            return;
        }
        // Each kind ends on its own event: 131 on 1, 132 on 2.
        if ((event == 1 && q.nKind == 131) || (event == 2 && q.nKind == 132)) { q.nKind |= 0x40; return; }
    }
}

// ---- Attacks ----

void AiAddAttacker(int side, int vw, int vs, int aw, int as) {
    if (!SideOk(side) || (aw & 0x0F) == side) return;
    AiPlayer& p = gAiPlayers[side];
    if (p.nAttackers >= AI_ATTACKERS || p.nAttackers < 0) return;
    for (int i = 0; i < p.nAttackers; i++)
        if (p.attackers[i].attackerSlot == as && p.attackers[i].attackerWord == aw) return;
    // Force 0 is recorded for a building, and for all victims of an inactive side.
    int force = 0;
    if (p.nActive && SlotOk(vs) && !(vw & 0x40)) force = gUnits[side][vs].aiForce;
    p.attackers[p.nAttackers++] = AiAttacker{vs, vw, force, as, aw};
}

void AiRemoveAttacker(int side, int aw, int as) {
    if (!SideOk(side)) return;
    AiPlayer& p = gAiPlayers[side];
    for (int i = 0; i < p.nAttackers && i < AI_ATTACKERS;) {
        if (p.attackers[i].attackerSlot == as && p.attackers[i].attackerWord == aw) {
            // The last entry fills the gap, so i stays put and that entry is checked next.
            p.attackers[i] = p.attackers[--p.nAttackers];
        } else {
            i++;
        }
    }
}

// An attacker word without a unit or building bit (a building's blast) names nobody.
void AiNoteAttack(int vs, uint16_t vw, int as, uint16_t aw, int) {
    int v = vw & 0x0F, a = aw & 0x0F;
    if (v >= AI_SIDES || a >= AI_SIDES || !(aw & 0xE0)) return;
    // An airborne attacker is listed under bit 0x20 instead of 0x80. AiRemoveAttacker compares the
    // whole word, so this form is the one that finds the entry again.
    if ((aw & 0x80) && SlotOk(as) && AiUnitIsAirborne(a | 0x80, as)) aw = uint16_t(a | 0x20);
    if (a == v) return;
    AiPlayer& p = gAiPlayers[v];
    p.attacksBy[a]++;
    if ((vw & 0x40) && SlotOk(vs)) {
        // Alarm bits: 1 for any building hit, 2 for the mine class, 4 for the tower class, 8 for a
        // hit inside the base radius, 16 for the base class.
        p.alarmBy[a] |= 1;
        int cls = BClass(gBuildings[v][vs].type);
        int mine = p.nAlien ? 2 : 22, tower = p.nAlien ? 5 : 25, base = p.nAlien ? 6 : 26;
        if (cls == mine) p.alarmBy[a] |= 2;
        if (cls == tower) p.alarmBy[a] |= 4;
        if (cls == base) p.alarmBy[a] |= 16;
        uint32_t d = TorusDistSq(p.nBaseX, p.nBaseY, gBuildings[v][vs].cellX, gBuildings[v][vs].cellY);
        // Squares are compared, so radius 10 takes in distances whose square is below 100; 64 bits
        // keep the product from overflowing.
        if (int64_t(d) < int64_t(p.nBaseRadius) * p.nBaseRadius) p.alarmBy[a] |= 8;
    }
    // Only a relation of 0 turns to -1; other values stay as they are.
    if (p.relation[a] == 0) p.relation[a] = -1;
    AiAddAttacker(v, vw, vs, aw, as);
}

// ---- Docks, losses, creation ----

static int PoolByGroup(int s, int u, bool leaving) {
    int w = s | 0x80;
    (void)leaving;
    // Group 1 is tested last here, so a unit in both groups 1 and 4 goes to force 4.
    if (AiUnitInGroup2(w, u)) return 2;
    if (AiUnitInGroup4(w, u)) return 4;
    if (AiUnitInGroup3(w, u)) return 3;
    if (AiUnitInGroup1(w, u)) return 2;
    return -1;
}

void AiReassignUnit(int word, int slot, int, int flag) {
    int s = word & 0x0F;
    if (!Active(s) || !SlotOk(slot) || gUnits[s][slot].type == 0) return;
    AiPlayer& p = gAiPlayers[s];
    int f = gUnits[s][slot].aiForce;
    bool inForce = f != AI_NO_FORCE && AiTaskForceHasMember(s, f, slot);
    if (flag == 0) {
        if (inForce && p.taskForce[f].nWanted) p.taskForce[f].nWanted--;
    } else if (flag == 1) {
        int g = PoolByGroup(s, slot, false);
        if (g < 0) return;
        if (inForce) { if (f != g) AiTaskForceMoveMember(s, f, g, slot); }
        else AiTaskForceAddMember(s, g, slot);
    }
}

void AiNoteUnitLost(uint16_t word, int slot, int final) {
    int s = word & 0x0F;
    if (s >= AI_SIDES || !SlotOk(slot)) return;
    bool building = (word & 0x40) != 0;
    if (!building && !(word & 0xA0)) return;
    if (building) {
        const Building& b = gBuildings[s][slot];
        int cls = BClass(b.type);
        for (int i = 0; i < gAiPlayerCount && i < AI_SIDES; i++) {
            AiPlayer& pi = gAiPlayers[i];
            if ((cls == 5 || cls == 25) && pi.nActive && i != s) pi.nThreatDirty = 1;
            if (pi.nActive && b.type > 0 && b.type < MAX_BUILDING_TYPES)
                GridStampShape(pi.grid, gMapWidth, gMapHeight, &gBuildingTypes[b.type].footprint[0][0], 10, 10,
                               b.cellX, b.cellY, i == s && !KeyClass(cls) ? 2 : 0);
        }
    } else {
        int t = gUnits[s][slot].type;
        int cls = t > 0 && t < MAX_UNIT_TYPES ? gUnitTypes[t].typeClass : 0;
        if (cls == 19 || cls == 20) return;
    }
    // Every side drops the lost attacker, even when its owner is not active.
    for (int i = 0; i < gAiPlayerCount && i < AI_SIDES; i++) AiRemoveAttacker(i, word, slot);
    if (!Active(s)) return;
    AiPlayer& p = gAiPlayers[s];
    if (building) {
        const Building& b = gBuildings[s][slot];
        if (b.type != p.typeIds[12] && final == 0) AiQueueCancelFor(s, slot);
        int cls = BClass(b.type);
        // A lost building leaves 0xFFFF as the owner of its site when final is set, and 0
        // otherwise.
        if (cls == 2 || cls == 22)
            for (int i = 0; i < p.nSites && i < AI_SITES; i++)
                if (p.sites[i].owner == slot) { p.sites[i].owner = final ? 0xFFFF : 0; break; }
    } else {
        int f = gUnits[s][slot].aiForce;
        if (f == AI_NO_FORCE || f >= p.nTaskForces) return;
        AiTaskForceRemoveMember(s, f, slot);
        // The loss is counted before the force may be deleted, because after that index f can
        // belong to another force. Forces 0 to 4 stay even when empty.
        p.taskForce[f].nReplace++;
        if (p.taskForce[f].nUnits == 0 && f >= 5) AiTaskForceDelete(s, f);
    }
}

// A unit already in a force (reported twice: created, then delivered) is moved, not linked
// to itself.
static void JoinForce(int s, int slot, int f) {
    Unit& u = gUnits[s][slot];
    if (u.aiForce != AI_NO_FORCE && AiTaskForceHasMember(s, u.aiForce, slot)) AiTaskForceRemoveMember(s, u.aiForce, slot);
    u.aiForce = AI_NO_FORCE;
    if (f >= 0) AiTaskForceAddMember(s, f, slot);
}

void AiNoteUnitCreated(int word, int type, int slot, int event) {
    int s = word & 0x0F;
    if (!Active(s)) return;
    AiPlayer& p = gAiPlayers[s];
    // The first started unit request of the type not yet ended: two deliveries between two
    // strategy steps end two requests, not the same one twice.
    auto markRequest = [&](int t) {
        // Mask 0xCF ignores bits 0x10 and 0x20: 0x80 and 0xA0 match, while 0xC0 is already ended
        // and 0x81 is another kind.
        for (int i = 0; i < p.nBuildQueue && i < AI_REQUESTS; i++)
            if ((p.buildQueue[i].nKind & 0xCF) == 0x80 && p.buildQueue[i].nType == t) { p.buildQueue[i].nKind |= 0x40; return; }
    };
    if (event == 2) { markRequest(type); return; }
    if ((event != 4 && event != 1) || !SlotOk(slot) || gUnits[s][slot].type == 0) return;
    Unit& u = gUnits[s][slot];
    int w = s | 0x80;
    if (event == 4) {
        JoinForce(s, slot, -1);
        // Links are cleared only after the unit has left its old chain, whose neighbours are
        // joined through them.
        u.aiNextInForce = u.aiPrevInForce = 0;
        u.aiForce = AI_NO_FORCE;
        int cls = gUnitTypes[u.type].typeClass;
        if (cls == 19 || cls == 20) return;
        // A pending entry puts the unit into force 0 whatever its group; otherwise groups 1 and 2
        // go to 0, 4 to 4 and 3 to 3. A unit in none of these groups stays without a force.
        int f = p.nEnterPending ? 0 : AiUnitInGroup1(w, slot) ? 0 : AiUnitInGroup2(w, slot) ? 0
              : AiUnitInGroup4(w, slot) ? 4 : AiUnitInGroup3(w, slot) ? 3 : -1;
        if (f >= 0) AiTaskForceAddMember(s, f, slot);
        return;
    }
    // A building delivered a trained unit.
    JoinForce(s, slot, -1);
    u.aiIncomingFire = 0;
    u.aiFlags = 0;
    u.aiNextInForce = u.aiPrevInForce = 0;
    if (p.nReserveAllowance > 0) p.nReserveAllowance--;
    // The request is met whether the unit came out into a dock or beside the building: one
    // left started for ever would keep the queue from ever emptying.
    if (u.state != 31) { AiTaskForceAddMember(s, 0, slot); markRequest(u.type); return; }
    // State 31 is the dock case: groups 1 and 2 go to force 2 here rather than 0.
    int f = AiUnitInGroup1(w, slot) ? 2 : AiUnitInGroup2(w, slot) ? 2 : AiUnitInGroup4(w, slot) ? 4
          : AiUnitInGroup3(w, slot) ? 3 : -1;
    if (f >= 0) AiTaskForceAddMember(s, f, slot);
    markRequest(u.type);
}

void AiNoteIncome(int s, int kind, double amount) {
    // The negated test turns NaN away too.
    if (!SideOk(s) || kind < 1 || kind > 4 || !(amount > 0)) return;
    // The fraction is dropped, and the sum is made in double before the cap: 2000000000 plus
    // 2000000000 ends at 2147483647 instead of wrapping.
    double v = double(gAiPlayers[s].budget[kind - 1]) + double(int64_t(amount > 2e9 ? 2e9 : amount));
    gAiPlayers[s].budget[kind - 1] = int32_t(v > 2147483647.0 ? 2147483647.0 : v);
}

void AiUnitStepAside(int s, int slot) { AiMakeWay(s, slot); }

// Changes one direction only, the value side holds for other, and returns the old one; 0 also
// comes back for an invalid side.
int AiSetRelation(int s, int other, int value) {
    if (!SideOk(s) || !SideOk(other)) return 0;
    int old = gAiPlayers[s].relation[other];
    gAiPlayers[s].relation[other] = value;
    return old;
}

void AiNoteResearch(int, int) {}
void AiDebugDrawUnit(int, int, int, int) {}
