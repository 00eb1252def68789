// The frame driver of the real-time game: wall time becomes game time scaled by the game speed,
// and simulation steps consume it. Single player runs one step per frame; a network game runs
// fixed 0.1 s steps held at the common time of all peers. The outbox is drained before the
// frame's input and again before it is drawn.
#include "view/frame.h"
#include "view/advisor.h"
#include "view/net_dialogs.h"

#include "engine/clock.h"
#include "engine/display.h"
#include "engine/gamestate.h"
#include "engine/text.h"
#include "defs/defs.h"
#include "net/net.h"
#include "objects/tables.h"
#include "view/sounds.h"
#include "view/view.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/outbox.h"
#include "world/session.h"
#include "engine/tiles.h"
#include "platform/plat.h"
#include <cmath>

double  gRealTime;
double  gFrameWallTime;
double  gFrameTimes[20];
int32_t gFrameTimeIndex;
double  gFrameRate;
double  gMaxSinglePlayerStep = 10.0;

int32_t gNetWaiting;
int32_t gNetCountdown = 60;
double  gNetWaitTime = 1.0;

// The events a step posts that the lockstep must act on before the next step runs: the
// synchronised pause stamps its proposal with the game time of the step that began it.
static int64_t sStepEventsSeen;

static void NetPauseBegin() {
    // A peer waiting on another runs its next step, where the pause is due, only once the wait
    // ends, which may be after the leader's resume came: that pause is over before it began.
    if ((gNetSessionFlags & 0x40) || gNetPendingPause != 1.0) return;
    NetWaitEnter();
    gNetSessionFlags |= 0x40;
    gLastProposalTime = gGameTime + gNetDelay;
    NetSendTime(gLastProposalTime);
}

void FrameStepEvents() {
    int32_t n = OutboxCount();
    int64_t first = gOutboxPosted - n;
    if (sStepEventsSeen < first) sStepEventsSeen = first;
    for (; sStepEventsSeen < gOutboxPosted; sStepEventsSeen++) {
        const OutEvent* e = OutboxAt(int32_t(sStepEventsSeen - first));
        if (e && e->kind == OUT_NET_PAUSE) NetPauseBegin();
    }
}

void RefreshClocks() {
    // The time spent waiting or loading is not turned into game time.
    TimerNow();
    gRealTime = ClockSeconds();
    GameClockUpdate();
}

void NetSendTimeFactor() {
    // The host's delay: the peers take sub-code 11 from the host only.
    if (gGameType == GAME_NET && gNetLocalId == gNetHostId) NetSendControl(double(gSpeedValue) * gNetDelay);
    RefreshClocks();
    ScreenInvalidateAll();
}

// ---- Frames ----

void GameFrame() {
    ViewDrainOutbox();
    GameInput();
    if (gGameState == 6) return;
    if (gGameType == GAME_NET) {
        NetSyncTick();
        if (gGameState != 2) return;
    }
    GameClockUpdate();
    GameRunTicks();
    ViewDrainOutbox();
    DrawAndPresentGameView();
}

void GameFrameNoInput() {
    ViewDrainOutbox();
    if (gGameState == 6) return;
    if (gGameType == GAME_NET) NetSyncTick();
    GameClockUpdate();
    GameRunTicks();
    ViewDrainOutbox();
    DrawGameView();
}

void GameStepNoDraw() {
    GameClockUpdate();
    GameRunTicks();
    ViewDrainOutbox();
}

enum { NET_WAIT_FRAME_MS = 5 };

void NetWaitFrame() {
    if (NetLocalIsLeader(-1) && double(TimerNow()) >= gNetResumeTime) {
        NetSendResume();
        NetWaitLeave();
        NetSyncWait();
        gNetPendingPause = 0;
        gNetSessionFlags &= ~0x40;
        RefreshClocks();
    }
    NetgameRead();
    if (gGameState != GS_NETWAIT) return;
    // The game stands still under the waiting banner; the sleep spares the processor where
    // the flip does not wait for the display.
    if (gNetDialogHooks.pause) gNetDialogHooks.pause();
    PlatSleep(NET_WAIT_FRAME_MS);
}

// ---- Clock ----

// The trace's "net_wait": the number of the wait under way, 0 when none.
static int32_t sNetWaits;

static void NetWaitEnd() {
    gNetWaiting = 0;
    PlatTrace("net_wait", 0);
    gNetCountdown = 60;
    gNetWaitTime = 1.0;
}

static void NetAnnounceAhead() {
    if (gGameTime + gNetDelay > gLastProposalTime) {
        gLastProposalTime = gGameTime + gNetDelay;
        NetSendTime(gLastProposalTime);
        NetCommonTime();
    }
}

static void NetDropNotice(int32_t id) {
    int slot = NetPlayerIndex(id);
    char16_t line[160];
    const char16_t* name = slot >= 0 ? AnsiToWideTemp(gPlayers[slot].name) : u"";
    U16Format(line, 160, u"%s (%s)", GameText(166), name);
    MsgBarAddNotice(line);
}

static void NetLockstepHold() {
    // Held strictly below the common time: a peer may still propose an order at exactly it.
    double excess = gTimeAccum - std::nextafter(gCommonTime, -INFINITY);
    if (excess < 0) {
        if (gNetWaiting == 1) { NetWaitEnd(); gNetVoteTime = -1.0; WaitDialogClose(); }
        return;
    }
    gNetWaitTime += gStepTime;
    if (gNetVoteTime >= 0) {
        gNetVoteTime += gStepTime;
        if (gNetVoteTime > 5.0) {
            int32_t id = NetSlowestPlayerId();
            int slot = NetPlayerIndex(id);
            if (slot >= 0 && gLocalSide >= 0 && gLocalSide < 8 &&
                gNetVoteAnswers[slot][gLocalSide] == 0 && (gNetSessionFlags & 0x80)) {
                NetDropPlayerVoted(id);
                NetDropNotice(id);
                gNetSessionFlags &= ~0x80;
                gNetVoteTime = -1.0;
                if (gNetPlayerCount > 0) gNetPlayerCount--;
                if (gNetPlayerCountStart > 0) gNetPlayerCountStart--;
                RefreshClocks();
            }
        }
    }
    gTimeAccum -= excess;
    gStepTime -= excess;
    if (gStepTime >= gNetStepLength) {
        if (gNetWaiting == 1) { NetWaitEnd(); WaitDialogClose(); }
    } else {
        if (gStepTime < 0) gStepTime = 0;
        if (gNetWaiting == 0) {
            gNetWaiting = 1;
            PlatTrace("net_wait", ++sNetWaits);
            gLastProposalTime = gGameTime + gNetDelay;
            NetSendTime(gLastProposalTime);
            NetCommonTime();
        } else {
            NetCommonTime();
            WaitDialogOpen(NetPlayerIndex(NetSlowestPlayerId()));
        }
        int pressed = -1;
        if (gNetCountdown > 0 && gNetWaitTime - (60 - gNetCountdown) > 1.0) {
            int32_t id = NetSlowestPlayerId();
            gNetCountdown--;
            PlatTrace("net_countdown_s", gNetCountdown);
            NetSendKeepAlive(id);
            NetAnnounceAhead();
            if (gNetCountdown <= 55) pressed = CountdownDialog();
        }
        if (gNetCountdown == 0 || pressed >= 0) {
            int32_t id = NetSlowestPlayerId();
            gNetCountdown = 60;
            gNetWaitTime = 1.0;
            NetAnnounceAhead();
            if (id == gNetLocalId) NetTransportDisconnect();
            else if (NetLocalIsLeader(id) && gNetVoteTime < 0) {
                if (gNetActiveCount > 2) { NetDropVoteStart(id); gNetSessionFlags |= 0x80; }
                else { NetDropPlayer(id); NetDropNotice(id); }
            }
            WaitDialogClose();
        }
        if (gNetLateStreak >= 30) gNetLateStreak--;
    }
}

void GameClockUpdate() {
    double now = ClockSeconds();
    gStepTime = (now - gRealTime) * gGameSpeed;
    gRealTime = now;
    gFrameWallTime = now;
    gTimeAccum += gStepTime;
    if (gGameType == GAME_NET) {
        NetLockstepHold();
        if (gGameTime >= gNetDelayAdaptTime) {
            if (gNetLateNotices >= 5 * gNetActiveCount && gNetDelay < 3.0) gNetDelay *= 1.1;
            if (gNetLateNotices <= 0) gNetDelay /= 1.1;
            double floor = 0.5 / (gFrameRate + 1);
            if (floor > gNetDelay) gNetDelay = floor;
            gNetLateNotices = 0;
            gNetDelayAdaptTime = gGameTime + 60.0;
        }
    }
    double span = gFrameWallTime - gFrameTimes[gFrameTimeIndex];
    // Twenty frames on one clock reading would divide by zero.
    gFrameRate = span > 0 ? 20.0 / span : gFrameRate;
    gFrameTimes[gFrameTimeIndex] = gFrameWallTime;
    gFrameTimeIndex = (gFrameTimeIndex + 1) % 20;
}

void GameRunTicks() {
    if (gGameType == GAME_NET) {
        while (gGameTime + gNetStepLength <= gTimeAccum) {
            gStepTime = gNetStepLength;
            gGameTime += gStepTime;
            if (gIncomingCount > 0) OrderIncomingMerge(gGameTime);
            GameTick();
            NetStepDone();
            FrameStepEvents();
        }
    } else {
        gStepTime = gTimeAccum - gGameTime;
        if (gStepTime > 0) {
            // A frame after a machine sleep would otherwise hand every object one huge
            // budget; the excess is dropped, which only slows the game down for that frame.
            if (gStepTime > gMaxSinglePlayerStep) {
                gStepTime = gMaxSinglePlayerStep;
                gTimeAccum = gGameTime + gStepTime;
            }
            gGameTime = gTimeAccum;
            GameTick();
            FrameStepEvents();
        }
    }
    PlayPlanetAmbientSounds();
    ViewRulesFrame(gGameTime);   // the planet notice and the advisor, once a frame
}
