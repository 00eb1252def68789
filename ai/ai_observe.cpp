// The observe step, run in the move period for every side the computer does not play: idle
// units answer fire and take on enemies in view, every unit picks a side target, and an
// automatic attack on a building is dropped when the unit itself comes under fire.
#include "ai/ai.h"
#include "ai/ai_observe.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "world/fog.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/session.h"

// Chooses targets for one side's units through the shared scratch list gAiTargets. Collectors
// append attackers or visible enemies to it, FilterAndSort cuts it to what the unit can fight, and
// AiFightBest or AiFireAtBest turns the first worthwhile entry into an order. Collectors never
// empty the list, so gAiTargetCount must be set to 0 before a new collection. AiObserveStep makes
// two passes over the units, main attacks first and side targets second, then clears the list and
// the attacker records, which must have been filled beforehand.
static bool SideOk(int s) { return s >= 0 && s < AI_SIDES && s < SIDES; }
static bool SlotOk(int u) { return u >= 1 && u < SIDE_SLOTS; }
static bool LiveUnit(int s, int u) {
    return SlotOk(u) && gUnits[s][u].type > 0 && gUnits[s][u].type < MAX_UNIT_TYPES && gUnits[s][u].hitPoints > 0;
}
static bool Hostile(int s, int os) { return os >= 0 && os < SIDES && os < AI_SIDES && os != s && gAiPlayers[s].relation[os] < 0; }
// Control-group bits 1..8 of a unit; bit 0 is the selection and groups nobody.
static int GroupBits(int s, int u) { return gUnits[s][u].flags & 0x1FE; }
// The building bit wins over the air bit, so a word with both is not treated as a flyer.
static bool AirWord(int w) { return (w & 0x20) && !(w & 0x40); }

int AiUnitAvailable(int s, int u) {
    if (!SideOk(s) || !LiveUnit(s, u)) return 0;
    const Unit& m = gUnits[s][u];
    return m.order == 16 || m.state == 1 || m.state == 46;
}

// Nonzero bits match any victim sharing at least one group: group bits 0x006 match a request for
// 0x004. With zero bits the victim must be the given slot.
static void AttackersWhere(int s, int slot, int bits) {
    const AiPlayer& p = gAiPlayers[s];
    for (int i = 0; i < p.nAttackers && i < AI_ATTACKERS; i++) {
        const AiAttacker& a = p.attackers[i];
        if ((a.victimWord & 0x40) || !(a.victimWord & 0xA0) || !SlotOk(a.victimSlot)) continue;
        if (!Hostile(s, a.attackerWord & 0x0F)) continue;
        bool hit = bits ? (GroupBits(s, a.victimSlot) & bits) != 0 : a.victimSlot == slot;
        if (hit) AiAddTarget(a.attackerWord, a.attackerSlot);
    }
}
void AiAttackersOfUnit(int s, int slot) { if (SideOk(s)) AttackersWhere(s, slot, 0); }
// A unit in no group yields 0 and stops here; passed on, 0 would switch AttackersWhere to matching
// by slot.
void AiAttackersOfGroup(int s, int bits) { if (SideOk(s) && (bits & 0x1FE)) AttackersWhere(s, 0, bits & 0x1FE); }

// The mask picks kinds by their word bits: 0x40 buildings, 0x80 ground units, 0x20 flyers.
void AiEnemiesInCircle(int s, int x, int y, int r, int mask) {
    if (!SideOk(s)) return;
    if (r < 0) r = 0;
    if (r > AI_CIRCLE_RADIUS) r = AI_CIRCLE_RADIUS;
    for (int c = 0; c < gAiCircleReach[r] && c < gAiCircleCount; c++) {
        int cx = (x + gAiCircle[c][0]) & gMapMaskX, cy = (y + gAiCircle[c][1]) & gMapMaskY;
        // Cells the side does not currently see are skipped, so a weapon range beyond sight helps
        // only where something else of the side is looking.
        if (SightCount(cx, cy, s) == 0) continue;
        const MapCell& cell = gMapCells[MapIndex(cx, cy)];
        int kind = cell.occupantKind & 0xF0;
        if ((kind == 0x40 || kind == 0x80) && (kind & mask) && Hostile(s, cell.occupantKind & 0x0F))
            AiAddTarget(cell.occupantKind, cell.occupant);
        if (!(mask & 0x20)) continue;
        uint16_t id = cell.unitHead;
        // The guard bounds the walk should the links form a loop.
        for (int guard = 0; id && guard < SIDE_SLOTS; guard++) {
            int us = ObjectIdSide(id), ul = ObjectIdSlot(id);
            if (us >= SIDES || !SlotOk(ul)) break;
            if (Hostile(s, us)) AiAddTarget(us | 0x20, ul);
            id = gUnits[us][ul].link;
        }
    }
}

void AiEnemiesInView(int s, int u, int mask) {
    if (!SideOk(s) || !LiveUnit(s, u)) return;
    int r = AiUnitSightRadius(s | 0x80, u), m = AiUnitMaxRange(s | 0x80, u);
    AiEnemiesInCircle(s, gUnits[s][u].cellX, gUnits[s][u].cellY, m > r ? m : r, mask);
}

static double TargetHp(int w, int slot, int* incoming) {
    int os = w & 0x0F;
    // Zero hit points with zero incoming fire count as doomed in FirstNotDoomed, so a bad
    // reference is never chosen.
    if (os >= SIDES || !SlotOk(slot)) { *incoming = 0; return 0; }
    if (w & 0x40) { *incoming = gBuildings[os][slot].aiIncomingFire; return gBuildings[os][slot].hitPoints; }
    *incoming = gUnits[os][slot].aiIncomingFire;
    return gUnits[os][slot].hitPoints;
}

// Drops the entries the unit cannot fight and the dead ones (the last moves into the hole),
// then sorts the rest by distance from the unit.
static void FilterAndSort(int s, int u) {
    int w = s | 0x80;
    bool ground = AiUnitHasGroundWeapon(w, u), air = AiUnitHasAirWeapon(w, u);
    // After a removal the index stays put, because the entry moved into the hole has not been
    // tested yet.
    for (int i = 0; i < gAiTargetCount;) {
        const AiTarget& t = gAiTargets[i];
        bool able = AirWord(t.word) ? air : ground;
        if (!able || !AiObjectAlive(t.word, t.slot)) gAiTargets[i] = gAiTargets[--gAiTargetCount];
        else i++;
    }
    AiSortTargets(w, u);
}

// Relies on the list already being in order of preference. With 12.9 hit points and 12 points
// incoming, 12 < 12 fails and the entry is passed over, which spreads fire to the next one.
static int FirstNotDoomed() {
    for (int i = 0; i < gAiTargetCount; i++) {
        int inc;
        double hp = TargetHp(gAiTargets[i].word, gAiTargets[i].slot, &inc);
        if (inc < int(hp)) return i;
    }
    return -1;
}

// A result of 0 tells AiObserveStep to try its next source of targets. The tower step must follow
// the distance sort, which would otherwise undo it.
int AiFightBest(int s, int u, int ret) {
    if (!SideOk(s) || !LiveUnit(s, u)) return 0;
    FilterAndSort(s, u);
    if (gAiTargetCount == 0) return 0;
    AiTargetsTowersFirst();
    int i = FirstNotDoomed();
    if (i < 0) return 0;
    if (ret) AiOrderAttackReturn(s | 0x80, u, gAiTargets[i].word, gAiTargets[i].slot);
    else     AiOrderAttack(s | 0x80, u, gAiTargets[i].word, gAiTargets[i].slot);
    return 1;
}

// Unlike AiFightBest it gives towers no preference, so the nearest target not yet doomed is taken.
int AiFireAtBest(int s, int u) {
    if (!SideOk(s) || !LiveUnit(s, u)) return 0;
    FilterAndSort(s, u);
    int i = FirstNotDoomed();
    if (i < 0) return 0;
    const AiTarget& t = gAiTargets[i];
    if (t.word & 0x40) UnitCmdSideTargetBuildingDirect(s, u, t.word & 0x0F, t.slot, 4);
    else               UnitCmdSideTargetDirect(s, u, t.word & 0x0F, t.slot, 4);
    return 1;
}

static bool UnderFire(int s, int u) {
    const AiPlayer& p = gAiPlayers[s];
    for (int i = 0; i < p.nAttackers && i < AI_ATTACKERS; i++) {
        const AiAttacker& a = p.attackers[i];
        // Counts hits on this unit alone, not on its group, and the attacker must carry a kind bit
        // and belong to an enemy side.
        if (!(a.victimWord & 0x40) && (a.victimWord & 0xA0) && a.victimSlot == u &&
            (a.attackerWord & 0xE0) && Hostile(s, a.attackerWord & 0x0F))
            return true;
    }
    return false;
}

void AiObserveStep(int s) {
    if (!SideOk(s)) return;
    AiPlayer& p = gAiPlayers[s];
    p.relation[s] = 1;
    for (int u = 1; u < SIDE_SLOTS; u++) {
        if (!LiveUnit(s, u)) continue;
        const Unit& m = gUnits[s][u];
        // Units with 0x8000 set keep their attack, except that one also marked 0x0001 and aimed at
        // a building is released when fired on. It is not given a new attack in the same step.
        if (m.aiFlags & 0x8000) {
            if ((m.aiFlags & 0x0001) && (m.targetOwner & 0x40) && UnderFire(s, u)) UnitCmdDefaultDirect(s, u);
            continue;
        }
        if (!AiUnitAvailable(s, u)) continue;
        // Sources are tried from the most pressing outwards: the unit's own attackers, then those
        // of its group, then enemies in view. A later one is used only if the earlier gave no
        // attack.
        gAiTargetCount = 0;
        AiAttackersOfUnit(s, u);
        if (AiFightBest(s, u, 1)) continue;
        gAiTargetCount = 0;
        AiAttackersOfGroup(s, GroupBits(s, u));
        if (AiFightBest(s, u, 1)) continue;
        gAiTargetCount = 0;
        AiEnemiesInView(s, u, 0xE0);
        AiFightBest(s, u, 1);
    }
    // Opportunity fire, after the attacks above have counted their incoming fire.
    for (int u = 1; u < SIDE_SLOTS; u++) {
        // A unit that follows another gets no side target from this pass.
        if (!LiveUnit(s, u) || SlotOk(gUnits[s][u].followSlot)) continue;
        gAiTargetCount = 0;
        AiAttackersOfUnit(s, u);
        AiAttackersOfGroup(s, GroupBits(s, u));
        // Buildings are left out of the view search here, yet one that is attacking can still
        // enter through the two attacker lists.
        AiEnemiesInView(s, u, 0xA0);
        AiFireAtBest(s, u);
    }
    gAiTargetCount = 0;
    p.nAttackers = 0;
}
