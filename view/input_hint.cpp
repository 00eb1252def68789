// The hint line under the view: what the mouse points at, or the building being placed.
#include <cstdint>
#include "defs/buildings.h"
#include "defs/texts.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "platform/plat.h"
#include "view/view.h"
#include "world/session.h"

enum { HINT_CHARS = 120 };

static void HintPut(char16_t* out, int* n, const char16_t* s) {
    for (; s && *s && *n < HINT_CHARS - 1; s++) out[(*n)++] = *s;
    out[*n] = 0;
}

// A player name: to its first zero or its 12 bytes, whichever comes first.
static void HintPutName(char16_t* out, int* n, const char* s) {
    for (int i = 0; i < 12 && s[i] && *n < HINT_CHARS - 1; i++) out[(*n)++] = char16_t(uint8_t(s[i]));
    out[*n] = 0;
}

static const char16_t* BuildingName(int type) {
    return type > 0 && type < MAX_BUILDING_TYPES ? GameText(gBuildingTypes[type].nameText) : u"";
}

// The text number shown (0 none); the line itself goes to gHintText.
int ViewHintUpdate(int overView, int hover) {
    int n = 0;
    gHintText[0] = 0;
    int placing = gOptionSlots[12];
    if (placing > 0 && placing < MAX_BUILDING_TYPES) {
        HintPut(gHintText, &n, GameText(128));
        HintPut(gHintText, &n, u" (");
        HintPut(gHintText, &n, BuildingName(placing));
        HintPut(gHintText, &n, u")");
        PlatTrace("hint_text", 128);
        return 128;
    }
    if (!hover || !overView || gHoverCount <= 0 || !SideValid(gLocalSide)) return 0;
    const HoverEntry& e = gHoverList[0];
    int side = e.owner & 0x0F, kind = e.owner & 0xF0;
    if (!SideValid(side) || !SlotValid(e.index)) return 0;
    const char16_t* name = u"";
    bool unitLike = true;
    if (kind == 0x40) {
        int t = gBuildings[side][e.index].type;
        int cls = t > 0 && t < MAX_BUILDING_TYPES ? gBuildingTypes[t].typeClass : 0;
        unitLike = cls == 6 || cls == 13 || cls == 26 || cls == 33;
        name = BuildingName(t);
    } else {
        int t = gUnits[side][e.index].type;
        if (t > 0 && t < MAX_UNIT_TYPES) name = GameText(gUnitTypes[t].nameText);
    }
    int text;
    if (side == gLocalSide) text = unitLike ? 132 : 129;
    else if (gSessionSides[gLocalSide].relations[side] == 1) text = unitLike ? 134 : 131;
    else text = unitLike ? 133 : 130;
    HintPut(gHintText, &n, GameText(text));
    HintPut(gHintText, &n, u" - ");
    HintPut(gHintText, &n, name);
    if (side != gLocalSide && gGameType == GAME_NET) {
        HintPut(gHintText, &n, u" (");
        HintPutName(gHintText, &n, gSessionSides[side].name);
        HintPut(gHintText, &n, u")");
    }
    PlatTrace("hint_text", text);
    return text;
}

// The hint line the panel draws.
char16_t gHintText[HINT_CHARS];
