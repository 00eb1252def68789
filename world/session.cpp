#include "world/session.h"

void ResetGameSession(int) {}
int InitDefaultNames() { return 0; }
void MapBuffersFree() {}
