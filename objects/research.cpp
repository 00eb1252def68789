// Research states and node effects. The per-side buildable-type and project lists it writes
// are simulation state (objects/panel_lists.h); the side panel reads them.
#include "objects/research.h"

#include <cstring>

#include "ai/ai.h"
#include "defs/defs.h"
#include "objects/panel_lists.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/outbox.h"
#include "world/session.h"

ResearchState gResearchStates[8][MAX_RESEARCH_NODES];

// Node 0 stands for no node, so it is not valid here even though the table has a slot for it.
static inline bool NodeOk(int n) { return n >= 1 && n < MAX_RESEARCH_NODES; }
static inline bool Present(int s) { return (gPlayers[s].flags & PLAYER_PRESENT) != 0; }
static inline bool Human(int s) { return (gPlayers[s].flags & PLAYER_HUMAN) != 0; }

// A number that names no node counts as available, so something not tied to research is open to
// every side. ResearchDone answers false for the same number.
bool ResearchAvailable(int side, int node) {
    if (!NodeOk(node)) return true;
    return SideValid(side) && gResearchStates[side][node].available;
}

bool ResearchDone(int side, int node) {
    return SideValid(side) && NodeOk(node) && gResearchStates[side][node].done;
}

void ResearchStatesClear() { memset(gResearchStates, 0, sizeof gResearchStates); }

// Node 0's enabled field holds how many leading entries to reset: 40 clears entries 0 to 39 for
// all sides and keeps the rest.
void ResearchClearPlanetNodes() {
    int lead = gResearchNodes[0].enabled;
    if (lead > MAX_RESEARCH_NODES) lead = MAX_RESEARCH_NODES;
    for (int s = 0; s < 8; s++)
        for (int n = 0; n < lead; n++) gResearchStates[s][n] = ResearchState{};
}

// ---- Node effects ----

static int ProjectOfNode(int node) {
    for (int p = 1; p < MAX_PROJECT_DEFS; p++)
        if (gProjectDefs[p].node == node) return p;
    return 0;
}

static int UpgradeOfNode(int node) {
    for (int u = 1; u < MAX_UPGRADE_DEFS; u++)
        if (gUpgradeDefs[u].node == node) return u;
    return 0;
}

// The node's parameter: its `enabled` value, or, where the definitions left it 0, the
// object of its kind that names the node.
static int NodeParameter(int node) {
    const ResearchNode& r = gResearchNodes[node];
    if (r.enabled) return r.enabled;
    switch (r.kind) {
    case NODE_BUILDING:
        for (int t = 1; t < MAX_BUILDING_TYPES; t++) if (gBuildingTypes[t].enablingNode == node) return t;
        return 0;
    case NODE_PROJECT: return ProjectOfNode(node);
    case NODE_UPGRADE: return UpgradeOfNode(node);
    case 4:
        for (int p = 1; p < MAX_PLANETS; p++) if (gPlanets[p].node == node) return p;
        return 0;
    case 5:
        // Star systems count from 0, while the other kinds searched here start at 1.
        for (int s = 0; s < MAX_STAR_SYSTEMS; s++) if (gStarSystems[s].node == node) return s;
        return 0;
    default: return 0;
    }
}

static void PlanetOffered(int side, int planet) {
    if (!Human(side) || planet <= 0 || planet >= MAX_PLANETS || planet == gCurrentPlanet) return;
    // Only planets of the current star system are announced.
    if (gPlanets[planet].starSystem != gCurrentSystem) return;
    OutboxPost(OUT_NAMED_MESSAGE, uint8_t(side), 120, -1, -1, gPlanets[planet].nameText, -1);
    // The time is kept per planet, not per side, so a later offer of the same planet moves it on
    // again.
    gPlanetLeaveTime[planet] = gGameTime + 60.0;
}

static void SystemOffered(int side, int system) {
    if (!Human(side) || system < 0 || system >= MAX_STAR_SYSTEMS) return;
    OutboxPost(OUT_NAMED_MESSAGE, uint8_t(side), 119, -1, -1, gStarSystems[system].nameText, -1);
}

// Sets the flag, tells the AI, then carries out what the node's kind brings. It does not test
// whether the node was available already, so a repeated call repeats the effect;
// ResearchUpdateAvailable filters such nodes out beforehand.
void ResearchMakeAvailable(int side, int node) {
    if (!SideValid(side) || !NodeOk(node)) return;
    gResearchStates[side][node].available = 1;
    AiNoteResearch(side, node);
    int par = NodeParameter(node);
    switch (gResearchNodes[node].kind) {
    case NODE_BUILDING: ResearchUnlockBuilding(side, par); break;
    case NODE_UNIT: OutboxPanel(uint8_t(side), 7); break;
    case NODE_PROJECT: PanelProjectListAdd(side, par); break;
    case 4: PlanetOffered(side, par); break;
    case 5: SystemOffered(side, par); break;
    case NODE_UPGRADE:
        // An upgrade needs no further work by the side: it is applied and done at once, and
        // ResearchMarkDone then retires it and looks for nodes it opens.
        ResearchApplyUpgrade(side, par);
        ResearchMarkDone(side, node);
        break;
    default: break;
    }
}

// Takes a node off offer for good. The retired flag makes a second call do nothing and keeps
// ResearchUpdateAvailable from offering the node again.
void ResearchRetire(int side, int node) {
    if (!SideValid(side) || !NodeOk(node) || gResearchStates[side][node].retired) return;
    ResearchState& st = gResearchStates[side][node];
    st.retired = 1;
    st.available = 0;
    AiNoteResearch(side, node);
    int par = NodeParameter(node);
    switch (gResearchNodes[node].kind) {
    case NODE_BUILDING:
        PanelBuildListRemove(side, par);
        OutboxPanel(uint8_t(side), 15);
        break;
    case NODE_PROJECT:
        PanelProjectListRemove(side, par);
        OutboxPanel(uint8_t(side), 7);
        break;
    case 5:
        // Retiring a star system also retires the nodes of the planets in it.
        for (int p = 1; p < MAX_PLANETS; p++)
            if (gPlanets[p].starSystem == par && NodeOk(gPlanets[p].node)) ResearchRetire(side, gPlanets[p].node);
        break;
    default: break;
    }
}

void ResearchClear(int side, int node) {
    // Only the done flag goes; nodes already opened through this one stay available.
    if (SideValid(side) && NodeOk(node)) gResearchStates[side][node].done = 0;
}

// Records the node as done, spreads planet and system results from a human side to the others,
// retires what is used up, and last opens the nodes that were waiting for it.
void ResearchMarkDone(int side, int node) {
    if (!SideValid(side) || !NodeOk(node)) return;
    gResearchStates[side][node].done = 1;
    int kind = gResearchNodes[node].kind;
    if (kind == 4) {
        int par = NodeParameter(node);
        // A planet already in state 4 keeps that state.
        if (StartPosCount() > 2 && par > 0 && par < MAX_PLANETS && gPlanetState[par] != 4) gPlanetState[par] = 2;
        // Decided from the side's own flag, alike on every peer.
        if (Human(side))
            for (int o = 0; o < 8; o++) {
                // Sides that have the node already are skipped, so their lists are not gone
                // through again.
                if (o == side || !Present(o) || gResearchStates[o][node].done) continue;
                gResearchStates[o][node].done = 1;
                ResearchUpdateAvailable(o);
            }
    } else if (kind == 5) {
        if (Human(side))
            for (int o = 0; o < 8; o++) {
                if (o == side || !Present(o)) continue;
                gResearchStates[o][node].done = 1;
                ResearchUpdateAvailable(o);
                ResearchRetire(o, node);
            }
        ResearchRetire(side, node);
    } else if (kind == NODE_PROJECT || kind == NODE_UPGRADE) {
        ResearchRetire(side, node);
    }
    // Comes last because it reads the done flags set above.
    ResearchUpdateAvailable(side);
}

static int FirstPresentHuman() {
    for (int s = 0; s < 8; s++)
        if (Present(s) && Human(s)) return s;
    return -1;
}

// Opens each node whose prerequisites are all done, and repeats until a pass changes nothing. A
// node without prerequisites opens on the first call. Upgrades come back here through
// ResearchMarkDone, so calls can nest.
void ResearchUpdateAvailable(int side) {
    if (!SideValid(side)) return;
    // A pass can make at most every node available once: 300 passes bound the repeat.
    for (int pass = 0; pass < MAX_RESEARCH_NODES; pass++) {
        bool changed = false;
        for (int n = 1; n < MAX_RESEARCH_NODES; n++) {
            const ResearchNode& r = gResearchNodes[n];
            ResearchState& st = gResearchStates[side][n];
            // Skipping nodes already available or retired keeps their effects from being applied
            // twice. Kind 0 is an empty entry.
            if (st.available || st.retired || r.kind == 0) continue;
            bool ready = true;
            // The list ends at its first 0 or after 16 entries. A number beyond the table counts
            // as not done and keeps the node closed.
            for (int i = 0; i < 16 && r.prerequisites[i] != 0 && ready; i++) {
                int p = r.prerequisites[i];
                ready = p < MAX_RESEARCH_NODES && gResearchStates[side][p].done;
            }
            if (!ready) continue;
            if (r.kind == NODE_PROJECT) {
                int h = FirstPresentHuman();
                int pn = gCurrentPlanet > 0 && gCurrentPlanet < MAX_PLANETS ? gPlanets[gCurrentPlanet].node : 0;
                // Projects are held back for every side once the first present human has finished
                // the current planet's node.
                if (h >= 0 && NodeOk(pn) && gResearchStates[h][pn].done) continue;
            }
            ResearchMakeAvailable(side, n);
            changed = true;
        }
        if (!changed) break;
    }
}

void ResearchUnlockBuilding(int side, int type) {
    if (type <= 0 || type >= MAX_BUILDING_TYPES) return;
    const BuildingType& t = gBuildingTypes[type];
    // Only types with a chainCount of 1 are put on the build list.
    if (t.chainCount != 1) return;
    int c = t.typeClass;
    // Classes 12 and 32 are offered in the campaign only, and the classes on the next line in no
    // game type.
    if ((c == 12 || c == 32) && gGameType != GAME_CAMPAIGN) return;
    if (c == 6 || c == 26 || c == 14 || c == 34 || c == 18 || c == 38) return;
    PanelBuildListAdd(side, type);
    OutboxPanel(uint8_t(side), 15);
}

// Multiplies in 64 bits to avoid overflow, then drops the fraction: 10 percent of 15 is 1, and of
// 7 is 0, so small values may not change at all.
static int PercentOf(int v, int pct) { return int(int64_t(v) * pct / 100); }

// Changes the side's own column in the shared unit and weapon definitions, so it affects
// everything the side already has as well. Percentages build on the current value, and applying an
// upgrade twice counts twice.
void ResearchApplyUpgrade(int side, int upgrade) {
    if (!SideValid(side) || upgrade <= 0 || upgrade >= MAX_UPGRADE_DEFS) return;
    const UpgradeDef& u = gUpgradeDefs[upgrade];
    if (u.targetKind == 1) {
        for (int i = 0; i < 16; i++) {
            int t = u.targets[i];
            if (t <= 0 || t >= MAX_UNIT_TYPES) continue;
            UnitType& ut = gUnitTypes[t];
            // A step time of 0 would make moves free: never below a tenth of the defined value.
            double floorStep = ut.stepSpeed[8] * 0.1, floorTurn = ut.turnSpeed[8] * 0.1;
            // A step time of 2.0 with 25 percent becomes 1.5, and a second such upgrade makes it
            // 1.125. The floor comes from column 8, which this function leaves as it is.
            ut.stepSpeed[side] -= ut.stepSpeed[side] * u.stepSpeed / 100.0;
            ut.turnSpeed[side] -= ut.turnSpeed[side] * u.stepSpeed / 100.0;
            if (ut.stepSpeed[side] < floorStep) ut.stepSpeed[side] = floorStep;
            if (ut.turnSpeed[side] < floorTurn) ut.turnSpeed[side] = floorTurn;
            // This is a plain subtraction of points, not a percentage of the current value.
            ut.armourPercent[side] -= u.energy;
        }
    } else if (u.targetKind == 2) {
        for (int i = 0; i < 16; i++) {
            int w = u.targets[i];
            if (w <= 0 || w >= MAX_WEAPON_DEFS) continue;
            WeaponDef& wd = gWeaponDefs[w];
            // The minimum range shrinks while the maximum grows, so the band widens at both ends:
            // a minimum of 10 with 15 percent becomes 9.
            wd.rangeMin[side] -= PercentOf(wd.rangeMin[side], u.rangeMin);
            wd.rangeMax[side] += PercentOf(wd.rangeMax[side], u.rangeMax);
            wd.missing[side] -= PercentOf(wd.missing[side], u.missing);
            // Power and fireRange are worked out in floating point, so small gains are not rounded
            // away here as they are in PercentOf.
            wd.power[side] += wd.power[side] * u.power / 100.0;
            wd.fireRange[side] += wd.fireRange[side] * u.spare / 100.0;
            if (wd.rangeMin[side] < 0) wd.rangeMin[side] = 0;
            if (wd.missing[side] < 0) wd.missing[side] = 0;
        }
    } else {
        return;
    }
    // Reached only for target kinds 1 and 2; others return above without a message.
    OutboxPost(OUT_UPGRADE_DONE, uint8_t(side), upgrade, -1, -1);
}

// Counts from 0 through the current system's planets in their stored order and returns the planet
// number, or -1 when there are not that many.
int SystemNthAvailablePlanet(int side, int n) {
    if (gCurrentSystem < 0 || gCurrentSystem >= MAX_STAR_SYSTEMS) return -1;
    const StarSystem& sys = gStarSystems[gCurrentSystem];
    int count = 0;
    for (int i = 1; i < 32 && sys.planets[i] != 0; i++) {
        int p = sys.planets[i];
        if (p <= 0 || p >= MAX_PLANETS) continue;
        int node = gPlanets[p].node;
        // The count goes up only after the other tests pass, so unavailable planets take no place:
        // n = 0 gives the first available one.
        if (SideValid(side) && NodeOk(node) && gResearchStates[side][node].available && ++count == n + 1) return p;
    }
    return -1;
}

// Returns 1 when everything is in range, the opposite sense to ProjectilesCheck. For the panel
// lists it tests the ids only, not gaps or repeats, which PanelIdListCheck covers.
int ResearchStatesCheck() {
    for (int s = 0; s < 8; s++)
        for (int n = 0; n < MAX_RESEARCH_NODES; n++) {
            const ResearchState& st = gResearchStates[s][n];
            if (st.available > 1 || st.done > 1 || st.retired > 1) return 0;
        }
    for (int s = 0; s < 8; s++)
        for (int i = 0; i < PANEL_LIST_ENTRIES; i++) {
            int t = gPanelBuildLists[s][i];
            if (t < 0 || t >= MAX_BUILDING_TYPES) return 0;
            for (int l = 0; l < 2; l++) {
                int p = gPanelProjectLists[s][l][i];
                if (p < 0 || p >= MAX_PROJECT_DEFS) return 0;
            }
        }
    return 1;
}

// ---- Whole grants (menus, order 241, the battle start) ----

static void GrantKinds45(bool done) {
    // Covers present sides only, and only planet and star system nodes, kinds 4 and 5.
    // Prerequisites are not looked at.
    for (int s = 0; s < 8; s++) {
        if (!Present(s)) continue;
        for (int n = 1; n < MAX_RESEARCH_NODES; n++) {
            int k = gResearchNodes[n].kind;
            if (k != 4 && k != 5) continue;
            ResearchMakeAvailable(s, n);
            if (done) ResearchMarkDone(s, n);
        }
    }
}

void GrantAllResearch() { GrantKinds45(false); }
// Marking the nodes done also opens whatever depends on them, through ResearchUpdateAvailable.
void GrantAllResearchDone() { GrantKinds45(true); }
