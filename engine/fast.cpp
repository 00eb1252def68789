#include "engine/fast.h"
#include <cstring>

void PixFill16(uint16_t* p, int n, uint16_t v) { for (int i = 0; i < n; i++) p[i] = v; }
void PixCopy16(uint16_t* t, const uint16_t* s, int n) { if (n > 0) memcpy(t, s, (size_t)n * 2); }
