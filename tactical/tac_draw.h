// The assault's drawing and HUD: the interior view with its fog, soldiers, map objects and
// flying objects, the charge's countdown, the selection frame, the minimap and the panel.
#pragma once
#include <cstdint>

void TacLoadBanks();
// The fog tables and the panel images; 0 loaded, else a refusal in gTacError.
int  TacDrawLoad();
void TacDrawFree();
void TacDrawView();
void TacScrollView(int dx, int dy);   // block-copy scroll by whole cells (-1, 0, 1)
void TacSetSelectRect(int x1, int y1, int x2, int y2);
void TacFlashScreen();
void TacPresent();
void TacMinimapBuild();
void TacDrawPrompt();
void TacPanelRedraw();
void TacPanelMouse(int x, int y, int buttons);
// "m:ss" of a count of seconds.
void TacCountdownText(int seconds, char* out, int cap);
