// Route search: a wavefront over the passability grid, read back from the goal as direction
// runs into a path slot of side 0. Serves the tactical mode's path requests.
#pragma once
#include <cstdint>

enum { ROUTE_BLOCKED_COST = 0x10000, ROUTE_MAX_RUN = 298 };

extern uint32_t gRouteDistance[256 * 256];

// Works on gPathRequest: writes its result cell, path slot (-1 none) and cost. The slot it
// chooses is not marked used.
void RouteFind();
