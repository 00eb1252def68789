// Program shell: entry, window procedure, message loop, frame dispatch by game state, the
// start-up and loading sequence, shutdown and the start-up message dialog.
#pragma once
#include <cstdarg>
#include <cstdint>
#include "engine/gamestate.h"
#include "engine/res.h"
#include "frontend/frontend.h"
#include "platform/plat.h"

enum { SHELL_PATH_MAX = SOURCE_PATH_MAX };

extern int32_t gLoadStep;
extern int32_t gAppActive;
extern int32_t gCursorShowCount;
// The screen size is the display's (engine/display.h), the tile size the tiles' (engine/tiles.h),
// the menu and game mouse positions the input's (engine/input.h).
extern char    gSrcPath[SHELL_PATH_MAX];       // settings value SrcPath
// gSourceFolder (SrcPath + '\') is engine/res.h's.
extern char    gLangCode[SHELL_PATH_MAX];      // settings value Lang, "EN" by default
extern int32_t gLogoVideoStarted;
extern int32_t gAppQuit;                  // set by the shutdown; the message loop then ends

// The message dialog's captions (gMsgDialog) and gAppExitCode are the front end's
// (frontend/frontend.h): its texts fill them and its close path ends the program.

int      AppMain(int argc, char** argv);  // WinMain's place; returns the exit code
// The seams the layers below call up through: the fatal and user-text handlers, the window's
// close, the view's settings save and menu return, the network's notices. First in AppMain.
void     AppInstallHandlers();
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
