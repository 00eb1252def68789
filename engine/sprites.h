// Sprite banks loaded into their pools.
#pragma once

void LoadCommonBanks();
void BankFreeAll();
