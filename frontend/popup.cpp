// The battle end pop-up and the building actions box, over the running battle.
#include "frontend/popup.h"
#include "frontend/menu_widgets.h"
#include "frontend/results.h"
#include "frontend/strat_screen.h"
#include "defs/buildings.h"
#include "defs/texts.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/input.h"
#include "engine/pixel.h"
#include "engine/text.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "platform/plat.h"
#include "view/frame.h"
#include "view/panel.h"
#include "view/view.h"
#include "world/issue_building.h"
#include "world/rules.h"
#include "world/session.h"
#include <algorithm>
#include <cstring>

// Runs two boxes as menu screens over a live battle: opening either one sets the game state to
// GS_MENU and installs a hook that steps the game without input. The battle end pop-up is filled
// once, from tables keyed by game type and end type, and also prepares what the results screen
// will show. The actions box is composed, laid out and drawn anew in each frame, since the
// building's activity moves on below it. A nonzero gActionBuilding means that box is open; its
// commands read the slot first and close the box afterwards.
uint8_t  gBattleEndType;
int32_t  gResultsWholeSystem;
int32_t  gActionBuilding;
char16_t gActionText[ACTION_TEXT_CHARS];

// ---- Drawing ----

void PopupPlate(int x0, int y0, int x1, int y1, int bright) {
    if (!gBackBuffer) return;
    // The pitch is in bytes and the pixels are 16 bits wide, so half of it is the step from row to
    // row.
    int pitch = gBackBufferPitch / 2;
    // After a right shift the lowest bit of one colour channel lands in the top bit of the next.
    // The mask clears those bits, which sit in different places in 555 and 565 pixels.
    uint16_t mask = gPixelFormat == 555 ? 0x3DEF : 0x7BEF;
    for (int y = std::max(y0, 0); y < y1 && y < gScreenHeight; y++)
        for (int x = std::max(x0, 0); x < x1 && x < gScreenWidth; x++) {
            uint16_t& p = gBackBuffer[size_t(y) * pitch + x];
            // Halves the three channels at once: a red of 31 becomes 15. With bright set, half of
            // that is added back, 15 + 7 = 22, about three quarters of the original, so no channel
            // can overflow into its neighbour.
            p = uint16_t((p >> 1) & mask);
            if (bright) p = uint16_t(p + ((p >> 1) & mask));
        }
}

// x1 and y1 lie just outside the frame, so the last column and row are x1 - 1 and y1 - 1. Each
// edge is tested against the screen by itself, and a frame that is partly outside still shows its
// visible sides. A colour slot out of range draws nothing.
void PopupBorder(int x0, int y0, int x1, int y1, int slot) {
    if (!gBackBuffer || slot < 0 || slot >= MENU_COLOUR_SLOTS) return;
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
    // Centres one line of font 0 vertically: in a button 30 high, a font height of 16 moves the
    // top down by 7.
    r.top += (gMenuCursor.h - gMenuFonts[0].height) / 2;
    MenuTextDraw(0, slot, text, &r, flags);
}

void PopupButtonDraw(MenuItem* it) {
    // Flag 0x40 marks a disabled item: it never lights up under the mouse and keeps its plate and
    // frame but loses its label. The rectangle is taken from gMenuCursor, not from the item's own
    // position.
    bool hover = it == gMenuHoverItem && !(it->flagsA & 0x40);
    PopupPlate(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, hover);
    PopupBorder(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, 0);
    if (it->flagsA & 0x40) return;
    Label(it->text, it == gMenuPressed ? 2 : hover ? 1 : 0, 0);
}

void PopupTextDraw(MenuItem* it) { Label(it->text, 1, 0); }

// The pop-up's panel: the box decoration (menu sprite 40) centred in it, else a plate twice
// darkened with its frame.
static void PanelDraw(MenuItem*) {
    int x0 = gMenuCursor.x, y0 = gMenuCursor.y, x1 = x0 + gMenuCursor.w, y1 = y0 + gMenuCursor.h;
    int sw = MenuSpriteWidth(MENU_SPRITE_BOX), sh = MenuSpriteHeight(MENU_SPRITE_BOX);
    if (sw > 0 && sh > 0) {
        SpriteDrawFullScreen(gMenuSpriteBase + MENU_SPRITE_BOX, x0 + (gMenuCursor.w - sw) / 2, y0 + (gMenuCursor.h - sh) / 2);
        return;
    }
    // Two passes leave about a quarter of the brightness: a channel of 31 goes to 15 and then to
    // 7.
    PopupPlate(x0, y0, x1, y1, 0);
    PopupPlate(x0, y0, x1, y1, 0);
    PopupBorder(x0, y0, x1, y1, 1);
}

// ---- Battle end pop-up ----

enum { POPUP_W = 400, POPUP_H = 170, BUTTON_W = 180, BUTTON_H = 30 };

static int FirstButton() { return ResultsOpen(); }

//                            submenu  action        A     B     C  D  draw             images   x  y  w         h         key data     mask text
static MenuItem sEndPanel     = {nullptr, nullptr,     0x40, 0x00, 0, 0, PanelDraw,       0, 0, 0, 0, 0, POPUP_W,  POPUP_H,  0, nullptr, 0, nullptr, nullptr};
MenuItem gBattleEndTitle      = {nullptr, nullptr,     0x40, 0x00, 0, 0, PopupTextDraw,   0, 0, 0, 0, 0, POPUP_W,  30,       0, nullptr, 0, nullptr, nullptr};
MenuItem gBattleEndMessage    = {nullptr, nullptr,     0x40, 0x00, 0, 0, PopupTextDraw,   0, 0, 0, 0, 0, POPUP_W,  30,       0, nullptr, 0, nullptr, nullptr};
MenuItem gBattleEndFirst      = {nullptr, FirstButton, 0x00, 0x20, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, BUTTON_W, BUTTON_H, 0, nullptr, 0, nullptr, nullptr};
MenuItem gBattleEndSecond     = {nullptr, MenuReturn,  0xC0, 0x40, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, BUTTON_W, BUTTON_H, 0, nullptr, 0, nullptr, nullptr};
static MenuItem* sEndItems[] = {&sEndPanel, &gBattleEndTitle, &gBattleEndMessage, &gBattleEndFirst, &gBattleEndSecond, nullptr};
MenuScreen BattleEndPopup = {sEndItems, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// The function's address also serves as a mark: BattleEndPopupOpen compares gMenuScreenHook with
// it to see that the outcome is already on screen.
int BattleEndHook() {
    GameFrameNoInput();
    return 0;
}

// The items sit on the panel in the middle of the screen of whichever display mode runs.
static void EndPopupPlace(int twoButtons) {
    // On a 640 by 480 screen the panel starts at 120, 155 and the buttons at y 275. Two buttons
    // stand at x 135 and 325 with 10 pixels between them; a single one is centred at 230.
    int x0 = (gScreenWidth - POPUP_W) / 2, y0 = (gScreenHeight - POPUP_H) / 2;
    sEndPanel.x = x0;
    sEndPanel.y = y0;
    gBattleEndTitle.x = gBattleEndMessage.x = x0;
    gBattleEndTitle.y = y0 + 15;
    gBattleEndMessage.y = y0 + 60;
    gBattleEndFirst.y = gBattleEndSecond.y = y0 + POPUP_H - BUTTON_H - 20;
    if (twoButtons) {
        gBattleEndFirst.x = x0 + 15;
        gBattleEndSecond.x = x0 + POPUP_W - BUTTON_W - 15;
    } else {
        gBattleEndFirst.x = x0 + (POPUP_W - BUTTON_W) / 2;
    }
}

// Label and hot key are set together because the key is derived from the text, so a changed label
// brings its own key.
static void SetText(MenuItem* it, int text) {
    it->text = GameText(text);
    it->hotKey = MenuHotkeyOf(it->text);
}

int BattleEndPopupOpen(int t) {
    static int32_t sOpened;
    // Comes before the test for a repeated outcome, so an open strategy screen is closed in either
    // case.
    if (StratScreenIsOpen()) {
        StratScreenClose();
        for (int i = 0; i < 2; i++) {
            PanelCommand(9);
            PanelInvalidate();
            GameRedrawFull();
        }
    }
    // The outcome comes once; a second word while the pop-up or the results show changes
    // nothing of what the player is reading.
    if (gGameState == GS_MENU && gMenuScreenHook == BattleEndHook) return 1;
    gBattleEndType = uint8_t(t);
    gMenuDisplayFlags |= 0x10 | 0x02 | 0x01;
    gMenuStepState = 1;
    gBattleEndTitle.text = GameText(725);
    gMenuDisplayMode = gDisplayMode;
    gGameState = GS_MENU;
    PlatTrace("battle_end", t);
    // During the tutorial the end type is recorded and the game state changes, but no pop-up is
    // installed: the hooks, gMenuHead and the results settings stay as they were.
    if (gTutorialStep) return 1;
    gMenuScreenHook = BattleEndHook;
    gMenuBackgroundHook = nullptr;
    gMenuPopup = nullptr;
    BattleEndPopup.next = nullptr;
    gMenuHead = &BattleEndPopup;
    gMenuCallback = nullptr;
    // These may still point at items of the screen that ran before, so they are cleared before the
    // new items can be hovered or pressed.
    gMenuActivated = gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    gMenuNow = TimerNow();
    ResultsAnimationReset();
    SetText(&gBattleEndFirst, 609);
    // The items are static and an earlier battle may have left this button visible, so it starts
    // hidden at each opening and is shown again if the choice asks for it.
    gBattleEndSecond.flagsA = 0xC0;   // hidden and disabled
    int two = 0;
    BattleEndChoice c;
    BattleEndChoose(gGameType, t, gLocalRace, &c);
    if (c.message > 0) gBattleEndMessage.text = GameText(c.message);
    if (c.picture >= 0) ResultsScreen.background = c.picture;
    if (c.cont) gResultsContinue = c.cont;
    if (c.whole >= 0) gResultsWholeSystem = c.whole;
    if (c.second) {
        two = 1;
        gBattleEndSecond.flagsA = 0x00;
        SetText(&gBattleEndSecond, 733);
    }
    gResultsSkip = ResultsSkip;
    // Placed at opening, not in the tables, because the screen size can differ between battles and
    // the first button's position depends on whether there is a second.
    EndPopupPlace(two);
    PlatTrace("battle_popup", ++sOpened);
    return 1;
}

// The message, the results picture, the continue action and the planets summed, by game
// type and end type; -1 / null / 0 leave the value as it was.
void BattleEndChoose(int gameType, int t, int race, BattleEndChoice* c) {
    *c = {-1, -1, nullptr, -1, 0};
    enum { WON = 3, LOST = 4 };
    if (gameType == GAME_CAMPAIGN) {
        static const struct { int t, message, picture; MenuStepFn cont; int whole; } kCampaign[] = {
            {0, 727, LOST, ResultsToMainMenu, 0},   // the planet lost
            {1, 726, WON,  ResultsContinue,   0},   // the planet won
            {3, 728, WON,  ResultsNextBattle, 1},   // on to the next system
            {4, 731, LOST, ResultsToMainMenu, 1},   // the start unit lost
            {5, 730, WON,  ResultsToMainMenu, 1},   // the last system won
        };
        // An end type without a row keeps the defaults set above, which tell the caller to leave
        // its values alone.
        for (const auto& r : kCampaign)
            if (r.t == t) *c = {r.message, r.picture, r.cont, r.whole, 0};
    } else {
        static const struct { int t, message, picture, second; } kOther[] = {
            {0, 727, LOST, 0}, {4, 727, LOST, 0},   // beaten
            {1, 726, WON,  1}, {3, 726, WON,  1},   // won, the game may go on
            {5, 726, WON,  0},
            {6, 732, WON,  1}, {8, 732, WON,  1},   // every opponent beaten
            {7, 781, WON,  1},                      // the connection failed
        };
        for (const auto& r : kOther)
            if (r.t == t) *c = {r.message, r.picture, nullptr, -1, r.second};
        // Set for all games outside the campaign, with or without a matching row, so a continue
        // action from an earlier campaign battle cannot remain.
        c->cont = ResultsToMainMenu;
        c->whole = 0;
    }
    // Race 2 has its own pictures two places further on: 3 becomes 5 and 4 becomes 6. A picture of
    // -1 means no change and must stay negative.
    if (race == 2 && c->picture >= 0) c->picture += 2;
}

// ---- Building actions box ----

static uint16_t sActionType;        // the building's type when the box opened
static ActionsBoxButton sActionButtons[ACTION_BUTTONS_MAX];
static int32_t sActionButtonCount;

// Slot 0 is never a building here, as it stands for a closed box. Comparing with the type stored
// at opening catches a slot that now holds a different kind of building.
static int BuildingGone(int32_t slot) {
    if (!SideValid(gLocalSide) || slot <= 0 || slot >= SIDE_SLOTS) return 1;
    const Building& b = gBuildings[gLocalSide][slot];
    return b.type == 0 || b.type != sActionType || b.hitPoints <= 0;
}

// n is the length so far and is carried from call to call. Text is cut at 255 characters so the
// terminator fits, and a null string adds nothing.
static void Append(size_t* n, const char16_t* s) {
    for (; s && *s && *n + 1 < ACTION_TEXT_CHARS; s++) gActionText[(*n)++] = *s;
    gActionText[*n] = 0;
}

int BuildingActionsCompose(int32_t slot, ActionsBoxButton buttons[ACTION_BUTTONS_MAX]) {
    // Emptied before the checks, so a return of 0 also leaves no old text behind.
    gActionText[0] = 0;
    if (!SideValid(gLocalSide) || slot <= 0 || slot >= SIDE_SLOTS) return 0;
    const Building& b = gBuildings[gLocalSide][slot];
    if (b.type == 0 || b.type >= MAX_BUILDING_TYPES) return 0;
    const BuildingType& T = gBuildingTypes[b.type];
    int cls = T.typeClass;
    // Buildings of these two classes get no dismantle button and no refund line, and both their
    // question and their close label differ.
    bool base = cls == 6 || cls == 26;
    // Stays -1 unless the activity reports progress; a negative value means no percentage and no
    // cancel button.
    int p = -1;
    int a = BuildingActivityProgress(uint16_t(gLocalSide), uint16_t(slot), &p);
    int name = 0, question = base ? 773 : 772;
    switch (a) {
    case 106: name = 34; question = 769; break;                                        // repair
    case 109: name = BuildingTypeTrainsSquad(b.type) ? 37 : 36; question = 770; break;  // production
    case 121: name = cls == 8 || cls == 28 ? 156 : 106; question = 769; break;          // work cycle
    case 130: name = 35; question = 771; break;                                        // upgrade
    case 137: name = 40; question = 770; break;                                        // research
    default: break;
    }
    size_t n = 0;
    if (name) {
        Append(&n, GameText(name));
        // Capitalises a plain a to z by subtracting 32, as in r (114) to R (82); other first
        // characters are left alone.
        if (gActionText[0] >= u'a' && gActionText[0] <= u'z') gActionText[0] = char16_t(gActionText[0] - 32);
    }
    // At most dismantle, cancel and close are added, which is exactly ACTION_BUTTONS_MAX; a fourth
    // button would need a larger array here and in sBoxB.
    int k = 0;
    if (!base) buttons[k++] = {GameText(774), BuildingActionsDismantle};
    if (p > -1 && gActionText[0]) {
        char16_t pct[24];
        U16Format(pct, 24, u" %d %%", p);
        Append(&n, pct);
        buttons[k++] = {GameText(613), BuildingActionsCancel};
    }
    // The activity's line stands apart from the question.
    if (gActionText[0]) Append(&n, u"\n");
    buttons[k++] = {GameText(base ? 609 : 615), BuildingActionsClose};
    Append(&n, GameText(question));
    if (!base) {
        // What dismantling gives back: half of each of the four resources the building cost.
        int32_t back[4] = {0, 0, 0, 0};
        // Amounts of the same kind are added up before halving, so rounding happens once: 25 + 25
        // gives back 25, where halving each part would give 24. Kinds 1 to 4 map to entries 0 to 3
        // and others are skipped.
        for (const DefCost& c : T.cost)
            if (c.kind >= 1 && c.kind <= 4) back[c.kind - 1] += c.amount;
        char16_t line[96];
        U16Format(line, 96, u"\n\x06$S1%4d $S2%4d $S3%4d $S4%4d\x05", back[0] / 2, back[1] / 2, back[2] / 2, back[3] / 2);
        Append(&n, line);
    }
    return k;
}

enum { BOX_W = 380, BOX_H = 190, BOX_BUTTON_W = 110 };

static void BoxDraw(MenuItem*) {
    // Works out the box's corner from the screen size, as the panel item itself is just 1 by 1.
    // BoxButtonsPlace uses the same formula, and the two must change together or the buttons leave
    // the box.
    int x0 = (gScreenWidth - BOX_W) / 2, y0 = (gScreenHeight - BOX_H) / 2;
    PopupPlate(x0, y0, x0 + BOX_W, y0 + BOX_H, 0);
    PopupPlate(x0, y0, x0 + BOX_W, y0 + BOX_H, 0);
    PopupBorder(x0, y0, x0 + BOX_W, y0 + BOX_H, 1);
    // The text area ends 50 pixels above the bottom edge, clear of the buttons, which begin 42
    // above it.
    MenuRect r = {x0 + 12, y0 + 16, x0 + BOX_W - 12, y0 + BOX_H - 50};
    MenuTextDraw(0, 1, gActionText, &r, 0);
}

//                            submenu  action   A     B     C  D  draw             images   x  y  w             h   key data     mask text
static MenuItem sBoxPanel = {nullptr, nullptr, 0x40, 0x00, 0, 0, BoxDraw,         0, 0, 0, 0, 0, 1,            1,  0, nullptr, 0, nullptr, nullptr};
static MenuItem sBoxB[ACTION_BUTTONS_MAX] = {
    {nullptr, nullptr, 0x00, 0x00, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, BOX_BUTTON_W, 30, 0, nullptr, 0, nullptr, nullptr},
    {nullptr, nullptr, 0x00, 0x00, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, BOX_BUTTON_W, 30, 0, nullptr, 0, nullptr, nullptr},
    {nullptr, nullptr, 0x00, 0x00, 0, 0, PopupButtonDraw, 0, 0, 0, 0, 0, BOX_BUTTON_W, 30, 0, nullptr, 0, nullptr, nullptr},
};
static MenuItem* sBoxItems[] = {&sBoxPanel, &sBoxB[0], &sBoxB[1], &sBoxB[2], nullptr};
static MenuScreen sBoxScreen = {sBoxItems, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// The buttons follow the activity: they are laid out again every frame.
static void BoxButtonsPlace(int count) {
    int x0 = (gScreenWidth - BOX_W) / 2, y0 = (gScreenHeight - BOX_H) / 2;
    // Three buttons take 3 * 110 + 2 * 12 = 354 of the 380 pixels and start 13 in from the edge;
    // two take 232 and start 74 in.
    int gap = 12, total = count * BOX_BUTTON_W + (count - 1) * gap;
    for (int i = 0; i < ACTION_BUTTONS_MAX; i++) {
        MenuItem& it = sBoxB[i];
        if (i >= count) {
            // Leftover buttons are hidden, disabled and stripped of their action, so a button from
            // a fuller layout cannot fire.
            it.flagsA = 0xC0;
            it.action = nullptr;
            continue;
        }
        it.flagsA = 0;
        it.text = sActionButtons[i].label;
        it.action = sActionButtons[i].action;
        // Dismantle gets 0 instead of a key taken from its label, so the letter in its text does
        // not trigger it.
        it.hotKey = it.action == BuildingActionsDismantle ? 0 : MenuHotkeyOf(it.text);
        // The close button also answers Escape.
        it.flagsB = it.action == BuildingActionsClose ? 0x40 : 0x00;
        it.x = x0 + (BOX_W - total) / 2 + i * (BOX_BUTTON_W + gap);
        it.y = y0 + BOX_H - 42;
    }
}

int BuildingActionsOpen(int32_t slot) {
    if (gTutorialStep) return 0;
    if (gGameState != GS_GAME || !SideValid(gLocalSide) || slot <= 0 || slot >= SIDE_SLOTS) return 0;
    if (gBuildings[gLocalSide][slot].type == 0) return 0;
    static int32_t sOpened;
    gActionBuilding = slot;
    // Remembered so that later frames can tell whether the slot still holds the kind of building
    // the box was opened for.
    sActionType = gBuildings[gLocalSide][slot].type;
    gMenuHead = nullptr;
    gMenuPopup = &sBoxScreen;
    gMenuScreenHook = BuildingActionsFrame;
    gMenuCallback = nullptr;
    gMenuActivated = gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    gMenuDisplayFlags = uint8_t((gMenuDisplayFlags & ~(0x40 | 0x10)) | 0x01 | 0x02 | 0x20);
    gMenuStepState = gMenuSavedStepState = 3;
    gMenuDisplayMode = gDisplayMode;
    gGameState = GS_MENU;
    // Composed and placed here already, so the items have labels, actions and positions before the
    // first frame hook runs.
    sActionButtonCount = BuildingActionsCompose(slot, sActionButtons);
    BoxButtonsPlace(sActionButtonCount);
    PlatTrace("actions_box", ++sOpened);
    return 1;
}

int BuildingActionsFrame() {
    if (!gActionBuilding) return 1;
    GameFrameNoInput();
    // The game step just above may have ended the battle and put the end pop-up in this box's
    // place; drawing must then stop and the new hook stays installed.
    if (gGameState != GS_MENU || gMenuPopup != &sBoxScreen) return 0;
    // Checked after the game step, which may have destroyed the building, and before its data is
    // used to compose the box.
    if (BuildingActionsCheck()) return 1;
    int count = BuildingActionsCompose(gActionBuilding, sActionButtons);
    // A new count moves actions between the fixed items. When an activity ends, the second button
    // changes from cancel to close, so a press begun on the old layout is dropped.
    if (count != sActionButtonCount) gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    sActionButtonCount = count;
    BoxButtonsPlace(count);
    GameRedrawFull();
    MenuScreenDraw(&sBoxScreen);
    CursorAnimate(11);
    CursorDraw();
    ScreenFlip();
    return 0;
}

// Also returns 1 when the box is already closed, so callers can stop on any nonzero result.
int BuildingActionsCheck() {
    if (!gActionBuilding) return 1;
    // The building destroyed, or its slot taken by another: nothing is left to act on.
    if (!BuildingGone(gActionBuilding)) return 0;
    PlatTrace("actions_gone", gActionBuilding);
    BuildingActionsClose();
    return 1;
}

int BuildingActionsClose() {
    // Clearing the slot is what makes the next BuildingActionsFrame return 1 at once.
    gActionBuilding = 0;
    gMenuDisplayFlags |= 0x10;
    gMenuPopup = nullptr;
    gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    return MenuReturn();
}

// The cancel is an order for every peer, not a change on this one alone.
int BuildingActionsCancel() {
    // The command must go out before the close, which sets gActionBuilding to 0. The box closes
    // whether or not the command was accepted.
    int ok = BuildingCmdCancelActivity(gLocalSide, gActionBuilding);
    PlatTrace("actions_cancel", ok);
    return BuildingActionsClose();
}

int BuildingActionsDismantle() {
    // Needs the slot as well, so it too runs before the close; the result is traced but does not
    // keep the box open.
    int ok = BuildingCmdDismantle(gLocalSide, gActionBuilding);
    PlatTrace("actions_dismantle", ok);
    return BuildingActionsClose();
}
