// Path tracer: turn-constrained routes of flying units over the wrapping map, greedy towards the
// goal, with loop cutting and stair straightening afterwards.
#pragma once
#include <cstdint>

enum {
    TRACE_STEPS    = 512,   // buffer size; a trace keeps at most TRACE_STEPS - 1 steps
    TRACE_GOAL     = 0xFF,  // end marker: goal reached
    TRACE_STUCK    = 0xFE,  // end marker: no way on (or the buffer is full)
    TRACE_ANY      = 0xFF,  // arrival state: any
};

struct PathTraceState {
    int8_t exitClass;   // compass class towards the next cell
    int8_t entryClass;  // side or corner the track starts from
    int8_t dx, dy;
    int8_t succ[3];     // straight on, turn left, turn right
    int8_t edge;        // 1 when the track ends at an edge middle
};

extern const PathTraceState PathTraceStates[24];
extern const uint8_t        PathTraceMerge[8][8];
extern const int8_t         PathTraceStairs[24][4];  // rows 8..23 used

extern uint8_t  gPathTraceDirs[TRACE_STEPS];
extern uint16_t gPathTraceCells[TRACE_STEPS];  // x << 8 | y
extern int32_t  gPathTraceLen;
extern int32_t  gPathTraceForbidden[5];
extern int32_t  gPathTraceNoTurn;

// Start state and arrival state are tracks 0..23 (arrival TRACE_ANY for any); a start state
// outside 0..23 gives a trace of one step ended TRACE_STUCK.
uint8_t* PathTrace(int x1, int y1, int startState, int x2, int y2, int arrivalState);
int      PathTraceCutLoop();
void     PathTraceStraighten();
uint8_t* PathTraceDirs();
// Start-up fill of the result buffers.
void     PathTraceReset();
