// The computer player's economy step and its parts.
#pragma once

void   AiEconomyStep(int side);
void   AiRepairStep(int side);
void   AiUnitProductionStep(int side);
// The slot of the side's powered building nearest to (x, y) at a non-zero distance, or -1
// when there is none or it lies within squared distance 15.
int    AiNearestPowered(int side, int x, int y);
void   AiPlaceRelays(int side);
int    AiAssignWorkers(int side);          // 1 when more housing is wanted
int    AiWorthStaffing(int side, int slot);
double AiEnergyRatio(int side);
int    AiStoreNeeded(int side);
void   AiBuildKeyBuildings(int side);
void   AiBuildDocks(int side);
void   AiMineStep(int side);
// Fills totals[0..4] (0 the sum) from the side's mines and may dismantle poor ones.
void   AiMineReview(int side, int totals[5], int allowance);
// Expected output per resource of a mine of that type at the cell, and how many of its
// resources were found in the own block, a neighbouring one and two blocks away.
void   AiMineYield(int type, int x, int y, int yields[5], int quality[3]);
int    AiMineYield(int side, int slot, int resource);   // of a standing mine
