#include "world/movetab.h"
#include "world/pathtrace.h"

StepPoint      gStepTable[STEP_ROWS][STEP_SUBSTEPS];
uint8_t        gStepSuccessors[STEP_MOVING_ROWS][4];
uint8_t        gStepExitClass[STEP_MOVING_ROWS];
ExitNeighbour  gStepExitNeighbours[STEP_MOVING_ROWS][3];
int16_t        gWalkFrames[8][STEP_SUBSTEPS];
CellOffset     gFacingBackOffsets[25];
CellOffset     gNeighbourCycle[40];
CellOffset     gNeighbourOffsets8[8];
DirectionAngle gDirectionAngles[25];
CellOffset     gSquadLayout[6][6];

// Written out rather than computed with libm, so every build of every peer agrees to the bit.
static const DirectionAngle kDirectionAngles[24] = {
    {270, 1.5310235901770888e-11, -1},  // 1
    {255, -0.2588190450885538, -0.96592582629281076},  // 2
    {240, -0.49999999998821415, -0.86602540379124315},  // 3
    {225, -0.7071067811775259, -0.70710678119556913},  // 4
    {210, -0.86602540377848469, -0.50000000001031264},  // 5
    {195, -0.96592582628620627, -0.25881904511320181},  // 6
    {180, -1, -1.0207268023723775e-11},  // 7
    {165, -0.96592582629148971, 0.25881904509348375},  // 8
    {150, -0.86602540378869153, 0.49999999999263384},  // 9
    {135, -0.70710678119196047, 0.70710678118113457},  // 10
    {120, -0.50000000000589295, 0.86602540378103632},  // 11
    {105, -0.25881904510827186, 0.96592582628752732},  // 12
    { 90, -5.1036340118618875e-12, 1},  // 13
    { 75, 0.2588190450984128, 0.96592582629016899},  // 14
    { 60, 0.49999999999705352, 0.86602540378613979},  // 15
    { 45, 0.70710678118474313, 0.70710678118835191},  // 16
    { 30, 0.86602540378358805, 0.50000000000147327},  // 17
    { 15, 0.96592582628884815, 0.25881904510334236},  // 18
    {  0, 1, 0},  // 19
    {345, 0.9659258262941316, -0.2588190450836243},  // 20
    {330, 0.86602540379379445, -0.49999999998379524},  // 21
    {315, 0.7071067811991778, -0.70710678117391723},  // 22
    {300, 0.50000000001473233, -0.86602540377593296},  // 23
    {285, 0.25881904511813092, -0.96592582628488555},  // 24
};

int StepPosCode(int code)
{
    switch (code) {
    case 1: return 0;
    case 2: return 16;
    default: return 31;
    }
}

void StepTableRow(int row, int sx, int sy, int sf, int ex, int ey, int ef)
{
    if (row < 0 || row >= STEP_ROWS) return;
    int x0 = StepPosCode(sx), y0 = StepPosCode(sy);
    int x1 = StepPosCode(ex), y1 = StepPosCode(ey);
    int turn = ef - sf;
    if (turn > 12) turn -= 24;
    if (turn < -12) turn += 24;
    for (int s = 0; s < STEP_SUBSTEPS; s++) {
        StepPoint& p = gStepTable[row][s];
        p.x = (uint8_t)(x0 + s * (x1 - x0) / 31);  // C++ division truncates towards zero
        p.y = (uint8_t)(y0 + s * (y1 - y0) / 31);
        int f = sf + s * turn / 31;
        if (f < 1) f += 24;
        if (f > 24) f -= 24;
        p.facing = (uint8_t)f;
    }
}

// Position codes of the point classes: top, right, bottom, left, top-right, bottom-right,
// bottom-left, top-left; and the centre.
enum { PT_T, PT_R, PT_B, PT_L, PT_TR, PT_BR, PT_BL, PT_TL, PT_C };
static const uint8_t kPointCode[9][2] = {
    {2, 1}, {3, 2}, {2, 3}, {1, 2}, {3, 1}, {3, 3}, {1, 3}, {1, 1}, {2, 2},
};

struct TrackDef {
    uint8_t from, to, startFacing, endFacing;
};

static const TrackDef kTracks[STEP_ROWS] = {
    {PT_B,  PT_T,  13, 13},  // 0  bottom -> top
    {PT_L,  PT_R,  19, 19},  // 1  left -> right
    {PT_T,  PT_B,   1,  1},  // 2  top -> bottom
    {PT_R,  PT_L,   7,  7},  // 3  right -> left
    {PT_BL, PT_TR, 16, 16},  // 4  bottom-left -> top-right
    {PT_TL, PT_BR, 22, 22},  // 5  top-left -> bottom-right
    {PT_TR, PT_BL,  4,  4},  // 6  top-right -> bottom-left
    {PT_BR, PT_TL, 10, 10},  // 7  bottom-right -> top-left
    {PT_B,  PT_TR, 13, 16},  // 8  bottom -> top-right, turning right
    {PT_L,  PT_BR, 19, 22},  // 9  left -> bottom-right
    {PT_T,  PT_BL,  1,  4},  // 10 top -> bottom-left
    {PT_R,  PT_TL,  7, 10},  // 11 right -> top-left
    {PT_BR, PT_T,  10, 13},  // 12 bottom-right -> top, turning right
    {PT_BL, PT_R,  16, 19},  // 13 bottom-left -> right
    {PT_TL, PT_B,  22,  1},  // 14 top-left -> bottom
    {PT_TR, PT_L,   4,  7},  // 15 top-right -> left
    {PT_B,  PT_TL, 13, 10},  // 16 bottom -> top-left, turning left
    {PT_L,  PT_TR, 19, 16},  // 17 left -> top-right
    {PT_T,  PT_BR,  1, 22},  // 18 top -> bottom-right
    {PT_R,  PT_BL,  7,  4},  // 19 right -> bottom-left
    {PT_BL, PT_T,  16, 13},  // 20 bottom-left -> top, turning left
    {PT_TL, PT_R,  22, 19},  // 21 top-left -> right
    {PT_TR, PT_B,   4,  1},  // 22 top-right -> bottom
    {PT_BR, PT_L,  10,  7},  // 23 bottom-right -> left
    {PT_B,  PT_C,  13, 13},  // 24 bottom -> centre
    {PT_L,  PT_C,  19, 19},  // 25 left -> centre
    {PT_T,  PT_C,   1,  1},  // 26 top -> centre
    {PT_R,  PT_C,   7,  7},  // 27 right -> centre
    {PT_BL, PT_C,  16, 16},  // 28 bottom-left -> centre
    {PT_TL, PT_C,  22, 22},  // 29 top-left -> centre
    {PT_TR, PT_C,   4,  4},  // 30 top-right -> centre
    {PT_BR, PT_C,  10, 10},  // 31 bottom-right -> centre
    {PT_C,  PT_T,  13, 13},  // 32 centre -> top
    {PT_C,  PT_R,  19, 19},  // 33 centre -> right
    {PT_C,  PT_B,   1,  1},  // 34 centre -> bottom
    {PT_C,  PT_L,   7,  7},  // 35 centre -> left
    {PT_C,  PT_TR, 16, 16},  // 36 centre -> top-right
    {PT_C,  PT_BR, 22, 22},  // 37 centre -> bottom-right
    {PT_C,  PT_BL,  4,  4},  // 38 centre -> bottom-left
    {PT_C,  PT_TL, 10, 10},  // 39 centre -> top-left
};

// Successors by the point class a moving track ends at: straight, left, right, stop.
static const uint8_t kSuccessorsByEnd[8][4] = {
    {0, 16,  8, 24},  // top
    {1, 17,  9, 25},  // right
    {2, 18, 10, 26},  // bottom
    {3, 19, 11, 27},  // left
    {4, 20, 13, 28},  // top-right
    {5, 21, 14, 29},  // bottom-right
    {6, 22, 15, 30},  // bottom-left
    {7, 23, 12, 31},  // top-left
};

static const uint8_t kExitClass[STEP_MOVING_ROWS] = {
    0, 1, 2, 3, 4, 5, 6, 7, 4, 5, 6, 7, 0, 1, 2, 3, 7, 4, 5, 6, 0, 1, 2, 3,
};

static const ExitNeighbour kExitByEnd[8][3] = {
    {{2, 2, 0, -1}, {1, -1, 0, 0}, {1, -1, 0, 0}},     // top
    {{3, 3, 1, 0}, {1, -1, 0, 0}, {1, -1, 0, 0}},      // right
    {{2, 0, 0, 1}, {1, -1, 0, 0}, {1, -1, 0, 0}},      // bottom
    {{3, 1, -1, 0}, {1, -1, 0, 0}, {1, -1, 0, 0}},     // left
    {{1, 5, 0, -1}, {1, 6, 1, -1}, {1, 7, 1, 0}},      // top-right
    {{1, 4, 0, 1}, {1, 6, 1, 0}, {1, 7, 1, 1}},        // bottom-right
    {{1, 4, -1, 1}, {1, 5, -1, 0}, {1, 7, 0, 1}},      // bottom-left
    {{1, 4, -1, 0}, {1, 5, -1, -1}, {1, 6, 0, -1}},    // top-left
};

static const CellOffset kNeighbourRound[8] = {
    {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1},
};
static const CellOffset kNeighbourRound1[8] = {
    {0, -1}, {1, 0}, {0, 1}, {-1, 0}, {-1, -1}, {1, -1}, {1, 1}, {-1, 1},
};

void InitDirectionTable()
{
    for (int c = 0; c < 25; c++) gFacingBackOffsets[c] = {0, 0};
    // Minus the unit step of each compass code (code 1 is +y).
    static const CellOffset back[8] = {
        {0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1},
    };
    for (int k = 0; k < 8; k++) gFacingBackOffsets[3 * k + 1] = back[k];
    for (int i = 0; i < 32; i++) {
        int round = i / 8;
        gNeighbourCycle[i] = round == 1 ? kNeighbourRound1[i % 8] : kNeighbourRound[i % 8];
    }
    for (int i = 32; i < 40; i++) gNeighbourCycle[i] = {0, 0};
    gDirectionAngles[0] = {0, 0.0, 0.0};
    for (int c = 1; c <= 24; c++) gDirectionAngles[c] = kDirectionAngles[c - 1];
}

void SquadLayoutSet(int size, int member, int col, int row)
{
    if (size < 1 || size > 5 || member < 1 || member > size) return;
    gSquadLayout[size][member] = {col * 8, row * 8};
}

void InitSquadLayout()
{
    for (auto& r : gSquadLayout)
        for (auto& o : r) o = {0, 0};
    SquadLayoutSet(1, 1, 2, 2);
    SquadLayoutSet(2, 1, 3, 1); SquadLayoutSet(2, 2, 1, 3);
    SquadLayoutSet(3, 1, 3, 1); SquadLayoutSet(3, 2, 2, 2); SquadLayoutSet(3, 3, 1, 3);
    SquadLayoutSet(4, 1, 3, 1); SquadLayoutSet(4, 2, 1, 1); SquadLayoutSet(4, 3, 3, 3);
    SquadLayoutSet(4, 4, 1, 3);
    SquadLayoutSet(5, 1, 3, 1); SquadLayoutSet(5, 2, 1, 1); SquadLayoutSet(5, 3, 2, 2);
    SquadLayoutSet(5, 4, 3, 3); SquadLayoutSet(5, 5, 1, 3);
}

void InitNeighbourOffsets()
{
    static const CellOffset n8[8] = {
        {-1, 0}, {1, 0}, {0, 1}, {0, -1}, {-1, -1}, {1, 1}, {-1, 1}, {1, -1},
    };
    for (int i = 0; i < 8; i++) gNeighbourOffsets8[i] = n8[i];
}

void InitStepTable()
{
    for (int r = 0; r < STEP_ROWS; r++) {
        const TrackDef& t = kTracks[r];
        StepTableRow(r, kPointCode[t.from][0], kPointCode[t.from][1], t.startFacing,
                     kPointCode[t.to][0], kPointCode[t.to][1], t.endFacing);
    }
}

void InitShortPathTable()
{
    for (int r = 0; r < STEP_MOVING_ROWS; r++)
        for (int k = 0; k < 4; k++) gStepSuccessors[r][k] = kSuccessorsByEnd[kExitClass[r]][k];
}

int WalkFrameFor(int code, int subStep)
{
    if (code < 1 || code > 24 || (code - 1) % 3 != 0 || subStep < 0 || subStep > 31) return -1;
    int b = 5 * (code - 1) / 3;
    if (subStep <= 4 || subStep == 31) return code - 1;
    if (subStep <= 9) return b + 24;
    if (subStep <= 14) return b + 25;
    if (subStep <= 19) return b + 26;
    if (subStep <= 24) return b + 27;
    return b + 28;
}

void InitWalkFrameTable()
{
    for (int k = 0; k < 8; k++)
        for (int s = 0; s < STEP_SUBSTEPS; s++) gWalkFrames[k][s] = (int16_t)WalkFrameFor(3 * k + 1, s);
}

void InitEntranceTable()
{
    for (int r = 0; r < STEP_MOVING_ROWS; r++) {
        gStepExitClass[r] = kExitClass[r];
        for (int k = 0; k < 3; k++) gStepExitNeighbours[r][k] = kExitByEnd[kExitClass[r]][k];
    }
}

void MoveTablesInit()
{
    InitDirectionTable();
    InitSquadLayout();
    InitNeighbourOffsets();
    InitStepTable();
    InitShortPathTable();
    InitWalkFrameTable();
    InitEntranceTable();
    AllocPathBuffers();
}

// The tracer's buffers and the path store are fixed tables; only the tracer's result needs its
// start-up fill.
void AllocPathBuffers() { PathTraceReset(); }
void FreePathBuffers() {}
