// The parameter table and the script reader. The reader is deliberately forgiving: the
// scripts are plain "name value" pairs, and the first token that names nothing ends the
// script, keeping what was set before it.
#include "ai/ai_params.h"
#include "engine/base.h"
#include "engine/res.h"
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <locale.h>
#include <string>

// Keeps the tuning values as plain variables and binds them to script names through the table
// gAiParams. AiParseScript finds a name in the table and writes the value through the entry's
// pointer, so values not mentioned keep what they had. Parsing does not check ranges; AiReadScript
// therefore calls AiParamsClamp after it, and another caller that parses into the real variables
// has to do the same. The built-in values are set during static initialisation.
float   fStrategyPeriod, fTacticPeriod, fMovePeriod;
int32_t nMineEffective, nMinSplit, nDefStr, nDefStrPercent, nPatrolStr, nPatrolMax,
        nPatrolRounds, nPatrolRange, nGuerillaStr, nGuerillaMax, nGuerillaRounds,
        nGuerillaRadius, nBaseRevUnits, nApproachDist, nPillageDist, nTowerStart,
        nTowerRadius, nTowerPercent, nMineWorth, nUnemployedMin;
float   fUnemployedRatio, fMaxFuckRatio, fExtraSpace, fEnergyRatio, fSiloRatio, fRepairRatio;
int32_t nMaxSameObjects, nPromoAdd, nPromoSub, nStartUnits, nMinSpread, nMinAirStrike,
        nAttackOverKill, nMinAttackStr, nMaxAttacks;
float   fAttackTime[AI_ATTACK_SLOTS];
int32_t nAttackStrength[AI_ATTACK_SLOTS];

// The script name is the variable's own name turned into text, so renaming a variable also changes
// what scripts must write.
#define PI(v) {1, &v, #v}
#define PF(v) {2, &v, #v}
// The index and the two-digit suffix are separate because 08 and 09 are not valid numbers in C++;
// the suffix is only turned into text.
#define PA(i, n) {2, &fAttackTime[i], "fAttackTime" #n}, {1, &nAttackStrength[i], "nAttackStrength" #n}

// The order matters beyond lookup: AiParamsBytes writes in it and the vars argument of
// AiParseScript is indexed by it. There are 38 single values and 32 pairs, 38 + 64 = 102, and the
// entry of type 0 ends the search in FindParam.
const AiParam gAiParams[AI_PARAM_COUNT + 1] = {
    PF(fStrategyPeriod), PF(fTacticPeriod), PF(fMovePeriod),
    PI(nMineEffective), PI(nMinSplit), PI(nDefStr), PI(nDefStrPercent), PI(nPatrolStr),
    PI(nPatrolMax), PI(nPatrolRounds), PI(nPatrolRange), PI(nGuerillaStr), PI(nGuerillaMax),
    PI(nGuerillaRounds), PI(nGuerillaRadius), PI(nBaseRevUnits), PI(nApproachDist),
    PI(nPillageDist), PI(nTowerStart), PI(nTowerRadius), PI(nTowerPercent), PI(nMineWorth),
    PI(nUnemployedMin), PF(fUnemployedRatio), PF(fMaxFuckRatio), PF(fExtraSpace),
    PF(fEnergyRatio), PF(fSiloRatio), PF(fRepairRatio), PI(nMaxSameObjects), PI(nPromoAdd),
    PI(nPromoSub), PI(nStartUnits), PI(nMinSpread), PI(nMinAirStrike), PI(nAttackOverKill),
    PI(nMinAttackStr), PI(nMaxAttacks),
    PA(0, 00), PA(1, 01), PA(2, 02), PA(3, 03), PA(4, 04), PA(5, 05), PA(6, 06), PA(7, 07),
    PA(8, 08), PA(9, 09), PA(10, 10), PA(11, 11), PA(12, 12), PA(13, 13), PA(14, 14), PA(15, 15),
    PA(16, 16), PA(17, 17), PA(18, 18), PA(19, 19), PA(20, 20), PA(21, 21), PA(22, 22), PA(23, 23),
    PA(24, 24), PA(25, 25), PA(26, 26), PA(27, 27), PA(28, 28), PA(29, 29), PA(30, 30), PA(31, 31),
    {0, nullptr, nullptr},
};
static_assert(sizeof gAiParams / sizeof gAiParams[0] == AI_PARAM_COUNT + 1);

// Assigns the variables by hand, not through the table, so a new parameter needs its default added
// here as well.
void AiParamsReset() {
    fStrategyPeriod = 10.0f; fTacticPeriod = 5.0f; fMovePeriod = 1.0f;
    nMineEffective = 10; nMinSplit = 8; nDefStr = 10; nDefStrPercent = 80; nPatrolStr = 5;
    nPatrolMax = 4; nPatrolRounds = 10; nPatrolRange = 5; nGuerillaStr = 3; nGuerillaMax = 2;
    nGuerillaRounds = 100000; nGuerillaRadius = 32; nBaseRevUnits = 8; nApproachDist = 25;
    nPillageDist = 7; nTowerStart = 6; nTowerRadius = 6; nTowerPercent = 20; nMineWorth = 3000;
    nUnemployedMin = 50; fUnemployedRatio = 0.2f; fMaxFuckRatio = 0.3f; fExtraSpace = 1.1f;
    fEnergyRatio = 1.1f; fSiloRatio = 1.1f; fRepairRatio = 0.7f; nMaxSameObjects = 4;
    nPromoAdd = 1; nPromoSub = 1; nStartUnits = 12; nMinSpread = 10; nMinAirStrike = 5;
    nAttackOverKill = 200; nMinAttackStr = 10; nMaxAttacks = 0;
    for (int i = 0; i < AI_ATTACK_SLOTS; i++) { fAttackTime[i] = 0; nAttackStrength[i] = 0; }
}

// Program start holds the defaults too.
static int sAiParamsInit = (AiParamsReset(), 0);

void AiParamsClamp() {
    float* periods[3] = {&fStrategyPeriod, &fTacticPeriod, &fMovePeriod};
    // The negated test also catches a NaN, which fails every comparison and would slip past a
    // plain "less than 0.1".
    for (float* p : periods)
        if (!(*p >= 0.1f)) *p = 0.1f;
    if (nMaxAttacks < 0) nMaxAttacks = 0;
    if (nMaxAttacks > AI_ATTACK_SLOTS) nMaxAttacks = AI_ATTACK_SLOTS;
}

static bool IsSep(char c) { return c == ' ' || c == '\r' || c == '\n'; }
static bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}
static bool IsValueChar(char c) { return (c >= '0' && c <= '9') || c == '.' || c == '-'; }

// Lengths are compared first, so "nDef" does not match nDefStr. Case is folded for ASCII letters
// by hand, which keeps the result independent of the locale.
static int FindParam(const char* s, size_t n) {
    if (n == 0) return -1;
    for (int i = 0; gAiParams[i].type; i++) {
        const char* name = gAiParams[i].name;
        if (strlen(name) != n) continue;
        size_t k = 0;
        for (; k < n; k++) {
            char a = s[k], b = name[k];
            if (a >= 'A' && a <= 'Z') a = char(a - 'A' + 'a');
            if (b >= 'A' && b <= 'Z') b = char(b - 'A' + 'a');
            if (a != b) break;
        }
        if (k == n) return i;
    }
    return -1;
}

// As atoi reads the token, held to the i32 range.
static int32_t TokenInt(const char* s, size_t n) {
    // Stops at the first character that is no digit: "12.5" gives 12, and a token without digits
    // gives 0.
    size_t i = 0;
    bool neg = false;
    if (i < n && s[i] == '-') { neg = true; i++; }
    int64_t v = 0;
    for (; i < n && s[i] >= '0' && s[i] <= '9'; i++) {
        v = v * 10 + (s[i] - '0');
        // Capping after each digit keeps the next multiplication within 64 bits. The cap is one
        // above INT32_MAX so that -2147483648 can still be reached; the positive side is cut back
        // below.
        if (v > int64_t(INT32_MAX) + 1) v = int64_t(INT32_MAX) + 1;
    }
    if (neg) v = -v;
    if (v > INT32_MAX) v = INT32_MAX;
    return int32_t(v);
}

// As strtod reads the token in the C locale, whatever the program's locale is.
static float TokenFloat(const char* s, size_t n) {
    // Created once and kept for the life of the program. Under a locale with a decimal comma,
    // plain strtod would read "0.5" as 0.
    static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
    // The token is not terminated inside the script text, so strtod needs a copy that ends where
    // the token does.
    std::string t(s, n);
    double d = cLocale ? strtod_l(t.c_str(), nullptr, cLocale) : strtod(t.c_str(), nullptr);
    return float(d);
}

void AiParseScript(const char* text, size_t size, AiScriptStop* stop, void* const* vars) {
    AiScriptStop st{};
    int line = 1;
    size_t p = 0;
    auto skipSeps = [&] {
        while (p < size && IsSep(text[p])) { if (text[p] == '\n') line++; p++; }
    };
    // Swallows one character of whatever kind after a name or value, which is why "nDefStr=12"
    // works as well as "nDefStr 12". Callers check p < size first.
    auto consume = [&] { if (text[p] == '\n') line++; p++; };
    for (;;) {
        skipSeps();
        if (p >= size) break;
        size_t n0 = p;
        while (p < size && IsNameChar(text[p])) p++;
        size_t nameLen = p - n0;
        // Text that ends right after a name has no value to set; this counts as a normal end, not
        // as a stop.
        if (p >= size) break;
        // Taken before the character after the name is swallowed, since that may be a newline and
        // would put the report one line too low.
        int nameLine = line;
        consume();
        int k = FindParam(text + n0, nameLen);
        if (k < 0) {
            st.stopped = 1;
            st.line = nameLine;
            // With an empty name the offending character itself is reported; longer words are cut
            // to 23 bytes to leave room for the closing zero.
            size_t w = nameLen ? nameLen : 1;
            if (w > sizeof st.word - 1) w = sizeof st.word - 1;
            memcpy(st.word, text + n0, w);
            st.word[w] = 0;
            break;
        }
        skipSeps();
        if (p >= size) break;
        size_t v0 = p;
        while (p < size && IsValueChar(text[p])) p++;
        size_t valLen = p - v0;
        // A scratch set must supply, for each table index, a pointer to the type the table gives
        // there, because the type still comes from gAiParams.
        void* var = vars ? vars[k] : gAiParams[k].var;
        if (gAiParams[k].type == 1) *static_cast<int32_t*>(var) = TokenInt(text + v0, valLen);
        else                        *static_cast<float*>(var) = TokenFloat(text + v0, valLen);
        st.pairs++;
        if (p >= size) break;
        consume();
    }
    if (stop) *stop = st;
}

void AiReadScript(const char* name) {
    // The loaded size bounds the text: an entry the index lists but that cannot be loaded
    // reads as empty.
    uint32_t size = 0;
    void* data = ResLoad(name, &size);
    if (!data) return;
    // Copied with its explicit length, as the loaded data need not end in a zero, and the block
    // can then be released before parsing.
    std::string text(static_cast<const char*>(data), size);
    MemFree(data);
    AiParseScript(text.data(), text.size(), nullptr);
    AiParamsClamp();
}

void AiParamsBytes(uint8_t out[AI_PARAM_COUNT * 4]) {
    // Copies the raw four bytes of integers and floats alike, so even the smallest difference in a
    // float shows in the output.
    for (int i = 0; i < AI_PARAM_COUNT; i++) memcpy(out + 4 * i, gAiParams[i].var, 4);
}
