// Seams between the platform files. Not for code outside platform/.
#pragma once
#include <cstdint>

union SDL_Event;
struct SDL_Window;

SDL_Window* PlatSdlWindow();                     // the game window, or null
void PlatInputOnEvent(const SDL_Event* ev);      // keyboard, mouse and text events
void PlatDisplayOnEvent(const SDL_Event* ev);    // window size and exposure events
// Each presented frame, for the headless driver (pixels: 16-bit, pitch in bytes).
void PlatHeadlessOnPresent(const uint16_t* pixels, int width, int height, int pitch, int is555);
// Called once per pass of the message loop; the headless driver injects its events here.
void PlatHeadlessPump();
