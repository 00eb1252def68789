#include "engine/music.h"

int MusicOpen() { return 0; }
void MusicStop() {}
void MusicClose() {}
intptr_t MusicOnNotify(uintptr_t, intptr_t) { return 0; }
