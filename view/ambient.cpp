// Planet ambient sounds: built-in events per planet, played by chance on the wall clock, and
// the volume of a sound by its distance from the view centre.
#include <cstring>

#include "engine/fast.h"
#include "engine/sound.h"
#include "view/frame.h"
#include "view/sounds.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/session.h"

int32_t          gPlanetSoundCount[AMB_PLANETS];
// Only the first gPlanetSoundCount entries of a row are in use. Row 31 is overwritten by
// CopyPlanetSoundEvents.
PlanetSoundEvent gPlanetSoundEvents[AMB_PLANETS][AMB_EVENTS];

namespace {

struct AmbientDef {
    int16_t effect, volume, afterPlay, afterMiss, chance;
    // The longest list has 16 planets, which leaves one element for the closing 0.
    int8_t  planets[17];     // ended by 0 (planet 0 never has events)
};

#define AMB_FIFTEEN {3, 4, 5, 6, 10, 11, 13, 14, 15, 16, 17, 21, 23, 24, 25}
const AmbientDef kAmbientEvents[] = {
    //eff  vol  play miss  %   planets
    {155,  75, 13, 30, 20, {2, 12, 20}},
    {156,  60,  5, 30, 10, {11, 15, 16, 24}},
    {157,  60,  4, 30, 10, {5, 6, 7, 10, 18, 19, 25}},
    {158,  60,  7, 30, 10, {5, 6, 7, 10, 18, 19, 25}},
    {159,  60,  7, 30, 10, {5, 6, 7, 10, 18, 19, 25}},
    {160,  60,  6, 30, 10, {5, 6, 7, 10, 18, 19, 25}},
    {161, 100,  3, 40, 20, {3, 13, 21}},
    {162,  60,  3, 40, 10, {1, 8, 9, 22}},
    {146, 140, 11, 60, 10, AMB_FIFTEEN},
    {147, 200, 12, 60, 10, AMB_FIFTEEN},
    {148, 140, 14, 60, 10, AMB_FIFTEEN},
    {149, 120, 13, 60, 10, AMB_FIFTEEN},
    {150, 100,  6, 60, 10, AMB_FIFTEEN},
    {151, 140, 13, 60, 10, AMB_FIFTEEN},
    {143,  60,  7, 60, 40, {2, 12, 20}},
    {144, 100,  6, 30, 20, {3, 13, 21}},
    {145, 100, 13, 30, 20, {4, 14, 17, 23}},
    {138,  60,  9, 60, 80, {5, 6, 10, 25}},
    {140,  60,  8, 60, 80, {5, 6, 10, 25}},
    {139,  60,  9, 60, 80, {11, 15, 16, 24}},
    {141,  60,  5, 60, 80, {11, 15, 16, 24, 13, 21}},
    {142,  60, 14, 60, 80, {3}},
    {132, 100,  2, 20, 10, {1, 3, 8, 9, 13, 21, 22}},
    {133, 100,  2, 30, 25, {2, 12, 20}},
    {134,  75, 10, 30, 20, {1, 4, 5, 6, 8, 9, 10, 12, 14, 15, 16, 17, 22, 23, 24, 25}},
    {135,  75,  5, 30, 10, {1, 4, 8, 9, 12, 17, 22, 23}},
    {136, 120,  3, 30, 20, {3, 4, 13, 14, 17, 21, 23}},
    {137,  75, 10, 20, 35, {5, 6, 10, 11, 15, 16, 24, 25}},
    {131,  75,  9, 40, 20, {4, 14, 17, 23}},
    {127,  75,  8, 20, 35, {3, 7, 13, 18, 19, 21}},
    {128,  90,  3, 30, 25, {3, 7, 13, 18, 19, 21}},
    {129, 100,  3, 30, 10, {2, 3, 4, 12, 13, 14, 17, 20, 21, 23}},
    {130, 100, 25, 60, 25, {2, 11, 12, 15, 16, 20, 24}},
    {152,  20, 23, 60, 10, {1, 3, 4, 7, 8, 9, 13, 14, 17, 18, 19, 21, 22, 23}},
    {153,  40, 30, 90, 80, {1, 8, 9, 22}},
    {154,  40, 18, 90, 80, {4, 14, 17, 23}},
};
#undef AMB_FIFTEEN

int Abs(int v) { return v < 0 ? -v : v; }

}  // namespace

// Appends an event, or returns 0 for a bad planet or a full row. Its next time starts at 0, which
// counts as overdue for any positive clock, so ResetPlanetSoundTimers has to spread the times
// before play.
int AddPlanetSoundEvent(int planet, int effect, int volume, double afterPlay, double afterMiss,
                        int chance) {
    if (planet < 0 || planet >= AMB_PLANETS || gPlanetSoundCount[planet] >= AMB_EVENTS) return 0;
    PlanetSoundEvent* e = &gPlanetSoundEvents[planet][gPlanetSoundCount[planet]++];
    e->effect = effect;
    e->volume = volume;
    e->afterPlay = afterPlay;
    e->afterMiss = afterMiss;
    e->chance = chance;
    e->nextTime = 0.0;
    return 1;
}

// Clearing the counts first lets it run again without doubling the events.
void InitPlanetSoundEvents() {
    memset(gPlanetSoundCount, 0, sizeof(gPlanetSoundCount));
    memset(gPlanetSoundEvents, 0, sizeof(gPlanetSoundEvents));
    for (const AmbientDef& d : kAmbientEvents)
        for (int i = 0; i < int(sizeof(d.planets)) && d.planets[i]; i++)
            AddPlanetSoundEvent(d.planets[i], d.effect, d.volume, d.afterPlay, d.afterMiss, d.chance);
}

// Row 31 is the target, so it is refused as a source. The whole row is copied, next times
// included.
void CopyPlanetSoundEvents(int planet) {
    if (planet < 0 || planet >= AMB_PLANETS || planet == 31) return;
    gPlanetSoundCount[31] = gPlanetSoundCount[planet];
    memcpy(gPlanetSoundEvents[31], gPlanetSoundEvents[planet], sizeof(gPlanetSoundEvents[31]));
}

void ResetPlanetSoundTimers(int planet, double time) {
    if (planet < 0 || planet >= AMB_PLANETS) return;
    for (int i = 0; i < AMB_EVENTS; i++) {
        PlanetSoundEvent* e = &gPlanetSoundEvents[planet][i];
        // The random part depends on the sum of both waits (13 + 30 = 43 for the first table
        // entry), so the events don't all fall due together.
        e->nextTime = time + RandomOther(int(e->afterPlay + e->afterMiss));
    }
}

// Plays at most one sound and returns its effect, or -1. Events are tried in table order; one that
// misses its chance is put off and the next gets its turn, while those after a played one wait for
// a later pass.
int PlanetAmbientPass(int planet, double realTime) {
    if (planet < 0 || planet >= AMB_PLANETS) return -1;
    int count = gPlanetSoundCount[planet];
    for (int i = 0; i < count && i < AMB_EVENTS; i++) {
        PlanetSoundEvent* e = &gPlanetSoundEvents[planet][i];
        if (!(e->nextTime < realTime)) continue;
        if (RandomOther(100) < e->chance) {
            SndPlayEffect(e->effect, e->volume);
            // Waits are added to the due time, not to the current time. The first table entry, due
            // at 100, moves to 113 when played and to 130 when missed; one far behind stays due on
            // the following passes until it catches up.
            e->nextTime += e->afterPlay;
            return e->effect;
        }
        e->nextTime += e->afterMiss;
    }
    return -1;
}

void PlayPlanetAmbientSounds() { PlanetAmbientPass(gCurrentPlanet, gRealTime); }

// The larger of the two offsets is the distance d, and h is the reach of full volume. With h = 10,
// d = 10 gives 100, d = 11 gives 76, d = 20 gives 40 and d = 30 gives 0. Beyond 3 * h the early
// return keeps the result from going negative, and h of 0 or less skips the division.
int VolumeFromViewOffset(int dx, int dy, int h) {
    if (h <= 0) return 100;
    int d = Abs(dx) > Abs(dy) ? Abs(dx) : Abs(dy);
    if (d <= h) return 100;
    if (d > 3 * h) return 0;
    return 120 - 40 * d / h;
}

// Half the view width in cells, 10 for 640 pixels, is the full-volume reach on both axes; the half
// height only serves to find the centre.
int VolumeFromViewDistance(int cellX, int cellY) {
    int h = gViewWidth / 32 / 2;
    int v = gViewHeight / 32 / 2;
    // Wrapping with a mask works only for map sizes that are powers of two.
    int cx = (gViewCellX + h) & gCellMaskX;
    int cy = (gViewCellY + v) & gCellMaskY;
    int dx = 0, dy = 0;
    MapWrapDelta(cx, cy, cellX, cellY, &dx, &dy);
    return VolumeFromViewOffset(dx, dy, h);
}
