// Pieces of the small hand-made worlds the computer player's tests set up.
#pragma once
#include <cstdint>

// Weapon i hits targetMask `mask` with the same power and reach for every side.
void AiFixtureWeapon(int i, int mask, double power, int range);
// A unit in the side's first free slot: type, cell, 50 hit points, in no force, order and
// state 1. The map is left alone. 0 when the side has no free slot.
int AiFixtureUnit(int side, int type, int x, int y);
// A building in the side's first free slot: type, cell, 100 hit points, at work. The map is
// left alone. 0 when the side has no free slot.
int AiFixtureBuilding(int side, int type, int x, int y);
// The map cell names the side's unit or building as its occupant.
void AiFixtureOccupyByUnit(int side, int unit, int x, int y);
void AiFixtureOccupyByBuilding(int side, int building, int x, int y);
// A hash of everything in the simulation the computer player must not touch: all but its
// records, the AI fields of units and buildings, stream 2, the local order queue and the
// group tags. Equal before and after a step of it when it acts only through the issuers.
uint64_t AiOutsideDigest();
// The same without the game's random stream: the direct issuer of an attack on a building
// scatters its aim point with it, alike on every peer.
uint64_t AiOutsideDigestButGameStream();
