// Films: the AVI player.
#pragma once
#include <cstdint>

int  AviLibInit();
void AviLibExit();
int  VideoPlayFile(const char* name, const char* second, int height, int flags);
void VideoFinish();
