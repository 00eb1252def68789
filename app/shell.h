// Program shell: entry, window procedure, message loop, frame dispatch by game state, the
// start-up and loading sequence, shutdown and the start-up message dialog.
#pragma once
#include <cstdarg>
#include <cstdint>
#include "platform/plat.h"

// Game states, dispatched once per paint.
enum : uint8_t {
    GS_CLOSING  = 0,
    GS_LOADING  = 1,
    GS_GAME     = 2,
    GS_MENU     = 3,
    GS_INFO     = 4,
    GS_UNUSED5  = 5,
    GS_TACTICAL = 6,
    GS_VIDEO    = 7,
    GS_NETWAIT  = 8,
};

enum { SHELL_PATH_MAX = 260 };

extern uint8_t gGameState;
extern int32_t gLoadStep;
extern int32_t gAppActive;
extern int32_t gCursorShowCount;
// The screen size is the display's (engine/display.h), the tile size the tiles' (engine/tiles.h),
// the menu and game mouse positions the input's (engine/input.h).
extern char    gSrcPath[SHELL_PATH_MAX];       // settings value SrcPath
extern char    gSourceFolder[SHELL_PATH_MAX];  // SrcPath + '\', empty when SrcPath is
extern char    gLangCode[SHELL_PATH_MAX];      // settings value Lang, "EN" by default
extern int32_t gLogoVideoStarted;
extern int32_t gAppQuit;                  // set by the shutdown; the message loop then ends
extern int32_t gAppExitCode;

// The five captions of the message dialog (UTF-16): caption, message, second button, cancel,
// OK. With an OK caption only OK shows; without it the second and cancel buttons show.
struct MsgDialogRecord {
    const char16_t* caption;
    const char16_t* message;
    const char16_t* secondCaption;
    const char16_t* cancelCaption;
    const char16_t* okCaption;
};
extern MsgDialogRecord gMsgDialog;

int      AppMain(int argc, char** argv);  // WinMain's place; returns the exit code
int      MainWindowCreate();
intptr_t MainWndProc(uint32_t message, uintptr_t wParam, intptr_t lParam);
void     MainWndOnCreate();
void     MainWndOnDestroy();
void     MainWndOnActivate(uintptr_t wParam);
void     MainWndOnPaint();
void     SplashShow();
void     AppStartup();
void     AppLoadStep();
void     StartupLoad(int step, int count);
void     LanguageFromCode();
void     LoadingBarDraw(int step, int count);
// Pixels of the full bar shown at step: (step + 1) x width / count rounded, then down to 16.
int      LoadingBarFill(int step, int count, int width);
void     IntroStart();
void     AppShutdown();
int      AppDestroyWindow();
// One frame: the game state's frame function (no clock update, no activity test). Tests call
// it to see what a state runs. Returns 1 when a frame function ran.
int      AppDispatchFrame();

// Formats a UTF-16 printf-style message (cut at 255 characters) and shows it modally.
// Returns the button: 1 OK, 2 cancel, 4 second button.
int      MsgBox(const char16_t* fmt, ...);
int      MsgBoxV(const char16_t* fmt, va_list ap);
int      SysLastError();

// The worker-thread helper of the film player. The thread function polls ThreadStopRequested
// and returns when it is set; nothing is ever killed.
typedef uint32_t (*ThreadFn)(void* arg);
struct ThreadRunRecord {
    ThreadFn  fn;
    void*     arg;
    uint32_t  timeoutMs;   // 0 = none
    uint32_t  startMs;
    uint32_t  threadId;
    void*     handle;      // null while no thread runs
    uint32_t  exitCode;
    volatile int32_t stop; // set to ask the thread to end
};
// 0 while the record's thread runs, 1 once it has ended (it is then joined). On time-out the
// thread is asked to stop and joined, exit code 1.
int  ThreadRunWithTimeout(ThreadRunRecord* rec);
int  ThreadStopRequested(const ThreadRunRecord* rec);
// Asks the thread to stop and waits for it.
void ThreadStopAndJoin(ThreadRunRecord* rec);
