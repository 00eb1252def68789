// The computer player's military planning and its tactic step.
#pragma once

void AiMilitaryPlanning(int side);
void AiHomeDefenceStep(int side);
void AiGuerillaStep(int side);
void AiAirStrikeStep(int side);
void AiHelicopterStep(int side);
void AiBaseAttackStep(int side);
void AiAttackStep(int side);
void AiReinforceTaskForce(int side, int force);
void AiRequestAirSupport(int side, int x, int y, int force, int wanted);
void AiSupportAndRetreat(int side, int force);
void AiEntryAttack(int side);
// Among the active sides this one holds as enemies, the weakest by its estimate; -1 none.
int  AiChooseEnemy(int side);

void AiStartOrder(int side, int force);
int  AiForceOrderDone(int side, int force);   // 1 when the first order was done and dropped
int  AiForceArrived(int side, int force);
int  AiNearestBuildingOf(int side, int x, int y, const int types[4]);
void AiCollectBuildingsOf(int side, const int types[4]);
double AiSin(double a);
double AiCos(double a);
