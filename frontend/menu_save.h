// The in-game menu and the save and load screens.
#pragma once
#include <cstdint>
#include "frontend/frontend.h"
#include "world/save.h"

enum { SAVE_LIST_MAX = 300, SAVE_LIST_VISIBLE = 10 };

struct SaveListRow {
    char    name[SAVE_NAME_MAX + 1];   // the file's name without its final ".sav"
    int64_t time;                      // the file's modification time
};
extern SaveListRow gSaveRows[SAVE_LIST_MAX];
extern int32_t     gSaveRowCount;
extern int32_t     gSaveRowTop;        // the first row shown
extern int32_t     gSaveRowSelected;   // -1 none
extern char        gSaveNameField[SAVE_NAME_MAX + 1];
extern int32_t     gMenuFromGame;      // 1 while the menus were opened over a battle

// The plain "save\*.sav" names, newest first (equal times by name). Returns the count.
int  SaveListBuild();
void SaveListScroll(int delta);
// Moves the selection one row (dir -1 or 1), the list scrolling to keep it in view.
void SaveListStep(int dir);
// A key for the save screen's name field: 1 when taken.
int  SaveFieldKey(int scan, int ch);
int  SaveScreenOpen();
int  LoadScreenOpen();
int  IngameMenuOpen();
int  MenuOpenOverGame(MenuScreen* screen);   // over the paused battle; 0 when none runs
int  MenuBackToGame();
// Removes the row's file and then its row: 1 done, 0 when the file stays (and its row).
int  SaveRowDelete(int row);
// The question box over the screen: yes runs the action, no closes it.
int  MenuAsk(const char16_t* text, MenuStepFn yes);
void MenuSaveScreensBind();

extern MenuScreen IngameMenuScreen;
extern MenuScreen SaveMenuScreen;
extern MenuScreen LoadMenuScreen;
