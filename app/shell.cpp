// Program shell: the entry with its single-instance guard and splash, the window procedure,
// the message loop that turns idle time into paints, one frame per paint by game state, the
// start-up and loading sequence, and the shutdown, which unwinds back to the message loop.
#include "app/shell.h"
#include "app/assault.h"
#include "app/battle.h"
#include "app/steplog.h"
#include "ai/ai.h"
#include "defs/defs.h"
#include "engine/base.h"
#include "engine/blend.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/fast.h"
#include "engine/fonts.h"
#include "engine/input.h"
#include "engine/music.h"
#include "engine/res.h"
#include "engine/sound.h"
#include "engine/sprites.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "frontend/film.h"
#include "frontend/frontend.h"
#include "frontend/lobby.h"
#include "frontend/net_pause.h"
#include "frontend/menu_options.h"
#include "frontend/menu_save.h"
#include "frontend/info_page.h"
#include "frontend/popup.h"
#include "frontend/strat_screen.h"
#include "frontend/tutorial.h"
#include "app/netgame.h"
#include "net/net.h"
#include "platform/plat.h"
#include "tactical/tactical.h"
#include "view/frame.h"
#include "view/globe.h"
#include "view/panel.h"
#include "view/sounds.h"
#include "view/view.h"
#include "world/loop.h"
#include "world/movetab.h"
#include "world/session.h"
#include "world/setup.h"
#include <atomic>
#include <cerrno>
#include <cstring>
#include <thread>

int32_t gLoadStep;
int32_t gAppActive;
int32_t gCursorShowCount = 1;
char    gSrcPath[SHELL_PATH_MAX];
char    gLangCode[SHELL_PATH_MAX] = "EN";
int32_t gLogoVideoStarted;
int32_t gAppQuit;


static int32_t sStartupLoadDone;   // the first-call work of the loading screen has run
static int32_t sShutdownDone;
static int32_t sWindowUp;

// When Msgs.dat gives no text 7, the user still has to learn why the program closes.
static const char16_t kNoSettingsText[] =
    u"The settings file velmora.cfg is missing from the data folder.";

// ---- UTF-16 to UTF-8 for the platform's message box ----

static void U16ToUtf8(char* out, size_t cap, const char16_t* s) {
    size_t n = 0;
    if (!cap) return;
    for (; s && *s; s++) {
        uint32_t c = *s;
        if (c >= 0xD800 && c <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[1] - 0xDC00);
            s++;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = '?';
        }
        char b[4];
        int k;
        if (c < 0x80) { b[0] = char(c); k = 1; }
        else if (c < 0x800) { b[0] = char(0xC0 | c >> 6); b[1] = char(0x80 | (c & 0x3F)); k = 2; }
        else if (c < 0x10000) { b[0] = char(0xE0 | c >> 12); b[1] = char(0x80 | (c >> 6 & 0x3F)); b[2] = char(0x80 | (c & 0x3F)); k = 3; }
        else { b[0] = char(0xF0 | c >> 18); b[1] = char(0x80 | (c >> 12 & 0x3F)); b[2] = char(0x80 | (c >> 6 & 0x3F)); b[3] = char(0x80 | (c & 0x3F)); k = 4; }
        if (n + k >= cap) break;
        memcpy(out + n, b, size_t(k));
        n += size_t(k);
    }
    out[n] = 0;
}

// ---- Message dialog ----

int MsgBoxV(const char16_t* fmt, va_list ap) {
    char16_t message[2048];   // a start-up message lists every failure
    U16FormatV(message, 2048, fmt ? fmt : u"", ap);
    gMsgDialog.message = message;
    char caption[512], text[6144], ok[256], second[256], cancel[256];
    U16ToUtf8(caption, sizeof caption, gMsgDialog.caption);
    U16ToUtf8(text, sizeof text, message);
    U16ToUtf8(ok, sizeof ok, gMsgDialog.okCaption);
    U16ToUtf8(second, sizeof second, gMsgDialog.secondCaption);
    U16ToUtf8(cancel, sizeof cancel, gMsgDialog.cancelCaption);
    int r = PlatMessageBox(caption, text, gMsgDialog.okCaption ? ok : nullptr,
                           gMsgDialog.secondCaption ? second : nullptr,
                           gMsgDialog.cancelCaption ? cancel : nullptr);
    gMsgDialog.message = nullptr;
    return r;
}

int MsgBox(const char16_t* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    int r = MsgBoxV(fmt, ap);
    va_end(ap);
    return r;
}

int SysLastError() { return errno; }

// ---- Cursor: our own count mirrors the system's show count ----

static void ShellCursorShow(int show) {
    gCursorShowCount += show ? 1 : -1;
    PlatCursorShow(gCursorShowCount >= 1);
}

static void ShellTrace();

// ---- Entry ----

// The installed paths out to the user: a message box once a window exists, then the display
// goes back to the desktop; texts for the user as the shell's message box.
static void ShellFatalShow(const char* text) {
    if (PlatWindowExists()) PlatMessageBox("Velmora", text, "Ok", nullptr, nullptr);
    PlatShutdown();   // gives a full-screen display back to the desktop
}

static int ShellUserText(const char16_t* text) { return MsgBox(u"%s", text); }

void AppInstallHandlers() {
    gFatalShow = ShellFatalShow;
    gUserTextShow = ShellUserText;
    gExitCleanup = PlatExitCleanup;   // save\\temp emptied, lock and socket released on the fatal path
    gAppWindowDestroy = AppDestroyWindow;
    gViewSettingsSave = SetupSave;
    LobbyDialogsInstall();
    NetPauseInstall();
    gViewQuitToMenu = QuitToMainMenu;
    gViewIngameMenu = IngameMenuOpen;
    gViewOptionsOpen = OptionsOpenAlone;
    gViewMenuModeCopy = [](int mode) { gMenuDisplayMode = mode; };
    gViewBattleEnd = BattleEndPopupOpen;
    gPanelBuildingActions = BuildingActionsOpen;
    gPanelStratScreen = StratScreenOpen;
    gPanelInfoScreen = InfoScreenOpen;
    gMenuTutorialStart = TutorialStart;
    ViewInstallHooks();
    AssaultInstallHooks();
    AppStepLogStart();
}

int AppMain(int, char**) {
    AppInstallHandlers();
    if (PlatInit() != 0) {
        fprintf(stderr, "velmora: the platform layer could not start\n");
        return 1;
    }
    MsgsLoad();
    if (PlatDataDirOpen() != 0) {
        MsgBox(u"The data folder %S cannot be read (%S). Name the data folder in VELMORA_DATA.",
               PlatDataDir(), PlatFileError());
        PlatShutdown();
        return 1;
    }
    // Settings and saved games would be lost without a word: say it before anything starts.
    SaveFoldersCreate();
    static const char* const kWritten[] = {nullptr, "save", "save\\temp"};
    for (const char* folder : kWritten) {
        if (PlatDataDirWritable(folder) == 0) continue;
        MsgBox(u"The data folder %S cannot be written%S%S (%S): settings and saved games would be lost.",
               PlatDataDir(), folder ? ": " : "", folder ? folder : "", PlatFileError());
        PlatShutdown();
        return 1;
    }
    int lock = PlatInstanceLock();
    if (lock == 0) {            // another instance runs and was asked to come to the front
        PlatShutdown();
        return 0;
    }
    if (lock == -2) {
        fprintf(stderr, "velmora: another copy is running but does not answer\n");
        PlatShutdown();
        return 1;
    }
    if (lock < 0) {
        fprintf(stderr, "velmora: the single-instance lock could not be made\n");
        PlatShutdown();
        return 1;
    }
    PlatExitEmptyDir("save\\temp");
    InitDefaultNames();
    SplashShow();
    gAppActive = 1;
    if (MainWindowCreate() != 0) {
        fprintf(stderr, "velmora: the main window could not be created\n");
        PlatInstanceUnlock();
        PlatShutdown();
        return 1;
    }
    if (!gAppQuit) PlatWindowShow();

    for (;;) {
        PlatMsg msg;
        if (PlatPeekMessage(&msg)) {
            if (msg.message == WM_QUIT) break;
            PlatDispatchMessage(&msg);
            continue;
        }
        if (gAppQuit) break;
        if (gAppActive) PlatInvalidate();
        PlatWaitMessage();
    }
    PlatInstanceUnlock();
    PlatShutdown();
    return gAppExitCode;
}

void SplashShow() {
    enum { SPLASH_MAX = 2048 };
    FILE* f = PlatFileOpen("splash.gfx", "rb");
    if (!f) return;
    int64_t size = PlatFileSize(f);
    uint8_t head[4];
    if (size < 4 || size > 4 + 2LL * SPLASH_MAX * SPLASH_MAX || fread(head, 1, 4, f) != 4) {
        fclose(f);
        return;
    }
    int w = int16_t(head[0] | head[1] << 8), h = int16_t(head[2] | head[3] << 8);
    if (w <= 0 || h <= 0 || w > SPLASH_MAX || h > SPLASH_MAX || int64_t(w) * h * 2 + 4 > size) {
        fclose(f);
        return;
    }
    uint16_t* px = static_cast<uint16_t*>(MemAllocZeroed(size_t(w) * h, 2));
    if (px && fread(px, 2, size_t(w) * h, f) == size_t(w) * h) PlatSplashShow(px, w, h, 500);
    MemFree(px);
    fclose(f);
}

int MainWindowCreate() {
    gScreenWidth = 640;
    gScreenHeight = 480;
    sWindowUp = 1;
    if (PlatWindowCreate("Velmora", gScreenWidth, gScreenHeight, MainWndProc) != 0) {
        sWindowUp = 0;
        return 1;
    }
    return 0;
}

intptr_t MainWndProc(uint32_t message, uintptr_t wParam, intptr_t lParam) {
    PlatMsg m = {message, wParam, lParam, PlatTicks()};
    InputOnMessage(&m);
    switch (message) {
    case WM_CREATE:      MainWndOnCreate(); return 0;
    case WM_DESTROY:     MainWndOnDestroy(); return 0;
    case WM_ACTIVATE:    MainWndOnActivate(wParam); return 0;
    case WM_PAINT:       MainWndOnPaint(); return 0;
    case WM_CLOSE:       AppClose(); return 0;   // the close path destroys the window itself
    case WM_ERASEBKGND:  return 1;
    case WM_ACTIVATEAPP: return 0;
    case WM_SYSCOMMAND:
        if (wParam == SC_SCREENSAVE) return 0;
        return PlatDefWindowProc(message, wParam, lParam);
    case MM_MCINOTIFY:   return CdNotify(wParam, lParam);
    case WM_RAISE:       PlatWindowRaise(); return 0;
    default:             return PlatDefWindowProc(message, wParam, lParam);
    }
}

void MainWndOnCreate() {
    gScreenWidth = 1024;   // the view buffers made by the start-up must fit the largest mode
    gScreenHeight = 768;
    ShellCursorShow(0);
    AppStartup();
    gAppActive = 1;
}

void AppStartup() {
    gTileSize = 32;
    gGameState = GS_LOADING;
    ResetGameSession(0);
    ViewSessionStart(0, 0);
    NetReset();
    NetTransportInit();
    SaveFoldersCreate();
    gScreenWidth = 1024;
    gScreenHeight = 768;
    gMenuMouseX = gMouseX = 512;
    gMenuMouseY = gMouseY = 384;
    LayoutGameView();
    AllocViewBuffers();
    gDisplayLayoutFn = LayoutGameView;
    DisplayInit(640, 480);
    KeyboardStart();
    TimerStart(100);
    MouseSetup(gScreenWidth, gScreenHeight);
    gLoadStep = 0;
}

void MainWndOnActivate(uintptr_t wParam) {
    int how = int(wParam & 0xFFFF);
    if (how == 0) {
        // A network peer that stops reading stalls everyone; its frames go on in the
        // background and only the cursor comes back.
        if (gGameType == GAME_NET && gGameState != GS_LOADING) {
            if (gCursorShowCount < 1) ShellCursorShow(1);
            return;
        }
        if (!gAppActive) return;
        gAppActive = 0;
        TimerPause();
        ShellCursorShow(1);
    } else if (how == 1 || how == 2) {
        if (gGameType == GAME_NET && gGameState != GS_LOADING && gAppActive) {
            if (gCursorShowCount >= 1) ShellCursorShow(0);
            return;
        }
        if (gAppActive) return;
        gAppActive = 1;
        ShellCursorShow(0);
        TimerResume();
        if (gGameState == GS_TACTICAL) TacMarkAllDirty();
        else ScreenInvalidateAll();
    }
}

// Frame functions by game state; a state without one runs no frame.
typedef void (*FrameFn)();
static const FrameFn kFrameFns[] = {
    nullptr,           // 0 closing
    AppLoadStep,       // 1 loading
    GameFrame,         // 2 real-time game
    MenuFrame,         // 3 menus and front-end screens
    InfoScreenFrame,   // 4 encyclopaedia page over the game
    nullptr,           // 5 not used
    TacFrame,          // 6 tactical assault mode
    IntroStart,        // 7 logo video
    NetWaitFrame,      // 8 waiting for network peers
};

int AppDispatchFrame() {
    if (gAppBattle && gGameState == GS_GAME) {
        AppBattleFrame();
        return 1;
    }
    if (gAppBattle) AppBattleOver();
    // The headless network game: the frames of the game, its waiting dialogs and its pause as
    // in the program proper, with the run's orders and its end around them.
    if (gAppNet && (gGameState == GS_GAME || gGameState == GS_MENU || gGameState == GS_NETWAIT)) {
        AppNetFrame(kFrameFns[gGameState]);
        return 1;
    }
    if (gGameState >= sizeof kFrameFns / sizeof kFrameFns[0]) return 0;
    FrameFn fn = kFrameFns[gGameState];
    if (!fn) return 0;
    fn();
    return 1;
}

static void ShellTrace() {
    PlatTrace("state", gGameState);
    PlatTrace("loadstep", gLoadStep);
    // The computer sides' strategy steps so far: whether they play on (after an assault, a load).
    int32_t steps = 0;
    for (int s = 0; s < AI_SIDES; s++) steps += gAiStepCounts[s][0];
    PlatTrace("ai_strategy_steps", steps);
}

void MainWndOnPaint() {
    TimerNow();
    if (!gAppActive) return;
    ShellTrace();
    int before = gGameState;
    AppDispatchFrame();
    AppStepLogFrame(before);
    ShellTrace();
}

// ---- Loading ----

static void LoadStepSound()   { SndLoadConfig(gVoiceCount); }
static void LoadStepDefs()    { DefsLoadAll(1); RegisterBuildingKindHandlers(); }
static void LoadStepPanel()   { PanelInit(); GlobeLoad(); }
static void LoadStepGameData() { InitGameData(); InitPlanetSoundEvents(); BuildConsoleCommandTable(); }

// The work of each loading step, after its loading screen.
static const FrameFn kLoadSteps[] = {
    nullptr,               // 0 the first loading screen did the work
    LoadStepSound,         // 1 sound.cfg
    BlendTablesInit,       // 2 blend tables
    FontsLoadAll,          // 3 fonts
    LoadStepGameData,      // 4 game-data initialisation, the ambient sounds, the console
    LoadStepDefs,          // 5 definition files, building handlers
    LoadCommonBanks,       // 6 common sprite banks
    FinishBuildingTypes,   // 7 building types completed
    LoadStepPanel,         // 8 side panel, strategic globe
};

enum { LOAD_STEP_LAST_READER = 6 };   // LoadCommonBanks

static void StartupFail() {
    gAppExitCode = 1;
    AppClose();
}

void AppLoadStep() {
    StartupLoad(gLoadStep, 10);
    if (gAppClosed || gGameState == GS_CLOSING) return;
    if (gLoadStep >= 0 && gLoadStep < int(sizeof kLoadSteps / sizeof kLoadSteps[0])) {
        if (kLoadSteps[gLoadStep]) kLoadSteps[gLoadStep]();
    } else if (AppBattleWanted()) {
        // A headless battle on orders from a file instead of the menus.
        if (AppBattleStart() != 0) { StartupFail(); return; }
    } else if (AppNetWanted()) {
        // A headless network game from a file, for the end-to-end runs.
        if (AppNetStart() != 0) { StartupFail(); return; }
    } else {
        gGameState = GS_MENU;
    }
    if (gAppClosed) return;
    // The steps up to the sprite banks each read their own files: their failures are gathered
    // and said in one message before anything is built on them.
    if (gLoadStep >= LOAD_STEP_LAST_READER) {
        gStartupGathering = 0;
        if (AppStartupErrorCount()) {
            MsgBox(u"%S", AppStartupErrors());
            StartupFail();
            return;
        }
    }
    gLoadStep++;
}


static void LoadingScreenDraw(int step, int count) {
    const GfxImage* back = gMenuImages[MENU_IMAGE_BACKGROUND];
    if (gBackBuffer && gBackBufferPitch > 0) {
        int pitch = gBackBufferPitch / 2;
        for (int y = 0; y < gScreenHeight; y++) {
            uint16_t* row = gBackBuffer + size_t(y) * pitch;
            // The background as far as it reaches; black where it does not.
            int w = 0;
            if (back && y < back->height) {
                w = back->width < gScreenWidth ? back->width : gScreenWidth;
                PixCopy16(row, GfxPixels(back) + size_t(y) * back->width, w);
            }
            if (w < gScreenWidth) memset(row + w, 0, size_t(gScreenWidth - w) * 2);
        }
    }
    WidgetDraw(&gLoadingWaitWidget);
    LoadingBarDraw(step, count);
    ScreenFlip();
}

void StartupLoad(int step, int count) {
    if (sStartupLoadDone) {
        if (gAppClosed) return;
        LoadingScreenDraw(step, count);
        return;
    }
    if (step != 0) return;
    sStartupLoadDone = 1;
    gStartupGathering = 1;

    if (PlatSettingsOpen() < 0) {
        char text[MSGS_TEXT_CHARS * 2];
        WideToAnsi(text, sizeof text, gMsgsTexts[7][0] ? gMsgsTexts[7] : kNoSettingsText);
        if (strcmp(PlatFileError(), "missing") == 0) AppStartupError("%s", text);
        else AppStartupError("The settings file velmora.cfg cannot be read: %s.", PlatFileError());
    }
    char value[SHELL_PATH_MAX + 8];
    if (PlatSettingsRead("SrcPath", value, sizeof value) == 1) {
        // Room for the backslash of the source folder; a longer path is refused whole.
        if (strlen(value) + 2 <= SHELL_PATH_MAX) snprintf(gSrcPath, sizeof gSrcPath, "%s", value);
        else fprintf(stderr, "velmora: SrcPath in velmora.cfg is too long, ignored\n");
    }
    if (PlatSettingsRead("Lang", value, sizeof value) == 1) {
        if (strlen(value) < SHELL_PATH_MAX) snprintf(gLangCode, sizeof gLangCode, "%s", value);
        else fprintf(stderr, "velmora: Lang in velmora.cfg is too long, ignored\n");
    }
    snprintf(gSourceFolder, sizeof gSourceFolder, "%s", gSrcPath);
    if (gSourceFolder[0]) PathAddSlash(gSourceFolder);
    LanguageFromCode();

    static const char* const kBanks[2] = {"vl_ex", "vl"};
    int banksOpen = 1;
    for (const char* bank : kBanks) {
        if (ResBankOpen(bank) != 0) {
            AppStartupError("The resource bank %s in %s cannot be read: %s.", bank, PlatDataDir(), gResError);
            banksOpen = 0;
        } else if (strcmp(bank, "vl") == 0 && gResBanks[gResBankCount - 1].count == 0) {
            // The main bank holds the game's definitions: an empty index is no data.
            AppStartupError("The resource bank index vl.nam in %s is empty.", PlatDataDir());
            banksOpen = 0;
        }
    }
    if (banksOpen) {
        gLoadBarFull = MenuLoadImage("LOADBAR.GFX");
        gLoadBarEmpty = MenuLoadImage("LOADBARE.GFX");
        gMenuImages[MENU_IMAGE_BACKGROUND] = MenuLoadImage("RACEBCK.GFX");
        gMenuImages[MENU_IMAGE_WAITTEXT] = MenuLoadImage("TXTWAIT.GFX");
    }
    // One message for every file that failed; the program then ends.
    if (AppStartupErrorCount()) {
        MsgBox(u"%S", AppStartupErrors());
        StartupFail();
        return;
    }
    IntroStart();
}

void LanguageFromCode() {
    // Hot keys in entry order: new, tutorial, quit, load, credits, intro, network.
    static const struct { const char* code; char keys[MAIN_MENU_ENTRIES]; } kLangKeys[] = {
        {"DE", {'n', 't', 'e', 'l', 'm', 'i', 'n'}},
        {"FR", {'n', 't', 'q', 'c', 'r', 'i', 'n'}},
        {"IT", {'n', 't', 'e', 'c', 'r', 'i', 'n'}},
    };
    for (const auto& l : kLangKeys) {
        if (strcmp(gLangCode, l.code) != 0) continue;
        for (int i = 0; i < MAIN_MENU_ENTRIES; i++) MainMenuEntries[i].hotKey = l.keys[i];
        return;
    }
    if (strcmp(gLangCode, "EN") != 0) {
        char shown[16];
        size_t n = 0;
        for (const char* p = gLangCode; *p && n + 1 < sizeof shown; p++) shown[n++] = *p > 32 && *p < 127 ? *p : '?';
        shown[n] = 0;
        fprintf(stderr, "velmora: Lang=%s in velmora.cfg is not a known language (EN, DE, FR, IT): the English hot keys are kept\n", shown);
    }
}

int LoadingBarFill(int step, int count, int width) {
    if (count <= 0 || width <= 0 || step < 0) return 0;
    int n = int(double(step + 1) * width / count + 0.5);
    if (n > width) n = width;
    return n & ~15;
}

void LoadingBarDraw(int step, int count) {
    if (count <= 0) return;
    int n = LoadingBarFill(step, count, gLoadBarFull ? gLoadBarFull->width : 0);
    ImageDrawClippedX(gLoadBarFull, 154, 412, 154, 154 + n);
    ImageDrawClippedX(gLoadBarEmpty, 154, 412, 154 + n, gScreenWidth);
    PlatTrace("bar", n);
}

void IntroStart() {
    if (!gLogoVideoStarted) {
        DsInit();
        MusicOpen();
        MusicStop();
        AviLibInit();
        InputFlush();
        VideoPlayFile("intro\\LOGO.AVI", nullptr, 0, 1);
        gLogoVideoStarted = 1;
        gGameState = GS_VIDEO;
        return;
    }
    if (gMenuCallback && !gMenuCallback()) return;
    gMenuCallback = nullptr;
    gMenuStepState = 0;
    gGameState = GS_LOADING;
}

// ---- Shutdown ----

int AppDestroyWindow() {
    if (!sWindowUp) return 0;
    sWindowUp = 0;
    return PlatWindowDestroy();
}

void MainWndOnDestroy() {
    AppStepLogEnd();
    AiShutdown();
    while (gCursorShowCount < 1) ShellCursorShow(1);
    AppShutdown();
    ShellTrace();
    gAppActive = 0;
    gAppQuit = 1;
    PlatPostQuit(gAppExitCode);
}

void AppShutdown() {
    if (sShutdownDone) return;
    sShutdownDone = 1;
    gGameState = GS_CLOSING;
    MapBuffersFree();
    PanelShutdown();
    FreeViewBuffers();
    BankFreeAll();
    DefsFree();
    FreePathBuffers();
    RegionGraphFree();
    MouseStop();
    KeyboardStop();
    FontsFree();
    BlendTablesFree();
    SndFreeEffects();
    DisplayRelease();
    NetTransportShutdown();
    TempFolderClear();
}

// ---- Worker thread ----

namespace {
struct ThreadSlot {
    std::thread           thread;
    std::atomic<int32_t>  done{0};
    uint32_t              code = 0;
    bool                  used = false;
};
ThreadSlot sThreadSlots[4];
}

int ThreadStopRequested(const ThreadRunRecord* rec) {
    return rec && __atomic_load_n(&rec->stop, __ATOMIC_ACQUIRE) != 0;
}

// Joins the record's thread; a timed-out thread counts exit code 1 whatever it returned.
static int ThreadReap(ThreadRunRecord* rec, int timedOut) {
    ThreadSlot* s = static_cast<ThreadSlot*>(rec->handle);
    if (s->thread.joinable()) s->thread.join();
    rec->exitCode = timedOut ? 1 : s->code;
    s->used = false;
    rec->handle = nullptr;
    return 1;
}

int ThreadRunWithTimeout(ThreadRunRecord* rec) {
    if (!rec || !rec->fn) return 1;
    if (!rec->handle) {
        ThreadSlot* s = nullptr;
        for (ThreadSlot& t : sThreadSlots) if (!t.used) { s = &t; break; }
        if (!s) return 1;
        s->used = true;
        s->done = 0;
        s->code = 0;
        __atomic_store_n(&rec->stop, 0, __ATOMIC_RELEASE);
        rec->startMs = TimerNow();
        rec->threadId = uint32_t(s - sThreadSlots) + 1;
        rec->handle = s;
        ThreadFn fn = rec->fn;
        void* arg = rec->arg;
        s->thread = std::thread([s, fn, arg] {
            s->code = fn(arg);
            s->done.store(1, std::memory_order_release);
        });
    }
    ThreadSlot* s = static_cast<ThreadSlot*>(rec->handle);
    if (s->done.load(std::memory_order_acquire)) return ThreadReap(rec, 0);
    if (rec->timeoutMs == 0 || TimerNow() - rec->startMs < rec->timeoutMs) return 0;
    // Timed out: ask the thread to stop and wait for it; nothing is ever killed.
    __atomic_store_n(&rec->stop, 1, __ATOMIC_RELEASE);
    return ThreadReap(rec, 1);
}

void ThreadStopAndJoin(ThreadRunRecord* rec) {
    if (!rec || !rec->handle) return;
    __atomic_store_n(&rec->stop, 1, __ATOMIC_RELEASE);
    ThreadReap(rec, 0);
}
