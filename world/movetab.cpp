#include "world/movetab.h"

void FreePathBuffers() {}
void RegionGraphFree() {}
