#include "engine/display.h"

uint16_t* gBackBuffer = nullptr;
int32_t gBackBufferPitch = 0;

int DisplayInit(int, int) { return 0; }
void DisplayRelease() {}
void ScreenFlip() {}
