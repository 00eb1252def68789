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


// ---- Dialogs over the game ----

// The front end's pop-up, installed by app/; without it the game only stops.
int (*gViewBattleEnd)(int endType);

void BattleEndScreen(int endType) {
    if (gViewBattleEnd) gViewBattleEnd(endType);
    else gGameState = GS_MENU;
}
// The network dialogs: view/net_dialogs.cpp.

// The chat recipients and their mode are the network code's (net/net.h).
