// Sight: directions between points, the vision cone cast cell by cell and stopped by walls,
// and the fog counts the player's soldiers keep in the map cells.
#include "tactical/tac_rules.h"

#include <cmath>
#include <cstring>

#include "engine/clock.h"

static int32_t sConeX, sConeY, sConeFacing, sConeAngle, sConeDist;
// Rows are y and columns are x, with the viewer at [31][31].
uint8_t gTacConeMask[64][64];
int32_t gTacConeEnemyX, gTacConeEnemyY, gTacConeNoiseX, gTacConeNoiseY;
static int32_t sEnemyDist, sNoiseDist;

// Returns a facing from 1 to 24, counted from +y towards -x. A target straight towards -x has dy 0
// and dx above 0, so the angle is 90 and the facing 90 / 15 + 1 = 7.
int32_t TacDirectionTo(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    if (x1 == x2 && y1 == y2) return 1;
    double dy = double(y2 - y1), dx = double(x1 - x2);
    int a;
    if (dy == 0) a = dx > 0 ? 90 : -90;
    else a = int(std::atan(dx / dy) * 180.0 / 3.14159265358979323846);
    // The arctangent covers only half a circle; targets with a smaller y lie in the other half.
    // Straight towards -y it gives 0, which becomes 180 and facing 13.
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
    // Degrees between rays. Coarser tables serve shorter sight: 5 degrees at 12 cells and 3
    // degrees at 20 both leave about one cell between neighbouring rays.
    const int steps[3] = {5, 3, 1};
    for (int t = 0; t < 3; t++) {
        sRays[t].step = steps[t];
        sRays[t].n = 360 / steps[t];
        for (int k = 0; k < sRays[t].n; k++) {
            double a = k * steps[t] * 3.14159265358979323846 / 180.0;
            double v[2] = {-std::sin(a) * 127.5, std::cos(a) * 127.5};
            for (int c = 0; c < 2; c++) {
                // Rounding noise around zero would otherwise floor to -1 and make a straight ray
                // drift sideways. The limits below keep the result within a signed byte.
                double f = std::fabs(v[c]) < 1e-6 ? 0 : std::floor(v[c]);
                if (f > 127) f = 127;
                if (f < -128) f = -128;
                sRays[t].d[k][c] = int8_t(f);
            }
        }
    }
}

static bool Wall(int x, int y) {
    // The map edge counts as a wall, which ends the rays there and keeps the tile read inside the
    // map.
    if (x < 0 || y < 0 || x >= TAC_MAP_DIM || y >= TAC_MAP_DIM) return true;
    return TacCellTile(x, y) & 0x2000;
}

// Reads the marks left by TacFogRefresh: 128 and up is a soldier, 1 to 32 a bullet's direction.
// The nearest of each kind is kept, and on a tie the first one found.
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
    // The first ray lies half the sight angle to one side and the index wraps. Facing 0 with an
    // angle of 90 starts at 315 degrees; at 5 degrees a ray that is index 63, and 19 rays end at
    // index 9, or 45 degrees.
    int first = sConeFacing - sConeAngle / 2;
    if (first < 0) first += 360;
    first /= r.step;
    int rays = sConeAngle / r.step + 1;
    for (int k = 0; k < rays; k++) {
        const int8_t* d = r.d[(first + k) % r.n];
        int x = sConeX, y = sConeY, mi = 31, mj = 31;
        int ax = 0, ay = 0;
        // A full component is about 128 of the 256 that make one cell, so a straight ray needs two
        // passes per cell. The remainder kept by the mask gives slanted rays their slope.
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
            // Tested again between the x and the y move, so a ray cannot slip past a wall at a
            // corner. The cell is marked when the ray leaves it, so a wall it runs into stays
            // unmarked.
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
    // At 20 cells the rays stay well inside the 64 by 64 mask around [31][31]. The results are
    // shared and last until the next cone is cast.
    sConeDist = distance < 0 ? 0 : distance > 20 ? 20 : distance;
    TacVisionCone();
}

// A removal casts the cone again instead of remembering it, so position, facing and sight values
// must be the same as when it was added.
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
            // The count lets cones overlap: a cell seen by two soldiers stays lit when one turns
            // away. Bit 0x4000 is down while somebody sees the cell and returns at count 0, while
            // 0x8000 stays set.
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

// ---- Sight marks and reactions ----

void TacFogRefresh(int32_t side) {
    for (int x = 0; x < gTac.mapWidth && x < TAC_MAP_DIM; x++)
        for (int y = 0; y < gTac.mapHeight && y < TAC_MAP_DIM; y++) TacCellByte(x, y, TCB_SIGHT) = 0;
    for (int b = 1; b < TAC_BULLETS - 1; b++) {
        const TacBullet& t = gTacBullets[b];
        // Bullets are written before soldiers, who then add 0x80 without erasing the direction. A
        // cell with both reads as a soldier.
        if (gTacBulletInUse[b] && t.gun && t.gun < 32 && t.side == side) TacCellByte(t.cellX, t.cellY, TCB_SIGHT) = t.direction;
    }
    // Every soldier slot is marked (1..128), not only the first 64.
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        const TacSoldier& t = gTacSoldiers[s];
        if (t.character >= 1 && t.character < TAC_EXIT_MARK && t.side == side && t.anim != TAS_DYING)
            TacCellByte(t.x, t.y, TCB_SIGHT) |= 0x80;
    }
}

void TacSoldierVision(int32_t slot, int32_t* ex, int32_t* ey, int32_t* nx, int32_t* ny, int32_t* kneeling) {
    const TacSoldier& t = gTacSoldiers[slot];
    TacVisionSetup(t.x, t.y, (t.facing - 1) * 15, t.angleSee, t.distanceSee);
    *ex = gTacConeEnemyX; *ey = gTacConeEnemyY; *nx = gTacConeNoiseX; *ny = gTacConeNoiseY;
    *kneeling = 0;
    // Coordinate 0 doubles as "nothing found", so a sighting in row or column 0 is treated as
    // none.
    if (*ex > 0 && *ey > 0) {
        int o = TacCellOccupant(*ex, *ey);
        if (o >= 1 && o < TAC_SOLDIERS && (gTacSoldiers[o].anim == TAS_KNEEL_DOWN || gTacSoldiers[o].anim == TAS_KNEEL)) *kneeling = 1;
    }
}

int TacTargetInRange(int32_t slot, int32_t x, int32_t y) {
    const TacSoldier& t = gTacSoldiers[slot];
    const TacGunDef& g = gTacGuns[gTacCharacters[t.character & 0x7F].gun[t.gunNow & 1] & 31];
    // Range is measured with 32 units per cell both ways, unlike the 24 used for aiming in y, so
    // five cells count as 160 in either direction. A limit of 0 means no limit.
    double dx = x - (t.x * 32 + 16), dy = y - (t.y * 32 + 16);
    int len = int(std::sqrt(dx * dx + dy * dy));
    if (g.rangeMin > 0 && len < g.rangeMin) return 0;
    if (g.rangeMax > 0 && len > g.rangeMax) return 0;
    return 1;
}

int TacFacingToNoise(int32_t slot, int32_t x, int32_t y) {
    static const int8_t kNoise[25][2] = {
        {0, 0}, {0, -10}, {3, -9}, {5, -8}, {7, -7}, {8, -5}, {9, -3}, {10, 0}, {9, 3}, {8, 5}, {7, 7}, {5, 8}, {3, 9},
        {0, 10}, {-3, 9}, {-5, 8}, {-7, 7}, {-8, 5}, {-9, 3}, {-10, 0}, {-9, -3}, {-8, -5}, {-7, -7}, {-5, -8}, {-3, -9},
    };
    const TacSoldier& t = gTacSoldiers[slot];
    // The low bits hold the direction of the bullet. The table points about ten cells the opposite
    // way: direction 7 runs towards -x and its entry is (10, 0), so the soldier looks to where the
    // shot came from.
    int c = TacCellByte(x, y, TCB_SIGHT) & 0x7F;
    if (c < 1 || c > 24) c = 1;   // the noise index stays in 1..24
    return TacDirectionTo(t.x, t.y, x + kNoise[c][0], y + kNoise[c][1]);
}

void TacSideReact(int32_t side) {
    // Marks the opposing side, so the cones cast below find enemies and their bullets.
    TacFogRefresh(side ^ 1);
    double now = ClockSeconds();
    for (int s = 1; s < TAC_SOLDIERS; s++) {
        TacSoldier& t = gTacSoldiers[s];
        if (!t.character || t.character >= TAC_EXIT_MARK || t.side != side) continue;
        const TacCommand& cur = t.cmd[t.ring];
        if ((t.flags & TSF_FIRED) || (cur.source == 0 && cur.code != 0 && t.waitCount == 0)) return;
        if (t.defence == 0 || t.anim == TAS_DYING) continue;
        int ex, ey, nx, ny, kneel;
        TacSoldierVision(s, &ex, &ey, &nx, &ny, &kneel);
        bool enemy = ex > 0 && ey > 0;
        bool noise = nx > 0 && ny > 0;
        const TacCharacterDef& c = gTacCharacters[t.character & 0x7F];
        if (enemy) {
            if (!TacTargetInRange(s, ex * 32 + 16, ey * 32 + 12)) continue;
            // With defence 1 or 4 the soldier does not turn to a target: at facing 7 he fires at
            // one in direction 8 but not in direction 9.
            if (t.defence == 1 || t.defence == 4) {
                int f = TacDirectionTo(t.x * 32 + 16, t.y * 24 + 12, ex * 32 + 16, ey * 24 + 12);
                int d = f - t.facing;
                if (d < -1 || d > 1) continue;
            }
            bool kneeling = t.anim == TAS_KNEEL_DOWN || t.anim == TAS_KNEEL;
            // Against a kneeling enemy he kneels first, and a later call fires once he is down.
            if (!kneeling && kneel) TacSoldierCommand(s, TC_KNEEL, 1, 0, 0, 0, 0);
            else TacSoldierCommand(s, TC_FIRE, 1, 0, 0, ex * 32 + 16, ey * 24 + 12 - c.heightGun[t.gunNow & 1]);
            continue;
        }
        if (t.defence == 1 || t.defence == 4) continue;
        if (noise) {
            // A turn towards a noise is ordered only when the ring is empty or the current command
            // is waiting, so it does not disturb a walk.
            if (cur.code == 0 || t.waitCount > 0) {
                int f = TacFacingToNoise(s, nx, ny);
                if (f != t.facing) TacSoldierCommand(s, TC_TURN, 1, f, 0, 0, 0);
            }
            continue;
        }
        if (t.defence == 3 && cur.code == 0 && t.fire.code == 0 && now - t.idleSince > 2.0) {
            // Reset even if no turn follows, so there are at least two seconds between looks.
            t.idleSince = now;
            // Picks one of the octants at random: a draw of 9000 gives 2 and facing 7. A blocked
            // neighbour cell is passed over, so he does not turn to face it.
            int k = TacRand() / 4096, dx, dy;
            TacOctantOffset(3 * k + 1, &dx, &dy);
            if (TacCellPass(t.x + dx, t.y + dy) != 0) TacSoldierCommand(s, TC_TURN, 1, 3 * k + 1, 0, 0, 0);
        }
    }
}
