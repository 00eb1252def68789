// Sight: directions between points, the vision cone cast cell by cell and stopped by walls,
// and the fog counts the player's soldiers keep in the map cells.
#include "tactical/tac_rules.h"

#include <cmath>
#include <cstring>

static int32_t sConeX, sConeY, sConeFacing, sConeAngle, sConeDist;
uint8_t gTacConeMask[64][64];
int32_t gTacConeEnemyX, gTacConeEnemyY, gTacConeNoiseX, gTacConeNoiseY;
static int32_t sEnemyDist, sNoiseDist;

int32_t TacDirectionTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 == x2 && y1 == y2) return 1;
    double dy = double(y2 - y1), dx = double(x1 - x2);
    int a;
    if (dy == 0) a = dx > 0 ? 90 : -90;
    else a = int(std::atan(dx / dy) * 180.0 / 3.14159265358979323846);
    if (dy < 0) a += 180;
    if (a >= 360) a -= 360;
    if (a < 0) a += 360;
    int f = a / 15 + 1;
    return f == 25 ? 1 : f;
}

struct RayTable { int n, step; int8_t d[360][2]; };
static RayTable sRays[3];

static void RaysInit() {
    static bool done = false;
    if (done) return;
    done = true;
    const int steps[3] = {5, 3, 1};
    for (int t = 0; t < 3; t++) {
        sRays[t].step = steps[t];
        sRays[t].n = 360 / steps[t];
        for (int k = 0; k < sRays[t].n; k++) {
            double a = k * steps[t] * 3.14159265358979323846 / 180.0;
            double v[2] = {-std::sin(a) * 127.5, std::cos(a) * 127.5};
            for (int c = 0; c < 2; c++) {
                double f = std::fabs(v[c]) < 1e-6 ? 0 : std::floor(v[c]);
                if (f > 127) f = 127;
                if (f < -128) f = -128;
                sRays[t].d[k][c] = int8_t(f);
            }
        }
    }
}

static bool Wall(int x, int y) {
    if (x < 0 || y < 0 || x >= TAC_MAP_DIM || y >= TAC_MAP_DIM) return true;
    return TacCellTile(x, y) & 0x2000;
}

static void Note(int x, int y, int dist) {
    uint8_t b = TacCellByte(x, y, TCB_SIGHT);
    if (b >= 128) {
        if (dist < sEnemyDist) { sEnemyDist = dist; gTacConeEnemyX = x; gTacConeEnemyY = y; }
    } else if (b >= 1 && b <= 32) {
        if (dist < sNoiseDist) { sNoiseDist = dist; gTacConeNoiseX = x; gTacConeNoiseY = y; }
    }
}

void TacVisionCone() {
    RaysInit();
    gTacConeEnemyX = gTacConeEnemyY = gTacConeNoiseX = gTacConeNoiseY = 0;
    sEnemyDist = sNoiseDist = 255;
    const RayTable& r = sRays[sConeDist <= 12 ? 0 : sConeDist <= 20 ? 1 : 2];
    memset(gTacConeMask, 0, sizeof gTacConeMask);
    gTacConeMask[31][31] = 1;
    int first = sConeFacing - sConeAngle / 2;
    if (first < 0) first += 360;
    first /= r.step;
    int rays = sConeAngle / r.step + 1;
    for (int k = 0; k < rays; k++) {
        const int8_t* d = r.d[(first + k) % r.n];
        int x = sConeX, y = sConeY, mi = 31, mj = 31;
        int ax = 0, ay = 0;
        for (int s = 0; s < 2 * sConeDist + 1; s++) {
            if (Wall(x, y)) break;
            ax += std::abs(d[0]);
            if (ax > 255) {
                ax &= 255;
                if (mi >= 0 && mi < 64 && mj >= 0 && mj < 64) gTacConeMask[mi][mj] = 1;
                int sx = d[0] < 0 ? -1 : 1;
                x += sx; mj += sx;
                if (x >= 0 && y >= 0 && x < TAC_MAP_DIM && y < TAC_MAP_DIM && TacCellByte(x, y, TCB_SIGHT)) Note(x, y, s);
            }
            if (Wall(x, y)) break;
            ay += std::abs(d[1]);
            if (ay > 255) {
                ay &= 255;
                if (mi >= 0 && mi < 64 && mj >= 0 && mj < 64) gTacConeMask[mi][mj] = 1;
                int sy = d[1] < 0 ? -1 : 1;
                y += sy; mi += sy;
                if (x >= 0 && y >= 0 && x < TAC_MAP_DIM && y < TAC_MAP_DIM && TacCellByte(x, y, TCB_SIGHT)) Note(x, y, s);
            }
        }
        if (!Wall(x, y) && mi >= 0 && mi < 64 && mj >= 0 && mj < 64) gTacConeMask[mi][mj] = 1;
    }
}

void TacVisionSetup(int32_t x, int32_t y, int32_t facingAngle, int32_t sightAngle, int32_t distance) {
    sConeX = x; sConeY = y; sConeFacing = facingAngle; sConeAngle = sightAngle;
    sConeDist = distance < 0 ? 0 : distance > 20 ? 20 : distance;
    TacVisionCone();
}

static void VisionApply(int32_t slot, int add) {
    if (slot < 1 || slot >= TAC_SOLDIERS) return;
    const TacSoldier& t = gTacSoldiers[slot];
    if (!t.character || (t.side != 0 && !gTac.seeEnemy)) return;
    TacVisionSetup(t.x, t.y, (t.facing - 1) * 15, t.angleSee, t.distanceSee);
    for (int i = 0; i < 64; i++)
        for (int j = 0; j < 64; j++) {
            if (!gTacConeMask[i][j]) continue;
            int x = t.x + j - 31, y = t.y + i - 31;
            if (x < 0 || y < 0 || x >= TAC_MAP_DIM || y >= TAC_MAP_DIM) continue;
            uint8_t& seen = TacCellByte(x, y, TCB_SEEN);
            uint16_t& tile = TacCellTile(x, y);
            if (add) {
                if (seen < 255) seen++;
                tile = uint16_t((tile & ~0x4000) | 0x8000);
            } else {
                if (seen > 0) seen--;
                if (seen == 0) tile |= 0xC000;
            }
        }
}

void TacVisionAdd(int32_t slot) { VisionApply(slot, 1); }
void TacVisionRemove(int32_t slot) { VisionApply(slot, 0); }
