// The menu tree: the main screen with its entries, the text binding, and the actions that
// lead from the menus into a battle and back.
#include "frontend/frontend.h"
#include "defs/texts.h"
#include "engine/base.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/input.h"
#include "engine/music.h"
#include "engine/pixel.h"
#include "engine/gamestate.h"
#include "engine/sound.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "frontend/film.h"
#include "frontend/lobby.h"
#include "frontend/menu_save.h"
#include "frontend/tutorial.h"
#include "objects/tables.h"
#include "platform/plat.h"
#include "view/view.h"
#include "world/map.h"
#include "world/session.h"
#include "world/setup.h"
#include "view/frame.h"
#include <cstring>

int32_t gNewGameRace = 1;

// ---- Main screen ----

// Entries draw their hover picture when the banks hold it; without the pictures the entry's
// label is drawn in the menu font: green, brighter under the mouse, red while pressed, dim
// while the entry's screen is not there.
static void MainItemDraw(MenuItem* it) {
    MenuRect box = {gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h};
    bool hover = it == gMenuHoverItem && !(it->flagsA & 0x40);
    int img = it->imageHover;
    if (img > 0 && img < MENU_IMAGES && gMenuImages[img]) {
        if (hover) ImageDrawClippedX(gMenuImages[img], box.left, box.top, 0, gScreenWidth);
        return;
    }
    if (!gBackBuffer) return;
    // A darkened plate under the label keeps it readable over any background.
    int pitch = gBackBufferPitch / 2;
    uint16_t mask = gPixelFormat == 555 ? 0x3DEF : 0x7BEF;
    for (int y = box.top; y < box.bottom && y < gScreenHeight; y++)
        for (int x = box.left < 0 ? 0 : box.left; x < box.right && x < gScreenWidth; x++) {
            uint16_t& p = gBackBuffer[size_t(y) * pitch + x];
            p = uint16_t((p >> 1) & mask);
            if (hover) p = uint16_t(p + ((p >> 1) & mask));
        }
    if (hover) {
        uint16_t edge = gMenuColourSlots[1].pixel;
        for (int x = box.left; x < box.right && x < gScreenWidth; x++) {
            gBackBuffer[size_t(box.top) * pitch + x] = edge;
            gBackBuffer[size_t(box.bottom - 1) * pitch + x] = edge;
        }
    }
    int slot = it->flagsA & 0x40 ? -1 : it == gMenuPressed ? 2 : hover ? 1 : 0;
    int font = it->flagsA & 3;
    MenuRect text = box;
    text.top += (box.bottom - box.top - gMenuFonts[font].height) / 2;
    if (slot >= 0) {
        MenuTextDraw(font, slot, it->text, &text, it->flagsA & 0x18);
        return;
    }
    // Dimmed: slot 0 at half brightness for this one label.
    MenuColourSlot keep = gMenuColourSlots[0];
    gMenuColourSlots[0].pixel = PixFromRgb(keep.r * 2 / 5, keep.g * 2 / 5, keep.b * 2 / 5);
    MenuTextDraw(font, 0, it->text, &text, (it->flagsA & 0x18) | (0x04 << 24));
    gMenuColourSlots[0] = keep;
}

static int MenuNotBuilt() { return 1; }

//                               submenu  action            A     B     C  D  draw          images     x    y    w    h  key  data     mask
static MenuItem sItemNewGame   = {nullptr, MenuNewGameIntro, 0x01, 0x01, 0, 0, MainItemDraw, 0,  8, 0,  4, 137, 219, 30, 'g', nullptr, 0, nullptr, nullptr};
static MenuItem sItemTutorial  = {nullptr, TutorialStart,    0x01, 0x01, 0, 0, MainItemDraw, 0, 12, 0,  4, 177, 219, 30, 't', nullptr, 4, nullptr, nullptr};
static MenuItem sItemLoad      = {&LoadMenuScreen, LoadScreenOpen, 0x01, 0x01, 0, 0, MainItemDraw, 0, 10, 0,  4, 217, 219, 30, 'l', nullptr, 2, nullptr, nullptr};
static MenuItem sItemIntro     = {nullptr, VideoPlayIntro,   0x01, 0x01, 0, 0, MainItemDraw, 0, 11, 0,  4,  98, 219, 30, 'i', nullptr, 3, nullptr, nullptr};
static MenuItem sItemCredits   = {nullptr, MenuNotBuilt,     0x41, 0x01, 0, 0, MainItemDraw, 0, 13, 0,  4, 257, 219, 30, 'c', nullptr, 5, nullptr, nullptr};
static MenuItem sItemQuit      = {nullptr, MenuExitProgram,  0x01, 0x01, 0, 0, MainItemDraw, 0, 14, 0,  3, 298, 219, 30, 'q', nullptr, 6, nullptr, nullptr};
static MenuItem sItemNetwork   = {nullptr, LobbyOpen,        0x01, 0x01, 0, 0, MainItemDraw, 0,  9, 0,  2, 348, 230, 54, 'n', nullptr, 1, nullptr, nullptr};

MenuItem* gMainMenuItems[8] = {&sItemNewGame, &sItemTutorial, &sItemLoad, &sItemIntro,
                               &sItemCredits, &sItemQuit, &sItemNetwork, nullptr};

// The background is the main menu picture; where the banks lack it the screen is black.
MenuScreen MainMenuScreen = {gMainMenuItems, 0, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// ---- Text binding ----

// Labels of the entries drawn as text (the pictures carry their own words).
static const struct { MenuItem* item; int32_t text; int32_t hotKeyEntry; } kTextBinding[] = {
    {&sItemNewGame,  604, 0},   // new game
    {&sItemTutorial, 607, 1},   // tutorial
    {&sItemQuit,     686, 2},   // quit
    {&sItemLoad,     614, 3},   // load game
    {&sItemCredits,  616, 4},   // credits
    {&sItemIntro,    617, 5},   // intro
    {&sItemNetwork,  687, 6},   // network game
};

void MenuTextBind() {
    for (int n = 600; n < GAME_TEXT_COUNT; n++) {
        const char16_t* t = GameText(n);
        if (t && t[0]) TxtUnescape(const_cast<char16_t*>(t));
    }
    for (const auto& b : kTextBinding) {
        b.item->text = GameText(b.text);
        // The hot keys are the language's letters of the start-up table.
        if (b.hotKeyEntry >= 0 && b.hotKeyEntry < MAIN_MENU_ENTRIES)
            b.item->hotKey = MainMenuEntries[b.hotKeyEntry].hotKey;
    }
}

// ---- Navigation actions ----

int GameRedrawFull() {
    DrawGameView();
    ScreenInvalidateAll();
    return 0;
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
        return 1;
    }
    gGameState = GS_GAME;
    gMenuHead = &MainMenuScreen;
    gMenuHoverItem = gMenuKeyHeld = gMenuPressed = nullptr;
    MenuRestoreView();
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

int MenuReturn() { return MenuExitToGame(); }

int MenuExitProgram() {
    gMenuPopup = nullptr;
    AppClose();
    return 1;
}

int MenuNewGameIntro() {
    static const char* const kFilms[3] = {"", "Intro\\NewGameH.avi", "Intro\\NewGameA.avi"};
    int race = gNewGameRace == 2 ? 2 : 1;
    gVideoEndCallback = NewGameFilmEnd;
    return VideoPlayFile(kFilms[race], "info\\NEWGAME.TXT", 40, 1);
}

int NewGameFilmEnd() {
    MusicPause();
    for (int i = 0; i < 2; i++) {
        ScreenClearBoth();
        ScreenFlip();
    }
    gMenuCallback = CampaignStartAfterFilm;
    return 0;
}

int CampaignStartAfterFilm() {
    static int32_t sBattles;
    if (StartCampaignBattle(gNewGameRace == 2 ? 2 : 1, 0) != 0) {
        // Nothing was started: the player learns why and is back in the main menu.
        UserText(u"The battle cannot start: %S", gSessionError);
        return QuitToMainMenu();
    }
    PlatTrace("campaign", ++sBattles);
    gMenuStepState = 1;
    MenuReturn();
    ScreenInvalidateAll();
    gGameState = GS_GAME;
    if (gSetup.musicOn) MusicPlay();
    RefreshClocks();
    return 1;
}

int QuitToMainMenu() {
    static int32_t sReturns;
    PlatTrace("menu_return", ++sReturns);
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
    gMenuFromGame = 0;
    gMenuPopup = nullptr;
    gMenuHead = &MainMenuScreen;
    MainMenuScreen.next = nullptr;
    gMenuDisplayFlags |= 0x10;
    gMenuScreenHook = gMenuBackgroundHook = nullptr;
    if (gDisplayMode != 0) {
        SetDisplayMode(0);
        PanelCommand(10);
    }
    gMenuCallback = nullptr;
    gMenuSavedStepState = 1;
    gMenuStepState = 1;
    return 1;
}
