// Defence towers: one weapon on a turret of 24 facings. Idle towers sweep back and forth and
// now and then look for the enemy that needs the least turning; a tower with a target turns
// to it at double speed and fires whenever loaded. Activities 122 (scan) and 123 (track).
#pragma once
#include <cstdint>

enum {
    TOWER_SLOTS     = 32,       // per side; record 0 counts the records in use
    TOWER_RANGE_MAX = 128,
};

#pragma pack(push, 1)
struct TowerWeaponSlot {
    uint16_t building;          // tower slot, 0 = free record. Header: records in use
    int32_t  facing;            // 1..24
    int32_t  reserved;          // 1 at creation
    int32_t  turnDir;           // +1 / -1
    int32_t  sweepLength;
    int32_t  sweepLeft;
    uint16_t targetOwner;
    int32_t  targetSlot;
    int32_t  sightRadius;
    int32_t  range;             // search radius in cells, 0..128
    uint8_t  weapon;
    uint8_t  active;
    uint8_t  loaded;
    double   reloadLeft;
    int32_t  roundsLeft;
    int32_t  magazinesLeft;
};
static_assert(sizeof(TowerWeaponSlot) == 55);
#pragma pack(pop)

extern TowerWeaponSlot gTowerSlots[8][TOWER_SLOTS];

inline bool TowerClass(int cls) { return cls == 5 || cls == 25; }

void TowersClear();
// First free record 1..31 of the side, 0 when none.
int  TowerSlotFind(int side);
// Fills record sub for the tower in building slot `slot` (creation).
void TowerSlotInit(int side, int sub, int slot, int buildingType);
void TowerSlotFree(int side, int sub);
// The tower record of a building, or null when it has none.
TowerWeaponSlot* TowerOf(int side, int slot);
int  TowerFacingOf(int side, int slot);
int  TowerClampRange(int range);
// Offset that centres the building's main sprite on its footprint, in pixels.
void BuildingSpriteOffset(int buildingType, int32_t* x, int32_t* y);

void TowerReloadTick(int side, int slot, double budget);
int  TowerFindTarget(int side, int slot, uint16_t* owner, int* targetSlot);
void TowerFire(int side, int slot, int px, int py, int altitude, int kind);
// Order 123: target (owner word, slot) for the tower; 0 when refused (no tower record, a dead
// or free target, or one outside the tower's range).
int  TowerSetTarget(int side, int slot, uint16_t owner, int targetSlot);
// Checks tower records read from a file before they are taken over: 0 sound, else -1.
int  TowersCheck(const TowerWeaponSlot* t, int sides, const char** why);
