// The options screen on the menu widgets: switches, volume sliders, the display-mode selector
// and the side-colour switch. Music changes take effect at once (the screen hook); OK keeps
// them and writes "setup.dat", Cancel puts back the settings kept at opening.
#include "frontend/menu_options.h"
#include "frontend/menu_save.h"
#include "frontend/menu_widgets.h"
#include "defs/texts.h"
#include "engine/display.h"
#include "engine/music.h"
#include "engine/settings.h"
#include "engine/textlayout.h"
#include "platform/plat.h"
#include "view/view.h"
#include "world/session.h"
#include "world/setup.h"
#include <cstdio>

// The widgets write straight into gSetup through pointers, and the screen hook OptionsApplyLive
// compares it with sApplied to find what has changed and act on it once. OptionsOpen fills both
// copies and installs the hook, so it must run before the other steps. OK and Cancel both leave
// through OptionsClose, OK after saving gSetup and Cancel after restoring it from sKeep.
static SetupBlock sKeep;           // the settings when the screen opened (Cancel)
static SetupBlock sApplied;        // what the live hook last applied
static int32_t    sAlone;          // opened by F1 without the in-game menu
// A working copy, filled from gShowSideColours at opening and written back only by OK, so Cancel
// has nothing to undo for it.
static int32_t    sSideColours;

static int Clamp100(int v) { return v < 0 ? 0 : v > 100 ? 100 : v; }

// The music as the settings now say: playing or stopped, at their volume (percent of 0xFFFF).
void OptionsApplyMusic(int wasOn) {
    // Clamped before the cast, because a negative percentage would turn into a huge unsigned
    // number. 50 gives 50 * 65535 / 100 = 32767.
    gMusicVolumeValue = uint32_t(Clamp100(gSetup.musicVolume)) * 0xFFFF / 100;
    MixerSetVolume(gMusicVolumeValue);
    if (wasOn && !gSetup.musicOn) MusicStop();
    if (!wasOn && gSetup.musicOn) MusicPlay();
}

static const char16_t* const kModeLabels[3] = {u"640x480", u"800x600", u"1024x768"};
static CheckBox sMusicBox   = {nullptr, 2, &gSetup.musicOn, 0, MENU_SPRITE_SWITCH};
static CheckBox sEffectsBox = {nullptr, 2, &gSetup.effectsOn, 0, MENU_SPRITE_SWITCH};
static CheckBox sModeBox    = {kModeLabels, 3, &gSetup.displayMode, 0, 0};
static CheckBox sSideBox    = {nullptr, 2, &sSideColours, 0, MENU_SPRITE_SWITCH};
static Slider   sMusicVol   = {0, 100, &gSetup.musicVolume, SLIDER_SHOW_VALUE};
static Slider   sEffectsVol = {0, 100, &gSetup.effectsVolume, SLIDER_SHOW_VALUE};

//                             submenu  action          A     B     C     D     draw          images   x    y    w    h  key data          mask text
static MenuItem sOpMusic   = {nullptr, CheckBoxCycle,  0x0B, 0x00, 0x00, 0x00, CheckBoxDraw, 0, 0, 0, 250,  60,  32, 16, 0, &sMusicBox,   0, nullptr, nullptr};
static MenuItem sOpMVol    = {nullptr, SliderDrag,     0x0B, 0x06, 0x00, 0x00, SliderDraw,   0, 0, 0, 280,  84,  84, 12, 0, &sMusicVol,   0, nullptr, nullptr};
static MenuItem sOpFx      = {nullptr, CheckBoxCycle,  0x0B, 0x00, 0x00, 0x00, CheckBoxDraw, 0, 0, 0, 250, 112,  32, 16, 0, &sEffectsBox, 0, nullptr, nullptr};
static MenuItem sOpFVol    = {nullptr, SliderDrag,     0x0B, 0x06, 0x00, 0x00, SliderDraw,   0, 0, 0, 280, 136,  84, 12, 0, &sEffectsVol, 0, nullptr, nullptr};
static MenuItem sOpMode    = {nullptr, CheckBoxCycle,  0x0B, 0x00, 0x00, 0x00, CheckBoxDraw, 0, 0, 0, 242, 166, 100,  0, 0, &sModeBox,    0, nullptr, nullptr};
static MenuItem sOpSide    = {nullptr, CheckBoxCycle,  0x0B, 0x00, 0x00, 0x00, CheckBoxDraw, 0, 0, 0, 250, 200,  32, 16, 0, &sSideBox,    0, nullptr, nullptr};
static MenuItem sOpOk      = {nullptr, OptionsAccept,  0x23, 0xA0, 0x00, 0x00, WidgetDraw,   0, 0, 0, 110, 300,  80,  0, 0, nullptr,      0, nullptr, nullptr};
static MenuItem sOpCancel  = {nullptr, OptionsCancel,  0x23, 0xC0, 0x00, 0x00, WidgetDraw,   0, 0, 0, 230, 300,  80,  0, 0, nullptr,      0, nullptr, nullptr};
static MenuItem* sOpItems[] = {&gMenuTitleBar, &sOpMusic, &sOpMVol, &sOpFx, &sOpFVol, &sOpMode, &sOpSide, &sOpOk, &sOpCancel, nullptr};
MenuScreen OptionsScreen = {sOpItems, -1, {&gPanelDecoration, nullptr, nullptr}, nullptr, 0, 0, 0, 0};

static void Label(MenuItem* it, int text, int help) {
    it->text = GameText(text);
    // The hot key is derived from the label, so the text must be set first.
    it->hotKey = MenuHotkeyOf(it->text);
    it->helpText = help ? GameText(help) : nullptr;
}

void OptionsScreenBind() {
    Label(&sOpMusic, 628, 0);
    Label(&sOpFx, 629, 0);
    Label(&sOpMode, 630, 0);
    Label(&sOpSide, 631, 0);
    Label(&sOpOk, 608, 649);
    Label(&sOpCancel, 611, 650);
}

// Each difference is copied into sApplied as it is handled, so the next call does nothing for it.
// A slider moved from 40 to 75 sets the mixer to 49151 once. A new display mode is only traced
// here; OK passes it to gMenuDisplayMode.
int OptionsApplyLive() {
    if (gSetup.musicOn != sApplied.musicOn) {
        sApplied.musicOn = gSetup.musicOn;
        if (gSetup.musicOn) MusicPlay();
        else MusicStop();
    }
    if (gSetup.effectsOn != sApplied.effectsOn) sApplied.effectsOn = gSetup.effectsOn;
    if (gSetup.effectsVolume != sApplied.effectsVolume) sApplied.effectsVolume = gSetup.effectsVolume;
    if (gSetup.musicVolume != sApplied.musicVolume) {
        sApplied.musicVolume = gSetup.musicVolume;
        gMusicVolumeValue = uint32_t(Clamp100(gSetup.musicVolume)) * 65535 / 100;
        MixerSetVolume(gMusicVolumeValue);
    }
    if (gSetup.displayMode != sApplied.displayMode) {
        sApplied.displayMode = gSetup.displayMode;
        PlatTrace("options_display", gSetup.displayMode);
    }
    return 0;
}

int OptionsOpen() {
    OptionsScreenBind();
    // The title bar is shared with the other in-game screens, so each opening must put its own
    // title there.
    gMenuTitleBar.text = GameText(648);
    sKeep = sApplied = gSetup;
    sSideColours = gShowSideColours;
    gMenuScreenHook = OptionsApplyLive;
    // The item is static and keeps its flags between openings, so both branches are needed: one
    // sets the bits for a campaign, the other clears what an earlier campaign left.
    if (gGameType == GAME_CAMPAIGN) sOpSide.flagsA |= 0xC0;
    else sOpSide.flagsA &= uint8_t(~0xC0);
    static int32_t sOpened;
    PlatTrace("options", ++sOpened);
    return 1;
}

int OptionsClose() {
    // Catches a change made since the hook last ran, before the hook is removed.
    OptionsApplyLive();
    gMenuScreenHook = nullptr;
    MenuDialogDismiss();
    // Opened alone, there is no in-game menu to go back to, so the menu state is cleared and the
    // battle resumed here. The flag is reset so that a later opening from the menu closes
    // normally.
    if (sAlone) {
        sAlone = 0;
        gMenuFromGame = 0;
        ScreenClearBoth();
        MenuReturn();
    }
    return 1;
}

int OptionsAccept() {
    gMenuDisplayMode = gSetup.displayMode;
    gShowSideColours = sSideColours;
    // The result goes only to the trace; the screen closes either way and the new settings stay in
    // gSetup.
    int ok = SetupSave();
    PlatTrace("options_saved", ok);
    return OptionsClose();
}
int OptionsOk() { return OptionsAccept(); }

int OptionsCancel() {
    gSetup = sKeep;
    gMenuDisplayMode = gSetup.displayMode;
    // sApplied still tells what the music is really doing. If it was on at opening and has been
    // switched off since, wasOn is 0 and the restored setting is 1, so it starts again.
    OptionsApplyMusic(sApplied.musicOn);
    // Without this, OptionsClose would run the live hook against the old copy and start or stop
    // the music a second time.
    sApplied = gSetup;
    static int32_t sCancelled;
    PlatTrace("options_cancelled", ++sCancelled);
    return OptionsClose();
}

int OptionsMusicToggle() {
    int wasOn = gSetup.musicOn;
    gSetup.musicOn = !gSetup.musicOn;
    OptionsApplyMusic(wasOn);
    // Marks the switch as applied, so that the hook does not repeat the start or stop.
    sApplied.musicOn = gSetup.musicOn;
    return 1;
}
int OptionsEffectsToggle() { gSetup.effectsOn = !gSetup.effectsOn; return 1; }
int OptionsMusicVolume(int delta) {
    gSetup.musicVolume = Clamp100(gSetup.musicVolume + delta);
    // The same on state before and after, so only the volume changes. A step of 10 from 95 ends at
    // 100.
    OptionsApplyMusic(gSetup.musicOn);
    sApplied.musicVolume = gSetup.musicVolume;
    return 1;
}
int OptionsDisplayNext() {
    // Runs 0, 1, 2 and back to 0, matching the three entries of kModeLabels.
    gSetup.displayMode = (gSetup.displayMode + 1) % 3;
    gMenuDisplayMode = gSetup.displayMode;
    PlatTrace("options_display", gSetup.displayMode);
    return 1;
}

// F1 in a battle: the options alone; OK and Cancel go straight back to the battle.
int IngameOptionsOpen() {
    // Must come before OptionsOpen: it keeps the game's screen hook for the way back, and
    // OptionsOpen then replaces that hook. Outside a battle it returns 0 and nothing is changed.
    if (!MenuOpenOverGame(&OptionsScreen)) return 0;
    OptionsOpen();
    sAlone = 1;
    return 1;
}
int OptionsOpenAlone() { return IngameOptionsOpen(); }
