// Display modes and presentation of the 16-bit back buffer.
#pragma once
#include <cstdint>

extern uint16_t* gBackBuffer;
extern int32_t   gBackBufferPitch;   // bytes

int  DisplayInit(int width, int height);
void DisplayRelease();
void ScreenFlip();
