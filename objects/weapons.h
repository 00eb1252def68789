// Weapons, aiming and damage: which weapon slot a unit uses, when it may fire, the aim point
// with a lead on moving targets, muzzles and scatter, firing by weapon kind with the magazine
// bookkeeping, and area damage on buildings and units.
#pragma once
#include <cstdint>

enum {
    AREA_RINGS_MAX = 16,      // upgrades raise fireRange; the ring count stops here
    TARGET_GROUND  = 1,
    TARGET_AIR     = 2,
};

int    UnitWeaponChoiceFor(int side, int slot, int kind);
// Current unit: number of active weapons that can hit the target's kind; moves (x, y) to the
// nearest cell from which one reaches.
int    UnitWeaponForRange(int* x, int* y);
int    TurretFollowsBody(int side, int slot);
// Current unit. mode 0: the attack target, 1: the followed object, 2: the attack target with
// the hover step of the flying check first.
void   UnitChaseAndFire(int mode);
// The firing tolerance test: w within t facing steps of d on the shorter side.
int    FacingWithin(int w, int d, int t);
void   UnitFireWeapons(int side, int slot, int choice, uint16_t targetOwner, int targetSlot, int px, int py);
void   WeaponFireAt(int side, int slot);
int    WeaponTrackTarget(int side, int slot);
double ProjectileFlightTime(int weapon, int x1, int y1, int x2, int y2);
void   PredictTargetPoint(int side, int slot, double t, int* x, int* y);
void   ProjectileAim(int score, int scatter, int x1, int y1, int x2, int y2, int* dx, int* dy);
int    UnitPixelAxis(int side, int slot, int axis);        // axis 1 x, 0 y
int    UnitDrawY(int side, int slot);
int    UnitCellOriginPixel(int side, int slot, int axis);
int    UnitMuzzleX(int side, int slot, int n, int axis);
int    UnitMuzzleScreenY(int side, int slot, int n);
void   SquadMuzzle(int side, int slot, int m, int* x, int* y);
int    TowerMuzzle(int side, int slot, int n, int axis);
double ArmourScaledDamage(double damage, int percent);
void   ApplyAreaDamage(int32_t x, int32_t y, int32_t mode, double damage, int32_t rings, int32_t flag,
                       uint16_t ownerWord, int32_t ownerSlot);
void   DamageBuilding(int32_t side, int32_t slot, double damage, uint16_t ownerWord, int32_t ownerSlot);
// Checks the weapon slots of unit records read from a file before they are taken over:
// definition below 32, ready flags 0 or 1. 0 sound, else -1 with a reason.
struct Unit;
int    UnitWeaponSlotsCheck(const Unit* units, int count, const char** why);
void   DamageUnit(int32_t side, int32_t slot, double damage, uint16_t ownerWord, int32_t ownerSlot);
