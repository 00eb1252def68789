// The sound library, sound effects, ambient sounds and the menu/film sound device.
#pragma once
#include <cstdint>

extern int32_t gVoiceCount;

int  SndLoadConfig(int voices);
void SndFreeEffects();
int  DsInit();
