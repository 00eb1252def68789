// Flying unit movement: cell chains sorted by altitude, traced routes flown along the step
// table's tracks, the loop-back path and holding or circling at the goal.
#pragma once
#include <cstdint>

enum { CELL_CHAIN_MAX = 800 };  // links walked at most; a longer chain is damaged

void CellChainInsert(int side, int slot, int x, int y);
void CellChainRemove(int side, int slot);
int  UnitOnCircleCell(int side, int slot);
void GroupListAddAir(int side, int slot, int* count);
void GroupCentre(int side, int count, int* x, int* y);
int  StartRowIndex(int row, int wantedRow);
int  UnitPlanGroupMove();
void UnitPlanMove();
int  UnitStateCheckTarget();
