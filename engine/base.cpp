/*
 * Provides zeroed memory, user messages and the handling of failures for the rest of the program.
 * Start-up errors collect in a fixed buffer, and a fatal error puts that list in front of its own
 * text, prints it, shows it through the installed hook, runs the cleanup hook and ends the
 * process. The hooks may be null, in which case stderr is the only outlet.
 */
#include "engine/base.h"
#include "engine/text.h"
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void* MemAllocZeroed(size_t count, size_t size) {
    // Dividing first finds an overflow before the product is formed.
    if (size != 0 && count > SIZE_MAX / size) return nullptr;
    // Zero sizes still request one byte, so a null result always means failure.
    return calloc(count ? count : 1, size ? size : 1);
}

void MemFree(void* block) { free(block); }

FatalShowFn    gFatalShow;
UserTextShowFn gUserTextShow;
ExitCleanupFn  gExitCleanup;

int UserText(const char16_t* fmt, ...) {
    char16_t text[256];
    va_list ap;
    va_start(ap, fmt);
    U16FormatV(text, 256, fmt ? fmt : u"", ap);
    va_end(ap);
    if (gUserTextShow) return gUserTextShow(text);
    char narrow[256];
    size_t n = 0;
    // stderr gets ASCII only; each other UTF-16 unit becomes a question mark, so a surrogate pair
    // gives two.
    for (; text[n] && n + 1 < sizeof narrow; n++) narrow[n] = text[n] < 0x80 ? char(text[n]) : '?';
    narrow[n] = 0;
    fprintf(stderr, "velmora: %s\n", narrow);
    return 1;
}

static char sStartupErrors[2048];
static int  sStartupErrorCount;

void AppStartupError(const char* fmt, ...) {
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    fprintf(stderr, "velmora: %s\n", line);
    size_t n = strlen(sStartupErrors);
    // Once the buffer is full the text is cut, but the count still rises, so it can exceed the
    // lines stored.
    snprintf(sStartupErrors + n, sizeof sStartupErrors - n, "%s%s", n ? "\n" : "", line);
    sStartupErrorCount++;
}

int32_t gStartupGathering;

void AppDataFailure(const char* fmt, ...) {
    char line[512];
    va_list ap;
    va_start(ap, fmt);
    vsnprintf(line, sizeof line, fmt, ap);
    va_end(ap);
    // AppFatal does not return, so the line below runs only while gathering.
    if (!gStartupGathering) AppFatal("%s", line);
    AppStartupError("%s", line);
}

int AppStartupErrorCount() { return sStartupErrorCount; }
const char* AppStartupErrors() { return sStartupErrors; }

[[noreturn]] void AppFatal(const char* fmt, ...) {
    static int sInFatal;
    char text[3072];
    va_list ap;
    va_start(ap, fmt);
    size_t at = 0;
    // snprintf returns the length it wanted to write; the check below keeps the offset inside the
    // buffer.
    if (sStartupErrorCount) at = size_t(snprintf(text, sizeof text, "%s\n", sStartupErrors));
    if (at >= sizeof text) at = 0;
    vsnprintf(text + at, sizeof text - at, fmt, ap);
    va_end(ap);
    fprintf(stderr, "velmora: fatal: %s\n", text);
    // The box only once, and only when it cannot recurse into another failure.
    if (!sInFatal) {
        sInFatal = 1;
        if (gFatalShow) gFatalShow(text);
    }
    // save\temp emptied, lock and socket released; the settings file is left as it was.
    if (gExitCleanup) gExitCleanup();
    // No static destructors: a worker thread still running must not turn this into an abort.
    fflush(nullptr);
    _exit(2);
}
