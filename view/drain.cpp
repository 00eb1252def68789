// The view's drain of the simulation's outbox: once before a frame's input and once before it
// is drawn, every event is applied by the local side and the screen, then the outbox is
// emptied. The simulation posts what concerns a side; here the local side's rules decide.
#include <cstring>

#include "engine/clock.h"
#include "engine/display.h"
#include "engine/effects.h"
#include "engine/sound.h"
#include "engine/tiles.h"
#include "defs/texts.h"
#include "defs/units.h"
#include "net/net.h"
#include "objects/tables.h"
#include "view/advisor.h"
#include "view/frame.h"
#include "view/minimap.h"
#include "view/sounds.h"
#include "view/view.h"
#include "view/console.h"
#include "world/fog.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/session.h"
#include "engine/text.h"

int (*gViewSettingsSave)();
int (*gViewQuitToMenu)();
int (*gViewIngameMenu)();
int (*gViewOptionsOpen)();

int DrainBuildingEvent(const OutEvent& e);   // view/drain_buildings.cpp

namespace {

bool ForLocal(const OutEvent& e) {
    return e.side == OUTBOX_ALL_SIDES || (gLocalSide >= 0 && gLocalSide < 8 && e.side == gLocalSide);
}

// A sound at a cell is as loud as the view is near; one without a cell plays as posted.
void DrainSound(const OutEvent& e) {
    if (!gPlanetLive || !ForLocal(e)) return;
    int volume = e.a;
    if (e.x >= 0 && e.y >= 0) volume = volume * VolumeFromViewDistance(e.x, e.y) / 100;
    if (volume > 0) SndPlayEffect(e.id, volume);
}

// A colour other than 0 is the line's own; a refreshed line keeps the colour it has.
void DrainMessage(const OutEvent& e) {
    if (!ForLocal(e)) return;
    if (MsgBarAddTextId(e.id) && e.a) gMsgLogColour[0] = uint16_t(e.a);
}

void DrainRefusal(const OutEvent& e) {
    if (!ForLocal(e)) return;
    char16_t line[160];
    U16Format(line, 160, u"%s: %s", GameText(e.a), GameText(e.id));
    MsgBarAddText(line);
}

void DrainGameSpeed(const OutEvent& e) {
    // ShowGameSpeed writes the speed of the moment: that of the change, not the frame's last.
    double now = gGameSpeed, then;
    int32_t w[2] = {e.a, e.b};
    memcpy(&then, w, sizeof then);
    gGameSpeed = then;
    ShowGameSpeed();
    gGameSpeed = now;
}

void DrainWorldReset() {
    PanelResetView();
    gSelectedBuilding = 0;
    gFocusObject.slot = 0;
    gFocusObject.owner = 0;
}

void DrainSessionStart(const OutEvent& e) { ViewSessionStart(e.a, e.b); }

}  // namespace

void ViewSessionStart(int gameType, int mode) {
    ConsoleReset();
    gFrameWallTime = 0.0;
    gRealTime = ClockSeconds();
    gOptionSlots[12] = 0;
    StopScreenShake();
    if (mode == 0 || mode == 2) ScreenZoomSet(1.0, 1.0);
    SndCuesReset(0.0);
    MsgLogClear();
    // No planet notice is due in a new session (a zeroed time would be, on every planet).
    TimersReset();
    if (gameType == GAME_NET || gameType == GAME_NET_SOLO) {
        // The network planet sounds like the first one; its human sides hear the chat.
        CopyPlanetSoundEvents(1);
        gChatRecipientMask = 0;
        for (int s = 0; s < 8; s++)
            if ((gPlayers[s].flags & (PLAYER_PRESENT | PLAYER_HUMAN)) == (PLAYER_PRESENT | PLAYER_HUMAN))
                ChatRecipientAdd(s);
    }
}

namespace {

void DrainSidesPlaced(const OutEvent& e) {
    int planet = e.id;
    if (gLocalSide >= 0 && gLocalSide < 8 && planet >= 0 && planet < MAX_PLANETS) {
        const PlayerRecord& lp = gPlayers[gLocalSide];
        SetViewCellX((lp.startX[planet] - gViewWidth / 64) & gCellMaskX);
        SetViewCellY((lp.startY[planet] - gViewHeight / 64) & gCellMaskY);
    }
    ScreenInvalidateAll();
}

// The start unit comes selected, and the panel shows it as a selection made by a click would.
void DrainStartUnit(const OutEvent& e) {
    if (e.side != gLocalSide) return;
    gControlGroups[0].count = 1;
    gControlGroups[0].members[0] = uint16_t(e.id);
    PanelCommand(17);
}

void DrainUnitRefresh(const OutEvent& e) {
    bool focused = gFocusObject.owner == uint16_t(e.side | OWNER_UNIT) && gFocusObject.slot == e.id;
    if (e.side == gLocalSide || focused) PanelCommand(6);
}

// A unit left the map or became a building: out of the local selection, or out of the
// panel's focus when it showed another side's unit.
void DrainDeselect(const OutEvent& e) {
    if (e.side == gLocalSide) {
        // A builder that landed on its site (or was lost on the way) takes its preview along.
        if (SlotValid(e.id)) {
            const Unit& u = gUnits[gLocalSide][e.id];
            if (u.type > 0 && u.type < MAX_UNIT_TYPES && gUnitTypes[u.type].equivalentBuilding > 0) PlacementMarksClear();
        }
        SelectionRemove(e.id);
        if (e.a) PanelCommand(6);
        return;
    }
    int kind = gFocusObject.owner & 0xF0;
    if ((gFocusObject.owner & 0x0F) == e.side && (kind == 0x80 || kind == 0x20) && gFocusObject.slot == e.id) {
        gFocusObject.slot = 0;
        gFocusObject.owner = 0;
        PanelCommand(6);
    }
}

// A transit arrived: text 29, and the planet's name when it landed elsewhere.
void DrainTransitArrived(const OutEvent& e) {
    if (!ForLocal(e)) return;
    if (e.b || e.a <= 0 || e.a >= MAX_PLANETS) {
        MsgBarAddTextId(29);
        return;
    }
    char16_t line[160];
    U16Format(line, 160, u"%s (%s)", GameText(29), GameText(gPlanets[e.a].nameText));
    MsgBarAddText(line);
}

// A unit back from a transit takes its control group again; group 0 selects it alone.
void DrainGroupReturn(const OutEvent& e) {
    if (e.side != gLocalSide || e.id <= 0 || e.id >= SIDE_SLOTS) return;
    if (e.a > 0 && e.a < GROUPS) SelectionAdd(e.id, &gControlGroups[e.a].count, e.a);
    else if (e.a == 0) {
        gControlGroups[0].count = 1;
        gControlGroups[0].members[0] = uint16_t(e.id);
    }
}

void DrainEvent(const OutEvent& e) {
    // Catch-up steps tell the player nothing; what the view keeps (its resets, the start, the
    // selection, the shown fog, the chat recipients, the panel's entries) still follows them.
    bool state = e.kind == OUT_WORLD_RESET || e.kind == OUT_PLANET_LOADED ||
                 e.kind == OUT_SESSION_START || e.kind == OUT_SIDES_PLACED ||
                 e.kind == OUT_START_UNIT || e.kind == OUT_BATTLE_READY || e.kind == OUT_DESELECT ||
                 e.kind == OUT_GROUP_RETURN || e.kind == OUT_ALLIANCE || e.kind == OUT_SIGHT_SHARE ||
                 e.kind == OUT_BUILDING_PANEL || e.kind == OUT_NOTICE_CLEAR;
    if (e.muted && !state) return;
    switch (e.kind) {
    case OUT_MESSAGE:       DrainMessage(e); break;
    case OUT_SOUND:         DrainSound(e); break;
    case OUT_PANEL:         if (ForLocal(e)) PanelCommand(e.a); break;
    case OUT_REFUSAL:       DrainRefusal(e); break;
    case OUT_GAME_SPEED:    DrainGameSpeed(e); break;
    case OUT_ALLIANCE:      ChatRecipientsFromAllies(0); break;
    case OUT_WORLD_RESET:   DrainWorldReset(); break;
    case OUT_PLANET_LOADED:
        TileColorsBuild();
        RouteScaleMin();
        break;
    case OUT_SESSION_START: DrainSessionStart(e); break;
    case OUT_SIDES_PLACED:  DrainSidesPlaced(e); break;
    case OUT_START_UNIT:    DrainStartUnit(e); break;
    case OUT_UNIT_REFRESH:  DrainUnitRefresh(e); break;
    case OUT_DESELECT:      DrainDeselect(e); break;
    case OUT_BASE_LOST:     if (e.side == gLocalSide) BattleEndScreen(e.a); break;
    case OUT_TRANSIT_ARRIVED: DrainTransitArrived(e); break;
    case OUT_GROUP_RETURN:  DrainGroupReturn(e); break;
    case OUT_VIEW_MARK:
        if (ForLocal(e)) { gViewMarkX = e.x; gViewMarkY = e.y; }
        break;
    case OUT_SIGHT_SHARE:
        if (e.side == gLocalSide) {
            if (e.a) VisionShareAdd(e.id);
            else VisionShareRemove(e.id);
        }
        break;
    case OUT_CAMERA:
        if (ForLocal(e)) {
            SetViewCellX((e.x - gViewWidth / 64) & gCellMaskX);
            SetViewCellY((e.y - gViewHeight / 64) & gCellMaskY);
        }
        break;
    case OUT_BATTLE_READY:
        RefreshClocks();
        ResetPlanetSoundTimers(gCurrentPlanet, gRealTime);
        ScreenInvalidateAll();
        break;
    default:                                // buildings' kinds, then the battle rules' kinds
        if (!DrainBuildingEvent(e)) DrainOrdersEvent(e);
        break;
    }
}

// The network code shows its lines in the message log and its waits over the game.
void NetNotice(const char16_t* line) { MsgBarAddNotice(line); }
void NetChat(const char16_t* line) { MsgBarAddChat(line); }

}  // namespace

void ViewDrainOutbox() {
    // The option slot follows the planet's live state (negative while catching up).
    gOptionSlots[10] = gPlanetLive;
    // An event may start a frame function that drains again: each is taken off first.
    int32_t n = OutboxCount();
    OutEvent sEvents[OUTBOX_SIZE];
    for (int32_t i = 0; i < n; i++) sEvents[i] = *OutboxAt(i);
    OutboxClear();
    for (int32_t i = 0; i < n; i++) DrainEvent(sEvents[i]);
}

void ViewInstallHooks() {
    gNetShowNotice = NetNotice;
    gNetShowChat = NetChat;
    gNetWaitLeave = NetWaitLeave;
    gNetShowFailure = NetFailureBox;
    gNetRefreshClocks = RefreshClocks;
}
