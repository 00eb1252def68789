// The new game's race screen: it fades in, the human and alien pictures light on hover and
// press, the chosen race's film plays with its text, and the campaign battle begins.
#pragma once
#include "frontend/frontend.h"

extern MenuScreen RaceScreen;
extern int32_t    gRacePicture;   // 0 none, else the menu image shown at (160, 72)
int  RaceScreenEnter();
int  RaceScreenFadeDone();
void RaceScreenLeave();
int  RaceScreenBack();
void RacePictureDraw(MenuItem* item);
