// The network game's dialogs as menu screens over the running battle: the waiting banner,
// the countdown dialog (its seconds, wait and drop buttons shown to the leader only) and the
// failure box. The game goes on under them through the screen hook WaitDialogFrame.
#include "frontend/lobby.h"
#include "frontend/menu_widgets.h"
#include "defs/texts.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/pixel.h"
#include "engine/text.h"
#include "engine/textlayout.h"
#include "engine/tiles.h"
#include "platform/plat.h"
#include "view/frame.h"
#include "view/net_dialogs.h"
#include "view/view.h"
#include "world/session.h"
#include <algorithm>
#include <cstring>

// Darkens a rectangle of the back buffer by halving each pixel's colour channels, so what lies
// beneath stays visible. The rectangle is clipped to the screen, and x1 and y1 are exclusive.
static void Plate(int x0, int y0, int x1, int y1, int bright) {
    if (!gBackBuffer) return;
    // The pitch is in bytes and pixels are 16 bits wide, so half of it is the row step in pixels.
    int pitch = gBackBufferPitch / 2;
    // Shifting a whole pixel right pushes the low bit of one channel into the top of the next; the
    // mask clears those bits for the 555 or the 565 layout.
    uint16_t mask = gPixelFormat == 555 ? 0x3DEF : 0x7BEF;
    for (int y = std::max(y0, 0); y < y1 && y < gScreenHeight; y++)
        for (int x = std::max(x0, 0); x < x1 && x < gScreenWidth; x++) {
            uint16_t& p = gBackBuffer[size_t(y) * pitch + x];
            p = uint16_t((p >> 1) & mask);
            // Adding half of the halved value gives about three quarters of the original: a
            // channel of 31 becomes 15, then 15 + 7 = 22.
            if (bright) p = uint16_t(p + ((p >> 1) & mask));
        }
}

// Names show '&' as typed; button labels are game texts whose '&' marks the hot key.
static void Label(const char16_t* text, int slot, int flags = TEXT_LITERAL_AMP) {
    if (!text || !gBackBuffer) return;
    MenuRect r = {gMenuCursor.x + 6, gMenuCursor.y + (gMenuCursor.h - gMenuFonts[0].height) / 2,
                  gMenuCursor.x + gMenuCursor.w - 6, gMenuCursor.y + gMenuCursor.h};
    MenuTextDraw(0, slot, text, &r, flags);
}

// Flag 0x80 hides the button and 0x40 keeps it from lighting up under the pointer. A pressed
// button takes text slot 2 even while hovered. Label gets flags 0 so that '&' marks the hot key.
static void ButtonDraw(MenuItem* it) {
    if (it->flagsA & 0x80) return;
    bool hover = it == gMenuHoverItem && !(it->flagsA & 0x40);
    Plate(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, hover);
    Label(it->text, it == gMenuPressed ? 2 : hover ? 1 : 0, 0);
}

// A menu sprite centred on a point; false when the menu data lacks it.
static bool SpriteCentred(int n, int cx, int cy) {
    int w = MenuSpriteWidth(n), h = MenuSpriteHeight(n);
    if (w <= 0 || h <= 0) return false;
    // Without a back buffer nothing is drawn, but the result is still true, because it tells
    // whether the sprite exists, not whether it was painted.
    if (gBackBuffer) SpriteDrawFullScreen(gMenuSpriteBase + n, cx - w / 2, cy - h / 2);
    return true;
}

// Shared by the countdown dialog and the banner; ButtonsForLeader fills it.
static char16_t sWaitName[40];

// The countdown dialog's panel: menu image 41.
static void PanelDraw(MenuItem*) {
    if (SpriteCentred(MENU_SPRITE_PANEL, gScreenWidth / 2, gScreenHeight / 2)) return;
    int x0 = gScreenWidth / 2 - 160, y0 = gScreenHeight / 2 - 110;
    // Two passes leave about a quarter of the brightness, darker than a button's single pass, so
    // the buttons stand out from the panel.
    Plate(x0, y0, x0 + 320, y0 + 220, 0);
    Plate(x0, y0, x0 + 320, y0 + 220, 0);
}
static void TextDraw(MenuItem* it) { if (!(it->flagsA & 0x80)) Label(it->text, 1); }
static void NameDraw(MenuItem*) { Label(sWaitName, 0); }
// Reads gCountdownText at every draw, so the seconds change without the item's own text being
// touched.
static void SecondsDraw(MenuItem* it) { if (!(it->flagsA & 0x80)) Label(gCountdownText, 1); }

// The waiting banner: a plate at the bottom of the screen with the awaited player's name.
static void BannerDraw(MenuItem*) {
    // On a 480-line screen y0 is 384; the sprite is centred on 404, the middle of the 40-line
    // plate that replaces it.
    int y0 = gScreenHeight - 96;
    if (!SpriteCentred(LOBBY_SPRITE_BANNER, gScreenWidth / 2, y0 + 20))
        Plate(gScreenWidth / 2 - 150, y0, gScreenWidth / 2 + 150, y0 + 40, 0);
    MenuRect r = {gScreenWidth / 2 - 140, y0 + 12, gScreenWidth / 2 + 140, y0 + 36};
    if (gBackBuffer) MenuTextDraw(0, 1, sWaitName, &r, TEXT_LITERAL_AMP);
}

static int QuitGame() { return QuitToMainMenu(); }

//                                submenu action          A     B     C  D  draw         images   x    y    w    h  key data     mask text
static MenuItem sCdPanel   = {nullptr, nullptr,       0x40, 0x00, 0, 0, PanelDraw,   0, 0, 0,   0,   0,   0,   0, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sCdTitle   = {nullptr, nullptr,       0x40, 0x00, 0, 0, TextDraw,    0, 0, 0, 170, 140, 300,  26, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sCdName    = {nullptr, nullptr,       0x40, 0x00, 0, 0, NameDraw,    0, 0, 0, 170, 170, 300,  24, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sCdSeconds = {nullptr, nullptr,       0x40, 0x00, 0, 0, SecondsDraw, 0, 0, 0, 170, 200, 300,  24, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sCdWait    = {nullptr, CountdownWait, 0x00, 0x00, 0, 0, ButtonDraw,  0, 0, 0, 130, 240, 170,  30, 'w', nullptr, 0, nullptr, nullptr};
static MenuItem sCdDrop    = {nullptr, CountdownDrop, 0x00, 0x00, 0, 0, ButtonDraw,  0, 0, 0, 316, 240, 194,  30, 'd', nullptr, 0, nullptr, nullptr};
static MenuItem sCdQuit    = {nullptr, QuitGame,      0x00, 0x00, 0, 0, ButtonDraw,  0, 0, 0, 200, 290, 240,  30, 'q', nullptr, 0, nullptr, nullptr};
// sCdPanel is not in this list; the screen holds it in its separate array.
static MenuItem* sCdItems[] = {&sCdTitle, &sCdName, &sCdSeconds, &sCdWait, &sCdDrop, &sCdQuit, nullptr};
MenuScreen WaitCountdownScreen = {sCdItems, -1, {&sCdPanel, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

static MenuItem sBanner    = {nullptr, nullptr,       0x40, 0x00, 0, 0, BannerDraw,  0, 0, 0,   0,   0,   0,   0, 0, nullptr, 0, nullptr, nullptr};
static MenuItem* sBannerItems[] = {&sBanner, nullptr};
MenuScreen WaitBannerScreen = {sBannerItems, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// The main menu as head counts as no menu, so the wait dialogs may take its place; any other
// screen blocks them.
static bool NoMenuOpen() { return gMenuHead == nullptr || gMenuHead == &MainMenuScreen; }

// The leader decides: the seconds, wait and drop show for it alone.
static void ButtonsForLeader() {
    // 0xC0 joins 0x80 (not drawn) with 0x40 (no hover). The seconds line keeps 0x40 for everyone,
    // as it is never a button.
    uint8_t hidden = gWaitLeader ? 0x00 : 0xC0;
    sCdSeconds.flagsA = uint8_t(0x40 | (gWaitLeader ? 0 : 0x80));
    sCdWait.flagsA = hidden;
    sCdDrop.flagsA = hidden;
    sCdTitle.text = GameText(735);
    sCdWait.text = GameText(638);
    sCdDrop.text = GameText(639);
    sCdQuit.text = GameText(655);
    // A player number outside 0 to 7 gives an empty name instead of reading past the table.
    const char* name = gWaitPlayer >= 0 && gWaitPlayer < 8 ? gPlayers[gWaitPlayer].name : "";
    char n[33];
    snprintf(n, sizeof n, "%.32s", name);
    AnsiToWide(sWaitName, 40, n);
}

// Runs one game frame, redraws the view and then puts the countdown or the banner on top. The
// countdown is shown when its screen is the menu head; otherwise the banner is.
int WaitDialogFrame() {
    GameFrameNoInput();
    // DialogClose clears the hook and DialogFailure replaces it; drawing on would paint a wait
    // dialog over the state they set up.
    if (gMenuScreenHook != WaitDialogFrame) return 0;   // the wait ended in that frame
    GameRedrawFull();
    if (gMenuHead == &WaitCountdownScreen) {
        MenuScreenDraw(&WaitCountdownScreen);
        if (gMenuPopup) MenuScreenDraw(gMenuPopup);
        gMenuDisplayFlags &= uint8_t(~0x10);
        ScreenFlip();
        return 0;
    }
    MenuScreenDraw(&WaitBannerScreen);
    if (gMenuHead == &MainMenuScreen && gGameState == GS_MENU) {
        gMenuDisplayFlags |= 0x02;
        gMenuHead = nullptr;
    }
    // With another menu as head, the banner is drawn but the flip is not made here.
    if (!gMenuHead) {
        gMenuDisplayFlags &= uint8_t(~0x10);
        ScreenFlip();
    }
    return 0;
}

// Shows the banner: the head stays null and the hook does the drawing. Returns 1 when it opened, 0
// when a menu is open or the state is not GS_GAME.
static int DialogOpen() {
    // Done before the test, so a refused call still refreshes the name and the leader's buttons of
    // a dialog already showing.
    ButtonsForLeader();
    if (!NoMenuOpen() || gGameState != GS_GAME) return 0;
    gMenuHead = nullptr;
    gMenuScreenHook = WaitDialogFrame;
    gMenuDisplayFlags &= uint8_t(~(0x01 | 0x02 | 0x10));
    gGameState = GS_MENU;
    PlatTrace("net_wait_banner", gWaitPlayer);
    return 1;
}

static int DialogCountdown() {
    // Any state but GS_INFO will do, because the banner has already set GS_MENU with a null head
    // and the countdown must be able to follow it.
    if (!NoMenuOpen() || gGameState == GS_INFO) return 0;
    ButtonsForLeader();
    WaitCountdownScreen.next = nullptr;
    gMenuHead = &WaitCountdownScreen;
    gMenuBackgroundHook = nullptr;
    gMenuCallback = nullptr;
    gMenuScreenHook = WaitDialogFrame;
    gMenuStepState = 3;
    gMenuDisplayFlags |= 0x02;
    // Drops pointers to items of an earlier menu, so none of them stays pressed or hovered.
    gMenuActivated = gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    MenuScreenCentre(&WaitCountdownScreen);
    gGameState = GS_MENU;
    PlatTrace("net_countdown", gWaitLeader);
    return 1;
}

// Takes down the countdown or the banner. Returns 1 when some other menu remains open, 0 when none
// does; the game state is left as it is.
static int DialogClose() {
    if (gMenuHead == &WaitCountdownScreen) {
        gMenuHead = nullptr;
        gMenuDisplayFlags &= uint8_t(~(0x01 | 0x02));
    }
    // Only this dialog's own hook is removed, so the failure box's FailFrame survives a close.
    if (gMenuScreenHook == WaitDialogFrame) gMenuScreenHook = nullptr;
    return NoMenuOpen() ? 0 : 1;
}

// ---- The failure box ----

static char16_t sFailText[300];
static void FailDraw(MenuItem*) {
    int x0 = gScreenWidth / 2 - 200, y0 = gScreenHeight / 2 - 70;
    Plate(x0, y0, x0 + 400, y0 + 140, 0);
    Plate(x0, y0, x0 + 400, y0 + 140, 0);
    MenuRect r = {x0 + 10, y0 + 20, x0 + 390, y0 + 80};
    if (gBackBuffer) MenuTextDraw(0, 1, sFailText, &r, 0);
}
static int FailOk() {
    // The box is a popup, not the menu head, so it has to be taken down here before quitting.
    gMenuPopup = nullptr;
    return QuitToMainMenu();
}
static MenuItem sFailBox = {nullptr, nullptr, 0x40, 0x00, 0, 0, FailDraw,   0, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr};
// The position stays zero until DialogFailure computes it from the screen size.
static MenuItem sFailOk  = {nullptr, FailOk,  0x00, 0x60, 0, 0, ButtonDraw, 0, 0, 0, 0, 0, 120, 30, 'o', nullptr, 0, nullptr, nullptr};
static MenuItem* sFailItems[] = {&sFailBox, &sFailOk, nullptr};
static MenuScreen sFailScreen = {sFailItems, -1, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

static int FailFrame() {
    GameRedrawFull();                 // the view stands still under the box
    MenuScreenDraw(&sFailScreen);
    ScreenFlip();
    return 0;
}

// Unlike the other two openers it makes no test: whatever menu or wait dialog is up gives way to
// the box.
static void DialogFailure() {
    const char16_t* t = GameText(734);
    size_t i = 0;
    // Copies at most 299 characters, leaving room for the terminator; a null text gives an empty
    // string.
    for (; t && t[i] && i + 1 < 300; i++) sFailText[i] = t[i];
    sFailText[i] = 0;
    sFailOk.text = GameText(609);
    // Half the button's width of 120 left of centre: on a 640 by 480 screen it lands at 260, 260,
    // inside the box that spans 170 to 310 vertically.
    sFailOk.x = gScreenWidth / 2 - 60;
    sFailOk.y = gScreenHeight / 2 + 20;
    gMenuHead = nullptr;
    gMenuCallback = nullptr;
    gMenuScreenHook = FailFrame;
    gMenuDisplayFlags = uint8_t((gMenuDisplayFlags | 0x01 | 0x02 | 0x20) & ~(0x40 | 0x10));
    gMenuStepState = 3;
    gMenuPopup = &sFailScreen;
    gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    gGameState = GS_MENU;
    PlatTrace("net_failure", 1);
}

// The functions behind these four hooks are static, so the network wait reaches them only through
// the pointers set here.
void LobbyDialogsInstall() {
    gNetDialogHooks.open = DialogOpen;
    gNetDialogHooks.countdown = DialogCountdown;
    gNetDialogHooks.close = DialogClose;
    gNetDialogHooks.failure = DialogFailure;
}
