// Voice cues for selections and orders, three of them limited to one per 2 s of game time.
#include <cmath>

#include "engine/fast.h"
#include "engine/sound.h"
#include "view/sounds.h"
#include "objects/tables.h"
#include "view/view.h"
#include "world/loop.h"
#include "world/session.h"

namespace {

// One row per cue: the three human effects, the three alien ones.
const int32_t kCueEffects[4][7] = {
    {16, 18, 17, 34, 36, 35, 0},   // select one
    {16, 18, 17, 34, 36, 35, 0},   // select several
    {16, 18, 17, 34, 36, 35, 0},   // move order
    {16, 18, 17, 34, 36, 35, 0},   // attack order
};
enum { CUE_SELECT_ONE, CUE_SELECT_GROUP, CUE_MOVE, CUE_ATTACK };
enum { LIMIT_MOVE, LIMIT_ATTACK, LIMIT_HOUSING, LIMITS };

// No cue accepted yet: the first request always passes, whatever the game time.
const double kCueNever = -1.0e300;

double  gCueLastTime[LIMITS] = {kCueNever, kCueNever, kCueNever};
int32_t gCueRefused[LIMITS];

void CuePlayRace(int row) {
    int i = RandomOther(3) + (gLocalRace == 2 ? 3 : 0);
    SndPlayEffect(kCueEffects[row][i], 100);
}

// 1 when the request is accepted. The move cue refuses while the 2 s are not over, the other
// two only while they lie strictly ahead.
int CueLimit(int limit, double now) {
    double until = gCueLastTime[limit] + 2.0;
    bool refused = limit == LIMIT_MOVE ? until >= now : until > now;
    if (refused) {
        if (++gCueRefused[limit] > 5) {
            SndPlayEffect(68, 100);
            gCueRefused[limit] = 0;
        }
        return 0;
    }
    gCueLastTime[limit] = now;
    gCueRefused[limit] = 0;
    return 1;
}

}  // namespace

void SndCueSelectOne() { CuePlayRace(CUE_SELECT_ONE); }
void SndCueSelectGroup() { CuePlayRace(CUE_SELECT_GROUP); }

void SndCueMoveOrder() {
    if (CueLimit(LIMIT_MOVE, gGameTime)) CuePlayRace(CUE_MOVE);
}

void SndCueAttackOrder() {
    if (CueLimit(LIMIT_ATTACK, gGameTime)) CuePlayRace(CUE_ATTACK);
}

void SndCueNoHousing() {
    // Messages go out only while the planet is live (option slot 10 above 0).
    if (CueLimit(LIMIT_HOUSING, gGameTime) && gOptionSlots[10] > 0)
        MsgBarAddTextId(gLocalRace == 1 ? 127 : 176);
}

void SndCuesReset(double time) {
    // Set directly: the clock may have gone backwards since the last battle.
    for (int i = 0; i < LIMITS; i++) {
        gCueLastTime[i] = kCueNever;
        gCueRefused[i] = 0;
    }
    // The sides' warning times go with the cues; the simulation sets them itself at the start
    // of a battle, so this writes what they already hold.
    SideWarnTimesReset(time);
}
