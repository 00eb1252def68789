// Tables the computer sides share (the circle table, the keep-clear masks, the map masks),
// wrapped distances, and each side's influence grid: rings around its own buildings, the
// deposit marks, the threat discs of other sides' towers; the reach test and the power net.
#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/tables.h"
#include "world/map.h"
#include <algorithm>
#include <cstring>

// Holds the geometry of a map that wraps at its edges and the byte grid in which each side judges
// the ground. Grid cells lie at the first coordinate times 256 plus the second, whatever the map
// size. Placing or removing a building writes level codes into the grids of the active sides and
// marks them dirty; a later rebuild grows lower levels outward, and the threat marks share the
// same bytes as bit 0x40. The masks work only for map sizes that are powers of two, and the circle
// table must be built before circles are marked.
int32_t gMapMaskX = 255, gMapMaskY = 255;
int8_t  gAiCircle[AI_CIRCLE_MAX][2];
int32_t gAiCircleCount;
// For radius r, the number of leading circle table entries within that distance.
int32_t gAiCircleReach[AI_CIRCLE_RADIUS + 1];
uint8_t gAiFootprint[100][8][8];
int32_t gAiFootprintShift[100];
// Bits per cell: 0x80 impassable, 0x40 reached, 0x20 already spread from, 0x01 part of the target
// area.
uint8_t gAiReachGrid[256 * 256];

namespace {
struct CirclePair { int8_t a, b; int32_t d2; int32_t order; };
CirclePair sPairs[AI_CIRCLE_MAX];
}

// Equal lengths keep the generation order, so every machine builds the same table.
int AiCompareByDistance(const void* x, const void* y) {
    const CirclePair& p = *static_cast<const CirclePair*>(x);
    const CirclePair& q = *static_cast<const CirclePair*>(y);
    if (p.d2 != q.d2) return p.d2 < q.d2 ? -1 : 1;
    return p.order < q.order ? -1 : p.order > q.order ? 1 : 0;
}

void AiBuildCircleTable() {
    int n = 0;
    const int r2max = AI_CIRCLE_RADIUS * AI_CIRCLE_RADIUS;
    for (int da = -AI_CIRCLE_RADIUS; da <= AI_CIRCLE_RADIUS; da++)
        for (int db = -AI_CIRCLE_RADIUS; db <= AI_CIRCLE_RADIUS; db++) {
            int d2 = da * da + db * db;
            if (d2 > r2max || n >= AI_CIRCLE_MAX) continue;
            sPairs[n] = {int8_t(da), int8_t(db), d2, n};
            n++;
        }
    qsort(sPairs, size_t(n), sizeof sPairs[0], AiCompareByDistance);
    for (int i = 0; i < n; i++) {
        gAiCircle[i][0] = sPairs[i].a;
        gAiCircle[i][1] = sPairs[i].b;
    }
    gAiCircleCount = n;
    int i = 0;
    // The pairs are sorted, so one pass serves all radii: radius 0 ends at 1 entry, radius 1 at 5,
    // radius 2 at 13.
    for (int r = 0; r <= AI_CIRCLE_RADIUS; r++) {
        while (i < n && sPairs[i].d2 <= r * r) i++;
        gAiCircleReach[r] = i;
    }
}

void GridMarkCircle(uint8_t* g, int A, int B, int a0, int b0, int r) {
    // A negative radius marks nothing, 0 marks the centre alone. The mark is or-ed in, so the
    // level in the low bits stays.
    if (r < 0) return;
    if (r > AI_CIRCLE_RADIUS) r = AI_CIRCLE_RADIUS;
    int n = gAiCircleReach[r];
    if (n > gAiCircleCount) n = gAiCircleCount;
    for (int k = 0; k < n; k++) {
        int a = (a0 + gAiCircle[k][0]) & (A - 1);
        int b = (b0 + gAiCircle[k][1]) & (B - 1);
        g[a * 256 + b] |= 0x40;
    }
}

uint32_t TorusDistSq(int x1, int y1, int x2, int y2) {
    // Each axis takes the shorter way round. On a map 128 wide, x 2 and 126 differ by 124, which
    // becomes 4; with 3 on the other axis the result is 25.
    int dx = x1 > x2 ? x1 - x2 : x2 - x1;
    if (dx > gMapWidth / 2) dx = gMapWidth - dx;
    int dy = y1 > y2 ? y1 - y2 : y2 - y1;
    if (dy > gMapHeight / 2) dy = gMapHeight - dy;
    return uint32_t(dx) * uint32_t(dx) + uint32_t(dy) * uint32_t(dy);
}

// Rounds down for negative values too: -3 gives -2, where plain division would give -1.
static int FloorHalf(int d) { return d >= 0 ? d / 2 : -((-d + 1) / 2); }
static int Mod(int v, int m) { return m > 0 ? ((v % m) + m) % m : 0; }

void TorusMidpoint(int x1, int y1, int x2, int y2, int* outX, int* outY) {
    int W = gMapWidth, H = gMapHeight;
    // The step from the first point is folded to the short way before it is halved. With width
    // 128, x 126 and 4 give -122, folded to 6; half is 3, and 129 wraps to 1.
    int d = x2 - x1;
    if (d > W / 2) d -= W;
    else if (d < -(W / 2)) d += W;
    *outX = Mod(x1 + FloorHalf(d) + W, W);
    d = y2 - y1;
    if (d > H / 2) d -= H;
    else if (d < -(H / 2)) d += H;
    *outY = Mod(y1 + FloorHalf(d) + H, H);
}

void AiBuildFootprints() {
    memset(gAiFootprint, 0, sizeof gAiFootprint);
    memset(gAiFootprintShift, 0, sizeof gAiFootprintShift);
    for (int t = 1; t <= gBuildingTypeCount && t < MAX_BUILDING_TYPES; t++) {
        const BuildingType& bt = gBuildingTypes[t];
        uint8_t (&m)[8][8] = gAiFootprint[t];
        int cls = bt.typeClass;
        int shift = cls == 28 ? -1 : 0;
        gAiFootprintShift[t] = shift;
        // Footprint cells land one row and one column in, leaving room for a ring around them;
        // shift -1 moves class 28 one row further.
        for (int j = 0; j < 5; j++)
            for (int k = 0; k < 5; k++)
                if (bt.footprint[j][k]) m[j + 1 - shift][k + 1] = 1;
        // The ring is written to a copy while m is read, and all eight neighbours count, so a
        // single cell grows into a block of nine.
        uint8_t ring[8][8];
        memcpy(ring, m, sizeof ring);
        for (int a = 0; a < 8; a++)
            for (int b = 0; b < 8; b++) {
                if (m[a][b]) continue;
                bool near = false;
                for (int da = -1; da <= 1 && !near; da++)
                    for (int db = -1; db <= 1; db++) {
                        int na = a + da, nb = b + db;
                        if ((da || db) && na >= 0 && na < 8 && nb >= 0 && nb < 8 && m[na][nb] == 1) { near = true; break; }
                    }
                if (near) ring[a][b] = 2;
            }
        memcpy(m, ring, sizeof ring);
        // These classes also get a 4 by 4 corner block set; class 28 has its block at the low rows
        // instead.
        if (cls == 7 || cls == 27 || cls == 8)
            for (int a = 4; a < 8; a++) for (int b = 4; b < 8; b++) m[a][b] = 1;
        if (cls == 28)
            for (int a = 0; a < 4; a++) for (int b = 4; b < 8; b++) m[a][b] = 1;
        for (int a = 0; a < 8; a++) for (int b = 0; b < 8; b++) if (m[a][b]) m[a][b] = 1;
    }
}

static bool KeyClass(int cls) {
    // A building of these classes is stamped 5 instead of 4 for its owner and leaves 0 instead of
    // 2 when cleared.
    return cls == 2 || cls == 5 || cls == 15 || cls == 22 || cls == 25 || cls == 35;
}

static int TypeClass(int type) {
    return type > 0 && type < MAX_BUILDING_TYPES ? gBuildingTypes[type].typeClass : 0;
}

static void StampAll(int s, int type, int x, int y, bool placed) {
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return;
    const uint8_t* fp = &gBuildingTypes[type].footprint[0][0];
    int cls = TypeClass(type);
    for (int i = 0; i < gAiPlayerCount && i < AI_SIDES; i++) {
        AiPlayer& p = gAiPlayers[i];
        if (!p.nActive) continue;
        // The dirty flag puts the rebuild off to the next AiUpdate, so several stamps share one.
        p.nGridDirty = 1;
        int v;
        if (placed) v = i != s ? 7 : KeyClass(cls) ? 5 : 4;
        else        v = i == s && !KeyClass(cls) ? 2 : 0;
        GridStampShape(p.grid, gMapWidth, gMapHeight, fp, 10, 10, x, y, v);
    }
}

void AiStampBuilding(int s, int type, int x, int y) { StampAll(s, type, x, y, true); }

// Clearing a refused or vanished building's cells must not erase a building that stands
// there: every live building overlapping the cleared square is stamped again.
void AiUnstampBuilding(int s, int type, int x, int y) {
    StampAll(s, type, x, y, false);
    for (int side = 0; side < SIDES; side++)
        for (int b = 1; b < SIDE_SLOTS; b++) {
            const Building& bd = gBuildings[side][b];
            if (bd.type == 0 || !AiBuildingAlive(side, b)) continue;
            // Distances are taken both ways round, so squares of 10 that meet across the edge
            // count as overlapping. With mask 127, x 125 and a building at 3 give dx 6.
            int dx = (bd.cellX - x) & gMapMaskX, dy = (bd.cellY - y) & gMapMaskY;
            int ex = (x - bd.cellX) & gMapMaskX, ey = (y - bd.cellY) & gMapMaskY;
            bool overlapX = dx < 10 || ex < 10, overlapY = dy < 10 || ey < 10;
            if (overlapX && overlapY) StampAll(side, bd.type, bd.cellX, bd.cellY, true);
        }
}

void AiRebuildInfluence(int s) {
    if (s < 0 || s >= AI_SIDES) return;
    AiPlayer& p = gAiPlayers[s];
    uint8_t* g = p.grid;
    int A = gMapWidth, B = gMapHeight;
    p.nGridDirty = 0;
    // The order of the passes matters: each starts from a level that an earlier step has left in
    // the grid. By their arguments two passes write 3, fifteen write 2 and ten write 1, so the
    // level falls with distance from the buildings.
    GridFillBelow(g, A, B, 3, 0);
    GridMarkBorders(g, A, B, 4, 3);
    GridMarkBorders(g, A, B, 3, 3);
    GridMarkBorders(g, A, B, 3, 2);
    for (int i = 0; i < 14; i++) GridMarkBorders(g, A, B, 2, 2);
    GridMarkBorders(g, A, B, 2, 1);
    for (int i = 0; i < 9; i++) GridMarkBorders(g, A, B, 1, 1);
}

void AiRebuildThreats(int s) {
    if (s < 0 || s >= AI_SIDES) return;
    AiPlayer& p = gAiPlayers[s];
    p.nThreatDirty = 0;
    // Circles are only or-ed in below, so the old marks go first; otherwise lost towers would keep
    // their discs.
    GridClearMarks(p.grid, gMapWidth, gMapHeight);
    for (int i = 0; i < gAiPlayerCount && i < AI_SIDES; i++) {
        if (i == s) continue;
        for (int b = 1; b < SIDE_SLOTS; b++) {
            const Building& bd = gBuildings[i][b];
            if (bd.type == 0 || bd.type >= MAX_BUILDING_TYPES || !AiBuildingAlive(i, b)) continue;
            int cls = TypeClass(bd.type);
            if (cls != 5 && cls != 25) continue;
            if (gBuildingTypes[bd.type].weapon <= 0) continue;   // a tower without a gun
            int r = AiTowerRange(i, b);
            GridMarkCircle(p.grid, gMapWidth, gMapHeight, bd.cellX, bd.cellY, r < 0 ? 0 : r > 127 ? 127 : r);
        }
    }
}

// The 31 x 31 square around a cell; 1 when it touches the target area.
static int ReachSquare(int cx, int cy) {
    // Impassable cells are marked as reached too and can hit the target; they just do not spread
    // any further.
    for (int i = -15; i <= 15; i++)
        for (int j = -15; j <= 15; j++) {
            uint8_t& c = gAiReachGrid[((cx + i) & gMapMaskX) * 256 + ((cy + j) & gMapMaskY)];
            c |= 0x40;
            if ((c & 0x41) == 0x41) return 1;
        }
    return 0;
}

int AiAreaReachable(int s, int x, int y, int ex, int ey) {
    if (s < 0 || s >= AI_SIDES) return 0;
    int W = gMapWidth, H = gMapHeight;
    for (int a = 0; a < W; a++)
        for (int b = 0; b < H; b++) gAiReachGrid[a * 256 + b] = gPassability[MapIndex(a, b)] == 0 ? 0x80 : 0;
    for (int i = 0; i < ex && i < 256; i++)
        for (int j = 0; j < ey && j < 256; j++)
            gAiReachGrid[((x + i) & gMapMaskX) * 256 + ((y + j) & gMapMaskY)] |= 0x01;
    for (int b = 1; b < SIDE_SLOTS; b++) {
        const Building& bd = gBuildings[s][b];
        if (bd.type == 0 || bd.type >= MAX_BUILDING_TYPES || !AiBuildingAlive(s, b)) continue;
        const BuildingType& t = gBuildingTypes[bd.type];
        if (ReachSquare(bd.cellX + t.sizeA / 2, bd.cellY + t.sizeB / 2)) return 1;
    }
    // Each frontier cell spreads once: a cell whose square was stamped gets 0x20 so that a
    // later pass does not stamp it again (the answer is the same as stamping it every pass).
    for (bool grew = true; grew;) {
        grew = false;
        for (int a = 0; a < W; a++)
            for (int b = 0; b < H; b++) {
                uint8_t c = gAiReachGrid[a * 256 + b];
                // Only cells that are reached, passable and not yet spread from get past this
                // test.
                if ((c & 0xE0) != 0x40) continue;
                auto at = [&](int da, int db) { return gAiReachGrid[((a + da) & gMapMaskX) * 256 + ((b + db) & gMapMaskY)]; };
                bool inner = (at(-1, 0) & 0x40) && (at(1, 0) & 0x40) && (at(0, -1) & 0x40) && (at(0, 1) & 0x40);
                gAiReachGrid[a * 256 + b] |= 0x20;
                if (inner) continue;
                grew = true;
                if (ReachSquare(a, b)) return 1;
            }
    }
    return 0;
}

void AiMarkConnected(int s, int excluded, uint8_t flags[100]) {
    if (s < 0 || s >= AI_SIDES) return;
    for (int b = 0; b < 100; b++) flags[b] = 0;
    for (int b = 1; b < SIDE_SLOTS && b < 100; b++) {
        const Building& bd = gBuildings[s][b];
        if (bd.type == 0 || !AiBuildingAlive(s, b)) continue;
        int cls = TypeClass(bd.type);
        // Classes 6 and 26 are the sources from which the net spreads.
        flags[b] = cls == 6 || cls == 26;
    }
    // A pass can flag a slot lower than the one being examined, say 3 from 7, so passes repeat
    // until none adds anything.
    for (bool changed = true; changed;) {
        changed = false;
        for (int j = 1; j < SIDE_SLOTS && j < 100; j++) {
            const Building& bd = gBuildings[s][j];
            // The excluded building may be flagged but passes nothing on, which shows what stays
            // connected without it.
            if (j == excluded || !flags[j] || bd.type == 0 || bd.type >= MAX_BUILDING_TYPES || !AiBuildingAlive(s, j)) continue;
            const BuildingType& t = gBuildingTypes[bd.type];
            int cx = bd.cellX + t.sizeA / 2, cy = bd.cellY + t.sizeB / 2;
            for (int i = -15; i <= 15; i++)
                for (int k = -15; k <= 15; k++) {
                    const MapCell& c = gMapCells[MapIndex((cx + i) & gMapMaskX, (cy + k) & gMapMaskY)];
                    if (c.occupantKind != (s | 0x40)) continue;
                    int o = c.occupant;
                    if (o > 0 && o < 100 && !flags[o]) { flags[o] = 1; changed = true; }
                }
        }
    }
}
