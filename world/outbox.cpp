/*
 * Holds events in a fixed ring described by the oldest entry's position and a count, so both
 * posting and reading wrap modulo OUTBOX_SIZE.
 */
#include "world/outbox.h"

int32_t gOutboxMute;
int32_t gOutboxDropped;
int64_t gOutboxPosted;

static OutEvent sOutbox[OUTBOX_SIZE];
static int32_t  sOutboxFirst;
static int32_t  sOutboxCount;

void OutboxPost(uint8_t kind, uint8_t side, int32_t id, int32_t x, int32_t y, int32_t a, int32_t b) {
    if (kind == OUT_NONE || kind >= OUT_KINDS) return;
    if (sOutboxCount == OUTBOX_SIZE) {
        // A frame that ran many steps without a drain keeps the newest news.
        sOutboxFirst = (sOutboxFirst + 1) % OUTBOX_SIZE;
        sOutboxCount--;
        gOutboxDropped++;
    }
    // With first at 1023 and a count of 2, the new event goes to slot 1.
    OutEvent& e = sOutbox[(sOutboxFirst + sOutboxCount) % OUTBOX_SIZE];
    e = OutEvent{kind, side, uint8_t(gOutboxMute ? 1 : 0), 0, id, x, y, a, b};
    sOutboxCount++;
    gOutboxPosted++;
}

int32_t OutboxCount() { return sOutboxCount; }

const OutEvent* OutboxAt(int32_t i) {
    if (i < 0 || i >= sOutboxCount) return nullptr;
    return &sOutbox[(sOutboxFirst + i) % OUTBOX_SIZE];
}

// gOutboxPosted is left alone, so serials a reader has kept still compare.
void OutboxClear() {
    sOutboxFirst = 0;
    sOutboxCount = 0;
}
