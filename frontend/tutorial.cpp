// The tutorial: its script reader, its start on the tutorial map, the step logic that waits
// for the reactions, the text box at the bottom right, the welcome panel and the end screen.
#include "frontend/tutorial.h"
#include "frontend/frontend.h"
#include "frontend/popup.h"
#include "frontend/menu_widgets.h"
#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/texts.h"
#include "defs/units.h"
#include "engine/base.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/pixel.h"
#include "engine/res.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "objects/create.h"
#include "objects/economy.h"
#include "objects/tables.h"
#include "platform/plat.h"
#include "view/frame.h"
#include "view/panel.h"
#include "view/view.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/rules.h"
#include "world/session.h"
#include "world/setup.h"
#include <algorithm>
#include <cstring>
#include <ctime>

static int32_t sAttackStarted, sPendingSelection, sEndShown, sKeptMode;

int TutorialLoadScript() {
    sPendingSelection = 0;
    uint32_t size = 0;
    void* block = ResLoad("info\\TUTORIAL.TXT", &size);
    if (!block) {
        TutorialParse(nullptr, 0);
        return -1;
    }
    int steps = TutorialParseFile(static_cast<const uint8_t*>(block), size);
    MemFree(block);
    // The texts' escapes (line breaks, colour codes) as the menus' other texts have them.
    TxtUnescape(gTutorialWelcome);
    for (TutorialStep& st : gTutorialSteps) {
        TxtUnescape(st.title);
        TxtUnescape(st.text);
    }
    return steps >= 0 ? 0 : -1;
}

// ---- The panel's limits ----

int32_t gTutRightButtonLimit;

void TutorialLimitsClear() {
    gPanelTutorialClass = 0;
    memset(gPanelTutorialModes, 0, sizeof gPanelTutorialModes);
    gPanelPlaceTypeTutorial = 0;
    gTutRightButtonLimit = 0;
}

void TutorialApplyLimits(const TutorialStep& st) {
    gPanelTutorialClass = 0;
    gTutRightButtonLimit = 0;
    for (const TutorialEntry& e : st.limits) {
        if (!e.kind) break;
        int v = e.objects[0];
        switch (e.kind) {
        case 3:   // bld_limit: the one building class the build list takes (NONE: no class)
            gPanelTutorialClass = v;
            if (v >= 0) PanelCommand(9);
            break;
        case 4: {   // card_limit: one more panel card kept, while the list has room
            int n = 0;
            while (n < 4 && gPanelTutorialModes[n]) n++;
            if (n < 3 && v > 0) gPanelTutorialModes[n] = v;   // the list keeps its closing 0
            break;
        }
        case 5:   // rmb_limit
            gTutRightButtonLimit = v;
            PanelCommand(9);
            break;
        default:   // sel_limit and back_sel are kept in the step and change nothing
            break;
        }
    }
    PlatTrace("tutorial_build_limit", gPanelTutorialClass);
}

// ---- The step logic ----
static MenuColourSlot sKeptColours[MENU_COLOUR_SLOTS];

static int UnitClass(const Unit& u) { return u.type > 0 && u.type < MAX_UNIT_TYPES ? gUnitTypes[u.type].typeClass : -1; }
static int BuildingClass(const Building& b) { return b.type > 0 && b.type < MAX_BUILDING_TYPES ? gBuildingTypes[b.type].typeClass : -1; }

static bool Met(int kind, int v) {
    switch (kind) {
    case 2: {   // select
        int s = gSelectedBuilding;
        if (s > 0 && s < SIDE_SLOTS && BuildingClass(gBuildings[gLocalSide & 7][s]) == v) { sPendingSelection = s; return true; }
        return false;
    }
    case 7: case 8:   // produced, isout
        for (int s = 1; s < SIDE_SLOTS; s++) {
            const Unit& u = gUnits[0][s];
            if (UnitClass(u) == v && u.state != (kind == 7 ? 255 : 31)) return true;
        }
        return false;
    case 9:   // killed
        for (int s = 1; s < SIDE_SLOTS; s++)
            if (UnitClass(gUnits[1][s]) == v && gUnits[1][s].state == 4) return true;
        return false;
    case 10: case 11:   // exist, build (a building under construction counts for build)
        if (kind == 11) gPanelPlaceTypeTutorial = 0;
        for (int s = 1; s < SIDE_SLOTS; s++) {
            const Building& b = gBuildings[0][s];
            if (BuildingClass(b) != v || b.activity == 133 || b.activity <= (kind == 10 ? 100 : 99)) continue;
            if (v == 21 && !BuildingTypeTrainsSquad(b.type)) continue;
            // A new building of the lesson is put up by one worker; the others go back.
            if (kind == 11 && b.activity == 100 && b.workers > 1) BuildingReleaseWorkers(gLocalSide, s, b.workers - 1);
            sPendingSelection = 0;
            return true;
        }
        return false;
    case 12: {   // placing: the type armed on the panel is of that class; it stays armed
        int t = gOptionSlots[12];
        if (t <= 0 || t >= MAX_BUILDING_TYPES || gBuildingTypes[t].typeClass != v) return false;
        gPanelPlaceTypeTutorial = t;
        return true;
    }
    case 13:   // destroyed
        for (int s = 1; s < SIDE_SLOTS; s++)
            if (BuildingClass(gBuildings[1][s]) == v && gBuildings[1][s].activity == 4) return true;
        return false;
    default:
        return true;
    }
}

// The building the lesson wants selected stays selected, with its page on the panel, as a
// click on it gives; one that is gone or going is forgotten.
void TutorialSelectionKeep() {
    int s = sPendingSelection;
    if (!s || gSelectedBuilding == s) return;
    const Building& b = gBuildings[gLocalSide & 7][s];
    if (b.type > 0 && b.activity != 4) ClickObject(s, 0x40);
    else sPendingSelection = 0;
}

int TutorialPendingCount() {
    if (gTutorialStep < 1 || gTutorialStep > gTutorialStepCount) return 0;
    int pending = 0;
    for (const TutorialEntry& e : gTutorialSteps[gTutorialStep - 1].reactions) {
        if (!e.kind) break;
        for (int k = 0; k < TUT_OBJECTS && e.objects[k]; k++)
            if (!Met(e.kind, e.objects[k])) pending++;
    }
    return pending;
}

static void TutorialAiAttack() {
    gAiEnabled = 1;
    int planet = gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS ? gCurrentPlanet : 31;
    int x = (gPlayers[0].startX[planet] - 4 + gMapWidth) % (gMapWidth > 0 ? gMapWidth : 1);
    int y = (gPlayers[0].startY[planet] + 20) % (gMapHeight > 0 ? gMapHeight : 1);
    int unit = SpawnUnitNear(x, y, 2, 1, CREATE_LIMIT_SETUP);
    AllianceSet(0, 1, 2);
    AllianceSet(1, 0, 2);
    AllianceSet(0, 0, 1);
    AllianceSet(1, 1, 1);
    if (unit > 0) {
        int s = unit;
        int st = gUnits[1][s].state;
        if (st != 4 && st != 10 && st != 15 && st != 26 && st != 28 && !UnitCmdAttackBuilding(1, s, 0, 1, 4)) {
            const Building& b = gBuildings[0][1];
            UnitCmdGoto(1, s, b.cellX, b.cellY);
        }
    }
    sAttackStarted = 1;
    PlatTrace("tutorial_attack", unit);
}

// ---- Screens ----

static const char16_t* sBoxText = u"";

// Tutorial colours 0..3 into the menu's colour slots; slot 3 is the box text's own.
static void ColoursApply() {
    for (int i = 0; i < 4 && i < MENU_COLOUR_SLOTS; i++) {
        gMenuColourSlots[i].r = gTutorialColours[i][0];
        gMenuColourSlots[i].g = gTutorialColours[i][1];
        gMenuColourSlots[i].b = gTutorialColours[i][2];
        MenuFontSetColour(0, i);
    }
}
static void ColoursRestore() {
    memcpy(gMenuColourSlots, sKeptColours, sizeof sKeptColours);
    for (int i = 0; i < MENU_COLOUR_SLOTS; i++) MenuFontSetColour(0, i);
}

enum { BOX_W = 300, BOX_H = 110, MENU_SPRITE_TUTORIAL_BOX = 66 };

// The step's text at the bottom right, left of the side panel, on the tutorial box (menu
// sprite 66, else a framed plate): a shadow, then the text, centred in the box's height.
static void TextBoxDraw() {
    int bw = MenuSpriteWidth(MENU_SPRITE_TUTORIAL_BOX), bh = MenuSpriteHeight(MENU_SPRITE_TUTORIAL_BOX);
    bool sprite = bw > 0 && bh > 0;
    if (!sprite) {
        bw = BOX_W;
        bh = BOX_H;
    }
    int x0 = gScreenWidth - 164 - bw, y0 = gScreenHeight - 36 - bh;
    if (sprite) {
        SpriteDrawFullScreen(gMenuSpriteBase + MENU_SPRITE_TUTORIAL_BOX, x0, y0);
    } else {
        PopupPlate(x0, y0, x0 + bw, y0 + bh, 0);
        PopupPlate(x0, y0, x0 + bw, y0 + bh, 0);
        PopupBorder(x0, y0, x0 + bw, y0 + bh, 1);
    }
    MenuRect r = {x0 + 10, y0, x0 + bw - 6, y0 + bh - 4};
    int th = MenuTextMeasure(5, sBoxText, &r, 24);
    r.top = y0 + std::max(4, (bh - th) / 2 - 2);
    MenuColourSlot keep = gMenuColourSlots[3];
    gMenuColourSlots[3].pixel = PixFromRgb(gTutorialColours[4][0], gTutorialColours[4][1], gTutorialColours[4][2]);
    gMenuColourOverride = 3;
    MenuRect sh = {r.left + 2, r.top + 2, r.right + 2, r.bottom + 2};
    MenuTextDraw(2 < MENU_FONTS ? 5 : 0, 3, sBoxText, &sh, 24);
    gMenuColourOverride = 0;
    gMenuColourSlots[3] = keep;
    MenuTextDraw(2 < MENU_FONTS ? 5 : 0, 0, sBoxText, &r, 24);
}

static int MessageOk();
static int EndContinue();
// The welcome sits on the menus' panel (menu sprite 41, 80 to the left), the end on their box
// (menu sprite 40, centred); drawn plates stand in without the sprites.
struct MessageBox { int x, y, w, h; bool sprite; };
static MessageBox MessagePlace() {
    int n = sEndShown ? MENU_SPRITE_BOX : MENU_SPRITE_PANEL;
    int w = MenuSpriteWidth(n), h = MenuSpriteHeight(n);
    if (w > 0 && h > 0) return {(gScreenWidth - w) / 2 - (sEndShown ? 0 : 80), (gScreenHeight - h) / 2, w, h, true};
    return {gScreenWidth / 2 - 220 - 80, gScreenHeight / 2 - 110, 440, 220, false};
}

static void MessageDraw(MenuItem*) {
    MessageBox m = MessagePlace();
    int x0 = m.x, y0 = m.y;
    if (m.sprite) {
        SpriteDrawFullScreen(gMenuSpriteBase + (sEndShown ? MENU_SPRITE_BOX : MENU_SPRITE_PANEL), x0, y0);
    } else {
        PopupPlate(x0, y0, x0 + m.w, y0 + m.h, 0);
        PopupPlate(x0, y0, x0 + m.w, y0 + m.h, 0);
        PopupBorder(x0, y0, x0 + m.w, y0 + m.h, 1);
    }
    MenuRect t = {x0, y0 + 8, x0 + m.w, y0 + 34};
    MenuTextDraw(0, 1, GameText(690), &t, 0);
    MenuRect r = {x0 + 16, y0 + 46, x0 + m.w - 16, y0 + m.h - 50};
    MenuTextDraw(5, 0, sEndShown ? GameText(689) : gTutorialWelcome, &r, 24);
}

static MenuItem sMsgPanel = {nullptr, nullptr, 0x40, 0x00, 0, 0, MessageDraw, 0, 0, 0, 0, 0, 1, 1, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sMsgOk    = {nullptr, MessageOk, 0x00, 0x60, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, 140, 30, 0, nullptr, 0, nullptr, nullptr};
static MenuItem* sMsgItems[] = {&sMsgPanel, &sMsgOk, nullptr};
static MenuScreen sMessageScreen = {sMsgItems, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};
static MenuItem sEndOk    = {nullptr, EndContinue, 0x00, 0x60, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, 140, 30, 0, nullptr, 0, nullptr, nullptr};
static MenuItem* sEndItems[] = {&sMsgPanel, &sEndOk, nullptr};
static MenuScreen sEndScreen = {sEndItems, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

static void ButtonPlace(MenuItem* b, int text) {
    MessageBox m = MessagePlace();
    b->x = m.x + (m.w - 140) / 2;
    b->y = m.y + m.h - 44;
    b->text = GameText(text);
    b->hotKey = MenuHotkeyOf(b->text);
}

static int Idle() {
    GameRedrawFull();
    return 0;
}

static void ShowStepText() {
    int i = gTutorialStep - 1;
    sBoxText = i >= 0 && i < gTutorialStepCount ? gTutorialSteps[i].text : u"";
}

static void StepStarted() {
    ShowStepText();
    PlatTrace("tutorial_step", gTutorialStep);
    const TutorialStep& st = gTutorialSteps[gTutorialStep - 1];
    for (const TutorialEntry& c : st.commands)
        if (c.kind == 14) TutorialAiAttack();
    TutorialApplyLimits(st);
}

static void EndShow() {
    sEndShown = 1;
    ButtonPlace(&sEndOk, 609);
    sEndScreen.next = nullptr;
    gMenuHead = &sEndScreen;
    gMenuDisplayFlags |= 0x01 | 0x02;
    gMenuStepState = gMenuSavedStepState = 1;
    PlatTrace("tutorial_end", 1);
}

// The script's last step is the closing word: it is shown with the end screen and never waits
// for reactions of its own.
int TutorialAdvance() {
    if (sEndShown || !gTutorialStep || TutorialPendingCount() != 0) return 0;
    gTutorialStep++;
    if (gTutorialStep >= gTutorialStepCount) {
        ShowStepText();
        EndShow();
        return 2;
    }
    StepStarted();
    return 1;
}

int TutorialFrame() {
    if (!gTutorialStep) return 1;
    // The in-game menu is over the tutorial: it draws the game itself, in the menus' colours.
    if (gMenuBackgroundHook) {
        ColoursRestore();
        return 0;
    }
    if (!sAttackStarted && gAiEnabled)
        for (int s = 1; s < SIDE_SLOTS; s++)
            if (BuildingClass(gBuildings[1][s]) == 6 && gBuildings[1][s].activity != 133) { gAiEnabled = 0; break; }
    ColoursApply();
    TutorialAdvance();
    if (!gMenuHead) {
        // The game's own input while no screen is shown; its state is the game's for the call.
        gGameState = GS_GAME;
        gMenuDisplayFlags &= uint8_t(~0x10);
        GameInput();
        if (gGameState == GS_GAME) gGameState = GS_MENU;
        // Esc or F10 opened the in-game menu: it takes over from this frame on.
        if (gMenuBackgroundHook) {
            ColoursRestore();
            return 0;
        }
    } else {
        gMenuDisplayFlags |= 0x10;
    }
    TutorialSelectionKeep();
    GameFrameNoInput();
    if (gGameState != GS_MENU) return 0;
    TextBoxDraw();
    if (gMenuHead) {
        ColoursRestore();
        return 0;   // the menu frame draws its screen over it and flips
    }
    CursorAnimate(11);
    CursorDraw();
    ScreenFlip();
    return 0;
}

static int MessageOk() {
    gMenuHead = nullptr;
    gMenuScreenHook = TutorialFrame;
    gMenuDisplayFlags &= uint8_t(~0x03);
    ColoursApply();
    PlatTrace("tutorial_welcome_ok", 1);
    return 1;
}

static int EndContinue() { return TutorialQuit(); }

int TutorialQuit() {
    ColoursRestore();
    gMenuScreenHook = gMenuBackgroundHook = nullptr;
    gTutorialStep = 0;
    sEndShown = 0;
    gAiEnabled = 0;
    TutorialLimitsClear();
    PlatTrace("tutorial_quit", 1);
    QuitToMainMenu();
    gSetup.displayMode = sKeptMode;
    gMenuDisplayFlags |= 0x01 | 0x02;
    return 1;
}

int TutorialStart() {
    sKeptMode = gSetup.displayMode;
    SetDisplayMode(0);
    PanelCommand(10);
    sAttackStarted = sPendingSelection = sEndShown = 0;
    TutorialLimitsClear();
    memcpy(sKeptColours, gMenuColourSlots, sizeof sKeptColours);
    // The wait screen while the map loads.
    if (gBackBuffer) {
        memset(gBackBuffer, 0, size_t(gBackBufferPitch) * size_t(gScreenHeight));
        if (gMenuImages[MENU_IMAGE_BACKGROUND]) ImageDrawClippedX(gMenuImages[MENU_IMAGE_BACKGROUND], 0, 0, 0, gScreenWidth);
        WidgetDraw(&gLoadingWaitWidget);
        ScreenFlip();
    }
    if (TutorialLoadScript() != 0) fprintf(stderr, "velmora: info\\TUTORIAL.TXT is missing\n");
    // A network-form game of one machine: the player against one computer side.
    LobbyGameRecord rec;
    memset(&rec, 0, sizeof rec);
    snprintf(rec.map.folder, sizeof rec.map.folder, "Dane\\");
    snprintf(rec.map.fileName, sizeof rec.map.fileName, "TUTORIAL.MP");
    rec.seed = uint8_t(WallClockSecond());   // the campaign start's source
    memset(gSessionSides, 0, sizeof gSessionSides);
    SideSetup& a = gSessionSides[0];
    a.race = 1; a.colour = 3; a.flags = 7; a.relations[1] = 2; a.netId = 0;
    snprintf(a.name, sizeof a.name, "1");
    SideSetup& b = gSessionSides[1];
    b.race = 2; b.colour = 1; b.flags = 11; b.relations[0] = 2; b.netId = -1;
    char name[32];
    size_t k = 0;
    for (const char16_t* t = GameText(684); *t && k + 1 < sizeof name; t++) name[k++] = char(*t < 128 ? *t : '?');
    name[k] = 0;
    snprintf(b.name, sizeof b.name, "%s", name);
    gLobbyLocalSlot = 0;
    gLobbyPlayerCount = 1;
    gTutorialStep = 1;
    if (StartNetworkGame(&rec) < 0) {
        UserText(u"The tutorial cannot start: %S", gSessionError);
        gTutorialStep = 0;
        return QuitToMainMenu();
    }
    gAiEnabled = 1;
    SessionSetLive(1);
    gMenuDisplayMode = 0;
    MenuRestoreView();
    RefreshClocks();
    ShowStepText();
    // The welcome panel over the game.
    ButtonPlace(&sMsgOk, 644);
    sMessageScreen.next = nullptr;
    gMenuHead = &sMessageScreen;
    gMenuPopup = nullptr;
    gMenuCallback = nullptr;
    gMenuScreenHook = Idle;
    gMenuBackgroundHook = nullptr;
    gMenuDisplayFlags |= 0x01 | 0x02 | 0x10 | 0x20;
    gMenuStepState = gMenuSavedStepState = 1;
    // Two whole game frames before the panel shows: they draw the side panel and the status
    // bar, which the welcome's own redraw leaves as they are.
    gGameState = GS_GAME;
    GameFrame();
    if (gGameState == GS_GAME) GameFrame();
    gGameState = GS_MENU;
    PlatTrace("tutorial", 1);
    PlatTrace("tutorial_steps", gTutorialStepCount);
    return 1;
}
