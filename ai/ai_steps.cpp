// The computer player's four steps and the routines of its strategy, economy and planning
// that the records, hooks and evaluations call. The steps exist so that the scheduler runs
// them at their times; what they decide comes with the strategy itself.
#include "ai/ai.h"

void AiStrategyStep(int) {}
void AiTacticStep(int) {}
void AiMoveStep(int) {}
void AiObserveStep(int) {}
int  AiSpawnStartUnits(int) { return 0; }
void AiQueueCancelFor(int, int) {}
int  AiPickRallyCell(int side, int* x, int* y) {
    if (side < 0 || side >= AI_SIDES) return 0;
    *x = gAiPlayers[side].nBaseX;
    *y = gAiPlayers[side].nBaseY;
    return 1;
}
int  AiMineYield(int, int, int) { return 0; }
void AiCountKeyBuildings(int) {}
int  AiDevelopmentStage(int side) { return side >= 0 && side < AI_SIDES ? gAiPlayers[side].nStage : 0; }
void AiLoadBaseLayout(int, const char*) {}
