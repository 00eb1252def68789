// Pieces of the small hand-made worlds the computer player's tests set up.
#pragma once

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
