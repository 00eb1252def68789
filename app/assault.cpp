#include "app/assault.h"

#include <cstdio>

#include "app/shell.h"
#include "defs/planets.h"
#include "engine/sprites.h"
#include "engine/text.h"
#include "frontend/frontend.h"
#include "objects/tables.h"
#include "tactical/tactical.h"
#include "view/frame.h"
#include "view/sounds.h"
#include "view/view.h"
#include "world/loop.h"
#include "world/planetswitch.h"
#include "world/save.h"
#include "world/session.h"
#include "world/setup.h"

static void AssaultRefused(const char* message) { MsgBarAddText(AnsiToWideTemp(message)); }

// The view's assault order and the mode's way back come here.
static int sAssaultHooks = (gViewAssaultFn = AssaultStart, gTacFinishHook = AssaultFinish,
                            gTacRefusedHook = AssaultRefused, 0);

int AssaultStart(int32_t attacker, int32_t defender, int32_t building) {
    (void)sAssaultHooks;
    if (gGameType != GAME_CAMPAIGN) return 0;
    if (CollectTransferUnits(attacker, defender, building) < 1) return 0;
    if (!SavePlanetState(gCurrentPlanet)) {
        MsgBarAddText(AnsiToWideTemp(gSaveError));
        return 0;
    }
    gGameState = GS_TACTICAL;
    TacEnter();
    return 1;
}

int AssaultFinish() {
    TacLeave();
    if (gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS) RefreshSpriteBanks(gPlanets[gCurrentPlanet].bankFlags);
    if (gSetup.displayMode == 0) ViewTablesRebuild();
    else SetDisplayMode(gSetup.displayMode);
    gGameState = GS_GAME;
    if (!AssaultFinishWorld()) {
        fprintf(stderr, "velmora: %s\n", gSaveError);
        QuitToMainMenu();
        MsgBox(u"%S", gSaveError);
        return 0;
    }
    RefreshClocks();
    ResetPlanetSoundTimers(gCurrentPlanet, gRealTime);
    return 1;
}
