#include "world/loop.h"

void GameFrame() {}
void NetWaitFrame() {}
