// Computer player: per-side records, the scheduler and the hooks through which the game
// informs it. It acts only through the direct order issuers.
#pragma once
#include <cstdint>
#include <cstdio>

enum {
    AI_SIDES         = 8,
    AI_PLAYER_SIZE   = 166140,
    AI_CIRCLE_RADIUS = 127,
    AI_CIRCLE_MAX    = 50617,   // pairs within radius 127
};

// The per-side record, saved raw with the planet: no pointers inside.
#pragma pack(push, 1)
struct AiPlayer {
    uint8_t raw[AI_PLAYER_SIZE];
};
#pragma pack(pop)
static_assert(sizeof(AiPlayer) == AI_PLAYER_SIZE);

extern int32_t  gAiEnabled;
extern int32_t  gAiPlayerCount;
extern AiPlayer gAiPlayers[AI_SIDES];

// Cells around a point in order of distance: the first gAiCircleReach[r] pairs lie within r.
extern int8_t  gAiCircle[AI_CIRCLE_MAX][2];
extern int32_t gAiCircleCount;
extern int32_t gAiCircleReach[AI_CIRCLE_RADIUS + 1];
void AiBuildCircleTable();
// Marks the grid cells (engine/fast.h layout) of the circle table within radius r 0..127;
// nothing before the table is built.
void GridMarkCircle(uint8_t* grid, int A, int B, int a0, int b0, int r);

void AiUpdate(double stepTime);
void AiInitMap();
void AiInitPlayer(int side, int raceFlag, int startX, int startY);
int  AiInitPlayerEx(int side, int raceFlag, int startX, int startY, int startUnits);
void AiInitObserver(int side, int raceFlag);
int  AiSaveState(FILE* f);                 // 0 on success
int  AiLoadState(FILE* f);
void AiShutdown();
// Drawn by the present when gAiDebugSide (engine/display.h) names a side.
void AiDebugOverlay(int side, uint16_t* pixels, int pitch);
void AiReadScript(const char* name);       // applies one script to the parameters
void AiLoadBaseLayout(int side, const char* name);

// Hooks.
void AiNoteTargetFirepower(int side, int unitSlot, int mode);
void AiNoteUnitState(int side, int unitSlot, int code);
void AiNoteBuildingEvent(int side, int buildingSlot, int buildingType, int cellX, int cellY, int mode);
void AiNoteAttack(int victimSlot, uint16_t victimOwner, int attackerSlot, uint16_t attackerOwner,
                  int destroyed);
void AiReassignUnit(int side, int unitSlot, int dock, int flag);
void AiNoteUnitLost(uint16_t owner, int slot, int flag);
void AiNoteResearch(int side, int node);
void AiNoteUnitCreated(int side, int unitType, int unitSlot, int event);
void AiNoteIncome(int side, int kind, double amount);
void AiUnitStepAside(int side, int unitSlot);
void AiNoteConstruction(int side, int buildingSlot, int event);
int  AiSetRelation(int side, int otherSide, int value);   // returns the old value
