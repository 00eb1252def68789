// Resource banks (".nam" index + ".rsr" data), searched in opening order.
#pragma once
#include <cstddef>
#include <cstdint>

int      ResBankOpen(const char* base);   // 0 on success, -1 on failure
void     ResBankCloseAll();
void*    ResLoad(const char* name, uint32_t* size = nullptr);  // caller frees with MemFree
uint32_t ResSize(const char* name);
uint32_t Res0Size(const char* name);
