// The view's part of what buildings, the economy and research post: "name: text" lines, the
// view mark and the first camera bookmark, upgrade lines, shakes scaled by distance, a
// building leaving the panel, and a lost battle. All by the local side.
#include "defs/defs.h"
#include "engine/text.h"
#include "objects/tables.h"
#include "platform/plat.h"
#include "view/sounds.h"
#include "view/view.h"
#include "world/outbox.h"
#include "world/session.h"

namespace {

bool Local(const OutEvent& e) {
    return e.side == OUTBOX_ALL_SIDES || (gLocalSide >= 0 && gLocalSide < 8 && e.side == gLocalSide);
}

int sBuildingsDone;   // the trace's count of the local side's completed buildings

void NamedMessage(const OutEvent& e) {
    PlatTrace("named_line", e.id);
    char16_t line[MSG_LOG_CHARS];
    if (e.b > 0) U16Format(line, MSG_LOG_CHARS, u"%s: %s (%s)", GameText(e.a), GameText(e.id), GameText(e.b));
    else if (e.b < 0) U16Format(line, MSG_LOG_CHARS, u"%s (%s)", GameText(e.id), GameText(e.a));
    else U16Format(line, MSG_LOG_CHARS, u"%s: %s", GameText(e.a), GameText(e.id));
    MsgBarAddText(line);
}

void Append(char16_t* line, const char16_t* part) {
    size_t n = 0;
    while (n < MSG_LOG_CHARS - 1 && line[n]) n++;
    for (size_t i = 0; part[i] && n < MSG_LOG_CHARS - 1; i++) line[n++] = part[i];
    line[n] = 0;
}

// Text 121, " (", the kind's text, ": ", the target's name, then the changed values, ")".
void UpgradeMessage(int upgrade) {
    if (upgrade <= 0 || upgrade >= MAX_UPGRADE_DEFS) return;
    const UpgradeDef& u = gUpgradeDefs[upgrade];
    int target = u.targets[0], name = 0;
    bool units = u.targetKind == 1;
    if (units && target > 0 && target < MAX_UNIT_TYPES) name = gUnitTypes[target].nameText;
    if (!units && target > 0 && target < MAX_WEAPON_DEFS) name = gWeaponDefs[target].nameText;
    char16_t line[MSG_LOG_CHARS] = {0};
    Append(line, GameText(121));
    Append(line, u" (");
    Append(line, GameText(units ? 24 : 26));
    Append(line, u": ");
    Append(line, GameText(name));
    int parts[4], n = 0;
    if (units) {
        if (u.stepSpeed != 0) parts[n++] = 142;
        if (u.energy != 0) parts[n++] = 143;
    } else {
        if (u.rangeMin != 0 || u.rangeMax != 0) parts[n++] = 144;
        if (u.missing != 0) parts[n++] = 145;
        if (u.power != 0) parts[n++] = 146;
        if (u.spare != 0) parts[n++] = 147;
    }
    for (int i = 0; i < n; i++) {
        Append(line, i == 0 ? u" - " : u", ");
        Append(line, GameText(parts[i]));
    }
    Append(line, u")");
    MsgBarAddText(line);
}

void BuildingGone(const OutEvent& e) {
    if (e.side == gLocalSide && gSelectedBuilding == e.id) {
        gSelectedBuilding = 0;
        PanelCommand(3);
    }
    if (gFocusObject.owner == uint16_t(e.side | OWNER_BUILDING) && gFocusObject.slot == e.id) {
        gFocusObject.slot = 0;
        gFocusObject.owner = 0;
        PanelCommand(3);
    }
}

}  // namespace

// 1 when the event was one of these kinds.
int DrainBuildingEvent(const OutEvent& e) {
    switch (e.kind) {
    case OUT_NAMED_MESSAGE: if (Local(e)) NamedMessage(e); return 1;
    case OUT_VIEW_MARK:     if (Local(e)) { gViewMarkX = e.x; gViewMarkY = e.y; } return 1;
    case OUT_BOOKMARK:      if (Local(e)) gCameraBookmarks[0] = CameraBookmark{e.x, e.y}; return 1;
    case OUT_UPGRADE_DONE:  if (Local(e)) UpgradeMessage(e.id); return 1;
    case OUT_BUILDING_PANEL: if (e.a == 1) BuildingGone(e); return 1;
    case OUT_BUILDING_DONE: if (e.side == gLocalSide) PlatTrace("building_done", ++sBuildingsDone); return 1;
    case OUT_BATTLE_LOST:   if (Local(e) && gGameType == GAME_CAMPAIGN) BattleEndScreen(e.id); return 1;
    case OUT_SHAKE:
        // A shake at a cell: its strength at full volume times the distance volume, over b.
        if (!Local(e)) return 1;
        if (e.x >= 0 && e.b > 0) StartScreenShake(int(double(VolumeFromViewDistance(e.x, e.y)) * e.a / e.b));
        else StartScreenShake(e.a);
        return 1;
    default: return 0;
    }
}
