// What every game file needs: fixed-width types, the allocation wrappers and the fatal path.
#pragma once
#include <cstddef>
#include <cstdint>

// Zero-filled block of count x size bytes, or null (also on overflow of the product).
void* MemAllocZeroed(size_t count, size_t size);
void  MemFree(void* block);

// Unusable data or no memory: a clear message (stderr, and what the installed fatal handler
// shows: the message box once a window exists), then the process ends with a non-zero code.
[[noreturn]] void AppFatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// The two paths out to the user, installed by app/ at start-up, so that engine and the
// simulation reach the screen without knowing it. Not installed (tests, tools): stderr only.
// gFatalShow runs once, before the process ends; gUserTextShow shows a text and returns the
// button pressed (1 OK, 2 cancel, 4 second button).
typedef void (*FatalShowFn)(const char* text);
typedef int  (*UserTextShowFn)(const char16_t* text);
extern FatalShowFn    gFatalShow;
extern UserTextShowFn gUserTextShow;
// Run by the fatal path after its message, on the way out (app/ empties save\temp and
// releases the instance lock and socket).
typedef void (*ExitCleanupFn)();
extern ExitCleanupFn  gExitCleanup;
// Formats a UTF-16 printf-style text (cut at 255 characters) for the user.
int UserText(const char16_t* fmt, ...);

// Start-up failures are gathered, so that one message lists them all (the fatal path's
// message too); the shell shows them once the start-up files are read.
void AppStartupError(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
int  AppStartupErrorCount();
const char* AppStartupErrors();   // one line a failure
// A data file the program cannot go on without: while the shell gathers start-up failures
// (gStartupGathering) it joins the list and the caller returns as from a missing file; at any
// other time it is fatal.
extern int32_t gStartupGathering;
void AppDataFailure(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
