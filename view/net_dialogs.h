// The network game's dialogs over the battle: the waiting banner, the countdown dialog whose
// wait and drop buttons only the leader sees, the synchronised pause (game state 8) and the
// failure box. Their state is here; the screens are the front end's menu screens, installed
// as hooks at start-up. Without them (the view's own tests) only the game state changes.
#pragma once
#include <cstdint>

extern int32_t  gWaitPlayer;          // the awaited side, -1 none
extern int32_t  gWaitButton;          // the side to drop once the drop button was pressed, else -1
extern char16_t gCountdownText[8];    // the countdown seconds as shown
extern int32_t  gNetFailureShown;
extern uint8_t  gNetWaitSavedState;
extern int32_t  gWaitLeader;          // the local player leads: the wait and drop buttons show
extern int32_t  gNetPauseCount;       // synchronised pauses entered this run

struct NetDialogHooks {
    int  (*open)();                   // the banner (or nothing while a menu is open)
    int  (*countdown)();              // the countdown dialog over the game
    int  (*close)();                  // the dialog's screen goes; 1 when another menu stays open
    void (*failure)();                // the failure box, leaving to the main menu
    void (*pause)();                  // one frame of the synchronised pause: the still game, the banner
};
extern NetDialogHooks gNetDialogHooks;

int  CountdownWait();                 // the wait button: the waiting starts over
int  CountdownDrop();                 // the drop button
void CountdownTextUpdate();
