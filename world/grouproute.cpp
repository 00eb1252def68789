/*
 * Computes ground paths as runs of a direction code and a step count. GroupClusterPoints orders
 * gGroupList so that the first cluster lies at its front, and GroupRouteStart copies the front of
 * that list into the file statics the solver reads. The solver fixes a centre and a usable goal,
 * has the region code fill the distance field, reads one shared run list into gGroupRuns and
 * replays it into the members' path slots. The statics and the distance field are shared, so one
 * solve must finish before another begins. PathSideStep works apart from this, on a path already
 * in its slot.
 */
#include "world/grouproute.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "defs/units.h"
#include "objects/groundmove.h"
#include "objects/tables.h"
#include "world/fog.h"
#include "world/geom.h"
#include "world/map.h"
#include "world/pathstore.h"
#include "world/region.h"
#include "world/rules.h"

uint8_t gGroupRuns[GROUP_RUNS * 2];
// Pairs of x and y in the order of gGroupList. An entry starts as the member's own cell, may
// become its formation cell at the goal, and ends as the cell where its finished route stops.
uint8_t gGroupGoals[100][2];

namespace {

struct SolverMember { int32_t slot; uint8_t x, y; };

int           sSide, sCount;
SolverMember  sMembers[GROUP_LIST_MAX];
// The solver must set sCentre before MemberOffset, GoalsFollow or ReadShared run, because they
// measure from it. sGoal may move to a reachable cell during the solve.
int           sGoalX, sGoalY, sCentreX, sCentreY;
int           sGivenX, sGivenY;   // the goal as given: weapon reach is measured to it

// The mask does the wrapping, negative values included: with a mask of 63, -1 becomes 63 and 64
// becomes 0. Callers can therefore add a step or an offset first and wrap afterwards.
inline int MX(int x) { return x & gCellMaskX & 0xFF; }
inline int MY(int y) { return y & gCellMaskY & 0xFF; }   // y wraps with the height mask
inline bool Open(int x, int y) { return gPassability[MapIndex(MX(x), MY(y))] != 0; }
inline uint16_t Pack(int x, int y) { return RegionCellPack(MX(x), MY(y)); }
// The distance sits above the low byte of the mark. 0 means the cell is outside the corridor and 1
// is the cell the distances were counted from, so a smaller value is nearer to that source.
inline uint32_t Dist(int x, int y) { return gRegionMap[MapIndex(MX(x), MY(y))].mark >> 8; }
inline bool InCorridor(int x, int y) { return Dist(x, y) != 0; }
inline int Sign(int v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Neighbouring directions are 3 codes apart on a circle of 24, so 3 is a turn of 45 degrees. Code
// 1 is y + 1, 7 is x - 1, 13 is y - 1 and 19 is x + 1; no movement gives 0.
int CodeOf(int dx, int dy)
{
    static const int8_t kCode[3][3] = {{10, 7, 4}, {13, 0, 1}, {16, 19, 22}};   // [dx + 1][dy + 1]
    return kCode[dx + 1][dy + 1];
}

// Codes run from 1 to 24, hence the shift to zero base before the modulo. Turning code 1 by -3
// gives -3, then 21, then code 22.
int TurnCode(int code, int by)
{
    int c = (code - 1 + by) % 24;
    if (c < 0) c += 24;
    return c + 1;
}

// A step (dx, dy) from (x, y): the target open, and a diagonal with at least one side open.
bool StepOpen(int x, int y, int dx, int dy)
{
    if (!Open(x + dx, y + dy)) return false;
    if (dx && dy && !Open(x + dx, y) && !Open(x, y + dy)) return false;
    return true;
}

// ---- Route builder: direction runs in one path slot, smoothed as steps are appended ----

struct RouteBuild {
    PathEntry* e;
    int        k;      // index of the last run, -1 none
    int        x, y;   // where the route has got to
    // Set when a new run would leave no entry for the {0, 0} end mark. GroupRunAppend ignores
    // steps from then on, so x and y stay at the last step stored.
    bool       full;
};

void BuildOpen(RouteBuild* b, int side, int slot, int x, int y)
{
    b->e = gPathStore[side][slot].entries;
    b->k = -1;
    b->x = x;
    b->y = y;
    b->full = false;
    b->e[0] = {0, 0};
}

// Entry k + 1 exists because a run is not opened in the last entry. With k at -1 this writes entry
// 0, which makes the route empty.
void BuildEnd(RouteBuild* b) { b->e[b->k + 1] = {0, 0}; }

// Takes back the last step and the position with it. It needs k >= 0, and when the last run
// empties k goes down by one, to -1 if it was the only run.
void BuildDropStep(RouteBuild* b)
{
    PathEntry& last = b->e[b->k];
    int dx, dy;
    DirectionToDelta(last.code, &dx, &dy);
    b->x = MX(b->x - dx);
    b->y = MY(b->y - dy);
    if (--last.count == 0) b->k--;
}

void BuildPush(RouteBuild* b, int code)
{
    int dx, dy;
    DirectionToDelta(code, &dx, &dy);
    // A run stops at 255 steps and the next step of the same code opens another, so 300 equal
    // steps are stored as 255 and 45.
    if (b->k >= 0 && b->e[b->k].code == code && b->e[b->k].count < 255) {
        b->e[b->k].count++;
    } else {
        if (b->k + 2 >= PATH_ENTRIES) { b->full = true; return; }
        b->k++;
        b->e[b->k] = {(uint8_t)code, 1};
    }
    b->x = MX(b->x + dx);
    b->y = MY(b->y + dy);
}

bool IsOrthogonal(int code) { return code == 1 || code == 7 || code == 13 || code == 19; }

// One step appended with the turn rules: a 135-degree turn is eased, a reversal cancels, a
// right angle is cut by a diagonal when the corner cell is open.
void GroupRunAppend(RouteBuild* b, int code)
{
    if (b->full) return;
    if (b->k >= 0) {
        int last = b->e[b->k].code;
        // The difference is the turn in units of 15 degrees: 9 and 15 are 135 degrees to either
        // side, 12 is a reversal, 6 and 18 are right angles.
        int diff = (code - last + 24) % 24;
        if ((diff == 9 || diff == 15) && b->k >= 1) {
            int way = diff == 9 ? 1 : -1;
            BuildDropStep(b);
            // The single step ends where the dropped step and the new one would have ended. After
            // code 1 (0, +1), code 10 (-1, -1) adds up to (-1, 0), which is code 7, six on from 1.
            // From a diagonal the same sum is only three codes away.
            code = TurnCode(last, way * (IsOrthogonal(last) ? 6 : 3));
            if (b->k < 0) { BuildPush(b, code); return; }
            // The eased step now follows the step before the dropped one, so it has to be compared
            // again: it may reverse that step or form a right angle with it.
            last = b->e[b->k].code;
            diff = (code - last + 24) % 24;
        }
        if (diff == 12) { BuildDropStep(b); return; }
        // This turns staircases into diagonals. Codes 1, 7, 1, 7 become one run of two steps of
        // code 4, provided the inner corner cells are open. The end cell stays the same, since
        // both orders of the two steps meet there.
        if ((diff == 6 || diff == 18) && IsOrthogonal(last) && IsOrthogonal(code)) {
            int ldx, ldy, ndx, ndy;
            DirectionToDelta(last, &ldx, &ldy);
            DirectionToDelta(code, &ndx, &ndy);
            // Corner: one step back along the last run, then along the new code.
            if (Open(b->x - ldx + ndx, b->y - ldy + ndy)) {
                BuildDropStep(b);
                BuildPush(b, CodeOf(ldx + ndx, ldy + ndy));
                return;
            }
        }
    }
    BuildPush(b, code);
}

// Straight or diagonal steps by the signs of the remaining offset; fails on a closed step.
bool BuildStraightTo(RouteBuild* b, int gx, int gy, bool append)
{
    // The diagonal part comes first: an offset of (5, 2) gives two diagonal steps and three
    // straight ones. Steps made before a closed cell stay in the route, which the solver uses to
    // bring a member as close as it can. The guard bounds the loop at 512 steps.
    for (int guard = 0; guard < 512 && !b->full; guard++) {
        int dx, dy;
        MapWrapDelta(b->x, b->y, gx, gy, &dx, &dy);
        if (!dx && !dy) return true;
        int sx = Sign(dx), sy = Sign(dy);
        if (!StepOpen(b->x, b->y, sx, sy)) return false;
        if (append) GroupRunAppend(b, CodeOf(sx, sy));
        else { b->x = MX(b->x + sx); b->y = MY(b->y + sy); }
    }
    return false;
}

// The way from (x, y) to (tx, ty) is open (steps by the signs, corners checked).
bool WayOpen(int x, int y, int tx, int ty)
{
    // The probe has no entries behind it, so it must be walked with append false, which moves x
    // and y and touches no run.
    RouteBuild probe{};
    probe.x = x;
    probe.y = y;
    return BuildStraightTo(&probe, tx, ty, false);
}

// One step down the corridor distances; false at the source or when there is none.
bool CorridorDescend(RouteBuild* b, int* lastCode)
{
    static const int8_t ox[4] = {0, -1, 0, 1}, oy[4] = {1, 0, -1, 0};
    uint32_t here = Dist(b->x, b->y);
    if (here <= 1) return false;
    // Starting from the present distance means that the first candidate has to be strictly nearer
    // to the source, so a step sideways at equal distance is not taken.
    uint32_t best = here;
    int pdx = 0, pdy = 0;
    auto consider = [&](int dx, int dy) {
        uint32_t d = Dist(b->x + dx, b->y + dy);
        if (!d || !Open(b->x + dx, b->y + dy)) return;
        // On a tie the candidate that keeps the last direction wins, which makes longer runs. The
        // test for an earlier pick stops a cell as far away as the present one from passing as a
        // tie.
        if (d < best || (d == best && CodeOf(dx, dy) == *lastCode && (pdx || pdy))) {
            best = d;
            pdx = dx;
            pdy = dy;
        }
    };
    for (int i = 0; i < 4; i++) consider(ox[i], oy[i]);
    // Diagonals are considered after the straight steps, so at equal distance the straight one
    // stands unless the diagonal repeats the last code.
    for (int sx = -1; sx <= 1; sx += 2)
        for (int sy = -1; sy <= 1; sy += 2)
            if ((InCorridor(b->x + sx, b->y) || InCorridor(b->x, b->y + sy)) && StepOpen(b->x, b->y, sx, sy)) consider(sx, sy);
    if (!pdx && !pdy) return false;
    *lastCode = CodeOf(pdx, pdy);
    GroupRunAppend(b, *lastCode);
    return !b->full;
}

// Down the corridor to its source, then straight to the goal.
bool GroupMemberRoute(RouteBuild* b, int gx, int gy)
{
    // 0 lies outside the corridor and REGION_NO_DIST was not reached from the source. From either
    // there is no falling distance to follow.
    if (Dist(b->x, b->y) == 0 || Dist(b->x, b->y) >= REGION_NO_DIST) return false;
    int last = 0;
    for (int guard = 0; guard < MAP_CELLS && Dist(b->x, b->y) > 1; guard++)
        if (!CorridorDescend(b, &last)) return Dist(b->x, b->y) <= 1 && BuildStraightTo(b, gx, gy, true);
    return BuildStraightTo(b, gx, gy, true);
}


void MemberOffset(int i, int* dx, int* dy)
{
    MapWrapDelta(sCentreX, sCentreY, sMembers[i].x, sMembers[i].y, dx, dy);
}

// The first entry is cleared because GroupApproachAll continues after whatever runs it finds in
// the slot. A left-over path would otherwise be taken as the start of the new one.
void FreeAllTakeNew()
{
    for (int i = 0; i < sCount; i++) {
        PathSlotFree(sSide, sMembers[i].slot);
        int slot = PathSlotTake(sSide, sMembers[i].slot);
        if (slot >= 0) gPathStore[sSide][slot].entries[0] = {0, 0};
    }
}

void GoalsOwnCells()
{
    for (int i = 0; i < sCount; i++) { gGroupGoals[i][0] = sMembers[i].x; gGroupGoals[i][1] = sMembers[i].y; }
}

// Keeps the formation by adding the member's offset from the centre to the given cell. With the
// centre at (50, 50) and a member at (52, 49), a goal of (80, 20) gives that member (82, 19).
void GoalsFollow(int gx, int gy)
{
    for (int i = 0; i < sCount; i++) {
        int dx, dy;
        MemberOffset(i, &dx, &dy);
        gGroupGoals[i][0] = (uint8_t)MX(gx + dx);
        gGroupGoals[i][1] = (uint8_t)MY(gy + dy);
    }
}

// Widens the range the caller passes in, so calling it for several members gives the smallest
// minimum and the largest maximum of the group. Callers start with lo at 0x7FFFFFFF and hi at -1;
// if no weapon matches the mask, lo stays above hi.
void WeaponReaches(int slot, int mask, int* minReach, int* maxReach)
{
    const Unit& u = gUnits[sSide][slot];
    for (int w = 0; w < 4; w++) {
        int d = u.weapons[w].weaponDef;
        if (d <= 0 || d >= MAX_WEAPON_DEFS) continue;
        const WeaponDef& def = gWeaponDefs[d];
        if (!(def.targetMask & mask)) continue;
        int lo = def.rangeMin[sSide], hi = def.rangeMax[sSide];
        if (lo < *minReach) *minReach = lo;
        if (hi > *maxReach) *maxReach = hi;
    }
}

// Walks a square spiral with legs of 1, 1, 2, 2, 3, 3 cells, so the eight neighbours of the goal
// come first. It takes the first open cell the side has ever seen that is also nearer to the
// centre than the old goal. On failure the goal is left as it was.
bool GroupGoalNearestSeen()
{
    int x = sGoalX, y = sGoalY;
    int base = MapDistance(sGoalX, sGoalY, sCentreX, sCentreY);
    static const int8_t lx[4] = {0, 1, 0, -1}, ly[4] = {-1, 0, 1, 0};   // up, right, down, left
    int leg = 1, dir = 0;
    while (leg < gMapWidth) {
        for (int twice = 0; twice < 2; twice++, dir = (dir + 1) & 3) {
            for (int s = 0; s < leg; s++) {
                x = MX(x + lx[dir]);
                y = MY(y + ly[dir]);
                if (Open(x, y) && (SightEverSeen(x, y) & (1 << sSide)) && MapDistance(x, y, sCentreX, sCentreY) < base) {
                    sGoalX = x;
                    sGoalY = y;
                    return true;
                }
            }
        }
        leg++;
    }
    return false;
}

// Expects distances counted from the centre, so that a usable value means the group can get there.
// The start cell is tested first, then the same kind of spiral runs outwards from it.
bool GroupRingSearch(int* gx, int* gy)
{
    int x = *gx, y = *gy;
    if (Dist(x, y) && Dist(x, y) < REGION_NO_DIST) return true;
    static const int8_t lx[4] = {0, -1, 0, 1}, ly[4] = {1, 0, -1, 0};   // down, left, up, right
    int leg = 1, dir = 0;
    while (leg < gMapWidth) {
        for (int twice = 0; twice < 2; twice++, dir = (dir + 1) & 3)
            for (int s = 0; s < leg; s++) {
                x = MX(x + lx[dir]);
                y = MY(y + ly[dir]);
                uint32_t d = Dist(x, y);
                if (d && d < REGION_NO_DIST) { *gx = x; *gy = y; return true; }
            }
        leg++;
    }
    return false;
}

bool ReadShared(int gx, int gy)
{
    return RegionRouteReadBack(Pack(sCentreX, sCentreY), Pack(gx, gy), gGroupRuns, GROUP_RUNS) != 0;
}

void CorridorAddMembers()
{
    for (int i = 0; i < sCount; i++) RegionCorridorAddCell(Pack(sMembers[i].x, sMembers[i].y));
}

// Walks from the goal towards the centre; the first region entered whose corridor reaches the
// centre gives the new goal.
bool GroupGoalByRegions()
{
    int x = sGoalX, y = sGoalY, lastRegion = -1;
    for (int guard = 0; guard < 1024; guard++) {
        int dx, dy;
        MapWrapDelta(x, y, sCentreX, sCentreY, &dx, &dy);
        if (!dx && !dy) return false;
        x = MX(x + Sign(dx));
        y = MY(y + Sign(dy));
        int r = RegionOfCell(x, y);
        // A region is tried on the first cell where the walk enters it, and further cells of it
        // are skipped, because a region route is costly compared with a step.
        if (!r || r == lastRegion) continue;
        lastRegion = r;
        if (RegionRoute(Pack(sCentreX, sCentreY), Pack(x, y))) {
            CorridorAddMembers();
            // On success the distances are already counted from the new goal, so the caller can
            // read the shared route back without another pass.
            if (RegionCorridorDistance(Pack(sCentreX, sCentreY), Pack(x, y))) {
                sGoalX = x;
                sGoalY = y;
                return true;
            }
        }
    }
    return false;
}

// Steps towards the goal until within max reach on an open, free cell: 64 steps at most.
bool GroupApproachWalk(RouteBuild* b, int maxReach)
{
    // Reach is measured to the given goal and not to the repaired one. A member already within
    // reach succeeds without a step, leaving its route as it was.
    if (MapDistance(b->x, b->y, sGivenX, sGivenY) <= maxReach) return true;
    for (int n = 0; n < 64 && !b->full; n++) {
        int dx, dy;
        MapWrapDelta(b->x, b->y, sGivenX, sGivenY, &dx, &dy);
        int code = CodeOf(Sign(dx), Sign(dy));
        if (!code) return false;
        int pick = 0;
        // The direct step is tried first, then 45 degrees to either side.
        const int tries[3] = {code, TurnCode(code, 3), TurnCode(code, -3)};
        for (int t : tries) {
            int tx, ty;
            DirectionToDelta(t, &tx, &ty);
            if (StepOpen(b->x, b->y, tx, ty)) { pick = t; break; }
        }
        if (!pick) return false;
        if (b->k + 2 >= PATH_ENTRIES) return false;
        int px, py;
        DirectionToDelta(pick, &px, &py);
        b->k++;
        b->e[b->k] = {(uint8_t)pick, 1};   // each step a run of its own
        b->x = MX(b->x + px);
        b->y = MY(b->y + py);
        const MapCell& c = MapCellAt(b->x, b->y);
        // StepOpen looks at passability only, so a unit standing on the cell is noticed here. It
        // ends the walk as a failure and the caller turns to its other way of routing.
        if (!Open(b->x, b->y) || c.occupant) return false;
        if (MapDistance(b->x, b->y, sGivenX, sGivenY) <= maxReach) return true;
    }
    return false;
}

// The approach walk failed: within the member's region and its neighbours, the cell of the
// square rings of radius min and max reach round the goal that is nearest by the corridor; the
// way to it is appended. Without one the member keeps its route end.
void ApproachByRings(RouteBuild* b, int lo, int hi)
{
    // This replaces the shared corridor and its distances with the member's own. Nothing in the
    // solver may rely on the shared ones afterwards, which is why GroupApproachAll comes last on
    // the paths that use it.
    uint16_t here = Pack(b->x, b->y);
    RegionCorridorClear();
    RegionCorridorAddWithNeighbours(here);
    RegionCorridorDistance(here, here);
    uint32_t best = REGION_NO_DIST;
    int bx = -1, by = -1;
    for (int r : {lo, hi}) {
        if (r < 1 || r > 64) continue;
        for (int dx = -r; dx <= r; dx++)
            for (int dy = -r; dy <= r; dy++) {
                if (dx != -r && dx != r && dy != -r && dy != r) continue;   // the ring only
                int x = MX(sGivenX + dx), y = MY(sGivenY + dy);
                uint32_t d = Dist(x, y);
                // Starting best at REGION_NO_DIST shuts out unreached cells. The comparison is
                // strict and the minimum ring is scanned first, so it wins a tie against the
                // maximum ring.
                if (d && d < best && Open(x, y)) { best = d; bx = x; by = y; }
            }
    }
    if (bx < 0) return;
    // Distances from the chosen cell, read back from where the member stands.
    RegionCorridorDistance(here, Pack(bx, by));
    uint8_t runs[2 * 64];
    int reached = RegionRouteReadBack(here, Pack(bx, by), runs, 64);
    for (int k = 0; k < 64 && runs[2 * k + 1] && !b->full; k++)
        for (int n = 0; n < runs[2 * k + 1] && !b->full; n++) GroupRunAppend(b, runs[2 * k]);
    (void)reached;
}

void GroupApproachAll(int mask)
{
    for (int i = 0; i < sCount; i++) {
        int s = sMembers[i].slot;
        Unit& u = gUnits[sSide][s];
        int lo = 0x7FFFFFFF, hi = -1;
        WeaponReaches(s, mask, &lo, &hi);
        if (u.path >= PATH_SLOTS) continue;
        RouteBuild b;
        b.e = gPathStore[sSide][u.path].entries;
        b.k = -1;
        b.full = false;
        b.x = sMembers[i].x;
        b.y = sMembers[i].y;
        // Continue after what the member already has.
        while (b.k + 1 < PATH_ENTRIES - 1 && b.e[b.k + 1].code) {
            int dx, dy;
            DirectionToDelta(b.e[b.k + 1].code, &dx, &dy);
            b.x = MX(b.x + dx * b.e[b.k + 1].count);
            b.y = MY(b.y + dy * b.e[b.k + 1].count);
            b.k++;
        }
        // Also true when no weapon matches, as lo is then 0x7FFFFFFF and hi is -1. Such a member
        // keeps its route and its goal becomes the end of it.
        if (lo >= hi) {
            gGroupGoals[i][0] = (uint8_t)b.x;
            gGroupGoals[i][1] = (uint8_t)b.y;
            BuildEnd(&b);
            continue;
        }
        // Copying the builder is enough to undo the walk: it opens new runs behind k and leaves
        // the earlier entries alone, so restoring k drops what it wrote.
        RouteBuild keep = b;
        if (!GroupApproachWalk(&b, hi)) {
            b = keep;
            ApproachByRings(&b, lo, hi);
        }
        BuildEnd(&b);
        gGroupGoals[i][0] = (uint8_t)b.x;
        gGroupGoals[i][1] = (uint8_t)b.y;
    }
}

void GroupRouteSolve(int keepFormation, int mode)
{
    // 1. Centre, the short way round on both axes.
    sCentreX = sMembers[0].x;
    sCentreY = sMembers[0].y;
    if (sCount > 1) {
        int sx = 0, sy = 0;
        for (int i = 1; i < sCount; i++) {
            int dx, dy;
            MapWrapDelta(sMembers[0].x, sMembers[0].y, sMembers[i].x, sMembers[i].y, &dx, &dy);
            sx += dx;
            sy += dy;
        }
        // The first member's own offset is zero but counts in the division. On a map 256 wide, x
        // values 250, 254 and 2 give offsets 0, 4 and 8, the mean is 4 and the centre is 254. A
        // plain mean would land far from all three.
        sCentreX = MX(sMembers[0].x + sx / sCount);
        sCentreY = MY(sMembers[0].y + sy / sCount);
        if (!Open(sCentreX, sCentreY)) { sCentreX = sMembers[0].x; sCentreY = sMembers[0].y; }
    }
    // 2. Goal repair.
    if (!Open(sGoalX, sGoalY) || !(SightEverSeen(sGoalX, sGoalY) & (1 << sSide)))
        if (!GroupGoalNearestSeen()) return;
    int mask = mode == 1 ? 1 : 2;
    // 3. Attack moves close to the target.
    if (!keepFormation) {
        int lo = 0x7FFFFFFF, hi = -1;
        for (int i = 0; i < sCount; i++) WeaponReaches(sMembers[i].slot, mask, &lo, &hi);
        if (sCount == 1) {
            PathSlotFree(sSide, sMembers[0].slot);
            int slot = PathSlotTake(sSide, sMembers[0].slot);
            if (slot >= 0) {
                RouteBuild b;
                BuildOpen(&b, sSide, slot, sMembers[0].x, sMembers[0].y);
                if (GroupApproachWalk(&b, hi)) {
                    BuildEnd(&b);
                    gGroupGoals[0][0] = (uint8_t)b.x;
                    gGroupGoals[0][1] = (uint8_t)b.y;
                    return;
                }
                // The failed walk has left steps in the slot. They are cleared before the member
                // goes on to the shared route.
                b.e[0] = {0, 0};
            }
        } else if (MapDistance(sCentreX, sCentreY, sGivenX, sGivenY) < hi) {
            // The centre is already inside the greatest reach, so the shared route is left out and
            // the members approach one by one from empty paths.
            FreeAllTakeNew();
            GroupApproachAll(mask);
            return;
        }
    }
    // 4. Shared route.
    GoalsFollow(sGoalX, sGoalY);
    uint16_t c = Pack(sCentreX, sCentreY);
    bool routed = false;
    if (RegionOfCell(sGoalX, sGoalY) && RegionRoute(c, Pack(sGoalX, sGoalY))) {
        // Members may stand in regions the centre's route does not cross. Their cells must join
        // the corridor before the distances are counted, or they would have none to descend.
        CorridorAddMembers();
        if (RegionCorridorDistance(c, Pack(sGoalX, sGoalY))) {
            ReadShared(sGoalX, sGoalY);
            routed = true;
        } else {
            // The goal was not reached, so the distances are counted the other way, from the
            // centre. The ring search can then tell which cells near the goal the group is able to
            // reach, and the distances are counted again from the one it finds.
            RegionCorridorDistance(Pack(sGoalX, sGoalY), c);
            int gx = sGoalX, gy = sGoalY;
            if (GroupRingSearch(&gx, &gy)) {
                sGoalX = gx;
                sGoalY = gy;
                GoalsFollow(gx, gy);
                RegionCorridorDistance(c, Pack(gx, gy));
                ReadShared(gx, gy);
                routed = true;
            } else {
                GoalsOwnCells();
                FreeAllTakeNew();
                return;
            }
        }
    } else if (GroupGoalByRegions()) {
        GoalsFollow(sGoalX, sGoalY);
        ReadShared(sGoalX, sGoalY);
        routed = true;
    }
    if (!routed) return;
    // 5. Attack moves end the shared route where the smallest reach is met.
    if (!keepFormation) {
        int lo = 0x7FFFFFFF, hi = -1;
        for (int i = 0; i < sCount; i++) WeaponReaches(sMembers[i].slot, mask, &lo, &hi);
        int ex = sCentreX, ey = sCentreY;
        for (int k = 0; k < GROUP_RUNS && gGroupRuns[2 * k + 1]; k++) {
            int dx, dy;
            DirectionToDelta(gGroupRuns[2 * k], &dx, &dy);
            ex = MX(ex + dx * gGroupRuns[2 * k + 1]);
            ey = MY(ey + dy * gGroupRuns[2 * k + 1]);
            // The distance is tested at the ends of runs, so a cut falls between two runs and not
            // inside one. The zero pair behind run k ends the list for the replay below.
            if (MapDistance(ex, ey, sGivenX, sGivenY) < lo) {
                gGroupRuns[2 * (k + 1)] = 0;
                gGroupRuns[2 * (k + 1) + 1] = 0;
                break;
            }
        }
        GoalsFollow(ex, ey);
    }
    // 6.-8. Every member walks the shared route shifted by its offset.
    for (int i = 0; i < sCount; i++) PathSlotFree(sSide, sMembers[i].slot);
    // A lone member is itself the centre, so its offset is zero and the shared runs can be copied
    // as they are, with one entry kept for the end mark.
    if (sCount == 1) {
        int slot = PathSlotTake(sSide, sMembers[0].slot);
        if (slot >= 0) {
            PathEntry* e = gPathStore[sSide][slot].entries;
            int k = 0;
            for (; k < GROUP_RUNS && k < PATH_ENTRIES - 1 && gGroupRuns[2 * k + 1]; k++)
                e[k] = {gGroupRuns[2 * k], gGroupRuns[2 * k + 1]};
            e[k] = {0, 0};
        }
    } else {
        for (int i = 0; i < sCount; i++) {
            int slot = PathSlotTake(sSide, sMembers[i].slot);
            if (slot < 0) continue;
            int ox, oy;
            MemberOffset(i, &ox, &oy);
            RouteBuild b;
            BuildOpen(&b, sSide, slot, sMembers[i].x, sMembers[i].y);
            int cx = sCentreX, cy = sCentreY;
            bool onCourse = true, failed = false;
            int lastCode = 0;
            for (int k = 0; k < GROUP_RUNS && gGroupRuns[2 * k + 1] && !failed && !b.full; k++) {
                int code = gGroupRuns[2 * k], dx, dy;
                DirectionToDelta(code, &dx, &dy);
                for (int n = 0; n < gGroupRuns[2 * k + 1] && !failed && !b.full; n++) {
                    cx = MX(cx + dx);
                    cy = MY(cy + dy);
                    int mx = MX(cx + ox), my = MY(cy + oy);
                    // While on course the member copies the shared step, so it stays at its
                    // offset: with (2, -1), a centre moving to (31, 40) puts it on (33, 39).
                    // Leaving the corridor counts as a blocked step, because there would be no
                    // distance to find the way back by.
                    if (onCourse && StepOpen(b.x, b.y, dx, dy) && InCorridor(b.x + dx, b.y + dy)) {
                        GroupRunAppend(&b, code);
                        continue;
                    }
                    // To come back, the shifted cell must have a smaller corridor distance than
                    // the member's own and lie within 3 cells, so a member does not walk backwards
                    // to regain its place.
                    onCourse = false;
                    // Off the course: rejoin the shifted route where the way to it is open,
                    // else go one step down the corridor.
                    if (Open(mx, my) && Dist(mx, my) && Dist(mx, my) < Dist(b.x, b.y) && WayOpen(b.x, b.y, mx, my) &&
                        MapDistance(b.x, b.y, mx, my) <= 3) {
                        BuildStraightTo(&b, mx, my, true);
                        onCourse = b.x == mx && b.y == my;
                        continue;
                    }
                    if (!CorridorDescend(&b, &lastCode) && Dist(b.x, b.y) > 1) failed = true;
                }
            }
            int gx = gGroupGoals[i][0], gy = gGroupGoals[i][1];
            if (!failed && !(b.x == gx && b.y == gy)) {
                if (onCourse) {
                    // The shifted route ran out first: the member stops where it is.
                } else {
                    RouteBuild keep = b;
                    if (!GroupMemberRoute(&b, gx, gy)) {
                        b = keep;
                        // As close as the straight way allows.
                        BuildStraightTo(&b, gx, gy, true);
                    }
                }
            }
            BuildEnd(&b);
            // The real end of the route replaces the planned cell, as GroupRouteStart hands these
            // values back to the list.
            gGroupGoals[i][0] = (uint8_t)b.x;
            gGroupGoals[i][1] = (uint8_t)b.y;
        }
    }
    if (!keepFormation) GroupApproachAll(mask);
}

}  // namespace

int GroupClusterPoints(int n, int tx, int ty)
{
    if (n <= 0) return 0;
    if (n > GROUP_LIST_MAX) n = GROUP_LIST_MAX;
    if (n == 1) { gGroupList[0].routeValue = 0; return 1; }
    struct Item { int dist; int index; };
    Item items[GROUP_LIST_MAX];
    auto distance = [](int x1, int y1, int x2, int y2) {
        int dx, dy;
        MapWrapDelta(x2, y2, x1, y1, &dx, &dy);   // both ways the short way
        return (int)std::sqrt((double)dx * dx + (double)dy * dy);
    };
    for (int i = 0; i < n; i++) {
        items[i] = {distance(gGroupList[i].cellX, gGroupList[i].cellY, tx, ty), i};
        gGroupList[i].routeValue = -1;
    }
    // Seeds are taken nearest to the target first. The stable sort keeps list order among equal
    // distances, so the same input gives the same clusters.
    std::stable_sort(items, items + n, [](const Item& a, const Item& b) { return a.dist < b.dist; });
    int next = 0;
    for (int a = 0; a < n; a++) {
        GroupListEntry& m = gGroupList[items[a].index];
        if (m.routeValue >= 0) continue;
        m.routeValue = next;
        // The cluster radius grows with the seed's distance from the target: 20 cells away gives
        // 7.278 + 3, cut to 10, while a seed on the target gives 3. Members are compared with the
        // seed and not with one another, so a cluster cannot spread along a chain of units.
        int r = (int)(items[a].dist * 0.3639 + 3.0);
        if (r < 1) r = 1;
        for (int b = 0; b < n; b++) {
            GroupListEntry& o = gGroupList[items[b].index];
            if (o.routeValue >= 0) continue;
            if (distance(o.cellX, o.cellY, m.cellX, m.cellY) <= r) o.routeValue = next;
        }
        next++;
    }
    // Reorders gGroupList itself, so indices a caller took before this call no longer fit. The
    // split below needs each cluster in one unbroken stretch.
    std::stable_sort(gGroupList, gGroupList + n, [](const GroupListEntry& a, const GroupListEntry& b) { return a.routeValue < b.routeValue; });
    // Split clusters by region: members away from their centre's region form a cluster of their own.
    int top = next - 1;
    for (int start = 0; start < n;) {
        int end = start;
        while (end < n && gGroupList[end].routeValue == gGroupList[start].routeValue) end++;
        if (end - start > 1) {
            int sx = 0, sy = 0;
            for (int i = start + 1; i < end; i++) {
                int dx, dy;
                MapWrapDelta(gGroupList[start].cellX, gGroupList[start].cellY, gGroupList[i].cellX, gGroupList[i].cellY, &dx, &dy);
                sx += dx;
                sy += dy;
            }
            int cnt = end - start;
            int cx = MX(gGroupList[start].cellX + sx / cnt), cy = MY(gGroupList[start].cellY + sy / cnt);
            if (!Open(cx, cy)) { cx = gGroupList[start].cellX; cy = gGroupList[start].cellY; }
            int rc = RegionOfCell(cx, cy);
            bool moved = false;
            for (int i = start; i < end; i++)
                if (RegionOfCell(gGroupList[i].cellX, gGroupList[i].cellY) != rc) {
                    // All members outside the centre's region share one new number, even if their
                    // own regions differ. The new cluster is not split again.
                    gGroupList[i].routeValue = top + 1;
                    moved = true;
                }
            if (moved) top++;
        }
        start = end;
    }
    std::stable_sort(gGroupList, gGroupList + n, [](const GroupListEntry& a, const GroupListEntry& b) { return a.routeValue < b.routeValue; });
    // The first number need not be 0: if the centre lies in a region that holds none of its
    // members, the whole cluster has been renumbered. Hence the comparison with the first entry.
    int first = 0;
    while (first < n && gGroupList[first].routeValue == gGroupList[0].routeValue) first++;
    return first;
}

void GroupRouteStart(int goalX, int goalY, int side, int count, int, int keepFormation, int mode)
{
    if (count <= 0 || side < 0 || side >= SIDES) return;
    if (count > GROUP_LIST_MAX) count = GROUP_LIST_MAX;
    sSide = side;
    sCount = count;
    for (int i = 0; i < count; i++) {
        const GroupListEntry& g = gGroupList[i];
        sMembers[i] = {g.slot, (uint8_t)MX(g.cellX), (uint8_t)MY(g.cellY)};
        // One member on a closed cell or with a slot out of range ends the request before any path
        // slot is touched.
        if (!Open(g.cellX, g.cellY) || g.slot <= 0 || g.slot >= SIDE_SLOTS) return;
        gGroupGoals[i][0] = (uint8_t)g.cellX;
        gGroupGoals[i][1] = (uint8_t)g.cellY;
    }
    sGoalX = sGivenX = MX(goalX);
    sGoalY = sGivenY = MY(goalY);
    gGroupRuns[0] = gGroupRuns[1] = 0;
    GroupRouteSolve(keepFormation, mode);
    // The list cells now hold destinations in place of the cells where the units stand. A caller
    // that still needs the starting cells must read them before this call.
    if (count >= 2 && keepFormation)
        for (int i = 0; i < count; i++) {
            gGroupList[i].cellX = gGroupGoals[i][0];
            gGroupList[i].cellY = gGroupGoals[i][1];
        }
}

// The unit's path position does not change, and the two opened entries keep their old contents
// until the caller writes them, as PathSideStep does at once.
int PathSlotMakeRoom(int side, int unit)
{
    if (!SideValid(side) || !SlotValid(unit)) return 0;
    Unit& u = gUnits[side][unit];
    if (u.path >= PATH_SLOTS || u.pathPos < 0 || u.pathPos >= PATH_ENTRIES - 3) return 0;
    PathEntry* e = gPathStore[side][u.path].entries;
    int pos = u.pathPos;
    // Moving PATH_ENTRIES - 2 - pos entries puts the last one exactly at the end of the slot. The
    // two entries that were last fall off, and the end mark is written again over the final one.
    memmove(&e[pos + 2], &e[pos], sizeof(PathEntry) * (PATH_ENTRIES - 2 - pos));
    e[PATH_ENTRIES - 1] = {0, 0};
    if (e[pos + 2].count) e[pos + 2].count--;
    return 1;
}

int PathSideStep(int side, int unit, int other)
{
    if (!SideValid(side) || !SlotValid(unit)) return 1;
    Unit& u = gUnits[side][unit];
    int h = 0;
    if (u.path < PATH_SLOTS && u.pathPos >= 0 && u.pathPos < PATH_ENTRIES) h = gPathStore[side][u.path].entries[u.pathPos].code;
    if (h >= 1 && h <= 24) {
        struct Try { int v, u; };
        Try tries[4];
        int n;
        if (IsOrthogonal(h)) {
            tries[0] = {TurnCode(h, 6), TurnCode(h, -6)};
            tries[1] = {TurnCode(h, -6), TurnCode(h, 6)};
            n = 2;
        } else {
            tries[0] = {TurnCode(h, -6), TurnCode(h, 3)};
            tries[1] = {TurnCode(h, -3), TurnCode(h, 6)};
            tries[2] = {TurnCode(h, 6), TurnCode(h, -3)};
            tries[3] = {TurnCode(h, 3), TurnCode(h, -6)};
            n = 4;
        }
        // v is the step aside and u the step after it. Only the cell reached by v is tested, for
        // passability and for a unit standing there.
        for (int t = 0; t < n; t++) {
            int dx, dy;
            DirectionToDelta(tries[t].v, &dx, &dy);
            int x = MX(u.cellX + dx), y = MY(u.cellY + dy);
            if (!gPassability[MapIndex(x, y)] || MapCellAt(x, y).occupant) continue;
            // Room depends on the unit's path and not on the direction, so another try would fail
            // in the same way.
            if (!PathSlotMakeRoom(side, unit)) break;
            PathEntry* e = gPathStore[side][u.path].entries;
            e[u.pathPos] = {(uint8_t)tries[t].v, 1};
            e[u.pathPos + 1] = {(uint8_t)tries[t].u, 1};
            return 0;
        }
    }
    // Lets the other unit of the same side step aside instead. Passing 0 as its partner limits the
    // recursion to one level.
    if (other > 0) return PathSideStep(side, other, 0);
    return 1;
}
