// The computer player's force targets and its move step.
#pragma once
#include <cstdint>

enum { AI_FORCE_TARGETS = 1024 };

#pragma pack(push, 1)
struct AiForceTarget {
    uint16_t nWord;          // owner word: side, 0x80 ground unit, 0x20 air unit, 0x40 building
    uint16_t nSlot;
    int16_t  nPriority;      // higher first
    uint8_t  nFlags;         // 1 attacks our unit, 2 our building, 4 our base, 8 in our base area,
                             // 0x20 tower, 0x40 base building, 0x80 doomed by incoming fire
    uint8_t  nFlags2;        // 1 a tower whose reach misses our base area
    uint16_t spare;
    uint16_t nX, nY;
    uint16_t nRangeSq;
    uint16_t nVictimForce;
    uint16_t nVictimWord;
    uint16_t nVictimSlot;
};
#pragma pack(pop)
static_assert(sizeof(AiForceTarget) == 22);

extern AiForceTarget gAiForceTargets[AI_FORCE_TARGETS];   // scratch, one force at a time
extern int32_t       nForceTargets;

void AiAddForceTarget(int side, int word, int slot);
void AiScoreForceTarget(int side, AiForceTarget& entry);
void AiSortForceTargets(AiForceTarget* list, int count);   // highest priority first, stable
int  AiTargetsNearForce(int side, int force);
int  AiTargetsAttackingForce(int side, int force);
int  AiTargetsAttackingBuildings(int side);
int  AiTargetsInBase(int side);
int  AiTargetOfForce(int side, int force);
int  AiShouldBreakOff(int side, int unit);
void AiInsertWaitForFree(int side, int force);
