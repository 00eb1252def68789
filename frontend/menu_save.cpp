// The in-game menu and the save and load screens: the list of "save\*.sav" newest first, the
// name field of the save screen, and the way back into the battle or to the main menu.
#include "frontend/menu_save.h"
#include "frontend/frontend.h"
#include "frontend/menu_options.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/tiles.h"
#include "platform/plat.h"
#include "platform/plat_files.h"
#include "view/frame.h"
#include "view/view.h"
#include "world/digest.h"
#include "world/save.h"
#include "world/session.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

SaveListRow gSaveRows[SAVE_LIST_MAX];
int32_t     gSaveRowCount;
int32_t     gSaveRowTop;
int32_t     gSaveRowSelected = -1;
char        gSaveNameField[SAVE_NAME_MAX + 1];
int32_t     gMenuFromGame;

static char16_t sStatus[160];      // the screen's last message (a refused name or load)
static char16_t sFieldText[SAVE_NAME_MAX + 2];

// ---- The list ----

static void ListAdd(const char* name, void* ctx) {
    (void)ctx;
    size_t n = strlen(name);
    if (n <= 4 || gSaveRowCount >= SAVE_LIST_MAX) return;
    // Only the final ".sav" goes, so "a.b.sav" is listed as "a.b".
    const char* ext = name + n - 4;
    if (!(ext[0] == '.' && (ext[1] | 32) == 's' && (ext[2] | 32) == 'a' && (ext[3] | 32) == 'v')) return;
    if (n - 4 > SAVE_NAME_MAX) return;
    SaveListRow& r = gSaveRows[gSaveRowCount];
    memcpy(r.name, name, n - 4);
    r.name[n - 4] = 0;
    const char* why = nullptr;
    if (!SaveNameCheck(r.name, &why)) return;
    for (size_t i = 0; i < n - 4; i++)
        if (uint8_t(r.name[i]) >= 0x80) return;   // only names the field could have typed
    char game[64], host[1024];
    snprintf(game, sizeof game, "save\\%s", name);
    r.time = 0;
    struct stat st;
    if (PlatMapPath(game, host, sizeof host) == 0 && stat(host, &st) == 0) r.time = int64_t(st.st_mtime);
    gSaveRowCount++;
}

int SaveListBuild() {
    gSaveRowCount = 0;
    PlatListDir("save", ListAdd, nullptr);
    std::stable_sort(gSaveRows, gSaveRows + gSaveRowCount, [](const SaveListRow& a, const SaveListRow& b) {
        if (a.time != b.time) return a.time > b.time;
        return strcmp(a.name, b.name) < 0;
    });
    gSaveRowTop = 0;
    gSaveRowSelected = gSaveRowCount > 0 ? 0 : -1;
    return gSaveRowCount;
}

void SaveListScroll(int delta) {
    int maxTop = gSaveRowCount > SAVE_LIST_VISIBLE ? gSaveRowCount - SAVE_LIST_VISIBLE : 0;
    gSaveRowTop = std::clamp(gSaveRowTop + delta, 0, maxTop);
}

// ---- Drawing ----

static void Plate(int x0, int y0, int x1, int y1, int bright) {
    if (!gBackBuffer) return;
    int pitch = gBackBufferPitch / 2;
    uint16_t mask = gPixelFormat == 555 ? 0x3DEF : 0x7BEF;
    for (int y = std::max(y0, 0); y < y1 && y < gScreenHeight; y++)
        for (int x = std::max(x0, 0); x < x1 && x < gScreenWidth; x++) {
            uint16_t& p = gBackBuffer[size_t(y) * pitch + x];
            p = uint16_t((p >> 1) & mask);
            if (bright) p = uint16_t(p + ((p >> 1) & mask));
        }
}

// A one-pixel frame in a menu colour slot.
static void Border(int x0, int y0, int x1, int y1, int slot) {
    if (!gBackBuffer) return;
    int pitch = gBackBufferPitch / 2;
    uint16_t c = gMenuColourSlots[slot].pixel;
    for (int x = std::max(x0, 0); x < x1 && x < gScreenWidth; x++) {
        if (y0 >= 0 && y0 < gScreenHeight) gBackBuffer[size_t(y0) * pitch + x] = c;
        if (y1 - 1 >= 0 && y1 - 1 < gScreenHeight) gBackBuffer[size_t(y1 - 1) * pitch + x] = c;
    }
    for (int y = std::max(y0, 0); y < y1 && y < gScreenHeight; y++) {
        if (x0 >= 0 && x0 < gScreenWidth) gBackBuffer[size_t(y) * pitch + x0] = c;
        if (x1 - 1 >= 0 && x1 - 1 < gScreenWidth) gBackBuffer[size_t(y) * pitch + x1 - 1] = c;
    }
}

static void Label(const char16_t* text, int slot, int flags) {
    if (!text) return;
    MenuRect r = {gMenuCursor.x + 6, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w - 6, gMenuCursor.y + gMenuCursor.h};
    r.top += (gMenuCursor.h - gMenuFonts[0].height) / 2;
    MenuTextDraw(0, slot, text, &r, flags);
}

// A button: a darkened plate, brighter under the mouse, its words green, red while pressed.
static void ButtonDraw(MenuItem* it) {
    bool hover = it == gMenuHoverItem && !(it->flagsA & 0x40);
    Plate(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, hover);
    if (it->flagsA & 0x40) return;
    Label(it->text, it == gMenuPressed ? 2 : hover ? 1 : 0, 0);
}

// Under every screen of this file: the battle when one runs, else black; then the panel.
static void ScreenBackDraw(MenuItem* it) {
    if (gMenuFromGame) {
        DrawGameView();
    } else if (gBackBuffer) {
        memset(gBackBuffer, 0, size_t(gBackBufferPitch) * size_t(gScreenHeight));
    }
    (void)it;
    int x0 = gScreenWidth / 2 - 200, y0 = 40;
    Plate(x0, y0, x0 + 400, y0 + 400, 0);
    Plate(x0, y0, x0 + 400, y0 + 400, 0);
    Border(x0, y0, x0 + 400, y0 + 400, 0);
}

static void TitleDraw(MenuItem* it) { Label(it->text, 1, 0); }

static void StatusDraw(MenuItem*) {
    if (sStatus[0]) Label(sStatus, 2, 0);
}

static void RowDraw(MenuItem* it) {
    int row = gSaveRowTop + int(reinterpret_cast<intptr_t>(it->data));
    if (row >= gSaveRowCount) return;
    bool sel = row == gSaveRowSelected;
    Plate(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, sel || it == gMenuHoverItem);
    char16_t w[SAVE_NAME_MAX + 1];
    size_t i = 0;
    for (; gSaveRows[row].name[i] && i < SAVE_NAME_MAX; i++) w[i] = char16_t(uint8_t(gSaveRows[row].name[i]));
    w[i] = 0;
    if (sel) Border(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, 1);
    Label(w, sel ? 1 : 0, 16);
}

static void FieldDraw(MenuItem* it) {
    Plate(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, 1);
    Border(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, 0);
    size_t n = strlen(gSaveNameField), i = 0;
    for (; i < n; i++) sFieldText[i] = char16_t(uint8_t(gSaveNameField[i]));
    // The caret blinks twice a second.
    sFieldText[i++] = (gMenuNow / 500) & 1 ? u' ' : u'_';
    sFieldText[i] = 0;
    Label(sFieldText, 1, 16);
    (void)it;
}

// ---- Actions ----

// The digest in the trace, and each part's when VELMORA_DIGEST_PARTS is set.
static void DigestTrace(const char* key) {
    WorldDigestParts d;
    WorldDigestCompute(&d);
    PlatTrace(key, int(d.all & 0x7FFFFFFF));
    if (!getenv("VELMORA_DIGEST_PARTS")) return;
    for (int i = 0; i < DIGEST_PARTS; i++) fprintf(stderr, "%s %s %08x\n", key, WorldDigestPartName(i), unsigned(d.part[i]));
}

static void StatusSet(const char* text) {
    size_t i = 0;
    for (; text && text[i] && i + 1 < sizeof sStatus / sizeof sStatus[0]; i++) sStatus[i] = char16_t(uint8_t(text[i]));
    sStatus[i] = 0;
}

static void RowsRefresh(MenuItem** rows) {
    for (int i = 0; i < SAVE_LIST_VISIBLE; i++) {
        if (gSaveRowTop + i < gSaveRowCount) rows[i]->flagsA &= uint8_t(~0x40);
        else rows[i]->flagsA |= 0x40;
    }
}

extern MenuItem* sLoadRows[SAVE_LIST_VISIBLE];
extern MenuItem* sSaveRows[SAVE_LIST_VISIBLE];

static int RowPick(int visible, int copyName) {
    int row = gSaveRowTop + visible;
    if (row >= gSaveRowCount) return 1;
    gSaveRowSelected = row;
    if (copyName) snprintf(gSaveNameField, sizeof gSaveNameField, "%s", gSaveRows[row].name);
    return 1;
}

void SaveListStep(int dir) {
    if (gSaveRowCount <= 0) return;
    int row = gSaveRowSelected < 0 ? 0 : gSaveRowSelected + dir;
    gSaveRowSelected = row < 0 ? 0 : row >= gSaveRowCount ? gSaveRowCount - 1 : row;
    // The selected row stays in view.
    if (gSaveRowSelected < gSaveRowTop) SaveListScroll(gSaveRowSelected - gSaveRowTop);
    if (gSaveRowSelected >= gSaveRowTop + SAVE_LIST_VISIBLE) SaveListScroll(gSaveRowSelected - gSaveRowTop - SAVE_LIST_VISIBLE + 1);
}

// The scroll arrows (and the Up and Down keys) move the selection; on the save screen the
// selected row's name goes into the field, the edit going on with the keyboard.
static int ListArrow(int dir, int copyName) {
    SaveListStep(dir);
    if (copyName && gSaveRowSelected >= 0) snprintf(gSaveNameField, sizeof gSaveNameField, "%s", gSaveRows[gSaveRowSelected].name);
    RowsRefresh(sLoadRows);
    RowsRefresh(sSaveRows);
    return 1;
}
static int LoadUp()   { return ListArrow(-1, 0); }
static int LoadDown() { return ListArrow(1, 0); }
static int SaveUp()   { return ListArrow(-1, 1); }
static int SaveDown() { return ListArrow(1, 1); }

int SaveScreenOpen() {
    sStatus[0] = 0;
    SaveListBuild();
    RowsRefresh(sSaveRows);
    return 1;
}

int LoadScreenOpen() {
    sStatus[0] = 0;
    SaveListBuild();
    RowsRefresh(sLoadRows);
    return 1;
}

// Typed keys of the save screen's name field: printable characters up to the field's size,
// Backspace; Enter and Escape stay with the screen's buttons.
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

int MenuBackToGame() {
    gMenuFromGame = 0;
    gMenuPopup = nullptr;
    // Nothing of the menu's panel stays where the battle does not paint.
    ScreenClearBoth();
    return MenuExitToGame();
}

static int SaveDo() {
    const char* why = nullptr;
    if (!SaveNameCheck(gSaveNameField, &why)) {
        StatusSet(why ? why : "That name cannot be used.");
        PlatTrace("game_saved", 0);
        return 1;
    }
    // One frame with the busy title before the file is written.
    StatusSet("Saving...");
    MenuScreenDraw(gMenuHead);
    ScreenFlip();
    int ok = SaveGame(gSaveNameField);
    DigestTrace("save_digest");
    PlatTrace("game_saved", ok);
    if (!ok) {
        StatusSet(gSaveError);
        return 1;
    }
    return MenuBackToGame();
}

static int LoadDo() {
    if (gSaveRowSelected < 0 || gSaveRowSelected >= gSaveRowCount) return 1;
    int fromMenu = !gMenuFromGame;
    int ok = LoadGame(gSaveRows[gSaveRowSelected].name);
    PlatTrace("game_loaded", ok);
    if (!ok) {
        // The running game, or the menu, stays as it was.
        StatusSet(gSaveError[0] ? gSaveError : "The save game cannot be loaded.");
        return 1;
    }
    // From the main menu the battle had been left: it is the live planet again.
    if (fromMenu) SessionSetLive(1);
    DigestTrace("load_digest");
    RefreshClocks();
    ScreenInvalidateAll();
    gMenuFromGame = 1;
    return MenuBackToGame();
}

// ---- The question box ----
// A box over the screen with the question and yes / no; yes runs the asked action.

static const char16_t* sAskText;
static MenuStepFn      sAskAction;

static void AskDraw(MenuItem*) {
    int x0 = gScreenWidth / 2 - 160, y0 = gScreenHeight / 2 - 60;
    Plate(x0, y0, x0 + 320, y0 + 120, 0);
    Plate(x0, y0, x0 + 320, y0 + 120, 0);
    Border(x0, y0, x0 + 320, y0 + 120, 1);
    MenuRect r = {x0 + 10, y0 + 20, x0 + 310, y0 + 60};
    if (sAskText) MenuTextDraw(0, 1, sAskText, &r, 0);
}

static int AskYes() {
    gMenuPopup = nullptr;
    MenuStepFn fn = sAskAction;
    sAskAction = nullptr;
    return fn ? fn() : 1;
}

static int AskNo() {
    gMenuPopup = nullptr;
    sAskAction = nullptr;
    return 1;
}

//                          submenu  action A     B     C  D  draw        images   x    y    w    h  key  data     mask text
static MenuItem sAskBox = {nullptr, nullptr, 0x40, 0x00, 0, 0, AskDraw,   0, 0, 0,   0,   0,   0,   0,  0,  nullptr, 0, nullptr, nullptr};
static MenuItem sAskY   = {nullptr, AskYes,  0x00, 0x20, 0, 0, ButtonDraw, 0, 0, 0, 0, 0, 120, 30, 'y', nullptr, 0, u"Yes", nullptr};
static MenuItem sAskN   = {nullptr, AskNo,   0x00, 0x40, 0, 0, ButtonDraw, 0, 0, 0, 0, 0, 120, 30, 'n', nullptr, 0, u"No", nullptr};
static MenuItem* sAskItems[] = {&sAskBox, &sAskY, &sAskN, nullptr};
static MenuScreen sAskScreen = {sAskItems, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

int MenuAsk(const char16_t* text, MenuStepFn yes) {
    sAskText = text;
    sAskAction = yes;
    // The buttons sit in the box's lower half, whatever the display mode.
    sAskY.x = gScreenWidth / 2 - 140;
    sAskN.x = gScreenWidth / 2 + 20;
    sAskY.y = sAskN.y = gScreenHeight / 2 + 15;
    gMenuPopup = &sAskScreen;
    gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    PlatTrace("menu_ask", 1);
    return 1;
}

int SaveRowDelete(int row) {
    if (row < 0 || row >= gSaveRowCount) return 0;
    char game[64];
    snprintf(game, sizeof game, "save\\%s.sav", gSaveRows[row].name);
    if (PlatRemoveFile(game) != 0) return 0;   // the row stays with its file
    memmove(&gSaveRows[row], &gSaveRows[row + 1], sizeof gSaveRows[0] * size_t(gSaveRowCount - row - 1));
    gSaveRowCount--;
    if (gSaveRowSelected >= gSaveRowCount) gSaveRowSelected = gSaveRowCount - 1;
    SaveListScroll(0);
    return 1;
}

static int DeleteSelected() {
    int ok = SaveRowDelete(gSaveRowSelected);
    PlatTrace("save_deleted", ok);
    if (!ok) StatusSet("The save game could not be deleted.");
    RowsRefresh(sLoadRows);
    return 1;
}

static int DeleteAsk() {
    if (gSaveRowSelected < 0 || gSaveRowSelected >= gSaveRowCount) return 1;
    return MenuAsk(u"Delete this save game?", DeleteSelected);
}

static int QuitToMenuDo() { return MenuAsk(u"Leave the battle for the main menu?", QuitToMainMenu); }

static int Rl0() { return RowPick(0, 0); }
static int Rl1() { return RowPick(1, 0); }
static int Rl2() { return RowPick(2, 0); }
static int Rl3() { return RowPick(3, 0); }
static int Rl4() { return RowPick(4, 0); }
static int Rl5() { return RowPick(5, 0); }
static int Rl6() { return RowPick(6, 0); }
static int Rl7() { return RowPick(7, 0); }
static int Rl8() { return RowPick(8, 0); }
static int Rl9() { return RowPick(9, 0); }
static int Rs0() { return RowPick(0, 1); }
static int Rs1() { return RowPick(1, 1); }
static int Rs2() { return RowPick(2, 1); }
static int Rs3() { return RowPick(3, 1); }
static int Rs4() { return RowPick(4, 1); }
static int Rs5() { return RowPick(5, 1); }
static int Rs6() { return RowPick(6, 1); }
static int Rs7() { return RowPick(7, 1); }
static int Rs8() { return RowPick(8, 1); }
static int Rs9() { return RowPick(9, 1); }

// ---- Screens ----
// Items are placed from the screen's corner; the panel is 400 pixels wide, centred on 640.
#define ROW(fn, i) {nullptr, fn, 0x00, 0x00, 0, 0, RowDraw, 0, 0, 0, 130, 110 + 24 * (i), 300, 22, 0, reinterpret_cast<void*>(intptr_t(i)), 0, nullptr, nullptr}

//                                    submenu action       A     B     C  D  draw         images   x    y    w    h  key   data     mask text
MenuItem gMenuScreenBack        = {nullptr, nullptr,     0x00, 0x00, 0, 0, ScreenBackDraw, 0, 0, 0,  0,   0,   0,   0,  0,  nullptr, 0, nullptr, nullptr};

// In-game menu.
static MenuItem sIgTitle       = {nullptr, nullptr,     0x40, 0x00, 0, 0, TitleDraw,  0, 0, 0, 120,  60, 400, 30,  0,  nullptr, 0, u"Game menu", nullptr};
static MenuItem sIgContinue    = {nullptr, MenuBackToGame,  0x00, 0x40, 0, 0, ButtonDraw, 0, 0, 0, 200, 120, 240, 30, 'r', nullptr, 0, u"Return to the game", nullptr};
static MenuItem sIgSave        = {nullptr, SaveScreenOpen, 0x00, 0x00, 0, 0, ButtonDraw, 0, 0, 0, 200, 160, 240, 30, 's', nullptr, 0, u"Save game", nullptr};
static MenuItem sIgLoad        = {nullptr, LoadScreenOpen, 0x00, 0x00, 0, 0, ButtonDraw, 0, 0, 0, 200, 200, 240, 30, 'l', nullptr, 0, u"Load game", nullptr};
static MenuItem sIgOptions     = {&OptionsMenuScreen, OptionsOpen, 0x00, 0x00, 0, 0, ButtonDraw, 0, 0, 0, 200, 240, 240, 30, 'o', nullptr, 0, u"Options", nullptr};
static MenuItem sIgQuit        = {nullptr, QuitToMenuDo, 0x00, 0x00, 0, 0, ButtonDraw, 0, 0, 0, 200, 280, 240, 30, 'q', nullptr, 0, u"Quit to the main menu", nullptr};
static MenuItem* sIgItems[] = {&sIgTitle, &sIgContinue, &sIgSave, &sIgLoad, &sIgOptions, &sIgQuit, nullptr};
MenuScreen IngameMenuScreen = {sIgItems, -1, {&gMenuScreenBack, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// Save screen.
static MenuItem sSvTitle  = {nullptr, nullptr,    0x40, 0x00, 0, 0, TitleDraw,  0, 0, 0, 120,  50, 400, 26, 0, nullptr, 0, u"Save game", nullptr};
static MenuItem sSvField  = {nullptr, nullptr,    0x40, 0x00, 0, 0x10, FieldDraw, 0, 0, 0, 130, 80, 300, 24, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sSvUp     = {nullptr, SaveUp,     0x00, 0x10, 0, 0, ButtonDraw, 0, 0, 0, 440, 110, 40, 22, 200, nullptr, 0, u"Up", nullptr};
static MenuItem sSvDown   = {nullptr, SaveDown,   0x00, 0x10, 0, 0, ButtonDraw, 0, 0, 0, 440, 326, 40, 22, 208, nullptr, 0, u"Dn", nullptr};
static MenuItem sSvR[SAVE_LIST_VISIBLE] = {ROW(Rs0, 0), ROW(Rs1, 1), ROW(Rs2, 2), ROW(Rs3, 3), ROW(Rs4, 4),
                                           ROW(Rs5, 5), ROW(Rs6, 6), ROW(Rs7, 7), ROW(Rs8, 8), ROW(Rs9, 9)};
static MenuItem sSvStatus = {nullptr, nullptr,    0x40, 0x00, 0, 0, StatusDraw, 0, 0, 0, 120, 356, 400, 22, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sSvOk     = {nullptr, SaveDo,     0x00, 0x20, 0, 0, ButtonDraw, 0, 0, 0, 150, 390, 150, 30, 0, nullptr, 0, u"Save", nullptr};
static MenuItem sSvCancel = {nullptr, nullptr,    0x20, 0x40, 0, 0, ButtonDraw, 0, 0, 0, 340, 390, 150, 30, 0, nullptr, 0, u"Cancel", nullptr};
MenuItem* sSaveRows[SAVE_LIST_VISIBLE] = {&sSvR[0], &sSvR[1], &sSvR[2], &sSvR[3], &sSvR[4], &sSvR[5], &sSvR[6], &sSvR[7], &sSvR[8], &sSvR[9]};
static MenuItem* sSvItems[] = {&sSvTitle, &sSvField, &sSvUp, &sSvDown, &sSvR[0], &sSvR[1], &sSvR[2], &sSvR[3], &sSvR[4],
                               &sSvR[5], &sSvR[6], &sSvR[7], &sSvR[8], &sSvR[9], &sSvStatus, &sSvOk, &sSvCancel, nullptr};
MenuScreen SaveMenuScreen = {sSvItems, -1, {&gMenuScreenBack, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// Load screen.
static MenuItem sLdTitle  = {nullptr, nullptr,    0x40, 0x00, 0, 0, TitleDraw,  0, 0, 0, 120,  60, 400, 26, 0, nullptr, 0, u"Load game", nullptr};
static MenuItem sLdUp     = {nullptr, LoadUp,     0x00, 0x10, 0, 0, ButtonDraw, 0, 0, 0, 440, 110, 40, 22, 200, nullptr, 0, u"Up", nullptr};
static MenuItem sLdDown   = {nullptr, LoadDown,   0x00, 0x10, 0, 0, ButtonDraw, 0, 0, 0, 440, 326, 40, 22, 208, nullptr, 0, u"Dn", nullptr};
static MenuItem sLdR[SAVE_LIST_VISIBLE] = {ROW(Rl0, 0), ROW(Rl1, 1), ROW(Rl2, 2), ROW(Rl3, 3), ROW(Rl4, 4),
                                           ROW(Rl5, 5), ROW(Rl6, 6), ROW(Rl7, 7), ROW(Rl8, 8), ROW(Rl9, 9)};
static MenuItem sLdStatus = {nullptr, nullptr,    0x40, 0x00, 0, 0, StatusDraw, 0, 0, 0, 120, 356, 400, 22, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sLdOk     = {nullptr, LoadDo,     0x00, 0x20, 0, 0, ButtonDraw, 0, 0, 0, 130, 390, 120, 30, 0, nullptr, 0, u"Load", nullptr};
static MenuItem sLdDelete = {nullptr, DeleteAsk,  0x00, 0x10, 0, 0, ButtonDraw, 0, 0, 0, 260, 390, 120, 30, 211, nullptr, 0, u"Delete", nullptr};
static MenuItem sLdCancel = {nullptr, nullptr,    0x20, 0x40, 0, 0, ButtonDraw, 0, 0, 0, 390, 390, 120, 30, 0, nullptr, 0, u"Cancel", nullptr};
MenuItem* sLoadRows[SAVE_LIST_VISIBLE] = {&sLdR[0], &sLdR[1], &sLdR[2], &sLdR[3], &sLdR[4], &sLdR[5], &sLdR[6], &sLdR[7], &sLdR[8], &sLdR[9]};
static MenuItem* sLdItems[] = {&sLdTitle, &sLdUp, &sLdDown, &sLdR[0], &sLdR[1], &sLdR[2], &sLdR[3], &sLdR[4],
                               &sLdR[5], &sLdR[6], &sLdR[7], &sLdR[8], &sLdR[9], &sLdStatus, &sLdOk, &sLdDelete, &sLdCancel, nullptr};
MenuScreen LoadMenuScreen = {sLdItems, -1, {&gMenuScreenBack, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

void MenuSaveScreensBind() {
    sIgSave.submenu = &SaveMenuScreen;
    sIgLoad.submenu = &LoadMenuScreen;
}

// A menu screen over the paused battle.
int MenuOpenOverGame(MenuScreen* screen) {
    if (gGameState != GS_GAME || !screen) return 0;
    gMenuFromGame = 1;
    gMenuDisplayMode = gDisplayMode;
    gMenuPopup = nullptr;
    screen->next = nullptr;
    gMenuHead = screen;
    gMenuCallback = nullptr;
    gMenuActivated = gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    gMenuDisplayFlags |= 0x01 | 0x02 | 0x10;
    gMenuStepState = gMenuSavedStepState = 1;
    gGameState = GS_MENU;
    return 1;
}

// The in-game menu (campaign and tutorial; a save needs a campaign).
int IngameMenuOpen() {
    if (gGameState != GS_GAME) return 0;
    MenuSaveScreensBind();
    static int32_t sOpened;
    PlatTrace("ingame_menu", ++sOpened);
    if (gGameType == GAME_CAMPAIGN) sIgSave.flagsA &= uint8_t(~0x40);
    else sIgSave.flagsA |= 0x40;
    return MenuOpenOverGame(&IngameMenuScreen);
}
