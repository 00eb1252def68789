#include "engine/base.h"
#include "platform/plat.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

void* MemAllocZeroed(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    return calloc(count ? count : 1, size ? size : 1);
}

void MemFree(void* block) { free(block); }

[[noreturn]] void AppFatal(const char* fmt, ...) {
    static int sInFatal;
    char text[1024];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(text, sizeof text, fmt, ap);
    va_end(ap);
    fprintf(stderr, "velmora: fatal: %s\n", text);
    // The box only once, and only when it cannot recurse into another failure.
    if (!sInFatal) {
        sInFatal = 1;
        if (PlatWindowExists()) PlatMessageBox("Velmora", text, "Ok", nullptr, nullptr);
        PlatShutdown();   // gives a full-screen display back to the desktop
    }
    // No static destructors: a worker thread still running must not turn this into an abort.
    fflush(nullptr);
    _exit(2);
}
