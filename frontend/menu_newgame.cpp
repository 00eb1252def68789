// The race screen and the new-game films.
#include "frontend/menu_newgame.h"
#include "frontend/film.h"
#include "frontend/menu_services.h"
#include "frontend/menu_widgets.h"
#include "ai/ai.h"
#include "engine/display.h"
#include "engine/music.h"
#include "platform/plat.h"

// The two race items and the picture item share one draw function and pass the choice through
// gRacePicture: the races put an image number there and the picture item paints it. Activating a
// race stores it in gNewGameRace, fades the screen out and plays that race's film. The film's end
// callback then hands over to the campaign start through gMenuCallback.
int32_t gNewGameRace = 1;
int32_t gRacePicture;

//                                submenu  action            A     B     C     D     draw             images       x    y    w    h  key  data     mask text
static MenuItem sRaceHuman   = {nullptr, MenuNewGameIntro, 0x00, 0x01, 0x00, 0x00, RacePictureDraw, 0, 0, 0,    160,  72, 304, 208, 'h', nullptr, 7, nullptr, nullptr};
static MenuItem sRaceAlien   = {nullptr, MenuNewGameIntro, 0x00, 0x01, 0x00, 0x00, RacePictureDraw, 0, 0, 0,    160,  72, 304, 208, 'a', nullptr, 8, nullptr, nullptr};
static MenuItem sRacePicture = {nullptr, nullptr,          0x40, 0x00, 0x00, 0x00, RacePictureDraw, 0, 0, 0,    160,  72, 300, 202,  0,  nullptr, 0, nullptr, nullptr};
static MenuItem sRaceTitle   = {nullptr, nullptr,          0xC0, 0x00, 0x00, 0x00, WidgetDraw,      19, 0, 0,   180,  22,   0,   0,  0,  nullptr, 0, nullptr, nullptr};
static MenuItem sRaceWait    = {nullptr, nullptr,          0xC0, 0x00, 0x00, 0x80, WidgetDraw,      MENU_IMAGE_WAITTEXT, 0, MENU_IMAGE_WAITTEXT, 202, 368, 0, 0, 0, nullptr, 0, nullptr, nullptr};
static MenuItem sRaceBack    = {nullptr, RaceScreenBack,   0xE0, 0x40, 0x00, 0x00, WidgetDrawNothing, 0, 0, 0,    0,   0,   0,   0,  0,  nullptr, 0, nullptr, nullptr};
// The picture item must stay behind both races. Ahead of them it would paint the choice left by
// the previous pass.
static MenuItem* sRaceItems[] = {&sRaceHuman, &sRaceAlien, &sRacePicture, &sRaceTitle, &sRaceWait, &sRaceBack, nullptr};
MenuScreen RaceScreen = {sRaceItems, MENU_IMAGE_BACKGROUND, {nullptr, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// In list order human, alien, picture: the first lit race picks the picture, which the picture
// item draws and then forgets.
void RacePictureDraw(MenuItem* it) {
    if (it == &sRacePicture) {
        int n = gRacePicture;
        if (n > 0 && n < MENU_IMAGES && gMenuImages[n]) ImageDrawClippedX(gMenuImages[n], it->x, it->y, 0, gScreenWidth);
        // Without this reset a picture would stay lit after the pointer left, since the races
        // store a number only while this is 0.
        gRacePicture = 0;
        return;
    }
    bool human = it == &sRaceHuman;
    // Pressed wins over hover within one item, but list order wins between items: with the alien
    // pressed and the human hovered, the human stores 15 first and the alien's 18 is dropped.
    int candidate = it == gMenuPressed ? (human ? 16 : 18) : it == gMenuHoverItem ? (human ? 15 : 17) : 0;
    if (!gRacePicture) gRacePicture = candidate;
}

int RaceScreenFadeDone() {
    gAiEnabled = 1;
    gRacePicture = 0;
    return 1;
}

// The title and the wait text trade the 0x80 flag here before the fade runs; RaceScreenLeave
// trades it back only after its own fade call.
int RaceScreenEnter() {
    sRaceTitle.flagsA &= uint8_t(~0x80);
    sRaceWait.flagsA |= 0x80;
    static int32_t sShown;
    PlatTrace("race_screen", ++sShown);
    FadeSet(0, MENU_IMAGE_BACKGROUND, RaceScreenFadeDone, nullptr);
    ScreenFadeRun();
    return 1;
}

void RaceScreenLeave() {
    FadeSet(MENU_IMAGE_BACKGROUND, -1, nullptr, nullptr);
    ScreenFadeRun();
    sRaceTitle.flagsA |= 0x80;
    sRaceWait.flagsA &= uint8_t(~0x80);
}

int RaceScreenBack() {
    FadeSet(MENU_IMAGE_BACKGROUND, 0, nullptr, nullptr);
    ScreenFadeRun();
    return 1;
}

int MenuNewGameIntro() {
    static const char* const kFilms[3] = {"", "Intro\\NewGameH.avi", "Intro\\NewGameA.avi"};
    MenuItem* it = gMenuActivated;
    // Any activated item but the alien one counts as human, so the film index is 1 or 2.
    gNewGameRace = it == &sRaceAlien ? 2 : 1;
    PlatTrace("race_chosen", gNewGameRace);
    // The chosen picture stays lit while the screen fades.
    gMenuPressed = gMenuHoverItem = it;
    RaceScreenLeave();
    // Set ahead of the play call, so that the callback is in place whenever the film ends.
    gVideoEndCallback = NewGameFilmEnd;
    return VideoPlayFile(kFilms[gNewGameRace], "info\\NEWGAME.TXT", 40, 1);
}

int NewGameFilmEnd() {
    MusicPause();
    for (int i = 0; i < 2; i++) {
        ScreenClearBoth();
        ScreenFlip();
    }
    gMenuCallback = CampaignStartAfterFilm;
    return 0;
}
