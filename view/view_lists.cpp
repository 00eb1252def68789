// Selection and control groups, the side panel's id lists and command ring, their blocks in
// the planet and save files, the message log and the dialogs over the game.
#include "view/view.h"
#include "view/view_local.h"
#include "engine/text.h"
#include "engine/gamestate.h"
#include "defs/texts.h"
#include "objects/tables.h"
#include "world/block.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/session.h"
#include "world/setup.h"
#include <cstring>

// ---- Selection ----

// Group bits of a unit change only through orders 52 and 53, so every peer sees them alike.
void SelectionIssueFlag(int unitSlot, int bit, int set) {
    uint16_t code = set ? 52 : 53;
    OrderParamsClear();
    OrderParamSet(0, bit);
    IssueOrder(uint16_t(unitSlot), uint16_t(gLocalSide), code, code);
}

int SelectionContains(int unitSlot, int count, int group) {
    if (group < 0 || group >= GROUPS) return 0;
    if (count > GROUP_MAX) count = GROUP_MAX;
    for (int i = 0; i < count; i++)
        if (gControlGroups[group].members[i] == unitSlot) return 1;
    return 0;
}

int SelectionAdd(int unitSlot, int32_t* count, int group) {
    if (group < 0 || group >= GROUPS || !count || !SlotValid(unitSlot)) return 0;
    ControlGroup* g = &gControlGroups[group];
    int n = *count;
    if (n < 0 || n >= GROUP_MAX) return 0;
    if (SelectionContains(unitSlot, n, group)) return 0;
    g->members[n] = uint16_t(unitSlot);
    *count = n + 1;
    if (!SideValid(gLocalSide)) return 1;
    if (group > 0) gUnits[gLocalSide][unitSlot].group = uint8_t(group);
    SelectionIssueFlag(unitSlot, group, 1);
    return 1;
}

static void GroupDrop(ControlGroup* g, int unitSlot) {
    int n = g->count;
    if (n > GROUP_MAX) n = GROUP_MAX;
    for (int i = 0; i < n; i++) {
        if (g->members[i] != unitSlot) continue;
        memmove(&g->members[i], &g->members[i + 1], size_t(n - i - 1) * sizeof(uint16_t));
        g->members[n - 1] = 0;
        g->count = n - 1;
        return;
    }
}

void SelectionRemove(int unitSlot) {
    if (!SlotValid(unitSlot) || !SideValid(gLocalSide)) return;
    Unit* u = &gUnits[gLocalSide][unitSlot];
    if (u->group > 0 && u->group < GROUPS) {
        int g = u->group;
        GroupDrop(&gControlGroups[g], unitSlot);
        u->group = 0;
        SelectionIssueFlag(unitSlot, g, 0);
    }
    GroupDrop(&gControlGroups[0], unitSlot);
}

void BuildConsoleCommandTable() {}

// ---- Message log ----

char16_t gMsgLogText[MSG_LOG_LINES][MSG_LOG_CHARS];
double   gMsgLogTime[MSG_LOG_LINES];
uint16_t gMsgLogColour[MSG_LOG_LINES];
int32_t  gMsgBarMerge = 1;
int32_t  gMsgBarEnabled = 1;

int MsgBarAdd(int textId, const char16_t* text) {
    if (!gMsgBarEnabled) return 0;
    char16_t line[MSG_LOG_CHARS];
    const char16_t* src = textId ? GameText(textId) : text;
    U16Copy(line, MSG_LOG_CHARS, src ? src : u"");
    int k = MSG_LOG_LINES - 1;
    if (gMsgBarMerge == 1) {
        if (U16Cmp(line, gMsgLogText[0]) == 0) {
            gMsgLogTime[0] = gTimeAccum;
            return 0;
        }
        for (int i = 0; i < MSG_LOG_LINES; i++)
            if (U16Cmp(line, gMsgLogText[i]) == 0) { k = i; break; }
    }
    for (int i = k; i >= 1; i--) {
        memcpy(gMsgLogText[i], gMsgLogText[i - 1], sizeof gMsgLogText[i]);
        gMsgLogTime[i] = gMsgLogTime[i - 1];
        gMsgLogColour[i] = gMsgLogColour[i - 1];
    }
    memcpy(gMsgLogText[0], line, sizeof line);
    gMsgLogTime[0] = gTimeAccum;
    gMsgLogColour[0] = gPlanetLive ? 0xFFFF : 0xFFE0;
    gMsgBarMerge = 1;
    return 1;
}

int MsgBarAddText(const char16_t* text) { return MsgBarAdd(0, text); }
int MsgBarAddTextId(int textId) { return MsgBarAdd(textId, u""); }

// Red and light blue in either pixel format would need the display's; the log keeps RGB565
// and the drawing converts.
int MsgBarAddNotice(const char16_t* text) {
    MsgBarAddText(text);
    gMsgLogColour[0] = 0xF800;
    return 0;
}

int MsgBarAddChat(const char16_t* text) {
    MsgBarAddText(text);
    gMsgLogColour[0] = 0x067F;
    return 0;
}

void ShowGameSpeed() {
    char buf[32];
    snprintf(buf, sizeof buf, "  x %1.1f ", gGameSpeed);
    char16_t wide[32];
    AnsiToWide(wide, 32, buf);
    MsgBarAddText(wide);
}

// ---- Dialogs over the game ----

static uint8_t sNetWaitReturnState = GS_GAME;
static int32_t sWaitDialogOpen;

void BattleEndScreen(int) { gGameState = GS_MENU; }
int  CountdownDialog() { return -1; }

void WaitDialogOpen(int) {
    if (gGameState == GS_GAME && !sWaitDialogOpen) {
        sWaitDialogOpen = 1;
        gGameState = GS_MENU;
    }
}

void WaitDialogClose() {
    if (!sWaitDialogOpen) return;
    sWaitDialogOpen = 0;
    if (gGameState != GS_INFO) gGameState = GS_GAME;
}

void NetWaitEnter() {
    sNetWaitReturnState = gGameState;
    sWaitDialogOpen = 1;
    gGameState = GS_NETWAIT;
}

void NetWaitLeave() {
    gGameState = sNetWaitReturnState;
    sWaitDialogOpen = 0;
}

void NetFailureBox() {
    sWaitDialogOpen = 0;
    gGameState = GS_MENU;
}

// ---- Chat recipients (session block bytes kept by the lobby and the alliance orders) ----

uint8_t gChatRecipientMask;
uint8_t gChatMode;            // 2: the recipients are the allies

void ChatRecipientAdd(int side) {
    if (side < 0 || side >= 8) return;
    gChatRecipientMask |= uint8_t(1u << side);
}

int ChatRecipientsFromAllies(int value) {
    if (gChatMode != 2 || gLocalSide < 0 || gLocalSide >= 8) return value;
    gChatRecipientMask = 0;
    for (int s = 0; s < 8; s++)
        if (s != gLocalSide && gAlliances[gLocalSide][s] == 1) gChatRecipientMask |= uint8_t(1u << s);
    return value;
}

void MsgLogClear() {
    memset(gMsgLogText, 0, sizeof gMsgLogText);
    memset(gMsgLogTime, 0, sizeof gMsgLogTime);
    memset(gMsgLogColour, 0, sizeof gMsgLogColour);
}
