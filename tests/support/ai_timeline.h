// A timeline of a battle between computer sides, sampled after every step: per side the game
// time of the events a person reads to follow the battle, and the buildings and units at the
// end.
#pragma once
#include <cstdint>
#include <string>
#include "ai/ai.h"

enum AiEvent {
    AIE_START_UNIT,        // the start unit stands on the map
    AIE_BASE_COMPLETE,     // the base building is finished
    AIE_MINE_OUTPUT,       // a finished, staffed mine and the stock rising
    AIE_TRAINED_UNIT,      // a unit that came a second or more after the base stood
    AIE_ATTACK_ORDER,      // the computer player's first attack order on an enemy
    AIE_ENEMY_BUILDING,    // the first building of an enemy destroyed
    AIE_BASE_LOST,         // its base building destroyed
    AIE_DEFEAT,            // the side lost its active flag
    AIE_COUNT
};

struct AiTimeline {
    int     sides = 0;
    double  at[8][AIE_COUNT];          // game time, -1 not yet
    double  force[8][AIK_COUNT];       // the first force of each kind (index 5 on), -1 none
    // Bookkeeping between samples.
    uint8_t known[8][256];             // unit slots seen at the previous sample
    uint8_t standing[8][256];          // building slots standing at the previous sample
    int64_t stock[8];
    bool    baseSeen[8];
};

void AiTimelineStart(AiTimeline* t, int sides);
void AiTimelineSample(AiTimeline* t);
// The timeline and each side's buildings and units, as lines a person reads.
std::string AiTimelineText(const AiTimeline& t);
