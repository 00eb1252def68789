// PanelCommand, the one way into the side panel: it switches the three modes and their views,
// raises the redraw flags the pages test, and records commands in a ring while a deferring
// button is held. Also the counts the pages read off the simulation's id lists.
#include "view/panel.h"

#include "engine/sound.h"
#include "objects/economy.h"
#include "objects/panel_lists.h"
#include "objects/research.h"
#include "objects/tables.h"
#include "world/session.h"
#include "view/view.h"
#include "platform/plat.h"

int32_t gPanelMode = 1;
int32_t gPanelPlanetView = 2;
int32_t gPanelBuildingsView = 0;
int32_t gPanelUnitsView = 0;
int32_t gPanelRedrawPlanet = 1, gPanelRedrawBuildings = 1, gPanelRedrawUnits = 1;
int32_t gPanelTabSwitch = 1, gPanelRedrawBase = 1;
int32_t gPanelDefer;
int32_t gPanelTutorialModes[4];
int32_t gPanelRing[256] = {
#define M1 -1, -1, -1, -1, -1, -1, -1, -1
#define M8 M1, M1, M1, M1, M1, M1, M1, M1
    M8, M8, M8, M8,
#undef M8
#undef M1
};
int32_t gPanelRingNewest;
int32_t gPanelTutorialClass;

// The local side may build on this planet.
int PanelPresence() {
    if (gLocalSide < 0 || gLocalSide >= 8 || gCurrentPlanet < 0 || gCurrentPlanet >= MAX_PLANETS) return 0;
    return gPlayers[gLocalSide].presence[gCurrentPlanet] != 0;
}

static void EnterMode(int m) {
    if (gPanelMode != m) {
        gPanelMode = m;
        gPanelTabSwitch = 1;
    }
}

static int Campaign() { return gGameType == GAME_CAMPAIGN; }

void PanelCommand(int type) {
    int before = gPanelMode;
    if (gPanelDefer) {
        if (gPanelRing[gPanelRingNewest] == type) return;
        gPanelRingNewest = (gPanelRingNewest + 1) % 256;
        gPanelRing[gPanelRingNewest] = type;
        gPanelRing[(gPanelRingNewest + 1) % 256] = -1;
        return;
    }
    switch (type) {
    case 0:  gPanelMode = 0; gPanelTabSwitch = 1; break;                                      // planet tab
    case 1:                                                                                   // buildings tab
        if (gPanelMode != 1) {
            gPanelMode = 1;
            gPanelTabSwitch = 1;
            if (gPanelBuildingsView == 2) gPanelBuildingsView = PanelPresence() ? 0 : 1;
        }
        break;
    case 2:  gPanelMode = 2; gPanelTabSwitch = 1; break;                                      // units tab
    case 3:                                                                                   // build list
        if (PanelPresence()) { EnterMode(1); gPanelRedrawBuildings = 1; gPanelBuildingsView = 0; }
        break;
    case 4:  EnterMode(1); gPanelRedrawBuildings = 1; gPanelBuildingsView = 1; break;         // buildings list
    case 5:  EnterMode(1); gPanelRedrawBuildings = 1; gPanelBuildingsView = 2; break;         // panel building
    case 6:  if (gPanelMode == 2) gPanelRedrawUnits = 1; break;                               // units changed
    case 7:  if (gPanelMode == 1 && gPanelBuildingsView == 2) gPanelRedrawBuildings = 1; break;
    case 8:  if (gPanelMode == 1 && gPanelBuildingsView == 1) gPanelRedrawBuildings = 1; break;
    case 9:                                                                                   // back to buildings
        gPanelMode = 1; gPanelTabSwitch = 1; gPanelBuildingsView = PanelPresence() ? 0 : 1;
        break;
    case 10: gPanelTabSwitch = 1; gPanelRedrawBase = 1; break;                                // everything again
    case 11:                                                                                  // strategic screen
        if (Campaign()) PanelOpenStrat(0);
        else SndPlayEffect(179, 100);
        break;
    case 12: EnterMode(0); gPanelRedrawPlanet = 1; gPanelPlanetView = 2; break;               // planet page
    case 13: if (gPanelMode == 0 && gPanelPlanetView == 1) gPanelRedrawPlanet = 1; break;
    case 14: if (gPanelMode == 0 && gPanelPlanetView == 2) gPanelRedrawPlanet = 1; break;
    case 15: if (gPanelMode == 1 && gPanelBuildingsView == 0) gPanelRedrawBuildings = 1; break;
    case 16: break;
    case 17: EnterMode(2); gPanelRedrawUnits = 1; gPanelUnitsView = 0; break;                 // selection
    case 18: EnterMode(2); gPanelRedrawUnits = 1; gPanelUnitsView = 1; break;                 // group editor
    case 19:                                                                                  // chat line on
        gPanelChatOn = 1; gPanelChatLine[0] = 0; gPanelChatLength = 0; gPanelChatCursor = 0;
        break;
    case 20: gPanelChatOn = 0; break;                                                         // chat line off
    case 21:                                                                                  // buildings key
        if (gPanelMode != 1) { gPanelMode = 1; gPanelTabSwitch = 1; gPanelRedrawBuildings = 1; }
        else if (gPanelBuildingsView == 2 || gPanelBuildingsView == 0) { gPanelBuildingsView = 1; gPanelRedrawBuildings = 1; }
        else if (PanelPresence()) { gPanelBuildingsView = 0; gPanelRedrawBuildings = 1; }
        break;
    case 22:                                                                                  // units key
        if (gPanelMode != 2) { gPanelMode = 2; gPanelTabSwitch = 1; gPanelRedrawUnits = 1; }
        else { gPanelUnitsView ^= 1; gPanelRedrawUnits = 1; }
        break;
    case 23:                                                                                  // planet key
        if (gPanelMode != 0 || !Campaign()) {
            gPanelMode = 0; gPanelTabSwitch = 1; gPanelPlanetView = 2; gPanelRedrawPlanet = 1;
        } else {
            PanelOpenStrat(0);
        }
        break;
    case 24:                                                                                  // a list glides
        if (gPanelMode == 1) gPanelRedrawBuildings = 1;
        else if (gPanelMode == 2) gPanelRedrawUnits = 1;
        break;
    default: break;
    }
    // The tutorial has no planet mode and may hold the panel to its own modes.
    if (gTutorialStep > 0 && gPanelMode == 0) {
        gPanelMode = before;
        gPanelTabSwitch = 0;
    }
    int want = 0;
    for (int i = 0; i < 4 && gPanelTutorialModes[i]; i++)
        if (gPanelTutorialModes[i] != gPanelMode) want = gPanelTutorialModes[i];
    if (want > 0) {
        gPanelMode = want;
        gPanelTabSwitch = 1;
    }
}

// ---- What the pages read off the id lists and the tables ----

int PanelBuildListCount() {
    if (gLocalSide < 0 || gLocalSide >= 8) return 0;
    int n = 0;
    while (n < PANEL_LIST_ENTRIES && gPanelBuildLists[gLocalSide][n]) n++;
    return n;
}

int PanelProjectListCount(int list) {
    if (gLocalSide < 0 || gLocalSide >= 8 || list < 0 || list > 1) return 0;
    int n = 0;
    while (n < PANEL_LIST_ENTRIES && gPanelProjectLists[gLocalSide][list][n]) n++;
    return n;
}

int PanelNthBuilding(int n) {
    if (gLocalSide < 0 || gLocalSide >= 8 || n < 0) return 0;
    for (int s = 1; s < SIDE_SLOTS; s++) {
        const Building& b = gBuildings[gLocalSide][s];
        if (b.type > 0 && b.hitPoints > 0 && n-- == 0) return s;
    }
    return 0;
}

int PanelNthTrainable(int n, int buildingType) {
    if (buildingType <= 0 || buildingType >= MAX_BUILDING_TYPES || n < 0) return 0;
    const BuildingType& t = gBuildingTypes[buildingType];
    for (int i = 1; i < MAX_UNIT_TYPES; i++) {
        if (!(t.productionTimes[i] > 0)) continue;   // a training time: the type trains it
        if (!ResearchAvailable(gLocalSide, gUnitTypes[i].enablingNode)) continue;
        if (n-- == 0) return i;
    }
    return 0;
}

// Placing a type begins: the side must be present and able to pay; nothing is charged here
// (the order that places it pays), so the simulation is not touched.
int PanelBuildStart(int side, int type) {
    if (side != gLocalSide || !PanelPresence()) return 0;
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return 0;
    int refusal = ResearchAvailable(side, gBuildingTypes[type].enablingNode) ? CostCheck(side, gBuildingTypes[type].cost)
                                                                             : REFUSE_RESEARCH;
    if (refusal) {
        gMsgBarMerge = 0;
        MsgBarAddTextId(refusal);
        gMsgBarMerge = 1;
        return 0;
    }
    gOptionSlots[12] = type;
    gControlGroups[0].count = 0;
    gSelectedBuilding = 0;
    PlatTrace("panel_arm", type);
    return 1;
}
