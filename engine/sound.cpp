#include "engine/sound.h"

int32_t gVoiceCount = 32;

int SndLoadConfig(int) { return 0; }
void SndFreeEffects() {}
int DsInit() { return 0; }
