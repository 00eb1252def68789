// Animation frame table: sequences are appended and never removed.
#include <cstdio>

#include "defs/defs_local.h"

// Stores animation sequences as runs of frames linked by relative offsets, and measures, scales or
// samples them by following those links. AddAnimSequence appends at gAnimFrameCount, which is also
// the bound that AnimValid tests. The walkers share AnimNext, so the rules for ending a walk are
// in one place. Sequences are identified by index, and types naming the same index share its
// frames, including any change of duration.
CursorAnim gCursorAnims[CURSOR_TYPES];

AnimFrame gAnimFrames[MAX_ANIM_FRAMES];
int32_t   gAnimFrameCount;

int32_t AddAnimSequence(int32_t sprite, int32_t n, double duration, int32_t copies,
                        int32_t step, int32_t looping) {
    // A length or copy count below 1 would link into the previous sequence.
    if (n < 1 || copies < 1) {
        snprintf(gDefsReason, sizeof gDefsReason, "LENGTH %d and REPEAT %d must both be 1 or more",
                 n, copies);
        return -1;
    }
    // The product is taken in 64 bits, since 65536 x 65536 would not fit in 32.
    if (int64_t(n) * copies > MAX_ANIM_FRAMES - gAnimFrameCount) {
        snprintf(gDefsReason, sizeof gDefsReason,
                 "the animation frame table is full (%d frames in use, %lld more wanted, %d fit)",
                 gAnimFrameCount, (long long)n * copies, MAX_ANIM_FRAMES);
        return -1;
    }
    int32_t first = gAnimFrameCount;
    // Unsigned, so that a large step wraps instead of overflowing a signed value. It is not reset
    // between copies: sprite 10, n 3, step 1 and two copies give 10 to 12, then 13 to 15.
    uint32_t s = uint32_t(sprite);
    for (int32_t c = 0; c < copies; c++) {
        int32_t start = gAnimFrameCount;
        for (int32_t k = 0; k < n; k++) {
            AnimFrame* f = &gAnimFrames[gAnimFrameCount++];
            f->sprite = int32_t(s);
            f->next = 1;
            f->duration = duration;
            s += uint32_t(step);
        }
        // Each copy is closed on itself, so a walk from the returned index covers the first copy
        // only. With n = 4 a loop links back by -3; with n = 1 the link is 0, the same as an
        // ending sequence.
        gAnimFrames[gAnimFrameCount - 1].next = looping ? 1 - n : 0;
        (void)start;
    }
    return first;
}

void AddCursorAnimations() {
    int32_t first[13] = {};
    first[1] = AddAnimSequence(1, 1, 0.0, 1, 1, 1);
    AddAnimSequence(2, 1, 0.4, 1, 1, 1);    // made as ever, used by no cursor
    first[2] = AddAnimSequence(3, 4, 0.4, 1, 1, 1);
    for (int t = 3; t <= 12; t++) first[t] = AddAnimSequence(4 + t, 1, 0.0, 1, 1, 1);
    // A failed append gives -1, which is replaced by frame 0 so that it is never used as an index.
    for (int t = 1; t <= 12; t++) gCursorAnims[t].first = first[t] < 0 ? 0 : first[t];
    for (int t = 1; t < CURSOR_TYPES; t++) gCursorAnims[t].frame = gCursorAnims[t].first;
}

// The walkers follow the links of an ending sequence. An index out of range ends a walk,
// and so does a link that comes back (a loop is walked once round).
static int AnimValid(int32_t i) { return i >= 0 && i < gAnimFrameCount; }

// Returns -1 at an ending link, on coming back to first, or on leaving the table. The step count
// also ends a cycle that never passes through first.
static int32_t AnimNext(int32_t i, int32_t first, int32_t* steps) {
    int32_t n = gAnimFrames[i].next;
    if (n == 0) return -1;
    int64_t j = int64_t(i) + n;
    if (++*steps >= MAX_ANIM_FRAMES || j == first || !AnimValid(int32_t(j))) return -1;
    return int32_t(j);
}

double AnimTotalDuration(int32_t first) {
    double sum = 0;
    int32_t steps = 0;
    for (int32_t i = AnimValid(first) ? first : -1; i >= 0; i = AnimNext(i, first, &steps))
        sum += gAnimFrames[i].duration;
    return sum;
}

void AnimScaleDurations(int32_t first, double factor) {
    int32_t steps = 0;
    for (int32_t i = AnimValid(first) ? first : -1; i >= 0; i = AnimNext(i, first, &steps))
        gAnimFrames[i].duration *= factor;
}

int32_t AnimFrameCount(int32_t first) {
    int32_t n = 0, steps = 0;
    for (int32_t i = AnimValid(first) ? first : -1; i >= 0; i = AnimNext(i, first, &steps)) n++;
    return n;
}

// Returns the frame whose link is 0. A walk that stops for another reason, such as a loop, gives
// first back.
int32_t AnimLastFrame(int32_t first) {
    if (!AnimValid(first)) return first;
    int32_t i = first, steps = 0;
    for (;;) {
        int32_t j = AnimNext(i, first, &steps);
        if (j < 0) return gAnimFrames[i].next == 0 ? i : first;
        i = j;
    }
}

int AnimLoops(int32_t first) {
    if (!AnimValid(first)) return 0;
    int32_t i = first, steps = 0;
    for (;;) {
        if (gAnimFrames[i].next == 0) return 0;
        int32_t j = AnimNext(i, first, &steps);
        if (j < 0) return 1;
        i = j;
    }
}

// Finds the frame showing at a fraction of the total duration. With four frames of 1 s and
// fraction 0.5 the target is 2, and the third frame is the first whose end lies beyond it.
// Fraction 1 gives the last frame, as does a sequence with no duration.
int32_t AnimFrameIndexAt(int32_t first, double fraction) {
    if (!AnimValid(first)) return first;
    double target = AnimTotalDuration(first) * fraction;
    double sum = 0;
    int32_t i = first, steps = 0;
    for (;;) {
        if (gAnimFrames[i].next == 0 || sum + gAnimFrames[i].duration > target) return i;
        int32_t j = AnimNext(i, first, &steps);
        if (j < 0) return i;
        sum += gAnimFrames[i].duration;
        i = j;
    }
}

int32_t AnimFrameAt(int32_t first, double fraction) {
    int32_t i = AnimFrameIndexAt(first, fraction);
    return AnimValid(i) ? gAnimFrames[i].sprite : 0;
}
