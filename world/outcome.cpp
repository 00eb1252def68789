/*
 * Settles when a side is beaten and what follows, and starts the attacks that bring an enemy back
 * to a planet. PlayerCheckDefeat is the way in: a campaign goes on to CampaignCheck, which works
 * up from the planet to the star system, while other games post an event whose values
 * NetOutcomeFor can turn into one peer's result without changing state. PlanetAttackRoll picks a
 * planet, and PlanetAttackStart either lands at once on the current one or stores a time that
 * PlanetAttackDue compares with the game clock. A landing that fails leads back to
 * PlayerCheckDefeat.
 */
#include "world/outcome.h"
#include "world/rules_local.h"

#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/planets.h"
#include "defs/research.h"
#include "defs/units.h"
#include "engine/fast.h"
#include "objects/tables.h"
#include "world/geom.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/session.h"

int32_t gAlliedVictory;
uint8_t gHumanLoser[8];

static inline int CurPlanet() { return gCurrentPlanet >= 0 && gCurrentPlanet < MAX_PLANETS ? gCurrentPlanet : 0; }
static inline bool Active(int s) { return (gPlayers[s].flags & PLAYER_ACTIVE) != 0; }
static inline bool HasForces(int s, int planet)
{
    return gPlayers[s].buildingsOnPlanet[planet] > 0 || gPlayers[s].unitsOnPlanet[planet] > 0;
}
static inline bool NodeDone(int side, int node)
{
    // Node 0 or a number outside the table is never done, so a planet carrying one keeps
    // CampaignCheck from ending its system.
    return node > 0 && node < MAX_RESEARCH_NODES && gResearchStates[side & 7][node].done;
}
static bool TransitInUse(int side)
{
    for (int k = 1; k <= 9; k++)
        if (gTransits[side][k].carrierType) return true;
    return false;
}

int CampaignHumanSide()
{
    for (int s = 0; s < SIDES; s++)
        if ((gPlayers[s].flags & PLAYER_HUMAN) && (gPlayers[s].flags & PLAYER_PRESENT)) return s;
    return 0;
}

// The code indexes kSound, so it must stay within 0..8. Only 4 is posted as a loss, and a text of
// 0 leaves the message line out.
static void EndBattle(int side, int code, int text)
{
    static const int kSound[9] = {0, 0, 0, 165, 166, 165, 165, 0, 0};
    if (text) OutboxMessage((uint8_t)side, text);
    if (kSound[code]) OutboxSound((uint8_t)side, kSound[code]);
    OutboxPost(code == 4 ? OUT_BATTLE_LOST : OUT_BATTLE_WON, (uint8_t)side, code, -1, -1);
}

static void CampaignCheck(int s)
{
    int h = CampaignHumanSide(), cp = CurPlanet();
    const Planet& planet = gPlanets[cp];
    if (s != h) {
        // A third active side with forces here keeps the planet contested, so nothing is won yet.
        for (int o = 0; o < SIDES; o++)
            if (o != h && o != s && Active(o) && HasForces(o, cp)) return;
        // The planet is won.
        OutboxPost(OUT_MESSAGE_PAIR, (uint8_t)h, 123, -1, -1, planet.nameText, 0);
        if (!NodeDone(h, planet.node)) {
            OutboxSound((uint8_t)h, gLocalRace == 2 || gPlayers[h].race == 2 ? 25 : 7);
            // Must come before the system loop below, which returns at the first planet whose node
            // is not done and would otherwise stop at the one just won.
            if (planet.node > 0 && planet.node < MAX_RESEARCH_NODES) ResearchMarkDone(h, planet.node);
        }
    }
    int sys = gCurrentSystem >= 0 && gCurrentSystem < MAX_STAR_SYSTEMS ? gCurrentSystem : 0;
    const StarSystem& ss = gStarSystems[sys];
    for (int i = 0; i < 32; i++) {
        int p = ss.planets[i];
        if (p < 1 || p > 31) continue;
        if (HasForces(s, p)) return;
        if (!NodeDone(h, gPlanets[p].node)) return;
    }
    if (s == h) {
        // A transit slot still in use keeps the human side in the game even when it has no forces
        // on the system's planets.
        if (TransitInUse(s)) return;
        EndBattle(h, 4, 126);
        return;
    }
    for (int i = 0; i < 32; i++) {
        int p = ss.planets[i];
        // From here s is an enemy side. State 0 on another planet of the system keeps it active;
        // the current planet is exempt.
        if (p >= 1 && p <= 31 && p != cp && gPlanetState[p] == 0) return;
    }
    // Cleared before the loop below, which does not skip s: while still flagged active, the beaten
    // side would itself keep the system from ending.
    gPlayers[s].flags &= ~PLAYER_ACTIVE;
    for (int o = 0; o < SIDES; o++)
        if (o != h && Active(o)) return;
    if (gCurrentSystem >= 3 || gSystemFinale) {
        EndBattle(h, 5, 125);
    } else {
        OutboxPost(OUT_MESSAGE_PAIR, (uint8_t)h, 124, -1, -1, ss.nameText, 0);
        // Text 0 because the message pair just posted already tells the player.
        EndBattle(h, 3, 0);
    }
    if (ss.node > 0 && ss.node < MAX_RESEARCH_NODES) ResearchMarkDone(h, ss.node);
}

void PlayerCheckDefeat(int32_t side, int32_t forced)
{
    if (!SideValid(side)) return;
    int cp = CurPlanet();
    // A side that is already inactive goes on even if it has forces. PlanetAttackStart relies on
    // this: when the enemy is inactive and cannot land, the check still reaches CampaignCheck.
    if (Active(side) && !forced && HasForces(side, cp)) return;
    if (gGameType == GAME_CAMPAIGN) {
        CampaignCheck(side);
        return;
    }
    // Network game: the side records change alike on every peer; what it means to each peer
    // (its end code, the notice, leaving) is decided in that peer's drain.
    int loser = 0;
    // A forced check changes no side record here; the event carries a = 1 and b = 0.
    if (!forced) {
        gPlayers[side].flags &= ~PLAYER_ACTIVE;
        if (gPlayers[side].flags & PLAYER_HUMAN) loser = 1;
        gHumanLoser[side] = (uint8_t)loser;
    }
    OutboxPost(OUT_DEFEAT_CHECK, OUTBOX_ALL_SIDES, side, -1, -1, forced ? 1 : 0, loser);
}

NetOutcome NetOutcomeFor(int32_t s, int32_t forced, int32_t humanLoser, int32_t local)
{
    NetOutcome r{0, 0, 0, 0, 0};
    if (!SideValid(s) || !SideValid(local)) return r;
    // The cases are tried in order: the local side lost, the local side won, then no human
    // opponent is left. The first match returns.
    if (s == local) {
        r.endCode = 4;
        r.text = 126;
        r.leave = 1;
        r.toSolo = gGameType == GAME_NET;
        return r;
    }
    // Set before the later cases so that the notice goes out with whichever of them returns.
    if (humanLoser && gTutorialStep == 0) r.notice = 167;
    bool none = true, allAllies = true, noHuman = true;
    for (int o = 0; o < SIDES; o++) {
        if (o == local || !Active(o)) continue;
        none = false;
        // An alliance counts only when both sides hold it; a one-sided relation blocks the shared
        // victory.
        if (!(gAlliances[o][local] == 1 && gAlliances[local][o] == 1)) allAllies = false;
        if (gPlayers[o].flags & PLAYER_HUMAN) noHuman = false;
    }
    if (noHuman && gGameType == GAME_NET) r.toSolo = 1;
    if (none || (gAlliedVictory && allAllies)) {
        r.endCode = 5;
        r.text = 125;
        r.toSolo = gGameType == GAME_NET;
        return r;
    }
    if (!(noHuman && (humanLoser || forced))) return r;
    // Example: a human loses unforced in a network game and only computer sides stay active. The
    // result is code 6, text 125 and toSolo 1.
    r.endCode = forced ? 8 : 6;
    r.text = humanLoser ? 125 : 0;
    r.toSolo = gGameType == GAME_NET;
    return r;
}

void EnemySideRetire()
{
    int cp = CurPlanet();
    if (gPlanets[cp].enemy >= 2) return;
    int sys = gCurrentSystem >= 0 && gCurrentSystem < MAX_STAR_SYSTEMS ? gCurrentSystem : 0;
    for (int i = 0; i < 32; i++) {
        int p = gStarSystems[sys].planets[i];
        if (p < 1 || p > 31) continue;
        if (gPlanetState[p] == 0 && p != cp) return;
        // Unlike the state test above, this one includes the current planet, so forces left there
        // keep side 2 active.
        if (HasForces(2, p)) return;
    }
    gPlayers[2].flags &= ~PLAYER_ACTIVE;
}

// Fills two per-planet records, the start unit and the headquarters building, each only while it
// is 0. Returns 1 when the building was already recorded, otherwise the slot picked, or 0 for
// none.
int PlayerPickHeadquarters(int32_t side, int32_t x, int32_t y)
{
    if (!SideValid(side)) return 0;
    int cp = CurPlanet();
    PlayerRecord& pr = gPlayers[side];
    if (pr.startUnit[cp] == 0) {
        int best = 2 * (gMapWidth + gMapHeight), pick = 0, seen = 0, live = (int)(double)UnitHeaderLive(side);
        for (int s = 1; s < SIDE_SLOTS && seen < live; s++) {
            const Unit& u = gUnits[side][s];
            if (!u.type || !(u.hitPoints > 0)) continue;
            // Counted before the class test, because live covers units of all classes and serves
            // only to end the scan early.
            seen++;
            int cls = u.type < MAX_UNIT_TYPES ? gUnitTypes[u.type].typeClass : 0;
            if (cls != 19 && cls != 20) continue;
            int d = MapDistance(u.cellX, u.cellY, x, y);
            // The strict comparison keeps the lowest slot when distances tie.
            if (d < best) { best = d; pick = s; }
        }
        if (pick) pr.startUnit[cp] = pick;
    }
    if (pr.presence[cp] != 0) return 1;
    int best = 2 * (gMapWidth + gMapHeight), pick = 0, seen = 0, live = (int)(double)BuildingHeaderLive(side);
    for (int s = 1; s < SIDE_SLOTS && seen < live; s++) {
        const Building& b = gBuildings[side][s];
        if (!b.type || !(b.hitPoints > 0)) continue;
        seen++;
        int cls = b.type < MAX_BUILDING_TYPES ? gBuildingTypes[b.type].typeClass : 0;
        if (b.activity != 140 || (cls != 6 && cls != 26)) continue;
        int d = MapDistance(b.cellX, b.cellY, x, y);
        if (d < best) { best = d; pick = s; }
    }
    if (pick) {
        pr.presence[cp] = pick;
        // Only activity 140 qualifies above, so this change also takes the building out of later
        // picks.
        gBuildings[side][pick].activity = 138;
    }
    return pick;
}

int EnemyHqGone()
{
    // Sides 1 and 2 are scanned whether active or not, and having no buildings at all counts as
    // gone.
    for (int side = 1; side <= 2; side++)
        for (int s = 1; s < SIDE_SLOTS; s++) {
            const Building& b = gBuildings[side][s];
            if (!b.type || b.type >= MAX_BUILDING_TYPES || !(b.hitPoints > 0)) continue;
            int cls = gBuildingTypes[b.type].typeClass;
            if (cls == 6 || cls == 26) return 0;
        }
    return 1;
}

static int FirstPlanetOfSystem1() { return gStarSystems[1].planets[0]; }

int PlanetAttackRoll(int32_t mode)
{
    if (gCurrentPlanet == NETGAME_PLANET && gCurrentSystem == 0) return 0;
    int cp = CurPlanet();
    if (mode == 1) {
        if (RandomGame(100) < 30 && cp != FirstPlanetOfSystem1()) return PlanetAttackStart(cp, 0.0);
        return 0;
    }
    int sys = gCurrentSystem >= 0 && gCurrentSystem < MAX_STAR_SYSTEMS ? gCurrentSystem : 0;
    for (int i = 0; i < 32; i++) {
        int p = gStarSystems[sys].planets[i];
        if (p < 1 || p > 31 || p == FirstPlanetOfSystem1()) continue;
        if (gPlanetState[p] != 2 && p != cp) continue;
        int c = RandomGame(100) - 2 * gCurrentSystem;
        // Tripling makes the current planet a rarer target. In system 2 a roll of 18 gives 14 and
        // passes the test below, but tripled it is 42 and fails; there the roll must be under 9.
        if (p == cp && gPlanetState[p] != 2) c *= 3;
        // The second draw happens only after the first passes, so reordering the test would shift
        // later random numbers. A draw of 0 gives 240 seconds, 1 gives 180. A refused planet lets
        // the loop go on.
        if (c < 15 && PlanetAttackStart(p, 300.0 - (60.0 * RandomGame(2) + 60.0))) return 1;
    }
    return 0;
}

// Returns 1 when the attack was dealt with, not when it landed: on the current planet a failed
// landing also gives 1. The seconds matter only for other planets.
int PlanetAttackStart(int32_t planet, double seconds)
{
    if (planet < 1 || planet >= MAX_PLANETS) return 0;
    int h = CampaignHumanSide();
    if (planet == gCurrentPlanet) {
        if (PlanetAttackLand()) {
            OutboxMessage((uint8_t)h, 172);
            ResearchClear(h, gPlanets[planet].node);
            gPlanetState[planet] = 4;
        } else {
            PlayerCheckDefeat(gEnemySide, 0);
        }
        return 1;
    }
    if (!NodeDone(h, gPlanets[planet].node) || gPlanetState[planet] != 2) return 0;
    double t = gGameTime - seconds;
    // The start is dated back but never before the planet was left: at time 1000 with 240 seconds
    // it is 760, or 800 if the planet was left at 800.
    gPlanetAttackTime[planet] = t > gPlanetLeaveTime[planet] ? t : gPlanetLeaveTime[planet];
    OutboxPost(OUT_MESSAGE_PAIR, (uint8_t)h, 173, -1, -1, gPlanets[planet].nameText, 0);
    ResearchClear(h, gPlanets[planet].node);
    // State 4 also refuses a second attack, since the test above wants state 2.
    gPlanetState[planet] = 4;
    OutboxPost(OUT_NOTICE_TIMER, (uint8_t)h, planet, -1, -1);
    return 1;
}

int PlanetAttackDue()
{
    int cp = CurPlanet();
    if (!(gPlanetAttackTime[cp] > 0.0 && gPlanetAttackTime[cp] < gGameTime)) return 0;
    int landed = PlanetAttackLand();
    // Cleared whether or not the landing worked, so one stored time fires once; 0 and negative
    // values mean nothing is pending.
    gPlanetAttackTime[cp] = -1.0;
    if (!landed) PlayerCheckDefeat(gEnemySide, 0);
    return 1;
}

int PlanetAttackLand()
{
    int h = CampaignHumanSide(), side = -1;
    for (int s = 0; s < SIDES && side < 0; s++)
        if (s != h && (gPlayers[s].flags & PLAYER_PRESENT)) side = s;
    // Only the first present side other than the human one is considered; if it is inactive, no
    // later side is tried.
    if (side < 0 || !Active(side)) return 0;
    int cp = CurPlanet();
    if (StartPosCount() == 0 || PickStartPosition(side, cp) == 0) {   // 0: none left
        // No start position left: the saved view cell of the campaign's one peer.
        gPlayers[side].startX[cp] = (gViewCellX - 15) & gCellMaskX;
        // The mask wraps a negative cell to the far edge: view cell 10 gives -5, which a mask of
        // 127 turns into 123.
        gPlayers[side].startY[cp] = (gViewCellY - 15) & gCellMaskY;
    }
    int ok = AiInitPlayerEx(side, gPlayers[side].race == 2 ? 1 : 0, gPlayers[side].startX[cp], gPlayers[side].startY[cp],
                            20 + 2 * gCurrentPlanet);
    return ok ? 1 : 0;
}

// Gives the live objects of active sides one common time, so intervals counted from these fields
// begin there.
void ObjectsRestamp(double time)
{
    for (int side = 0; side < SIDES; side++) {
        if (!Active(side)) continue;
        for (int s = 1; s < SIDE_SLOTS; s++) {
            Unit& u = gUnits[side][s];
            if (u.type && u.hitPoints > 0) u.stepTime = u.turnTime = time;
            Building& b = gBuildings[side][s];
            if (b.type && b.hitPoints > 0) {
                b.stepTime = time;
                for (double& c : b.cycleTimers) c = time;
            }
        }
    }
}

// Marks units for death through pendingDamage and removes nothing itself. A unit is kept only if
// the map cell at its position knows it and its state is outside 31..43.
void PlayerUnitsPurgeStray(int32_t side)
{
    if (!SideValid(side)) return;
    for (int s = 1; s < SIDE_SLOTS; s++) {
        Unit& u = gUnits[side][s];
        if (!u.type || u.type >= MAX_UNIT_TYPES || !(u.hitPoints > 0)) continue;
        bool docked = u.state >= 31 && u.state <= 43;
        bool registered;
        const MapCell& c = MapCellAt(u.cellX, u.cellY);
        if (gUnitTypes[u.type].typeClass <= 14) {
            registered = c.occupant == s && (c.occupantKind & 0xF0) == OCCUPANT_UNIT && (c.occupantKind & 0x0F) == side;
        } else {
            registered = false;
            uint16_t id = c.unitHead;
            // The bound ends the walk even if the links form a loop; there cannot be more distinct
            // units than slots.
            for (int n = 0; id && n < SIDES * SIDE_SLOTS; n++) {
                if (id == ObjectId(side, s)) { registered = true; break; }
                const Unit& o = gUnits[ObjectIdSide(id) & 7][ObjectIdSlot(id) % SIDE_SLOTS];
                id = o.link;
            }
        }
        if (!registered || docked) u.pendingDamage = u.hitPoints;
    }
}

int PlayerPresentOnPlanet(int32_t side, int32_t planet)
{
    if (!SideValid(side) || planet < 0 || planet >= MAX_PLANETS) return 0;
    if (HasForces(side, planet)) return 1;
    for (int k = 1; k <= 9; k++) {
        const RulesTransit& t = gTransits[side][k];
        // A carrier in state 201 at the planet counts as presence even when the planet's unit and
        // building counts are zero.
        if (t.carrierType && t.state == 201 && t.location == planet) return 1;
    }
    return 0;
}

int MapCellsAdjacent(int32_t x1, int32_t y1, int32_t x2, int32_t y2)
{
    int dx, dy;
    MapWrapDelta(x1, y1, x2, y2, &dx, &dy);
    // Diagonal neighbours and the same cell both count as adjacent.
    return dx >= -1 && dx <= 1 && dy >= -1 && dy <= 1;
}


