// Movement tables: the 40 tracks of a cell with their successors and exits, walking frames,
// direction vectors and angles, squad member offsets; and the path work buffers.
#pragma once
#include <cstdint>

#include "world/region.h"   // RegionGraphFree, called beside the path buffers

// Step table: 40 tracks x 32 sub-steps x {x, y, facing}. Tracks 0..23 cross the cell,
// 24..31 end at its centre, 32..39 start at its centre.
enum { STEP_ROWS = 40, STEP_SUBSTEPS = 32, STEP_MOVING_ROWS = 24 };

struct StepPoint {
    uint8_t x;
    uint8_t y;
    uint8_t facing;
};

struct ExitNeighbour {
    int32_t kind;  // 1 corner, 2 through top or bottom edge, 3 through left or right edge
    int32_t cls;   // point class as seen from the neighbour, -1 for an empty entry
    int32_t dx;
    int32_t dy;
};

struct DirectionAngle {
    int32_t angle;  // degrees anticlockwise from +x, y upwards
    double  cosine;
    double  sine;
};

struct CellOffset {
    int32_t dx;
    int32_t dy;
};

extern StepPoint      gStepTable[STEP_ROWS][STEP_SUBSTEPS];
extern uint8_t        gStepSuccessors[STEP_MOVING_ROWS][4];  // straight, left, right, stop
extern uint8_t        gStepExitClass[STEP_MOVING_ROWS];
extern ExitNeighbour  gStepExitNeighbours[STEP_MOVING_ROWS][3];
extern int16_t        gWalkFrames[8][STEP_SUBSTEPS];          // by compass code (c - 1) / 3
extern CellOffset     gFacingBackOffsets[25];                 // by direction code 1..24
extern CellOffset     gNeighbourCycle[40];
extern CellOffset     gNeighbourOffsets8[8];
extern DirectionAngle gDirectionAngles[25];                   // by direction code 1..24
extern CellOffset     gSquadLayout[6][6];                     // [size 1..5][member 1..size], pixels

int  StepPosCode(int code);  // position codes 1, 2, 3 -> pixels 0, 16, 31
void StepTableRow(int row, int sx, int sy, int sf, int ex, int ey, int ef);
int  WalkFrameFor(int code, int subStep);  // -1 for a code that is not a compass code
void SquadLayoutSet(int size, int member, int col, int row);

void InitDirectionTable();
void InitSquadLayout();
void InitNeighbourOffsets();
void InitStepTable();
void InitShortPathTable();
void InitWalkFrameTable();
void InitEntranceTable();
// All of the above, in their initialisation order (tests and tools that skip InitGameData).
void MoveTablesInit();

void AllocPathBuffers();
void FreePathBuffers();
