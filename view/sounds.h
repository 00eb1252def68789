// The sounds a battle makes where the player hears them: the planet ambient sounds on the wall
// clock and the voice cues of selections and orders. Local to this peer.
#pragma once
#include <cstdint>

// Voice cues; three of them are limited to one per 2 s of game time.
void SndCueSelectOne();
void SndCueSelectGroup();
void SndCueMoveOrder();
void SndCueAttackOrder();
void SndCueNoHousing();
void SndCuesReset(double time);

// ---- Planet ambient sounds ---------------------------------------------------------------
enum : int { AMB_PLANETS = 32, AMB_EVENTS = 20 };
struct PlanetSoundEvent {
    int32_t effect;
    int32_t volume;          // percent for SndPlayEffect
    double  afterPlay;       // seconds
    double  afterMiss;
    int32_t chance;          // percent
    double  nextTime;        // real-time seconds
};
extern int32_t          gPlanetSoundCount[AMB_PLANETS];
extern PlanetSoundEvent gPlanetSoundEvents[AMB_PLANETS][AMB_EVENTS];

int  AddPlanetSoundEvent(int planet, int effect, int volume, double afterPlay, double afterMiss,
                         int chance);
void InitPlanetSoundEvents();
void CopyPlanetSoundEvents(int planet);
void ResetPlanetSoundTimers(int planet, double time);
void PlayPlanetAmbientSounds();
// The pass over one planet's events at a given real time; the effect played, or -1.
int  PlanetAmbientPass(int planet, double realTime);
int  VolumeFromViewDistance(int cellX, int cellY);
// The volume for a shortest offset (dx, dy) from the view centre, h half the view width.
int  VolumeFromViewOffset(int dx, int dy, int h);
