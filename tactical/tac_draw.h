// The assault's drawing and HUD: the interior view with its fog, soldiers, map objects and
// flying objects, the charge's countdown, the selection frame, the minimap and the panel.
#pragma once
#include <cstdint>

#include "tactical/tac_panel.h"

void TacLoadBanks();
// Sprite of the large digit 0; 1..9 follow, the colon at + 10.
extern int32_t gTacDigitSprite;
// The fog tables and the panel images; 0 loaded, else a refusal in gTacError.
int  TacDrawLoad();
// Null when a fog table (by its file name) holds what the drawing reads, else why not.
const char* TacFogTableCheck(const char* name, const uint8_t* data, uint32_t size);
// Map cell (x, y)'s exploration shade (15 explored, 0 black) and visibility shade (0 seen,
// 15 fully hidden); between them the edge shapes of the fog masks.
void TacFogCell(int x, int y, int* e, int* v);
void TacDrawFree();
void TacDrawView();
// The bullets in flight by the screen cell they are drawn with (16 a cell, 0 free); rows
// below the screen for those that reach up into it.
enum { TAC_FLY_ROWS = 23 };
extern uint16_t gTacFlyingCells[TAC_FLY_ROWS][15][16];
void TacSortFlyingObjects();
void TacDrawBullet(int slot);
void TacScrollView(int dx, int dy);   // block-copy scroll by whole cells (-1, 0, 1)
void TacSetSelectRect(int x1, int y1, int x2, int y2);
void TacFlashScreen();
void TacPresent();
// The present's half on the dirty maps (bit 0 of the first cleared, the second zeroed).
void TacDirtyFrameEnd();
// The view cells whose ground the last TacDrawView drew.
extern uint8_t gTacRedrawn[20][20];
void TacMinimapBuild();
void TacDrawPrompt();
// The leave prompt's line: "ENTER - <leave>,  ESC - <back>", without hot-key marks.
void TacPromptText(char16_t* out, int cap);
// "Entering ..." / "Leaving the tactical mode..." (texts 775, 776) over the screen, presented.
void TacShowEnterScreen();
void TacShowLeaveScreen();
// "m:ss" of a count of seconds.
void TacCountdownText(int seconds, char* out, int cap);
