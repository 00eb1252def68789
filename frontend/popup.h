// The pop-ups over the running battle: the battle end pop-up that leads to the results, and
// the building actions box of the side panel's sell button. Both keep the game going under
// them through the menu's screen hook.
#pragma once
#include <cstdint>
#include "frontend/frontend.h"

enum { ACTION_TEXT_CHARS = 256, ACTION_BUTTONS_MAX = 3 };

extern uint8_t  gBattleEndType;        // the end type the pop-up was opened with
extern int32_t  gResultsWholeSystem;   // 1: the results sum every played planet of the system
extern int32_t  gActionBuilding;       // slot of the local building in the actions box, 0 closed
extern char16_t gActionText[ACTION_TEXT_CHARS];

extern MenuScreen BattleEndPopup;
extern MenuItem   gBattleEndTitle;
extern MenuItem   gBattleEndMessage;   // the results screen shows it as its caption
extern MenuItem   gBattleEndFirst;     // opens the results
extern MenuItem   gBattleEndSecond;    // back to the game, when shown

// The view's door for the battle's end (installed by app/ as gViewBattleEnd).
int BattleEndPopupOpen(int endType);
int BattleEndHook();                   // the game under the pop-up and the results; never ends

// What the pop-up shows for (game type, end type, local race): message text, results picture
// (menu image), the results' continue action, whether the whole system is summed, whether the
// second button (back to the game) shows. -1 / null leave the value as it was.
struct BattleEndChoice {
    int32_t    message;
    int32_t    picture;
    MenuStepFn cont;
    int32_t    whole;
    int32_t    second;
};
void BattleEndChoose(int gameType, int endType, int race, BattleEndChoice* c);

// The building actions box. Open does nothing while the tutorial runs.
int BuildingActionsOpen(int32_t slot);
int BuildingActionsFrame();            // 0: stays installed
int BuildingActionsClose();
// Closes the box when its building is destroyed or its slot holds another: 1 closed.
int BuildingActionsCheck();
int BuildingActionsCancel();
int BuildingActionsDismantle();

// The box's contents for the building's current activity, as the frame shows them: the text
// into gActionText and the buttons. Returns the button count (0 when the building is gone).
struct ActionsBoxButton {
    const char16_t* label;
    MenuStepFn      action;
};
int BuildingActionsCompose(int32_t slot, ActionsBoxButton buttons[ACTION_BUTTONS_MAX]);

// Shared drawing of these screens: a darkened plate, its frame, a button.
void PopupPlate(int x0, int y0, int x1, int y1, int bright);
void PopupBorder(int x0, int y0, int x1, int y1, int slot);
void PopupButtonDraw(MenuItem* it);
void PopupTextDraw(MenuItem* it);      // the item's text in colour slot 1, centred
