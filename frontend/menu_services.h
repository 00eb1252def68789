// Services shared by the menu screens: the screen fade between two full-screen pictures, the
// sliding panels, and the message box pop-up with its records.
//
// A box of your own:
//     static MessageBoxRecord sAsk = {u"Really?", {u"&Yes", u"&No"}, {DoIt, PopupClose}};
//     MessageBoxShow(&sAsk);       // hot keys come from the labels' '&'; the last takes Escape
#pragma once
#include <cstdint>
#include "frontend/frontend.h"

enum { MSGBOX_BUTTONS = 4, MSGBOX_TEXT = 256, FADE_HALF_MS = 500, SLIDE_MS = 400 };

struct FadeParams {
    const GfxImage* out;         // faded out first (null: none)
    const GfxImage* in;          // then faded in (null: none)
    MenuStepFn      end;         // once at the end; its result is the fade's
    void          (*step)(const GfxImage* picture);   // after each step
    int32_t         phase;       // 0..3
    uint32_t        start, elapsed, duration;
};
extern FadeParams gFade;
// Sets the shared fade: menu image numbers (-1 none), end handler and per-step hook.
void FadeSet(int outImage, int inImage, MenuStepFn end, void (*step)(const GfxImage*));
// One step; 1 (or the end handler's result) when done, else 0. Each step presents the frame.
int  ScreenCrossFade();
// The whole fade in one call (the steps in a loop), at most its two halves long.
int  ScreenFadeRun();
// Called once per blocking step (fade, slide) so the window keeps answering; may be null.
extern void (*gMenuKeepAlive)();

struct SlideRecord {
    int32_t   progress;          // ms, 0 not started
    uint32_t  last;
    int32_t   inX, inY, outX, outY;
    int32_t   duration;
    int32_t   direction;         // 0 in, 1 out
    MenuItem* target;            // its x and y offsets move
};
extern SlideRecord gSlide;
int  SlideStep(SlideRecord* s);
// Slides the screen's first decoration in (0) or out (1), drawing the head screen each step.
void MenuPanelSlide(int direction);
void MenuPanelSlideH(int direction);
// The panel with the title bar (second decoration) following it.
void MenuPanelSlidePair(int direction);

struct MessageBoxRecord {
    const char16_t* text;
    const char16_t* labels[MSGBOX_BUTTONS];   // a null label ends the list; three at most
    MenuStepFn      actions[MSGBOX_BUTTONS];
    int32_t         hotKeys[MSGBOX_BUTTONS];  // bound from the labels
};
extern MessageBoxRecord QuitProgramBox, QuitGameBox, DeleteSaveBox, OneButtonBox;
extern MenuScreen MessageBoxScreen;
extern MenuItem*  gMessageBoxButtons[3];
void MessageBoxShow(MessageBoxRecord* box);
// The places in a box of W x H with n buttons (96 wide): their x, their y, the text's y.
void MessageBoxLayout(int W, int H, int n, int* xs, int* buttonY, int* textY);
// The menu font the shown box's text fits in above its buttons, and its top from the box's
// (a text too long for the box's font takes a smaller one, and begins higher when still too tall).
int  MessageBoxTextFit(const char16_t* text, int* top);
int  PopupClose();
void MenuMessageBox(const char16_t* text);
// The box texts and labels from the game texts (run by the text binding).
void MessageBoxesBind();
