// The computer player's tuning scripts: "init\AI.SCR" for every battle and "init\AI%02d.SCR"
// for each demo planet and the network planet, and their check.
#include "tools/databuild.h"
#include "ai/ai_params.h"
#include "defs/planets.h"
#include <cstdio>
#include <string>

// The general script sets every value the demo relies on, so that no default is silently
// part of the demo's behaviour.
static std::string DbAiGeneralScript() {
    std::string s;
    s += "fStrategyPeriod 10.0\r\nfTacticPeriod 5.0\r\nfMovePeriod 1.0\r\n";
    s += "nMineEffective 10\r\nnDefStrPercent 80\r\n";
    s += "nGuerillaStr 3\r\nnGuerillaMax 2\r\nnGuerillaRounds 100000\r\nnGuerillaRadius 32\r\n";
    s += "nTowerStart 6\r\nnTowerRadius 6\r\nnTowerPercent 20\r\n";
    s += "nMineWorth 3000\r\n";
    // The demo's bases hold a few dozen people: a reserve of 50 idle ones would staff nothing.
    s += "nUnemployedMin 5\r\nfUnemployedRatio 0.2\r\nfMaxFuckRatio 0.3\r\n";
    s += "fExtraSpace 1.1\r\nfEnergyRatio 1.1\r\nfSiloRatio 1.1\r\nfRepairRatio 0.7\r\n";
    s += "nMaxSameObjects 4\r\nnPromoAdd 1\r\nnPromoSub 1\r\nnStartUnits 12\r\n";
    s += "nMinSpread 10\r\nnMinAirStrike 5\r\nnAttackOverKill 200\r\nnMinAttackStr 10\r\n";
    s += "nMaxAttacks 0\r\n";
    return s;
}

// A planet's script: its attack schedule, later planets attacking sooner and harder.
static std::string DbAiPlanetScript(int planet) {
    std::string s;
    int attacks = planet == NETGAME_PLANET ? 4 : 1 + planet % 3;
    s += "nMaxAttacks " + std::to_string(attacks) + "\r\n";
    // On the network planet a side builds up before its first base attack.
    if (planet == NETGAME_PLANET) s += "nMinAttackStr 30\r\n";
    // There the home guard keeps less of the army (its share counts infantry by its people,
    // so 80 percent of that takes every unit out of the docks), and the docks keep enough for
    // guerilla bands of two.
    if (planet == NETGAME_PLANET) s += "nDefStrPercent 15\r\nnGuerillaStr 2\r\n";
    // There the sides build up to their air forces before the first timed attack (13 minutes
    // in), a base attack wants three times the enemy's strength, and four guerilla bands roam.
    if (planet == NETGAME_PLANET) s += "nAttackOverKill 300\r\nnGuerillaMax 4\r\n";
    for (int i = 0; i < attacks; i++) {
        int time = planet == NETGAME_PLANET ? 780 + 60 * i : 300 - 10 * (planet % 10) + 60 * i;
        int strength = planet == NETGAME_PLANET ? 200 + 20 * i : 40 + 10 * planet + 20 * i;
        char line[96];
        snprintf(line, sizeof line, "fAttackTime%02d %d.0\r\nnAttackStrength%02d %d\r\n", i, time, i, strength);
        s += line;
    }
    return s;
}

static int DbCheckAiScript(const char*, const uint8_t*, size_t, std::string*);

static int DbCheckAiScript(const char*, const uint8_t*, size_t, std::string*);
static int sDbAiReg = DbCheckAddReader(".scr", DbCheckAiScript);

std::string DbAiScriptName(int planet) {
    char name[32];
    snprintf(name, sizeof name, "init\\AI%02d.SCR", planet);
    return name;
}

int DbBuildAi() {
    (void)sDbAiReg;
    std::string g = DbAiGeneralScript();
    DbBankAdd("init\\AI.SCR", g.data(), g.size(), true);
    DbSeed("fuzz_ai_script", "general", g.data(), g.size());
    for (int p = 1; p < MAX_PLANETS; p++) {
        if (p != NETGAME_PLANET && !gPlanets[p].mapName[0]) continue;
        std::string s = DbAiPlanetScript(p);
        DbBankAdd(DbAiScriptName(p).c_str(), s.data(), s.size(), true);
    }
    // The demo's two planets when the definitions named none.
    if (!gPlanets[1].mapName[0])
        for (int p = 1; p <= 2; p++) {
            std::string s = DbAiPlanetScript(p);
            DbBankAdd(DbAiScriptName(p).c_str(), s.data(), s.size(), true);
        }
    return 0;
}

// A script never fails in the game, but a token that names no parameter ends it there, so
// everything after it is lost: the check names the file and the line.
static int DbCheckAiScript(const char* name, const uint8_t* data, size_t size, std::string* why) {
    static float fs[AI_PARAM_COUNT];
    void* vars[AI_PARAM_COUNT];
    for (int i = 0; i < AI_PARAM_COUNT; i++) vars[i] = &fs[i];
    AiScriptStop st{};
    AiParseScript(reinterpret_cast<const char*>(data), size, &st, vars);
    if (!st.stopped) return 0;
    *why = std::string(name) + " line " + std::to_string(st.line) + ": \"" + st.word +
           "\" names no parameter; the script stops there";
    return 1;
}
