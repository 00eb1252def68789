// What moves besides the soldiers: bullets and the explosions they leave, area damage, doors
// that open for walkers and close when the doorway is clear, teleport pads and the exit area.
#include "tactical/tac_rules.h"

#include <cmath>
#include <cstring>

#include "engine/clock.h"

// Runs the moving parts of a battle that are not soldiers, all of them paced by ClockSeconds. A
// shot takes a pool slot in TacSpawnBullet, and TacBulletsUpdate advances it until it meets a
// wall, an enemy, the map edge or its range limit; an explosion is a further entry in the same
// pool that stands still and plays its frames. Doors run a small state machine, and DoorWalk gives
// drawing and the occupancy test the same cells. Teleport pads and the exit area are polled, and
// MoveTo keeps the occupant, pass and vision data in step with a soldier's position.
TacBullet gTacBullets[TAC_BULLETS];

static bool Kneeling(const TacSoldier& t) { return t.anim == TAS_KNEEL_DOWN || t.anim == TAS_KNEEL; }

// Takes start and target in map pixels, 32 x 24 to a cell. Returns 0 once the bullet is live, and
// 1 for an undefined gun or a full pool, in which case nothing is changed.
int TacSpawnBullet(int32_t gun, int32_t side, int32_t x0, int32_t y0, int32_t tx, int32_t ty, int32_t height) {
    if (gun < 1 || gun >= TAC_GUNS || gTacGuns[gun].number == 0) return 1;
    int s = 0;
    // The search starts at 1 because s == 0 stands for "no free slot".
    for (int k = 1; k < TAC_BULLETS - 1 && !s; k++)
        if (!gTacBulletInUse[k]) s = k;
    if (!s) return 1;
    const TacGunDef& g = gTacGuns[gun];
    TacBullet& b = gTacBullets[s];
    memset(&b, 0, sizeof b);
    gTacBulletInUse[s] = 1;
    b.gun = uint8_t(gun);
    b.side = uint8_t(side);
    b.x = x0; b.y = y0;
    b.cellX = uint8_t((x0 / 32) & 0x7F);
    b.cellY = uint8_t((y0 / 24) & 0x7F);
    b.height = uint8_t(height < 0 ? 0 : height > 255 ? 255 : height);
    b.lastMove = ClockSeconds();
    b.targetX = tx; b.targetY = ty;
    double dx = tx - x0, dy = ty - y0, len = std::sqrt(dx * dx + dy * dy);
    // The step is a unit vector, so one tick moves the bullet one pixel: a target 30 right and 40
    // down gives 0.6 and 0.8. Equal start and target leave the step at zero, which is how
    // explosions stay in place.
    if (len > 0) { b.stepX = dx / len; b.stepY = dy / len; b.direction = uint8_t(TacDirectionTo(x0, y0, tx, ty)); }
    else b.direction = 1;
    // Directional guns store their frames in blocks, one per direction counted from 1: direction 3
    // with 8 frames starts at frame 16.
    b.frame = int16_t(g.direct == 1 ? (b.direction - 1) * g.frames : 0);
    int cx = gTacViewX + 10, cy = gTacViewY + 10;
    int dc = std::abs(x0 / 32 - cx), dr = std::abs(y0 / 24 - cy);
    // Pan is 128 in the middle and shifts by 6.4 per column: 5 columns to the right gives 160. At
    // 20 columns the sum is 256, hence the clamp.
    int pan = 128 + (x0 / 32 - cx) * 128 / 20;
    pan = pan < 0 ? 0 : pan > 255 ? 255 : pan;
    if (dc <= 10 && dr <= 10) TacGunSound(gun, 100, pan);
    else if (dc <= 20 && dr <= 20) TacGunSound(gun, 100 / ((dc > dr ? dc : dr) - 10), pan);
    return 0;
}

static void Kill(int32_t s) {
    TacSoldier& t = gTacSoldiers[s];
    // A walker holds two cells, the one it stands on and the one it is entering. Without this
    // release the second would stay blocked after its death.
    if ((t.anim == TAS_STAND || t.anim == TAS_WALK) && t.step > 0 && t.pathSlot > 0) {
        // The cell it was stepping into is free again; its own cell stays taken.

        int x, y;
        TacStepTarget(s, &x, &y);
        if (x >= 0) TacCellPass(x, y) = 2;
        TacCellPass(t.x, t.y) = 0;
    }
    t.energy = 0;
    t.step = 0;
    t.anim = TAS_DYING;
    TacPanelChanged();
}

static void Hit(int32_t s, const TacBullet& b) {
    TacSoldier& t = gTacSoldiers[s];
    const TacGunDef& g = gTacGuns[b.gun];
    // Strictly greater: a hit equal to the remaining energy kills, so a living soldier never drops
    // to zero here.
    if (t.energy > g.power) {
        t.energy = int16_t(t.energy - g.power);
        TacPanelSoldierChanged(s, TPU_HEALTH);
        // Turns the survivor by the bullet's direction, wrapped on a circle of 24: direction 5
        // gives -6, which becomes 18. Only soldiers with a non-zero defence react.
        int f = b.direction - 11;
        if (f < 1) f += 24;
        if (t.defence != 0 && t.facing != f) TacSoldierCommand(s, TC_TURN, 1, f, 0, 0, 0);
    } else {
        Kill(s);
    }
}

// Hits a square of 2w + 1 cells on a side at full power, with no fall-off and no check of side, so
// friends suffer too. Kneeling and dying soldiers are skipped. The mask wraps coordinates at the
// map edge, turning -1 into 127.
void TacExplosionDamage(int32_t x, int32_t y, int32_t w, int32_t power) {
    for (int i = x - w; i <= x + w; i++)
        for (int j = y - w; j <= y + w; j++) {
            int s = TacCellOccupant(i & 127, j & 127);
            if (s < 1 || s >= TAC_SOLDIERS) continue;
            TacSoldier& t = gTacSoldiers[s];
            if (!t.character || t.character >= TAC_EXIT_MARK || t.anim == TAS_DYING || Kneeling(t)) continue;
            if (t.energy > power) { t.energy = int16_t(t.energy - power); TacPanelSoldierChanged(s, TPU_HEALTH); }
            else Kill(s);
        }
}

// Gun records from 32 up are explosions; a lower or undefined number means no explosion. Passing
// the same point as start and target gives a zero step.
static void Explode(int rec, int side, int x, int y, int height) {
    if (rec >= 32 && rec < TAC_GUNS && gTacGuns[rec].number) TacSpawnBullet(rec, side, x, y, x, y, height);
}

static void Free(int s) { gTacBulletInUse[s] = 0; gTacBullets[s].gun = 0; }

void TacBulletsUpdate(int32_t s) {
    TacBullet& b = gTacBullets[s];
    if (!gTacBulletInUse[s] || b.gun == 0) { Free(s); return; }
    const TacGunDef& g = gTacGuns[b.gun];
    if (g.speed <= 0) { Free(s); return; }
    double now = ClockSeconds();
    // Catches up on the time since the last call, one step per g.speed seconds. lastMove advances
    // by the step and not to now, so the remainder carries over and flight speed does not depend
    // on the frame rate. The guard bounds the work after a long stall.
    for (int guard = 0; guard < 100000 && now > b.lastMove + g.speed; guard++) {
        b.lastMove += g.speed;
        // An explosion neither moves nor hits anything here; it shows each frame once and then
        // gives up its slot.
        if (b.gun >= 32) {
            if (++b.counter >= g.frames) { Free(s); return; }
            b.frame = b.counter;
            continue;
        }
        int nx = int(b.x + b.stepX), ny = int(b.y + b.stepY);
        if (nx < 0 || ny < 0 || nx / 32 >= 128 || ny / 24 >= 128) { Free(s); return; }
        int ncx = nx / 32, ncy = ny / 24;
        // The wall bit is tested on the two cells reached by moving along one axis at a time, so a
        // diagonal step also notices walls beside it. The cell ahead must be blocked and empty as
        // well, since a soldier also blocks his cell and must be handled as a target below.
        bool wall = (TacCellTile(ncx, b.cellY) & 0x2000) || (TacCellTile(b.cellX, ncy) & 0x2000);
        if (wall && TacCellPass(ncx, ncy) == 0 && TacCellOccupant(ncx, ncy) == 0) {
            // Everything needed later is copied before Free, which clears the gun number and lets
            // Explode reuse this very slot. The position is the last one in front of the wall, so
            // the blast appears on the shooter's side of it.
            int hx = int(b.x), hy = int(b.y);
            int side = b.side, height = b.height, gun = b.gun;
            Free(s);
            if (g.rangeKill > 0) TacExplosionDamage(hx / 32, hy / 24, g.rangeKill, g.power);
            Explode(gTacGuns[gun].colision1, side, hx, hy, height);
            return;
        }
        int o = TacCellOccupant(ncx, ncy);
        if (o >= 1 && o < TAC_SOLDIERS && gTacSoldiers[o].character && gTacSoldiers[o].character < TAC_EXIT_MARK) {
            const TacSoldier& t = gTacSoldiers[o];
            // Bullets fly through their own side and through the dying. A kneeling soldier is hit
            // only by bullets lower than 30.
            if (t.side != b.side && t.anim != TAS_DYING && (b.height < 30 || !Kneeling(t))) {
                // Hit still needs the gun and direction after the slot is freed and perhaps
                // refilled by the explosion, so it works on a copy.
                TacBullet copy = b;
                Free(s);
                Explode(g.colision2, copy.side, nx, ny, copy.height);
                Hit(o, copy);
                return;
            }
        }
        b.x += b.stepX; b.y += b.stepY;
        b.travelX += b.stepX; b.travelY += b.stepY;
        b.cellX = uint8_t(int(b.x) / 32);
        b.cellY = uint8_t(int(b.y) / 24);
        // Range is measured in pixels from the start of the flight; a rangeMax below 1 means no
        // limit.
        if (g.rangeMax >= 1 && std::sqrt(b.travelX * b.travelX + b.travelY * b.travelY) >= g.rangeMax) { Free(s); return; }
        if (++b.counter >= g.frames) b.counter = 0;
        b.frame = int16_t(g.direct == 1 ? (b.direction - 1) * g.frames + b.counter : b.counter);
    }
}

// ---- Doors ----

static void DoorWalk(const TacDoor& d, void (*fn)(const TacDoor&, int x, int y, int tile, int right, void*), void* ctx) {
    int x = d.x, y = d.y;
    int f = d.frame;
    const TacDoorRun* runs[2] = {&d.right, &d.left};
    for (int r = 0; r < 2; r++) {
        const TacDoorRun& run = *runs[r];
        for (int i = 0; i < run.run; i++) {
            int idx = run.run * (f > 0 ? f - 1 : 0) + i;
            int t = idx >= 0 && idx < TAC_DOOR_TILES ? run.tiles[idx] : 0;
            fn(d, x, y, t, r == 0, ctx);
            x += 1;
            if (d.direction == 0) y += 1;
            else if (d.direction == 1) y -= 1;
        }
    }
}

static void SetCell(const TacDoor& d, int x, int y, int t, int right, void*) {
    // Row 0 is refused because the door number is also written to the cell above, y - 1.
    if (x < 0 || y < 1 || x >= TAC_MAP_DIM || y >= TAC_MAP_DIM) return;
    uint16_t* lay = gTacTileLayers[x * TAC_MAP_DIM + y];
    if (t) {
        TacCellByte(x, y, TCB_DOOR) = d.number;
        TacCellByte(x, y - 1, TCB_DOOR) = d.number;
        lay[0] = uint16_t(t);
        // Upper layers take tiles 20 lower each time, as long as the sprite belongs to that layer:
        // tile 100 puts 80 on layer 1 and 60 on layer 2, stopping at the first mismatch.
        for (int l = 1; l < TAC_LAYERS && t - 20 * l >= 0 && TacMapSpriteLayer(t - 20 * l) == l; l++) lay[l] = uint16_t(t - 20 * l);
    } else {
        TacCellByte(x, y, TCB_DOOR) = 0;
        TacCellByte(x, y - 1, TCB_DOOR) = 0;
        for (int l = 0; l < (right ? 6 : 8); l++) lay[l] = 0;
    }
    // Higher layers show up in the rows above, so those cells need repainting too.
    for (int k = 0; k < TAC_LAYERS; k++) TacMarkCellDirty(x - gTacViewX, y - k - gTacViewY);
}

void TacDoorSetTiles(int32_t n) { DoorWalk(gTacDoors[n], SetCell, nullptr); }

static void Occupied(const TacDoor&, int x, int y, int, int, void* ctx) {
    if (x < 0 || y < 1 || x >= TAC_MAP_DIM || y >= TAC_MAP_DIM) return;
    if (TacCellOccupant(x, y) || TacCellOccupant(x, y - 1)) *static_cast<int*>(ctx) = 1;
}

int TacDoorClear(int32_t n) {
    int occ = 0;
    DoorWalk(gTacDoors[n], Occupied, &occ);
    return !occ;
}

// Only a fully closed door reacts, so walkers may trigger it repeatedly without restarting its
// movement. A slot is in use when its number equals its index.
void TacDoorTrigger(int32_t n) {
    if (n < 1 || n >= TAC_DOORS) return;
    TacDoor& d = gTacDoors[n];
    if (d.number == n && d.state == 0 && d.frame == 0) { d.state = 1; d.stepTimer = ClockSeconds(); }
}

// States: 0 closed, 1 opening, 2 open, 3 closing. A moving door changes by at most one frame per
// call.
void TacDoorsUpdate() {
    double now = ClockSeconds();
    for (int n = 1; n < TAC_DOORS; n++) {
        TacDoor& d = gTacDoors[n];
        if (d.number != n) continue;
        switch (d.state) {
        case 1:
            if (d.frame >= d.right.frames) { d.state = 2; d.openTime = now; TacDoorSetTiles(n); }
            else if (now > d.stepTimer + d.speed) { d.frame++; TacDoorSetTiles(n); d.stepTimer += d.speed; }
            break;
        case 2:
            // The door stays open for at least two seconds, then goes straight on to the closing
            // test in the same call.
            if (now - d.openTime < 2.0) break;
            d.state = 3;
            d.stepTimer = now;
            [[fallthrough]];
        case 3:
            if (TacDoorClear(n)) {
                // The first frame is drawn before the counter returns to 0, which TacDoorTrigger
                // requires along with state 0 before the door can open again.
                if (d.frame <= 1) { d.frame = 1; TacDoorSetTiles(n); d.frame = 0; d.state = 0; }
                else if (now > d.stepTimer + d.speed) { d.frame--; TacDoorSetTiles(n); d.stepTimer += d.speed; }
            } else {
                // Someone in the doorway halts the closing at its current frame. Resetting the
                // timer makes the door wait a full step after the way is clear.
                d.stepTimer = now;
            }
            break;
        default: break;
        }
    }
}

// ---- Teleports and the exit ----

static int PickSlot(TacTeleport& p, const uint8_t* filled, int count) {
    if (count <= 0) return -1;
    if (p.mode == 2) {
        int k = p.seqPos + 1;
        if (k >= count || !filled[k]) k = 0;
        p.seqPos = uint8_t(k);
        return k;
    }
    if (p.mode == 1) return (TacRand() / 4096) % count;
    return 0;
}

static void MoveTo(int32_t s, int x, int y) {
    TacSoldier& t = gTacSoldiers[s];
    // Vision is removed while the soldier still has his old coordinates and added again once he
    // has the new ones, so the two calls work on the right cells.
    TacVisionRemove(s);
    TacCellOccupant(t.x, t.y) = 0;
    TacCellPass(t.x, t.y) = 2;
    TacCellPass(x, y) = 0;
    TacCellOccupant(x, y) = uint16_t(s);
    t.x = uint8_t(x);
    t.y = uint8_t(y);
    TacVisionAdd(s);
    TacNextCommand(s, &t.cmd[t.ring]);
    if (t.side == 0) TacCenterView(x, y);
}

static void KillByPad(const TacTeleport& p, int32_t s) {
    const TacSoldier& t = gTacSoldiers[s];
    // Position and side are read before the soldier is removed. The blast sits at the centre of
    // the cell: cell 10, 10 gives pixel 336, 252.
    int x = t.x * 32 + 16, y = t.y * 24 + 12, side = t.side;
    TacSoldierRemove(s);
    Explode(p.death, side, x, y, 40);
}

void TacTeleportSoldier(int32_t pad, int32_t s) {
    if (pad < 1 || pad >= TAC_TELEPORTS || s < 1 || s >= TAC_SOLDIERS) return;
    TacTeleport& p = gTacTeleports[pad];
    TacSoldier& t = gTacSoldiers[s];
    if (p.busy || (p.noEnemy && t.side == 1)) return;
    // A soldier caught in mid-step gives up the cell he was entering; it would otherwise stay
    // blocked with nobody in it.
    if (t.step > 0) {

        int x, y;
        TacStepTarget(s, &x, &y);
        if (x >= 0) TacCellPass(x, y) = 2;
        TacCellPass(t.x, t.y) = 0;
        t.step = 0;
    }
    uint8_t filled[TAC_TELE_SLOTS] = {};
    int na = 0, nw = 0;
    // Each count ends one past the last non-zero entry, so gaps before it are included. Linked
    // pads take precedence: coordinates are used only when no association is set.
    for (int k = 0; k < TAC_TELE_SLOTS; k++) { if (p.association[k]) na = k + 1; if (p.whereX[k]) nw = k + 1; }
    if (na == 0) {
        for (int k = 0; k < nw; k++) filled[k] = 1;
        int k = PickSlot(p, filled, nw);
        if (k < 0) return;
        int tx = p.whereX[k], ty = p.whereY[k];
        // The pair 255, 255 marks a deadly pad.
        if (tx == 255 && ty == 255) { KillByPad(p, s); return; }
        const int off[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        // Tries the target cell and its neighbours right, below and diagonal; if all four are
        // taken the soldier stays where he is.
        for (auto& o : off) {
            int x = (tx + o[0]) & 0x7F, y = (ty + o[1]) & 0x7F;
            if (!TacCellOccupant(x, y)) { MoveTo(s, x, y); return; }
        }
        return;
    }
    for (int k = 0; k < na; k++) filled[k] = 1;
    int k = PickSlot(p, filled, na);
    int want = p.association[k < 0 ? 0 : k];
    for (int q = 1; q < 64; q++)
        if (gTacTeleports[q].number && gTacTeleports[q].number == want) {
            TacTeleport& dst = gTacTeleports[q];
            if (dst.busy) return;
            if (TacCellOccupant(dst.startX, dst.startY)) return;
            // Marks the receiving pad so that it does not send the arrival on at the next poll.
            // TacTeleportsUpdate clears the mark when the pad's four cells are empty.
            dst.busy = 1;
            MoveTo(s, dst.startX & 0x7F, dst.startY & 0x7F);
            return;
        }
    KillByPad(p, s);
}

int TacTeleportTo(int32_t s, int32_t x, int32_t y) {
    if (TacCellOccupant(x & 0x7F, y & 0x7F)) return 0;
    // Entry 65 is a scratch pad outside the 1 to 63 that are polled and searched. Clearing it
    // leaves mode 0 and no associations, so the soldier goes to slot 0's coordinates.
    TacTeleport& w = gTacTeleports[65];
    memset(&w, 0, sizeof w);
    w.number = 65;
    w.whereX[0] = int16_t(x);
    w.whereY[0] = int16_t(y);
    TacTeleportSoldier(65, s);
    return 1;
}

void TacCmdTeleport(int32_t s, TacCommand* e) {
    // MoveTo already advances the command queue, so only a refused teleport has to do it here.
    if (!TacTeleportTo(s, e->p1, e->p2)) TacNextCommand(s, e);
}

void TacTeleportsUpdate() {
    for (int n = 1; n < 64; n++) {
        TacTeleport& p = gTacTeleports[n];
        if (!p.number) continue;
        const int off[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
        int who = 0;
        // A pad covers 2 x 2 cells and sends at most one soldier per call, the first found in this
        // order.
        for (auto& o : off) {
            int s = TacCellOccupant((p.startX + o[0]) & 0x7F, (p.startY + o[1]) & 0x7F);
            if (s >= 1 && s < TAC_SOLDIERS && gTacSoldiers[s].character && gTacSoldiers[s].character < TAC_EXIT_MARK) { who = s; break; }
        }
        if (who) TacTeleportSoldier(n, who);
        else p.busy = 0;
    }
    // The exit takes soldiers only while the charge is ticking. It too covers 2 x 2 cells, with
    // quitX, quitY as its top left corner.
    if (gTac.quitX + gTac.quitY >= 1 && gTac.chargeDeadline > ClockSeconds()) {
        for (int s = 1; s <= 31; s++) {
            TacSoldier& t = gTacSoldiers[s];
            if (!t.character || t.character >= TAC_EXIT_MARK) continue;
            int dx = t.x - gTac.quitX, dy = t.y - gTac.quitY;
            if (dx >= 0 && dx <= 1 && dy >= 0 && dy <= 1) TacSoldierRemoveExited(s);
        }
    }
}
