// Debug actions the order executor runs. They change no simulation table: the transit one
// only reads, the random one takes the one number of stream 0 that every peer takes alike.
#include "world/debug_show.h"
#include "engine/fast.h"
#include "objects/transits.h"
#include "world/loop.h"
#include <cstdio>

char gExecDebugLine[64];

int DebugShowTransits(int side) {
    if (side < 0 || side >= 8) return 0;
    // Once a development readout of the records' carrier types; nothing is shown now.
    int used = 0;
    for (int i = 1; i < TRANSIT_RECORDS; i++) used += gTransits[side][i].carrierType != 0;
    return used;
}

void DebugShowRandom() {
    snprintf(gExecDebugLine, sizeof gExecDebugLine, "random %.2f  %d", gGameTime, RandomGame(100));
}
