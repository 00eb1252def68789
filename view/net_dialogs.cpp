// The state of the network dialogs and the game-state rules they follow; the screens come
// through gNetDialogHooks (frontend/lobby_dialogs.cpp).
#include "view/net_dialogs.h"
#include "view/view.h"
#include "view/frame.h"
#include "engine/gamestate.h"
#include "engine/text.h"
#include "net/net.h"
#include "world/session.h"
#include <cstdio>

int32_t  gWaitPlayer = -1;
int32_t  gWaitButton = -1;
char16_t gCountdownText[8];
int32_t  gNetFailureShown;
uint8_t  gNetWaitSavedState = GS_GAME;
int32_t  gWaitLeader;
int32_t  gNetPauseCount;
NetDialogHooks gNetDialogHooks;

static int32_t sWaitShown;            // the banner or the countdown took the game to state 3

void CountdownTextUpdate() {
    char t[8];
    snprintf(t, sizeof t, "%d", int(gNetCountdown));
    AnsiToWide(gCountdownText, 8, t);
}

void WaitDialogOpen(int player) {
    // The game shows the banner again every frame of a wait, while the drop button is read
    // once a second: a press stands until then unless another player is awaited.
    if (player != gWaitPlayer) gWaitButton = -1;
    gWaitPlayer = player;
    CountdownTextUpdate();
    int32_t id = player >= 0 && player < 8 ? gPlayers[player].netId : -1;
    gWaitLeader = NetLocalIsLeader(id) == 1;
    if (gNetDialogHooks.open) {
        if (gNetDialogHooks.open()) sWaitShown = 1;
        return;
    }
    if (gGameState == GS_GAME && !sWaitShown) {
        sWaitShown = 1;
        gGameState = GS_MENU;
    }
}

int CountdownDialog() {
    CountdownTextUpdate();
    if (gGameState != GS_INFO) {
        if (gNetDialogHooks.countdown && gNetDialogHooks.countdown()) sWaitShown = 1;
    }
    int r = gWaitButton;
    if (r >= 0) {
        gWaitButton = -1;
        WaitDialogClose();
    }
    return r;
}

void WaitDialogClose() {
    gWaitPlayer = -1;
    if (gNetDialogHooks.close) {
        int menuStays = gNetDialogHooks.close();
        sWaitShown = 0;
        // An encyclopaedia page stays open over the battle; the pause keeps its own state.
        if (gGameState != GS_INFO && gGameState != GS_NETWAIT) gGameState = menuStays ? GS_MENU : GS_GAME;
        return;
    }
    if (!sWaitShown) return;
    sWaitShown = 0;
    if (gGameState != GS_INFO && gGameState != GS_NETWAIT) gGameState = GS_GAME;
}

int CountdownWait() {
    gNetCountdown = 60;
    gNetWaitTime = 1.0;
    CountdownTextUpdate();
    return 1;
}

int CountdownDrop() {
    gWaitButton = gWaitPlayer;
    return 1;
}

void NetWaitEnter() {
    gNetWaitSavedState = uint8_t(gGameState);
    gNetPauseCount++;
    WaitDialogOpen(gLocalSide);
    gGameState = GS_NETWAIT;
}

void NetWaitLeave() {
    gGameState = gNetWaitSavedState;
    sWaitShown = 1;
    WaitDialogClose();
}

void NetFailureBox() {
    gNetFailureShown = 1;
    sWaitShown = 0;
    gWaitPlayer = -1;
    if (gNetDialogHooks.failure) { gNetDialogHooks.failure(); return; }
    gGameState = GS_MENU;
}
