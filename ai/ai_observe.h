// The observe step: the units of a side played by a person defend themselves and fire at what
// passes while they go about their orders. The routines fill and use gAiTargets.
#pragma once

int  AiUnitAvailable(int side, int unit);
void AiAttackersOfUnit(int side, int slot);
void AiAttackersOfGroup(int side, int groupBits);
void AiEnemiesInCircle(int side, int x, int y, int radius, int kindMask);
void AiEnemiesInView(int side, int unit, int kindMask);
int  AiFightBest(int side, int unit, int returnFlag);   // 1 when an attack was ordered
int  AiFireAtBest(int side, int unit);                  // 1 when a side target was given
