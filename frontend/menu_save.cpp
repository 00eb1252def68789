// The in-game menu and the save and load screen, on the menu widgets: the file list newest
// first with its scroll column, the name field, the busy title for one frame, the delete
// prompt, and the way back into the battle or to the main menu.
#include "frontend/menu_save.h"
#include "frontend/lobby.h"
#include "frontend/menu_options.h"
#include "frontend/menu_services.h"
#include "net/net_transport.h"
#include "defs/texts.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "platform/plat.h"
#include "platform/plat_files.h"
#include "view/frame.h"
#include "view/panel.h"
#include "view/view.h"
#include "world/digest.h"
#include "world/save.h"
#include "world/session.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

int32_t gMenuFromGame;
char    gSaveNameField[SAVE_NAME_MAX + 1];

int SaveFieldKey(int scan, int ch) {
    size_t n = strlen(gSaveNameField);
    if (scan == 14) {
        if (n) gSaveNameField[n - 1] = 0;
        return 1;
    }
    if (scan == 28 || scan == 1 || ch < 32 || ch >= 127) return 0;
    if (n < SAVE_NAME_MAX) {
        gSaveNameField[n] = char(ch);
        gSaveNameField[n + 1] = 0;
    }
    return 1;
}

// ---- Shared items ----


//                                submenu  action   A     B     C     D     draw        images                    x    y   w    h  key data     mask text
MenuItem gPanelDecoration      = {nullptr, nullptr, 0x40, 0x02, 0x20, 0x00, WidgetDraw, MENU_SPRITE_PANEL, 0, 0, -80, 0, 0,  0,  0, nullptr, 0, nullptr, nullptr};
MenuItem gBoxDecoration        = {nullptr, nullptr, 0x40, 0x02, 0x20, 0x00, WidgetDraw, MENU_SPRITE_BOX,   0, 0,   0, 0, 0,  0,  0, nullptr, 0, nullptr, nullptr};
// The title bar spans the screen less 60 on each side; the back item takes Enter, the escape
// item Escape and pops the screen. The save and load screen puts the two on one row with its
// delete item (SaveLayout).
MenuItem gMenuTitleBar         = {nullptr, nullptr, 0x43, 0x00, 0x04, 0x00, WidgetDraw, 0, 0, 0,                 60, 7, -120, 0, 0, nullptr, 0, nullptr, nullptr};
MenuItem gMenuBackItem         = {nullptr, nullptr, 0x03, 0xA0, 0x00, 0x00, WidgetDraw, 0, 0, 0,                 30, 300, 110, 0, 0, nullptr, 0, nullptr, nullptr};
MenuItem gMenuEscapeItem       = {nullptr, nullptr, 0x23, 0xC0, 0x00, 0x00, WidgetDraw, 0, 0, 0,                280, 300, 110, 0, 0, nullptr, 0, nullptr, nullptr};

// ---- The save and load screen ----

static char       sNameText[SAVE_NAME_MAX + 1], sNameSaved[SAVE_NAME_MAX + 1];
EditField         gSaveName = {sNameText, sNameSaved, SAVE_NAME_MAX + 1, EDIT_LIST_FOCUS, 0, 0, 0, 0, 0};
ListBox           gSaveList = {nullptr, nullptr, SAVE_LIST_VISIBLE, &gSaveNameItem, nullptr, 0, 0, -1, nullptr, nullptr, nullptr, 0};
static Slider     sSaveBar = {0, 0, &gSaveList.selected, 0};
static const char16_t* sTitle;        // the screen's title and its busy title
static const char16_t* sBusyTitle;
static char       sChosen[SAVE_NAME_MAX + 1];

static void SaveListChanged(ListBox* l) { sSaveBar.max = l->count > 1 ? l->count - 1 : 0; }

// Places are set by SaveLayout from the list font's height; the arrows and the bar hang on the
// list's right side.
//                                   submenu  action            A     B     C     D     draw          images                                                    x    y    w    h  key  data        mask text
MenuItem gSaveListItem          = {nullptr, MenuListClick,    0x51, 0x00, 0x00, 0x00, ListDraw,      0, 0, 0,                                                   50,  60, 300,  0,  0,  &gSaveList, 0, nullptr, nullptr};
static MenuItem sSlUp           = {nullptr, ListScrollUp,     0x40, 0x1A, 0x42, 0x00, WidgetDraw,    MENU_SPRITE_UP, MENU_SPRITE_UP + 1, MENU_SPRITE_UP + 2,        6,   0,  16, 16, 200, nullptr,    0, nullptr, nullptr};
static MenuItem sSlBar          = {nullptr, ScrollBarDrag,    0x40, 0x04, 0x82, 0x00, SliderDraw,    0, 0, 0,                                                    0,   0,  16, 96,  0,  &sSaveBar,  0, nullptr, nullptr};
static MenuItem sSlDown         = {nullptr, ListScrollDown,   0x40, 0x1A, 0x82, 0x00, WidgetDraw,    MENU_SPRITE_DOWN, MENU_SPRITE_DOWN + 1, MENU_SPRITE_DOWN + 2,  0,   0,  16, 16, 208, nullptr,    0, nullptr, nullptr};
MenuItem gSaveNameItem          = {nullptr, EditFieldInput,   0x51, 0x00, 0x00, 0x18, EditFieldDraw, 0, 0, 0,                                                   50, 240, 300,  0,  0,  &gSaveName, 0, nullptr, nullptr};
MenuItem gSaveDeleteItem        = {nullptr, SaveDeletePrompt, 0x03, 0x90, 0x00, 0x00, WidgetDraw,    0, 0, 0,                                                  155, 300, 110,  0, 211, nullptr,    0, nullptr, nullptr};
static MenuItem* sSlItems[] = {&gMenuTitleBar, &gSaveListItem, &sSlUp, &sSlBar, &sSlDown, &gSaveNameItem, &gMenuBackItem, &gSaveDeleteItem, &gMenuEscapeItem, nullptr};
MenuScreen SaveLoadScreen = {sSlItems, -1, {&gPanelDecoration, nullptr, nullptr}, nullptr, 0, 0, 0, 0};


namespace {
struct FillCtx { int added; };
}

static int WideToAnsi(const char16_t* w, char* out, int cap) {
    int i = 0;
    for (; w && w[i] && i + 1 < cap; i++) out[i] = w[i] < 128 ? char(w[i]) : '?';
    out[i] = 0;
    return i;
}

const char* SaveListName(int row) {
    static char name[SAVE_NAME_MAX + 1];
    name[0] = 0;
    if (row >= 0 && row < gSaveList.count) WideToAnsi(gSaveList.rows[row]->text, name, sizeof name);
    return name;
}

// A listed save: the whole name less only its final ".sav", a plain name the field could have
// typed (the world's name test, 7-bit, within the field).
static void SaveListAddFile(const char* file, int64_t time, void* ctx) {
    size_t n = strlen(file);
    if (n <= 4 || n - 4 > SAVE_NAME_MAX) return;
    char name[SAVE_NAME_MAX + 1];
    memcpy(name, file, n - 4);
    name[n - 4] = 0;
    const char* why = nullptr;
    if (!::SaveNameCheck(name, &why)) return;
    char16_t wide[SAVE_NAME_MAX + 1];
    for (size_t i = 0; i <= n - 4; i++) {
        if (uint8_t(name[i]) >= 0x80) return;
        wide[i] = char16_t(name[i]);
    }
    uint32_t user[2] = {uint32_t(uint64_t(time)), uint32_t(uint64_t(time) >> 32)};
    ListAddItem(&gSaveListItem, wide, user);
    static_cast<FillCtx*>(ctx)->added++;
}

static void SaveLayout() {
    int fh = gMenuFonts[gSaveListItem.flagsA & 3].height;
    if (fh <= 0) fh = 16;
    int listH = SAVE_LIST_VISIBLE * fh;
    gSaveListItem.height = listH;
    sSlBar.height = listH - 32 > 16 ? listH - 32 : 16;
    gSaveNameItem.y = gSaveListItem.y + listH + 16 + gMenuFonts[2].height + 3;
    gMenuBackItem.y = gSaveDeleteItem.y = gMenuEscapeItem.y = gSaveNameItem.y + fh + 24;
}

int SaveListFill() {
    SaveLayout();
    int keep = gSaveList.selected;
    ListClear(&gSaveListItem);
    gSaveList.upArrow = &sSlUp;
    gSaveList.downArrow = &sSlDown;
    gSaveList.bar = &sSlBar;
    gSaveList.editField = &gSaveNameItem;
    gSaveList.changed = SaveListChanged;
    FillCtx ctx{0};
    DirEnumerate("save", "*.sav", SaveListAddFile, &ctx);
    int sel = keep < 0 ? 0 : keep;
    if (sel > gSaveList.count - 1) sel = gSaveList.count - 1;
    if (sel > gSaveList.visibleRows - 1) sel = gSaveList.visibleRows - 1;
    gSaveList.selected = gSaveList.count > 0 ? sel : -1;
    gSaveList.firstVisible = 0;
    if (gSaveList.selected >= 0) EditFieldOffer(&gSaveNameItem, gSaveList.rows[gSaveList.selected]->text);
    else EditFieldSetText(&gSaveNameItem, u"");
    if (gSaveList.count > 0) gSaveDeleteItem.flagsA &= uint8_t(~0x40);
    else gSaveDeleteItem.flagsA |= 0x40;
    SaveListChanged(&gSaveList);
    ListBindScroll(&gSaveList);
    gMenuTitleBar.text = sTitle;
    return gSaveList.count;
}

int SaveRowDelete(int row) {
    if (row < 0 || row >= gSaveList.count) return 0;
    char game[64];
    snprintf(game, sizeof game, "save\\%s.sav", SaveListName(row));
    if (PlatRemoveFile(game) != 0) return 0;   // the row stays with its file
    ListDeleteRow(&gSaveList, row);
    SaveListChanged(&gSaveList);
    ListBindScroll(&gSaveList);
    if (gSaveList.count == 0) gSaveDeleteItem.flagsA |= 0x40;
    return 1;
}

static void ScreenSetup(int titleText, int busyText, int backLabel, MenuStepFn confirm, int nameOn) {
    gMenuBackItem.action = confirm;
    gMenuBackItem.text = GameText(backLabel);
    gMenuBackItem.hotKey = MenuHotkeyOf(gMenuBackItem.text);
    gMenuEscapeItem.action = MenuDialogDismiss;
    sTitle = GameText(titleText);
    sBusyTitle = GameText(busyText);
    if (nameOn) gSaveNameItem.flagsA &= uint8_t(~0x40);
    else gSaveNameItem.flagsA |= 0x40;
    gSaveList.selected = 0;
    SaveListFill();
}

int LoadScreenSetup() {
    ScreenSetup(602, 603, 661, LoadConfirm, 0);
    if (!gMenuBackgroundHook) {
        // From the main menu: over its picture, the panel shifted back to the middle.
        SaveLoadScreen.background = 0;
        gPanelDecoration.x = 0;
        MenuScreenCentre(&SaveLoadScreen);
    }
    return 1;
}

int SaveScreenSetup() {
    ScreenSetup(605, 606, 664, SaveConfirm, 1);
    if (WidgetSetFocus(&gSaveNameItem)) gMenuStepState = 9;
    return 1;
}

static int SaveScreenInGame() {
    gMenuDisplayFlags |= 0x10;
    gMenuStepState = 1;
    gMenuEscapeItem.action = SaveScreenEscape;
    // On the save screen the keys typed since its entry was chosen are the player's first
    // letters of the name: kept (the name field takes every key first; the entry's own key
    // went to its activation). The load screen flushes them, so no key can load at once.
    if (gSaveNameItem.flagsA & 0x40) InputFlush();
    else gMenuKeepInputOnce = 1;
    gMenuScreenHook = nullptr;
    return 1;
}

int IngameLoadOpen() { LoadScreenSetup(); return SaveScreenInGame(); }
int IngameSaveOpen() { SaveScreenSetup(); return SaveScreenInGame(); }

int SaveScreenEscape() {
    MenuReturn();
    if (gGameState == GS_GAME) {
        IngameMenuOpen();
        PanelCommand(9);
        GameRedrawFull();
        GameRedrawFull();
    }
    return 1;
}

int SaveConfirm() {
    if (!sNameText[0]) return 1;
    gMenuTitleBar.text = sBusyTitle;
    snprintf(sChosen, sizeof sChosen, "%s", sNameText);
    gMenuScreenHook = SaveNameCheck;
    return 1;
}

int LoadConfirm() {
    if (!sNameText[0] || gSaveList.selected < 0) return 1;
    gMenuTitleBar.text = sBusyTitle;
    snprintf(sChosen, sizeof sChosen, "%s", SaveListName(gSaveList.selected));
    gMenuScreenHook = LoadSelected;
    return 1;
}

// The digest in the trace, and each part's when VELMORA_DIGEST_PARTS is set.
static void DigestTrace(const char* key) {
    WorldDigestParts d;
    WorldDigestCompute(&d);
    PlatTrace(key, int(d.all & 0x7FFFFFFF));
    if (!getenv("VELMORA_DIGEST_PARTS")) return;
    for (int i = 0; i < DIGEST_PARTS; i++) fprintf(stderr, "%s %s %08x\n", key, WorldDigestPartName(i), unsigned(d.part[i]));
}

// Leaves the menus for the battle: nothing of the panel stays where the battle does not paint.
int MenuBackToGame() {
    gMenuFromGame = 0;
    gMenuPopup = nullptr;
    ScreenClearBoth();
    return MenuReturn();
}

// The game's words for a failed save or load, and below them the reader's reason, so that a
// damaged file is told apart from a full disk; the reason goes to stderr too.
static void SaveFailureBox(int text) {
    char16_t message[512];
    if (gSaveError[0]) {
        fprintf(stderr, "velmora: %s: %s\n", text == 692 ? "save" : "load", gSaveError);
        U16Format(message, 512, u"%s\n%S", GameText(text), gSaveError);
    } else {
        U16Copy(message, 512, GameText(text));
    }
    MenuMessageBox(message);
}

int SaveNameCheck() {
    gMenuTitleBar.text = sTitle;
    static const char kForbidden[] = "*?:<>\\/\"";
    for (const char* p = sChosen; *p; p++)
        if (strchr(kForbidden, *p)) {
            MenuMessageBox(GameText(803));
            PlatTrace("game_saved", 0);
            return 1;
        }
    // The other names the save folder refuses (a leading dot, a device name, a control
    // character) get the same box: the game texts have no other for a refused name.
    const char* why = nullptr;
    if (!::SaveNameCheck(sChosen, &why)) {
        MenuMessageBox(GameText(803));
        PlatTrace("game_saved", 0);
        return 1;
    }
    int ok = SaveGame(sChosen);
    DigestTrace("save_digest");
    PlatTrace("game_saved", ok);
    if (!ok) {
        SaveFailureBox(692);
        return 1;
    }
    MenuDialogDismiss();
    return MenuBackToGame();
}

int LoadSelected() {
    gMenuTitleBar.text = sTitle;
    int fromMenu = !gMenuFromGame;
    int ok = LoadGame(sChosen);
    PlatTrace("game_loaded", ok);
    if (!ok) {
        // The running game, or the menu, stays as it was.
        SaveFailureBox(693);
        return 1;
    }
    // From the main menu the battle had been left: it is the live planet again.
    if (fromMenu) SessionSetLive(1);
    IngameMenuClearSavedText();
    DigestTrace("load_digest");
    RefreshClocks();
    ScreenInvalidateAll();
    gMenuDisplayFlags &= uint8_t(~0x08);
    MenuDialogDismiss();
    gMenuFromGame = 1;
    return MenuBackToGame();
}

static MenuStepFn sAskYes;
static int AskYes() {
    PopupClose();
    MenuStepFn fn = sAskYes;
    sAskYes = nullptr;
    return fn ? fn() : 1;
}
static MessageBoxRecord sAskBox = {nullptr, {}, {AskYes, PopupClose}, {}};

int MenuAsk(const char16_t* text, MenuStepFn yes) {
    sAskYes = yes;
    sAskBox.text = text;
    sAskBox.labels[0] = GameText(613);
    sAskBox.labels[1] = GameText(615);
    sAskBox.hotKeys[0] = MenuHotkeyOf(sAskBox.labels[0]);
    sAskBox.hotKeys[1] = MenuHotkeyOf(sAskBox.labels[1]);
    MessageBoxShow(&sAskBox);
    return 1;
}

int SaveDeletePrompt() {
    if (gSaveList.selected >= 0 && gSaveList.selected < gSaveList.count) MessageBoxShow(&DeleteSaveBox);
    return 1;
}

int SaveDelete() {
    PopupClose();
    if (gSaveList.selected < 0 || gSaveList.selected >= gSaveList.count) return 1;
    int ok = SaveRowDelete(gSaveList.selected);
    static int32_t sDeleted;
    PlatTrace("save_deleted", ok ? ++sDeleted : 0);
    if (!ok) {
        // Said as every file error is: the start-up texts' prefix and the file.
        char file[64];
        snprintf(file, sizeof file, "save\\%s.sav", SaveListName(gSaveList.selected));
        char16_t text[MSGBOX_TEXT];
        int n = 0;
        for (const char16_t* p = gMsgsTexts[8]; *p && n < MSGBOX_TEXT - 40; p++) text[n++] = *p;
        if (n) { text[n++] = u':'; text[n++] = u' '; }
        for (const char* p = file; *p && n + 1 < MSGBOX_TEXT; p++) text[n++] = char16_t(uint8_t(*p));
        text[n] = 0;
        MenuMessageBox(text);
    }
    return 1;
}

int MenuDialogDismiss() {
    SaveLoadScreen.background = -1;
    OptionsScreen.background = -1;
    gPanelDecoration.x = -80;
    if (gMenuDisplayFlags & 0x08) {
        gMenuHead = &MainMenuScreen;
        MenuReturn();
    }
    return 1;
}

// ---- The in-game menu ----

//                                 submenu          action          A     B     C     D     draw        images   x    y   w  h  key data     mask text
static MenuItem sIgOptions    = {&OptionsScreen,   OptionsOpen,    0x03, 0x80, 0x06, 0x00, WidgetDraw, 0, 0, 0,  0,  70,   0, 0, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sIgPlayers    = {nullptr,          PlayerInfoScreen, 0x03, 0x80, 0x06, 0x00, WidgetDraw, 0, 0, 0,  0,  30,   0, 0, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sIgLoad       = {&SaveLoadScreen,  IngameLoadOpen, 0x03, 0x80, 0x06, 0x00, WidgetDraw, 0, 0, 0,  0,  40,   0, 0, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sIgSave       = {&SaveLoadScreen,  IngameSaveOpen, 0x03, 0x80, 0x06, 0x00, WidgetDraw, 0, 0, 0,  0,  30,   0, 0, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sIgQuit       = {nullptr,          QuitPrompt,     0x03, 0x80, 0x06, 0x00, WidgetDraw, 0, 0, 0,  0,  40,   0, 0, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sIgReturn     = {nullptr,          MenuReturn,     0x03, 0xC0, 0x06, 0x00, WidgetDraw, 0, 0, 0,  0,  30,   0, 0, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sIgHost       = {nullptr,          EndGamePrompt,  0xC3, 0x80, 0x06, 0x00, WidgetDraw, 0, 0, 0,  0,  30,   0, 0, 0, nullptr, 0, nullptr, nullptr};

// The item lists by game: the title bar first.
static MenuItem* sIgCampaign[] = {&gMenuTitleBar, &sIgOptions, &sIgLoad, &sIgSave, &sIgQuit, &sIgReturn, nullptr};
static MenuItem* sIgNetwork[]  = {&gMenuTitleBar, &sIgOptions, &sIgPlayers, &sIgQuit, &sIgReturn, &sIgHost, nullptr};
static MenuItem* sIgOther[]    = {&gMenuTitleBar, &sIgOptions, &sIgPlayers, &sIgQuit, &sIgReturn, nullptr};
static MenuItem* sIgTutorial[] = {&gMenuTitleBar, &sIgOptions, &sIgQuit, &sIgReturn, nullptr};
MenuScreen IngameMenuScreen = {sIgCampaign, -1, {&gPanelDecoration, nullptr, nullptr}, nullptr, 0, 0, 0, 0};



// The status bar's hint field (view/statusbar.cpp).
void PanelDrawHint(const char16_t* text);

void IngameHelpLine(int defaultText) {
    const MenuItem* h = gMenuHoverItem;
    const char16_t* t = h && h->helpText ? h->helpText : GameText(defaultText);
    size_t i = 0;
    for (; t && t[i] && i < PANEL_HINT_CHARS; i++) gPanelHint[i] = t[i];
    gPanelHint[i] = 0;
    PanelDrawHint(gPanelHint);
    PanelInvalidate();
    gMenuDisplayFlags |= 0x10;
}

int IngameMenuBackground() {
    if (gGameType == 3 && !gTutorialStep) GameFrameNoInput();
    else GameRedrawFull();
    // Over the status bar the game has just drawn.
    IngameHelpLine(685);
    return 0;
}

int IngameMenuEnter() {
    // The way back finds the game's screen hook and the building being placed as they were.
    gMenuKeptScreenHook = gMenuScreenHook;
    gMenuKeptMapCommand = gOptionSlots[12];
    gOptionSlots[12] = 0;
    gGameState = GS_MENU;
    gMenuBackgroundHook = IngameMenuBackground;
    gMenuEscapeItem.action = MenuReturn;
    gMenuStepState = 1;
    gMenuSavedStepState = 2;
    gMenuCallback = nullptr;
    gMenuPopup = nullptr;
    gMenuActivated = gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    PanelResetMouse();
    InputFlush();
    MenuSoundPlayIndex(MENU_SOUND_ACTIVATE);
    gMenuDisplayFlags |= 0x01 | 0x02 | 0x10;
    gMenuFromGame = 1;
    return 1;
}

int MenuOpenOverGame(MenuScreen* screen) {
    if (gGameState != GS_GAME || !screen) return 0;
    gMenuDisplayMode = gDisplayMode;
    IngameMenuEnter();
    screen->next = nullptr;
    gMenuHead = screen;
    return 1;
}

int IngameMenuOpen() {
    if (gGameState != GS_GAME) return 0;
    MenuSaveScreensBind();
    static int32_t sOpened;
    PlatTrace("ingame_menu", ++sOpened);
    if (gTutorialStep) {
        IngameMenuScreen.items = sIgTutorial;
        sIgOptions.y = 100;
    } else if (gGameType == GAME_CAMPAIGN) {
        IngameMenuScreen.items = sIgCampaign;
        sIgOptions.y = 70;
    } else if (gGameType == 3) {
        IngameMenuScreen.items = sIgNetwork;
        sIgOptions.y = 40;
    } else {
        IngameMenuScreen.items = sIgOther;
        sIgOptions.y = 90;
    }
    gMenuTitleBar.text = GameText(691);
    // Ending the game for everybody is the host's, who created it in the lobby.
    if (gGameType == 3 && !gTutorialStep && gNetHostFlag) sIgHost.flagsA &= uint8_t(~0xC0);
    else sIgHost.flagsA |= 0xC0;
    if (!MenuOpenOverGame(&IngameMenuScreen)) return 0;
    if (gTutorialStep) MenuScreenCentre(&IngameMenuScreen);
    return 1;
}

int QuitPrompt() {
    gMenuEndGame = 0;
    QuitGameBox.text = GameText(670);
    MessageBoxShow(&QuitGameBox);
    return 1;
}

int EndGamePrompt() {
    gMenuEndGame = 1;
    QuitGameBox.text = GameText(671);
    MessageBoxShow(&QuitGameBox);
    return 1;
}

static void Label(MenuItem* it, int text, int help) {
    it->text = GameText(text);
    it->hotKey = MenuHotkeyOf(it->text);
    it->helpText = help ? GameText(help) : nullptr;
}

void MenuSaveScreensBind() {
    Label(&sIgOptions, 646, 647);
    Label(&sIgPlayers, 651, 652);
    Label(&sIgLoad, 659, 660);
    Label(&sIgSave, 662, 663);
    Label(&sIgQuit, 655, 656);
    Label(&sIgReturn, 657, 658);
    Label(&sIgHost, 654, 0);
    Label(&gSaveDeleteItem, 640, 0);
    gSaveDeleteItem.hotKey = 211;        // the Delete key, whatever the label marks
    Label(&gMenuEscapeItem, 610, 0);
    gSaveNameItem.text = GameText(645);
    gSaveNameItem.hotKey = 0;
}
