// The computer player's tuning: named integer and float parameters with built-in defaults,
// changed by the plain "name value" scripts of the banks.
#pragma once
#include <cstddef>
#include <cstdint>

enum { AI_PARAM_COUNT = 102, AI_ATTACK_SLOTS = 32 };

struct AiParam {
    int32_t     type;    // 1 integer, 2 float, 0 ends the table
    void*       var;
    const char* name;
};
extern const AiParam gAiParams[AI_PARAM_COUNT + 1];

extern float   fStrategyPeriod, fTacticPeriod, fMovePeriod;
extern int32_t nMineEffective, nMinSplit, nDefStr, nDefStrPercent, nPatrolStr, nPatrolMax,
               nPatrolRounds, nPatrolRange, nGuerillaStr, nGuerillaMax, nGuerillaRounds,
               nGuerillaRadius, nBaseRevUnits, nApproachDist, nPillageDist, nTowerStart,
               nTowerRadius, nTowerPercent, nMineWorth, nUnemployedMin;
extern float   fUnemployedRatio, fMaxFuckRatio, fExtraSpace, fEnergyRatio, fSiloRatio, fRepairRatio;
extern int32_t nMaxSameObjects, nPromoAdd, nPromoSub, nStartUnits, nMinSpread, nMinAirStrike,
               nAttackOverKill, nMinAttackStr, nMaxAttacks;
extern float   fAttackTime[AI_ATTACK_SLOTS];
extern int32_t nAttackStrength[AI_ATTACK_SLOTS];

// Every parameter back to its built-in value.
void AiParamsReset();

// Where a script stopped: 0 at its end, 1 at a token that names no parameter (line from 1,
// the token's first bytes in word).
struct AiScriptStop {
    int32_t stopped;
    int32_t line;
    int32_t pairs;       // values set
    char    word[24];
};

// Applies one script's text to the parameters (or to a scratch copy: vars, indexed like
// gAiParams, may be null for the real variables). Never fails: a bad token ends the script.
void AiParseScript(const char* text, size_t size, AiScriptStop* stop, void* const* vars = nullptr);
// Reads the script of that bank name and applies it; a missing or unreadable entry is empty.
void AiReadScript(const char* name);
// Keeps the values within what the scheduler needs (periods of at least 0.1 s, at most 32
// scheduled attacks).
void AiParamsClamp();
// All values in table order as little-endian bytes (for the state digest): 408 bytes.
void AiParamsBytes(uint8_t out[AI_PARAM_COUNT * 4]);
