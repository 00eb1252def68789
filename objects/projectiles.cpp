/*
 * Flies shots from launch to impact and plays map effects, using two fixed tables whose record 0
 * keeps the live count. LaunchProjectile fills a free record from the weapon's definition.
 * ProjectilesStep then points gTickProjectile at each live record in turn for ProjectileUpdate,
 * which re-aims, moves and animates the shot, drops trail effects and deals damage through
 * ApplyAreaDamage. EffectsStep drives EffectAnimate the same way through gTickEffect. Positions
 * wrap with the pixel masks, and progress is worked out from gGameTime, so one step can catch up
 * on several frames, puffs or hits.
 */
#include "objects/projectiles.h"

#include <cmath>
#include <cstring>

#include "defs/anims.h"
#include "defs/defs.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "objects/weapons.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/movetab.h"
#include "world/outbox.h"
#include "world/session.h"

Projectile gProjectiles[PROJECTILES];
MapEffect  gMapEffects[MAP_EFFECTS];
int32_t    gPlacementMarkers[2];

// The live counts in the headers; the records are packed, so through copies.
static PackedField<int32_t> ProjectileCount() { return PackedField<int32_t>(&gProjectiles[0].inUse); }
// The returned field writes through to record 0, so ++ and -- on it change the stored count.
// Setting or clearing an inUse flag must be paired with one of them, because the step walks stop
// by this count.
static PackedField<int32_t> EffectCount() { return PackedField<int32_t>(&gMapEffects[0].inUse); }

// Frame 0 passes, so code that needs a real frame tests for it as well. The bound is the table's
// capacity, not the number of frames loaded.
static inline bool FrameOk(int f) { return f >= 0 && f < MAX_ANIM_FRAMES; }

// With first 100 and 8 frames per run, run 3 starts at 100 + 8 * 3 = 124. A first frame outside
// the loaded frames gives 0, which the callers treat as no picture.
int AnimRunFrame(int first, int run)
{
    if (first <= 0 || first >= gAnimFrameCount) return 0;
    int n = AnimFrameCount(first);
    if (n < 1 || run < 0) return first;
    int64_t f = first + int64_t(n) * run;
    // The whole run has to fit, not just its first frame: run 3 above needs at least 132 loaded
    // frames, otherwise run 0 is shown. The 64-bit sum keeps a large run from overflowing before
    // this test.
    return f + n <= gAnimFrameCount ? int(f) : first;
}

void ProjectilesClear()
{
    // Clearing record 0 with the rest also resets the live count.
    memset(gProjectiles, 0, sizeof gProjectiles);
    memset(gMapEffects, 0, sizeof gMapEffects);
}

void LoadPlacementMarkers()
{
    gPlacementMarkers[0] = DefsFindAnim("A_nie_mozna_postawic");
    gPlacementMarkers[1] = DefsFindAnim("A_mozna_postawic");
}

// The weapon's speed is the time needed per w.length of distance, so a larger value is a slower
// shot: length 32 and speed 0.5 over 320 pixels takes 5.0.
static double FlightTime(const WeaponDef& w, double dx, double dy, double dz)
{
    // A time of 0 means the shot arrives on its first update, and it also avoids the division.
    if (w.length <= 0) return 0.0;
    return std::sqrt(dx * dx + dy * dy + dz * dz) * w.speed / w.length;
}

// Returns 1 when a shot was launched and 0 for a bad weapon number or a full table. The record is
// built in a local copy and stored last, so a refused launch leaves the table untouched.
int LaunchProjectile(int sx, int sy, int sAlt, int tx, int ty, int tAlt, int weapon, int targetKind,
                     uint16_t targetOwner, int targetSlot, uint16_t ownerWord, int ownerSlot)
{
    if (weapon <= 0 || weapon >= MAX_WEAPON_DEFS) return 0;
    // Record 0 is the header, so at most 1499 shots can be live.
    if (ProjectileCount() >= PROJECTILES - 1) return 0;
    int i = 1;
    while (i < PROJECTILES && gProjectiles[i].inUse) i++;
    if (i >= PROJECTILES) return 0;
    const WeaponDef& w = gWeaponDefs[weapon];
    int os = ownerWord & OWNER_SIDE_MASK;
    // Per-side weapon values have a ninth column, 8, which serves owners outside the eight sides.
    int ps = os < 8 ? os : 8;
    Projectile p{};
    p.ownerWord = ownerWord;
    p.ownerSlot = ownerSlot;
    p.weapon = weapon;
    p.targetKind = uint8_t(targetKind);
    sx &= gPixelMaskX;
    sy &= gPixelMaskY;
    tx &= gPixelMaskX;
    ty &= gPixelMaskY;
    // Raised y is ground y less altitude, wrapped. On a map 4096 pixels high, y 10 at altitude 40
    // becomes -30 & 4095 = 4066.
    int sr = (sy - sAlt) & gPixelMaskY;
    int tr = (ty - tAlt) & gPixelMaskY;
    int score = 0;
    bool unitOwner = (ownerWord & OWNER_UNIT) && os < 8 && SlotValid(ownerSlot);
    if (unitOwner) score = gUnits[os][ownerSlot].score;
    int aimX, aimY;   // the record is packed: its fields are written from aligned copies
    // The result is an offset from the target. It is kept apart from the target so that
    // ProjectileUpdate can blend it in over the flight.
    ProjectileAim(score, w.missing[ps], sx, sy, tx, ty, &aimX, &aimY);
    p.aimX = aimX;
    p.aimY = aimY;
    int kind = w.projectileKind;
    // Kind 8 ignores the target it was given and flies straight along its owner's facing. Ranges
    // of 2 and 10 give a path of (10 - 2) * 16 = 128 pixels.
    if (kind == 8) {
        // A tower has no unit facing: its turret's facing stands in (set by the caller as the
        // owner slot's tower record).
        int f = 1;
        if (unitOwner) f = gUnits[os][ownerSlot].facing;
        else if ((ownerWord & OWNER_BUILDING) && os < 8 && SlotValid(ownerSlot)) f = TowerFacingOf(os, ownerSlot);
        // The facing indexes gDirectionAngles, so a value outside 1 to 24 falls back to 1.
        if (f < 1 || f > 24) f = 1;
        double dist = double(w.rangeMax[ps] - w.rangeMin[ps]) * 16.0;
        const DirectionAngle& a = gDirectionAngles[f];
        // Map y grows downwards, hence the minus on the sine.
        int ox = int(a.cosine * dist), oy = int(-a.sine * dist);
        tx = (sx + ox) & gPixelMaskX;
        ty = (sy + oy) & gPixelMaskY;
        // The raised end moves by the same oy as the ground end, so the shot keeps its launch
        // altitude.
        tr = (sr + oy) & gPixelMaskY;
        p.direction = f;
    } else {
        p.direction = DirectionTo(sx, sy, tx, ty);
    }
    int dir = p.direction;
    // Kinds 5 and 6 have a finer set of directions, with one animation run for each. Directions
    // count from 1 and runs from 0, hence the dir - 1 below.
    if (kind == 5 || kind == 6) dir = DirectionTo128(sx, sy, tx, ty);
    p.frame = AnimRunFrame(w.bulletAnim, dir - 1);
    if (kind == 5 || kind == 6) p.direction = dir;
    // Remembers where the current run begins, for looping and for switching to another direction's
    // run.
    p.firstFrame = p.frame;
    p.trailAnim = (w.smokeTime != 0.0 && w.smokeAnim != 0) ? w.smokeAnim : 0;
    p.startX = uint16_t(sx);
    p.startY = uint16_t(sy);
    p.startYRaised = uint16_t(sr);
    p.targetX = uint16_t(tx);
    p.targetY = uint16_t(ty);
    p.targetYRaised = uint16_t(tr);
    p.x = uint16_t(sx);
    p.y = uint16_t(sr);
    double pdx, pdy;
    // The path is measured between raised points, the short way round the map edges, because x and
    // y are stored as drawn.
    MapWrapDeltaPixelsF(sx, sr, tx, tr, &pdx, &pdy);
    p.pathDx = pdx;
    p.pathDy = pdy;
    p.launchTime = p.frameTime = p.trailTime = gGameTime;
    int hs = targetOwner & OWNER_SIDE_MASK;
    // Homing only on a unit of a real side and slot.
    if (w.aimMode == 1 && !(targetOwner & OWNER_BUILDING) && kind != 8 && OwnerIsUnit(targetOwner) &&
        hs < 8 && SlotValid(targetSlot)) {
        p.homingSide = uint16_t(hs);
        p.homingSlot = targetSlot;
    }
    // The update adds exploTime before each hit, so the first one falls at launch + exploExtra +
    // exploTime: with 1.0 and 2.0, 3.0 after launch.
    if (w.exploTime != 0.0) {
        p.nextPathDamage = gGameTime + w.exploExtra;
        p.pathDamage = 1;
    }
    int32_t gdx, gdy;
    MapWrapDeltaPixels(sx, sy, tx, ty, &gdx, &gdy);
    // The altitude goes in as the third side of the distance, so a shot from higher up takes
    // longer over the same ground.
    p.flightTime = FlightTime(w, gdx, gdy, sAlt);
    p.inUse = 1;
    gProjectiles[i] = p;
    ProjectileCount()++;
    return 1;
}

// Straight-line position at t after launch. It divides by flightTime, so callers must have ruled
// out 0 first.
static int PathPointX(const Projectile& p, double t)
{
    return (p.startX + int(t * p.pathDx / p.flightTime)) & gPixelMaskX;
}

// Works on the record gTickProjectile points at. A shot that arrives in this step still goes
// through the trail and path damage parts below, so the stretch before impact is not lost.
void ProjectileUpdate()
{
    Projectile& p = *gTickProjectile;
    if (p.weapon <= 0 || p.weapon >= MAX_WEAPON_DEFS) {
        p.inUse = 0;
        ProjectileCount()--;
        return;
    }
    const WeaponDef& w = gWeaponDefs[p.weapon];
    int os = p.ownerWord & OWNER_SIDE_MASK;
    int ps = os < 8 ? os : 8;
    double e = gGameTime - p.launchTime;
    bool instant = !(p.flightTime > 0.0);
    // The aim offset grows with the part of the flight done: an aimX of 40 at a quarter of the way
    // shifts the end point by 10, and by the full 40 on arrival.
    int ox = instant ? p.aimX : int(e / p.flightTime * p.aimX);
    int oy = instant ? p.aimY : int(e / p.flightTime * p.aimY);
    if (e >= p.flightTime) { ox = p.aimX; oy = p.aimY; }
    int ax, ay, ar;
    // Kind 8 keeps the direction it was launched with; the others are turned towards their end
    // point each step.
    bool refresh = w.projectileKind != 8;
    int hs = p.homingSide, hsl = p.homingSlot;
    // A homing shot follows its unit only while the slot holds a living one. Otherwise it carries
    // on from the target point stored last.
    if (hsl != 0 && w.aimMode == 1 && hs < 8 && SlotValid(hsl) && gUnits[hs][hsl].type != 0 &&
        gUnits[hs][hsl].hitPoints > 0.0) {
        int ux, uy;
        UnitPixelPosition(uint16_t(hs), uint16_t(hsl), &ux, &uy);
        ax = (ux + ox) & gPixelMaskX;
        ay = (uy + oy) & gPixelMaskY;
        ar = (ay - gUnits[hs][hsl].altitude) & gPixelMaskY;
        p.targetX = uint16_t(ax);
        p.targetY = uint16_t(ay);
        p.targetYRaised = uint16_t(ar);
        refresh = true;
    } else {
        ax = (p.targetX + ox) & gPixelMaskX;
        ay = (p.targetY + oy) & gPixelMaskY;
        ar = (p.targetYRaised + oy) & gPixelMaskY;
    }
    double pdx, pdy;
    // The path is measured afresh from the launch point, so a moving target bends the course
    // without rounding errors building up.
    MapWrapDeltaPixelsF(p.startX, p.startYRaised, ax, ar, &pdx, &pdy);
    p.pathDx = pdx;
    p.pathDy = pdy;
    {
        int32_t gdx, gdy;
        MapWrapDeltaPixels(p.startX, p.startY, ax, ay, &gdx, &gdy);
        int alt = (p.startY - p.startYRaised) & gPixelMaskY;
        // The wrapped difference gives back the launch altitude. More than half the map height
        // means the raised point lay below the ground point, and that counts as 0.
        if (alt > gMapPixelHeight / 2) alt = 0;
        p.flightTime = FlightTime(w, gdx, gdy, alt);
    }
    double T = p.launchTime + p.flightTime;
    bool arrived = !(p.flightTime > 0.0) || e >= p.flightTime;
    if (arrived) {
        // The target kind doubles as the effect's layer: 1 for ground, 2 for air.
        if (w.hitEffect > 0) AddMapEffect(ax, ar, w.hitEffect, gGameTime, p.targetKind);
        p.x = uint16_t(ax);
        p.y = uint16_t(ar);
        if (gPlanetLive && w.hitSound > 0) OutboxSound(OUTBOX_ALL_SIDES, w.hitSound, ax / 32, ay / 32);
        p.inUse = 0;
        ProjectileCount()--;
        ApplyAreaDamage(ax / 32, ay / 32, p.targetKind, w.power[ps], int32_t(w.fireRange[ps]), w.aimFlag,
                        p.ownerWord, p.ownerSlot);
    } else {
        p.x = uint16_t((p.startX + int(e * p.pathDx / p.flightTime)) & gPixelMaskX);
        p.y = uint16_t((p.startYRaised + int(e * p.pathDy / p.flightTime)) & gPixelMaskY);
    }
    if (refresh) {
        bool fine = w.projectileKind == 5 || w.projectileKind == 6;
        int d = fine ? DirectionTo128(p.x, p.y, ax, ar) : DirectionTo(p.x, p.y, ax, ar);
        if (d != p.direction && w.bulletAnim > 0) {
            int first = AnimRunFrame(w.bulletAnim, d - 1);
            // Keeps the place within the run when the direction changes: frame 103 of a run
            // starting at 100 becomes 127 in a run starting at 124.
            p.frame = first + (p.frame - p.firstFrame);
            p.firstFrame = first;
            if (!FrameOk(p.frame) || p.frame >= gAnimFrameCount) p.frame = first;
        }
        p.direction = d;
    }
    // Sprite frames.
    if (FrameOk(p.frame) && p.frame > 0) {
        double t = gAnimFrames[p.frame].duration;
        if (t > 0.0) {
            double a = gGameTime - p.frameTime;
            // The time left over is taken off again below, so frameTime ends as the start of the
            // frame shown. With duration 0.25, 0.6 elapsed moves two frames on and leaves the
            // third begun 0.1 ago.
            p.frameTime = gGameTime;
            for (int guard = 0; a > 0 && guard < MAX_ANIM_FRAMES; guard++) {
                if (a >= t) {
                    int next = gAnimFrames[p.frame].next;
                    // The next field is a relative step, and 0 marks the end of the run, where the
                    // shot's animation loops.
                    p.frame = next == 0 ? p.firstFrame : p.frame + next;
                    if (!FrameOk(p.frame)) p.frame = p.firstFrame;
                    a -= t;
                } else {
                    p.frameTime -= a;
                    a = 0;
                }
            }
        }
    }
    // An instant shot has no path to follow, and the code below divides by flightTime.
    if (!(p.flightTime > 0.0)) return;
    // Trail.
    if (p.trailAnim && w.smokeTime > 0.0) {
        double a = gGameTime - p.trailTime;
        // Puffs are placed at their exact times, not at the step's: with smokeTime 0.5, a last
        // puff at 2.0 and the time now 3.2, they go at 2.5 and 3.0. The guard bounds the work
        // after a long gap.
        for (int guard = 0; a >= w.smokeTime && guard < 1000; guard++) {
            p.trailTime += w.smokeTime;
            if (p.trailTime >= T) break;
            double at = p.trailTime - p.launchTime;
            int x = PathPointX(p, at);
            int y = (p.startYRaised + int(at * p.pathDy / p.flightTime)) & gPixelMaskY;
            // The puff's start time may lie in the past, so EffectAnimate moves it on to its
            // proper age.
            AddMapEffect(x, y, p.trailAnim, p.trailTime, 1);
            a -= w.smokeTime;
        }
    }
    // Damage along the path: the ground point takes y from the launch ground y.
    if (p.pathDamage == 1 && w.exploTime > 0.0) {
        double a = gGameTime - p.nextPathDamage;
        for (int guard = 0; a >= w.exploTime && guard < 1000; guard++) {
            p.nextPathDamage += w.exploTime;
            // Points at or after arrival are left out, since the impact deals its own damage
            // there.
            if (p.nextPathDamage >= T) break;
            double at = p.nextPathDamage - p.launchTime;
            int x = PathPointX(p, at);
            int y = (p.startY + int(at * p.pathDy / p.flightTime)) & gPixelMaskY;
            // Path hits use powerWhole and blastRings, not the per-side power and fireRange that
            // the impact uses and that upgrades change.
            ApplyAreaDamage(x / 32, y / 32, p.targetKind, w.powerWhole, w.blastRings, w.aimFlag, p.ownerWord,
                            p.ownerSlot);
            a -= w.exploTime;
        }
    }
}

// Returns 1 when the effect was placed and 0 for a frame that is not loaded or a full table. A
// layer outside 0 to 2 becomes 1.
int AddMapEffect(int x, int y, int firstFrame, double startTime, int layer)
{
    if (firstFrame <= 0 || firstFrame >= gAnimFrameCount) return 0;
    if (EffectCount() >= MAP_EFFECTS - 1) return 0;
    int i = 1;
    while (i < MAP_EFFECTS && gMapEffects[i].inUse) i++;
    if (i >= MAP_EFFECTS) return 0;
    MapEffect& e = gMapEffects[i];
    e.x = uint16_t(x & gPixelMaskX);
    e.y = uint16_t(y & gPixelMaskY);
    e.frame = firstFrame;
    e.time = startTime;
    e.layer = uint8_t(layer >= 0 && layer <= 2 ? layer : 1);
    e.inUse = 1;
    EffectCount()++;
    return 1;
}

// Unlike a shot's animation, an effect plays once: a next of 0 frees the record.
void EffectAnimate()
{
    MapEffect& e = *gTickEffect;
    if (!FrameOk(e.frame)) {
        e.inUse = 0;
        EffectCount()--;
        return;
    }
    double t = gAnimFrames[e.frame].duration;
    // A frame without a duration stays up until something else removes it, such as
    // RemoveEffectsOfAnim.
    if (!(t > 0.0)) return;
    double a = gGameTime - e.time;
    if (a > 0) e.time = gGameTime;
    // t stays the duration of the frame shown when the step began.
    for (int guard = 0; a > 0 && guard < MAX_ANIM_FRAMES; guard++) {
        if (a >= t) {
            int next = gAnimFrames[e.frame].next;
            if (next == 0) {
                e.inUse = 0;
                EffectCount()--;
                return;
            }
            int f = e.frame + next;
            if (!FrameOk(f)) {
                e.inUse = 0;
                EffectCount()--;
                return;
            }
            e.frame = f;
            a -= t;
        } else {
            e.time -= a;
            a = 0;
        }
    }
}

// Matches the whole frame range of the animation, so an effect is found however far it has played.
void RemoveEffectsOfAnim(int first)
{
    if (!FrameOk(first) || first == 0) return;
    int last = AnimLastFrame(first);
    if (last < first) last = first;
    int left = EffectCount();
    for (int i = 1; i < MAP_EFFECTS && left > 0; i++) {
        MapEffect& e = gMapEffects[i];
        if (!e.inUse) continue;
        left--;
        if (e.frame >= first && e.frame <= last) {
            e.inUse = 0;
            EffectCount()--;
        }
    }
}

void ProjectilesStep()
{
    // Taken before the walk, because updates lower the count as shots land. The walk ends once
    // that many live records have been stepped.
    int left = ProjectileCount();
    for (int i = 1; i < PROJECTILES && left > 0; i++) {
        if (!gProjectiles[i].inUse) continue;
        left--;
        gTickProjectile = &gProjectiles[i];
        ProjectileUpdate();
    }
    gTickProjectile = nullptr;
}

void EffectsStep()
{
    int left = EffectCount();
    for (int i = 1; i < MAP_EFFECTS && left > 0; i++) {
        if (!gMapEffects[i].inUse) continue;
        left--;
        gTickEffect = &gMapEffects[i];
        EffectAnimate();
    }
    gTickEffect = nullptr;
}

static bool Finite(double v) { return std::isfinite(v); }

// Stops at the first bad record and names the reason. The limits protect the code that later uses
// these fields as table indexes and map positions.
int ProjectilesCheck(const Projectile* t, int count, const char** why)
{
    const char* dummy;
    if (!why) why = &dummy;
    if (!t || count != PROJECTILES) { *why = "projectile table size"; return -1; }
    int live = 0;
    // From the map size itself: a staged planet file's size is in place before its pixel masks.
    int W = gMapWidth * 32, H = gMapHeight * 32;
    for (int i = 1; i < PROJECTILES; i++) {
        const Projectile& p = t[i];
        if (p.inUse != 0 && p.inUse != 1) { *why = "projectile in-use flag"; return -1; }
        if (!p.inUse) continue;
        live++;
        if (p.weapon < 1 || p.weapon > 31) { *why = "projectile weapon"; return -1; }
        // The coordinates are unsigned, so only the upper edge needs a test.
        if (p.x >= W || p.startX >= W || p.targetX >= W || p.y >= H || p.startY >= H || p.startYRaised >= H ||
            p.targetY >= H || p.targetYRaised >= H) {
            *why = "projectile position outside the map";
            return -1;
        }
        if (p.targetKind < 1 || p.targetKind > 2) { *why = "projectile target kind"; return -1; }
        if (p.homingSlot != 0 && (p.homingSide >= 8 || p.homingSlot < 1 || p.homingSlot > 99)) {
            *why = "projectile homing target";
            return -1;
        }
        if ((p.ownerWord & OWNER_SIDE_MASK) >= 8 || p.ownerSlot < 0 || p.ownerSlot > 99) {
            *why = "projectile owner";
            return -1;
        }
        if (!FrameOk(p.frame) || !FrameOk(p.firstFrame) || !FrameOk(p.trailAnim)) {
            *why = "projectile frame";
            return -1;
        }
        // A NaN or infinite value would spoil each later time comparison and position.
        if (!Finite(p.pathDx) || !Finite(p.pathDy) || !Finite(p.launchTime) || !Finite(p.flightTime) ||
            !Finite(p.frameTime) || !Finite(p.trailTime) || !Finite(p.nextPathDamage)) {
            *why = "projectile time";
            return -1;
        }
    }
    int32_t header;
    memcpy(&header, &t[0].inUse, sizeof header);
    // A wrong header would make the walks stop early or launches be refused.
    if (header != live) { *why = "projectile count"; return -1; }
    return 0;
}

int EffectsCheck(const MapEffect* t, int count, const char** why)
{
    const char* dummy;
    if (!why) why = &dummy;
    if (!t || count != MAP_EFFECTS) { *why = "effect table size"; return -1; }
    int live = 0;
    for (int i = 1; i < MAP_EFFECTS; i++) {
        const MapEffect& e = t[i];
        if (e.inUse != 0 && e.inUse != 1) { *why = "effect in-use flag"; return -1; }
        if (!e.inUse) continue;
        live++;
        if (e.layer > 2) { *why = "effect layer"; return -1; }
        if (!FrameOk(e.frame)) { *why = "effect frame"; return -1; }
        if (!Finite(e.time)) { *why = "effect time"; return -1; }
    }
    int32_t header;
    memcpy(&header, &t[0].inUse, sizeof header);
    if (header != live) { *why = "effect count"; return -1; }
    return 0;
}

int CombatTablesCheck()
{
    // The reason is dropped; callers learn only whether all four checks passed, and the first
    // failure skips the rest.
    const char* why = nullptr;
    return ProjectilesCheck(gProjectiles, PROJECTILES, &why) == 0 && EffectsCheck(gMapEffects, MAP_EFFECTS, &why) == 0 &&
           TowersCheck(&gTowerSlots[0][0], 8, &why) == 0 &&
           UnitWeaponSlotsCheck(&gUnits[0][0], SIDES * SIDE_SLOTS, &why) == 0;
}
