/*
 * Turns a unit's weapon slots into damage. WeaponFireAt and WeaponTrackTarget refresh the stored
 * aim point, UnitChaseAndFire tests the facing against it, and UnitFireWeapons goes through the
 * slots, either launching a projectile or calling ApplyAreaDamage at once. Damage ends in
 * DamageBuilding and DamageUnit, which add to pendingDamage and leave hitPoints alone.
 * UnitWeaponForRange and UnitChaseAndFire work on the unit in gTickUnit, gTickSide and gTickSlot,
 * so those must be set before the call. Pixel and cell positions wrap through the gPixelMask and
 * gCellMask values.
 */
#include "objects/weapons.h"

#include <cmath>

#include "ai/ai.h"
#include "defs/anims.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "engine/sprites.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "objects/unittick.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/outbox.h"
#include "world/pathstore.h"
#include "world/session.h"

// Type 0 marks an empty unit slot, so it gives null just like a type beyond the table. Callers use
// this as their test for a live record.
static inline const UnitType* TypeOf(const Unit& u)
{
    return (u.type > 0 && u.type < MAX_UNIT_TYPES) ? &gUnitTypes[u.type] : nullptr;
}

// Weapon 0 means an empty weapon slot and gives null, as does an index past the table.
static inline const WeaponDef* WeaponOf(int w)
{
    return (w > 0 && w < MAX_WEAPON_DEFS) ? &gWeaponDefs[w] : nullptr;
}

// The per-side weapon tables have a ninth column, index 8, which serves sides outside 0 to 7.
static inline int PerSide(int side) { return side >= 0 && side < 8 ? side : 8; }

static inline int SpriteOk(int n) { return n >= 0 && n < SPRITE_CAPACITY; }

// Answers only ANY or NONE, never a slot number; UnitFireWeapons then sorts out which slots can
// fire.
int UnitWeaponChoiceFor(int side, int slot, int kind)
{
    if (!SideValid(side) || !SlotValid(slot)) return WEAPON_CHOICE_NONE;
    const Unit& u = gUnits[side][slot];
    int bit = kind == TARGET_AIR ? 2 : 1;
    // The scan ends at the first slot without a weapon, so weapons have to be filled from slot 0
    // without gaps to be found here.
    for (int i = 0; i < 4 && u.weapons[i].weaponDef != 0; i++) {
        const WeaponDef* w = WeaponOf(u.weapons[i].weaponDef);
        if (u.weapons[i].active && w && (w->targetMask & bit)) return WEAPON_CHOICE_ANY;
    }
    return WEAPON_CHOICE_NONE;
}

// With independent 0 the turret is fixed and with 1 it turns freely. Other values follow the body
// except under order 28. A bad index or an empty unit counts as following.
int TurretFollowsBody(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return 1;
    const Unit& u = gUnits[side][slot];
    const UnitType* t = TypeOf(u);
    if (!t || t->independent == 0) return 1;
    if (t->independent == 1) return 0;
    return u.order != 28;
}

// Facings form a ring of 24, so a large difference can be a short way round. With w = 23, d = 2
// and t = 3 the difference is 21, which reaches 24 - 3, and the test passes.
int FacingWithin(int w, int d, int t)
{
    if (w == d) return 1;
    int diff = w > d ? w - d : d - w;
    return diff <= t || diff >= 24 - t;
}

// Keeps the smallest range gap over the usable weapons and turns it into a step along the line to
// the target. If one weapon already reaches, it returns at once with the unit's own cell in x and
// y, and the count then covers only the slots seen so far.
int UnitWeaponForRange(int* x, int* y)
{
    int side = gTickSide, slot = gTickSlot;
    const Unit& u = *gTickUnit;
    int tx = *x, ty = *y;
    *x = u.cellX;
    *y = u.cellY;
    int l = MapDistance(u.cellX, u.cellY, tx, ty);
    int kind = TargetKind((uint8_t)u.targetOwner, u.targetSlot);
    int bit = kind == TARGET_AIR ? 2 : 1;
    int ps = PerSide(side);
    int count = 0, best = 0;
    bool have = false;
    for (int i = 0; i < 4; i++) {
        const WeaponSlot& ws = u.weapons[i];
        const WeaponDef* w = WeaponOf(ws.weaponDef);
        if (!ws.active || !w || !(w->targetMask & bit)) continue;
        count++;
        int mn = w->rangeMin[ps], mx = w->rangeMax[ps];
        if (mn <= l && l <= mx) return count;
        // The gap is positive when the target is too far and negative when it is inside the
        // minimum range. Its sign later decides between stepping closer and backing off.
        int m = l > mx ? l - mx : l - mn;
        if (!have || std::abs(m) < std::abs(best)) best = m;
        have = true;
    }
    (void)slot;
    if (!count) return 0;
    int am = std::abs(best);
    int sm = best < 0 ? -1 : 1;
    // On the target's own cell there is no direction and the split below would divide by zero, so
    // the unit backs off along x by the missing distance.
    if (l == 0) {
        *x = (u.cellX + am) & gCellMaskX;
        return count;
    }
    int dx, dy;
    MapWrapDelta(u.cellX, u.cellY, tx, ty, &dx, &dy);
    // The gap is shared between the axes in proportion to the offset, and y takes the remainder so
    // that the two parts add up to it. With l = 8, dx = 6, dy = -2 and a maximum range of 5, the
    // gap is 3: xs = 18 / 8 = 2 and ys = 1, so the cell moves by +2, -1.
    int xs = int(int64_t(am) * std::abs(dx) / l);
    int ys = am - xs;
    int sx = (dx < 0 ? -1 : 1) * sm, sy = (dy < 0 ? -1 : 1) * sm;
    *x = (u.cellX + sx * xs) & gCellMaskX;
    *y = (u.cellY + sy * ys) & gCellMaskY;
    return count;
}

// Fires only if wantedFacing is within the type's attackParam of the direction to the aim point.
// That point is the stored one, so it has to be refreshed by WeaponFireAt or WeaponTrackTarget
// beforehand to follow a moving target.
void UnitChaseAndFire(int mode)
{
    Unit& u = *gTickUnit;
    const UnitType* t = TypeOf(u);
    if (!t) return;
    if (mode == 2) {
        // The state change comes before the weapon test, so it also happens to a unit with nothing
        // to fire.
        if (t->moveCodeA == 18) u.state = 46;
        if (u.weaponChoice == WEAPON_CHOICE_NONE) return;
    }
    int px, py;
    UnitPixelPosition(gTickSide, gTickSlot, &px, &py);
    int ax = mode == 1 ? u.followOffsetX : u.targetPixelX;
    int ay = mode == 1 ? u.followOffsetY : u.targetPixelY;
    uint16_t owner = mode == 1 ? u.followOwner : u.targetOwner;
    int slot = mode == 1 ? u.followSlot : u.targetSlot;
    int d = DirectionTo(px, py, ax, ay);
    if (FacingWithin(u.wantedFacing, d, t->attackParam))
        UnitFireWeapons(gTickSide, gTickSlot, u.weaponChoice, owner, slot, ax, ay);
}

// A muzzle flash from an origin towards the target: one run of frames per facing.
static void MuzzleFlash(const WeaponDef& w, int ox, int oy, int drawnY, int tx, int ty, int layer)
{
    // Facings count from 1 while the runs of frames count from 0, hence d - 1 below.
    if (w.fireEffect <= 0) return;
    int d = DirectionTo(ox, oy, tx, ty);
    int first = AnimRunFrame(w.fireEffect, d - 1);
    AddMapEffect(ox & gPixelMaskX, drawnY & gPixelMaskY, first, gGameTime, layer);
}

// A shot uses one round; shortTime separates rounds and longTime follows an emptied magazine. With
// roundsLeft 2 and magazinesLeft 1, the first shot sets shortTime, and the second brings both
// counts to 0 and switches the slot off.
static void ShotBookkeeping(WeaponSlot& ws, const WeaponDef& w)
{
    ws.roundsLeft--;
    if (ws.roundsLeft > 0) {
        ws.reloadLeft = w.shortTime;
    } else {
        // A magazine count of -1 means an endless supply, so it must not be counted down.
        if (ws.magazinesLeft != -1) ws.magazinesLeft--;
        if (ws.magazinesLeft > 0 || ws.magazinesLeft == -1) ws.reloadLeft = w.longTime;
        else ws.active = 0;
    }
    // Clearing loaded keeps UnitFireWeapons from using the slot again until it is set anew.
    ws.loaded = 0;
}

// Gives the map origin in ox and oy and the height to draw at in drawnY. A squad fires from a
// randomly drawn member, so two calls for one shot may give two different soldiers, and its drawn
// height equals its map height.
static void ShotOrigin(int side, int slot, const UnitType& t, int muzzle, int* ox, int* oy, int* drawnY)
{
    if (t.squadSize > 0) {
        SquadMuzzle(side, slot, RandomGame(t.squadSize), ox, oy);
        *drawnY = *oy;
        return;
    }
    *ox = UnitMuzzleX(side, slot, muzzle, 1);
    *oy = UnitMuzzleX(side, slot, muzzle, 0);
    *drawnY = UnitMuzzleScreenY(side, slot, muzzle);
}

// Visits one slot or, for WEAPON_CHOICE_ANY, all four, and fires those that are active, loaded and
// able to hit the target's kind. The aim point px, py is used as given; the lead is already in it.
void UnitFireWeapons(int side, int slot, int choice, uint16_t targetOwner, int targetSlot, int px, int py)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    const UnitType* t = TypeOf(u);
    if (!t) return;
    int ps = PerSide(side);
    int from = choice == WEAPON_CHOICE_ANY ? 0 : choice;
    int to = choice == WEAPON_CHOICE_ANY ? 3 : choice;
    // Any other choice outside 0 to 3 would index past the weapons array, so it ends here without
    // touching weaponChoice.
    if (from < 0 || to > 3) return;
    int tcx = px / 32, tcy = py / 32;
    int ts = targetOwner & OWNER_SIDE_MASK;
    bool building = (targetOwner & OWNER_BUILDING) != 0;
    // The range to a building is measured to the cell of its centre, while the shot itself still
    // goes to px, py.
    if (building && ts < 8 && SlotValid(targetSlot)) {
        int bx, by;
        BuildingCentrePixel(uint16_t(ts), uint16_t(targetSlot), &bx, &by);
        tcx = bx / 32;
        tcy = by / 32;
    }
    int targetAlt = 0;
    // Whether the target counts as air depends on its present altitude and not on its type, so a
    // landed flyer is a ground target. Buildings and bare map points keep altitude 0.
    if (!building && OwnerIsUnit(targetOwner) && ts < 8 && SlotValid(targetSlot))
        targetAlt = gUnits[ts][targetSlot].altitude;
    int kind = targetAlt != 0 ? TARGET_AIR : TARGET_GROUND;
    int layer = u.altitude != 0 ? 2 : 1;
    uint16_t me = uint16_t(side | OWNER_UNIT);
    int active = 0;
    for (int i = from; i <= to; i++) {
        WeaponSlot& ws = u.weapons[i];
        if (!ws.active) continue;
        // Counted before the loaded test, so a unit that is merely reloading keeps its
        // weaponChoice at the end.
        active++;
        if (!ws.loaded) continue;
        const WeaponDef* w = WeaponOf(ws.weaponDef);
        if (!w) continue;
        if (!(w->targetMask & kind)) continue;
        // Only the ANY choice tests range, with the limits widened by one at each end. A slot
        // chosen by number fires without this test, so its caller has to settle the range.
        if (choice == WEAPON_CHOICE_ANY &&
            IsOutsideRange(w->rangeMin[ps] - 1, w->rangeMax[ps] + 1, u.cellX, u.cellY, tcx, tcy))
            continue;
        int pk = w->projectileKind;
        int muzzle = (pk == 3 || pk == 4) ? 2 : 1;
        int ox, oy, dy;
        switch (pk) {
        case 2:
        case 6:
            // Kinds 2 and 6 send one projectile from muzzle 1 here, then fall through and send a
            // second from muzzle 2. ShotBookkeeping runs once, so the pair costs one round.
            ShotOrigin(side, slot, *t, muzzle, &ox, &oy, &dy);
            LaunchProjectile(ox, oy, u.altitude, px, py, targetAlt, ws.weaponDef, kind, targetOwner,
                             targetSlot, me, slot);
            [[fallthrough]];
        case 1:
        case 5:
        case 8:
            ShotOrigin(side, slot, *t, pk == 2 || pk == 6 ? 2 : 1, &ox, &oy, &dy);
            if (gPlanetLive && w->fireSound > 0)
                OutboxSound(OUTBOX_ALL_SIDES, w->fireSound, ox / 32, dy / 32 & gCellMaskY);
            LaunchProjectile(ox, oy, u.altitude, px, py, targetAlt, ws.weaponDef, kind, targetOwner,
                             targetSlot, me, slot);
            ShotBookkeeping(ws, *w);
            break;
        case 4:
            // Kind 4 shows a flash at muzzle 2 first, then shares the code of kind 3 from muzzle
            // 1. Both flashes belong to one hit and one round.
            ShotOrigin(side, slot, *t, 2, &ox, &oy, &dy);
            MuzzleFlash(*w, ox, oy, dy, px, py, layer);
            [[fallthrough]];
        case 3: {
            ShotOrigin(side, slot, *t, pk == 4 ? 1 : 2, &ox, &oy, &dy);
            int sx, sy;
            // These kinds have no projectile: the scattered impact point is worked out now and the
            // damage lands in this same call.
            ProjectileAim(u.score, w->missing[ps], ox, oy, px, py, &sx, &sy);
            MuzzleFlash(*w, ox, oy, dy, px, py, layer);
            int ix = (px + sx) & gPixelMaskX, iy = (py + sy) & gPixelMaskY;
            // The effect is drawn higher by the target's altitude, while the damage below uses the
            // unraised map point, where the cell lists are kept.
            if (w->hitEffect > 0)
                AddMapEffect(ix, (py + sy - targetAlt) & gPixelMaskY, w->hitEffect, gGameTime, kind);
            if (gPlanetLive) {
                if (w->fireSound > 0) OutboxSound(OUTBOX_ALL_SIDES, w->fireSound, ox / 32, (dy & gPixelMaskY) / 32);
                if (w->hitSound > 0) OutboxSound(OUTBOX_ALL_SIDES, w->hitSound, ix / 32, iy / 32);
            }
            ApplyAreaDamage(ix / 32, iy / 32, kind, w->power[ps], int32_t(w->fireRange[ps]), w->aimFlag, me, slot);
            ShotBookkeeping(ws, *w);
            break;
        }
        default:
            break;   // kind 7 and unknown kinds do nothing and keep their load
        }
    }
    // No visited slot was active, so the choice is dropped. For a single chosen slot this looks at
    // that slot alone.
    if (!active) u.weaponChoice = WEAPON_CHOICE_NONE;
}

// Starts from the target's present position and adds a lead only for a numbered weapon choice
// whose aimMode is 2. The flight time is taken to the present position and not refined for the
// shifted one.
static void AimWithLead(int side, int slot, int ts, int tslot, int* ax, int* ay)
{
    UnitPixelPosition(uint16_t(ts), uint16_t(tslot), ax, ay);
    const Unit& u = gUnits[side][slot];
    if (u.weaponChoice > 3) return;
    const WeaponDef* w = WeaponOf(u.weapons[u.weaponChoice].weaponDef);
    if (!w || w->aimMode != 2) return;
    int px, py;
    UnitPixelPosition(uint16_t(side), uint16_t(slot), &px, &py);
    double t = ProjectileFlightTime(u.weapons[u.weaponChoice].weaponDef, px, py, *ax, *ay);
    PredictTargetPoint(ts, tslot, t, ax, ay);
}

// Fires nothing: it stores the aim point for a unit target in targetPixelX and targetPixelY. For
// buildings, map points and empty target slots the old point stays.
void WeaponFireAt(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    int ts = u.targetOwner & OWNER_SIDE_MASK;
    if (!OwnerIsUnit(u.targetOwner) || ts >= 8 || !SlotValid(u.targetSlot)) return;
    if (gUnits[ts][u.targetSlot].type == 0) return;
    int ax, ay;
    AimWithLead(side, slot, ts, u.targetSlot, &ax, &ay);
    u.targetPixelX = ax;
    u.targetPixelY = ay;
}

// Returns 1 with a fresh aim point in followOffsetX and followOffsetY, or 0 once the followed unit
// is gone or out of hit points.
int WeaponTrackTarget(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return 0;
    Unit& u = gUnits[side][slot];
    int fs = u.followOwner & OWNER_SIDE_MASK;
    if (fs >= 8 || !SlotValid(u.followSlot) || gUnits[fs][u.followSlot].type == 0 ||
        gUnits[fs][u.followSlot].hitPoints <= 0.0) {
        // Called while followOwner and followSlot still name the lost target; they are cleared
        // only afterwards.
        AiNoteTargetFirepower(side, slot, 3);
        u.followOwner = 0;
        u.followSlot = 0;
        return 0;
    }
    int ax, ay;
    AimWithLead(side, slot, fs, u.followSlot, &ax, &ay);
    u.followOffsetX = ax;
    u.followOffsetY = ay;
    return 1;
}

// speed is the time taken for length pixels, so a larger value means a slower shot. Over 400
// pixels with speed 0.02 and length 8 the result is 400 * 0.02 / 8 = 1.0. An unknown weapon or a
// length of 0 gives 0, which PredictTargetPoint treats as no lead.
double ProjectileFlightTime(int weapon, int x1, int y1, int x2, int y2)
{
    const WeaponDef* w = WeaponOf(weapon);
    if (!w || w->length <= 0) return 0.0;
    int32_t dx, dy;
    MapWrapDeltaPixels(x1, y1, x2, y2, &dx, &dy);
    return std::sqrt(double(dx) * dx + double(dy) * dy) * w->speed / w->length;
}

// Moves the target's position along its facing by the steps it can make in time t. A unit whose
// state is not its type's moveCodeA is taken as standing and keeps its present position.
void PredictTargetPoint(int side, int slot, double t, int* x, int* y)
{
    UnitPixelPosition(uint16_t(side), uint16_t(slot), x, y);
    if (t <= 0 || !SideValid(side) || !SlotValid(slot)) return;
    const Unit& u = gUnits[side][slot];
    const UnitType* ty = TypeOf(u);
    if (!ty || u.state != ty->moveCodeA) return;
    double s = ty->stepSpeed[side];
    // stepSpeed is the time for one step, so a larger terrain factor means fewer steps. Classes
    // from 15 up, the ones UnitDrawY lifts by altitude, ignore the terrain.
    if (ty->typeClass <= 14) s *= u.terrainFactor;
    // No lead without a step time: the step would be infinitely fast.
    if (!(s > 0.0)) return;
    // The added 0.51 rounds to the nearest step: t = 1.0 and s = 0.25 give 4.51, so 4 steps. The
    // limit below is written as a negated test so that it also stops NaN before the cast to int.
    double q = t / s + 0.51;
    if (!(q < 1e6)) return;
    int n = int(q);
    int vx, vy;
    DirectionToDelta(u.facing, &vx, &vy);
    *x = (*x + n * vx) & gPixelMaskX;
    *y = (*y + n * vy) & gPixelMaskY;
}

// The scatter grows with distance and shrinks with the shooter's score. For an offset of 300 by
// 100, scatter 50 and score 25, f is 3 and s is 400 * 50 / 3 / 200 = 33, so each axis gets 16
// minus its own draw from RandomGame(33).
void ProjectileAim(int score, int scatter, int x1, int y1, int x2, int y2, int* dx, int* dy)
{
    *dx = *dy = 0;
    int32_t ddx, ddy;
    MapWrapDeltaPixels(x1, y1, x2, y2, &ddx, &ddy);
    int f = score / 10 + 1;
    // A negative score could bring the divisor to 0 or below; it then counts as no experience.
    if (f <= 0) f = 1;
    int64_t s = (int64_t(std::abs(ddx)) + std::abs(ddy)) * scatter / f / 200;
    if (s <= 0 || s > 0x7FFF) {
        // Without scatter the offset stays 0 and no random number is drawn.
        if (s <= 0) return;
        s = 0x7FFF;
    }
    int si = int(s);
    *dx = si / 2 - RandomGame(si);
    *dy = si / 2 - RandomGame(si);
}

int UnitPixelAxis(int side, int slot, int axis)
{
    int x, y;
    UnitPixelPosition(uint16_t(side), uint16_t(slot), &x, &y);
    return axis ? x : y;
}

int UnitDrawY(int side, int slot)
{
    int x, y;
    UnitPixelPosition(uint16_t(side), uint16_t(slot), &x, &y);
    if (!SideValid(side) || !SlotValid(slot)) return y;
    const Unit& u = gUnits[side][slot];
    const UnitType* t = TypeOf(u);
    // Flyers are drawn above their map position; other classes ignore the altitude field here.
    if (t && t->typeClass >= 15) y = (y - u.altitude) & gPixelMaskY;
    return y;
}

// Between cells the unit is drawn back from its cell along its facing by 31 - step pixels. In cell
// 10 at step 21, with a back offset of -1 on x, the result is 320 - 10 = 310; at step 31 it stands
// on the cell origin.
int UnitCellOriginPixel(int side, int slot, int axis)
{
    if (!SideValid(side) || !SlotValid(slot)) return 0;
    const Unit& u = gUnits[side][slot];
    int f = u.facing <= 24 ? u.facing : 0;
    int back = 31 - u.step;
    if (axis) return (u.cellX * 32 + gFacingBackOffsets[f].dx * back) & gPixelMaskX;
    return (u.cellY * 32 + gFacingBackOffsets[f].dy * back) & gPixelMaskY;
}

// The muzzle's offset from the unit's position on one axis (sprite points: 0 anchor,
// 1 and 2 muzzles, 3 turret mount).
static int MuzzleOffset(const Unit& u, const UnitType& t, int n, int axis)
{
    // Body frames are sprite to sprite + 23 and turret frames follow from sprite + 24. With sprite
    // 100, facing 3 and wantedFacing 5 the body is frame 102 and the turret frame 128.
    int f = u.facing >= 1 && u.facing <= 24 ? u.facing : 1;
    int B = t.sprite + f - 1;
    if (!SpriteOk(B)) return 0;
    auto P = [&](int s, int k) { return axis ? gSpritePoints[s][k].x : gSpritePoints[s][k].y; };
    if (t.independent == 0) return P(B, n) - P(B, 0);
    int h = u.wantedFacing >= 1 && u.wantedFacing <= 24 ? u.wantedFacing : 1;
    int R = t.sprite + 23 + h;
    if (!SpriteOk(R)) return P(B, 3) - P(B, 0);
    // Goes from the body's anchor to the turret mount, then from the turret's own anchor to its
    // muzzle, so body and turret may face different ways.
    return P(B, 3) - P(B, 0) + P(R, n) - P(R, 0);
}

// Serves both axes despite its name, and wraps with the mask of the axis asked for. A muzzle other
// than 1 or 2 gives the unit's plain position.
int UnitMuzzleX(int side, int slot, int n, int axis)
{
    int base = UnitPixelAxis(side, slot, axis);
    if (!SideValid(side) || !SlotValid(slot)) return base;
    const Unit& u = gUnits[side][slot];
    const UnitType* t = TypeOf(u);
    if (!t || n < 1 || n > 2) return base;
    return (base + MuzzleOffset(u, *t, n, axis)) & (axis ? gPixelMaskX : gPixelMaskY);
}

// Starts from the drawn height, so altitude is included. The result is not wrapped; MuzzleFlash
// and the sound calls apply their own mask.
int UnitMuzzleScreenY(int side, int slot, int n)
{
    int base = UnitDrawY(side, slot);
    if (!SideValid(side) || !SlotValid(slot)) return base;
    const Unit& u = gUnits[side][slot];
    const UnitType* t = TypeOf(u);
    if (!t || n < 1 || n > 2) return base;
    return base + MuzzleOffset(u, *t, n, 0);
}

// The squad's soldiers stand at the squad layout's places round the unit's cell origin;
// each soldier faces with the unit and walks its frames with the unit's step.
void SquadMuzzle(int side, int slot, int m, int* x, int* y)
{
    *x = UnitCellOriginPixel(side, slot, 1);
    *y = UnitCellOriginPixel(side, slot, 0);
    if (!SideValid(side) || !SlotValid(slot)) return;
    const Unit& u = gUnits[side][slot];
    const UnitType* t = TypeOf(u);
    if (!t) return;
    int size = t->squadSize >= 1 && t->squadSize <= 5 ? t->squadSize : 1;
    // Members count from 1 in the layout table; an m out of range picks the last soldier.
    int member = m >= 0 && m < size ? m + 1 : size;
    // Soldiers have 8 directions of 8 walking frames each. Facing 7 and step 13 give 7 / 3 * 8 =
    // 16 plus 13 / 4 = 3, so frame sprite + 19. The remainder by 24 brings facing 24 back to the
    // first direction.
    int fac = (u.facing % 24) / 3 * 8;
    int frame = t->sprite + fac + ((u.step) / 4) % 8;
    int mx = gSquadLayout[size][member].dx, my = gSquadLayout[size][member].dy;
    int ox = 0, oy = 0;
    if (SpriteOk(frame)) {
        ox = gSpritePoints[frame][1].x - gSpritePoints[frame][0].x;
        oy = gSpritePoints[frame][1].y - gSpritePoints[frame][0].y;
    }
    *x = (*x + mx + ox) & gPixelMaskX;
    *y = (*y + my + oy) & gPixelMaskY;
}

int TowerMuzzle(int side, int slot, int n, int axis)
{
    if (!SideValid(side) || !SlotValid(slot)) return 0;
    const Building& b = gBuildings[side][slot];
    if (b.type <= 0 || b.type >= MAX_BUILDING_TYPES) return 0;
    const BuildingType& bt = gBuildingTypes[b.type];
    int32_t sx = 0, sy = 0;
    BuildingSpriteOffset(b.type, &sx, &sy);
    int base = axis ? b.cellX * 32 + sx : b.cellY * 32 + sy;
    // The muzzle is read from the topmost sprite layer, at the frame its animation shows now, so
    // the result changes as the tower turns. A layer count outside 1 to 12 falls back to layer 0.
    int layer = bt.spriteQuantity >= 1 && bt.spriteQuantity <= 12 ? bt.spriteQuantity - 1 : 0;
    int frame = b.cycleFrames[layer];
    if (frame >= 0 && frame < MAX_ANIM_FRAMES && n >= 1 && n <= 2) {
        int s = gAnimFrames[frame].sprite;
        if (SpriteOk(s)) base += axis ? gSpritePoints[s][n].x : gSpritePoints[s][n].y;
    }
    return base & (axis ? gPixelMaskX : gPixelMaskY);
}

// percent is the share of damage let through, not the share stopped: 40 at 25 percent gives 10.
double ArmourScaledDamage(double damage, int percent) { return damage * percent / 100.0; }

void ApplyAreaDamage(int32_t x, int32_t y, int32_t mode, double damage, int32_t rings, int32_t flag,
                     uint16_t ownerWord, int32_t ownerSlot)
{
    (void)flag;   // the weapon's area flag byte takes no part
    if (rings > AREA_RINGS_MAX) rings = AREA_RINGS_MAX;
    // Each pass covers the full square out to distance i, not just its rim, so the passes add up.
    // Damage 60 with 3 rings gives the centre cell 60 + 30 + 20 = 110, its neighbours 30 + 20 = 50
    // and the outermost cells 20. An object occupying several covered cells is hit once for each.
    for (int i = 0; i < rings; i++) {
        double d = damage / (i + 1);
        for (int cx = x - i; cx <= x + i; cx++)
            for (int cy = y - i; cy <= y + i; cy++) {
                const MapCell& c = MapCellAt(cx & gCellMaskX, cy & gCellMaskY);
                if (mode == TARGET_GROUND) {
                    if (!c.occupant) continue;
                    int s = c.occupantKind & OWNER_SIDE_MASK;
                    if (s >= 8 || !SlotValid(c.occupant)) continue;
                    if (c.occupantKind & OWNER_BUILDING) DamageBuilding(s, c.occupant, d, ownerWord, ownerSlot);
                    else if (c.occupantKind & OWNER_UNIT) DamageUnit(s, c.occupant, d, ownerWord, ownerSlot);
                } else if (mode == TARGET_AIR) {
                    uint16_t id = c.unitHead;
                    // Air units in a cell form a list through link. The guard ends the walk should
                    // the links ever form a loop.
                    for (int guard = 0; id && guard < 800; guard++) {
                        int s = ObjectIdSide(id), sl = ObjectIdSlot(id);
                        if (s >= 8 || !SlotValid(sl)) break;
                        // The next link is read before the damage call, so the walk does not rely
                        // on the record staying as it was.
                        uint16_t next = gUnits[s][sl].link;
                        DamageUnit(s, sl, d, ownerWord, ownerSlot);
                        id = next;
                    }
                }
            }
    }
}

// The credit of a kill: statistics only for an attacker of another side, the reward only
// to a live unit in the attacker slot. Owner word 0 (a building's own blast) credits nobody.
static void CreditKill(int victimSide, uint16_t owner, int attackerSlot, int reward, bool unitKill)
{
    if (owner == 0) return;
    int as = owner & OWNER_SIDE_MASK;
    if (as >= 8 || as == victimSide) return;
    if (!(owner & (OWNER_UNIT | OWNER_BUILDING))) return;
    // The reward raises the score that ProjectileAim uses, so kills make a unit more accurate. The
    // kill statistic below is counted even when the shooter has died or is a building.
    if ((owner & OWNER_UNIT) && SlotValid(attackerSlot)) {
        Unit& a = gUnits[as][attackerSlot];
        if (a.type != 0 && a.hitPoints > 0.0) {
            a.score += reward;
            UnitRefreshIfSelected(as, attackerSlot);
        }
    }
    if (gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS) {
        if (unitKill) gPlayers[as].enemyUnitsKilled[gCurrentPlanet]++;
        else gPlayers[as].enemyBuildingsKilled[gCurrentPlanet]++;
    }
}

static void ViewMarkWarning(int side, int cx, int cy, int text, int sound)
{
    OutboxPost(OUT_VIEW_MARK, uint8_t(side), 0, cx, cy, 0);
    if (sound > 0 && gPlanetLive) OutboxSound(uint8_t(side), sound, -1, -1, 100);
    OutboxMessage(uint8_t(side), text, cx, cy);
}

// Adds to pendingDamage and reports the hit; hitPoints is not changed here. Own-side hits do full
// damage but raise no warning.
void DamageBuilding(int32_t side, int32_t slot, double damage, uint16_t ownerWord, int32_t ownerSlot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Building& b = gBuildings[side][slot];
    if (b.type <= 0 || b.type >= MAX_BUILDING_TYPES) return;
    const BuildingType& bt = gBuildingTypes[b.type];
    int cls = bt.typeClass;
    if (cls == 14 || cls == 34) damage *= 0.0001;
    double old = b.pendingDamage;
    b.pendingDamage = old + damage;
    // True only for the hit that crosses the limit. With 100 hit points, going from 90 to 110
    // credits the kill, and a later hit starts at 110 and credits nobody again.
    int reached = old < b.hitPoints && b.pendingDamage >= b.hitPoints;
    if (reached) CreditKill(side, ownerWord, ownerSlot, bt.reward, false);
    int as = ownerWord & OWNER_SIDE_MASK;
    if (ownerWord != 0 && as != side) {
        int cx, cy;
        BuildingCentrePixel(uint16_t(side), uint16_t(slot), &cx, &cy);
        cx /= 32;
        cy /= 32;
        // Classes 6 and 26 have their own timer and warn again after more than 20 of game time,
        // even under steady fire.
        if (cls == 6 || cls == 26) {
            if (gGameTime - BuildingHeaderBaseWarn(side) > 20.0) {
                BuildingHeaderBaseWarn(side) = gGameTime;
                int race = gPlayers[side].race;
                ViewMarkWarning(side, cx, cy, 2, race == 2 ? 19 : 1);
            }
        } else if (gGameTime - BuildingHeaderLastHit(side) > 60.0) {
            ViewMarkWarning(side, cx, cy, 3, 0);
        }
        // Refreshed by each enemy hit, warned or not, so for the other classes a steady attack
        // warns once and the next warning needs a quiet spell of more than 60.
        BuildingHeaderLastHit(side) = gGameTime;
    }
    AiNoteAttack(slot, uint16_t(side | OWNER_BUILDING), ownerSlot, ownerWord, b.pendingDamage >= b.hitPoints);
}

// Works like DamageBuilding, but scales the damage by the armour of the victim's side first.
void DamageUnit(int32_t side, int32_t slot, double damage, uint16_t ownerWord, int32_t ownerSlot)
{
    if (!SideValid(side) || !SlotValid(slot)) return;
    Unit& u = gUnits[side][slot];
    const UnitType* t = TypeOf(u);
    if (!t) return;
    damage = ArmourScaledDamage(damage, t->armourPercent[side]);
    double old = u.pendingDamage;
    u.pendingDamage = old + damage;
    int reached = old < u.hitPoints && u.pendingDamage >= u.hitPoints;
    if (reached) CreditKill(side, ownerWord, ownerSlot, t->damageFlag, true);
    int as = ownerWord & OWNER_SIDE_MASK;
    // Squads raise no warning and do not refresh the timer, so hits on them cannot hold back the
    // warning for another unit.
    if (ownerWord != 0 && as != side && t->squadSize == 0) {
        if (gGameTime - UnitHeaderLastHit(side) > 60.0) {
            int px, py;
            UnitPixelPosition(uint16_t(side), uint16_t(slot), &px, &py);
            ViewMarkWarning(side, px / 32, py / 32, 115, gPlayers[side].race == 2 ? 20 : 2);
        }
        UnitHeaderLastHit(side) = gGameTime;
    }
    AiNoteAttack(slot, uint16_t(side | OWNER_UNIT), ownerSlot, ownerWord, u.pendingDamage >= u.hitPoints);
}

int UnitWeaponSlotsCheck(const Unit* units, int count, const char** why)
{
    const char* dummy;
    // Pointing why at a local lets the failure paths write a reason without testing for null. On
    // success the caller's pointer is left unchanged.
    if (!why) why = &dummy;
    if (!units || count < 0) { *why = "unit table"; return -1; }
    for (int i = 0; i < count; i++)
        for (const WeaponSlot& w : units[i].weapons) {
            if (w.weaponDef >= MAX_WEAPON_DEFS) { *why = "unit weapon definition"; return -1; }
            if (w.active > 1 || w.loaded > 1) { *why = "unit weapon ready flags"; return -1; }
            // An infinite or NaN reload time would never count down to zero, so it is refused
            // along with bad indexes.
            if (!std::isfinite(w.reloadLeft)) { *why = "unit weapon reload time"; return -1; }
        }
    return 0;
}
