/*
 * Runs the turrets of defence towers. A tower's weapon record sits in gTowerSlots and is tied to
 * its building through Building.subSlot; TowerOf accepts the pair when both ends agree.
 * TowerStateScan turns an idle turret and asks TowerFindTarget for an enemy; a find stores the
 * target and sets activity 123 for TowerStateTrack, which aims, fires through TowerFireShot and
 * returns to 122 when the target is lost. Both work on the tower named by gTickSide, gTickSlot and
 * gTickBuilding and pay for turning out of gStepBudget. A shot clears loaded, so TowerReloadTick
 * has to run before the next one.
 */
#include "objects/towers.h"

#include <cmath>
#include <cstring>

#include "defs/anims.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "objects/handlers.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "objects/weapons.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/session.h"

TowerWeaponSlot gTowerSlots[8][TOWER_SLOTS];

// Record 0 holds no tower: its building field is the side's count of records in use, which
// TowerSlotInit raises, TowerSlotFree lowers and TowersCheck recounts.
static PackedField<uint16_t> TowerCount(int side) { return PackedField<uint16_t>(&gTowerSlots[side][0].building); }

void TowersClear() { memset(gTowerSlots, 0, sizeof gTowerSlots); }

// Bounds the work of TowerFindTarget: at 128 the searched diamond already holds 2 * 128 * 129 + 1
// = 33025 cells.
int TowerClampRange(int range) { return range < 0 ? 0 : range > TOWER_RANGE_MAX ? TOWER_RANGE_MAX : range; }

int TowerSlotFind(int side)
{
    if (!SideValid(side)) return 0;
    for (int i = 1; i < TOWER_SLOTS; i++)
        if (gTowerSlots[side][i].building == 0) return i;
    return 0;
}

// The record must be free, as found by TowerSlotFind: the count goes up without a look at the old
// contents, so filling a used record would count it twice and TowersCheck would reject the table.
// The building's subSlot is not set here, and TowerOf finds nothing until it holds sub.
void TowerSlotInit(int side, int sub, int slot, int buildingType)
{
    if (!SideValid(side) || sub < 1 || sub >= TOWER_SLOTS || buildingType <= 0 || buildingType >= MAX_BUILDING_TYPES)
        return;
    const BuildingType& bt = gBuildingTypes[buildingType];
    TowerWeaponSlot& t = gTowerSlots[side][sub];
    t = TowerWeaponSlot{};
    t.building = uint16_t(slot);
    t.facing = 1;
    t.reserved = 1;
    t.turnDir = 1;
    t.sweepLength = t.sweepLeft = 30;
    t.sightRadius = bt.sight;
    // A weapon number outside the table becomes 0, an unarmed tower: its range stays 0 and
    // TowerFireShot refuses to fire.
    int w = bt.weapon > 0 && bt.weapon < MAX_WEAPON_DEFS ? bt.weapon : 0;
    t.weapon = uint8_t(w);
    if (w) {
        t.active = t.loaded = 1;
        t.range = TowerClampRange(gWeaponDefs[w].rangeMax[side]);
    }
    TowerCount(side)++;
}

void TowerSlotFree(int side, int sub)
{
    // The test for a record already free keeps a second call from lowering the count again. The
    // other fields keep their old values until TowerSlotInit resets the record.
    if (!SideValid(side) || sub < 1 || sub >= TOWER_SLOTS || gTowerSlots[side][sub].building == 0) return;
    gTowerSlots[side][sub].building = 0;
    TowerCount(side)--;
}

TowerWeaponSlot* TowerOf(int side, int slot)
{
    if (!SideValid(side) || !SlotValid(slot)) return nullptr;
    const Building& b = gBuildings[side][slot];
    if (b.type <= 0 || b.type >= MAX_BUILDING_TYPES || !TowerClass(gBuildingTypes[b.type].typeClass)) return nullptr;
    if (b.subSlot < 1 || b.subSlot >= TOWER_SLOTS) return nullptr;
    TowerWeaponSlot& t = gTowerSlots[side][b.subSlot];
    // The record has to name this building in return: a stale subSlot that leads to another
    // tower's record, or to a free one, gives null.
    return t.building == slot ? &t : nullptr;
}

int TowerFacingOf(int side, int slot)
{
    TowerWeaponSlot* t = TowerOf(side, slot);
    return t ? t->facing : 1;
}

// Takes the room left around the sprite's box on a footprint of 32-pixel cells, halves it and
// subtracts the box's own offset. With sizeA 2, boxWidth 50 and boxLeft 3 the x offset is (64 -
// 50) / 2 - 3 = 4. A missing type, frame or sprite gives 0, 0.
void BuildingSpriteOffset(int type, int32_t* outX, int32_t* outY)
{
    *outX = *outY = 0;
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return;
    int k = gBuildingTypes[type].anims[0];
    if (k <= 0 || k >= MAX_ANIM_FRAMES) return;
    int s = gAnimFrames[k].sprite;
    if (s <= 0 || s >= SPRITE_CAPACITY) return;
    const uint8_t* d = SpriteData(s);
    if (!d) return;
    RleSpriteHeader h;
    memcpy(&h, d, sizeof h);
    *outX = (gBuildingTypes[type].sizeA * 32 - int(h.boxWidth)) / 2 - int(h.boxLeft);
    *outY = (gBuildingTypes[type].sizeB * 32 - int(h.boxHeight)) / 2 - int(h.boxTop);
}

void TowerReloadTick(int side, int slot, double budget)
{
    TowerWeaponSlot* t = TowerOf(side, slot);
    // A loaded weapon returns early, so time that passes while it is ready is not saved up for the
    // next reload.
    if (!t || t->loaded == 1) return;
    t->reloadLeft -= budget;
    if (t->reloadLeft <= 0.0) {
        t->reloadLeft = 0.0;
        t->loaded = 1;
    }
}

// Corrects a single turn, enough for steps of one facing from 1..24: 25 becomes 1 and 0 becomes
// 24.
static inline int Wrap24(int f) { return f > 24 ? f - 24 : f < 1 ? f + 24 : f; }

// Reads the relation from this side's row alone; what the other side has set towards it is not
// consulted.
static bool Enemy(int side, int other)
{
    return other >= 0 && other < 8 && other != side && gAlliances[side][other] == 2;
}

// Picks the enemy that needs the fewest facings of turning, not the nearest one. Among equals the
// first found stays, so the order of the walk is part of the result. The outputs are written only
// when something is found.
int TowerFindTarget(int side, int slot, uint16_t* owner, int* targetSlot)
{
    TowerWeaponSlot* t = TowerOf(side, slot);
    if (!t) return 0;
    int tx, ty;
    BuildingCentrePixel(uint16_t(side), uint16_t(slot), &tx, &ty);
    int cx = tx / 32, cy = ty / 32;
    int r = TowerClampRange(t->range);
    // 30 lies above the largest possible turn, 12, so the first enemy met is taken, and a value
    // still at 30 means none. A turn of 0 cannot be beaten and ends both loops.
    int best = 30;
    for (int i = -r; i <= r && best > 0; i++)
        for (int j = -r; j <= r && best > 0; j++) {
            // Cuts the square down to a diamond: range 2 leaves 13 of the 25 cells.
            if (std::abs(i) + std::abs(j) > r) continue;
            // The masks wrap the cell round the map, so a tower near an edge looks across it.
            const MapCell& c = MapCellAt((cx + i) & gCellMaskX, (cy + j) & gCellMaskY);
            int px = 0, py = 0, found = 0;
            uint16_t fo = 0;
            int fs = 0;
            if (c.occupant && !(c.occupantKind & OCCUPANT_DECORATION)) {
                int os = c.occupantKind & OWNER_SIDE_MASK;
                if (Enemy(side, os) && SlotValid(c.occupant)) {
                    if (c.occupantKind & OWNER_UNIT) {
                        if (gUnits[os][c.occupant].hitPoints > 0.0) {
                            UnitPixelPosition(uint16_t(os), c.occupant, &px, &py);
                            found = 1;
                        }
                    } else if (c.occupantKind & OWNER_BUILDING) {
                        if (gBuildings[os][c.occupant].hitPoints > 0.0) {
                            BuildingCentrePixel(uint16_t(os), c.occupant, &px, &py);
                            found = 1;
                        }
                    }
                    fo = c.occupantKind;
                    fs = c.occupant;
                }
            }
            // Pass 0 weighs the occupant found above, pass 1 the first living enemy in the cell's
            // chain of units; units further down that chain are not compared.
            for (int pass = 0; pass < 2; pass++) {
                if (pass == 1) {
                    found = 0;
                    uint16_t id = c.unitHead;
                    // 800 is 8 sides of 100 slots, so a chain that closes into a circle still
                    // ends.
                    for (int guard = 0; id && guard < 800; guard++) {
                        int us = ObjectIdSide(id), ul = ObjectIdSlot(id);
                        if (us >= 8 || !SlotValid(ul)) break;
                        if (Enemy(side, us) && gUnits[us][ul].hitPoints > 0.0) {
                            UnitPixelPosition(uint16_t(us), uint16_t(ul), &px, &py);
                            fo = uint16_t(us | OWNER_UNIT);
                            fs = ul;
                            found = 1;
                            break;
                        }
                        id = gUnits[us][ul].link;
                    }
                }
                if (!found) continue;
                int d = DirectionTo(tx, ty, px, py);
                // Takes the shorter way round: facing 23 and direction 2 give 21, which is over 12
                // and becomes 3.
                int turn = ((t->facing - d) % 24 + 24) % 24;
                if (turn > 12) turn = 24 - turn;
                if (turn < best) {
                    best = turn;
                    *owner = fo;
                    *targetSlot = fs;
                }
            }
        }
    return best < 30;
}

// Returns 1 when the shot was spent, 0 with nothing changed when there is no weapon or it cannot
// hit this kind of target. loaded is not tested here; TowerStateTrack does that before it calls.
static int TowerFireShot(int side, int slot, int px, int py, int altitude, int kind)
{
    TowerWeaponSlot* t = TowerOf(side, slot);
    if (!t || t->weapon == 0 || t->weapon >= MAX_WEAPON_DEFS) return 0;
    const WeaponDef& w = gWeaponDefs[t->weapon];
    if (!(w.targetMask & (kind == TARGET_AIR ? 2 : 1))) return 0;
    t->roundsLeft--;
    t->reloadLeft = w.shortTime;
    t->loaded = 0;
    uint16_t me = uint16_t(side | OWNER_BUILDING);
    // TowerMuzzle takes the muzzle number, then 1 for x or 0 for y.
    int m1x = TowerMuzzle(side, slot, 1, 1), m1y = TowerMuzzle(side, slot, 1, 0);
    px &= gPixelMaskX;
    py &= gPixelMaskY;
    switch (w.projectileKind) {
    // Kinds 2 and 6 fire from both muzzles: the second one here, the first by falling through.
    case 2:
    case 6:
        LaunchProjectile(TowerMuzzle(side, slot, 2, 1), TowerMuzzle(side, slot, 2, 0), 0, px, py, altitude,
                         t->weapon, kind, t->targetOwner, t->targetSlot, me, slot);
        [[fallthrough]];
    case 1:
    case 5:
    case 8:
        LaunchProjectile(m1x, m1y, 0, px, py, altitude, t->weapon, kind, t->targetOwner, t->targetSlot, me, slot);
        if (gPlanetLive && w.fireSound > 0) OutboxSound(OUTBOX_ALL_SIDES, w.fireSound, m1x / 32, m1y / 32);
        break;
    // Kinds 3 and 4 launch no projectile; the hit is worked out at once. Kind 4 only adds an
    // effect at muzzle 2 and falls through, so damage is applied once for either.
    case 4:
        if (w.fireEffect > 0) {
            int m2x = TowerMuzzle(side, slot, 2, 1), m2y = TowerMuzzle(side, slot, 2, 0);
            int d = DirectionTo(m2x, m2y, px, py);
            AddMapEffect(m2x, m2y, AnimRunFrame(w.fireEffect, d - 1), gGameTime, 1);
        }
        [[fallthrough]];
    case 3: {
        int d = DirectionTo(m1x, m1y, px, py);
        int sx, sy;
        ProjectileAim(0, w.missing[side], m1x, m1y, px, py, &sx, &sy);
        if (w.fireEffect > 0) AddMapEffect(m1x, m1y, AnimRunFrame(w.fireEffect, d - 1), gGameTime, 1);
        // The aim offset moves the point of impact, so it is wrapped into the map again; hit
        // effect, sounds and damage all use the moved point.
        int ix = (px + sx) & gPixelMaskX, iy = (py + sy) & gPixelMaskY;
        if (w.hitEffect > 0) AddMapEffect(ix, iy - altitude, w.hitEffect, gGameTime, kind);
        if (gPlanetLive) {
            if (w.fireSound > 0) OutboxSound(OUTBOX_ALL_SIDES, w.fireSound, ix / 32, iy / 32);
            if (w.hitSound > 0) OutboxSound(OUTBOX_ALL_SIDES, w.hitSound, ix / 32, iy / 32);
        }
        ApplyAreaDamage(ix / 32, iy / 32, kind, w.power[side], int32_t(w.fireRange[side]), w.aimFlag, me, slot);
        break;
    }
    default:
        break;
    }
    return 1;
}

void TowerFire(int side, int slot, int px, int py, int altitude, int kind)
{
    TowerFireShot(side, slot, px, py, altitude, kind);
}

// The turret is the last of the building's n sprites, hence entry n - 1, and its frames follow
// each other by facing: with a first frame of 400, facing 24 shows 423.
static void TurretFrame(int side, int slot, const TowerWeaponSlot& t)
{
    Building& b = gBuildings[side][slot];
    const BuildingType& bt = gBuildingTypes[b.type];
    int n = bt.spriteQuantity;
    if (n < 1 || n > 11) return;
    int first = bt.anims[n];
    if (first <= 0) return;
    int f = first + t.facing - 1;
    if (f > 0 && f < MAX_ANIM_FRAMES) b.cycleFrames[n - 1] = f;
}

void TowerStateScan()
{
    int side = gTickSide, slot = gTickSlot;
    Building& b = *gTickBuilding;
    TowerWeaponSlot* t = TowerOf(side, slot);
    if (!t) { gStepBudget = 0.0; return; }
    double step = gBuildingTypes[b.type].cycleStep;
    // With a step of 0 the loop below would never use up the budget. The negated test catches NaN
    // as well.
    if (!(step > 0.0)) step = 0.1;
    // Pending damage makes the tower search at the very next step instead of waiting for a
    // multiple of 5; a search that finds nothing goes back to the normal rhythm.
    bool underAttack = b.pendingDamage > 0.0;
    bool taken = false;
    while (gStepBudget > 0.0 && !taken) {
        if (gStepBudget < step) {
            // A remainder too short for a step is taken off stepTime instead of being dropped.
            b.stepTime -= gStepBudget;
            gStepBudget = 0.0;
            break;
        }
        t->facing = Wrap24(t->facing + t->turnDir);
        t->sweepLeft--;
        if (t->sweepLeft % 5 == 0 || underAttack) {
            uint16_t owner = 0;
            int ts = 0;
            if (TowerFindTarget(side, slot, &owner, &ts)) {
                t->targetOwner = owner;
                t->targetSlot = ts;
                b.activity = 123;
                gPanelRedraw = 1;
                taken = true;
            } else if (t->sweepLeft != 0) {
                underAttack = false;
            } else {
                // End of a sweep: turn back with a new length. Starting from 30 the lengths run
                // 60, 50, 40 and 30 again (30 % 40 + 30 = 60, 60 % 40 + 30 = 50), with no random
                // draw.
                t->turnDir = -t->turnDir;
                t->sweepLength = (t->sweepLength % 40) + 30;
                t->sweepLeft = t->sweepLength;
            }
        }
        gStepBudget -= step;
        if (gStepBudget < 0.0) gStepBudget = 0.0;
    }
    TurretFrame(side, slot, *t);
}

void TowerStateTrack()
{
    int side = gTickSide, slot = gTickSlot;
    Building& b = *gTickBuilding;
    TowerWeaponSlot* t = TowerOf(side, slot);
    if (!t || b.progressFraction == 0.0) { gStepBudget = 0.0; return; }
    double step = gBuildingTypes[b.type].cycleStep * 0.5;
    if (!(step > 0.0)) step = 0.05;
    int x, y;
    BuildingCentrePixel(uint16_t(side), uint16_t(slot), &x, &y);
    int ts = t->targetOwner & OWNER_SIDE_MASK, tl = t->targetSlot;
    // The target is looked up afresh on each call, because it may have died or left its slot since
    // it was stored.
    bool lost = ts >= 8 || !SlotValid(tl);
    int px = 0, py = 0, alt = 0, kind = TARGET_GROUND;
    if (!lost && (t->targetOwner & OWNER_UNIT)) {
        const Unit& u = gUnits[ts][tl];
        lost = u.type == 0 || u.hitPoints <= 0.0;
        if (!lost) {
            UnitPixelPosition(uint16_t(ts), uint16_t(tl), &px, &py);
            // One cell more than TowerSetTarget allows, so that a target accepted at the edge is
            // not lost by a small move.
            lost = IsOutsideRange(0, TowerClampRange(t->range) + 1, x / 32, y / 32, px / 32, py / 32);
            alt = u.altitude;
            kind = alt != 0 ? TARGET_AIR : TARGET_GROUND;
        }
    } else if (!lost) {
        const Building& tb = gBuildings[ts][tl];
        lost = tb.type == 0 || tb.hitPoints <= 0.0;
        if (!lost) BuildingCentrePixel(uint16_t(ts), uint16_t(tl), &px, &py);
    }
    if (lost) {
        b.activity = 122;
        gPanelRedraw = 1;
        // The first scan step brings this to 0, so the tower searches at once and, finding
        // nothing, starts a new sweep the other way.
        t->sweepLeft = 1;
        return;
    }
    int wanted = DirectionTo(x, y, px, py);
    int dir = t->turnDir;
    while (gStepBudget > 0.0) {
        // Turning stops within two facings of the target. From 3 towards 22 the way ahead is 19,
        // more than 11, so it turns down through 2 and 1 to 24, where the difference is 2. An
        // exact half turn of 12 also goes down.
        int diff = ((t->facing - wanted) % 24 + 24) % 24;
        if (diff <= 2 || diff >= 22) break;
        if (gStepBudget >= step) {
            gStepBudget -= step;
            int ahead = ((wanted - t->facing) % 24 + 24) % 24;
            dir = ahead >= 1 && ahead <= 11 ? 1 : -1;
            t->facing = Wrap24(t->facing + dir);
        } else {
            b.stepTime -= gStepBudget;
            gStepBudget = 0.0;
        }
    }
    t->turnDir = dir;
    TurretFrame(side, slot, *t);
    // A shot needs budget left over from turning. After it the rest of the budget stays; loaded is
    // now 0, so another call before the reload fires nothing and sets the budget to 0.
    if (gStepBudget > 0.0 && t->loaded == 1 && TowerFireShot(side, slot, px, py, alt, kind)) return;
    gStepBudget = 0.0;
}

// Stores the target and nothing else: the activity is not changed here, and a refusal leaves the
// old target in place.
int TowerSetTarget(int side, int slot, uint16_t owner, int targetSlot)
{
    TowerWeaponSlot* t = TowerOf(side, slot);
    if (!t) return 0;
    int ts = owner & OWNER_SIDE_MASK;
    if (ts >= 8 || !SlotValid(targetSlot)) return 0;
    int px, py;
    if (owner & OWNER_UNIT) {
        const Unit& u = gUnits[ts][targetSlot];
        if (u.type == 0 || u.hitPoints <= 0.0) return 0;
        UnitPixelPosition(uint16_t(ts), uint16_t(targetSlot), &px, &py);
    } else {
        const Building& tb = gBuildings[ts][targetSlot];
        if (tb.type == 0 || tb.hitPoints <= 0.0) return 0;
        BuildingCentrePixel(uint16_t(ts), uint16_t(targetSlot), &px, &py);
    }
    int x, y;
    BuildingCentrePixel(uint16_t(side), uint16_t(slot), &x, &y);
    if (IsOutsideRange(0, TowerClampRange(t->range), x / 32, y / 32, px / 32, py / 32)) return 0;
    t->targetOwner = owner;
    t->targetSlot = targetSlot;
    return 1;
}

// The table is read as one flat run of 8 * TOWER_SLOTS records. Free records are skipped, whatever
// is left in them. The first bad value ends the check with its reason in why, which may be null.
int TowersCheck(const TowerWeaponSlot* t, int sides, const char** why)
{
    const char* dummy;
    if (!why) why = &dummy;
    if (!t || sides != 8) { *why = "tower table size"; return -1; }
    for (int s = 0; s < 8; s++) {
        int used = 0;
        for (int i = 1; i < TOWER_SLOTS; i++) {
            const TowerWeaponSlot& r = t[s * TOWER_SLOTS + i];
            if (r.building == 0) continue;
            used++;
            if (r.building > 99) { *why = "tower building slot"; return -1; }
            if (r.weapon >= MAX_WEAPON_DEFS) { *why = "tower weapon"; return -1; }
            if (r.range < 0 || r.range > TOWER_RANGE_MAX) { *why = "tower range"; return -1; }
            // TurretFrame adds the facing to a frame number and Wrap24 corrects a single turn, so
            // a value outside 1..24 could show frames that are not the turret's.
            if (r.facing < 1 || r.facing > 24) { *why = "tower facing"; return -1; }
            if (r.turnDir != 1 && r.turnDir != -1) { *why = "tower turn direction"; return -1; }
            // Target slot 0 means no target and passes whatever the owner word holds.
            if (r.targetSlot != 0 && ((r.targetOwner & OWNER_SIDE_MASK) >= 8 || r.targetSlot < 1 || r.targetSlot > 99)) {
                *why = "tower target";
                return -1;
            }
            if (!std::isfinite(r.reloadLeft)) { *why = "tower reload time"; return -1; }
        }
        uint16_t header;
        memcpy(&header, &t[s * TOWER_SLOTS].building, sizeof header);
        if (header != used) { *why = "tower record count"; return -1; }
    }
    return 0;
}
