// The tower's scan and track activities: empty until the towers get their behaviour.
#include "objects/handlers.h"

void TowerStateScan() {}
void TowerStateTrack() {}
