// The menu services: the screen fade, the sliding panels and the message box pop-up.
#include "frontend/menu_services.h"
#include "frontend/menu_widgets.h"
#include "defs/texts.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/input.h"
#include "engine/textlayout.h"
#include "platform/plat.h"
#include <cstring>

// Runs the menus' timed effects and their pop-up on shared records. A fade or slide is a small
// state machine: its record is filled first, then each step call reads the clock and moves it on,
// and the blocking runners repeat that step with a keep-alive call and a 10 ms sleep until it
// reports done. The message box does not block. Showing one loads a record into the single shared
// box screen and points gMenuPopup at it, and the button actions carry on from there. The labels
// must be bound before a box is shown.
FadeParams  gFade;
SlideRecord gSlide;
void (*gMenuKeepAlive)();

// ---- Fade ----

void FadeSet(int outImage, int inImage, MenuStepFn end, void (*step)(const GfxImage*)) {
    gFade.out = outImage >= 0 && outImage < MENU_IMAGES ? gMenuImages[outImage] : nullptr;
    gFade.in = inImage >= 0 && inImage < MENU_IMAGES ? gMenuImages[inImage] : nullptr;
    gFade.end = end;
    gFade.step = step;
    // Phase 0 makes the next step take its own start time, so a delay between setting the fade and
    // running it does not shorten it.
    gFade.phase = 0;
    gFade.duration = FADE_HALF_MS;
}

// Level 0 is the full picture and 31 the darkest step used here. The size is 4 header bytes plus 2
// per pixel. Without a picture the hook is not called either.
static void FadeCopy(const GfxImage* g, int level) {
    if (!g) return;
    ScreenCopyFaded(g, 4u + uint32_t(g->width) * uint32_t(g->height) * 2u, level);
    if (gFade.step) gFade.step(g);
}

// Phase 1 darkens the old picture, phase 2 brightens the new one and phase 3 cleans up. With a
// duration of 500, 250 ms gives level 250 * 32 / 500 = 16 on the way out, and 750 ms gives 31 - 16
// = 15 on the way in.
int ScreenCrossFade() {
    if (gFade.duration == 0) gFade.duration = FADE_HALF_MS;
    uint32_t now = TimerNow();
    // A fade with nothing to show and nothing to call ends at once.
    if (gFade.phase == 0 && !gFade.out && !gFade.in && !gFade.end) {
        gMenuDisplayFlags |= 0x10;
        return 1;
    }
    if (gFade.phase == 0) {
        gFade.elapsed = 0;
        gFade.start = now;
        gMenuDisplayFlags &= uint8_t(~0x10);
        if (!gFade.out) {
            gFade.phase = 2;
            // Backdating the start by one half skips the fade-out: the next step already finds
            // elapsed at the duration or beyond and begins the fade-in at level 31.
            gFade.start = now - gFade.duration;
            ScreenFlip();
            return 0;
        }
        gFade.phase = 1;
    }
    gFade.elapsed = now - gFade.start;
    if (gFade.phase == 1) {
        uint32_t level = gFade.elapsed * 32 / gFade.duration;
        if (level >= 32) {
            gFade.phase = gFade.in ? 2 : 3;
            level = 31;
        }
        FadeCopy(gFade.out, int(level));
        ScreenFlip();
        return 0;
    }
    if (gFade.phase == 2) {
        int level = 31 - int((gFade.elapsed - gFade.duration) * 32 / gFade.duration);
        // Before the second half begins, the unsigned subtraction above would wrap, so the level
        // is pinned to dark.
        if (gFade.elapsed < gFade.duration) level = 31;
        if (level < 0) {
            gFade.phase = 3;
            level = 0;
        }
        FadeCopy(gFade.in, level);
        ScreenFlip();
        return 0;
    }
    gFade.out = gFade.in = nullptr;
    gFade.start = gFade.elapsed = 0;
    gFade.phase = 0;
    gFade.step = nullptr;
    gMenuDisplayFlags |= 0x10;
    // The handler is taken out and the record cleared before the call, so a handler that sets up
    // another fade does not have it wiped on return.
    MenuStepFn end = gFade.end;
    gFade.end = nullptr;
    return end ? end() : 1;
}

int ScreenFadeRun() {
    // Never longer than its two halves: a clock that stands still ends it by the step count.
    int steps = int(2 * (gFade.duration ? gFade.duration : FADE_HALF_MS) / 10 + 8);
    for (int i = 0; i < steps; i++) {
        int r = ScreenCrossFade();
        // The first step leaves phase 0 unless there is nothing to do, so finding it here means
        // the fade has ended. A handler result of 0 is turned into 1.
        if (gFade.phase == 0) return r ? r : 1;
        if (gMenuKeepAlive) gMenuKeepAlive();
        PlatSleep(10);
    }
    // Out of steps: the fade ends where it stands.
    gFade.phase = 3;
    int r = ScreenCrossFade();
    return r ? r : 1;
}

// ---- Slides ----

int SlideStep(SlideRecord* s) {
    if (!s || !s->target) return 1;
    uint32_t now = TimerNow();
    int sx = s->direction ? s->inX : s->outX, sy = s->direction ? s->inY : s->outY;
    int ex = s->direction ? s->outX : s->inX, ey = s->direction ? s->outY : s->inY;
    if (s->duration <= 0) s->duration = SLIDE_MS;
    // Progress 0 means not started. It becomes 1 here, not 0, so that the next call does not start
    // over.
    if (s->progress == 0) {
        s->last = now;
        s->target->x = sx;
        s->target->y = sy;
        s->progress = 1;
        return 0;
    }
    s->progress += int32_t(now - s->last);
    s->last = now;
    if (s->progress > s->duration) s->progress = s->duration;
    // The end is tested before moving, so the final position is returned as unfinished once and
    // the caller gets to draw it.
    if (s->target->x == ex && s->target->y == ey) {
        s->progress = 0;
        return 1;
    }
    // Linear from start to end: from -520 to 0 in 400 ms, progress 100 gives -520 + 520 * 100 /
    // 400 = -390.
    s->target->x = sx + (ex - sx) * s->progress / s->duration;
    s->target->y = sy + (ey - sy) * s->progress / s->duration;
    return 0;
}

static int DecorationWidth(const MenuItem* it) {
    return (it->flagsB & 0x02) ? MenuSpriteWidth(it->imageNormal) : it->width;
}

// Both y ends are the panel's own y, so only x moves. With centreOnce the screen is centred before
// the loop, otherwise again after each step.
static void SlideRun(MenuItem* panel, MenuItem* title, int direction, int centreOnce) {
    if (!panel || !gMenuHead) return;
    int w = DecorationWidth(panel);
    panel->width = w;
    gSlide = SlideRecord{};
    gSlide.inX = title ? -DecorationWidth(title) / 2 : 0;
    gSlide.outX = -320 - w;
    gSlide.inY = gSlide.outY = panel->y;
    gSlide.duration = SLIDE_MS;
    gSlide.direction = direction;
    gSlide.target = panel;
    if (centreOnce) MenuScreenCentre(gMenuHead);
    int steps = SLIDE_MS / 10 + 8;
    for (int i = 0; i < steps; i++) {
        int done = SlideStep(&gSlide);
        // The title keeps the panel's width plus twice the panel's distance from its resting
        // place: a panel 100 away puts it 200 further right, and both settle together.
        if (title) title->x = 2 * (panel->x > gSlide.inX ? panel->x - gSlide.inX : gSlide.inX - panel->x) + panel->width;
        if (!centreOnce) MenuScreenCentre(gMenuHead);
        MenuScreenDraw(gMenuHead);
        ScreenFlip();
        if (done) return;
        if (gMenuKeepAlive) gMenuKeepAlive();
        PlatSleep(10);
    }
    // Reached only when the steps ran out, for instance with a clock that stands still; the panel
    // is put at its end place.
    panel->x = direction ? gSlide.outX : gSlide.inX;
}

void MenuPanelSlide(int direction) {
    if (gMenuHead) SlideRun(gMenuHead->decoration[0], nullptr, direction, 0);
}
void MenuPanelSlideH(int direction) {
    if (gMenuHead) SlideRun(gMenuHead->decoration[0], nullptr, direction, 1);
}
// The panel and the title bar beside it (the screen's second decoration) move as a pair.
void MenuPanelSlidePair(int direction) {
    if (gMenuHead) SlideRun(gMenuHead->decoration[0], gMenuHead->decoration[1], direction, 0);
}

// ---- Message boxes ----

static char16_t sOneButtonText[MSGBOX_TEXT];
MessageBoxRecord QuitProgramBox = {nullptr, {}, {MenuExitProgram, PopupClose}, {}};
MessageBoxRecord QuitGameBox    = {nullptr, {}, {QuitToMainMenu, MsgBoxNoRedraw}, {}};
MessageBoxRecord DeleteSaveBox  = {nullptr, {}, {SaveDelete, PopupClose}, {}};
MessageBoxRecord OneButtonBox   = {sOneButtonText, {}, {PopupClose}, {}};

//                              submenu  action  A     B     C     D     draw        images          x   y   w    h  key data     mask text
static MenuItem sBoxDecoration = {nullptr, nullptr, 0x40, 0x02, 0x00, 0x00, WidgetDraw, MENU_SPRITE_BOX, 0, 0, 0, 0, 0, 0, 0, nullptr, 0, nullptr, nullptr};
static void BoxTextDraw(MenuItem* it);
static MenuItem sBoxText       = {nullptr, nullptr, 0x59, 0x00, 0x04, 0x04, BoxTextDraw, 0, 0, 0, 32, 0, -64, 40, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sBoxButton[3];
MenuItem* gMessageBoxButtons[3] = {&sBoxButton[0], &sBoxButton[1], &sBoxButton[2]};
static MenuItem* sBoxItems[5] = {&sBoxText, nullptr, nullptr, nullptr, nullptr};
MenuScreen MessageBoxScreen = {sBoxItems, -1, {&sBoxDecoration, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

static int sBoxButtonY;          // the buttons' row, from the box's top

// The text stays above the buttons: a text too long for its place at the box's font takes a
// smaller menu font, and only when even that is too tall does it begin higher up.
static int BoxTextPlace(const char16_t* text, MenuRect* box, int flags) {
    static const int kFonts[3] = {1, 0, 2};
    int bottom = MessageBoxScreen.y + sBoxButtonY - 4, font = 2, h = 0;
    box->bottom = bottom;
    for (int f : kFonts) {
        font = f;
        h = MenuTextMeasure(f, text, box, flags);
        if (box->top + h <= bottom) break;
    }
    int highest = MessageBoxScreen.y + 16;
    // With the buttons at 158 the text must end at 154 from the box's top. A height of 110 moves
    // its top to 44; it never begins above 16.
    if (box->top + h > bottom) box->top = bottom - h > highest ? bottom - h : highest;
    box->bottom = box->top + h;
    return font;
}

static int BoxTextFlags(const MenuItem* it) { return it->flagsA | it->flagsB << 8 | it->flagsC << 16 | it->flagsD << 24; }

static void BoxTextDraw(MenuItem* it) {
    if (!it || !it->text) return;
    MenuRect box = {gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, 0};
    int font = BoxTextPlace(it->text, &box, BoxTextFlags(it));
    MenuTextDraw(font, 0, it->text, &box, BoxTextFlags(it));
}

// Uses the position and button row left by the last MessageBoxShow, so call it only after the box
// has been shown.
int MessageBoxTextFit(const char16_t* text, int* top) {
    MenuRect box = {MessageBoxScreen.x + 32, MessageBoxScreen.y + sBoxText.y, MessageBoxScreen.x + MessageBoxScreen.width - 32, 0};
    int font = BoxTextPlace(text, &box, BoxTextFlags(&sBoxText));
    if (top) *top = box.top - MessageBoxScreen.y;
    return font;
}

// The free width is split into n + 1 equal gaps inside a 16 pixel border. For W 320 and two
// buttons the gap is (320 - 32 - 192) / 3 = 32, giving x 48 and 176.
void MessageBoxLayout(int W, int H, int n, int* xs, int* buttonY, int* textY) {
    int gap = (W - 32 - 96 * n) / (n + 1);
    for (int k = 0; k < n; k++) xs[k] = 16 + gap + k * (gap + 96);
    *buttonY = (H - 32) * 3 / 4 + 8;
    *textY = (H - 32) / 4 + 8;
}

void MessageBoxShow(MessageBoxRecord* box) {
    if (!box) return;
    MenuScreenCentre(&MessageBoxScreen);
    int W = MessageBoxScreen.width, H = MessageBoxScreen.height;
    // Only the pointer is kept, here and for the labels, so the strings must outlive the box.
    sBoxText.text = box->text;
    int n = 0;
    while (n < 3 && box->labels[n]) n++;
    int xs[3], by, ty;
    MessageBoxLayout(W, H, n, xs, &by, &ty);
    sBoxText.y = ty;
    sBoxButtonY = by;
    for (int k = 0; k < n; k++) {
        MenuItem& b = sBoxButton[k];
        b = MenuItem{};
        b.action = box->actions[k];
        b.flagsA = 0x01;
        // Only the last button gets 0x40, which gives it Escape; in a one-button box that is the
        // sole button.
        b.flagsB = uint8_t(0x80 | 0x20 | (k == n - 1 ? 0x40 : 0));
        b.draw = WidgetDraw;
        b.x = xs[k];
        b.y = by;
        b.width = 96;
        b.height = gMenuFonts[1].height;
        b.text = box->labels[k];
        b.hotKey = box->hotKeys[k] ? box->hotKeys[k] : MenuHotkeyOf(box->labels[k]);
        sBoxItems[1 + k] = &b;
    }
    // Ends the list after this box's buttons; otherwise a two-button box shown after a
    // three-button one would keep the old third.
    sBoxItems[1 + n] = nullptr;
    gMenuPopup = &MessageBoxScreen;
    // Forgets items pressed or hovered on the screen below, and buttons of an earlier box, since
    // the button items are reused.
    gMenuPressed = gMenuHoverItem = gMenuKeyHeld = nullptr;
    gMenuDisplayFlags |= 0x01 | 0x02 | 0x10;
    static int32_t sShown;
    PlatTrace("menu_ask", ++sShown);
}

int PopupClose() {
    gMenuPopup = nullptr;
    gMenuStepState = 3;
    return 1;
}

// Copies the text into a static buffer, so the caller's string may go away. At most 255 characters
// are kept, null shows an empty text, and the next call overwrites it.
void MenuMessageBox(const char16_t* text) {
    size_t i = 0;
    for (; text && text[i] && i + 1 < MSGBOX_TEXT; i++) sOneButtonText[i] = text[i];
    sOneButtonText[i] = 0;
    MessageBoxShow(&OneButtonBox);
}

// A text number of 0 leaves the record's text alone, which keeps OneButtonBox on its static
// buffer. The third label is null, so a bound box has at most two buttons.
static void BindBox(MessageBoxRecord* box, int text, int l0, int l1) {
    if (text) box->text = GameText(text);
    box->labels[0] = l0 ? GameText(l0) : nullptr;
    box->labels[1] = l1 ? GameText(l1) : nullptr;
    box->labels[2] = nullptr;
    for (int k = 0; k < 2; k++) box->hotKeys[k] = box->labels[k] ? MenuHotkeyOf(box->labels[k]) : 0;
}

void MessageBoxesBind() {
    BindBox(&QuitProgramBox, 669, 613, 615);
    BindBox(&QuitGameBox, 670, 613, 615);
    BindBox(&DeleteSaveBox, 672, 613, 615);
    BindBox(&OneButtonBox, 0, 608, 0);
}
