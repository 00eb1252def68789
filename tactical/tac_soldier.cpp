// Soldiers: placing them and their 128-entry command rings. Each soldier acts only when its
// next-action time has passed, so the ring runs at the character's pace on any frame rate.
#include "tactical/tac_rules.h"

#include <cstring>

#include "engine/clock.h"

TacSoldier gTacSoldiers[TAC_SOLDIERS];
uint8_t    gTacBulletInUse[TAC_BULLETS];
int32_t    gTacViewX, gTacViewY;

// Slot 0 holds no soldier. It stands for "none", both in the return value of TacSpawnSoldier and
// in the occupant field of a cell.
static bool SlotOk(int32_t s) { return s >= 1 && s < TAC_SOLDIERS && gTacSoldiers[s].character; }

int TacSpawnSoldier(int32_t character, int32_t x, int32_t y, int32_t facing, int32_t defence, int32_t percent) {
    if (character < 1 || character >= TAC_CHARACTERS || gTacCharacters[character].number == 0) return 0;
    if (x < 0 || x >= TAC_MAP_DIM || y < 0 || y >= TAC_MAP_DIM || TacCellPass(x, y) == 0) return 0;
    if (percent < 1 || percent > 100) return 0;
    int slot = 0;
    for (int s = 1; s < TAC_SOLDIERS && !slot; s++)
        if (gTacSoldiers[s].character == 0) slot = s;
    if (!slot) return 0;
    const TacCharacterDef& c = gTacCharacters[character];
    double now = ClockSeconds();
    TacSoldier& t = gTacSoldiers[slot];
    memset(&t, 0, sizeof t);
    t.character = uint8_t(character);
    t.side = c.who;
    t.x = uint8_t(x);
    t.y = uint8_t(y);
    t.angleSee = c.angleSee;
    t.distanceSee = c.distanceSee;
    t.facing = uint8_t(facing >= 1 && facing <= 24 ? facing : 1);
    t.defence = uint8_t(defence >= 0 && defence <= 4 ? defence : 0);
    t.nextAction = t.idleSince = now;
    // Whole-number share of the full energy with a floor of 1, so a low percentage still gives a
    // living soldier: 10 percent of 5 is 0 and becomes 1.
    int e = percent * c.energy / 100;
    t.energy = int16_t(e < 1 ? 1 : e);
    t.idleClock = t.idleStart = now;
    t.idleInterval = 10.0 + TacRand() / 6553;
    for (int g = 0; g < 2; g++) {
        const TacGunDef& gun = gTacGuns[c.gun[g] & 31];
        t.shots[g] = gun.bullets;
        // One magazine is already in the gun, so 4 magazines leave 3 spares. The test for zero
        // keeps a gun without magazines from wrapping round to 255.
        t.mags[g] = uint8_t(gun.magazines ? gun.magazines - 1 : 0);
    }
    t.anim = TAS_STAND;
    t.squad = 255;
    TacCellOccupant(x, y) = uint16_t(slot);
    TacCellPass(x, y) = 0;
    // Must follow the assignments above: the cone is cast from the position, facing and sight
    // values, and a slot without a character is skipped.
    TacVisionAdd(slot);
    return slot;
}

// Zeroing pathSlot does not free the path. A caller whose soldier holds one releases it first, as
// Consume does, or the path slot stays marked as used.
void TacNextCommand(int32_t slot, TacCommand* entry) {
    if (!SlotOk(slot)) return;
    TacSoldier& t = gTacSoldiers[slot];
    t.pathSlot = 0;
    t.pathPos = 0;
    if (entry) { entry->code = 0; entry->p1 = entry->p2 = entry->p3 = entry->p4 = 0; }
    t.ring = uint8_t((t.ring + 1) % TAC_RING);
    if (t.cmd[t.ring].code == 0) t.idleSince = ClockSeconds();
    t.waitCount = t.retryCount = t.replanCount = 0;
}

static void CmdWalk(TacSoldier& t) { t.flags &= uint8_t(~TSF_RUNNING); }
static void CmdRun(TacSoldier& t) { t.flags |= TSF_RUNNING; }

int TacSoldierCommand(int32_t slot, int32_t code, int32_t source, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
    if (!SlotOk(slot)) return 0;
    TacSoldier& t = gTacSoldiers[slot];
    TacCommand& cur = t.cmd[t.ring];
    if (code == TC_CHARGE && gTac.chargeDeadline > ClockSeconds()) return 0;
    // A source 1 command gives way to a source 0 command in progress, unless that one is blocked
    // and waiting. The test precedes the switch, so it guards the fire and turn slots too.
    if (source == 1 && cur.source == 0 && cur.code != 0 && t.waitCount == 0) return 0;
    switch (code) {
    case TC_RESUME: {
        t.flags &= uint8_t(~(TSF_HOLD_REQ | TSF_HOLDING));
        // Counts the entries queued behind the repeat, up to the first empty one or a TC_DIRECT
        // with p1 of 0, so CmdRepeat knows how many to copy.
        if (cur.code == TC_REPEAT) {
            int n = 0;
            for (int i = 1; i < TAC_RING; i++) {
                const TacCommand& e = t.cmd[(t.ring + i) % TAC_RING];
                if (e.code == 0 || (e.code == TC_DIRECT && e.p1 == 0)) break;
                n++;
            }
            if (n > 0) cur.p1 = int16_t(n);
        }
        return 1;
    }
    case TC_HOLD:
        t.flags |= TSF_HOLD_REQ;
        t.holdX = t.x;
        t.holdY = t.y;
        for (int i = 1; i < TAC_RING; i++) memset(&t.cmd[(t.ring + i) % TAC_RING], 0, sizeof(TacCommand));
        memset(&t.turn, 0, sizeof t.turn);
        memset(&t.fire, 0, sizeof t.fire);
        return 1;
    // Besides raising the flag, the flush is queued as a marker. FlushToMarker drops entries up to
    // and including it, so orders added afterwards survive.
    case TC_FLUSH:
        if (cur.code == 0) return 1;
        t.flags |= TSF_FLUSH;
        break;
    case TC_FIRE:
        t.fire = TacCommand{uint8_t(source), TC_FIRE, int16_t(p1), int16_t(p2), int16_t(p3), int16_t(p4)};
        return 1;
    case TC_TURN:
        // A source 1 turn does not replace a pending source 0 turn. Ignored turns still return 1,
        // so the result does not tell whether the soldier will turn.
        if ((source == 1 && t.turn.code == TC_TURN && t.turn.source == 0) || p1 < 1 || p1 > 24) return 1;
        t.turn = TacCommand{uint8_t(source), TC_TURN, int16_t(p1), 0, 0, 0};
        return 1;
    case TC_WALK_NOW: CmdWalk(t); return 1;
    case TC_RUN_NOW:  CmdRun(t); return 1;
    default: break;
    }
    // The search starts at the current entry, so a command given to an idle soldier becomes
    // current at once. With the ring full the command is refused with 0.
    for (int i = 0; i < TAC_RING; i++) {
        TacCommand& e = t.cmd[(t.ring + i) % TAC_RING];
        if (e.code == 0) {
            e = TacCommand{uint8_t(source), int16_t(code), int16_t(p1), int16_t(p2), int16_t(p3), int16_t(p4)};
            return 1;
        }
    }
    return 0;
}
