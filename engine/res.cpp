#include "engine/res.h"

int ResBankOpen(const char*) { return -1; }
void ResBankCloseAll() {}
void* ResLoad(const char*, uint32_t*) { return nullptr; }
uint32_t ResSize(const char*) { return 0; }
uint32_t Res0Size(const char*) { return 0; }
