// Fast fills and copies, byte-grid helpers and the random streams.
#pragma once
#include <cstdint>

void PixFill16(uint16_t* pixels, int count, uint16_t value);
void PixCopy16(uint16_t* target, const uint16_t* source, int count);
