// Shared animation frame table. A sequence is named by the index of its first frame.
#pragma once
#include <cstdint>

// The mouse cursors' animations: the sequence of each cursor type 1..15 in the frame table,
// laid out with the definitions and run by the view.
enum { CURSOR_TYPES = 16 };    // types 1..15
#pragma pack(push, 1)
struct CursorAnim {
    int32_t frame;                  // current frame of the animation frame table
    int32_t first;                  // first frame of the sequence
    double  time;
};
static_assert(sizeof(CursorAnim) == 16);
#pragma pack(pop)
extern CursorAnim gCursorAnims[CURSOR_TYPES];

enum { MAX_ANIM_FRAMES = 2500 };

#pragma pack(push, 1)
struct AnimFrame {
    int32_t sprite;
    int32_t next;        // +1 inside, 0 on the last frame, 1 - n on the last of a loop
    double  duration;    // seconds
};
static_assert(sizeof(AnimFrame) == 16);
#pragma pack(pop)

extern AnimFrame gAnimFrames[MAX_ANIM_FRAMES];
extern int32_t   gAnimFrameCount;

// Appends copies x n frames; the first frame's index, or -1 (gDefsError set) when n or
// copies is below 1 or the table would overflow.
int32_t AddAnimSequence(int32_t sprite, int32_t n, double duration, int32_t copies,
                        int32_t step, int32_t looping);
void    AddCursorAnimations();
// Walkers over an ending sequence. A first frame out of range, or a sequence that loops,
// stops the walk (a looping sequence is walked once round).
double  AnimTotalDuration(int32_t first);
void    AnimScaleDurations(int32_t first, double factor);
int32_t AnimFrameCount(int32_t first);
int32_t AnimLastFrame(int32_t first);
int32_t AnimFrameAt(int32_t first, double fraction);
int32_t AnimFrameIndexAt(int32_t first, double fraction);
// 1 when the walk from first comes back to a frame it met (a looping sequence).
int     AnimLoops(int32_t first);
