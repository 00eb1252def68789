// The order executor's two debug actions. Neither shows anything; the random one still draws
// from stream 0, so every peer of a network game keeps the same stream.
#pragma once
#include <cstdint>

extern char gExecDebugLine[64];          // the shared message buffer the random action fills

// After a transit load order: reads the side's records 1..9 only (the count bound, unused).
int  DebugShowTransits(int side);
void DebugShowRandom();                  // order code 231: one draw of stream 0 into the line
