#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include "ai/ai_params.h"

namespace {

void Apply(const std::string& s, AiScriptStop* st = nullptr) {
    AiParseScript(s.data(), s.size(), st);
}

TEST(AiParams, TableHoldsEveryNameInOrderWithDefaults) {
    AiParamsReset();
    int n = 0;
    while (gAiParams[n].type) n++;
    EXPECT_EQ(n, 102);
    EXPECT_STREQ(gAiParams[0].name, "fStrategyPeriod");
    EXPECT_STREQ(gAiParams[37].name, "nMaxAttacks");
    EXPECT_STREQ(gAiParams[38].name, "fAttackTime00");
    EXPECT_STREQ(gAiParams[101].name, "nAttackStrength31");
    EXPECT_EQ(fStrategyPeriod, 10.0f);
    EXPECT_EQ(fUnemployedRatio, 0.2f);
    EXPECT_EQ(nGuerillaRounds, 100000);
    EXPECT_EQ(nMineWorth, 3000);
}

// Each case starts from the defaults; the checks read what the script left.
TEST(AiParams, ScriptQuirks) {
    struct Case { const char* text; int32_t maxAttacks; float move; int stopped; int line; };
    const Case cases[] = {
        {"NMAXATTACKS 5", 5, 1.0f, 0, 0},                  // names ignore case
        {"nMaxAttacks=5 fMovePeriod 2", 5, 2.0f, 0, 0},    // '=' ends the name
        {"nMaxAttacks =5 fMovePeriod 2", 0, 1.0f, 1, 1},   // empty value, then "5" is no name
        {"nMaxAttacks\t5", 5, 1.0f, 0, 0},                 // one tab ends the name
        {"nMaxAttacks\t\t5 fMovePeriod 2", 0, 1.0f, 1, 1},             // the second tab ends the empty value
        {"nMaxAttacks 3\r\n; comment\r\nfMovePeriod 2", 3, 1.0f, 1, 2},
        {"fMovePeriod 1e1 nMaxAttacks 4", 0, 1.0f, 1, 1},  // 1.0, then "1" names nothing
        {"nMaxAttacks 7", 7, 1.0f, 0, 0},
        {"nMaxAttacks", 0, 1.0f, 0, 0},                    // text ends after the name
        {"nMaxAttacks 99999999999999999999", 32, 1.0f, 0, 0},   // clamped
        {"nMaxAttacks -4", 0, 1.0f, 0, 0},
        {"fMovePeriod 0", 0, 0.1f, 0, 0},                  // periods of at least 0.1 s
        {"fMovePeriod -3.5", 0, 0.1f, 0, 0},
        {"fMovePeriod 2.5.7", 0, 2.5f, 0, 0},
        {"", 0, 1.0f, 0, 0},
        {"\n\n  \n", 0, 1.0f, 0, 0},
        {"\n\nbogus 4", 0, 1.0f, 1, 3},
    };
    for (const Case& c : cases) {
        AiParamsReset();
        AiScriptStop st;
        Apply(c.text, &st);
        AiParamsClamp();
        SCOPED_TRACE(c.text);
        EXPECT_EQ(nMaxAttacks, c.maxAttacks);
        EXPECT_EQ(fMovePeriod, c.move);
        EXPECT_EQ(st.stopped, c.stopped);
        if (c.stopped) { EXPECT_EQ(st.line, c.line); }
    }
}

TEST(AiParams, OneScheduleEntryAndHugeIntegers) {
    AiParamsReset();
    Apply("fAttackTime05 123.5");
    for (int i = 0; i < 32; i++) EXPECT_EQ(fAttackTime[i], i == 5 ? 123.5f : 0.0f);
    Apply("nMineWorth -99999999999 nStartUnits 2147483648");
    EXPECT_EQ(nMineWorth, INT32_MIN);
    EXPECT_EQ(nStartUnits, INT32_MAX);
    Apply("nMineWorth 0042");
    EXPECT_EQ(nMineWorth, 42);
}

TEST(AiParams, DamagedTextNeverReadsPastItsEnd) {
    // A value running to the end of a buffer without terminator, and bytes of every kind.
    AiParamsReset();
    std::string s = "nTowerRadius 77";
    std::string copy(s);
    AiParseScript(copy.data(), copy.size() - 1, nullptr);   // the last digit is not part of it
    EXPECT_EQ(nTowerRadius, 7);
    std::string junk;
    for (int i = 0; i < 256; i++) junk += char(i);
    AiScriptStop st;
    AiParseScript(junk.data(), junk.size(), &st);
    EXPECT_EQ(st.stopped, 1);
}

TEST(AiParams, ScratchTableLeavesTheRealValues) {
    AiParamsReset();
    static uint32_t scratch[AI_PARAM_COUNT];
    void* vars[AI_PARAM_COUNT];
    for (int i = 0; i < AI_PARAM_COUNT; i++) vars[i] = &scratch[i];
    AiParseScript("nMaxAttacks 9", 13, nullptr, vars);
    EXPECT_EQ(nMaxAttacks, 0);
    EXPECT_EQ(int32_t(scratch[37]), 9);
}

}  // namespace
