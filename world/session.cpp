#include "world/session.h"

void ResetGameSession(int) {}
void InitDefaultNames() {}
void MapBuffersFree() {}
