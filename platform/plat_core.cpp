// Window, message loop, time, the instance lock, the message box and the splash, on SDL2.
// The files and the settings file are plat_files.cpp.
#include "platform/plat.h"
#include "platform/plat_display.h"
#include "platform/plat_local.h"
#include "engine/reader.h"
#include <SDL.h>
#include <cerrno>
#include <csignal>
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
#include <sys/syscall.h>
#include <sys/un.h>
#include <unistd.h>

static SDL_Window*  sWindow;
static PlatWndProc  sProc;
static int          sHeadless;
static int          sInitDone;
static uint32_t     sPaintCount;
static uint32_t     sPressCount;    // key and button presses and closes translated so far

SDL_Window* PlatSdlWindow() { return sWindow; }
uint32_t PlatPaintCount() { return sPaintCount; }
int PlatIsHeadless() { return sHeadless; }
uint32_t PlatDoubleClickTime() { return 500; }

// ---- Signals: SIGTERM, SIGINT and SIGHUP close the program the way its window does ----

static volatile sig_atomic_t sQuitSignal;
static volatile sig_atomic_t sInMsgBox;
static int sExitEmptyFd = -1;   // the folder emptied on every way out (save\temp)

// Async-signal-safe: raw directory reads and unlinks on a folder opened beforehand.
static void EmptyDirNow(int fd) {
    if (fd < 0) return;
    alignas(8) char buf[4096];
    lseek(fd, 0, SEEK_SET);
    for (;;) {
        long n = syscall(SYS_getdents64, fd, buf, sizeof buf);
        if (n <= 0) break;
        for (long off = 0; off < n;) {
            struct Dirent64 { uint64_t ino; int64_t off; unsigned short reclen; unsigned char type; char name[1]; };
            const Dirent64* e = reinterpret_cast<const Dirent64*>(buf + off);
            struct stat st;
            if (e->name[0] != '.' || (e->name[1] && (e->name[1] != '.' || e->name[2])))
                if (fstatat(fd, e->name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
                    unlinkat(fd, e->name, 0);
            off += e->reclen;
        }
    }
}

static void InstanceReleaseNow();

// The message box may run in a child process of its own (SDL forks one on X11); it holds our
// descriptors, the instance lock among them, and would stay on screen. Async-signal-safe.
static void EndChildrenNow() {
    char path[64] = "/proc/self/task/";
    size_t n = strlen(path);
    char digits[16];
    int k = 0;
    for (unsigned v = unsigned(getpid()); v; v /= 10) digits[k++] = char('0' + v % 10);
    while (k) path[n++] = digits[--k];
    memcpy(path + n, "/children", 10);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    char buf[512];
    ssize_t got = read(fd, buf, sizeof buf - 1);
    close(fd);
    long pid = 0;
    for (ssize_t i = 0; i <= got; i++) {
        if (i < got && buf[i] >= '0' && buf[i] <= '9') { pid = pid * 10 + (buf[i] - '0'); continue; }
        if (pid > 0) kill(pid_t(pid), SIGKILL);
        pid = 0;
    }
}

static void OnQuitSignal(int sig) {
    sQuitSignal = sig;
    // A message box runs its own loop and would hold the program until it is clicked: end
    // both now, with the cleanup of every way out.
    if (sInMsgBox) {
        EndChildrenNow();
        EmptyDirNow(sExitEmptyFd);
        InstanceReleaseNow();
        _exit(1);
    }
}

static void SignalsInstall() {
    struct sigaction sa = {};
    sa.sa_handler = OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &sa, nullptr);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGHUP, &sa, nullptr);
}

int PlatExitEmptyDir(const char* gameName) {
    if (sExitEmptyFd >= 0) close(sExitEmptyFd);
    sExitEmptyFd = PlatOpenDirBeneath(gameName);
    return sExitEmptyFd >= 0 ? 0 : -1;
}

void PlatExitCleanup() {
    EmptyDirNow(sExitEmptyFd);
    PlatInstanceUnlock();
}

// ---- Layer ----

int PlatInit() {
    if (sInitDone) return 0;
    const char* drv = getenv("SDL_VIDEODRIVER");
    sHeadless = drv && strcmp(drv, "dummy") == 0;
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "0");
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");   // ours below, SIGHUP among them
    SignalsInstall();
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
        sPressCount++;
        PlatPostMessage(WM_CLOSE, 0, 0);
        break;
    case SDL_WINDOWEVENT:
        switch (ev->window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: PlatPostMessage(WM_ACTIVATE, 1, 0); break;
        case SDL_WINDOWEVENT_FOCUS_LOST:   PlatPostMessage(WM_ACTIVATE, 0, 0); break;
        case SDL_WINDOWEVENT_MINIMIZED:    PlatPostMessage(WM_ACTIVATE, 0, 0); break;
        case SDL_WINDOWEVENT_CLOSE:        sPressCount++; PlatPostMessage(WM_CLOSE, 0, 0); break;
        default: break;
        }
        PlatDisplayOnEvent(ev);
        break;
    case SDL_MOUSEBUTTONDOWN:
        sPressCount++;
        PlatInputOnEvent(ev);
        break;
    case SDL_KEYDOWN:
        if (!ev->key.repeat) sPressCount++;
        if (ev->key.keysym.sym == SDLK_RETURN && (ev->key.keysym.mod & KMOD_ALT)) {
            if (!ev->key.repeat) PlatDisplaySetFullScreen(!PlatDisplayIsFullScreen());
            break;   // the toggle is the window's, not a key of the game
        }
        PlatInputOnEvent(ev);
        break;
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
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
    static int sQuitSent;
    if (sQuitSignal && !sQuitSent) {
        sQuitSent = 1;
        PlatPostMessage(WM_CLOSE, 0, 0);
    }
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

int PlatWaitEvents(uint32_t ms, int wakeOnPress) {
    uint32_t start = SDL_GetTicks(), presses = sPressCount;
    for (;;) {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) PlatEventDispatch(&ev);
        InstancePoll();
        if (wakeOnPress && (sPressCount != presses || sQuitPosted)) return 1;
        uint32_t gone = SDL_GetTicks() - start;
        if (gone >= ms) return 0;
        // The dummy driver has no input of its own (the script comes through the loop), and
        // its event wait would only poll.
        if (sHeadless) SDL_Delay(ms - gone);
        else if (SDL_WaitEventTimeout(&ev, int(ms - gone))) PlatEventDispatch(&ev);
    }
}

int PlatWaitInput(uint32_t ms) { return PlatWaitEvents(ms, 1); }

// ---- Time ----

uint32_t PlatTicks() { return SDL_GetTicks(); }
void PlatSleep(uint32_t ms) { SDL_Delay(ms); }

// ---- Single instance: a lock per user and data folder, and a socket to call the first ----

// Both live where only this user can write: the runtime folder when it is ours alone, else the
// data folder itself. The socket is named through the folder's handle, so a long folder name
// still fits a socket address.
static int  sInstDirFd = -1;
static int  sLockFd = -1;
static int  sListenFd = -1;
static char sLockName[64], sSockName[64];

static int InstanceDir() {
    if (sInstDirFd >= 0) return sInstDirFd;
    uint32_t h = 2166136261u;   // FNV-1a of the data folder: two data folders, two instances
    for (const char* p = PlatDataDir(); *p; p++) h = (h ^ uint8_t(*p)) * 16777619u;
    const char* dir = getenv("XDG_RUNTIME_DIR");
    struct stat st;
    if (dir && *dir && stat(dir, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
        (st.st_mode & 022) == 0) {
        sInstDirFd = open(dir, O_PATH | O_DIRECTORY | O_CLOEXEC);
        snprintf(sLockName, sizeof sLockName, "velmora-%08x.lock", h);
        snprintf(sSockName, sizeof sSockName, "velmora-%08x.sock", h);
    }
    if (sInstDirFd < 0) {
        sInstDirFd = open(PlatDataDir(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        snprintf(sLockName, sizeof sLockName, ".velmora.lock");
        snprintf(sSockName, sizeof sSockName, ".velmora.sock");
    }
    return sInstDirFd;
}

static void SockAddr(sockaddr_un* a) {
    *a = sockaddr_un{};
    a->sun_family = AF_UNIX;
    snprintf(a->sun_path, sizeof a->sun_path, "/proc/self/fd/%d/%s", sInstDirFd, sSockName);
}

static int AskFirstToRaise() {
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return 0;
    sockaddr_un a;
    SockAddr(&a);
    int ok = connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && write(fd, "R", 1) == 1;
    close(fd);
    return ok;
}

int PlatInstanceLock() {
    int dir = InstanceDir();
    if (dir < 0) return -1;
    int fd = openat(dir, sLockName, O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat st;
    if (fd >= 0 && (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) { close(fd); fd = -1; }
    if (fd < 0) return -1;
    // The first instance may still be starting: try again every 50 ms for a few seconds.
    for (int tries = 0;; tries++) {
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) break;
        if (errno != EWOULDBLOCK && errno != EINTR) { close(fd); return -1; }
        if (AskFirstToRaise()) { close(fd); return 0; }
        if (tries >= 60) { close(fd); return -2; }
        SDL_Delay(50);
    }
    sLockFd = fd;
    unlinkat(dir, sSockName, 0);
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (s >= 0) {
        sockaddr_un a;
        SockAddr(&a);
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

static void InstanceReleaseNow() {
    if (sListenFd >= 0) unlinkat(sInstDirFd, sSockName, 0);
}

void PlatInstanceUnlock() {
    if (sListenFd >= 0) {
        close(sListenFd);
        unlinkat(sInstDirFd, sSockName, 0);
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
    // A quit asked before the box would come up: no box, the program is on its way out.
    if (sQuitSignal) return fallback;
    // A full-screen window would cover the box: step out of full screen while it shows.
    int full = sWindow && PlatDisplayIsFullScreen();
    if (full) PlatDisplaySetFullScreen(0);
    int id = 0;
    sInMsgBox = 1;
    int r = SDL_ShowMessageBox(&box, &id);
    sInMsgBox = 0;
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
