// What every game file needs: fixed-width types, the allocation wrappers and the fatal path.
#pragma once
#include <cstddef>
#include <cstdint>

// Zero-filled block of count x size bytes, or null (also on overflow of the product).
void* MemAllocZeroed(size_t count, size_t size);
void  MemFree(void* block);

// Unusable data or no memory: a clear message (stderr, and the message box once a window
// exists), then the process ends with a non-zero code.
[[noreturn]] void AppFatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
