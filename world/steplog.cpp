// The step log's hand-up from the loop and its records (see steplog.h).
#include "world/steplog.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "engine/reader.h"
#include "world/loop.h"

// Tracks which orders entered the queue between two simulation steps, hands them to an optional
// hook, and converts log records to and from bytes. The loop brackets each step with
// StepLogStepStart and StepLogStepEnd; the end stores the queue length, and the next start passes
// on what lies beyond it. The StepLogPut functions each build one record in a caller's buffer.
// Reading goes through a cursor: StepLogOpen checks the header first, then StepLogNext takes one
// record per call until the end or the first damage.
void (*gStepLogHook)(const OrderRecord* orders, int count);
int32_t gStepLogGeneration;
int32_t gStepLogFrom;
char    gStepLogName[STEPLOG_NAME_MAX];

// The queue's length when the last step ended: what lies past it came in between the steps.
static int32_t sQueueLeft;

// Clamped because the queue may have shrunk since the length was stored: with 5 stored and 3
// orders now queued the result is 3, so no order counts as new.
int StepLogQueueLeft() {
    if (sQueueLeft < 0) return 0;
    return sQueueLeft < gOrderCount ? sQueueLeft : gOrderCount;
}

void StepLogStepStart() {
    if (!gStepLogHook) return;
    int left = StepLogQueueLeft();
    // The hook gets a pointer into the live queue, not a copy.
    gStepLogHook(gOrderQueue + left, gOrderCount - left);
}

void StepLogStepEnd() {
    // Stored even with no hook set, since StepLogDigest and a hook installed later depend on it.
    sQueueLeft = gOrderCount;
    if (gStepLogHook) gStepLogHook(nullptr, -1);
}

void StepLogRestart(int from, const char* name) {
    sQueueLeft = gOrderCount;
    gStepLogGeneration++;
    gStepLogFrom = from;
    memset(gStepLogName, 0, sizeof gStepLogName);
    if (name) snprintf(gStepLogName, sizeof gStepLogName, "%s", name);
}

// Shortens the global queue count while the digest is computed, then restores it; without the
// restore the newly queued orders would be lost.
void StepLogDigest(WorldDigestParts* out) {
    int32_t count = gOrderCount;
    gOrderCount = StepLogQueueLeft();
    WorldDigestCompute(out);
    gOrderCount = count;
}

// ---- Records ----

namespace {

// Bounded little-endian writer. The first write that does not fit clears ok and blocks all later
// ones, so callers test only Done(), though earlier bytes may already be in the buffer.
struct Out {
    uint8_t* p;
    size_t cap, n;
    bool ok;
    void Bytes(const void* d, size_t k) {
        // n never exceeds cap, so the subtraction cannot wrap, whereas n + k could.
        if (!ok || k > cap - n) { ok = false; return; }
        memcpy(p + n, d, k);
        n += k;
    }
    void U8(uint8_t v) { Bytes(&v, 1); }
    void U16(uint16_t v) { uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)}; Bytes(b, 2); }
    void U32(uint32_t v) { uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)}; Bytes(b, 4); }
    void U64(uint64_t v) { U32(uint32_t(v)); U32(uint32_t(v >> 32)); }
    void F64(double d) { uint64_t v; memcpy(&v, &d, 8); U64(v); }
    size_t Done() const { return ok ? n : 0; }
};

// Two statements fix the read order, low half first as Out::U64 writes it; within one expression
// the order would be unspecified.
uint64_t RdU64(ByteReader* r) {
    uint64_t lo = RdU32(r);
    return lo | uint64_t(RdU32(r)) << 32;
}

int Damaged(StepLogCursor* cur, size_t at, const char* what) {
    snprintf(cur->error, sizeof cur->error, "step log damaged at byte %zu: %s", at, what);
    return -1;
}

}  // namespace

size_t StepLogPutHeader(uint8_t* out, size_t cap) {
    Out o{out, cap, 0, true};
    o.U32(STEPLOG_MAGIC);
    o.U32(STEPLOG_VERSION);
    return o.Done();
}

size_t StepLogPutBegin(uint8_t* out, size_t cap, int from, const char* name) {
    Out o{out, cap, 0, true};
    // Zero-filled so the record has no stray bytes; longer names are cut to 31 characters plus the
    // terminator.
    char n[STEPLOG_NAME_MAX] = {};
    if (name) snprintf(n, sizeof n, "%s", name);
    o.U8(STEPLOG_BEGIN);
    o.U8(uint8_t(from));
    o.Bytes(n, sizeof n);
    return o.Done();
}

size_t StepLogPutStep(uint8_t* out, size_t cap, double length, double gameTime, const OrderRecord* orders, int count) {
    Out o{out, cap, 0, true};
    // Also turns away the count of -1 that the hook receives at a step's end.
    if (count < 0 || count > ORDER_QUEUE_MAX) return 0;
    o.U8(STEPLOG_STEP);
    o.F64(length);
    o.F64(gameTime);
    o.U16(uint16_t(count));
    for (int i = 0; i < count; i++) {
        uint8_t rec[ORDER_RECORD_SIZE];
        OrderEncode(&orders[i], rec);
        o.Bytes(rec, sizeof rec);
    }
    return o.Done();
}

size_t StepLogPutMark(uint8_t* out, size_t cap, uint32_t steps, const WorldDigestParts& digest) {
    Out o{out, cap, 0, true};
    o.U8(STEPLOG_MARK);
    o.U32(steps);
    o.U8(DIGEST_PARTS);
    o.U64(digest.all);
    for (int i = 0; i < DIGEST_PARTS; i++) o.U64(digest.part[i]);
    return o.Done();
}

int StepLogOpen(StepLogCursor* cur, const uint8_t* data, size_t size) {
    cur->data = data;
    cur->size = size;
    cur->pos = 0;
    cur->error[0] = 0;
    ByteReader r = RdOpen(data, size);
    uint32_t magic = RdU32(&r), version = RdU32(&r);
    if (!RdOk(&r) || magic != STEPLOG_MAGIC) return Damaged(cur, 0, "not a step log");
    if (version != STEPLOG_VERSION) return Damaged(cur, 4, "a version this program does not read");
    cur->pos = r.pos;
    return 0;
}

int StepLogNext(StepLogCursor* cur, StepLogEntry* out) {
    // An error is final: after damage the next record's start is unknown, so each further call
    // returns -1.
    if (cur->error[0]) return -1;
    if (cur->pos >= cur->size) return 0;
    size_t at = cur->pos;
    ByteReader r = RdOpen(cur->data + at, cur->size - at);
    out->kind = RdU8(&r);
    switch (out->kind) {
    case STEPLOG_BEGIN:
        out->from = RdU8(&r);
        RdBytes(&r, out->name, sizeof out->name);
        if (!RdOk(&r)) return Damaged(cur, at, "a begin record cut short");
        if (out->from < STEPLOG_FROM_LOAD || out->from > STEPLOG_FROM_OUTSIDE) return Damaged(cur, at, "a begin of no known kind");
        if (!memchr(out->name, 0, sizeof out->name)) return Damaged(cur, at, "a save name without its end");
        break;
    case STEPLOG_STEP: {
        // Any bit pattern can arrive here, and a NaN would pass both range comparisons, hence the
        // separate finite tests below.
        out->length = RdF64(&r);
        out->gameTime = RdF64(&r);
        uint32_t count = RdCount(&r, RdU16(&r), ORDER_QUEUE_MAX, ORDER_RECORD_SIZE);
        if (!RdOk(&r)) return Damaged(cur, at, "a step record cut short or with too many orders");
        // A step is never negative nor longer than the frame driver allows (10 s).
        if (!std::isfinite(out->length) || out->length < 0 || out->length > 10.0 || !std::isfinite(out->gameTime) ||
            out->gameTime < 0)
            return Damaged(cur, at, "a step length or time out of range");
        out->count = int(count);
        for (uint32_t i = 0; i < count; i++) {
            const uint8_t* rec = RdPtr(&r, ORDER_RECORD_SIZE);
            if (!rec || OrderDecode(rec, ORDER_RECORD_SIZE, &out->orders[i]) != 0) return Damaged(cur, at, "an order cut short");
        }
        break;
    }
    case STEPLOG_MARK: {
        out->steps = RdU32(&r);
        int parts = RdU8(&r);
        // RdOk comes first so that a record ending before this byte is reported as cut short, not
        // as a wrong part count.
        if (RdOk(&r) && parts != DIGEST_PARTS) return Damaged(cur, at, "a digest of another number of parts");
        out->digest.all = RdU64(&r);
        for (int i = 0; i < DIGEST_PARTS; i++) out->digest.part[i] = RdU64(&r);
        if (!RdOk(&r)) return Damaged(cur, at, "a digest record cut short");
        break;
    }
    default:
        return Damaged(cur, at, "a record of no known kind");
    }
    // r.pos counts from the record's start, so at is added. The cursor moves only once the whole
    // record has passed its checks.
    cur->pos = at + r.pos;
    return 1;
}
