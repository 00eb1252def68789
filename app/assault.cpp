#include "app/assault.h"

#include <cstdio>

#include "app/shell.h"
#include "app/steplog.h"
#include "defs/planets.h"
#include "engine/sprites.h"
#include "engine/text.h"
#include "frontend/frontend.h"
#include "objects/tables.h"
#include "tactical/tactical.h"
#include "view/frame.h"
#include "view/sounds.h"
#include "view/view.h"
#include "platform/plat.h"
#include "world/digest.h"
#include "world/loop.h"
#include "world/planetswitch.h"
#include "world/save.h"
#include "world/session.h"
#include "world/setup.h"
#include "world/steplog.h"

static void AssaultRefused(const char* message) { MsgBarAddText(AnsiToWideTemp(message)); }

// The world's digest on the way in and on the way back: a refused assault leaves the same.
// (The trace writes a key when its value changes, so the two ways have keys of their own.)
static void DigestTrace(bool back) {
    uint64_t d = WorldDigest();
    PlatTrace(back ? "assault_back_digest_lo" : "assault_digest_lo", int(uint32_t(d)));
    PlatTrace(back ? "assault_back_digest_hi" : "assault_digest_hi", int(uint32_t(d >> 32)));
}

// The view's assault order and the mode's way back come here. Installed by the shell's start:
// a static initializer here would be dropped with the object, which nothing else references.
void AssaultInstallHooks() {
    gViewAssaultFn = AssaultStart;
    gTacFinishHook = AssaultFinish;
    gTacRefusedHook = AssaultRefused;
}

int AssaultStart(int32_t attacker, int32_t defender, int32_t building) {
    // One peer alone cannot leave the lockstep for the assault: a network game has none. The
    // campaign, the tutorial and a lobby game alone have it.
    if (gGameType == GAME_NET) return 0;
    // The units taken into the battle and the battle's outcome change the world outside the
    // steps: the step log marks the world before and begins anew.
    AppStepLogMark();
    if (CollectTransferUnits(attacker, defender, building) < 1) return 0;
    StepLogRestart(STEPLOG_FROM_OUTSIDE, "assault");
    if (!SavePlanetState(gCurrentPlanet)) {
        MsgBarAddText(AnsiToWideTemp(gSaveError));
        return 0;
    }
    DigestTrace(false);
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
    DigestTrace(true);
    return 1;
}
