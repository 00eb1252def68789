// The in-game menu and the save and load screen: the list of "save\*.sav" newest first with
// its scroll column, the name field, the busy title, the delete prompt, and the ways back into
// the battle or to the main menu.
#pragma once
#include <cstdint>
#include "frontend/frontend.h"
#include "frontend/menu_widgets.h"
#include "world/save.h"

enum { SAVE_LIST_VISIBLE = 8 };

extern ListBox   gSaveList;
extern MenuItem  gSaveListItem;        // the list box item
extern MenuItem  gSaveNameItem;        // the name field item
extern MenuItem  gSaveDeleteItem;
extern EditField gSaveName;            // 31 characters
extern int32_t   gMenuFromGame;        // 1 while the menus were opened over a battle
// A plain text field without an edit-field record (an item with flagsD 0x10 and no data): the
// typed keys go to this buffer (printable characters, Backspace), as the lobby's fields use it.
extern char      gSaveNameField[SAVE_NAME_MAX + 1];
int  SaveFieldKey(int scan, int ch);   // 1 when the key was taken

// Fills the list from "save\*.sav": plain names only, newest first (equal times by name).
// Selection clamped, the name field set to the selected row. Returns the row count.
int  SaveListFill();
// The 8-bit name of a row ("" when out of range).
const char* SaveListName(int row);
// Removes the row's file and then its row: 1 done, 0 when the file stays (and its row).
int  SaveRowDelete(int row);

int  LoadScreenSetup();
int  SaveScreenSetup();
int  IngameLoadOpen();
int  IngameSaveOpen();
int  SaveScreenEscape();
int  SaveConfirm();
int  LoadConfirm();
int  SaveNameCheck();                  // the save screen's hook (the name test is world's)
int  LoadSelected();
int  SaveDeletePrompt();
int  MenuDialogDismiss();

int  IngameMenuEnter();
int  IngameMenuOpen();
int  IngameMenuBackground();
void IngameHelpLine(int defaultText);
int  QuitPrompt();
int  EndGamePrompt();
extern int32_t    gMenuEndGame;          // 1: the quit prompt ends the network game for all
extern int32_t    gMenuKeptMapCommand;   // the building type being placed when the menu opened
extern MenuStepFn gMenuKeptScreenHook;   // the game's screen hook under the in-game menu
// A menu screen over the paused battle; 0 when none runs.
int  MenuOpenOverGame(MenuScreen* screen);
// Leaves the menus for the battle (the pop-up closed, the screen cleared first).
int  MenuBackToGame();
// A yes/no box (labels 613 and 615) over the screen: yes closes it and runs the action.
int  MenuAsk(const char16_t* text, MenuStepFn yes);
void MenuSaveScreensBind();            // labels from the game texts

extern MenuScreen IngameMenuScreen;
extern MenuScreen SaveLoadScreen;
extern MenuItem   gPanelDecoration;    // menu sprite 41, x offset -80
extern MenuItem   gBoxDecoration;      // menu sprite 40
