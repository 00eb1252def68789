// Front end: start-up texts, the menu frame and its initialisation, menu images and text,
// the close path of the program, the lobby's records and name lists, the strategic globe.
#pragma once
#include <cstdint>
#include <cstdio>

#include "engine/gfximage.h"
#include "engine/textlayout.h"
#include "view/view.h"
#include "world/session.h"

enum {
    MSGS_TEXTS       = 13,
    MSGS_TEXT_CHARS  = 256,     // 255 characters and the terminator
    MENU_IMAGES      = 34,      // 32 RACEBCK.GFX, 33 TXTWAIT.GFX
    MENU_IMAGE_BACKGROUND = 32,
    MENU_IMAGE_WAITTEXT   = 33,
    MAIN_MENU_ENTRIES = 7,
    PLAYER_NAME_MAX   = 32,
};

// Start-up texts from "Msgs.dat": 0 dialog caption, 2 OK caption, 7 missing settings,
// 8 missing menu image, 9 missing subtitle file, 11 film that cannot be opened.
extern char16_t gMsgsTexts[MSGS_TEXTS][MSGS_TEXT_CHARS];
extern int32_t  gMsgsCount;           // texts read by the last MsgsLoad
void MsgsLoad();

// Menu frame and state machine.
typedef int (*MenuStepFn)();          // non-zero when done
extern MenuStepFn gMenuCallback;
extern uint8_t    gMenuStepState;     // 0: the next menu frame initialises the menus
extern uint8_t    gMenuSavedStepState;
// gMenuNow and gMenuDoubleClickTime are the input's (engine/input.h).
extern uint8_t    gMenuMode;          // 10 while a film plays
// The menu flags: 0x01 keyboard on, 0x02 mouse on, 0x04 activate the default item after an
// action, 0x08 leaving the menus returns to the main menu, 0x10 draw the screen every frame,
// 0x20 draw the menu cursor, 0x40 an activation is in progress.
extern uint8_t    gMenuDisplayFlags;
extern int32_t    gMenuHover[2];      // the film's end resets these

struct MenuScreen;
struct MenuItem;
typedef void (*MenuDrawFn)(MenuItem* item);

// flagsA: bits 0-1 font, 3-4 alignment (0 centred, 8 right, 16 left, 24 justified), 0x20 back,
// 0x40 disabled, 0x80 hidden. flagsB: 0x01 hit mask, 0x02 menu sprites, 0x04 activate on
// press, 0x08 auto-repeat, 0x10 scan-code hot key, 0x20 Enter activates, 0x40 Escape
// activates, 0x80 frame. flagsC: layout (0x02 continue, 0x04 add width, 0x08 half shift, 0x10
// span, 0x20 keep cursor, 0x40 advance right, 0x80 stack). flagsD: 0x01 right anchor, 0x02
// bottom anchor, 0x04 literal '&', 0x08 stays interactive, 0x10 edit field, 0x20 keyed list,
// 0x40 right-button item, 0x80 centred image.
struct MenuItem {
    MenuScreen*     submenu;
    MenuStepFn      action;
    uint8_t         flagsA, flagsB, flagsC, flagsD;
    MenuDrawFn      draw;
    int32_t         imageNormal, imageHover, imagePressed;
    int32_t         x, y;
    int32_t         width, height;
    int32_t         hotKey;
    void*           data;
    int32_t         maskIndex;
    const char16_t* text;
    const char16_t* helpText;
};

struct MenuScreen {
    MenuItem**  items;                // null-terminated
    int32_t     background;           // menu image, -1 none
    MenuItem*   decoration[3];        // up to two, null-terminated
    MenuScreen* next;                 // the screen below on the stack
    int32_t     x, y, width, height;
    // The shared navigation state of this screen while another one is on top of it (MenuPush
    // keeps it here, MenuPop puts it back).
    MenuStepFn      savedBackAction, savedEscapeAction;
    MenuScreen*     savedBackTarget;
    const char16_t* savedTitle[2];
    const int32_t*  savedTabStops;
};
// The shared items many screens list: the title bar, the back item (Enter) and the escape item
// (Escape, pops the screen). Whoever opens a screen sets their text and actions.
extern MenuItem gMenuTitleBar;
extern MenuItem gMenuBackItem;
extern MenuItem gMenuEscapeItem;

enum { MENU_HIT_MASKS = 12, MENU_SOUND_PRESS = 0, MENU_SOUND_ACTIVATE = 1, MENU_SOUND_HOVER = 2 };

extern MenuScreen* gMenuHead;
extern MenuScreen* gMenuPopup;
extern MenuItem*   gMenuActivated;
extern MenuItem*   gMenuPressed;
extern MenuItem*   gMenuHoverItem;
extern MenuItem*   gMenuKeyHeld;
extern MenuStepFn  gMenuScreenHook;
extern MenuStepFn  gMenuBackgroundHook;
struct MenuCursorRect {
    int32_t x, y, w, h;
};
extern MenuCursorRect gMenuCursor;        // the layout cursor: the rectangle last placed
// Hit masks, one bit per pixel row-major; null when the mask image is not in the banks.
extern uint8_t*    gMenuHitMasks[MENU_HIT_MASKS];
extern int32_t     gMenuHitMaskWidth[MENU_HIT_MASKS];
extern int32_t     gMenuHitMaskHeight[MENU_HIT_MASKS];

extern int32_t gMenuDisplayMode;     // the settings' display mode, copied by MenuInit
int  MenuRestoreView();

void MenuFrame();
int  MenuInit();                      // 1 on success, 0 when a menu file is missing
int  MenuStartMain();
void MenuStep();
int  MenuHandleInput();
void MenuPush(MenuScreen* screen);
void MenuPop(MenuScreen* screen);
void MenuSetScreen(MenuScreen* screen);
int  MenuScreenEnter();
// Set for one entry: the screen keeps the keys typed while it opened (they are meant for it).
extern int32_t gMenuKeepInputOnce;
void MenuScreenCentre(MenuScreen* screen);
void MenuItemPlace(const MenuItem* item, const MenuScreen* screen);
int  MenuScreenDraw(MenuScreen* screen);
int  MenuScreenDrawBackground(MenuScreen* screen);
void MenuRunCallbacks();
int  MenuHotkeyOf(const char16_t* text);
// The item of the screen under (x, y): placed in list order, enabled, inside its rectangle
// and its hit mask. Null when none.
MenuItem* MenuItemAt(MenuScreen* screen, int x, int y);
void MenuSoundPlayIndex(int sound);
void InfoScreenFrame();
void InfoScreenClose();
void TxtUnescape(char16_t* text);


// The one-shot close path: releases the media and banks, writes "setup.dat", destroys the
// window (through gAppWindowDestroy, the shell's, installed at start-up). A second call does
// nothing.
void AppClose();
extern int32_t gAppClosed;
extern int (*gAppWindowDestroy)();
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


extern GfxImage* gMenuImages[MENU_IMAGES];
extern GfxImage* gLoadBarFull;        // LOADBAR.GFX
extern GfxImage* gLoadBarEmpty;       // LOADBARE.GFX

// "menu\" + name from the banks; null (after an error box) when missing or damaged.
GfxImage* MenuLoadImage(const char* name);

// Image widget: image of gMenuImages at x, y; x < 0 centres it on the screen.
struct MenuWidget {
    int32_t image;
    int32_t x, y;
    char    hotKey;
};
extern MenuWidget gLoadingWaitWidget;
extern MenuWidget MainMenuEntries[MAIN_MENU_ENTRIES];   // new, tutorial, quit, load, credits, intro, network
// 1 when every main-menu hot key is a letter of its label; else 0, with the built-in letters
// put back (a language the data's texts are not in).
int MainMenuHotKeysCheck();
void WidgetDraw(const MenuWidget* widget);



// One step of the shared screen fade (frontend/menu_services.h sets it up); non-zero when done.
int  ScreenCrossFade();

// The menu tree: the main screen and the navigation actions.
extern MenuScreen MainMenuScreen;
extern MenuItem*  gMainMenuItems[8];  // new game, tutorial, load game, intro, credits, quit, network
// The door the tutorial installs at start-up (null: its entry stays disabled);
// MainMenuDoorsRefresh enables the entry after a change.
extern MenuStepFn  gMenuTutorialStart;
extern MenuScreen* gMenuTutorialScreen;
void MainMenuDoorsRefresh();
int  WallClockSecond();       // the campaign seed: the second of the wall clock
extern int32_t    gNewGameRace;       // 1 human, 2 alien
void MenuTextBind();
int  MenuExitToGame();
int  MenuReturn();
int  MenuExitProgram();
int  MenuNewGameIntro();
int  NewGameFilmEnd();
int  CampaignStartAfterFilm();
int  GameRedrawFull();
int  QuitToMainMenu();
int  MsgBoxNoRedraw();        // no of the quit-game prompt: the battle drawn again
int  MenuQuitPrompt();        // the main menu's quit: asks first
int  SaveDelete();            // yes of the delete prompt
void StratScreenStart();
void IngameMenuClearSavedText();

// "setup.dat": the settings block, then the lobby's names and their histories.
int  SetupSave();           // 1 on success, 0 when the file cannot be written
int  SetupLoad();           // 1 on success, 0 on failure
void SetupDefaults();
int  InitDefaultNames();    // the settings load result

// Lobby names and their histories in "setup.dat".
extern char gPlayerName[PLAYER_NAME_MAX];
extern char gGameName[PLAYER_NAME_MAX];
extern int32_t gIntroPlayed;          // kept in "setup.dat" after the name lists
// The three name histories, newest first: addresses, game names, player names. Each a block
// of zero-terminated names (frontend/lobby_names.cpp edits them).
enum { LOBBY_LISTS = 3, LOBBY_LIST_ADDRESSES = 0, LOBBY_LIST_GAMES = 1, LOBBY_LIST_PLAYERS = 2 };
struct LobbyNameList {
    int32_t  count;
    int32_t  size;
    uint8_t* bytes;
};
extern LobbyNameList gLobbyNameLists[LOBBY_LISTS];
void        NameListAdd(LobbyNameList* list, const char* name);
void        NameListRemove(LobbyNameList* list, int n);
const char* NameListGet(const LobbyNameList* list, int n);   // null past the end
void        NameListFree(LobbyNameList* list);
int  LobbySaveNameLists(FILE* f);     // 0 on success
int  LobbyLoadNameLists(FILE* f);     // 0 on success; a damaged tail loads nothing
void LobbyFreeNameLists();

// The lobby's records (SideSetup, LobbyGameRecord, gLobbyGame...) are the session's set-up:
// world/session.h.

