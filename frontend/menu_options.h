// The options screen: music and effects on or off with their volume sliders, applied at once;
// the display mode; the side-colour marking (not in a campaign). OK keeps them and writes
// "setup.dat"; Cancel puts back what was.
#pragma once
#include "frontend/frontend.h"

extern MenuScreen OptionsScreen;
int  OptionsOpen();          // keeps the settings for Cancel, binds the widgets
int  IngameOptionsOpen();    // F1 over the battle: the options alone
int  OptionsOpenAlone();     // the same (the view's hook)
int  OptionsAccept();        // OK: display mode, side colours, "setup.dat"
int  OptionsOk();            // = OptionsAccept
int  OptionsCancel();        // the kept settings back, the music with them
int  OptionsClose();
int  OptionsApplyLive();     // the screen hook: live music and volume changes
// Steps of the widgets, for tests and keys: each changes the settings as its widget does.
int  OptionsMusicToggle();
int  OptionsEffectsToggle();
int  OptionsMusicVolume(int delta);
int  OptionsDisplayNext();
void OptionsApplyMusic(int wasOn);
void OptionsScreenBind();    // labels from the game texts
