// The menu tree: the main screen with its entries, the text binding, the quit prompt, and the
// actions that lead from the menus into a battle and back.
#include "frontend/frontend.h"
#include "frontend/film.h"
#include "frontend/menu_credits.h"
#include "frontend/menu_newgame.h"
#include "frontend/menu_options.h"
#include "frontend/menu_save.h"
#include "frontend/menu_services.h"
#include "frontend/menu_widgets.h"
#include "frontend/tutorial.h"
#include "defs/texts.h"
#include "engine/base.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/music.h"
#include "engine/sound.h"
#include "engine/tiles.h"
#include "frontend/lobby.h"
#include "net/net.h"
#include "net/net_transport.h"
#include "view/net_dialogs.h"
#include "objects/tables.h"
#include "platform/plat.h"
#include "view/frame.h"
#include "view/panel.h"
#include "view/view.h"
#include "world/map.h"
#include "world/session.h"
#include "world/setup.h"
#include <cstring>
#include <ctime>

// ---- Main screen ----

// An entry draws nothing until hovered (the words are the background's); hovered or pressed it
// shows its hover picture. Black in that picture lets the background through: the quit and the
// network entries share one wordless highlight, whose words are the background's.
static void MainItemDraw(MenuItem* it) {
    if (it != gMenuHoverItem && it != gMenuPressed) return;
    int img = it->imageHover;
    if (img <= 0 || img >= MENU_IMAGES || !gMenuImages[img] || !gBackBuffer) return;
    const GfxImage* g = gMenuImages[img];
    const uint16_t* src = GfxPixels(g);
    int pitch = gBackBufferPitch / 2;
    for (int r = 0; r < g->height; r++) {
        int y = gMenuCursor.y + r;
        if (y < 0 || y >= gScreenHeight) continue;
        for (int c = 0; c < g->width; c++) {
            int x = gMenuCursor.x + c;
            uint16_t p = src[size_t(r) * size_t(g->width) + size_t(c)];
            if (p && x >= 0 && x < gScreenWidth) gBackBuffer[size_t(y) * size_t(pitch) + size_t(x)] = p;
        }
    }
}

// The door the tutorial provides: until it is installed its entry is listed and disabled.
MenuStepFn  gMenuTutorialStart;
MenuScreen* gMenuTutorialScreen;

static int TutorialEntry() { return gMenuTutorialStart ? gMenuTutorialStart() : 1; }

//                               submenu          action           A     B     C  D  draw          images     x    y    w    h  key  data     mask text
static MenuItem sItemNewGame   = {&RaceScreen,     RaceScreenEnter, 0x00, 0x01, 0, 0, MainItemDraw, 0,  8, 0,  4, 137, 219, 30, 'g', nullptr, 0, nullptr, nullptr};
static MenuItem sItemTutorial  = {nullptr,         TutorialEntry,   0x40, 0x01, 0, 0, MainItemDraw, 0, 12, 0,  4, 177, 219, 30, 't', nullptr, 4, nullptr, nullptr};
static MenuItem sItemLoad      = {&SaveLoadScreen, LoadScreenSetup, 0x00, 0x01, 0, 0, MainItemDraw, 0, 10, 0,  4, 217, 219, 30, 'l', nullptr, 2, nullptr, nullptr};
static MenuItem sItemIntro     = {nullptr,         VideoPlayIntro,  0x00, 0x01, 0, 0, MainItemDraw, 0, 11, 0,  4,  98, 219, 30, 'i', nullptr, 3, nullptr, nullptr};
static MenuItem sItemCredits   = {&CreditsScreen,  MenuCredits,     0x00, 0x01, 0, 0, MainItemDraw, 0, 13, 0,  4, 257, 219, 30, 'c', nullptr, 5, nullptr, nullptr};
static MenuItem sItemQuit      = {nullptr,         MenuQuitPrompt,  0x00, 0x01, 0, 0, MainItemDraw, 0, 14, 0,  3, 298, 219, 30, 'q', nullptr, 6, nullptr, nullptr};
// The network game's entry opens the lobby.
static MenuItem sItemNetwork   = {nullptr,         LobbyOpen,       0x00, 0x01, 0, 0, MainItemDraw, 0,  9, 0,  2, 348, 230, 54, 'n', nullptr, 1, nullptr, nullptr};

MenuItem* gMainMenuItems[8] = {&sItemNewGame, &sItemTutorial, &sItemLoad, &sItemIntro,
                               &sItemCredits, &sItemQuit, &sItemNetwork, nullptr};

MenuScreen MainMenuScreen = {gMainMenuItems, 0, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// The installed door enables its entry.
void MainMenuDoorsRefresh() {
    sItemTutorial.submenu = gMenuTutorialScreen;
    if (gMenuTutorialStart) sItemTutorial.flagsA &= uint8_t(~0x40);
    else sItemTutorial.flagsA |= 0x40;
}

// ---- Text binding ----

// Labels of the entries (kept for help and tests; the pictures carry the words).
static const struct { MenuItem* item; int32_t text; int32_t hotKeyEntry; } kTextBinding[] = {
    {&sItemNewGame,  604, 0},   // new game
    {&sItemTutorial, 607, 1},   // tutorial
    {&sItemQuit,     686, 2},   // quit
    {&sItemLoad,     614, 3},   // load game
    {&sItemCredits,  616, 4},   // credits
    {&sItemIntro,    617, 5},   // intro
    {&sItemNetwork,  687, 6},   // network game
};

static bool LabelHasLetter(const char16_t* label, int key) {
    for (; label && *label; label++) {
        char16_t c = *label >= u'A' && *label <= u'Z' ? char16_t(*label + 32) : *label;
        if (c == key) return true;
    }
    return false;
}

// The language's hot keys must be letters the data's labels show: a language the data's texts
// are not in (Lang=DE over English data) keeps the built-in letters, with a warning.
int MainMenuHotKeysCheck() {
    static const char kBuiltIn[MAIN_MENU_ENTRIES + 1] = "gtqlcin";   // new, tutorial, quit, load, credits, intro, network
    for (const auto& b : kTextBinding) {
        int e = b.hotKeyEntry;
        if (e < 0 || e >= MAIN_MENU_ENTRIES) continue;
        const char16_t* label = GameText(b.text);
        int key = MainMenuEntries[e].hotKey;
        if (!label || !label[0] || key == kBuiltIn[e] || LabelHasLetter(label, key)) continue;
        char shown[40];
        size_t n = 0;
        for (const char16_t* p = label; *p && n + 1 < sizeof shown; p++) shown[n++] = *p >= 32 && *p < 127 ? char(*p) : '?';
        shown[n] = 0;
        fprintf(stderr, "velmora: the language's hot key '%c' is not in the menu label \"%s\": the labels are in another language (Lang in velmora.cfg), so the built-in hot keys are kept\n",
                char(key), shown);
        for (int i = 0; i < MAIN_MENU_ENTRIES; i++) MainMenuEntries[i].hotKey = kBuiltIn[i];
        return 0;
    }
    return 1;
}

void MenuTextBind() {
    static int32_t sUnescaped;
    if (!sUnescaped) {
        sUnescaped = 1;
        for (int n = 600; n <= 805 && n < GAME_TEXT_COUNT; n++) {
            const char16_t* t = GameText(n);
            if (t && t[0]) TxtUnescape(const_cast<char16_t*>(t));
        }
    }
    MainMenuHotKeysCheck();
    for (const auto& b : kTextBinding) {
        b.item->text = GameText(b.text);
        // The hot keys are the language's letters of the start-up table.
        if (b.hotKeyEntry >= 0 && b.hotKeyEntry < MAIN_MENU_ENTRIES)
            b.item->hotKey = MainMenuEntries[b.hotKeyEntry].hotKey;
    }
    MessageBoxesBind();
    MenuSaveScreensBind();
    OptionsScreenBind();
    MainMenuDoorsRefresh();
}

// ---- Navigation actions ----

int GameRedrawFull() {
    DrawGameView();
    ScreenInvalidateAll();
    return 0;
}

// What the in-game menu keeps for the way back: the panel's building type being placed (the
// map command waiting for its click) and the screen hook that ran the game under the menus.
int32_t    gMenuKeptMapCommand;
MenuStepFn gMenuKeptScreenHook;

// A loaded or new game has no placing of the old one to come back to.
void IngameMenuClearSavedText() { gMenuKeptMapCommand = 0; }

static void MapCommandRestore() {
    gOptionSlots[12] = gMenuKeptMapCommand;
    gMenuKeptMapCommand = 0;
}

int MenuExitToGame() {
    gMenuScreenHook = gMenuBackgroundHook = nullptr;
    if (gMusicMenuMusic) {
        MusicSetRange(1, -1, 0);
        MusicStop();
        if (gSetup.musicOn) MusicPlay();
    }
    if (gMenuDisplayFlags & 0x08) {
        SetDisplayMode(0);
        gMenuHead = &MainMenuScreen;
        gMenuActivated = nullptr;
        gMenuSavedStepState = 3;
        gMenuDisplayFlags &= uint8_t(~0x08);
        gGameState = GS_MENU;
    } else {
        gGameState = GS_GAME;
        gMenuHead = &MainMenuScreen;
        gMenuHoverItem = gMenuKeyHeld = gMenuPressed = nullptr;
        gMenuTitleBar.text = nullptr;
        SaveLoadScreen.savedTitle[0] = SaveLoadScreen.savedTitle[1] = nullptr;
        gPanelHint[0] = 0;   // the menu's help line is not the battle's hint
        MenuRestoreView();
    }
    OptionsScreen.background = -1;
    gPanelDecoration.x = -80;
    gTabStops = nullptr;     // the default list
    MapCommandRestore();
    return 1;
}

// Back to the tutorial from its in-game menu: the game runs again under the hook the menu kept,
// with no screen over it and the menus' keys and mouse off.
static int MenuTutorialResume() {
    static int32_t sResumed;
    PlatTrace("tutorial_resume", ++sResumed);
    gMenuBackgroundHook = nullptr;
    gMenuScreenHook = gMenuKeptScreenHook;
    gMenuKeptScreenHook = nullptr;
    gMenuHead = nullptr;
    gMenuDisplayFlags &= uint8_t(~0x03);
    gGameState = GS_MENU;
    return 1;
}

int32_t gMenuDisplayMode;

// The battle is shown in the menus' copy of the display mode, the cell at the middle of the
// view staying in the middle.
int MenuRestoreView() {
    int cx = (gViewCellX + gViewWidth / 64) & gCellMaskX, cy = (gViewCellY + gViewHeight / 64) & gCellMaskY;
    gSetup.displayMode = SetDisplayMode(gMenuDisplayMode);
    PanelCommand(10);
    SetViewCellX((cx - gViewWidth / 64) & gCellMaskX);
    SetViewCellY((cy - gViewHeight / 64) & gCellMaskY);
    GameRedrawFull();
    return 1;
}

int MenuReturn() {
    gMenuFromGame = 0;
    gMenuPopup = nullptr;
    if (gTutorialStep) {
        MenuRestoreView();
        MapCommandRestore();
        return MenuTutorialResume();
    }
    MenuExitToGame();
    // A network player still awaited: his waiting dialog comes back.
    if (gGameType == 3 && gWaitPlayer >= 0) {
        gMenuHead = nullptr;
        WaitDialogOpen(gWaitPlayer);
    }
    return 1;
}

int MenuExitProgram() {
    PopupClose();
    static int32_t sQuits;
    PlatTrace("quit_program", ++sQuits);
    AppClose();
    return 1;
}

int MenuQuitPrompt() {
    MessageBoxShow(&QuitProgramBox);
    return 1;
}

int MsgBoxNoRedraw() {
    PopupClose();
    for (int i = 0; i < 2; i++) {
        DrawGameView();
        ScreenInvalidateAll();
    }
    return 1;
}

int WallClockSecond() {
    time_t now = time(nullptr);
    struct tm tmv;
    localtime_r(&now, &tmv);
    return tmv.tm_sec;
}

int CampaignStartAfterFilm() {
    static int32_t sBattles;
    IngameMenuClearSavedText();
    // The campaign's seed comes from the wall clock here; the simulation reads no clock.
    if (SessionStartCampaign(gNewGameRace == 2 ? 2 : 1, 0, WallClockSecond()) != 0) {
        // Nothing was started: the player learns why and is back in the main menu.
        UserText(u"The battle cannot start: %S", gSessionError);
        return QuitToMainMenu();
    }
    PlatTrace("campaign", ++sBattles);
    PlatTrace("campaign_race", gNewGameRace == 2 ? 2 : 1);
    gMenuStepState = 1;
    MenuReturn();
    ScreenInvalidateAll();
    gGameState = GS_GAME;
    if (gSetup.musicOn) MusicPlay();
    RefreshClocks();
    return 1;
}

int32_t gMenuEndGame;

int QuitToMainMenu() {
    static int32_t sReturns;
    // The tutorial ends first; its end may come back here for the rest.
    if (gTutorialStep) {
        int32_t before = sReturns;
        TutorialQuit();
        if (sReturns != before) return 1;
    }
    PlatTrace("menu_return", ++sReturns);
    gMenuPopup = nullptr;
    SndStopAll();
    MusicSetRange(0, 1, 1);
    MusicStop();
    if (gSetup.musicOn) MusicPlay();
    gGameState = GS_MENU;
    // The battle is over: nothing of it stays selected or half placed for the next one.
    gControlGroups[0].count = 0;
    gSelectedBuilding = 0;
    gFocusObject = {0, 0};
    gOptionSlots[12] = gOptionSlots[13] = 0;
    SessionSetLive(0);
    // A network game is ended for everybody (the host's end-game prompt) or left.
    if (gGameType != GAME_CAMPAIGN && !gTutorialStep) {
        if (gMenuEndGame) {
            NetTransportClose();
        } else {
            // The others learn of the leave at once, not from a silence they wait out; what this
            // peer announced last goes before it.
            if (gGameType == GAME_NET) {
                NetFlushSendBuffer();
                NetSendLeave();
                NetTransportPoll();
            }
            NetTransportLeave();
        }
        NetTransportRelease();
    }
    gMenuEndGame = 0;
    gMenuKeptMapCommand = 0;
    gMenuKeptScreenHook = nullptr;
    gMenuFromGame = 0;
    gMenuPopup = nullptr;
    gMenuHead = &MainMenuScreen;
    MainMenuScreen.next = nullptr;
    gMenuDisplayFlags |= 0x10;
    gMenuDisplayFlags &= uint8_t(~0x08);
    gMenuScreenHook = gMenuBackgroundHook = nullptr;
    if (gDisplayMode != 0) {
        SetDisplayMode(0);
        PanelCommand(10);
    }
    gMenuCallback = nullptr;
    gMenuActivated = nullptr;
    gMenuSavedStepState = 1;
    gMenuStepState = 1;
    return 1;
}
