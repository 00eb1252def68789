// The menu engine: screens on a stack, item layout, the input that activates items, the
// per-frame step with its running action, the menu's start, and text in the menu fonts.
#include "frontend/frontend.h"
#include "engine/base.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/fonts.h"
#include "engine/input.h"
#include "engine/music.h"
#include "engine/pixel.h"
#include "engine/reader.h"
#include "engine/res.h"
#include "engine/gamestate.h"
#include "engine/sound.h"
#include "engine/sprites.h"
#include "engine/tiles.h"
#include "frontend/film.h"
#include "frontend/menu_save.h"
#include "frontend/menu_services.h"
#include "frontend/menu_startup.h"
#include "frontend/menu_widgets.h"
#include "view/view.h"
#include "objects/tables.h"
#include "platform/plat.h"
#include "world/setup.h"
#include "view/frame.h"
#include <cstring>
#include <cstdlib>

// MenuFrame drives the whole menu: it calls MenuStep, then draws the stack's head and the popup.
// MenuStep is a state machine on gMenuStepState: 0 starts up, 1 enters the head screen, 3 reads
// input, 9 activates an item, and 10 calls gMenuCallback on successive steps until it returns
// nonzero. MenuHandleInput leaves the chosen item in gMenuActivated, and MenuActivateNow turns it
// into a push, a pop, an action or a mix of these. Layout, hit tests and drawing share
// gMenuCursor, which goes from one item's rectangle to the next, so a walk must begin with
// CursorToScreen and place the items in list order.
int32_t gIntroPlayed;

// The state that MenuRunAction goes back to when the action ends. MenuActivateNow saves 1 here
// after a push or pop, so that the new head is entered only then.
uint8_t     gMenuSavedStepState;
MenuScreen* gMenuHead;
// When set, it takes the input in place of the head, and is drawn over it.
MenuScreen* gMenuPopup;
MenuItem*   gMenuActivated;
// The press is kept apart from gMenuActivated because ordinary items act only on release, and a
// press can still be abandoned by moving off the item.
MenuItem*   gMenuPressed;
MenuItem*   gMenuHoverItem;
MenuItem*   gMenuKeyHeld;
// The hooks run on each step before the state switch, so a state set by a hook takes effect in the
// same step.
MenuStepFn  gMenuScreenHook;
MenuStepFn  gMenuBackgroundHook;
MenuCursorRect gMenuCursor;
// One bit per pixel, rows packed with no padding. An entry stays null when its picture did not
// load, and MaskHit then accepts the item's whole rectangle.
uint8_t*    gMenuHitMasks[MENU_HIT_MASKS];
int32_t     gMenuHitMaskWidth[MENU_HIT_MASKS];
int32_t     gMenuHitMaskHeight[MENU_HIT_MASKS];

static uint32_t sMenuPrevTime;
static uint32_t sMenuElapsed;
static int32_t  sMenuRepeatLeft;
// The item's rectangle at the moment of the press. Automatic repeats need it, because by then
// other walks have moved gMenuCursor.
MenuCursorRect gMenuPressedRect;


// ---- Images and masks ----

static const char* const kMenuImageNames[32] = {
    "MENUBCK1.GFX", "MNETBCK.GFX", "CRDTSBCK.GFX", "WONH.GFX", "LOSH.GFX", "WONA.GFX",
    "LOSA.GFX", "CURSOR.GFX", "NEWGAMEH.GFX", "EXITH.GFX", "LOADH.GFX", "INTROH.GFX",
    "TUTORH.GFX", "CREDITSH.GFX", "EXITH.GFX", "RACEHH.GFX", "RACEHS.GFX", "RACEAH.GFX",
    "RACEAS.GFX", "TXTRACE.GFX", "FLYDOT.GFX", "POWROTH.GFX", "POWROTH.GFX", "BACK00_a.GFX",
    "BACK01_a.GFX", "BACK02_a.GFX", "BACK00_b.GFX", "BACK01_b.GFX", "BACK02_b.GFX",
    "BACK00_c.GFX", "BACK01_c.GFX", "BACK02_c.GFX",
};
static const char* const kMenuMaskNames[MENU_HIT_MASKS] = {
    "MENUMASK.GFX", "MENUMASK.GFX", "MENUMASK.GFX", "MENUMASK.GFX", "MENUMASK.GFX",
    "MENUMASK.GFX", "MENUMASK.GFX", "RACEHM.GFX", "RACEAM.GFX", "INFEXITM.GFX",
    "INFNEXTM.GFX", "INFPREVM.GFX",
};

// Every menu picture and mask must be there: each one missing or damaged joins the start-up
// list, which is said in one message.
static void MenuMasksLoad() {
    for (int i = 0; i < MENU_HIT_MASKS; i++) {
        MemFree(gMenuHitMasks[i]);
        gMenuHitMasks[i] = nullptr;
        GfxImage* g = MenuLoadImage(kMenuMaskNames[i]);
        if (!g) continue;
        size_t n = size_t(g->width) * size_t(g->height);
        // The division rounds down, so one more byte covers the remainder: 10 pixels get 10 / 8 +
        // 1 = 2 bytes. A multiple of eight gets a spare byte.
        uint8_t* bits = static_cast<uint8_t*>(MemAllocZeroed(n / 8 + 1, 1));
        if (!bits) AppFatal("not enough memory for the menu hit mask %s", kMenuMaskNames[i]);
        const uint16_t* px = GfxPixels(g);
        // A nonzero pixel counts as solid. Pixel 10 sets bit 2 of byte 1, the order in which
        // MaskHit reads it back.
        for (size_t k = n; k-- > 0;)
            if (px[k]) bits[k / 8] |= uint8_t(1u << (k % 8));
        gMenuHitMasks[i] = bits;
        gMenuHitMaskWidth[i] = g->width;
        gMenuHitMaskHeight[i] = g->height;
        MemFree(g);
    }
}

void MenuSoundPlayIndex(int sound) {
    if (sound < 0 || sound >= MENU_SND_CLIPS) return;
    MenuSoundPlay(&gMenuSoundClips[sound], gSetup.effectsVolume);
}

// ---- Start ----

// Records 0..3 are the item fonts, 4 the titles' font, 5 the small font of the tactical and
// strategic screens.
static void MenuFontsBind() {
    static const int kSlots[MENU_FONTS] = {2, 3, 4, 5, 6, 1};
    for (int r = 0; r < MENU_FONTS; r++) MenuFontBind(r, kSlots[r]);
    // The inline icons are the side panel's.
    gTextIconSpriteBase = 18099;
}

static int LoadFontLayout() {
    uint32_t size = 0;
    void* block = ResLoad("fnt\\FontLay.txt", &size);
    // A block of fewer than two bytes is reported as empty, while a missing one gets the reason
    // from ResWhyNot. MenuInit ignores the result and goes by the error count.
    if (!block || size < 2) {
        MemFree(block);
        AppStartupError("The character layout fnt\\FontLay.txt is %s.", block ? "empty" : ResWhyNot("fnt\\FontLay.txt"));
        return 0;
    }
    GlyphIndexMapBuild(static_cast<const uint8_t*>(block), size);
    MemFree(block);
    return 1;
}

// The window's messages are taken in (and queued for later) while a fade or slide blocks.
static void MenuKeepAlive() {
    if (PlatWindowExists()) PlatWaitInput(0);
}

int MenuInit() {
    // The options screen and the battle's view work on a copy of the settings' display mode.
    gMenuDisplayMode = gSetup.displayMode;
    // The count is taken before loading, so that only errors added from here on stop the start.
    // The old gathering flag is put back afterwards, whatever it was.
    int gathering = gStartupGathering, before = AppStartupErrorCount();
    gStartupGathering = 1;
    for (int i = 0; i < 32; i++) {
        MemFree(gMenuImages[i]);
        gMenuImages[i] = MenuLoadImage(kMenuImageNames[i]);
    }
    MenuMasksLoad();
    LoadFontLayout();
    gStartupGathering = gathering;
    if (AppStartupErrorCount() > before) {
        // One message for all of them; the caller ends the program.
        UserText(u"%S", AppStartupErrors());
        return 0;
    }
    // Must stay below the error check, since the picture is used here without a null test.
    gMenuImages[7]->height = 16;   // the edit field's caret
    MenuFontsBind();
    // One less than the bank's first sprite, so sprite image numbers count from 1: image 1 is the
    // first sprite of the bank.
    gMenuSpriteBase = gBankFirstSprite[47] - 1;
    // Turns on cursor drawing (0x20), screen drawing (0x10), mouse (0x02) and keyboard (0x01), and
    // clears 0x40, which hides the cursor while an activated item is being handled.
    gMenuDisplayFlags = uint8_t((gMenuDisplayFlags | 0x20 | 0x10 | 0x02 | 0x01) & ~0x40);
    sMenuPrevTime = TimerNow();
    sMenuElapsed = 0;
    sMenuRepeatLeft = 150;
    gMenuPopup = nullptr;
    gMenuDoubleClickTime = PlatDoubleClickTime();
    MenuFramesBuild();
    MenuSoundsLoadAll();
    MenuCursorAnimsBuild();
    ResourceLabelInit();
    MenuTextBind();
    LobbyNoticesBuild();
    InfoTextPageBackgroundBuild();
    // The blocking fades and slides keep the window answering.
    gMenuKeepAlive = MenuKeepAlive;
    MusicOpen();
    MusicStop();
    MusicSetRange(0, 1, 1);
    FadeSet(MENU_IMAGE_BACKGROUND, -1, nullptr, nullptr);
    ScreenFadeRun();
    InputFlush();
    // Set before the film starts, so that its end leads to the main screen even if it comes at
    // once.
    gVideoEndCallback = MenuStartMain;
    // The intro plays once per installation: the flag lives in "setup.dat".
    if (!gIntroPlayed) {
        gIntroPlayed = 1;
        PlatTrace("first_intro", 1);
        VideoPlayFile("intro\\INTRO.AVI", nullptr, 0, 1);
        // The film runs as the step's callback until its end handler shows the main screen.
        if (gMenuCallback && gMenuStepState == 0) {
            gMenuSavedStepState = 1;
            gMenuStepState = 10;
        }
    } else {
        gVideoEndCallback = nullptr;
        MenuStartMain();
    }
    return 1;
}

// Makes the main screen the only one on the stack. State 1 leaves the actual entering to the next
// MenuStep.
int MenuStartMain() {
    FadeSet(-1, 0, nullptr, nullptr);
    ScreenFadeRun();
    gMenuHead = &MainMenuScreen;
    MainMenuScreen.next = nullptr;
    gMenuStepState = 1;
    gMenuSavedStepState = 1;
    return 1;
}

// ---- Stack ----

// The shared navigation state goes with the screen below while another is on top.
static void NavSave(MenuScreen* s) {
    s->savedBackAction = gMenuBackItem.action;
    s->savedBackTarget = gMenuBackItem.submenu;
    s->savedEscapeAction = gMenuEscapeItem.action;
    // Both entries get the same title; NavRestore reads only the first.
    s->savedTitle[0] = s->savedTitle[1] = gMenuTitleBar.text;
    s->savedTabStops = gTabStops;
}

static void NavRestore(const MenuScreen* s) {
    gMenuBackItem.action = s->savedBackAction;
    gMenuBackItem.submenu = s->savedBackTarget;
    gMenuEscapeItem.action = s->savedEscapeAction;
    gMenuTitleBar.text = s->savedTitle[0];
    gTabStops = s->savedTabStops;
}

void MenuPush(MenuScreen* screen) {
    if (!screen) return;
    // The head pushed again is only entered again: linking it over itself would loop the stack.
    if (gMenuHead != screen) {
        // The old head's navigation state must be saved before the new screen can change the
        // shared items. MenuPop gives it back.
        if (gMenuHead) NavSave(gMenuHead);
        screen->next = gMenuHead;
    }
    gMenuHead = screen;
    gMenuStepState = gMenuSavedStepState = 1;
    gMenuPressed = gMenuHoverItem = nullptr;
    // Needed at once, because the frame that pushes a screen can also draw it, before the next
    // step calls MenuScreenEnter.
    MenuScreenCentre(screen);
}

void MenuPop(MenuScreen* screen) {
    if (!screen) return;
    // Takes off the given screen and whatever lies above it. The step state is left to the caller;
    // MenuActivateNow sets it to 1 so that the uncovered screen is entered.
    gMenuHead = screen->next;
    if (gMenuHead) NavRestore(gMenuHead);
}

// Set nonzero, it lets the next MenuScreenEnter keep the queued input, and it clears itself there.
int32_t gMenuKeepInputOnce;

// Replaces the head without saving navigation state or touching screen->next, so the links below
// the new head are the caller's business. The old screen's hook is dropped.
void MenuSetScreen(MenuScreen* screen) {
    gMenuHead = screen;
    gMenuStepState = gMenuSavedStepState = 1;
    gMenuScreenHook = nullptr;
}

int MenuScreenEnter() {
    if (!gMenuHead) return 1;
    MenuScreenCentre(gMenuHead);
    // These may still point at items of the screen just left, and a stale press would activate one
    // of them.
    gMenuActivated = gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    gMenuDisplayFlags = uint8_t((gMenuDisplayFlags & ~0x04) | 0x10);
    if (gMenuKeepInputOnce) gMenuKeepInputOnce = 0;
    else InputFlush();
    return 0;
}

// ---- Layout ----

static void ImageSize(int image, int sprite, int* w, int* h) {
    *w = *h = 0;
    // A sprite begins with its width and height as two 16-bit values; they are copied out because
    // the data need not be aligned. A picture that is not loaded yields 0 by 0.
    if (sprite) {
        const uint8_t* s = SpriteData(gMenuSpriteBase + image);
        uint16_t wh[2];
        memcpy(wh, s, 4);
        *w = wh[0];
        *h = wh[1];
    } else if (image >= 0 && image < MENU_IMAGES && gMenuImages[image]) {
        *w = gMenuImages[image]->width;
        *h = gMenuImages[image]->height;
    }
}

void MenuScreenCentre(MenuScreen* screen) {
    if (!screen) return;
    // The first decoration's picture gives the screen its size. Without one the screen takes the
    // full display size and keeps the x and y it already has.
    MenuItem* d = screen->decoration[0];
    if (!d) {
        screen->width = gScreenWidth;
        screen->height = gScreenHeight;
        return;
    }
    int w, h;
    ImageSize(d->imageNormal, d->flagsB & 0x02, &w, &h);
    // A picture of 400 by 300 on a 640 by 480 display puts the screen at (120, 90).
    screen->x = (gScreenWidth - w) / 2;
    screen->y = (gScreenHeight - h) / 2;
    // MenuItemPlace ignores the offsets of items with this flag, so the decoration's x shifts the
    // whole screen instead.
    if (d->flagsC & 0x20) screen->x += d->x;
    screen->width = w;
    screen->height = h;
}

// Turns the previous item's rectangle in gMenuCursor into this item's, so the result depends on
// every item placed before it. The order of the steps matters: each reads x, y, w or h as the
// earlier ones left them.
void MenuItemPlace(const MenuItem* item, const MenuScreen* screen) {
    if (!item || !screen) return;
    // Starts at the previous item's right edge. It lasts only together with flag 0x02 or 0x20,
    // since otherwise the next test goes back to the screen's corner.
    if (item->flagsC & 0x40) gMenuCursor.x += gMenuCursor.w;
    if (!(item->flagsC & 0x02) && !(item->flagsC & 0x20)) {
        gMenuCursor.x = screen->x;
        gMenuCursor.y = screen->y;
    }
    // Spans the screen's width from its left edge. With D 0x02 and no stacking flag, y is measured
    // from the screen's bottom, so a negative item y moves it up.
    if (item->flagsC & 0x10) {
        gMenuCursor.x = screen->x;
        gMenuCursor.w = screen->width;
        if ((item->flagsD & 0x02) && !(item->flagsC & 0x80)) gMenuCursor.y = screen->y + screen->height;
    }
    if (item->flagsD & 0x01) gMenuCursor.x = screen->x + screen->width;
    // The reference width has to be kept before w changes: it is the previous item's, or the
    // screen's after flag 0x10.
    int p = gMenuCursor.w;
    // Here the item's width is a change to the reference width: 400 with an item width of -40
    // gives 360. Without the flag, a width of 0 means the screen's width.
    if (item->flagsC & 0x04) gMenuCursor.w = gMenuCursor.w + item->width;
    else gMenuCursor.w = item->width ? item->width : screen->width;
    // Moves to the middle of the reference width. With a reference of 400, an item 100 wide and an
    // x of -50, the left edge lands at 200 - 50 = 150, which centres it.
    if (item->flagsC & 0x08) gMenuCursor.x += p / 2;
    if ((item->flagsB & 0x02) && (item->flagsA & 0x18) == 8) gMenuCursor.x += p;
    // Stacks the item below the previous one, or above it with D 0x02. It uses the previous
    // height, so h may be replaced only after this: y 100 and h 20 give 120.
    if (item->flagsC & 0x80) gMenuCursor.y += (item->flagsD & 0x02) ? -gMenuCursor.h : gMenuCursor.h;
    gMenuCursor.h = item->height;
    if (!(item->flagsC & 0x20)) {
        gMenuCursor.x += item->x;
        gMenuCursor.y += item->y;
    }
}

static void CursorToScreen(MenuScreen* screen) {
    gMenuCursor.x = screen->x;
    gMenuCursor.y = screen->y;
    gMenuCursor.w = screen->width;
    gMenuCursor.h = screen->height;
    // The decorations are placed too, so the first item can be laid out relative to the last of
    // them.
    for (int i = 0; i < 2 && screen->decoration[i]; i++) MenuItemPlace(screen->decoration[i], screen);
}

static int MaskHit(const MenuItem* item, int mx, int my) {
    if (!(item->flagsB & 0x01)) return 1;
    int m = item->maskIndex;
    // An item whose mask is absent stays usable over its whole rectangle.
    if (m < 0 || m >= MENU_HIT_MASKS || !gMenuHitMasks[m]) return 1;
    int lx = mx - gMenuCursor.x, ly = my - gMenuCursor.y;
    // Without this test a point beyond the mask's right edge would read a pixel of the next row.
    // Neither value is negative, as MenuItemAt has already checked the rectangle.
    if (lx >= gMenuHitMaskWidth[m] || ly >= gMenuHitMaskHeight[m]) return 0;
    // The mask is read with its own width: a point outside it is no hit.
    size_t bit = size_t(lx) + size_t(ly) * size_t(gMenuHitMaskWidth[m]);
    // In a mask 100 wide, point (5, 2) is bit 205, found as bit 5 of byte 25.
    size_t bits = size_t(gMenuHitMaskWidth[m]) * size_t(gMenuHitMaskHeight[m]);
    return bit < bits && (gMenuHitMasks[m][bit / 8] >> (bit % 8) & 1);
}

MenuItem* MenuItemAt(MenuScreen* screen, int mx, int my) {
    if (!screen || !screen->items) return nullptr;
    CursorToScreen(screen);
    MenuItem* hit = nullptr;
    MenuCursorRect hitRect = gMenuCursor;
    for (MenuItem** p = screen->items; *p; p++) {
        MenuItem* it = *p;
        MenuItemPlace(it, screen);
        // The first item in the list wins where items overlap. Disabled items (0x40) and those
        // after the hit are still placed, but cannot be hit.
        if (hit || (it->flagsA & 0x40)) continue;
        if (mx >= gMenuCursor.x && mx < gMenuCursor.x + gMenuCursor.w && my >= gMenuCursor.y && my < gMenuCursor.y + gMenuCursor.h && MaskHit(it, mx, my)) {
            hit = it;
            hitRect = gMenuCursor;
        }
    }
    // The cursor is left on the item hit, so that a press remembers its rectangle.
    if (hit) gMenuCursor = hitRect;
    return hit;
}

// ---- Input ----

static int ItemKey(const MenuItem* it) {
    // With B 0x10 the hot key is a scan code, otherwise a character in lower case, as MenuHotkeyOf
    // returns it: 'N' (78) becomes 'n' (110).
    return (it->flagsB & 0x10) ? gMenuKeyScan : (gMenuKeyChar >= 'A' && gMenuKeyChar <= 'Z' ? gMenuKeyChar + 32 : gMenuKeyChar);
}

static int ItemMatchesKey(const MenuItem* it) {
    if (it->flagsA & 0x40) return 0;
    int scan = gMenuKeyScan;
    // A hot key of 0 means none; it must be ruled out first, or it would match a key that yields
    // no character.
    if (it->hotKey && it->hotKey == ItemKey(it)) return 1;
    if (scan == 28 && (it->flagsB & 0x20)) return 1;
    if (scan == 1 && (it->flagsB & 0x40)) return 1;
    return 0;
}

// The arrow keys walk the enabled items from top to bottom and Enter takes the highlighted
// one, so the screen can be used without a mouse.
static MenuItem* ArrowStep(MenuScreen* screen, int dir) {
    // With nothing highlighted every item counts as ahead, so Down starts at the top item and Up
    // at the bottom one.
    int curY = -1;
    if (gMenuHoverItem) {
        CursorToScreen(screen);
        for (MenuItem** p = screen->items; *p; p++) {
            MenuItemPlace(*p, screen);
            if (*p == gMenuHoverItem) curY = gMenuCursor.y;
        }
    }
    MenuItem* best = nullptr;
    MenuItem* wrap = nullptr;
    int bestY = 0, wrapY = 0;
    CursorToScreen(screen);
    for (MenuItem** p = screen->items; *p; p++) {
        MenuItemPlace(*p, screen);
        // Disabled (0x40) and hidden (0x80) items are skipped, but only after placing, because
        // later items may be relative to them.
        if ((*p)->flagsA & 0xC0) continue;
        int y = gMenuCursor.y;
        bool ahead = curY < 0 ? true : dir > 0 ? y > curY : y < curY;
        if (ahead && (!best || (dir > 0 ? y < bestY : y > bestY))) { best = *p; bestY = y; }
        // The item to wrap to is the topmost for Down and the bottommost for Up. With items at y
        // 100, 140 and 180, Down from 180 finds none ahead and returns to 100.
        if (!wrap || (dir > 0 ? y < wrapY : y > wrapY)) { wrap = *p; wrapY = y; }
    }
    return best ? best : wrap;
}

static uint32_t sMenuRepeatStamp;

// Returns 1 for items that act on the press itself, once (B 0x04) or repeatedly while held (B
// 0x08). The others wait for MenuActivate on release.
static int MenuPress(MenuItem* it) {
    gMenuPressedRect = gMenuCursor;
    MenuSoundPlayIndex(MENU_SOUND_PRESS);
    if (it->flagsB & 0x0C) {
        sMenuRepeatLeft = 50;
        sMenuRepeatStamp = gMenuNow;
        gMenuActivated = it;
        return 1;
    }
    return 0;
}

static int MenuActivate(MenuItem* it) {
    MenuSoundPlayIndex(MENU_SOUND_ACTIVATE);
    // A repeating item has done its work while held, so its release only lets go. The cleared
    // gMenuActivated also tells MenuRunAction to end an action still running.
    if (it->flagsB & 0x08) {
        gMenuPressed = gMenuKeyHeld = gMenuActivated = nullptr;
        return 0;
    }
    gMenuActivated = it;
    gMenuPressed = gMenuKeyHeld = nullptr;
    return 1;
}

// Returns 1 as soon as something is to be activated, leaving later events in the queue for another
// call. With 0, the step has nothing to activate.
int MenuHandleInput() {
    MenuScreen* screen = gMenuPopup ? gMenuPopup : gMenuHead;
    if (!screen || !screen->items) return 0;
    if (gMenuDisplayFlags & 0x01) {
        while (InputPollKey()) {
            CursorToScreen(screen);
            if (gMenuEvent == 1) {
                // A plain text field (no edit-field record) takes the typed keys at once.
                bool taken = false;
                for (MenuItem** p = screen->items; *p && !taken; p++)
                    if (((*p)->flagsD & 0x10) && !(*p)->data && SaveFieldKey(gMenuKeyScan, gMenuKeyChar)) taken = true;
                if (taken) continue;
                // An enabled edit field takes the first key other than Escape, before any
                // later hot key.
                for (MenuItem** p = screen->items; *p; p++) {
                    MenuItem* it = *p;
                    if ((it->flagsA & 0x40) || !(it->flagsD & 0x10) || !it->data || gMenuKeyScan == 1) continue;
                    // Set before the focus call, so that the field can find the waiting key, and
                    // withdrawn if the focus is refused.
                    gEditFieldKeyPending = 1;
                    if (WidgetSetFocus(it)) return 1;
                    gEditFieldKeyPending = 0;
                }
                bool claimed = false;
                for (MenuItem** p = screen->items; *p && !claimed; p++) claimed = ItemMatchesKey(*p);
                // The arrows walk the items unless an item of the screen claims them.
                if ((gMenuKeyScan == 200 || gMenuKeyScan == 208) && !claimed) {
                    MenuItem* h = ArrowStep(screen, gMenuKeyScan == 200 ? -1 : 1);
                    if (h != gMenuHoverItem) MenuSoundPlayIndex(MENU_SOUND_HOVER);
                    gMenuHoverItem = h;
                    continue;
                }
                MenuItem* match = nullptr;
                for (MenuItem** p = screen->items; *p && !match; p++) {
                    // Placing stops at the match, which leaves gMenuCursor on it for MenuPress to
                    // remember.
                    MenuItemPlace(*p, screen);
                    if (ItemMatchesKey(*p)) match = *p;
                }
                if (!match && gMenuKeyScan == 28 && gMenuHoverItem && !(gMenuHoverItem->flagsA & 0x40))
                    match = gMenuHoverItem;
                // While one key holds an item, further key-down events, including the keyboard's
                // own repeats, press nothing.
                if (match && !gMenuKeyHeld) {
                    gMenuPressed = gMenuKeyHeld = match;
                    if (MenuPress(match)) return 1;
                }
            } else if (gMenuEvent == 2 && gMenuKeyHeld) {
                MenuItem* match = nullptr;
                for (MenuItem** p = screen->items; *p && !match; p++)
                    if (ItemMatchesKey(*p)) match = *p;
                if (!match && gMenuKeyScan == 28 && gMenuKeyHeld == gMenuHoverItem) match = gMenuHoverItem;
                // The release counts only if it belongs to the item still pressed.
                if (match && match == gMenuPressed) return MenuActivate(match);
                if (!match) gMenuKeyHeld = nullptr;
            }
        }
    }
    if (gMenuDisplayFlags & 0x02) {
        while (InputPollMouse()) {
            MenuItem* hover = MenuItemAt(screen, gMenuMouseX, gMenuMouseY);
            if (hover != gMenuHoverItem && hover) MenuSoundPlayIndex(MENU_SOUND_HOVER);
            if (!hover) {
                // Moving off all items abandons the press. Moving onto a different item, below,
                // falls back to the one held by key, if there is one.
                if (gMenuHoverItem) gMenuPressed = nullptr;
            } else if (gMenuPressed && gMenuPressed != hover) {
                gMenuPressed = gMenuKeyHeld;
            }
            gMenuHoverItem = hover;
            if (gMenuEvent == 8 && gMenuPressed) {
                gMenuActivated = gMenuPressed;
                gMenuPressed = gMenuKeyHeld = nullptr;
                MenuSoundPlayIndex(MENU_SOUND_ACTIVATE);
                return 1;
            }
            // Event 3 presses any item and 4 releases it; 5 and 6 do the same only for items with
            // D 0x40.
            if (gMenuEvent == 3 || (gMenuEvent == 5 && hover && (hover->flagsD & 0x40))) {
                gMenuPressed = hover;
                if (hover && MenuPress(hover)) return 1;
            } else if (gMenuPressed && gMenuPressed != gMenuActivated &&
                       ((gMenuEvent == 6 && (gMenuPressed->flagsD & 0x40)) || gMenuEvent == 4)) {
                // An item already activated by its press is excluded by the test, so the release
                // does not run it twice.
                return MenuActivate(gMenuPressed);
            } else if (gMenuEvent == 4) {
                gMenuPressed = nullptr;
            }
        }
    }
    if (gMenuKeyHeld) gMenuPressed = gMenuKeyHeld;
    if (gMenuPressed && (gMenuPressed->flagsB & 0x08)) {
        // An item disabled while held is let go through MenuActivate, which returns 0 for
        // repeating items.
        if (gMenuPressed->flagsA & 0x40) return MenuActivate(gMenuPressed);
        // Menu time since the last look, the steps of the running action included.
        sMenuRepeatLeft -= int32_t(gMenuNow - sMenuRepeatStamp);
        sMenuRepeatStamp = gMenuNow;
        // From 50, steps of 20 leave 30, 10 and then -10, which fires. MenuPress starts again from
        // 50, so the overshoot is not carried over.
        if (sMenuRepeatLeft <= 0) {
            gMenuCursor = gMenuPressedRect;
            return MenuPress(gMenuPressed);
        }
    }
    return 0;
}

// ---- Step and frame ----

void MenuRunCallbacks() {
    // A nonzero result clears the pointer, even if the hook has just put another one there; a hook
    // that installs a successor must return 0.
    if (gMenuScreenHook && gMenuScreenHook()) gMenuScreenHook = nullptr;
    if (gMenuBackgroundHook && gMenuBackgroundHook()) gMenuBackgroundHook = nullptr;
}

static void MenuActivateNow() {
    MenuItem* it = gMenuActivated;
    if (!it) { gMenuStepState = 3; return; }
    // The submenu is pushed before the action runs, so the action finds the new screen as head.
    if (it->submenu) MenuPush(it->submenu);
    else gMenuStepState = 2;
    gMenuCallback = it->action;
    // Flag A 0x20 closes the item's screen. The bottom screen has no next and is never popped
    // here.
    if ((it->flagsA & 0x20) && gMenuHead && gMenuHead->next) {
        MenuPop(gMenuHead);
        gMenuStepState = 1;
        gMenuPressed = gMenuHoverItem = nullptr;
    }
    if (it->action) {
        // Saves 1 after a push or pop and 2 otherwise, before 10 replaces it.
        gMenuSavedStepState = gMenuStepState;
        gMenuStepState = 10;
    }
}

static void MenuRunAction() {
    if (!gMenuCallback) {
        gMenuStepState = gMenuSavedStepState;
        return;
    }
    // Remembered so that a callback installed by the action itself is not cleared as if it were
    // the finished one.
    MenuStepFn running = gMenuCallback;
    int done = running();
    // An action may leave the menus, close the program or show another screen itself.
    if (gMenuStepState != 10) {
        if (done && gMenuCallback == running) gMenuCallback = nullptr;
        if (gMenuStepState == 9) MenuActivateNow();
        else if (done) gMenuActivated = nullptr;
        return;
    }
    if (!done) {
        MenuItem* was = gMenuActivated;
        // Flag D 0x08 lets input through while the action runs, so a held item can be released or
        // another one can take over.
        if (was && (was->flagsD & 0x08)) {
            if (MenuHandleInput()) {
                gMenuDisplayFlags |= 0x01 | 0x02 | 0x40;
                gMenuStepState = 9;
                MenuActivateNow();
                return;
            }
            // The input let go of the item without taking another: the action ends.
            if (!gMenuActivated) done = 1;
        }
        if (!done) return;
    }
    gMenuCallback = nullptr;
    gMenuActivated = nullptr;
    MenuScreen* head = gMenuHead;
    // Flag 0x04 asks for the head's Enter item (B 0x20) to be activated as soon as this action
    // ends. It is cleared first, so it works once.
    if ((gMenuDisplayFlags & 0x04) && head && head->items) {
        gMenuDisplayFlags &= uint8_t(~0x04);
        for (MenuItem** p = head->items; *p; p++)
            if ((*p)->flagsB & 0x20) {
                gMenuActivated = *p;
                gMenuStepState = 9;
                MenuActivateNow();
                return;
            }
    }
    gMenuStepState = gMenuSavedStepState;
    gMenuSavedStepState = 10;
}

void MenuStep() {
    uint32_t now = TimerNow();
    sMenuElapsed = now - sMenuPrevTime;
    sMenuPrevTime = now;
    // One time for the whole step; the repeat countdown is measured with it.
    gMenuNow = now;
    MenuRunCallbacks();
    switch (gMenuStepState) {
    case 0:
        if (!MenuInit()) {
            gAppExitCode = 1;   // a failed start-up is not a normal exit
            AppClose();
        }
        break;
    case 1:
        gMenuCallback = nullptr;
        MenuScreenEnter();
        gMenuStepState = 3;
        break;
    case 2:
        gMenuStepState = 3;
        break;
    case 3:
        // Brings the cursor back after an activation has hidden it.
        gMenuDisplayFlags &= uint8_t(~0x40);
        if (MenuHandleInput()) {
            gMenuDisplayFlags |= 0x01 | 0x02 | 0x40;
            gMenuStepState = 9;
            MenuActivateNow();
        }
        break;
    case 9:
        MenuActivateNow();
        break;
    case 10:
        MenuRunAction();
        break;
    default:
        gMenuStepState = 1;
        break;
    }
}

void MenuFrame() {
    MenuStep();
    if (gGameState == GS_CLOSING) return;
    if (gGameState == GS_MENU) {
        MenuScreen* screen = gMenuHead;
        // A pushed screen whose action is still running has not been entered yet, so the one below
        // stays in view.
        if (screen && gMenuSavedStepState == 1 && gMenuStepState == 10 && screen->next) screen = screen->next;
        // While a film plays it owns the picture.
        if ((gMenuDisplayFlags & 0x10) && screen && !VideoIsPlaying()) {
            MenuScreenDraw(screen);
            if (gMenuPopup) MenuScreenDraw(gMenuPopup);
            if ((gMenuDisplayFlags & 0x20) && !(gMenuDisplayFlags & 0x40)) {
                CursorAnimate(11);
                CursorDraw();
            }
            ScreenFlip();
        } else if (VideoIsPlaying()) {
            ScreenFlip();
        }
        return;
    }
    // Reached when the step has left the menus: leftover menu input is thrown away before the
    // first full redraw of the game.
    InputFlush();
    GameRedrawFull();
    RefreshClocks();
}

// ---- Drawing ----

int MenuScreenDrawBackground(MenuScreen* screen) {
    // A negative background leaves the buffer as it is, so the screen appears over what was drawn
    // before. A valid number without a loaded picture gives black.
    int b = screen->background;
    if (gBackBuffer && b >= 0 && b < MENU_IMAGES && gMenuImages[b]) {
        const GfxImage* g = gMenuImages[b];
        // The picture covers what it can; a smaller one leaves the rest black.
        if (g->width < gScreenWidth || g->height < gScreenHeight)
            memset(gBackBuffer, 0, size_t(gBackBufferPitch) * size_t(gScreenHeight));
        ImageDrawClippedX(g, 0, 0, 0, gScreenWidth);
    } else if (gBackBuffer && b >= 0) {
        memset(gBackBuffer, 0, size_t(gBackBufferPitch) * size_t(gScreenHeight));
    }
    CursorToScreen(screen);
    for (int i = 0; i < 2 && screen->decoration[i]; i++) {
        MenuItem* d = screen->decoration[i];
        CursorToScreen(screen);
        for (int k = 0; k <= i; k++) MenuItemPlace(screen->decoration[k], screen);
        if (d->draw && !(d->flagsA & 0x80)) d->draw(d);
    }
    return 1;
}

int MenuScreenDraw(MenuScreen* screen) {
    if (!screen) return 0;
    MenuScreenDrawBackground(screen);
    // Drawing the background has moved the cursor, so the walk over the items starts afresh.
    CursorToScreen(screen);
    for (MenuItem** p = screen->items; p && *p; p++) {
        MenuItemPlace(*p, screen);
        if ((*p)->draw && !((*p)->flagsA & 0x80)) {
            // A draw function may change the cursor, but the next item is placed relative to this
            // rectangle.
            MenuCursorRect keep = gMenuCursor;
            (*p)->draw(*p);
            gMenuCursor = keep;
        }
    }
    return 0;
}

// The first '&' followed by a character decides: "&Load" gives 'l'. The 0 for no hot key is the
// value that ItemMatchesKey skips.
int MenuHotkeyOf(const char16_t* text) {
    for (const char16_t* p = text; p && *p; p++)
        if (*p == u'&' && p[1]) {
            char16_t c = p[1];
            return c >= u'A' && c <= u'Z' ? c + 32 : c;
        }
    return 0;
}

