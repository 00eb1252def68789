// Screenshots of the back buffer as 24-bit PCX pictures "shot%04d.pcx".
#pragma once
#include <cstdint>
#include <vector>

// Writes the next free "shot%04d.pcx" in the data folder; -1 (logged) when it cannot.
int  ScreenshotSave();
// The PCX image of width x height pixels (rows of width pixels) for gPixelFormat.
void PcxEncode(const uint16_t* pixels, int width, int height, std::vector<uint8_t>* out);
int  PcxWrite(const uint16_t* pixels, const char* fileName);
