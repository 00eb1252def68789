// Window, message loop, time, the instance lock, the message box and the splash, on SDL2.
// The files and the settings file are plat_files.cpp.
#include "platform/plat.h"
#include "platform/plat_display.h"
#include "platform/plat_local.h"
#include "engine/reader.h"
#include <SDL.h>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <strings.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

static SDL_Window*  sWindow;
static PlatWndProc  sProc;
static int          sHeadless;
static int          sInitDone;
static uint32_t     sPaintCount;

SDL_Window* PlatSdlWindow() { return sWindow; }
uint32_t PlatPaintCount() { return sPaintCount; }
int PlatIsHeadless() { return sHeadless; }
uint32_t PlatDoubleClickTime() { return 500; }

// ---- Layer ----

int PlatInit() {
    if (sInitDone) return 0;
    const char* drv = getenv("SDL_VIDEODRIVER");
    sHeadless = drv && strcmp(drv, "dummy") == 0;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER | SDL_INIT_EVENTS) != 0) {
        fprintf(stderr, "velmora: SDL could not start: %s\n", SDL_GetError());
        return -1;
    }
    const char* cur = SDL_GetCurrentVideoDriver();
    if (cur && strcmp(cur, "dummy") == 0) sHeadless = 1;
    SDL_DisableScreenSaver();
    sInitDone = 1;
    PlatHeadlessInit();
    return 0;
}

void PlatShutdown() {
    if (!sInitDone) return;
    PlatHeadlessShutdown();
    if (sWindow) {
        SDL_DestroyWindow(sWindow);
        sWindow = nullptr;
    }
    SDL_Quit();
    sInitDone = 0;
}

// ---- Window ----

// The largest whole scale at which the logical screen fits the desktop's usable area.
static int WindowScale(int w, int h) {
    if (sHeadless) return 1;
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) != 0 || w <= 0 || h <= 0) return 1;
    int s = r.w / w < r.h / h ? r.w / w : r.h / h;
    return s < 1 ? 1 : s;
}

int PlatWindowCreate(const char* title, int width, int height, PlatWndProc proc) {
    if (sWindow) return -1;
    int s = WindowScale(width, height);
    sWindow = SDL_CreateWindow(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width * s,
                               height * s, SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE);
    if (!sWindow) {
        fprintf(stderr, "velmora: the window could not be made: %s\n", SDL_GetError());
        return -1;
    }
    sProc = proc;
    if (sProc) sProc(WM_CREATE, 0, 0);
    return 0;
}

int PlatWindowDestroy() {
    if (!sWindow) return -1;
    if (sProc) sProc(WM_DESTROY, 0, 0);
    if (sWindow) SDL_DestroyWindow(sWindow);
    sWindow = nullptr;
    sProc = nullptr;   // what is still queued has no window to go to
    return 0;
}

int  PlatWindowExists() { return sWindow != nullptr; }
void PlatWindowShow() { if (sWindow) SDL_ShowWindow(sWindow); }

void PlatWindowRaise() {
    PlatHeadlessTrace("raise");
    if (!sWindow) return;
    SDL_RestoreWindow(sWindow);
    SDL_RaiseWindow(sWindow);
}

void PlatWindowResize(int width, int height) {
    if (!sWindow || (SDL_GetWindowFlags(sWindow) & SDL_WINDOW_FULLSCREEN)) return;
    int s = WindowScale(width, height);
    SDL_SetWindowSize(sWindow, width * s, height * s);
    SDL_SetWindowPosition(sWindow, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void PlatCursorShow(int show) { SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE); }

// ---- Message queue ----

enum { QUEUE_SIZE = 4096 };
static std::mutex sQueueLock;
static PlatMsg    sQueue[QUEUE_SIZE];
static uint32_t   sQueueHead, sQueueTail;   // next to read, next to write
static int        sPaintPending;
static int        sQuitPosted, sQuitCode;

void PlatPostMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    std::lock_guard<std::mutex> g(sQueueLock);
    if (sQueueTail - sQueueHead >= QUEUE_SIZE) {
        // Full: input is dropped; the messages that end or switch the program, and the music's
        // notifications (a lost one would stop the music for good), are kept.
        if (message != WM_CLOSE && message != WM_ACTIVATE && message != MM_MCINOTIFY &&
            message != WM_RAISE)
            return;
        sQueueHead++;
    }
    sQueue[sQueueTail % QUEUE_SIZE] = PlatMsg{message, wParam, lParam, SDL_GetTicks()};
    sQueueTail++;
}

void PlatPostQuit(int code) {
    sQuitPosted = 1;
    sQuitCode = code;
}

void PlatInvalidate() { sPaintPending = 1; }
intptr_t PlatDefWindowProc(uint32_t, uintptr_t, intptr_t) { return 0; }

intptr_t PlatDispatchMessage(const PlatMsg* msg) {
    if (!msg || !sProc) return 0;
    return sProc(msg->message, msg->wParam, msg->lParam);
}

static void InstancePoll();

void PlatEventDispatch(SDL_Event* ev) {
    switch (ev->type) {
    case SDL_QUIT:
        PlatPostMessage(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        switch (ev->window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: PlatPostMessage(WM_ACTIVATE, 1, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:   PlatPostMessage(WM_ACTIVATE, 0, 0); break;
        case SDL_WINDOWEVENT_MINIMIZED:    PlatPostMessage(WM_ACTIVATE, 0, 0); break;
        case SDL_WINDOWEVENT_CLOSE:        PlatPostMessage(WM_CLOSE, 0, 0); break;
        default: break;
        }
        PlatDisplayOnEvent(ev);
        break;
    case SDL_KEYDOWN:
        if (ev->key.keysym.sym == SDLK_RETURN && (ev->key.keysym.mod & KMOD_ALT)) {
            if (!ev->key.repeat) PlatDisplaySetFullScreen(!PlatDisplayIsFullScreen());
            break;   // the toggle is the window's, not a key of the game
        }
        PlatInputOnEvent(ev);
        break;
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        PlatInputOnEvent(ev);
        break;
    default:
        break;
    }
}

static void PumpEvents(int idle) {
    SDL_Event ev;
    while (SDL_PollEvent(&ev)) PlatEventDispatch(&ev);
    InstancePoll();
    PlatHeadlessPump(idle);   // nothing unless a script is given
}

static int PopMessage(PlatMsg* msg) {
    std::lock_guard<std::mutex> g(sQueueLock);
    if (sQueueHead == sQueueTail) return 0;
    *msg = sQueue[sQueueHead % QUEUE_SIZE];
    sQueueHead++;
    return 1;
}

static int QueueEmpty() {
    std::lock_guard<std::mutex> g(sQueueLock);
    return sQueueHead == sQueueTail;
}

int PlatPeekMessage(PlatMsg* msg) {
    PumpEvents(0);
    if (PopMessage(msg)) return 1;
    if (sQuitPosted) {
        *msg = PlatMsg{WM_QUIT, uintptr_t(sQuitCode), 0, SDL_GetTicks()};
        return 1;
    }
    if (sPaintPending) {
        // Paints come when nothing else waits, as on the system the game was made for.
        sPaintPending = 0;
        sPaintCount++;
        *msg = PlatMsg{WM_PAINT, 0, 0, SDL_GetTicks()};
        return 1;
    }
    return 0;
}

void PlatWaitMessage() {
    for (;;) {
        if (sPaintPending || sQuitPosted || !QueueEmpty()) return;
        PumpEvents(1);
        if (sPaintPending || sQuitPosted || !QueueEmpty()) return;
        SDL_Event ev;
        if (SDL_WaitEventTimeout(&ev, sHeadless ? 10 : 100)) PlatEventDispatch(&ev);
        InstancePoll();
    }
}

// ---- Time ----

uint32_t PlatTicks() { return SDL_GetTicks(); }
void PlatSleep(uint32_t ms) { SDL_Delay(ms); }

// ---- Single instance: a lock per user and data folder, and a socket to call the first ----

static int  sLockFd = -1;
static int  sListenFd = -1;
static char sSockPath[sizeof(sockaddr_un::sun_path)];

static void InstancePaths(char* lockPath, size_t cap) {
    const char* dir = getenv("XDG_RUNTIME_DIR");
    if (!dir || !*dir || access(dir, W_OK) != 0) dir = "/tmp";
    // FNV-1a of the data folder, so that two data folders are two instances.
    uint32_t h = 2166136261u;
    for (const char* p = PlatDataDir(); *p; p++) h = (h ^ uint8_t(*p)) * 16777619u;
    snprintf(lockPath, cap, "%s/velmora-%u-%08x.lock", dir, unsigned(getuid()), h);
    snprintf(sSockPath, sizeof sSockPath, "%s/velmora-%u-%08x.sock", dir, unsigned(getuid()), h);
}

static int AskFirstToRaise() {
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    if (fd < 0) return 0;
    sockaddr_un a = {};
    a.sun_family = AF_UNIX;
    memcpy(a.sun_path, sSockPath, sizeof a.sun_path);
    int ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && write(fd, "R", 1) == 1;
    close(fd);
    return ok;
}

int PlatInstanceLock() {
    char lockPath[PATH_MAX];
    InstancePaths(lockPath, sizeof lockPath);
    int fd = open(lockPath, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return -1;
    // The first instance may still be starting: try again every 50 ms for a few seconds.
    for (int tries = 0;; tries++) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno != EWOULDBLOCK && errno != EINTR) { close(fd); return -1; }
        if (AskFirstToRaise() || tries >= 60) { close(fd); return 0; }
        SDL_Delay(50);
    }
    sLockFd = fd;
    unlink(sSockPath);
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s >= 0) {
        sockaddr_un a = {};
        a.sun_family = AF_UNIX;
        memcpy(a.sun_path, sSockPath, sizeof a.sun_path);
        if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && listen(s, 4) == 0) sListenFd = s;
        else close(s);
    }
    return 1;
}

static void InstancePoll() {
    if (sListenFd < 0) return;
    for (;;) {
        int c = accept4(sListenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (c < 0) return;
        char b;
        if (read(c, &b, 1) == 1 && b == 'R') PlatPostMessage(WM_RAISE, 0, 0);
        close(c);
    }
}

void PlatInstanceUnlock() {
    if (sListenFd >= 0) {
        close(sListenFd);
        unlink(sSockPath);
        sListenFd = -1;
    }
    if (sLockFd >= 0) {
        flock(sLockFd, LOCK_UN);
        close(sLockFd);
        sLockFd = -1;
    }
}

// ---- Message box ----

int PlatMessageBox(const char* caption, const char* text, const char* okCaption,
                   const char* secondCaption, const char* cancelCaption) {
    int fallback = okCaption ? 1 : 4;
    PlatHeadlessTrace("msgbox %s", text ? text : "");
    if (sHeadless || !sInitDone) {
        fprintf(stderr, "velmora: [%s] %s\n", caption ? caption : "", text ? text : "");
        return PlatHeadlessMsgBoxAnswer(fallback);
    }
    SDL_MessageBoxButtonData buttons[3];
    int n = 0;
    if (okCaption) {
        buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, okCaption};
    } else {
        buttons[n++] = {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 4, secondCaption ? secondCaption : ""};
        buttons[n++] = {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 2, cancelCaption ? cancelCaption : ""};
    }
    SDL_MessageBoxData box = {SDL_MESSAGEBOX_ERROR, sWindow, caption ? caption : "", text ? text : "",
                              n, buttons, nullptr};
    // A full-screen window would cover the box: step out of full screen while it shows.
    int full = sWindow && PlatDisplayIsFullScreen();
    if (full) PlatDisplaySetFullScreen(0);
    int id = 0;
    int r = SDL_ShowMessageBox(&box, &id);
    if (full) PlatDisplaySetFullScreen(1);
    if (r != 0) {
        fprintf(stderr, "velmora: [%s] %s\n", caption ? caption : "", text ? text : "");
        return fallback;
    }
    return id == 1 || id == 2 || id == 4 ? id : 2;
}

// ---- Splash ----

void PlatSplashShow(const uint16_t* rgb565, int width, int height, uint32_t ms) {
    if (sHeadless || !rgb565 || width <= 0 || height <= 0) return;
    SDL_Window* w = SDL_CreateWindow("Velmora", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                     width, height, SDL_WINDOW_BORDERLESS);
    if (!w) return;
    SDL_Renderer* r = SDL_CreateRenderer(w, -1, 0);
    if (r) {
        SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STATIC, width, height);
        if (t) {
            SDL_UpdateTexture(t, nullptr, rgb565, width * 2);
            SDL_RenderClear(r);
            SDL_RenderCopy(r, t, nullptr, nullptr);
            SDL_RenderPresent(r);
            SDL_PumpEvents();
            SDL_Delay(ms);
            SDL_DestroyTexture(t);
        }
        SDL_DestroyRenderer(r);
    }
    SDL_DestroyWindow(w);
}
