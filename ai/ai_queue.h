// The computer player's build queue and site search.
#pragma once
#include <cstdint>

enum { AI_SITE_LIST = 4096 };
struct AiSiteCandidate { int32_t x, y, flag; uint32_t dist; };
extern AiSiteCandidate gAiSiteList[AI_SITE_LIST];   // scratch, shared by all sides
extern int32_t gAiSiteCount;

int  AiQueueAdd(int side, int type, int x, int y);   // 0 added, 1 refused
int  AiQueueUnit(int side, int unitType);
int  AiQueueRepair(int side, int slot);
int  AiQueueUpgrade(int side, int slot);
void AiQueueCancelUnits(int side);
void AiQueueToFront(int side);
void AiQueueRemove(int side, int index);
void AiQueueCancelFor(int side, int slot);
void AiSpendUnitCost(int side, int unitType);
void AiSpendBuildingCost(int side, int type);
int  AiFindTrainingBuilding(int side, int unitType);
void AiProcessBuildQueue(int side);

void AiFindBuildSite(int side, int type);
void AiFindPlainSites(int side, int type);
void AiFindDockSites(int side, int type);
void AiFindMineSite(int side, int type);
int  AiMineWorth(int side, int type, int x, int y);
void AiSortSiteCandidates();
// index 0..3 a corner tower of a prepared layout, 4 a free tower; 0 when one was queued.
int  AiPlaceTower(int side, int index);
