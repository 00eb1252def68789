// The ring interpreter: posture, turning, the charge, dying, walking along route legs and
// firing from the fire slot. Every action moves the soldier's next-action time forward.
#include "tactical/tac_rules.h"

#include <cmath>
#include <cstring>

#include "engine/clock.h"
#include "engine/sprites.h"
#include "platform/plat.h"
#include "world/map.h"
#include "world/pathstore.h"

int32_t gTacPathAsked;          // one path request per soldier update
int32_t gTacHovered;            // the soldier under the pointer (the view sets it)
int32_t gTacShiftHeld;
int32_t gTacCtrlHeld;

static TacSoldier& S(int32_t s) { return gTacSoldiers[s]; }
// The mask strips the mark that TacSoldierRemoveExited adds to the character byte, so the lookup
// stays valid for a soldier who has left.
static const TacCharacterDef& C(const TacSoldier& t) { return gTacCharacters[t.character & 0x7F]; }
static const TacGunDef& GunOf(const TacSoldier& t, int i) { return gTacGuns[C(t).gun[i & 1] & 31]; }

void TacOctantOffset(int32_t facing, int32_t* dx, int32_t* dy) {
    static const int8_t k[8][2] = {{0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}, {1, 1}};
    // Three facings share one octant, counted from +y towards -x. Facing 7 gives (7 - 1) / 3 = 2,
    // the step (-1, 0); the mask wraps values past 24.
    int o = ((facing - 1) / 3) & 7;
    *dx = k[o][0];
    *dy = k[o][1];
}

void TacSetAnimState(int32_t slot, int32_t state) { S(slot).anim = uint8_t(state); }

// The world's route search from a soldier's cell: its own cell counts as free for the search.
static void TacPathRequest(int x, int y, int gx, int gy) {
    uint8_t keep = TacCellPass(x, y);
    TacCellPass(x, y) = 2;
    PathRequest(x, y, gx, gy);
    // The old value goes back at once, because other soldiers read 0 as a blocked cell and must
    // not walk into this one.
    TacCellPass(x, y) = keep;
}

// Path slot 0 means no path, so a second call on the same soldier frees nothing.
static void PathRelease(TacSoldier& t) {
    if (t.pathSlot > 0 && t.pathSlot < PATH_SLOTS) gPathSlotUsed[0][t.pathSlot] = 0;
    t.pathSlot = 0;
    t.pathPos = 0;
}

// The release has to come first: TacNextCommand zeroes pathSlot, and after that the number needed
// to free the path is gone.
static void Consume(int32_t slot) {
    TacSoldier& t = S(slot);
    PathRelease(t);
    TacNextCommand(slot, &t.cmd[t.ring]);
}

// Turns by one facing, 15 degrees, per call and refuses while the soldier is between cells. The
// cone is taken off before the facing changes and put on after it, since the seen counts balance
// only if the same cone is removed that was added.
void TacSoldierTurn(int32_t slot, int32_t wanted) {
    TacSoldier& t = S(slot);
    if (t.step != 0) return;
    TacVisionRemove(slot);
    int d = wanted - t.facing;
    // These two lines pick the shorter way round by the sign of d. From 2 to 23, d is 21 and
    // becomes -9, so the facing goes down through 1 to 24. From 23 to 2, d is -21 and becomes 9,
    // so it goes up.
    if (d > 12) d = 12 - d;
    if (d < -11) d = -d - 12;
    if (d < 0) t.facing = uint8_t(t.facing == 1 ? 24 : t.facing - 1);
    else t.facing = uint8_t(t.facing == 24 ? 1 : t.facing + 1);
    TacVisionAdd(slot);
    t.nextAction += C(t).rotate;
}

// Clears the turn slot once the facing is reached, or when a fire order was handled in this
// update. TacSoldierUpdate recognises that case by the unchanged next-action time.
static void TurnStep(int32_t slot) {
    TacSoldier& t = S(slot);
    if (!(t.flags & TSF_FIRED) && t.facing != t.turn.p1) TacSoldierTurn(slot, t.turn.p1);
    else memset(&t.turn, 0, sizeof t.turn);
}

void TacCmdKneel(int32_t slot) {
    TacSoldier& t = S(slot);
    bool current = t.cmd[t.ring].code == TC_KNEEL;
    if (t.anim == TAS_KNEEL) return;
    if (t.anim == TAS_KNEEL_DOWN && t.step == 0) { if (current) Consume(slot); return; }
    t.step++;
    t.anim = TAS_KNEEL_DOWN;
    // Kneeling takes 16 steps, and the interpreter charges the character's kneel time for each
    // call.
    if (t.step >= 16) {
        t.step = 0;
        t.anim = TAS_KNEEL;
        if (current) Consume(slot);
    }
}

// Getting up runs under TAS_KNEEL with a rising step, which TacSoldierAnimate shows as the
// kneeling sequence played backwards. A soldier already on his feet goes straight to the last
// line.
void TacCmdStand(int32_t slot) {
    TacSoldier& t = S(slot);
    if (t.anim == TAS_KNEEL_DOWN || t.anim == TAS_KNEEL) {
        t.step++;
        t.anim = TAS_KNEEL;
        if (t.step < 16) return;
        t.step = 0;
        t.anim = TAS_STAND;
    }
    // TacCmdMove also calls this to get a kneeling soldier up. The test keeps the move in the
    // ring, to be carried out once he stands.
    if (t.cmd[t.ring].code == TC_STAND) Consume(slot);
}

static void CmdPlaceCharge(int32_t slot) {
    TacSoldier& t = S(slot);
    t.step++;
    t.anim = TAS_CHARGE;
    if (t.step > 63) {
        t.step = 0;
        t.anim = TAS_STAND;
        Consume(slot);
    } else if (t.step > 31) {
        if (t.step == 32) PlatTrace("tac_charge", 1);
        // Set again on each step from 32 to 63, so the countdown effectively starts from the last
        // of them. TacSoldierCommand refuses another charge until this time has passed.
        gTac.chargeDeadline = ClockSeconds() + gTac.detTimer;
        int f = t.facing, dx = 0, dy = 0;
        // Facings are grouped around the axis here, unlike in TacOctantOffset: 24, 1 and 2 all
        // mean straight +y, while TacOctantOffset puts 24 on the diagonal (1, 1).
        if (f == 1 || f == 2 || f == 24) dy = 1;
        else if (f <= 5) { dx = -1; dy = 1; }
        else if (f <= 8) dx = -1;
        else if (f <= 11) { dx = -1; dy = -1; }
        else if (f <= 14) dy = -1;
        else if (f <= 17) { dx = 1; dy = -1; }
        else if (f <= 20) dx = 1;
        else { dx = 1; dy = 1; }
        gTac.chargeX = t.x + dx;
        gTac.chargeY = t.y + dy;
        if (t.step == 32) PlatTrace("tac_charge_cell", gTac.chargeX * 256 + gTac.chargeY);
    }
    t.nextAction += C(t).mine;
}

void TacSoldierRemove(int32_t slot) {
    TacSoldier& t = S(slot);
    // Has to run while the character byte is still set, because the vision code skips an empty
    // slot and the seen counts would stay raised.
    TacVisionRemove(slot);
    t.flags = 0;
    for (int x = t.x; x <= t.x + 2; x++)
        for (int y = t.y - 1; y <= t.y + 1; y++) {
            if (x < 0 || y < 0 || x >= TAC_MAP_DIM || y >= TAC_MAP_DIM) continue;
            // The comparison protects neighbours: a cell is cleared only if it still names this
            // soldier.
            if (TacCellOccupant(x, y) == slot) TacCellOccupant(x, y) = 0;
        }
    if (TacCellOccupant(t.x, t.y) == slot) TacCellOccupant(t.x, t.y) = 0;
    PathRelease(t);
    t.character = 0;
    TacCellPass(t.x, t.y) = 2;
    TacPanelChanged();
}

void TacSoldierRemoveExited(int32_t slot) {
    TacSoldier& t = S(slot);
    t.flags = 0;
    PathRelease(t);
    // The byte stays nonzero, so TacSpawnSoldier does not reuse the slot, while the mark makes the
    // interpreter and the order loop pass over it.
    t.character = uint8_t(t.character | TAC_EXIT_MARK);
    TacPanelChanged();
    TacCellOccupant(t.x, t.y) = 0;
    TacCellPass(t.x, t.y) = 2;
    // The cone is taken off with the soldier's own values: the character byte no longer counts.
    uint8_t c = t.character;
    t.character = uint8_t(c & 0x7F);
    TacVisionRemove(slot);
    t.character = c;
    int out = 0;
    for (int s = 1; s < TAC_SOLDIERS; s++) out += gTacSoldiers[s].character >= TAC_EXIT_MARK;
    PlatTrace("tac_exited", out);
}

static int SoldierDying(int32_t slot) {
    TacSoldier& t = S(slot);
    t.step++;
    // The death sequence ends within the first 32 steps and its last frame is then held, so the
    // body lies there until step 106 removes it. The 1 tells the interpreter that the slot is now
    // empty.
    if (t.step > 105) { TacSoldierRemove(slot); return 1; }
    t.nextAction += C(t).death;
    return 0;
}

static void FlushToMarker(TacSoldier& t, int32_t slot) {
    // Waits for the soldier to reach a cell, since dropping a move halfway would lose the route
    // leg he is walking. With MOVE, WAIT, FLUSH, MOVE in the ring, the first three go and the last
    // move remains.
    if (!(t.flags & TSF_FLUSH) || t.step != 0) return;
    t.flags &= uint8_t(~TSF_FLUSH);
    for (int i = 0; i < TAC_RING && t.cmd[t.ring].code != 0; i++) {
        bool marker = t.cmd[t.ring].code == TC_FLUSH;
        Consume(slot);
        if (marker) break;
    }
}

static void CmdRepeat(int32_t slot) {
    TacSoldier& t = S(slot);
    TacCommand cur = t.cmd[t.ring];
    int n = cur.p1 < 0 ? 0 : cur.p1 > 127 ? 127 : cur.p1;
    // Starts at 0, so the repeat itself is appended before the entries behind it. REPEAT, A, B
    // with p1 of 2 becomes A, B, REPEAT, A, B after the Consume below, and the patrol goes on.
    for (int i = 0; i <= n; i++) {
        TacCommand e = t.cmd[(t.ring + i) % TAC_RING];
        if (e.code == 0) break;
        TacSoldierCommand(slot, e.code, e.source, e.p1, e.p2, e.p3, e.p4);
    }
    Consume(slot);
    // Consume costs no time, so without this a repeat with nothing behind it would requeue itself
    // until the guard in TacSoldierUpdate ran out.
    t.nextAction += C(t).speed;
}

// ---- Walking ----

static void DirStep(int code, int* dx, int* dy) {
    TacOctantOffset(code, dx, dy);
}

void TacSoldierStep(int32_t slot, int32_t x, int32_t y, int32_t dx, int32_t dy) {
    TacSoldier& t = S(slot);
    int tx = (x + dx) & 0x7F, ty = (y + dy) & 0x7F;
    // The target cell is reserved at the start of the step, so nobody else plans to enter it. The
    // cell being left opens already, but its occupant stays until arrival, and TacCmdMove tests
    // both.
    if (t.step == 0) {
        TacCellPass(x, y) = 2;
        TacCellPass(tx, ty) = 0;
    }
    t.step++;
    if (t.step < 32) return;
    // The cone must come off at the old cell, before x and y change, and goes back on at the new
    // one.
    TacVisionRemove(slot);
    // One cell of the current route leg is used up; when its count reaches 0 the next leg begins.
    // A leg of code 7 and count 2 thus carries the soldier two cells towards -x.
    PathEntry* e = t.pathSlot > 0 ? &gPathStore[0][t.pathSlot].entries[t.pathPos] : nullptr;
    if (e && e->count > 0) {
        e->count--;
        if (e->count == 0 && t.pathPos < PATH_ENTRIES - 1) t.pathPos++;
    }
    if (TacCellOccupant(x, y) == slot) TacCellOccupant(x, y) = 0;
    TacCellOccupant(tx, ty) = uint16_t(slot);
    t.x = uint8_t(tx);
    t.y = uint8_t(ty);
    t.step = 0;
    // Swapping the two states on each cell makes successive cells show the first and the second
    // half of the walking sequence.
    if (t.anim == TAS_STAND) t.anim = TAS_WALK;
    else if (t.anim == TAS_WALK) t.anim = TAS_STAND;
    TacVisionAdd(slot);
}

// Sets up the waiting in TacCmdMove: 16 calls pass, then each of 12 retries looks at the way ahead
// and is followed by 16 more calls. Each call costs one step time.
static void Blocked(TacSoldier& t, bool fromRequest) {
    t.waitCount = 16;
    t.retryCount = 12;
    if (fromRequest) t.replanCount = 3;
}

void TacCmdMove(int32_t slot, TacCommand* e, double step) {
    TacSoldier& t = S(slot);
    const TacCharacterDef& c = C(t);
    if (t.anim == TAS_KNEEL_DOWN || t.anim == TAS_KNEEL) { TacCmdStand(slot); t.nextAction += c.kneel; return; }
    const TacCommand& next = t.cmd[(t.ring + 1) % TAC_RING];
    // A blocked soldier with another order queued gives up this move at once and goes on to the
    // next.
    if ((t.waitCount > 0 || t.retryCount > 0) && next.code != 0 && t.step == 0) { Consume(slot); return; }
    // Charged before the waiting and retry branches return, so they take time as well and the
    // update loop does not rush through them.
    t.nextAction += step;
    if (t.waitCount > 0) { t.waitCount--; return; }
    if (t.retryCount > 0) {
        t.waitCount = 16;
        t.retryCount--;
        if (t.pathSlot > 0) {
            const PathEntry& r = gPathStore[0][t.pathSlot].entries[t.pathPos];
            int dx, dy;
            DirStep(r.code, &dx, &dy);
            // If the next cell has opened, the counters drop to zero and the following call walks
            // on.
            if (t.step > 0 || TacCellPass(t.x + dx, t.y + dy) != 0) t.waitCount = t.retryCount = t.replanCount = 0;
        }
        return;
    }
    bool fromReplan = false;
    if (t.replanCount > 0) {
        if (--t.replanCount == 0) { Consume(slot); return; }
        PathRelease(t);
        fromReplan = true;
    }
    if (t.pathSlot == 0) {
        // Another soldier or an earlier pass has used up the search; this one tries again a step
        // time later.
        if (gTacPathAsked) return;
        gTacPathAsked = 1;
        // Preset to a failing value, so a request that yields no path is not mistaken for an older
        // result.
        gPathRequest.slot = -1;
        TacPathRequest(t.x, t.y, e->p1, e->p2);
        int ps = gPathRequest.slot;
        if (ps <= 0 || ps >= PATH_SLOTS || (gPathRequest.resultX == t.x && gPathRequest.resultY == t.y)) {
            Blocked(t, !fromReplan);
            if (fromReplan) t.waitCount = 16, t.retryCount = 12;
            return;
        }
        gPathSlotUsed[0][ps] = 1;
        t.pathSlot = int16_t(ps);
        t.pathPos = 0;
        // The route may end short of the ordered cell, so its real end is kept beside the order.
        // The arrival test below compares the two, and TacOrderSelected uses it to spot a repeated
        // order.
        e->p3 = gPathRequest.resultX;
        e->p4 = gPathRequest.resultY;
        if (fromReplan) return;
    }
    const PathEntry& r = gPathStore[0][t.pathSlot].entries[t.pathPos];
    if (r.count == 0) {
        if (e->p3 == e->p1 && e->p4 == e->p2) {
            static int sArrived;   // the player's soldiers at their ordered cells, for the trace
            if (t.side == 0) PlatTrace("tac_arrived", ++sArrived);
            Consume(slot);
        } else {
            // The route is used up but the ordered cell is not reached, so the next call searches
            // again from here.
            PathRelease(t);
        }
        return;
    }
    int dx, dy;
    DirStep(r.code, &dx, &dy);
    if (t.step == 0) {
        int nx = (t.x + dx) & 0x7F, ny = (t.y + dy) & 0x7F;
        // The soldier does not enter a door cell but triggers the door and looks again one step
        // time from now. Counting from the clock discards time owed, so he does not hammer at the
        // door.
        if (uint8_t door = TacCellByte(nx, ny, TCB_DOOR)) {
            TacDoorTrigger(door);
            t.nextAction = ClockSeconds() + step;
        } else if (TacCellPass(nx, ny) == 0 || TacCellOccupant(nx, ny) != 0) {
            Blocked(t, true);
        } else if (t.facing == r.code) {
            TacSoldierStep(slot, t.x, t.y, dx, dy);
        } else if (!(t.flags & TSF_FIRED)) {
            TacSoldierTurn(slot, r.code);
        }
    } else {
        // Between cells nothing is tested again, because the target was reserved when the step
        // began.
        TacSoldierStep(slot, t.x, t.y, dx, dy);
    }
}

// ---- Fire ----

void TacMuzzlePoint(int32_t slot, int32_t* x, int32_t* y, int32_t g) {
    const TacSoldier& t = S(slot);
    // With g of 0 this is the gun in hand, with 1 the other one. TacBulletSpread and
    // TacSoldierFire choose the same way, so the same g must go to all three.
    int i = (t.gunNow ^ g) & 1;
    int f = t.frame > 0 && t.frame < SPRITE_CAPACITY ? t.frame : 0;
    // The gun's point is measured from the sprite's point 0 and added to the centre of a 32 by 24
    // pixel cell. Cell (10, 5) has its centre at (336, 132).
    const SpritePoint* p = gSpritePoints[f];
    *x = t.x * 32 + p[1 + i].x - p[0].x + 16;
    *y = t.y * 24 + p[1 + i].y + C(t).heightGun[i] - p[0].y + 12;
}

void TacBulletSpread(int32_t slot, int32_t x0, int32_t y0, int32_t tx, int32_t ty, int32_t* dx, int32_t* dy, int32_t g) {
    const TacSoldier& t = S(slot);
    int i = (t.gunNow ^ g) & 1;
    const TacGunDef& gun = GunOf(t, i);
    int p = (t.anim == TAS_KNEEL_DOWN || t.anim == TAS_KNEEL) ? gun.preciseKneel : gun.precise;
    // A random error from -p upwards, so a larger p means a wider spread. With p of 10, a draw of
    // 0 gives -10, 8192 gives -5 and 16384 gives 0.
    int m = int(std::floor(double(p) * TacRand() / 16384.0)) - p;
    int len = int(std::sqrt(double(tx - x0) * (tx - x0) + double(ty - y0) * (ty - y0)));
    int ox, oy;
    // Two octants further is a right angle, so the error moves the aim sideways: facing 1 looks
    // along +y and yields (-1, 0). It grows with distance: an error of -5 at 640 pixels becomes -5
    // * 640 / 320 = -10, times the offset.
    TacOctantOffset(((((t.facing - 1) / 3 + 2) & 7) * 3) + 1, &ox, &oy);
    *dx = m * len / 320 * ox;
    *dy = m * len / 426 * oy;
}

void TacSoldierFire(int32_t slot, int32_t g) {
    TacSoldier& t = S(slot);
    const TacCharacterDef& c = C(t);
    int d = TacDirectionTo(t.x * 32 + 16, t.y * 24 + 12, t.fire.p3, t.fire.p4);
    // The fire order stays in its slot while the soldier turns towards the target, one facing per
    // call, so the shot comes in a later pass.
    if (t.facing != d) { if (t.step == 0) TacSoldierTurn(slot, d); return; }
    int i = (t.gunNow ^ g) & 1;
    const TacGunDef& gun = GunOf(t, i);
    double now = ClockSeconds();
    // A shot ordered too soon after the last one is dropped, not stored.
    if (now - t.lastShot < gun.speedFire) { memset(&t.fire, 0, sizeof t.fire); return; }
    t.lastShot = now;
    if (t.shots[i] == 0) {
        // An empty gun hands over to the other if that has rounds; with both empty the order is
        // dropped.
        if (t.shots[i ^ 1] > 0) { t.gunNow = uint8_t(t.gunNow ^ 1); TacPanelSoldierChanged(slot, TPU_ENTRY); }
        else memset(&t.fire, 0, sizeof t.fire);
        return;
    }
    if (--t.shots[i] == 0 && t.mags[i] > 0) {
        t.mags[i]--;
        t.shots[i] = gun.bullets;
        // Moving lastShot into the future makes the rate test above cover the reload: with
        // speedFire 0.2 and reload 2, the next shot is possible after 2.2 seconds.
        t.lastShot += gun.reload;
    }
    TacPanelSoldierChanged(slot, TPU_AMMO);
    int sx, sy;
    TacMuzzlePoint(slot, &sx, &sy, g);
    int h = (t.anim == TAS_KNEEL_DOWN || t.anim == TAS_KNEEL) ? c.kneelGun[i] : c.heightGun[i];
    // TacSideReact takes the standing gun height off the y it orders, and adding it here brings a
    // standing soldier's aim back to the middle of the target cell.
    int ax = t.fire.p3, ay = t.fire.p4 + h;
    int hv = gTacHovered;
    // A soldier of the other side under the pointer replaces the ordered point with the centre of
    // his cell.
    if (hv >= 1 && hv < TAC_SOLDIERS && hv != slot && gTacSoldiers[hv].character && gTacSoldiers[hv].side != t.side) {
        ax = gTacSoldiers[hv].x * 32 + 16;
        ay = gTacSoldiers[hv].y * 24 + 12;
    }
    int dx, dy;
    TacBulletSpread(slot, sx, sy, ax, ay, &dx, &dy, g);
    TacSpawnBullet(c.gun[i] & 31, c.who, sx, sy, ax + dx, ay + dy, h);
    memset(&t.fire, 0, sizeof t.fire);
    t.nextAction = now;
}

// ---- The interpreter ----

void TacSoldierUpdate(int32_t slot) {
    TacSoldier& t = S(slot);
    const TacCharacterDef& c = C(t);
    // Runs as many actions as the elapsed time has room for: with 0.01 second steps and 0.05
    // seconds since the last frame, about five. The guard bounds the loop if actions cost no time.
    for (int guard = 0; guard < 4096 && t.character && t.character < TAC_EXIT_MARK && ClockSeconds() > t.nextAction; guard++) {
        double now = ClockSeconds();
        FlushToMarker(t, slot);
        if (t.anim == TAS_DYING) {
            if (SoldierDying(slot)) return;
            continue;
        }
        // Fire and turn are handled ahead of the hold and wait tests, so a holding or waiting
        // soldier can still shoot and turn.
        if (t.fire.code == TC_FIRE) { TacSoldierFire(slot, t.fire.p1); t.flags |= TSF_FIRED; }
        TacCommand& e = t.cmd[t.ring];
        // The facing moves from the ring to the turn slot. It has to be copied before Consume,
        // which clears the entry that e refers to.
        if (e.code == TC_DIRECT) {
            if (e.p1 > 0) t.turn = TacCommand{0, TC_TURN, e.p1, 0, 0, 0};
            Consume(slot);
        }
        if (t.turn.code == TC_TURN && t.step == 0) {
            double before = t.nextAction;
            TurnStep(slot);
            // The turn was finished without costing time, so the loop goes on to the ring in this
            // same update.
            if (t.nextAction == before && t.turn.code == 0) continue;
            if (t.nextAction == before) t.nextAction = now;
            continue;
        }
        // Moving the time up to now keeps a holding soldier from saving up time that he would
        // spend in a burst when released.
        if (t.flags & TSF_HOLDING) { t.nextAction = now; break; }
        // The request becomes a hold only between cells, so a soldier on the move finishes his
        // step first.
        if ((t.flags & TSF_HOLD_REQ) && t.step == 0) {
            t.flags = uint8_t((t.flags & ~TSF_HOLD_REQ) | TSF_HOLDING);
            t.nextAction = now;
            break;
        }
        if (t.waitUntil > 0 && now < t.waitUntil) { t.nextAction = now; break; }
        TacCommand& cur = t.cmd[t.ring];
        switch (cur.code) {
        case TC_EMPTY:
            if (t.side == 0) t.flags &= uint8_t(~TSF_RUNNING);
            t.nextAction = now;
            break;
        case TC_MOVE:
            t.waitUntil = 0;
            // Running divides the time per step. Speed 0.03 with run 2 gives 0.015 seconds, and 32
            // steps make 0.48 seconds a cell instead of 0.96.
            TacCmdMove(slot, &cur, (t.flags & TSF_RUNNING) ? c.speed / c.run : c.speed);
            break;
        case TC_KNEEL: TacCmdKneel(slot); t.nextAction += c.kneel; break;
        case TC_STAND: TacCmdStand(slot); t.nextAction += c.kneel; break;
        // The entry is gone at once; waitUntil alone holds back the ring entries that follow.
        case TC_WAIT: t.waitUntil = now + cur.p1; Consume(slot); break;
        case TC_CHARGE: CmdPlaceCharge(slot); break;
        case TC_TELE: TacCmdTeleport(slot, &cur); break;
        case TC_DEFENSE: t.defence = uint8_t(cur.p1 >= 0 && cur.p1 <= 4 ? cur.p1 : 0); Consume(slot); break;
        case TC_WALK: t.flags &= uint8_t(~TSF_RUNNING); if (t.step == 0) Consume(slot); else t.nextAction = now; break;
        case TC_RUN: t.flags |= TSF_RUNNING; if (t.step == 0) Consume(slot); else t.nextAction = now; break;
        case TC_REPEAT: CmdRepeat(slot); break;
        case TC_FLUSH: Consume(slot); break;
        default: Consume(slot); break;
        }
        // An idle soldier has just had his time set to now and leaves here. A finished order that
        // cost no time leaves it in the past, so the next entry starts in the same update.
        if (cur.code == TC_EMPTY && t.nextAction >= now) break;
    }
    t.flags &= uint8_t(~TSF_FIRED);
}

void TacOrderSelected(int32_t code, int32_t p1, int32_t p2, int32_t p3, int32_t p4) {
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        TacSoldier& t = S(s);
        if (!t.character || t.character >= TAC_EXIT_MARK || !(t.flags & TSF_SELECTED)) continue;
        int a = p1, b = p2;
        if (code == TC_DIRECT) a = t.holdFacing;
        const TacCommand& cur = t.cmd[t.ring];
        bool holding = t.flags & (TSF_HOLD_REQ | TSF_HOLDING);
        // Ordering a move to the cell where the current route already ends makes the soldier run
        // there, without a new search.
        if (code == TC_MOVE && cur.code == TC_MOVE && cur.p3 == a && cur.p4 == b) { t.flags |= TSF_RUNNING; continue; }
        // A new order replaces the old ones, except for a holding soldier, whose orders add up to
        // a plan. Fire and turn have slots of their own and leave the ring alone.
        if (code != TC_FIRE && code != TC_TURN && !holding) TacSoldierCommand(s, TC_FLUSH, 0, 0, 0, 0, 0);
        if (code == TC_HOLD) {
            t.holdX = t.x; t.holdY = t.y;
            memset(t.cmd, 0, sizeof t.cmd);
            t.ring = 0;
            memset(&t.fire, 0, sizeof t.fire);
            memset(&t.turn, 0, sizeof t.turn);
            t.flags |= TSF_HOLD_REQ;
            continue;
        }
        if (holding && code == TC_MOVE) {
            gPathRequest.slot = -1;
            // The search starts where the previous planned leg ended, not where the soldier
            // stands: after a leg to (14, 10), an order to (14, 20) is planned from (14, 10).
            TacPathRequest(t.holdX, t.holdY, a, b);
            int ps = gPathRequest.slot;
            if (ps > 0 && ps < PATH_SLOTS) {
                int ex = t.holdX, ey = t.holdY;
                TacMarkPath(t.holdX, t.holdY, ps, &ex, &ey);
                t.holdX = uint8_t(ex); t.holdY = uint8_t(ey);
                a = ex; b = ey;
                // The path served only to mark the plan. When the soldier gets to the move he
                // searches for his own.
                gPathSlotUsed[0][ps] = 0;
            }
        }
        TacSoldierCommand(s, code, holding ? 1 : 0, a, b, p3, p4);
    }
}

// The frame the soldier shows: its sequence by state, facing and step.
void TacSoldierAnimate(int32_t slot) {
    TacSoldier& t = S(slot);
    const TacCharacterDef& c = C(t);
    // Facings 24, 1 and 2 share the first direction, 3 to 5 the second. Frames lie direction by
    // direction: with first 100, 8 frames, facing 7 and k of 3, the result is 100 + 8 * 2 + 3 =
    // 119.
    int dir = (t.facing % 24) / 3;
    auto frame = [&](int seq, int k) {
        int n = c.seq[seq].frames ? c.seq[seq].frames : 1;
        if (k < 0) k = 0;
        if (k >= n) k = n - 1;
        t.frame = int16_t(c.seq[seq].first + n * dir + k);
    };
    auto count = [&](int seq) { return c.seq[seq].frames ? int(c.seq[seq].frames) : 1; };
    double now = ClockSeconds();
    bool busy = t.cmd[t.ring].code != 0 || t.fire.code != 0 || (gTacShiftHeld && (t.flags & TSF_SELECTED));
    if (busy) { t.idleClock = t.idleStart = now; t.idleStep = 0; }
    auto pingpong = [&](int seq) {
        // The idle step runs from 0 to 31, forwards through the sequence and back. With 4 frames q
        // is 4, so step 5 shows frame 1 and step 20 shows 3 - 1 = 2.
        int n = count(seq), q = 16 / n ? 16 / n : 1;
        return t.idleStep < 16 ? t.idleStep / q : n - 1 - (t.idleStep - 16) / q;
    };
    switch (t.anim) {
    case TAS_STAND:
    case TAS_WALK:
        if (busy) {
            // A cell takes 32 steps but the sequence is spread over 64. With 8 frames one cell
            // shows 0 to 3 and the next, in the other state, 4 to 7.
            int n = count(2), q = 64 / n ? 64 / n : 1;
            frame(2, (t.anim == TAS_WALK ? n / 2 : 0) + t.step / q);
        } else if (now < t.idleStart + t.idleInterval) {
            double lim = (t.anim == TAS_STAND ? 0.25 : 1.0) * TacRand() / 32768.0;
            if (now - t.idleClock > lim) { t.idleClock = now; t.idleStep = uint8_t((t.idleStep + 1) & 31); }
            frame(0, pingpong(0));
        } else {
            // After the idle interval sequence 1 plays through to step 31, then idleStart is reset
            // and the wait begins again.
            if (now - t.idleClock > 0.05) { t.idleClock = now; t.idleStep++; }
            if (t.idleStep > 31) { t.idleStep = 0; t.idleStart = now; frame(0, 0); }
            else frame(1, pingpong(1));
        }
        break;
    case TAS_KNEEL_DOWN: { int n = count(3), q = 16 / n ? 16 / n : 1; frame(3, t.step / q); break; }
    case TAS_KNEEL: { int n = count(3), q = 16 / n ? 16 / n : 1; frame(3, n - 1 - t.step / q); break; }
    case TAS_CHARGE: {
        int n = count(5), q = 32 / n ? 32 / n : 1;
        frame(5, t.step < 32 ? t.step / q : n - 1 - (t.step - 32) / q);
        break;
    }
    case TAS_DYING: { int n = count(4), q = 32 / n ? 32 / n : 1; frame(4, t.step < 32 ? t.step / q : n - 1); break; }
    default: frame(0, 0); break;
    }
}

void TacStepTarget(int32_t slot, int32_t* x, int32_t* y) {
    const TacSoldier& t = S(slot);
    *x = *y = -1;
    if (t.step == 0 || t.pathSlot <= 0 || t.pathSlot >= PATH_SLOTS) return;
    int dx, dy;
    // The leg still describes the step in progress, since TacSoldierStep counts it down only on
    // arrival. Outside a step the result stays -1, -1.
    DirStep(gPathStore[0][t.pathSlot].entries[t.pathPos].code, &dx, &dy);
    *x = (t.x + dx) & 0x7F;
    *y = (t.y + dy) & 0x7F;
}
