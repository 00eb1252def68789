// Squads: one unit record stands for up to five soldiers of one family who share a cell, hit
// points and orders. Each soldier is a member record with its own place in the cell, facing and
// short walk. Squads grow by joining, shrink by damage, split onto neighbour cells and break up
// inside their building.
#pragma once
#include <cstdint>

#include "objects/tables.h"

enum { SQUAD_RECORDS = 100, SQUAD_MAX = 5, SQUAD_CHAIN_LIMIT = 100 };

#pragma pack(push, 1)
struct SquadMember {
    uint16_t owner;      // unit slot; 0 free. Record 0 of a side: the number of records in use
    uint16_t next;       // next member record of the same unit, 0 ends the chain
    uint8_t  posX, posY; // pixels inside the cell, read signed (a soldier may walk in from outside)
    uint8_t  facing;     // 1..24
    uint8_t  startX, startY;
    uint8_t  goalX, goalY;
    double   walkTime;
    double   walkLength; // 0 = not walking
    uint8_t  stepCount;
    uint8_t  turned;     // first record: an idle soldier turned, the facings are reset on the next move
};
static_assert(sizeof(SquadMember) == 29);
#pragma pack(pop)

extern SquadMember gSquadMembers[8][SQUAD_RECORDS];

// The member records of a new squad unit (the unit's type gives the size); link = chain head.
void SquadMembersInit(int side, int slot, int unitType);
// Frees every record of the unit's chain (removal of the unit).
void SquadMembersFree(int side, int slot);
int  SquadChainLength(int side, int slot);

void SquadMembersTick(double budget);
void UnitStateJoinSquad();
void SquadSplitMember(int side, int slot);
void SquadDisband(int side, int slot);
void SquadAddMembers(int side, int slot, int n, double hitPoints);
void SquadDropLastMember(int side, int slot);
void SquadRemoveMember(int side, int slot, int member);
void SquadSetMemberTargets(int side, int slot);
void SquadSetMemberFacings(int side, int slot, int facing);
void SquadLayoutPoint(int size, int member, int* x, int* y);
void SquadPointShiftBack(int* x, int* y, int facing);
void SquadFreeFormationSlot(int count, int* x, int* y);
int  SquadMemberFarthest(int side, int first, int facing);
void SquadUnitAbsorbed(int side, int slot);
// The family's one-soldier type of a squad type, and the largest size the family has.
int  SquadFamilyFirst(int unitType);
int  SquadFamilyLargest(int unitType);

// Check of a member table as read from a file: 0 good, -1 bad (why says what).
int  SquadTableCheck(const SquadMember (*table)[SQUAD_RECORDS], const Unit (*units)[SIDE_SLOTS], const char** why);
