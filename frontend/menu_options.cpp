// The options screen: music and effects on or off with their volumes, applied at once, and the
// display mode of the battle. OK keeps them and writes "setup.dat"; Cancel puts back what was.
#include "frontend/menu_options.h"
#include "frontend/frontend.h"
#include "frontend/menu_save.h"
#include "engine/display.h"
#include "engine/music.h"
#include "engine/settings.h"
#include "engine/textlayout.h"
#include "platform/plat.h"
#include "world/setup.h"
#include <cstdio>

static SetupBlock sKeep;           // the settings when the screen opened
static int32_t    sAlone;          // opened by F1 without the in-game menu

static char16_t   sLines[6][48];

static int Clamp100(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

// The music as the settings now say: playing or stopped, at their volume (percent of 0xFFFF).
void OptionsApplyMusic(int wasOn) {
    gMusicVolumeValue = uint32_t(Clamp100(gSetup.musicVolume)) * 0xFFFF / 100;
    MixerSetVolume(gMusicVolumeValue);
    if (wasOn && !gSetup.musicOn) MusicStop();
    if (!wasOn && gSetup.musicOn) MusicPlay();
}

int OptionsOpen() {
    sKeep = gSetup;
    static int32_t sOpened;
    PlatTrace("options", ++sOpened);
    return 1;
}

int OptionsOk() {
    int ok = SetupSave();
    PlatTrace("options_saved", ok);
    if (sAlone) {
        sAlone = 0;
        return MenuBackToGame();
    }
    return 1;
}

int OptionsCancel() {
    int wasOn = gSetup.musicOn;
    gSetup = sKeep;
    gMenuDisplayMode = gSetup.displayMode;
    OptionsApplyMusic(wasOn);
    static int32_t sCancelled;
    PlatTrace("options_cancelled", ++sCancelled);
    if (sAlone) {
        sAlone = 0;
        return MenuBackToGame();
    }
    return 1;
}

int OptionsMusicToggle() {
    int wasOn = gSetup.musicOn;
    gSetup.musicOn = !gSetup.musicOn;
    OptionsApplyMusic(wasOn);
    return 1;
}
int OptionsEffectsToggle() { gSetup.effectsOn = !gSetup.effectsOn; return 1; }
int OptionsMusicVolume(int delta) {
    gSetup.musicVolume = Clamp100(gSetup.musicVolume + delta);
    OptionsApplyMusic(gSetup.musicOn);
    return 1;
}
static int MusicDown()   { return OptionsMusicVolume(-10); }
static int MusicUp()     { return OptionsMusicVolume(10); }
static int EffectsDown() { gSetup.effectsVolume = Clamp100(gSetup.effectsVolume - 10); return 1; }
static int EffectsUp()   { gSetup.effectsVolume = Clamp100(gSetup.effectsVolume + 10); return 1; }
// The battle's display mode; the menus themselves stay at 640 x 480.
int OptionsDisplayNext() {
    gSetup.displayMode = (gSetup.displayMode + 1) % 3;
    gMenuDisplayMode = gSetup.displayMode;
    PlatTrace("options_display", gSetup.displayMode);
    return 1;
}

static void Put(int line, const char* text) {
    size_t i = 0;
    for (; text[i] && i + 1 < sizeof sLines[0] / sizeof sLines[0][0]; i++) sLines[line][i] = char16_t(uint8_t(text[i]));
    sLines[line][i] = 0;
}

static void Frame(int x0, int y0, int x1, int y1, int slot) {
    if (!gBackBuffer) return;
    int pitch = gBackBufferPitch / 2;
    uint16_t c = gMenuColourSlots[slot].pixel;
    for (int y = y0 < 0 ? 0 : y0; y < y1 && y < gScreenHeight; y++)
        for (int x = x0 < 0 ? 0 : x0; x < x1 && x < gScreenWidth; x++)
            if (y == y0 || y == y1 - 1 || x == x0 || x == x1 - 1) gBackBuffer[size_t(y) * pitch + x] = c;
}

static void ValueDraw(MenuItem* it) {
    static const char* const kModes[3] = {"640 x 480", "800 x 600", "1024 x 768"};
    char t[48];
    int line = int(reinterpret_cast<intptr_t>(it->data));
    switch (line) {
    case 0: snprintf(t, sizeof t, "Music: %s", gSetup.musicOn ? "on" : "off"); break;
    case 1: snprintf(t, sizeof t, "Music volume: %d", Clamp100(gSetup.musicVolume)); break;
    case 2: snprintf(t, sizeof t, "Effects: %s", gSetup.effectsOn ? "on" : "off"); break;
    case 3: snprintf(t, sizeof t, "Effects volume: %d", Clamp100(gSetup.effectsVolume)); break;
    default: snprintf(t, sizeof t, "Display: %s", kModes[gSetup.displayMode >= 0 && gSetup.displayMode < 3 ? gSetup.displayMode : 0]); break;
    }
    Put(line, t);
    bool hover = it == gMenuHoverItem;
    if (hover) Frame(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, 0);
    MenuRect r = {gMenuCursor.x + 6, gMenuCursor.y + (gMenuCursor.h - gMenuFonts[0].height) / 2, gMenuCursor.x + gMenuCursor.w - 6, gMenuCursor.y + gMenuCursor.h};
    MenuTextDraw(0, it == gMenuPressed ? 2 : hover ? 1 : 0, sLines[line], &r, 16);
}

static void TextDraw(MenuItem* it) {
    bool hover = it == gMenuHoverItem && !(it->flagsA & 0x40);
    if (hover) Frame(gMenuCursor.x, gMenuCursor.y, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h, 0);
    MenuRect r = {gMenuCursor.x, gMenuCursor.y + (gMenuCursor.h - gMenuFonts[0].height) / 2, gMenuCursor.x + gMenuCursor.w, gMenuCursor.y + gMenuCursor.h};
    MenuTextDraw(0, it->flagsA & 0x40 ? 1 : it == gMenuPressed ? 2 : hover ? 1 : 0, it->text, &r, 0);
}

#define VAL(fn, line, y, key) {nullptr, fn, 0x00, 0x00, 0, 0, ValueDraw, 0, 0, 0, 150, y, 240, 28, key, reinterpret_cast<void*>(intptr_t(line)), 0, nullptr, nullptr}
#define PM(fn, x, y, t) {nullptr, fn, 0x00, 0x08, 0, 0, TextDraw, 0, 0, 0, x, y, 40, 28, 0, nullptr, 0, t, nullptr}

//                             submenu action          A     B     C  D  draw      images   x    y    w    h  key data     mask text
static MenuItem sOpTitle  = {nullptr, nullptr,        0x40, 0x00, 0, 0, TextDraw, 0, 0, 0, 120,  60, 400, 28, 0, nullptr, 0, u"Options", nullptr};
static MenuItem sOpMusic  = VAL(OptionsMusicToggle,   0, 110, 'm');
static MenuItem sOpMVol   = VAL(nullptr,              1, 150, 0);
static MenuItem sOpMDown  = PM(MusicDown,   400, 150, u"-");
static MenuItem sOpMUp    = PM(MusicUp,     445, 150, u"+");
static MenuItem sOpFx     = VAL(OptionsEffectsToggle, 2, 190, 'e');
static MenuItem sOpFVol   = VAL(nullptr,              3, 230, 0);
static MenuItem sOpFDown  = PM(EffectsDown, 400, 230, u"-");
static MenuItem sOpFUp    = PM(EffectsUp,   445, 230, u"+");
static MenuItem sOpMode   = VAL(OptionsDisplayNext,   4, 270, 'd');
static MenuItem sOpOk     = {nullptr, OptionsOk,     0x20, 0x20, 0, 0, TextDraw, 0, 0, 0, 150, 390, 150, 30, 'o', nullptr, 0, u"OK", nullptr};
static MenuItem sOpCancel = {nullptr, OptionsCancel, 0x20, 0x40, 0, 0, TextDraw, 0, 0, 0, 340, 390, 150, 30, 'c', nullptr, 0, u"Cancel", nullptr};
static MenuItem* sOpItems[] = {&sOpTitle, &sOpMusic, &sOpMVol, &sOpMDown, &sOpMUp, &sOpFx, &sOpFVol, &sOpFDown,
                               &sOpFUp, &sOpMode, &sOpOk, &sOpCancel, nullptr};
extern MenuItem gMenuScreenBack;
MenuScreen OptionsMenuScreen = {sOpItems, -1, {&gMenuScreenBack, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

// F1 in a battle: the options alone; OK and Cancel go straight back to the battle.
int OptionsOpenAlone() {
    if (!MenuOpenOverGame(&OptionsMenuScreen)) return 0;
    OptionsOpen();
    sAlone = 1;
    return 1;
}
