#include "engine/base.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void* MemAllocZeroed(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return calloc(count ? count : 1, size ? size : 1);
}

void MemFree(void* block) { free(block); }

[[noreturn]] void AppFatal(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    fputs("velmora: fatal: ", stderr);
    vfprintf(stderr, fmt, ap);
    fputc('\n', stderr);
    va_end(ap);
    exit(2);
}
