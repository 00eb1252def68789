#include "engine/sprites.h"

void LoadCommonBanks() {}
void BankFreeAll() {}
