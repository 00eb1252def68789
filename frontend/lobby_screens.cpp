// The lobby's screens. The name, game-name and address screens are one list screen over the
// three name histories; the game list leads to creating a game (its name, then a map from the
// folders under "Maps\") or to joining one at a typed address; the setup screen runs the
// table of net/lobby.h every frame, shows the places, the chat and the map's progress, and
// ends in the start's countdown. Every failure ends in LobbyError with its text.
#include "frontend/lobby.h"
#include "frontend/menu_services.h"
#include "defs/texts.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/sound.h"
#include "engine/text.h"
#include "engine/textlayout.h"
#include "engine/tiles.h"
#include "frontend/menu_save.h"
#include "frontend/menu_startup.h"
#include "frontend/menu_widgets.h"
#include "net/net.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "platform/plat.h"
#include "platform/plat_files.h"
#include "view/frame.h"
#include "view/view.h"
#include "world/fog.h"
#include "world/session.h"
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <strings.h>

char        gLobbyMapFolder[128] = "Maps\\";
LobbyMapRow gLobbyMapRows[LOBBY_MAP_ROWS];
int32_t     gLobbyMapRowCount;
int32_t     gLobbyBrowseMode = -1;
char        gLobbyAddress[64];
int32_t     gLobbyErrorText;

enum { LIST_PLAYERS = 0, LIST_GAMES = 1, LIST_ADDRESSES = 2, LIST_MAPS = 3 };

static int32_t  sListMode;                 // what the list screen shows
static int32_t  sListSelected = -1;
static char16_t sTitle[80], sStatus[200], sDetails[600];
// The edit fields: the list screen's (player name 16 bytes, game name 32, address 64) and the
// chat's (31 characters).
static char     sNameText[64], sNameSaved[64];
static char     sChatField[LOBBY_CHAT_FIELD + 1], sChatSaved[LOBBY_CHAT_FIELD + 1];
static EditField sNameEdit = {sNameText, sNameSaved, 16, EDIT_LIST_FOCUS, 0, 0, 0, 0, 0};
static EditField sChatEdit = {sChatField, sChatSaved, LOBBY_CHAT_FIELD + 1, EDIT_NO_DEFAULT, 0, 0, 0, 0, 0};
static uint32_t sJoinStart;
static int32_t  sCountdownMs, sCountdownShown;
static uint32_t sLastTick;
static LobbyMapInfo sChosenMap;
static int32_t  sJoinWithMap;             // the join came from a browse row: the map is known
static int32_t  sChatLines;               // chat lines shown since the setup screen opened
static int32_t  sSameTraced = -1;         // the local copy's state last traced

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

static void TextAt(const char16_t* text, int slot, int x0, int y0, int x1, int y1, int flags) {
    if (!text || !gBackBuffer) return;
    MenuRect r = {x0, y0, x1, y1};
    MenuTextDraw(0, slot, text, &r, flags | TEXT_LITERAL_AMP);
}

static void Label(const char16_t* text, int slot, int flags) {
    int top = gMenuCursor.y + (gMenuCursor.h - gMenuFonts[0].height) / 2;
    TextAt(text, slot, gMenuCursor.x + 6, top, gMenuCursor.x + gMenuCursor.w - 6, gMenuCursor.y + gMenuCursor.h, flags);
}

// An 8-bit line with the lobby's colour codes (1, 2, 3) drawn in the menu's colour slots.
static void AnsiLine(const char* line, int x0, int y0, int x1) {
    char16_t w[LOBBY_LINE_CHARS];
    int x = x0, slot = 0;
    const char* p = line;
    while (*p && x < x1) {
        if (*p >= 1 && *p <= 3) { slot = *p - 1; p++; continue; }
        size_t n = 0;
        while (p[n] && !(p[n] >= 1 && p[n] <= 3) && n + 1 < LOBBY_LINE_CHARS) n++;
        for (size_t i = 0; i < n; i++) w[i] = AnsiCharToWide(uint8_t(p[i]));
        w[n] = 0;
        // Cut at the box's right edge rather than run past it.
        size_t shown = n;
        while (shown > 0 && x + MenuTextWidth(0, w) > x1) w[--shown] = 0;
        TextAt(w, slot, x, y0, x1, y0 + gMenuFonts[0].height + 2, 16);
        x += MenuTextWidth(0, w);
        p += n;
    }
}

// Button labels are game texts whose '&' marks the hot key (names and chat show it as typed).
static void ButtonDraw(MenuItem* it) {
    if (it->flagsA & 0x80 || !it->text || !gBackBuffer) return;
    bool hover = it == gMenuHoverItem && !(it->flagsA & 0x40);
    Plate(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, hover);
    int slot = it->flagsA & 0x40 ? 2 : it == gMenuPressed ? 2 : hover ? 1 : 0;
    int top = gMenuCursor.y + (gMenuCursor.h - gMenuFonts[0].height) / 2;
    MenuRect r = {gMenuCursor.x + 6, top, gMenuCursor.x + gMenuCursor.w - 6, gMenuCursor.y + gMenuCursor.h};
    MenuTextDraw(0, slot, it->text, &r, 0);
}

static void BackDraw(MenuItem*) {
    if (gBackBuffer) memset(gBackBuffer, 0, size_t(gBackBufferPitch) * size_t(gScreenHeight));
    int x0 = gScreenWidth / 2 - 300, y0 = 20;
    Plate(x0, y0, x0 + 600, y0 + 440, 0);
    Plate(x0, y0, x0 + 600, y0 + 440, 0);
}

static void TitleDraw(MenuItem*) { Label(sTitle, 1, 0); }
static void StatusDraw(MenuItem*) { if (sStatus[0]) Label(sStatus, 2, 16); }

static void Ansi16(const char* in, char16_t* out, size_t cap) { AnsiToWide(out, cap, in); }

// ---- The list screen: player names, game names, addresses and the maps ----

static LobbyNameList* ShownList() {
    return sListMode == LIST_PLAYERS ? &gLobbyNameLists[LOBBY_LIST_PLAYERS]
         : sListMode == LIST_GAMES   ? &gLobbyNameLists[LOBBY_LIST_GAMES]
                                     : &gLobbyNameLists[LOBBY_LIST_ADDRESSES];
}

static int RowCount() { return sListMode == LIST_MAPS ? gLobbyMapRowCount : ShownList()->count; }

static const char* RowText(int row) {
    if (sListMode == LIST_MAPS) return row < gLobbyMapRowCount ? gLobbyMapRows[row].name : nullptr;
    return NameListGet(ShownList(), row);
}

static int FieldCap() {
    return sListMode == LIST_PLAYERS ? 16 : sListMode == LIST_ADDRESSES ? 64 : 32;
}

extern MenuItem sLsField;
// A name from the list (or the one last used) is offered: the first character typed replaces it.
static void FieldSet(const char* text) {
    sNameEdit.capacity = FieldCap();
    char16_t w[64];
    AnsiToWide(w, 64, text ? text : "");
    EditFieldOffer(&sLsField, w);
}

// An 8-bit line with colour codes broken at spaces into rows of at most width pixels (the
// lobby's font); a row begins in the colour the one before it ended in. Returns the rows.
static int WrapAnsi(const char* line, int width, char (*rows)[LOBBY_LINE_CHARS], int maxRows) {
    int n = 0;
    char colour = 0;
    const char* p = line;
    while (*p && n < maxRows) {
        char* out = rows[n];
        int o = 0, w = 0, spaceOut = -1;
        if (colour) out[o++] = colour;
        int start = o;
        const char* q = p;
        const char* spaceIn = nullptr;
        char colourAtSpace = colour;
        while (*q && o + 1 < LOBBY_LINE_CHARS) {
            uint8_t c = uint8_t(*q);
            if (c >= 1 && c <= 3) { colour = char(c); out[o++] = char(c); q++; continue; }
            int cw = GlyphWidthOf(0, AnsiCharToWide(c));
            if (w + cw > width && o > start) break;
            if (c == ' ') { spaceOut = o; spaceIn = q; colourAtSpace = colour; }
            out[o++] = char(c);
            w += cw;
            q++;
        }
        // Cut inside a word: the row ends at its last space instead.
        if (*q && spaceIn && spaceOut > start) { o = spaceOut; q = spaceIn + 1; colour = colourAtSpace; }
        out[o] = 0;
        n++;
        p = q;
        while (*p == ' ') p++;
    }
    return n;
}

static void DetailsDraw(MenuItem*) {
    if (!sDetails[0]) return;
    char line[LOBBY_LINE_CHARS];
    WideToAnsi(line, sizeof line, sDetails);
    int y = gMenuCursor.y, fh = gMenuFonts[0].height + 2;
    static char rows[12][LOBBY_LINE_CHARS];
    for (char* p = line; *p && y < gMenuCursor.y + gMenuCursor.h;) {
        char* nl = strchr(p, '\n');
        if (nl) *nl = 0;
        // Long lines wrap inside the box rather than run past its edge.
        int n = WrapAnsi(p, gMenuCursor.w - 8, rows, 12);
        for (int k = 0; k < n && y < gMenuCursor.y + gMenuCursor.h; k++, y += fh)
            AnsiLine(rows[k], gMenuCursor.x + 6, y, gMenuCursor.x + gMenuCursor.w);
        if (!nl) break;
        p = nl + 1;
    }
}

static void StatusSet(int text) {
    const char16_t* t = GameText(text);
    size_t i = 0;
    for (; t && t[i] && i + 1 < 200; i++) sStatus[i] = t[i];
    sStatus[i] = 0;
}

static void TitleSet(int text) {
    const char16_t* t = GameText(text);
    size_t i = 0;
    for (; t && t[i] && i + 1 < 80; i++) sTitle[i] = t[i];
    sTitle[i] = 0;
}

static void MapDetailsShow(const LobbyMapInfo* map, int localSame) {
    char d[600];
    LobbyMapDetails(map, 0, localSame, d, sizeof d);
    AnsiToWide(sDetails, 600, d);
}

static void RowChosen(int row) {
    if (row < 0 || row >= RowCount()) return;
    sListSelected = row;
    if (sListMode != LIST_MAPS) {
        FieldSet(RowText(row));
        return;
    }
    const LobbyMapRow& r = gLobbyMapRows[row];
    sDetails[0] = 0;
    if (r.folder) {
        char d[200];
        snprintf(d, sizeof d, "\x01%s\n%s", r.name, WideToAnsiTemp(GameText(strcmp(r.name, "..") == 0 ? 709 : 708)));
        AnsiToWide(sDetails, 600, d);
        return;
    }
    // A map the host cannot offer says so in place of its details.
    char problem[300];
    if (LobbyMapProblem(gLobbyMapFolder, r.name, problem, sizeof problem)) {
        char d[320];
        snprintf(d, sizeof d, "\x03%s", problem);
        AnsiToWide(sDetails, 600, d);
        return;
    }
    memset(&sChosenMap, 0, sizeof sChosenMap);
    snprintf(sChosenMap.folder, sizeof sChosenMap.folder, "%s", gLobbyMapFolder);
    snprintf(sChosenMap.fileName, sizeof sChosenMap.fileName, "%s", r.name);
    if (LobbyMapLoadInfo(&sChosenMap, "") == 0) MapDetailsShow(&sChosenMap, 1);
}

// ---- The list box of the list screen and its scroll column ----

static ListBox   sLsList = {nullptr, nullptr, LOBBY_ROWS, nullptr, nullptr, 0, 0, -1, nullptr, nullptr, nullptr, 0};
static Slider    sLsBarValue = {0, 0, &sLsList.selected, 0};
extern MenuItem  sLsListItem, sLsUp, sLsBar, sLsDown;

// A row the player chose (click, arrow or bar): the field or the map's details follow it.
static void ListChanged(ListBox* l) { RowChosen(l->selected); }

// After a list box of the lobby is refilled the shared scroll bar is attached to it: its rows,
// enabled only with rows beyond the visible ones, and as tall as the list less the arrows.
void ListScrollAttach(MenuItem* listItem) {
    ListBox* l = listItem ? static_cast<ListBox*>(listItem->data) : nullptr;
    if (!l) return;
    l->upArrow = &sLsUp;
    l->downArrow = &sLsDown;
    l->bar = &sLsBar;
    sLsBarValue.value = &l->selected;
    sLsBarValue.min = 0;
    sLsBarValue.max = l->count > 1 ? l->count - 1 : 0;
    int fh = gMenuFonts[listItem->flagsA & 3].height;
    sLsBar.height = std::max(l->visibleRows * (fh > 0 ? fh : 1) - 32, 8);
    ListBindScroll(l);
    if (l->count <= l->visibleRows) sLsBar.flagsA |= 0x40;
}

// The shown list's rows into the list box (folders in brackets, maps without ".mpm").
static void ListFill() {
    ListClear(&sLsListItem);
    for (int row = 0; row < RowCount(); row++) {
        char shown[70];
        const char* t = RowText(row);
        if (sListMode == LIST_MAPS && gLobbyMapRows[row].folder) snprintf(shown, sizeof shown, "[%s]", t);
        else snprintf(shown, sizeof shown, "%s", t ? t : "");
        if (sListMode == LIST_MAPS && !gLobbyMapRows[row].folder) {
            size_t n = strlen(shown);
            if (n > 4) shown[n - 4] = 0;
        }
        char16_t w[80];
        Ansi16(shown, w, 80);
        ListAddItem(&sLsListItem, w, nullptr);
    }
    sLsList.changed = ListChanged;
    sLsList.selected = sListSelected;
    sLsList.firstVisible = 0;
    ListScrollAttach(&sLsListItem);
}

static int ListDelete() {
    if (sListMode == LIST_MAPS || sListSelected < 0) return 1;
    NameListRemove(ShownList(), sListSelected);
    if (sListSelected >= RowCount()) sListSelected = RowCount() - 1;
    if (sListSelected >= 0) RowChosen(sListSelected);
    else FieldSet("");
    ListFill();
    SetupSave();
    return 1;
}

static void ListShow(int mode) {
    sListMode = mode;
    sListSelected = -1;
    sDetails[0] = sStatus[0] = 0;
    FieldSet("");
    // The map choice has no field: OK and the arrows work the list alone.
    sLsField.flagsA = uint8_t(mode == LIST_MAPS ? 0xC0 : 0x00);
    sLsList.editField = mode == LIST_MAPS ? nullptr : &sLsField;
    if (mode == LIST_MAPS) {
        LobbyScanMaps();
        TitleSet(703);
        if (RowCount() > 0) RowChosen(0);          // the first row's details at once
        ListFill();
        return;
    }
    // The name screens ask for a name; the address screen has its own title.
    TitleSet(mode == LIST_ADDRESSES ? 701 : 645);
    if (RowCount() > 0) RowChosen(0);
    else if (mode == LIST_PLAYERS) FieldSet(gPlayerName);
    else if (mode == LIST_GAMES) FieldSet(gGameName);
    ListFill();
}

extern MenuScreen LobbyListScreen;
static int OpenSetup();
static int JoinWait();
static int GameListShow();
static int JoinListShow();

static int ListOk() {
    if (sListMode == LIST_MAPS) {
        if (sListSelected < 0 || sListSelected >= gLobbyMapRowCount) return 1;
        const LobbyMapRow& r = gLobbyMapRows[sListSelected];
        if (r.folder) {
            if (strcmp(r.name, "..") == 0) {
                size_t n = strlen(gLobbyMapFolder);
                if (n > 5) {
                    gLobbyMapFolder[n - 1] = 0;
                    char* up = strrchr(gLobbyMapFolder, '\\');
                    if (up) up[1] = 0;
                }
            } else if (strlen(gLobbyMapFolder) + strlen(r.name) + 2 < sizeof gLobbyMapFolder) {
                strcat(gLobbyMapFolder, r.name);
                strcat(gLobbyMapFolder, "\\");
            }
            ListShow(LIST_MAPS);
            return 1;
        }
        // A map of its own that is damaged: the host is told which and why, and chooses again.
        char problem[300];
        if (LobbyMapProblem(gLobbyMapFolder, r.name, problem, sizeof problem)) {
            char16_t w[300];
            AnsiToWide(w, 300, problem);
            MenuMessageBox(w);
            PlatTrace("lobby_map_bad", 1);
            return 1;
        }
        // Creating: the chosen map goes into the game's record and the session is hosted.
        memset(&sChosenMap, 0, sizeof sChosenMap);
        snprintf(sChosenMap.folder, sizeof sChosenMap.folder, "%s", gLobbyMapFolder);
        snprintf(sChosenMap.fileName, sizeof sChosenMap.fileName, "%s", r.name);
        if (LobbyMapLoadInfo(&sChosenMap, "") != 0) return LobbyError(783);
        NetTransportSetName(gPlayerName);
        if (NetTransportInit() < 0) return LobbyError(780);
        if (NetTransportHost(&sChosenMap) < 0) return LobbyError(786);
        LobbyBegin(&gLobby, &gNetSession, &sChosenMap, gPlayerName, PlatTicks(), gGameName);
        PlatTrace("lobby_host", 1);
        return OpenSetup();
    }
    if (!sNameText[0]) return 1;
    NameListAdd(ShownList(), sNameText);
    if (sListMode == LIST_PLAYERS) {
        snprintf(gPlayerName, sizeof gPlayerName, "%.15s", sNameText);
        SetupSave();
        return GameListShow();
    }
    if (sListMode == LIST_GAMES) {
        snprintf(gGameName, sizeof gGameName, "%.31s", sNameText);
        SetupSave();
        snprintf(gLobbyMapFolder, sizeof gLobbyMapFolder, "Maps\\");
        ListShow(LIST_MAPS);
        return 1;
    }
    // An address: the games there are listed first (the join list), and the join takes the row.
    snprintf(gLobbyAddress, sizeof gLobbyAddress, "%s", sNameText);
    SetupSave();
    if (NetTransportSetAddress(gLobbyAddress) < 0) {
        fprintf(stderr, "velmora: the address \"%s\" cannot be used\n", gLobbyAddress);
        return LobbyError(778);
    }
    return JoinListShow();
}

// The lobby's screens slide in and out as the menus' panels do (a drawn screen only).
static void Slide(int direction) {
    if (gBackBuffer && gMenuHead) MenuPanelSlidePair(direction);
}

static int ListBack() {
    if (sListMode == LIST_PLAYERS) {
        SetupSave();
        Slide(1);
        return QuitToMainMenu();
    }
    return GameListShow();
}

//                               submenu action      A     B     C  D     draw        images   x    y    w    h  key   data     mask text
// The screens' panel: its x offset moves the whole screen, so the lobby's screens slide as one.
static MenuItem sBack      = {nullptr, nullptr,    0x40, 0x00, 0x20, 0, BackDraw,   0, 0, 0,   0,   0,   0,   0,   0, nullptr, 0, nullptr, nullptr};
static MenuItem sLsTitle   = {nullptr, nullptr,    0x40, 0x00, 0, 0,    TitleDraw,  0, 0, 0,  40,  30, 560,  28,   0, nullptr, 0, nullptr, nullptr};
MenuItem sLsField          = {nullptr, EditFieldInput, 0x00, 0x00, 0, 0x18, EditFieldDraw, 0, 0, 0, 40, 72, 400, 0, 0, &sNameEdit, 0, nullptr, nullptr};
// The list, then its scroll column hanging on its right side (up arrow, bar, down arrow).
MenuItem sLsListItem       = {nullptr, MenuListClick,  0x50, 0x00, 0x00, 0x00, ListDraw,   0, 0, 0, 40, 104, 260, 0, 0, &sLsList, 0, nullptr, nullptr};
MenuItem sLsUp             = {nullptr, ListScrollUp,   0x40, 0x1A, 0x42, 0x00, WidgetDraw, MENU_SPRITE_UP, MENU_SPRITE_UP + 1, MENU_SPRITE_UP + 2, 6, 0, 16, 16, 200, nullptr, 0, nullptr, nullptr};
MenuItem sLsBar            = {nullptr, ScrollBarDrag,  0x40, 0x04, 0x82, 0x00, SliderDraw, 0, 0, 0, 0, 0, 16, 96, 0, &sLsBarValue, 0, nullptr, nullptr};
MenuItem sLsDown           = {nullptr, ListScrollDown, 0x40, 0x1A, 0x82, 0x00, WidgetDraw, MENU_SPRITE_DOWN, MENU_SPRITE_DOWN + 1, MENU_SPRITE_DOWN + 2, 0, 0, 16, 16, 208, nullptr, 0, nullptr, nullptr};
static MenuItem sLsDetails = {nullptr, nullptr,    0x40, 0x00, 0, 0,    DetailsDraw, 0, 0, 0, 356, 100, 244, 200,  0, nullptr, 0, nullptr, nullptr};
static MenuItem sLsStatus  = {nullptr, nullptr,    0x40, 0x00, 0, 0,    StatusDraw, 0, 0, 0,  40, 320, 560,  24,   0, nullptr, 0, nullptr, nullptr};
static MenuItem sLsDelete  = {nullptr, ListDelete, 0x00, 0x10, 0, 0,    ButtonDraw, 0, 0, 0,  40, 400, 160,  30, 211, nullptr, 0, u"Delete", nullptr};
static MenuItem sLsOk      = {nullptr, ListOk,     0x00, 0x20, 0, 0,    ButtonDraw, 0, 0, 0, 240, 400, 160,  30,   0, nullptr, 0, nullptr, nullptr};
static MenuItem sLsCancel  = {nullptr, ListBack,   0x00, 0x40, 0, 0,    ButtonDraw, 0, 0, 0, 440, 400, 160,  30,   0, nullptr, 0, nullptr, nullptr};
static MenuItem* sLsItems[] = {&sLsTitle, &sLsField, &sLsListItem, &sLsUp, &sLsBar, &sLsDown, &sLsDetails, &sLsStatus,
                               &sLsDelete, &sLsOk, &sLsCancel, nullptr};
MenuScreen LobbyListScreen = {sLsItems, -1, {&sBack, nullptr, nullptr}, nullptr, 0, 0, 0, 0};
MenuScreen LobbyNameScreen = {sLsItems, -1, {&sBack, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

static void ScreenShow(MenuScreen* screen) {
    sBack.x = 0;
    MenuScreenCentre(screen);
    screen->next = nullptr;
    gMenuHead = screen;
    gMenuPopup = nullptr;
    gMenuActivated = gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    gMenuDisplayFlags |= 0x01 | 0x02 | 0x10;
}

// ---- The game list ----
// Rows found by the LAN browse: each remembers its session id, so a later search that lists
// the sessions in another order still joins the one chosen.

struct BrowseRow {
    int32_t sessionId;
    char    text[80];
    uint8_t closed;
    LobbyMapInfo map;
};
static BrowseRow sBrowseRows[LOBBY_BROWSE_ROWS];
static int32_t   sBrowseCount, sBrowseSelected = -1;
static void      BrowseFill();
static int32_t   sBrowseStep;

extern MenuItem sGlJoin;

static void BrowseDetails() {
    sDetails[0] = 0;
    if (sBrowseSelected < 0 || sBrowseSelected >= sBrowseCount) return;
    const BrowseRow& r = sBrowseRows[sBrowseSelected];
    LobbyMapInfo local = r.map;
    int same = LobbyMapLoadInfo(&local, "") == 0 && local.check == r.map.check;
    char d[600];
    LobbyMapDetails(&r.map, r.closed, same, d, sizeof d);
    AnsiToWide(sDetails, 600, d);
    if (r.closed) sGlJoin.flagsA |= 0x40;
    else sGlJoin.flagsA &= uint8_t(~0x40);
}

// One search: at most 2000 ms, until a session of this program's map record answered.
// In the join list (browse mode 0) the search asks the typed address alone and ends at the
// first game listed; a failed search there ends the lobby (781).
static void BrowseRun() {
    sBrowseCount = 0;
    bool atAddress = gLobbyBrowseMode == 0;
    if (NetTransportPrepare(1) < 0 || NetTransportSelect(0) < 0 ||
        NetTransportSetAddress(atAddress ? gLobbyAddress : nullptr) < 0) {
        if (atAddress) { LobbyError(781); return; }
        StatusSet(781);
        return;
    }
    uint32_t start = PlatTicks();
    for (;;) {
        int n = NetTransportEnumSessions();
        if (n < 0) {
            if (atAddress) { LobbyError(781); return; }
            break;
        }
        if (atAddress && n > 0) break;
        bool found = false;
        for (uint32_t i = 0; i < gNetSessionList.count; i++) {
            LobbyMapInfo m;
            memcpy(&m, gNetSessionList.entries[i].mapInfo, sizeof m);
            if (m.version <= LOBBY_MAP_VERSION) found = true;
        }
        if (found || PlatTicks() - start > 2000) break;
        PlatSleep(20);
    }
    for (uint32_t i = 0; i < gNetSessionList.count && sBrowseCount < LOBBY_BROWSE_ROWS; i++) {
        const NetSessionInfo& e = gNetSessionList.entries[i];
        BrowseRow& r = sBrowseRows[sBrowseCount];
        memcpy(&r.map, e.mapInfo, sizeof r.map);
        // Every text from a remote host is terminated before it is shown.
        r.map.folder[sizeof r.map.folder - 1] = r.map.fileName[sizeof r.map.fileName - 1] = 0;
        r.map.tileSet[sizeof r.map.tileSet - 1] = r.map.description[sizeof r.map.description - 1] = 0;
        if (r.map.version > LOBBY_MAP_VERSION || LobbyMapRecordCheck(&r.map)) continue;
        char name[NET_SESSION_GAME_NAME + 1], cut[64];
        memcpy(name, e.gameName, NET_SESSION_GAME_NAME);
        name[NET_SESSION_GAME_NAME] = 0;
        TextEllipsis(name, cut, 30);
        int players = e.players, computers = e.computers;
        if (e.state == 255) snprintf(r.text, sizeof r.text, "\x03%s\t%d+%d/%d", cut, players, computers, e.maxPlayers);
        else snprintf(r.text, sizeof r.text, "%s\t%d+%d/%d", cut, players - computers, computers, e.maxPlayers);
        r.sessionId = e.sessionId;
        r.closed = e.state != 0;
        sBrowseCount++;
    }
    NetTransportRelease();
    if (sBrowseCount == 0) {
        sBrowseSelected = -1;
        sGlJoin.flagsA |= 0x40;
        sDetails[0] = 0;
    } else {
        if (sBrowseSelected < 0) sBrowseSelected = 0;
        if (sBrowseSelected >= sBrowseCount) sBrowseSelected = sBrowseCount - 1;
        BrowseDetails();
    }
    BrowseFill();
    StatusSet(atAddress ? 702 : 700);
    PlatTrace(atAddress ? "lobby_joinlist" : "lobby_browse", sBrowseCount);
}

// The frame hook: the first call only shows that a search runs, so the screen is drawn first.
static int BrowseFrame() {
    if (sBrowseStep++ == 0) {
        StatusSet(600);
        sGlJoin.flagsA |= 0x40;
        sDetails[0] = 0;
        return 0;
    }
    BrowseRun();
    return 1;
}

// The rows into the game list's list box: a closed game's row begins in colour 3.
static ListBox  sGlList = {nullptr, nullptr, LOBBY_ROWS, nullptr, nullptr, 0, 0, -1, nullptr, nullptr, nullptr, 0};
extern MenuItem sGlListItem;

static void BrowseChanged(ListBox* l) {
    sBrowseSelected = l->selected;
    BrowseDetails();
}

static void BrowseFill() {
    ListClear(&sGlListItem);
    for (int i = 0; i < sBrowseCount; i++) {
        char16_t w[80];
        AnsiToWide(w, 80, sBrowseRows[i].text);
        ListAddItem(&sGlListItem, w, nullptr);
    }
    sGlList.changed = BrowseChanged;
    sGlList.selected = sBrowseSelected;
    sGlList.firstVisible = 0;
    ListScrollAttach(&sGlListItem);
}

static int GameRefresh() {
    sBrowseStep = 0;
    gMenuScreenHook = BrowseFrame;
    return 1;
}

// Joins the chosen row's session: found again by its id in a fresh search.
static int GameJoin() {
    if (sBrowseSelected < 0 || sBrowseSelected >= sBrowseCount) return LobbyError(784);
    int32_t id = sBrowseRows[sBrowseSelected].sessionId;
    if (NetTransportPrepare(1) < 0 || NetTransportSelect(0) < 0) return LobbyError(779);
    NetTransportSetAddress(gLobbyBrowseMode == 0 ? gLobbyAddress : nullptr);
    uint32_t start = PlatTicks();
    int index = -1;
    while (index < 0 && PlatTicks() - start <= 2000) {
        if (NetTransportEnumSessions() < 0) break;
        for (uint32_t i = 0; i < gNetSessionList.count; i++)
            if (gNetSessionList.entries[i].sessionId == id) index = int(i);
        if (index < 0) PlatSleep(20);
    }
    if (index < 0) return LobbyError(784);
    const NetSessionInfo& e = gNetSessionList.entries[index];
    if (e.state != 0) return LobbyError(785);
    memcpy(&sChosenMap, e.mapInfo, sizeof sChosenMap);
    if (LobbyMapRecordCheck(&sChosenMap)) return LobbyError(783);
    NetTransportSetName(gPlayerName);
    if (NetTransportJoin(index) < 0) return LobbyError(784);
    sJoinStart = PlatTicks();
    sJoinWithMap = 1;
    StatusSet(600);
    gMenuScreenHook = JoinWait;
    return 1;
}

static int GameCreate() {
    ListShow(LIST_GAMES);
    ScreenShow(&LobbyListScreen);
    return 1;
}
static int GameAddress() {
    ListShow(LIST_ADDRESSES);
    ScreenShow(&LobbyListScreen);
    return 1;
}
static int GameBack() {
    // The join list goes back to the game list, the game list to the main menu.
    if (gLobbyBrowseMode == 0) return GameListShow();
    NetTransportShutdown();
    return QuitToMainMenu();
}

static MenuItem sGlTitle   = {nullptr, nullptr,     0x40, 0x00, 0, 0, TitleDraw,  0, 0, 0,  40,  30, 560,  28,   0, nullptr, 0, nullptr, nullptr};
MenuItem sGlListItem        = {nullptr, MenuListClick, 0x50, 0x00, 0x00, 0x00, ListDraw, 0, 0, 0, 40, 72, 290, 0, 0, &sGlList, 0, nullptr, nullptr};
static MenuItem sGlDetails = {nullptr, nullptr,     0x40, 0x00, 0, 0, DetailsDraw, 0, 0, 0, 356, 70, 244, 200,  0, nullptr, 0, nullptr, nullptr};
static MenuItem sGlStatus  = {nullptr, nullptr,     0x40, 0x00, 0, 0, StatusDraw, 0, 0, 0,  40, 320, 560,  24,   0, nullptr, 0, nullptr, nullptr};
static MenuItem sGlRefresh = {nullptr, GameRefresh, 0x00, 0x00, 0, 0, ButtonDraw, 0, 0, 0,  40, 360, 130,  30, 'r', nullptr, 0, u"Refresh", nullptr};
MenuItem sGlJoin           = {nullptr, GameJoin,    0x40, 0x00, 0, 0, ButtonDraw, 0, 0, 0, 180, 360, 130,  30, 'j', nullptr, 0, u"Join", nullptr};
static MenuItem sGlCreate  = {nullptr, GameCreate,  0x00, 0x00, 0, 0, ButtonDraw, 0, 0, 0, 320, 360, 130,  30, 'c', nullptr, 0, u"Create", nullptr};
static MenuItem sGlAddress = {nullptr, GameAddress, 0x00, 0x00, 0, 0, ButtonDraw, 0, 0, 0, 460, 360, 140,  30, 'a', nullptr, 0, u"Address", nullptr};
static MenuItem sGlBack    = {nullptr, GameBack,    0x00, 0x40, 0, 0, ButtonDraw, 0, 0, 0, 460, 400, 140,  30, 'b', nullptr, 0, nullptr, nullptr};
// The list's scroll column is the list screen's, attached to whichever list was filled last.
static MenuItem* sGlItems[] = {&sGlTitle, &sGlListItem, &sLsUp, &sLsBar, &sLsDown, &sGlDetails, &sGlStatus, &sGlRefresh, &sGlJoin, &sGlCreate,
                               &sGlAddress, &sGlBack, nullptr};
MenuScreen LobbyGameListScreen = {sGlItems, -1, {&sBack, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// The game list (browse mode -1: the LAN) or the join list (0: the games at the typed address).
static int GamesShow(int mode) {
    NetTransportShutdown();
    gLobbyBrowseMode = mode;
    TitleSet(601);
    if (mode == 0) AnsiToWide(sTitle, 80, gLobbyAddress);   // the join list: the address asked
    sGlBack.text = GameText(610);
    sGlRefresh.text = GameText(632);
    sGlJoin.text = GameText(633);
    sGlCreate.text = GameText(634);
    sGlAddress.text = GameText(635);
    sBrowseSelected = -1;
    sBrowseCount = 0;
    sDetails[0] = 0;
    BrowseFill();
    ScreenShow(&LobbyGameListScreen);
    Slide(0);
    sBrowseStep = 0;
    gMenuScreenHook = BrowseFrame;
    PlatTrace("lobby_games", 1);
    return 1;
}
static int GameListShow() { return GamesShow(-1); }
static int JoinListShow() { return GamesShow(0); }

// ---- The error box ----

static char16_t sErrorText[300];
static int ErrorOk() {
    PopupClose();
    return GameListShow();
}
static MessageBoxRecord sErrorBox = {sErrorText, {nullptr, nullptr}, {ErrorOk, nullptr}};

int LobbyError(int text) {
    gLobbyErrorText = text;
    LobbyFail(&gLobby, text);
    NetTransportShutdown();
    gMenuScreenHook = gMenuBackgroundHook = nullptr;
    const char16_t* t = GameText(text);
    size_t i = 0;
    for (; t && t[i] && i + 1 < 300; i++) sErrorText[i] = t[i];
    sErrorText[i] = 0;
    // A framed one-button box over the screen; its button returns to the game list.
    sErrorBox.labels[0] = GameText(608);
    sErrorBox.hotKeys[0] = 0;
    MessageBoxShow(&sErrorBox);
    PlatTrace("lobby_error", text);
    return 1;
}

// ---- Joining at an address ----

static int JoinWait() {
    int r = NetSessionPoll(&gNetSession, 0);
    if (r < 0 || int32_t(PlatTicks() - sJoinStart) > LOBBY_JOIN_WAIT) {
        LobbyError(784);
        return 1;
    }
    if (!NetSessionJoined(&gNetSession)) return 0;
    LobbyBegin(&gLobby, &gNetSession, sJoinWithMap ? &sChosenMap : nullptr, gPlayerName, PlatTicks());
    PlatTrace("lobby_joined", gNetSession.localId);
    OpenSetup();
    // A row's map record came with the browse: the local copy is checked at once.
    if (sJoinWithMap && LobbyStoreReceivedMap(&gLobby) < 0) return LobbyError(783);
    return 0;                       // OpenSetup installed the setup screen's hook
}

// ---- The setup screen ----

// A place's row: the name (the local place in the highlight colour) and, at its right end,
// the map transfer's progress; the type, race and colour selectors show their values.
static void PlaceDraw(MenuItem* it) {
    int place = int(reinterpret_cast<intptr_t>(it->data));
    if (place >= LobbyPlaces(&gLobby) || !gLobby.tableReceived) return;
    const LobbySlot& p = LobbySlots(&gLobby)[place];
    bool hover = it == gMenuHoverItem && it->action;
    Plate(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, hover);
    char name[40] = "";
    if (p.type == LOBBY_HUMAN) snprintf(name, sizeof name, "%.31s", p.name);
    else if (p.type == LOBBY_COMPUTER) WideToAnsi(name, sizeof name, GameText(612));
    char16_t w[48];
    AnsiToWide(w, 48, name);
    Label(w, place == gLobby.localPlace ? 1 : 0, 16);
    const LobbyTransfer& t = gLobby.transfers[gLobby.isHost ? place : 0];
    if (t.id != 0 && t.progress >= 0 && (gLobby.isHost || place == gLobby.localPlace)) {
        char progress[16];
        snprintf(progress, sizeof progress, "%d%%", t.progress);
        AnsiToWide(w, 48, progress);
        int right = gMenuCursor.x + gMenuCursor.w - 6;
        int top = gMenuCursor.y + (gMenuCursor.h - gMenuFonts[0].height) / 2;
        TextAt(w, 1, right - MenuTextWidth(0, w), top, right, gMenuCursor.y + gMenuCursor.h, 16);
    }
}

enum { SEL_TYPE = 0, SEL_RACE = 1, SEL_COLOUR = 2 };

// A selector: its value on a plate when it may be pressed, plain when it only shows.
static void SelectorDraw(MenuItem* it) {
    if (it->flagsA & 0x80 || !gLobby.tableReceived) return;
    int code = int(reinterpret_cast<intptr_t>(it->data)), place = code / 4, kind = code % 4;
    if (place >= LobbyPlaces(&gLobby)) return;
    const LobbySlot& p = LobbySlots(&gLobby)[place];
    bool enabled = !(it->flagsA & 0x40), hover = enabled && it == gMenuHoverItem;
    if (enabled) Plate(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, hover);
    int slot = enabled && it == gMenuPressed ? 2 : hover ? 1 : 0;
    if (kind == SEL_COLOUR) {
        // The colour's swatch sprite of the menu data, centred in the selector.
        int n = 20 + (p.colour & 7);
        int sw = MenuSpriteWidth(n), sh = MenuSpriteHeight(n);
        if (sw > 0 && sh > 0 && gBackBuffer)
            SpriteDrawFullScreen(gMenuSpriteBase + n, gMenuCursor.x + (gMenuCursor.w - sw) / 2,
                                 gMenuCursor.y + (gMenuCursor.h - sh) / 2);
        return;
    }
    // The type says who plays the place (a person or the computer); the race column says which race.
    static const char16_t* const kTypes[4] = {u"Open", u"Player", u"Computer", u"Closed"};
    const char16_t* text = kind == SEL_TYPE ? (p.type == LOBBY_COMPUTER ? GameText(612) : kTypes[p.type & 3])
                                            : p.race == 2 ? u"Alien" : u"Human";
    Label(text, slot, 16);
}

// The chat list box: every line wrapped to the box's width, scrolled to the end. Refilled when
// the lines change (the newest is compared too: the oldest go once the queue is full).
static ListBox  sChatList = {nullptr, nullptr, LOBBY_CHAT_ROWS, nullptr, nullptr, 0, 0, -1, nullptr, nullptr, nullptr, 0};
extern MenuItem sSuChat, sSuField;
static int32_t  sChatFilled = -1;
static char     sChatLast[LOBBY_LINE_CHARS];

static void ChatFill() {
    const char* last = gLobby.lineCount > 0 ? gLobby.lines[gLobby.lineCount - 1].text : "";
    if (sChatFilled == gLobby.lineCount && strcmp(sChatLast, last) == 0) return;
    sChatFilled = gLobby.lineCount;
    snprintf(sChatLast, sizeof sChatLast, "%s", last);
    ListClear(&sSuChat);
    static char rows[16][LOBBY_LINE_CHARS];
    for (int i = 0; i < gLobby.lineCount; i++) {
        int n = WrapAnsi(gLobby.lines[i].text, sSuChat.width - 4, rows, 16);
        for (int k = 0; k < n; k++) {
            char16_t w[LOBBY_LINE_CHARS];
            AnsiToWide(w, LOBBY_LINE_CHARS, rows[k]);
            ListAddItem(&sSuChat, w, nullptr);
        }
    }
    sChatList.selected = -1;
    sChatList.firstVisible = sChatList.count > sChatList.visibleRows ? sChatList.count - sChatList.visibleRows : 0;
    sSuChat.flagsA |= 0x40;                 // shown only: no row to choose
}

static void CountdownDraw(MenuItem*) {
    if (gLobby.phase != LOBBY_PHASE_GAME || sCountdownMs <= 0) return;
    char16_t w[16];
    char t[16];
    snprintf(t, sizeof t, "%d", (sCountdownMs + 999) / 1000);
    AnsiToWide(w, 16, t);
    Label(w, 1, 0);
}

static int PlacePress(int place, int which) {
    if (place >= LobbyPlaces(&gLobby)) return 1;
    if (which == 0) LobbyTypePress(&gLobby, place);
    else if (which == 1) LobbyRacePress(&gLobby, place);
    else LobbyColourPress(&gLobby, place);
    return 1;
}
static int T0() { return PlacePress(0, 0); } static int T1() { return PlacePress(1, 0); }
static int T2() { return PlacePress(2, 0); } static int T3() { return PlacePress(3, 0); }
static int T4() { return PlacePress(4, 0); } static int T5() { return PlacePress(5, 0); }
static int T6() { return PlacePress(6, 0); } static int T7() { return PlacePress(7, 0); }
static int R0() { return PlacePress(0, 1); } static int R1() { return PlacePress(1, 1); }
static int R2() { return PlacePress(2, 1); } static int R3() { return PlacePress(3, 1); }
static int R4() { return PlacePress(4, 1); } static int R5() { return PlacePress(5, 1); }
static int R6() { return PlacePress(6, 1); } static int R7() { return PlacePress(7, 1); }
static int C0() { return PlacePress(0, 2); } static int C1() { return PlacePress(1, 2); }
static int C2() { return PlacePress(2, 2); } static int C3() { return PlacePress(3, 2); }
static int C4() { return PlacePress(4, 2); } static int C5() { return PlacePress(5, 2); }
static int C6() { return PlacePress(6, 2); } static int C7() { return PlacePress(7, 2); }

// Chat lines (the name in colour 2) counted one by one, so a run can wait on each.
static void ChatLinesTrace(int before) {
    for (int i = std::max(before, 0); i < gLobby.lineCount; i++)
        if (gLobby.lines[i].text[0] == 2) PlatTrace("lobby_chat", ++sChatLines);
}

static int ChatSend() {
    if (sChatField[0]) {
        int lines = gLobby.lineCount;
        LobbyChatSend(&gLobby, sChatField);
        ChatLinesTrace(lines);
        PlatTrace("lobby_chat_sent", gLobby.lineCount);
    }
    EditFieldSetAnsi(&sSuField, "");
    return 1;
}

static int StartPress() {
    PlatTrace("lobby_start", gLobby.startEnabled);
    LobbyStartPress(&gLobby);
    return 1;
}

// The start key's press waiting in the key queue, taken out with the keys before it handed to
// the field first. 1 when it was there.
static int StartKeyTake() {
    InputRing& r = gKeyEventRing;
    int at = -1;
    for (int i = r.tail; i != r.head; i = (i + 1) % INPUT_RING)
        if ((r.ev[i].w[0] & 0x7F) == LOBBY_START_SCAN && (r.ev[i].w[1] & KEV_DOWN) && !(r.ev[i].w[1] & KEV_EXTENDED)) { at = i; break; }
    if (at < 0) return 0;
    int head = r.head;
    r.head = at;                             // the field sees only the keys typed before it
    EditFieldInput();
    r.head = head;
    InputEvent e;
    KeyEventPop(&e);
    return 1;
}

// The chat field's action: the edit of the menu widgets, the line sent on Enter. The host's
// start key reaches the lobby while the field has the focus (the field would drop it): the
// edit ends with its text kept and the start runs.
static int ChatFieldInput() {
    if (gLobby.isHost) {
        bool first = gEditFieldKeyPending && gMenuEvent == 1 && gMenuKeyScan == LOBBY_START_SCAN;
        if (first || StartKeyTake()) {
            gEditFieldKeyPending = 0;
            gMenuDisplayFlags |= 0x01;
            StartPress();
            return 1;
        }
    }
    int r = EditFieldInput();
    if (r && gMenuEvent == 1 && gMenuKeyScan == 28) ChatSend();
    return r;
}

static int SetupLeave() {
    LobbyLeave(&gLobby);
    NetTransportShutdown();
    Slide(1);
    return gLobbyBrowseMode == 0 && !gLobby.isHost ? JoinListShow() : GameListShow();
}

// Enters the game: the countdown is over.
static int EnterGame() {
    gMenuScreenHook = nullptr;
    gMenuStepState = 1;
    MenuReturn();
    ScreenInvalidateAll();
    gGameState = GS_GAME;
    RefreshClocks();
    int sides = 0;
    for (const SideSetup& r : gSessionSides) sides += r.race != 0;
    PlatTrace("lobby_sides", sides);
    PlatTrace("lobby_side", gLocalSide);
    PlatTrace("lobby_game", 1);
    return 1;
}

static void SetupRefresh();

static int SetupFrame() {
    uint32_t now = PlatTicks();
    if (gLobby.phase == LOBBY_PHASE_TABLE) {
        int lines = gLobby.lineCount;
        LobbyFrame(&gLobby, now);
        if (gLobby.lineCount != lines) PlatTrace("lobby_lines", gLobby.lineCount);
        ChatLinesTrace(lines);
        if (gLobby.mapLocalSame != sSameTraced) PlatTrace("lobby_same", sSameTraced = gLobby.mapLocalSame);
        if (gLobby.mapRefreshed) {
            gLobby.mapRefreshed = 0;
            PlatTrace("lobby_map", 1);
        }
    }
    if (gLobby.phase == LOBBY_PHASE_FAILED) {
        LobbyError(gLobby.error ? gLobby.error : 782);
        return 1;
    }
    if (gLobby.phase == LOBBY_PHASE_STARTING || gLobby.phase == LOBBY_PHASE_COUNTDOWN) {
        int r = LobbyStartStep(&gLobby, now);
        if (r < 0) { LobbyError(gLobby.error ? gLobby.error : 781); return 1; }
        if (r == 0) return 0;
        // Everybody shares the chat and nobody the sight until the player screen says so.
        gChatRecipientMask = 255;
        gVisionShareMask = 0;
        int wait = NetGameStart(&gLobbyGame);
        if (wait < 0) { LobbyError(784); return 1; }
        sCountdownMs = gLobbyPlayerCount <= 1 ? 0 : wait;
        sCountdownShown = -1;
        sLastTick = now;
        PlatTrace("lobby_countdown", sCountdownMs);
        return 0;
    }
    if (gLobby.phase == LOBBY_PHASE_GAME) {
        sCountdownMs -= int32_t(now - sLastTick);
        sLastTick = now;
        if (sCountdownMs > 0) {
            int s = (sCountdownMs + 999) / 1000;
            if (s != sCountdownShown) {
                sCountdownShown = s;
                MenuSoundPlayIndex(MENU_SND_COUNT);     // the menu data's tick
            }
            return 0;
        }
        EnterGame();
        return 1;
    }
    SetupRefresh();
    ChatFill();
    return 0;
}

// Removing a player: the host double-clicks the name of a human place other than its own,
// while no map transfer runs, and confirms.
static int32_t sKickPlace = -1;
static int KickYes();
static MessageBoxRecord sKickBox = {nullptr, {nullptr, nullptr}, {KickYes, PopupClose}};
static int KickYes() {
    PopupClose();
    if (sKickPlace > 0) LobbyKickPlayer(&gLobby, sKickPlace);
    PlatTrace("lobby_kick", sKickPlace);
    sKickPlace = -1;
    return 1;
}
static int PlaceClick(int place) {
    if (gMenuEvent != 8 || !gLobby.isHost || place <= 0 || place >= LobbyPlaces(&gLobby)) return 1;
    if (LobbySlots(&gLobby)[place].type != LOBBY_HUMAN || gLobby.openTransfers > 0) return 1;
    sKickPlace = place;
    sKickBox.text = GameText(673);
    sKickBox.labels[0] = GameText(613);
    sKickBox.labels[1] = GameText(615);
    MessageBoxShow(&sKickBox);
    return 1;
}
static int P1() { return PlaceClick(1); } static int P2() { return PlaceClick(2); }
static int P3() { return PlaceClick(3); } static int P4() { return PlaceClick(4); }
static int P5() { return PlaceClick(5); } static int P6() { return PlaceClick(6); }
static int P7() { return PlaceClick(7); }

// The table's column headings over the places.
static void HeadingsDraw(MenuItem*) {
    static const struct { int x; const char16_t* text; } kHeads[] = {
        {40, u"Player"}, {240, u"Type"}, {384, u"Race"}, {498, u"Colour"}};
    for (const auto& h : kHeads)
        TextAt(h.text, 1, gMenuCursor.x + h.x - 40 + 6, gMenuCursor.y, gMenuCursor.x + h.x - 40 + 140,
               gMenuCursor.y + gMenuCursor.h, 16);
}

#define PROW(i) {nullptr, nullptr, 0x40, 0x00, 0, 0, PlaceDraw, 0, 0, 0, 40, 80 + 27 * (i), 196, 25, 0, reinterpret_cast<void*>(intptr_t(i)), 0, nullptr, nullptr}
#define PROWK(i) {nullptr, P##i, 0x00, 0x00, 0, 0, PlaceDraw, 0, 0, 0, 40, 80 + 27 * (i), 196, 25, 0, reinterpret_cast<void*>(intptr_t(i)), 0, nullptr, nullptr}
#define SEL(fn, x, w, i, kind) {nullptr, fn, 0x00, 0x00, 0, 0, SelectorDraw, 0, 0, 0, x, 80 + 27 * (i), w, 25, 0, reinterpret_cast<void*>(intptr_t((i) * 4 + (kind))), 0, nullptr, nullptr}
#define TSEL(i) SEL(T##i, 240, 140, i, SEL_TYPE)
#define RSEL(i) SEL(R##i, 384, 110, i, SEL_RACE)
#define CSEL(i) SEL(C##i, 498, 60, i, SEL_COLOUR)
static MenuItem sSuTitle   = {nullptr, nullptr,    0x40, 0x00, 0, 0,    TitleDraw,  0, 0, 0,  40,  30, 560,  28,   0, nullptr, 0, nullptr, nullptr};
static MenuItem sSuPlaces[LOBBY_PLACES] = {PROW(0), PROWK(1), PROWK(2), PROWK(3), PROWK(4), PROWK(5), PROWK(6), PROWK(7)};
static MenuItem sSuType[LOBBY_PLACES] = {TSEL(0), TSEL(1), TSEL(2), TSEL(3), TSEL(4), TSEL(5), TSEL(6), TSEL(7)};
static MenuItem sSuRace[LOBBY_PLACES] = {RSEL(0), RSEL(1), RSEL(2), RSEL(3), RSEL(4), RSEL(5), RSEL(6), RSEL(7)};
static MenuItem sSuColour[LOBBY_PLACES] = {CSEL(0), CSEL(1), CSEL(2), CSEL(3), CSEL(4), CSEL(5), CSEL(6), CSEL(7)};
static MenuItem sSuHeads   = {nullptr, nullptr,    0x40, 0x00, 0, 0,    HeadingsDraw, 0, 0, 0, 40,  60, 560,  18,   0, nullptr, 0, nullptr, nullptr};
MenuItem sSuChat           = {nullptr, nullptr,    0x50, 0x00, 0, 0,    ListDraw,   0, 0, 0,  40, 304, 350,   0,   0, &sChatList, 0, nullptr, nullptr};
MenuItem sSuField          = {nullptr, ChatFieldInput, 0x00, 0x00, 0, 0x18, EditFieldDraw, 0, 0, 0, 40, 390, 350, 0, 0, &sChatEdit, 0, nullptr, nullptr};
static MenuItem sSuDetails = {nullptr, nullptr,    0x40, 0x00, 0, 0,    DetailsDraw, 0, 0, 0, 396, 300, 204, 108,  0, nullptr, 0, nullptr, nullptr};
static MenuItem sSuCount   = {nullptr, nullptr,    0x40, 0x00, 0, 0,    CountdownDraw, 0, 0, 0, 240, 412, 160, 30,  0, nullptr, 0, nullptr, nullptr};
static MenuItem sSuStart   = {nullptr, StartPress, 0x40, 0x10, 0, 0,    ButtonDraw, 0, 0, 0,  40, 416, 160,  30,  60, nullptr, 0, nullptr, nullptr};
static MenuItem sSuLeave   = {nullptr, SetupLeave, 0x00, 0x40, 0, 0,    ButtonDraw, 0, 0, 0, 440, 416, 160,  30,   0, nullptr, 0, nullptr, nullptr};
static MenuItem* sSuItems[] = {&sSuTitle, &sSuStart,
    &sSuPlaces[0], &sSuPlaces[1], &sSuPlaces[2], &sSuPlaces[3], &sSuPlaces[4], &sSuPlaces[5], &sSuPlaces[6], &sSuPlaces[7],
    &sSuType[0], &sSuType[1], &sSuType[2], &sSuType[3], &sSuType[4], &sSuType[5], &sSuType[6], &sSuType[7],
    &sSuRace[0], &sSuRace[1], &sSuRace[2], &sSuRace[3], &sSuRace[4], &sSuRace[5], &sSuRace[6], &sSuRace[7],
    &sSuColour[0], &sSuColour[1], &sSuColour[2], &sSuColour[3], &sSuColour[4], &sSuColour[5], &sSuColour[6], &sSuColour[7],
    &sSuHeads, &sSuChat, &sSuField, &sSuDetails, &sSuCount, &sSuLeave, nullptr};
MenuScreen LobbySetupScreen = {sSuItems, -1, {&sBack, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// The selectors each player may use: the type on the host for places other than its own,
// race and colour on the local place (race also on the host's computer places).
static void SetupRefresh() {
    int places = LobbyPlaces(&gLobby);
    for (int i = 0; i < LOBBY_PLACES; i++) {
        const LobbySlot& p = LobbySlots(&gLobby)[i];
        bool used = i < places && gLobby.tableReceived;
        bool own = i == gLobby.localPlace;
        bool typeOk = used && gLobby.isHost && i > 0 && p.type != LOBBY_HUMAN;
        bool raceOk = used && (own || (gLobby.isHost && p.type == LOBBY_COMPUTER));
        bool colourOk = used && own;
        sSuType[i].flagsA = uint8_t(typeOk ? 0 : used ? 0x40 : 0xC0);
        sSuRace[i].flagsA = uint8_t(raceOk ? 0 : (p.type == LOBBY_HUMAN || p.type == LOBBY_COMPUTER) && used ? 0x40 : 0xC0);
        sSuColour[i].flagsA = uint8_t(colourOk ? 0 : (p.type == LOBBY_HUMAN || p.type == LOBBY_COMPUTER) && used ? 0x40 : 0xC0);
    }
    // The map's details, in the colour that tells whether the local copy is the host's.
    if (gLobby.mapKnown) MapDetailsShow(&gLobby.map, gLobby.isHost || gLobby.mapLocalSame);
    else sDetails[0] = 0;
    if (gLobby.isHost) sSuStart.flagsA = uint8_t(gLobby.startEnabled ? 0x00 : 0x40);
    else sSuStart.flagsA = 0xC0;
}

static int OpenSetup() {
    sChatLines = 0;
    sSameTraced = -1;
    EditFieldSetAnsi(&sSuField, "");
    sChatFilled = -1;
    ChatFill();
    TitleSet(703);
    if (gLobby.gameName[0]) AnsiToWide(sTitle, 80, gLobby.gameName);
    sSuStart.text = GameText(644);
    sSuLeave.text = GameText(611);
    SetupRefresh();
    ScreenShow(&LobbySetupScreen);
    Slide(0);
    gMenuScreenHook = SetupFrame;
    PlatTrace("lobby_setup", gLobby.isHost ? 1 : 2);
    return 1;
}

// ---- Entry ----

int LobbyOpen() {
    gLobbyErrorText = 0;
    // The join, leave and removal lines take the notices the menus prepared at their start.
    for (int k = 0; k < LOBBY_NOTICES && k < 4; k++)
        gLobbyNotices[k] = gLobbyNoticeLength[k] > 0 ? gLobbyNoticeText[k] : nullptr;
    sLsOk.text = GameText(609);
    sLsCancel.text = GameText(611);
    ListShow(LIST_PLAYERS);
    ScreenShow(&LobbyListScreen);
    // The machine's addresses, for the other players to type.
    char addresses[256];
    LocalAddresses(addresses, sizeof addresses);
    char d[300];
    // Headed, so they are not taken for the list of names.
    snprintf(d, sizeof d, "\x02This computer's addresses:\n\x01%s", addresses);
    AnsiToWide(sDetails, 600, d);
    PlatTrace("lobby_open", 1);
    return 1;
}
