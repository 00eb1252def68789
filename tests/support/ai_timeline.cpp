// A battle's timeline, sampled from the simulation's tables after every step.
#include "tests/support/ai_timeline.h"
#include <cstdio>
#include <cstring>
#include "defs/buildings.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/session.h"

// The order must follow the AIE_ values, which index this table in AiTimelineText. A missing entry
// would be a null pointer there.
static const char* const kEventNames[AIE_COUNT] = {
    "start unit placed", "base complete", "first mine output", "first trained unit",
    "first attack order", "first enemy building destroyed", "base lost", "defeat",
};

static int64_t StockSum(int s) {
    int64_t n = 0;
    for (int k = 1; k <= 4; k++) n += gResourceStocks[s].amount[k];
    return n;
}

// A type outside the table gets class 0, which matches none of the class pairs asked for here.
static bool IsClass(int type, int alien, int human) {
    int c = type > 0 && type < MAX_BUILDING_TYPES ? gBuildingTypes[type].typeClass : 0;
    return c == alien || c == human;
}

static bool Standing(const Building& b) { return b.type != 0 && b.hitPoints > 0 && b.activity != 4; }

// A time of -1 means not yet happened, since 0 is a valid game time. What already exists is
// recorded as known, so the first sample does not take it for new.
void AiTimelineStart(AiTimeline* t, int sides) {
    memset(t, 0, sizeof *t);
    t->sides = sides < 8 ? sides : 8;
    for (int s = 0; s < 8; s++) {
        for (double& v : t->at[s]) v = -1;
        for (double& v : t->force[s]) v = -1;
        for (int u = 1; u < SIDE_SLOTS; u++) t->known[s][u] = gUnits[s][u].type != 0;
        for (int b = 1; b < SIDE_SLOTS; b++) t->standing[s][b] = Standing(gBuildings[s][b]);
        t->stock[s] = StockSum(s);
    }
}

static void Mark(AiTimeline* t, int s, int e) {
    // Only the first time is kept; samples call this again as long as the condition holds.
    if (t->at[s][e] < 0) t->at[s][e] = gGameTime;
}

// Events are found by comparing the tables with those of the previous call, so something that
// comes and goes between two samples is missed.
void AiTimelineSample(AiTimeline* t) {
    for (int s = 0; s < t->sides; s++) {
        const AiPlayer& p = gAiPlayers[s];
        bool startUnit = false, base = false, mine = false;
        for (int u = 1; u < SIDE_SLOTS; u++) {
            const Unit& m = gUnits[s][u];
            // Forgetting an emptied slot lets the next unit in it count as new.
            if (!m.type) { t->known[s][u] = 0; continue; }
            int cls = gUnitTypes[m.type].typeClass;
            if (cls == 19 || cls == 20) startUnit = true;
            // The prepared layout's units come with the base: a unit counts as trained from a
            // second after the base stood.
            else if (!t->known[s][u] && t->at[s][AIE_BASE_COMPLETE] >= 0 && gGameTime > t->at[s][AIE_BASE_COMPLETE] + 1.0)
                Mark(t, s, AIE_TRAINED_UNIT);
            // Set even when the unit came too early to count, so it is not marked later. With the
            // base complete at 60.0, a unit first seen at 61.0 is passed over and one first seen
            // at 61.1 counts.
            t->known[s][u] = 1;
        }
        for (int b = 1; b < SIDE_SLOTS; b++) {
            const Building& bd = gBuildings[s][b];
            bool up = Standing(bd);
            if (up && bd.activity != 100 && IsClass(bd.type, 6, 26)) base = true;
            if (up && bd.activity != 100 && bd.activity != 107 && bd.workers > 0 && IsClass(bd.type, 2, 22)) mine = true;
            // A building of this side in ruins (one dismantled leaves its slot empty): its
            // enemies destroyed it.
            if (t->standing[s][b] && !up && bd.type)
                for (int o = 0; o < t->sides; o++)
                    if (o != s && gAiPlayers[o].relation[s] < 0) Mark(t, o, AIE_ENEMY_BUILDING);
            // Updated after the comparison, so one loss is credited once. The credit goes to each
            // side hostile to the owner, whoever did the damage.
            t->standing[s][b] = up;
        }
        // A side that begins with a base may never show a start unit, so the base sets this mark
        // too.
        if (startUnit || base) Mark(t, s, AIE_START_UNIT);
        // baseSeen keeps a side that never had a base from being marked as having lost it.
        if (base) { Mark(t, s, AIE_BASE_COMPLETE); t->baseSeen[s] = true; }
        else if (t->baseSeen[s]) Mark(t, s, AIE_BASE_LOST);
        int64_t stock = StockSum(s);
        // The stock is compared after spending, so output hidden by a larger expense in the same
        // step is noticed only at a later sample.
        if (mine && stock > t->stock[s]) Mark(t, s, AIE_MINE_OUTPUT);
        t->stock[s] = stock;
        if (p.nAttackOrders > 0) Mark(t, s, AIE_ATTACK_ORDER);
        for (int f = 5; f < p.nTaskForces && f < AI_FORCES; f++) {
            int k = p.taskForce[f].nKind;
            // The kind indexes the times, so it is checked against the array's range first.
            if (k > 0 && k < AIK_COUNT && t->force[s][k] < 0) t->force[s][k] = gGameTime;
        }
        if (!(gPlayers[s].flags & PLAYER_ACTIVE)) Mark(t, s, AIE_DEFEAT);
    }
}

static void Clock(std::string* out, double v) {
    char buf[32];
    // Minutes and seconds with one decimal: 75.5 is printed as 1:15.5.
    if (v < 0) snprintf(buf, sizeof buf, "      -");
    else snprintf(buf, sizeof buf, "%3d:%04.1f", int(v) / 60, v - 60 * (int(v) / 60));
    *out += buf;
}

std::string AiTimelineText(const AiTimeline& t) {
    std::string out;
    char line[160];
    for (int s = 0; s < t.sides; s++) {
        snprintf(line, sizeof line, "side %d (race %d%s):\n", s, gPlayers[s].race,
                 gAiPlayers[s].nActive ? ", computer" : "");
        out += line;
        for (int e = 0; e < AIE_COUNT; e++) {
            out += "  ";
            Clock(&out, t.at[s][e]);
            out += std::string("  ") + kEventNames[e] + "\n";
        }
        for (int k = 1; k < AIK_COUNT; k++) {
            if (t.force[s][k] < 0) continue;
            out += "  ";
            Clock(&out, t.force[s][k]);
            out += std::string("  first force ") + gAiForceKindNames[k] + "\n";
        }
        // These counts come from the live tables and not from the timeline, so the text has to be
        // made before the world is reset. The remainder by 40 keeps each class inside the arrays.
        int bCount[40] = {}, uCount[40] = {};
        for (int b = 1; b < SIDE_SLOTS; b++)
            if (Standing(gBuildings[s][b])) bCount[gBuildingTypes[gBuildings[s][b].type].typeClass % 40]++;
        for (int u = 1; u < SIDE_SLOTS; u++)
            if (gUnits[s][u].type && gUnits[s][u].hitPoints > 0) uCount[gUnitTypes[gUnits[s][u].type].typeClass % 40]++;
        out += "  at the end, buildings by class:";
        for (int c = 0; c < 40; c++) if (bCount[c]) { snprintf(line, sizeof line, " %d x%d", c, bCount[c]); out += line; }
        out += "; units by class:";
        for (int c = 0; c < 40; c++) if (uCount[c]) { snprintf(line, sizeof line, " %d x%d", c, uCount[c]); out += line; }
        out += "\n";
    }
    return out;
}
