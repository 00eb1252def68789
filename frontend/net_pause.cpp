// The synchronised pause shows the waiting banner the peers see while they wait for a player.
// No step runs under it: the game view is drawn as it stands.
#include "frontend/net_pause.h"
#include "frontend/frontend.h"
#include "frontend/lobby.h"
#include "engine/display.h"
#include "platform/plat.h"
#include "view/net_dialogs.h"

void NetPauseFrameDraw() {
    GameRedrawFull();
    MenuScreenDraw(&WaitBannerScreen);
    ScreenFlip();
    PlatTrace("net_pause_banner", gNetPauseCount);
}

void NetPauseInstall() { gNetDialogHooks.pause = NetPauseFrameDraw; }
