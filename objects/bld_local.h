// The building files' own business: calls into parts of the simulation that other files own.
#pragma once
#include <cstdint>

// Owned by other parts of the simulation; empty stand-ins in objects/bld_life.cpp until
// their owners land.
int  PlayerPickHeadquarters(int32_t side, int32_t x, int32_t y);
void PlayerCheckDefeat(int32_t side, int32_t forced);
void PlayerUnitsPurgeStray(int32_t side);
int  EnemyHqGone();
int  PlanetAttackRoll(int32_t mode);
void ApplyAreaDamage(int32_t x, int32_t y, int32_t mode, double damage, int32_t rings, int32_t flag,
                     uint16_t ownerWord, int32_t ownerSlot);
int  AddMapEffect(int32_t x, int32_t y, int32_t firstFrame, double startTime, int32_t layer);
void UnitDelete(int32_t side, int32_t slot);
void UnitUpdateDamageLevel(int32_t side, int32_t slot);
void RegionBlockFootprint(int32_t x, int32_t y, int32_t buildingType);
void RegionUnblockFootprint(int32_t x, int32_t y, int32_t buildingType);
void TowerReloadTick(int32_t side, int32_t slot, double budget);
void TransitArrivalRelease(int32_t side, int32_t planet);
void ResetTransitSlot(int32_t side, int32_t index);
void TransitRelease(int32_t side, int32_t slot);
int  TransitUnloadCargo(int32_t side, int32_t slot);
void TransitPlaceArrivals();
