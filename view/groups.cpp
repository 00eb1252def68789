// The local side's control groups as the view changes them: the group bits go out as orders 52
// and 53, so every peer sees them alike.
#include "objects/tables.h"
#include "view/view.h"
#include "world/session.h"

void GroupRemoveAt(int index, int n) {
    if (n < 0 || n >= GROUPS || index < 0 || index >= gControlGroups[n].count) return;
    uint16_t slot = gControlGroups[n].members[index];
    if (SelectionContains(slot, gControlGroups[n].count, n))
        GroupRemoveUnit(slot, &gControlGroups[n], n);
}

void GroupMoveUnit(uint16_t slot, int n) {
    if (slot >= SIDE_SLOTS || n < 0 || n >= GROUPS) return;
    int old = gUnits[gLocalSide][slot].group;
    if (old > 0 && old < GROUPS) GroupRemoveUnit(slot, &gControlGroups[old], old);
    SelectionAdd(slot, &gControlGroups[n].count, n);
}

void SelectGroup(int n) {
    if (n < 0 || n >= GROUPS) return;
    gControlGroups[0] = gControlGroups[n];
    for (int i = 0; i < gControlGroups[0].count; i++) GroupFlagOrder(gControlGroups[0].members[i], 52, 0);
    gSelectedBuilding = 0;
    gFocusObject.slot = 0;
}
