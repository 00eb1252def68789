// The view's part of saving and travelling: its blocks in the planet state file and the save
// game (selection, focus, mouse, bookmarks, the message log), their check against the file's
// world, and the journey to the next planet until the strategic screen has it.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/text.h"
#include "net/net.h"
#include "engine/tiles.h"
#include "objects/tables.h"
#include "platform/plat.h"
#include "view/frame.h"
#include "view/sounds.h"
#include "view/advisor.h"
#include "view/view.h"
#include "view/view_local.h"
#include "world/loop.h"
#include "world/planetswitch.h"
#include "world/save.h"
#include "world/session.h"

// ---- Blocks ----

static void SelectedPack(uint8_t* out) { memcpy(out, &gSelectedBuilding, 2); }
static int SelectedCheck(const uint8_t* in, const char** why) {
    uint16_t v;
    memcpy(&v, in, 2);
    if (v >= SIDE_SLOTS) { *why = "selected building out of range"; return 1; }
    return 0;
}
static void SelectedCommit(const uint8_t* in) {
    memcpy(&gSelectedBuilding, in, 2);
    gOptionSlots[12] = gOptionSlots[13] = 0;   // a placement in progress is abandoned
}

static void FocusPack(uint8_t* out) { memcpy(out, &gFocusObject, sizeof gFocusObject); }
static int FocusCheck(const uint8_t* in, const char** why) {
    FocusObject f;
    memcpy(&f, in, sizeof f);
    if (f.slot >= SIDE_SLOTS || OwnerSide(f.owner) >= SIDES) { *why = "focus object out of range"; return 1; }
    return 0;
}
static void FocusCommit(const uint8_t* in) { memcpy(&gFocusObject, in, sizeof gFocusObject); }

static void MousePack(uint8_t* out) { memcpy(out, &gViewMouseState, sizeof gViewMouseState); }
static void MouseCommit(const uint8_t* in) { memcpy(&gViewMouseState, in, sizeof gViewMouseState); }

static void BookmarksPack(uint8_t* out) { memcpy(out, gCameraBookmarks, sizeof gCameraBookmarks); }
static int BookmarksCheck(const uint8_t* in, const char** why) {
    for (int i = 0; i < CAMERA_BOOKMARKS; i++) {
        CameraBookmark b;
        memcpy(&b, in + i * sizeof b, sizeof b);
        if (b.x < -1 || b.x >= 256 || b.y < -1 || b.y >= 256) { *why = "bookmark out of range"; return 1; }
    }
    return 0;
}
static void BookmarksCommit(const uint8_t* in) {
    PanelResetView();   // the interface starts again on the planet read back
    memcpy(gCameraBookmarks, in, sizeof gCameraBookmarks);
}

static void LogTextPack(uint8_t* out) { memcpy(out, gMsgLogText, sizeof gMsgLogText); }
static void LogTextCommit(const uint8_t* in) {
    memcpy(gMsgLogText, in, sizeof gMsgLogText);
    for (auto& line : gMsgLogText) line[MSG_LOG_CHARS - 1] = 0;
}
static void LogTimesPack(uint8_t* out) { memcpy(out, gMsgLogTime, sizeof gMsgLogTime); }
static int LogTimesCheck(const uint8_t* in, const char** why) {
    for (int i = 0; i < MSG_LOG_LINES; i++) {
        double t;
        memcpy(&t, in + i * 8, 8);
        if (!std::isfinite(t)) { *why = "message log time not finite"; return 1; }
    }
    return 0;
}
static void LogTimesCommit(const uint8_t* in) { memcpy(gMsgLogTime, in, sizeof gMsgLogTime); }
static void LogColoursPack(uint8_t* out) { memcpy(out, gMsgLogColour, sizeof gMsgLogColour); }
static void LogColoursCommit(const uint8_t* in) { memcpy(gMsgLogColour, in, sizeof gMsgLogColour); }

static_assert(sizeof gMsgLogText == 7200 && sizeof gMsgLogTime == 240 && sizeof gMsgLogColour == 60 &&
              sizeof gViewMouseState == 17 && sizeof gFocusObject == 4);

// The selection, the groups, the selected building and the focus against the file's own units
// and buildings (they stand in the live tables while this runs): members are live units of the
// local side, each listed once in its list, and a group's members carry its number; the
// selected building is a live one of the local side or none; the focus a live object or none.
static int ViewWorldCheck(const uint8_t* selected, const uint8_t* focus, const char** why) {
    int side = gLocalSide;
    if (!SideValid(side)) return 0;
    static uint8_t seen[SIDE_SLOTS];
    for (int g = 0; g < GROUPS; g++) {
        const ControlGroup& c = gControlGroups[g];
        if (c.count < 0 || c.count > GROUP_MAX) { *why = "control group count past its table"; return 1; }
        memset(seen, 0, sizeof seen);
        for (int k = 0; k < c.count; k++) {
            uint16_t m = c.members[k];
            if (!SlotValid(m) || gUnits[side][m].type == 0) { *why = "control group names no unit of the side"; return 1; }
            if (seen[m]++) { *why = "control group lists a unit twice"; return 1; }
            if (g > 0 && gUnits[side][m].group != g) { *why = "control group member carries another group"; return 1; }
        }
    }
    uint16_t b;
    memcpy(&b, selected, 2);
    if (b && (!SlotValid(b) || gBuildings[side][b].type == 0)) { *why = "selected building is no building of the side"; return 1; }
    FocusObject f;
    memcpy(&f, focus, sizeof f);
    if (f.slot) {
        int fs = OwnerSide(f.owner), kind = OwnerKind(f.owner);
        if (!SlotValid(f.slot) || fs >= SIDES) { *why = "focus object out of range"; return 1; }
        bool live = kind == OWNER_BUILDING ? gBuildings[fs][f.slot].type != 0
                  : (kind == OWNER_UNIT || kind == OWNER_UNIT_ALT) ? gUnits[fs][f.slot].type != 0 : false;
        if (!live) { *why = "focus names no object"; return 1; }
    }
    return 0;
}

// The session block's fields of the view and the network layer.
template <class T> static void PutAt(uint8_t* out, size_t at, T v) { memcpy(out + at, &v, sizeof v); }
template <class T> static T GetAt(const uint8_t* in, size_t at) { T v; memcpy(&v, in + at, sizeof v); return v; }
static void SessionPack(uint8_t* out) {
    PutAt<int32_t>(out, 1093, gNetCountdown);
    PutAt<double>(out, 1109, gNetWaitTime);
    PutAt<double>(out, 1117, gNetVoteTime);
    PutAt<int32_t>(out, 1125, gNetWaiting);
    PutAt<double>(out, 1133, gFrameWallTime);
    PutAt<double>(out, 1141, gRealTime);
    PutAt<int32_t>(out, 1097, gNetLateStreak);
    PutAt<int32_t>(out, 1101, gNetResyncCalls);
    PutAt<int32_t>(out, 1105, gNetLateNotices);
    PutAt<int32_t>(out, 1129, gNetResyncPause);
    PutAt<uint8_t>(out, 1607, gChatRecipientMask);
    PutAt<uint8_t>(out, 1610, gChatMode);
}
static int SessionCheck(const uint8_t* in, const char** why) {
    const size_t times[] = {1109, 1117, 1133, 1141};
    for (size_t at : times)
        if (!std::isfinite(GetAt<double>(in, at))) { *why = "session clock not finite"; return 1; }
    return 0;
}
static void SessionCommit(const uint8_t* in) {
    gNetCountdown = GetAt<int32_t>(in, 1093);
    gNetWaitTime = GetAt<double>(in, 1109);
    gNetVoteTime = GetAt<double>(in, 1117);
    gNetWaiting = GetAt<int32_t>(in, 1125);
    gFrameWallTime = GetAt<double>(in, 1133);
    gRealTime = GetAt<double>(in, 1141);
    gNetLateStreak = GetAt<int32_t>(in, 1097);
    gNetResyncCalls = GetAt<int32_t>(in, 1101);
    gNetLateNotices = GetAt<int32_t>(in, 1105);
    gNetResyncPause = GetAt<int32_t>(in, 1129);
    gChatRecipientMask = GetAt<uint8_t>(in, 1607);
    gChatMode = GetAt<uint8_t>(in, 1610);
}

void ViewSaveBlocksInstall() {
    gPlanetViewCheck = ViewWorldCheck;
    SaveHookInstall(SAVE_HOOK_SESSION, {SESSION_BLOCK_SIZE, SessionPack, SessionCheck, SessionCommit});
    SaveHookInstall(SAVE_HOOK_SELECTED, {6, SelectedPack, SelectedCheck, SelectedCommit});
    SaveHookInstall(SAVE_HOOK_FOCUS, {4, FocusPack, FocusCheck, FocusCommit});
    SaveHookInstall(SAVE_HOOK_MOUSE, {17, MousePack, nullptr, MouseCommit});
    SaveHookInstall(SAVE_HOOK_BOOKMARKS, {64, BookmarksPack, BookmarksCheck, BookmarksCommit});
    SaveHookInstall(SAVE_HOOK_LOG_TEXT, {7200, LogTextPack, nullptr, LogTextCommit});
    SaveHookInstall(SAVE_HOOK_LOG_TIMES, {240, LogTimesPack, LogTimesCheck, LogTimesCommit});
    SaveHookInstall(SAVE_HOOK_LOG_COLOURS, {60, LogColoursPack, nullptr, LogColoursCommit});
    AdvisorSaveBlocksInstall();
}

// The menus' copy of the display mode, kept with the one the keys chose (installed by app/).
void (*gViewMenuModeCopy)(int mode);

