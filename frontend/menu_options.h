// The options screen.
#pragma once
#include "frontend/frontend.h"

extern MenuScreen OptionsMenuScreen;
int  OptionsOpen();          // keeps the settings for Cancel
int  OptionsOpenAlone();     // F1 over the battle
int  OptionsOk();            // writes "setup.dat"
int  OptionsCancel();        // the kept settings back, the music with them
int  OptionsMusicToggle();
int  OptionsEffectsToggle();
int  OptionsMusicVolume(int delta);
int  OptionsDisplayNext();
void OptionsApplyMusic(int wasOn);
