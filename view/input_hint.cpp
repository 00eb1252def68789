// The hint line under the view: what the mouse points at, the building being placed, the chat
// line's prompt, or the first planet's advice before the base stands.
#include <cstdint>
#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/texts.h"
#include "defs/units.h"
#include "net/net.h"
#include "objects/tables.h"
#include "platform/plat.h"
#include "view/panel.h"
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

// The open chat line's prompt: "> " for the console or once something is typed, else text 98
// and who hears it: (160) everybody, (161) the allies, (162: names) the chosen players,
// (163) nobody. The text number that names the listeners is returned.
static int ChatPrompt(int* n) {
    int mode = gOptionSlots[11];
    if (mode == 3 || gPanelChatLength > 0) {
        HintPut(gHintText, n, u"> ");
        return 0;
    }
    HintPut(gHintText, n, GameText(98));
    HintPut(gHintText, n, u" (");
    int text = 160;
    if (mode == 1) text = gChatMode == CHAT_ALLIES ? 161 : gChatMode == CHAT_CHOSEN ? 162 : gChatMode == CHAT_NOBODY ? 163 : 160;
    HintPut(gHintText, n, GameText(text));
    if (text == 162) {
        int named = 0;
        for (int s = 0; s < SIDES; s++) {
            if (!(gChatRecipientMask >> s & 1) || !(gPlayers[s].flags & PLAYER_HUMAN)) continue;
            HintPut(gHintText, n, named++ ? u", " : u": ");
            HintPutName(gHintText, n, gPlayers[s].name);
        }
    }
    HintPut(gHintText, n, u"): ");
    return text;
}

// Before the local side's first base on the campaign's first planet, the advice to deploy it.
static bool FirstBaseAdvice() {
    if (!SideValid(gLocalSide) || gPlayers[gLocalSide].baseLoaded || gCurrentSystem != 1) return false;
    int first = gStarSystems[1].planets[0];
    return first > 0 && first == gCurrentPlanet;
}

static int HintFromHover(int* n, int overView, int hover);

// The text number shown (0 none); the line itself goes to gHintText.
int ViewHintUpdate(int overView, int hover) {
    int n = 0;
    int placing = gOptionSlots[12];
    int text;
    if (placing > 0 && placing < MAX_BUILDING_TYPES) {
        HintPut(gHintText, &n, GameText(128));
        HintPut(gHintText, &n, u" (");
        HintPut(gHintText, &n, BuildingName(placing));
        HintPut(gHintText, &n, u")");
        text = 128;
    } else if (gOptionSlots[11]) {
        text = ChatPrompt(&n);
    } else if (FirstBaseAdvice()) {
        HintPut(gHintText, &n, GameText(158));
        text = 158;
    } else {
        return HintFromHover(&n, overView, hover);
    }
    PlatTrace("hint_text", text);
    return text;
}

static int HintFromHover(int* np, int overView, int hover) {
    int& n = *np;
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

// One hint line for the panel's widgets and the input: the status bar draws it and empties it.
char16_t* const gHintText = gPanelHint;
