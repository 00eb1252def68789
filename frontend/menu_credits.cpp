// The credits scroller.
#include "frontend/menu_credits.h"
#include "frontend/menu_services.h"
#include "frontend/menu_widgets.h"
#include "engine/base.h"
#include "engine/clock.h"
#include "engine/display.h"
#include "engine/input.h"
#include "engine/res.h"
#include "engine/textlayout.h"
#include "platform/plat.h"
#include <cstring>

// Scrolls a text file up a column over the credits picture until it runs out or the user presses
// something. ScrollTextStart loads the text and installs a screen hook; MenuCredits passes
// ScrollTextFrame, which then moves the text on every menu step. CreditsDraw paints from sFirst at
// the item's y, the two values that ScrollTextFrame advances together. ScrollTextFinish fades out,
// frees the text and returns to the main screen.
enum { CREDITS_IMAGE = 2, CREDITS_SPEED = 30 };

//                              submenu  action   A     B     C     D     draw         images   x    y    w    h  key data     mask text
static MenuItem sCreditsText = {nullptr, nullptr, 0x41, 0x00, 0x00, 0x00, CreditsDraw, 0, 0, 0, 440, 410, 96, 44, 0, nullptr, 0, nullptr, nullptr};
static MenuItem* sCreditsItems[] = {&sCreditsText, nullptr};
MenuScreen CreditsScreen = {sCreditsItems, CREDITS_IMAGE, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

static char16_t*       sText;        // the whole text, zero-terminated
// Points into sText, and is null when no text is loaded; drawing and scrolling then do nothing.
static const char16_t* sFirst;       // the first line still shown
static uint32_t        sStart, sLast;

const char16_t* ScrollTextFirstLine() { return sFirst; }
int ScrollTextPosition() { return sCreditsText.y; }

static void SlotGrey(int v) {
    gMenuColourSlots[3].r = gMenuColourSlots[3].g = gMenuColourSlots[3].b = v;
    MenuFontSetColour(sCreditsText.flagsA & 3, 3);
}

void CreditsDraw(MenuItem* it) {
    if (!sFirst) return;
    const GfxImage* bg = gMenuImages[CREDITS_IMAGE];
    int x0 = it->x, x1 = it->x + it->width;
    // Repaints the column's strip of the picture, so that text drawn earlier does not remain when
    // the fade calls this directly.
    if (bg) ImageDrawClippedX(bg, 0, 0, x0, x1);
    int font = it->flagsA & 3, fh = gMenuFonts[font].height;
    if (fh <= 0) fh = 16;
    const char16_t* p = sFirst;
    for (int y = it->y; y < 480 && *p; y += fh) {
        const char16_t* end = TxtLineEnd(&p);
        char16_t line[256];
        // A line is cut to 255 characters to fit the buffer, but p still moves past all of it.
        size_t n = size_t(end - p) < 255 ? size_t(end - p) : 255;
        memcpy(line, p, n * sizeof(char16_t));
        line[n] = 0;
        MenuRect r = {x0, y, x1, y + fh};
        MenuTextDraw(font, 3, line, &r, TEXT_LITERAL_AMP);
        p = end;
        TextNextLine(&p);
    }
}

// While the credits fade out, the text fades with their picture.
static void CreditsFadeStep(const GfxImage* picture) {
    if (picture != gMenuImages[CREDITS_IMAGE]) return;
    // With a duration of 500, an elapsed time of 100 gives 255 - 51 = 204. A zero duration is
    // taken as 1 to avoid dividing by zero.
    int grey = 255 - int(gFade.elapsed * 255 / (gFade.duration ? gFade.duration : 1));
    SlotGrey(grey < 0 ? 0 : grey);
    CreditsDraw(&sCreditsText);
}

int ScrollTextStart(const char* file, MenuStepFn hook) {
    gMenuHead = &CreditsScreen;
    CreditsScreen.next = &MainMenuScreen;
    gMenuScreenHook = hook;
    gMenuCallback = nullptr;
    // Skips state 1, so the menu step does not enter the screen in the usual way.
    gMenuStepState = 3;
    MemFree(sText);
    sText = nullptr;
    uint32_t size = 0;
    uint8_t* raw = static_cast<uint8_t*>(ResLoad(file, &size));
    // UTF-16 after its byte-order mark; an odd last byte is not a character.
    uint32_t units = raw && size >= 2 ? size / 2 - 1 : 0;
    sText = static_cast<char16_t*>(MemAllocZeroed(units + 1, sizeof(char16_t)));
    if (!sText) AppFatal("not enough memory for %s", file);
    // The first two bytes are skipped: a file of 10 or 11 bytes gives 4 characters. A file that
    // failed to load gives an empty text, which ends on the first frame.
    if (units) memcpy(sText, raw + 2, size_t(units) * 2);
    sText[units] = 0;
    MemFree(raw);
    TxtUnescape(sText);
    sFirst = sText;
    sCreditsText.y = 480;
    SlotGrey(255);
    // With keyboard and mouse off for the menu, MenuHandleInput leaves the queued events to
    // ScrollTextFrame.
    gMenuDisplayFlags &= uint8_t(~(0x20 | 0x02 | 0x01));
    FadeSet(-1, CREDITS_IMAGE, nullptr, nullptr);
    ScreenFadeRun();
    InputFlush();
    // Taken after the fade, or the text would jump ahead by the time it took.
    sStart = sLast = TimerNow();
    static int32_t sShown;
    PlatTrace("credits", ++sShown);
    return 1;
}

int MenuCredits() {
    FadeSet(0, -1, nullptr, nullptr);
    ScreenFadeRun();
    sCreditsText.x = 340;
    sCreditsText.width = 300;
    return ScrollTextStart("info\\CREDITS.TXT", ScrollTextFrame);
}

static int ScrollTextFinish() {
    gMenuDisplayFlags |= 0x20 | 0x02 | 0x01;
    gMenuHead = &MainMenuScreen;
    MainMenuScreen.next = nullptr;
    // The text must still exist here, because CreditsFadeStep draws it during the fade.
    FadeSet(CREDITS_IMAGE, 0, nullptr, CreditsFadeStep);
    ScreenFadeRun();
    SlotGrey(255);
    MemFree(sText);
    sText = nullptr;
    sFirst = nullptr;
    gMenuCallback = nullptr;
    gMenuStepState = 3;
    InputFlush();
    static int32_t sEnded;
    PlatTrace("credits_end", ++sEnded);
    return 1;
}

int ScrollTextFrame() {
    if (!sFirst) return 1;
    uint32_t now = TimerNow();
    // Measured from the start, so that no rounding error adds up.
    int moved = int((uint64_t(now - sStart) * CREDITS_SPEED + 500) / 1000 - (uint64_t(sLast - sStart) * CREDITS_SPEED + 500) / 1000);
    // At 20 ms a frame the rounded positions are 1, 1 and 2, so the moves are 1, 0 and 1.
    sLast = now;
    sCreditsText.y -= moved;
    int fh = gMenuFonts[sCreditsText.flagsA & 3].height;
    if (fh <= 0) fh = 16;
    // Dropping a line and adding its height keeps the rest in place: with height 16, y -17 becomes
    // -1 for the next line.
    while (*sFirst && sCreditsText.y < -fh) {
        TextNextLine(&sFirst);
        sCreditsText.y += fh;
    }
    // For the headless driver: where the text stands, in steps of 40 pixels.
    PlatTrace("credits_y", sCreditsText.y >= 0 ? sCreditsText.y / 40 * 40 : -1);
    bool stop = !*sFirst;
    while (InputPollKey())
        if (gMenuEvent == 1) stop = true;
    // Event 7 alone does not end the credits. Both loops empty their queues even after a stop is
    // found.
    while (InputPollMouse())
        if (gMenuEvent != 7) stop = true;
    if (!stop) return 0;
    return ScrollTextFinish();
}
