/*
 * Answers gPathRequest in two passes over the passability grid. The first spreads step costs from
 * the start in waves and fills gRouteDistance; the second walks from the goal to ever lower
 * distances and packs its steps as direction runs into a free path slot of side 0. The second pass
 * needs the distances of the same call. Blocked cells can be crossed at a very high cost, so a
 * request with no open way can still get a partial path.
 */
#include "world/route.h"

#include <cstring>

#include "world/map.h"
#include "world/pathstore.h"

uint32_t gRouteDistance[256 * 256];

// Each list holds a cell at most once: the stamp says in which wave it was appended.
static uint16_t sLists[2][MAP_CELLS];
static uint32_t sListStamp[2][MAP_CELLS];
static uint32_t sStamp;

// The masks wrap a neighbour beyond the edge to the other side: with a mask of 127, x = -1 becomes
// 127.
static inline int RCell(int x, int y) { return (x & gCellMaskX & 0xFF) * 256 + (y & gCellMaskY & 0xFF); }
static inline uint32_t RCost(int n) { return gPassability[n] ? uint32_t(gPassability[n]) : uint32_t(ROUTE_BLOCKED_COST); }

void RouteFind()
{
    PathRequestRecord& q = gPathRequest;
    q.resultX = q.startX;
    q.resultY = q.startY;
    memset(gRouteDistance, 0xFF, sizeof gRouteDistance);
    int gx = q.goalX, gy = q.goalY, sx = q.startX, sy = q.startY;
    int goal = RCell(gx, gy), start = RCell(sx, sy);
    // With its four straight neighbours blocked the goal cannot be reached, as diagonal steps need
    // straight cells open too; no search is made.
    if (!gPassability[RCell(gx, gy + 1)] && !gPassability[RCell(gx, gy - 1)] && !gPassability[RCell(gx + 1, gy)] &&
        !gPassability[RCell(gx - 1, gy)]) {
        q.resultX = (uint8_t)gx;
        q.resultY = (uint8_t)gy;
        q.slot = -1;
        return;
    }
    gRouteDistance[start] = 0;
    int cur = 0, curCount = 1;
    sLists[0][0] = (uint16_t)start;
    static const int8_t ndx[4] = {0, 1, 0, -1}, ndy[4] = {-1, 0, 1, 0};
    for (;;) {
        int nxt = cur ^ 1, nextCount = 0;
        if (++sStamp == 0) { memset(sListStamp, 0, sizeof sListStamp); sStamp = 1; }
        for (int i = curCount - 1; i >= 0; i--) {
            int c = sLists[cur][i];
            int x = c >> 8, y = c & 0xFF;
            for (int k = 0; k < 4; k++) {
                int n = RCell(x + ndx[k], y + ndy[k]);
                uint32_t nd = gRouteDistance[c] + RCost(n);
                if (nd >= gRouteDistance[n]) continue;
                gRouteDistance[n] = nd;
                if (sListStamp[nxt][n] != sStamp) {
                    sListStamp[nxt][n] = sStamp;
                    sLists[nxt][nextCount++] = (uint16_t)n;
                }
            }
        }
        // A cost below 65536 proves a way without a blocked cell. A blocked goal never gets there,
        // so its search runs until no distance improves.
        if (gRouteDistance[goal] >= ROUTE_BLOCKED_COST && nextCount > 0) {
            cur = nxt;
            curCount = nextCount;
            continue;
        }
        break;
    }

    q.slot = -1;
    for (int k = 0; k < PATH_SLOTS; k++)
        if (!gPathSlotUsed[0][k]) { q.slot = k; break; }
    if (q.slot < 0) return;
    PathEntry* e = gPathStore[0][q.slot].entries;
    e[0] = {0, 0};
    q.cost = 0;
    int k = 0;
    struct Nb { int8_t dx, dy; uint8_t code; };
    static const Nb kNb[8] = {{0, -1, 13}, {0, 1, 1}, {-1, 0, 7}, {1, 0, 19},
                              {-1, -1, 10}, {1, -1, 16}, {-1, 1, 4}, {1, 1, 22}};
    int cx = gx, cy = gy;
    for (;;) {
        int c = RCell(cx, cy);
        q.cost += gPassability[c];
        uint32_t best = gRouteDistance[c];
        int pick = -1;
        for (int i = 0; i < 8; i++) {
            int n = RCell(cx + kNb[i].dx, cy + kNb[i].dy);
            if (i >= 4 && (!gPassability[RCell(cx + kNb[i].dx, cy)] || !gPassability[RCell(cx, cy + kNb[i].dy)])) continue;
            uint32_t d = gRouteDistance[n];
            // Among equally low neighbours the one continuing the current run wins, which keeps
            // the number of runs down.
            if (d < best) { best = d; pick = i; }
            else if (d == best && pick >= 0 && !(e[k].count && e[k].code == kNb[pick].code)) pick = i;
        }
        if (pick < 0) break;   // nothing lower (only the start has no lower neighbour)
        int nx = (cx + kNb[pick].dx) & gCellMaskX & 0xFF, ny = (cy + kNb[pick].dy) & gCellMaskY & 0xFF;
        if (!gPassability[RCell(nx, ny)]) {
            // The read-back met a blocked cell, so the path covers the stretch from here to the
            // goal.
            q.resultX = (uint8_t)cx;
            q.resultY = (uint8_t)cy;
            break;
        }
        uint8_t code = kNb[pick].code;
        if (e[k].code != code && e[k].count) {
            k++;
            e[k] = {code, 0};
        }
        // The count is one byte: 260 steps one way become runs of 255 and 5.
        if (e[k].count == 255) {
            k++;
            e[k] = {code, 1};
        } else {
            e[k].code = code;
            e[k].count++;
        }
        if (k >= ROUTE_MAX_RUN || (nx == sx && ny == sy)) break;
        cx = nx;
        cy = ny;
    }
    e[k + 1] = {0, 0};
}
