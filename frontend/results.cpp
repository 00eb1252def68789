// The results screen: the statistics of the battle counting up from zero, then the continue
// button the battle end pop-up chose.
#include "frontend/results.h"
#include "frontend/popup.h"
#include "defs/planets.h"
#include "defs/texts.h"
#include "engine/base.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/music.h"
#include "engine/pixel.h"
#include "engine/sound.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "frontend/menu_save.h"
#include "frontend/menu_services.h"
#include "frontend/menu_widgets.h"
#include "net/net.h"
#include "net/net_transport.h"
#include "platform/plat.h"
#include "view/frame.h"
#include "view/net_dialogs.h"
#include "view/view.h"
#include "world/session.h"
#include "world/setup.h"
#include <algorithm>
#include <cmath>
#include <cstring>

ResultsTable gResults;
char16_t     gResultsRowText[RESULTS_ROWS][RESULTS_ROW_CHARS];
MenuStepFn   gResultsContinue = ResultsToMainMenu;
MenuStepFn   gResultsSkip = ResultsSkip;

// ---- The table ----

static void AddPlanet(int p, int gameType) {
    int row = 0;
    for (int s = 0; s < RESULTS_ROWS; s++) {
        const PlayerRecord& pr = gPlayers[s];
        if (!(pr.flags & 1)) continue;
        if (row >= RESULTS_ROWS) break;
        int32_t* v = gResults.value[row];
        v[RES_BUILDINGS_MADE]  += pr.buildingsMade[p];
        v[RES_ENEMY_BUILDINGS] += pr.enemyBuildingsKilled[p];
        v[RES_BUILDINGS_LOST]  += pr.buildingsLost[p];
        v[RES_UNITS_MADE]      += pr.unitsMade[p];
        v[RES_ENEMY_UNITS]     += pr.enemyUnitsKilled[p];
        v[RES_UNITS_LOST]      += pr.unitsLost[p];
        for (int c = 0; c < RESULTS_COLUMNS; c++) gResults.steps = std::max(gResults.steps, v[c]);
        if (gResults.side[row] < 0) gResults.side[row] = s;
        // In a campaign every side but the local one adds into the second row.
        if (gameType != GAME_CAMPAIGN || s == 0) row++;
        if (row > gResults.rows) gResults.rows = row;
    }
}

void ResultsTableBuild(int gameType) {
    memset(&gResults, 0, sizeof gResults);
    for (int32_t& s : gResults.side) s = -1;
    gResults.localRow = -1;
    int sys = gCurrentSystem >= 0 && gCurrentSystem < MAX_STAR_SYSTEMS ? gCurrentSystem : 0;
    bool current = false;
    for (int i = 0; i < 32; i++) {
        int p = gStarSystems[sys].planets[i];
        if (p < 1 || p > 31) continue;
        if (p == gCurrentPlanet) current = true;
        if (p == gCurrentPlanet || (gResultsWholeSystem && gPlanetState[p] != 0)) AddPlanet(p, gameType);
    }
    // A planet outside the system's list (a prepared battle) still shows its own counters.
    if (!current && gCurrentPlanet >= 1 && gCurrentPlanet <= 31) AddPlanet(gCurrentPlanet, gameType);
    gResults.steps = std::min(gResults.steps, int32_t(RESULTS_STEPS_MAX));
    if (gameType == GAME_CAMPAIGN) gResults.rows = 2;
    for (int r = 0; r < gResults.rows; r++) {
        // The start unit counts as made; it was given, not made.
        if (gResults.value[r][RES_BUILDINGS_MADE] > 0) gResults.value[r][RES_UNITS_MADE]--;
        if (gResults.side[r] == gLocalSide || (gameType == GAME_CAMPAIGN && r == 0)) gResults.localRow = r;
    }
    gResults.counter = 0;
}

void ResultsAnimationReset() {
    gResults.counter = 0;
    gResults.steps = 0;
}

// The buttons the count enables and disables (defined with the screen below).
static void ButtonsAtEnd();

static void RowNameTo(int r, char16_t* out, int cap) {
    if (gGameType == GAME_CAMPAIGN) {
        U16Copy(out, size_t(cap), GameText(r == 0 ? 683 : 684));
        return;
    }
    int s = gResults.side[r];
    char name[13] = {};
    if (s >= 0 && s < 8) memcpy(name, gPlayers[s].name, 12);
    U16Format(out, size_t(cap), u"%S", name);
}

int ResultsTableStep() {
    int old = gResults.counter++;
    int ended = old >= gResults.steps;
    double f = gResults.steps > 0 ? std::min(1.0, double(gResults.counter) / gResults.steps) : 1.0;
    for (int r = 0; r < gResults.rows; r++) {
        char16_t name[16];
        RowNameTo(r, name, 16);
        int32_t v[RESULTS_COLUMNS];
        for (int c = 0; c < RESULTS_COLUMNS; c++) v[c] = int32_t(std::trunc(gResults.value[r][c] * f + 0.5));
        U16Format(gResultsRowText[r], RESULTS_ROW_CHARS, u"%s\t%d\t%d\t%d\t%d\t%d\t%d", name, v[0], v[1], v[2], v[3], v[4], v[5]);
    }
    if (!ended) MenuSoundPlayIndex(MENU_SOUND_HOVER);
    if (ended) {
        static int32_t sDone;
        ButtonsAtEnd();
        PlatTrace("results_done", ++sDone);
        PlatTrace("results_end_step", gResults.counter);
    }
    return ended;
}

int ResultsSkip() {
    if (gResults.counter < gResults.steps - 2) gResults.counter = gResults.steps - 2;
    PlatTrace("results_skip", gResults.counter);
    return 1;
}

// ---- Drawing ----

enum { TABLE_X = 40, TABLE_Y = 205, TABLE_W = 560, ROW_H = 26 };
// The table's panel: the screen's decoration, a screen wide; it slides in when the screen opens
// and out when it is left, and the table moves with it.
//                             submenu  action   A     B     C     D     draw               images   x  y  w    h  key data     mask text
static MenuItem sResPanel   = {nullptr, nullptr, 0x40, 0x00, 0x20, 0x00, WidgetDrawNothing, 0, 0, 0, 0, 0, 640, 0, 0, nullptr, 0, nullptr, nullptr};
static const int32_t kResultTabs[] = {150, 62, 62, 62, 62, 62, 62, 0};

// The columns' words over the table in the small font: each heading starts on the same top
// line straight over its figures and wraps inside its own column, so none reaches the next.
enum { HEAD_LINES = 3 };
static void HeaderDraw() {
    const int tx = TABLE_X + sResPanel.x;
    static const int32_t kHeads[RESULTS_COLUMNS] = {47, 50, 49, 51, 54, 53};
    const int font = 5, lh = gMenuFonts[font].height > 0 ? gMenuFonts[font].height : 9;
    int y0 = TABLE_Y - 4 - HEAD_LINES * lh - 8;
    PopupPlate(tx, y0, tx + TABLE_W, TABLE_Y - 4, 0);
    PopupBorder(tx, y0, tx + TABLE_W, TABLE_Y - 4, 0);
    int x = tx + 24;
    for (int c = 0; c < RESULTS_COLUMNS; c++) {
        x += kResultTabs[c];
        const char16_t* t = GameText(kHeads[c]);
        int width = c + 1 < RESULTS_COLUMNS ? kResultTabs[c + 1] - 6 : tx + TABLE_W - 4 - x;
        int line = 0, y = y0 + 4;
        char16_t buf[64];
        int n = 0, w = 0;
        auto flush = [&]() {
            buf[n] = 0;
            MenuRect r = {x, y + line * lh, x + width + 4, y + (line + 1) * lh};
            if (n) MenuTextDraw(font, 1, buf, &r, 16);
            line++;
            n = w = 0;
        };
        for (const char16_t* p = t; *p && line < HEAD_LINES; ) {
            const char16_t* e = p;
            while (*e && *e != u' ') e++;
            int ww = 0;
            for (const char16_t* q = p; q < e; q++) ww += GlyphWidthOf(font, *q);
            int gap = n ? GlyphWidthOf(font, u' ') : 0;
            if (n && w + gap + ww > width) flush();
            if (line >= HEAD_LINES) break;
            if (n && n < 62) { buf[n++] = u' '; w += gap; }
            for (const char16_t* q = p; q < e && n < 62; q++) buf[n++] = *q;
            w += ww;
            p = *e ? e + 1 : e;
        }
        if (n && line < HEAD_LINES) flush();
    }
}

// A button that is off keeps its word, dimmed, so the frame never stands empty.
static void ButtonDraw(MenuItem* it) {
    if (!(it->flagsA & 0x40)) {
        PopupButtonDraw(it);
        return;
    }
    uint8_t keep = it->flagsA;
    it->flagsA = uint8_t(keep & ~0x40);
    MenuItem* hover = gMenuHoverItem;
    if (hover == it) gMenuHoverItem = nullptr;
    PopupButtonDraw(it);
    gMenuHoverItem = hover;
    it->flagsA = keep;
    const int x0 = gMenuCursor.x, y0 = gMenuCursor.y;
    PopupPlate(x0 + 1, y0 + 1, x0 + gMenuCursor.w - 1, y0 + gMenuCursor.h - 1, 0);
}

static void TableDraw(MenuItem*) {
    HeaderDraw();
    const int tx = TABLE_X + sResPanel.x;
    const int32_t* keep = gTabStops;
    gTabStops = kResultTabs;
    for (int r = 0; r < gResults.rows && r < RESULTS_ROWS; r++) {
        int y = TABLE_Y + r * ROW_H;
        bool local = r == gResults.localRow;
        PopupPlate(tx, y, tx + TABLE_W, y + ROW_H - 2, local);
        if (local) PopupBorder(tx, y, tx + TABLE_W, y + ROW_H - 2, 1);
        // Outside the campaign each row shows its side's colour.
        if (gGameType != GAME_CAMPAIGN && gBackBuffer) {
            int s = gResults.side[r];
            uint16_t c = s >= 0 && s < 8 ? gSideColours[s] : 0;
            for (int yy = y + 5; yy < y + ROW_H - 7 && yy < gScreenHeight; yy++)
                for (int xx = std::max(tx + 4, 0); xx < tx + 18 && xx < gScreenWidth; xx++)
                    gBackBuffer[size_t(yy) * (gBackBufferPitch / 2) + xx] = c;
        }
        MenuRect rect = {tx + 24, y + (ROW_H - gMenuFonts[0].height) / 2, tx + TABLE_W, y + ROW_H};
        MenuTextDraw(0, local ? 1 : 0, gResultsRowText[r], &rect, 16);
    }
    gTabStops = keep;
}

static void CaptionDraw(MenuItem* it) {
    it->text = gBattleEndMessage.text;
    PopupTextDraw(it);
}

static void Table(MenuItem* it) { TableDraw(it); }
static int ContinueRun() { return gResultsContinue ? gResultsContinue() : ResultsToMainMenu(); }
static int SkipRun() { return gResultsSkip ? gResultsSkip() : 1; }
static int Animate() { return ResultsTableStep(); }

//                              submenu  action       A     B     C  D  draw             images   x    y    w    h   key  data     mask text
static MenuItem sResCaption  = {nullptr, nullptr,     0x40, 0x00, 0, 0, CaptionDraw,     0, 0, 0,   0, 370, 640,  30, 0,   nullptr, 0, nullptr, nullptr};
static MenuItem sResTable    = {nullptr, nullptr,     0x40, 0x00, 0, 0, Table,           0, 0, 0,   0,   0,   1,   1, 0,   nullptr, 0, nullptr, nullptr};
static MenuItem sResContinue = {nullptr, ContinueRun, 0x40, 0x20, 0, 0, ButtonDraw,      0, 0, 0, 400, 420, 180,  32, 0,   nullptr, 0, nullptr, nullptr};
static MenuItem sResSkip     = {nullptr, SkipRun,     0x00, 0x40, 0, 0, ButtonDraw,      0, 0, 0,  60, 420, 180,  32, 0,   nullptr, 0, nullptr, nullptr};
static MenuItem* sResItems[] = {&sResCaption, &sResTable, &sResContinue, &sResSkip, nullptr};
MenuScreen ResultsScreen = {sResItems, 3, {&sResPanel, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// The panel slides alone: the screen keeps the whole display, whatever the centring made of it.
static void PanelSlide(int direction) {
    sResPanel.width = gScreenWidth;
    MenuPanelSlideH(direction);
    ResultsScreen.x = ResultsScreen.y = 0;
    ResultsScreen.width = gScreenWidth;
    ResultsScreen.height = gScreenHeight;
    PlatTrace(direction ? "results_panel_out" : "results_panel_in", sResPanel.x);
}

static void ButtonsAtEnd() {
    sResContinue.flagsA &= uint8_t(~0x40);
    sResSkip.flagsA |= 0x40;
}

// ---- Opening and leaving ----

int ResultsOpen() {
    if (gBattleEndType == 6) gBattleEndMessage.text = GameText(726);
    if (gBattleEndType == 8) gBattleEndMessage.text = GameText(805);
    return ResultsScreenOpen();
}

int ResultsScreenOpen() {
    static int32_t sOpened;
    SndStopVoices();
    ResultsScreen.next = nullptr;
    gMenuHead = &ResultsScreen;
    gMenuPopup = nullptr;
    gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    sResContinue.flagsA |= 0x40;
    sResSkip.flagsA &= uint8_t(~0x40);
    sResContinue.text = GameText(609);
    sResContinue.hotKey = MenuHotkeyOf(sResContinue.text);
    sResSkip.text = GameText(642);
    sResSkip.hotKey = MenuHotkeyOf(sResSkip.text);
    if (gDisplayMode != 0) {
        SetDisplayMode(0);
        PanelCommand(10);
    }
    gResults.rows = 0;   // the panel comes in empty
    PanelSlide(0);
    ResultsTableBuild(gGameType);
    gMenuStepState = gMenuSavedStepState = 1;
    // The count runs beside the screen's input, so skip answers while it runs.
    gMenuBackgroundHook = Animate;
    ResultsTableStep();
    PlatTrace("results", ++sOpened);
    PlatTrace("results_steps", gResults.steps);
    return 1;
}

int ResultsLeave() {
    // A network game is left (ended for all when its connection failed) and let go.
    if (gGameType != GAME_CAMPAIGN) {
        if (gNetFailureShown) {
            NetTransportClose();
        } else {
            NetTellLeaving(0);
            NetTransportLeave();
        }
        NetTransportRelease();
    }
    gMenuBackgroundHook = nullptr;
    if (gMenuHead == &ResultsScreen) PanelSlide(1);
    sResPanel.x = 0;
    gMenuHead = &MainMenuScreen;
    MainMenuScreen.next = nullptr;
    return 1;
}

int ResultsContinue() {
    PlatTrace("results_continue", 1);
    ResultsLeave();
    return MenuReturn();
}

int ResultsNextBattle() {
    static int32_t sBattles;
    PlatTrace("results_continue", 2);
    ResultsLeave();
    ScreenClearBoth();
    MenuReturn();
    ScreenClearBoth();
    int race = gLocalRace == 2 ? 2 : 1;
    if (StartCampaignBattle(race, 1) != 0) {
        UserText(u"The battle cannot start: %S", gSessionError);
        return QuitToMainMenu();
    }
    PlatTrace("next_battle", ++sBattles);
    PlatTrace("system", gCurrentSystem);
    PlatTrace("planet", gCurrentPlanet);
    gMenuFromGame = 0;
    ScreenInvalidateAll();
    gGameState = GS_GAME;
    if (gSetup.musicOn) MusicPlay();
    RefreshClocks();
    return 1;
}

int ResultsToMainMenu() {
    PlatTrace("results_continue", 3);
    ResultsLeave();
    // From the results' picture to the main menu's.
    FadeSet(ResultsScreen.background, MainMenuScreen.background, nullptr, nullptr);
    static int32_t sFades;
    ScreenFadeRun();
    PlatTrace("results_fade", ++sFades);
    gMenuStepState = 1;
    return QuitToMainMenu();
}
