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

// Start-up failures are gathered, so that one message lists them all (the fatal path's
// message too); the shell shows them once the start-up files are read.
void AppStartupError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int  AppStartupErrorCount();
const char* AppStartupErrors();   // one line a failure
