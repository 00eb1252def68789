#include "engine/video.h"

int AviLibInit() { return 0; }
void AviLibExit() {}
int VideoPlayFile(const char*, const char*, int, int) { return -1; }
void VideoFinish() {}
