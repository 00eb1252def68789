// The program's step log (see steplog.h). The records are kept in memory and the whole log is
// written through a temporary file at each mark and at the end, so a reader never meets a
// half-written record of a run that is still going.
#include "app/steplog.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/gamestate.h"
#include "platform/plat.h"
#include "world/loop.h"
#include "world/steplog.h"

namespace {

// A long play at a step a frame writes some megabytes an hour; past the bound the log stops
// with its marks so far, and says so on stderr.
enum { LOG_MAX = 256 << 20 };
uint32_t sEvery = 256;   // steps between marks (VELMORA_STEPLOG_EVERY, for finding where two runs part)

char     sPath[512];
uint8_t* sBuf;
size_t   sLen, sCap;
int      sFull;
int32_t  sGeneration;       // the steps before the first reset or load belong to no begin
uint32_t sSteps;

int Reserve(size_t n) {
    if (sFull) return 0;
    if (n <= sCap - sLen) return 1;
    size_t cap = sCap ? sCap : 1 << 16;
    while (cap - sLen < n && cap < LOG_MAX) cap *= 2;
    if (cap > LOG_MAX) cap = LOG_MAX;
    uint8_t* b = cap - sLen >= n ? static_cast<uint8_t*>(realloc(sBuf, cap)) : nullptr;
    if (!b) {
        sFull = 1;
        fprintf(stderr, "velmora: the step log %s is full; later steps are not logged\n", sPath);
        return 0;
    }
    sBuf = b;
    sCap = cap;
    return 1;
}

void Mark() {
    WorldDigestParts d;
    StepLogDigest(&d);
    if (Reserve(16 + 8 * DIGEST_PARTS)) sLen += StepLogPutMark(sBuf + sLen, sCap - sLen, sSteps, d);
    PlatTrace("steplog_steps", int(sSteps));
    PlatTrace("steplog_digest_lo", int(uint32_t(d.all)));
    PlatTrace("steplog_digest_hi", int(uint32_t(d.all >> 32)));
}

void Write() {
    char tmp[sizeof sPath + 8];
    snprintf(tmp, sizeof tmp, "%s.tmp", sPath);
    FILE* f = fopen(tmp, "wb");
    bool ok = f && fwrite(sBuf, 1, sLen, f) == sLen;
    if (f && fclose(f) != 0) ok = false;
    if (!ok || rename(tmp, sPath) != 0) {
        fprintf(stderr, "velmora: the step log %s cannot be written\n", sPath);
        remove(tmp);
    }
}

// The world was replaced: a begin, and the world as the steps will find it when no step of it
// ran yet (the load is a menu frame's, which runs none).
void Begin(bool mark) {
    sGeneration = gStepLogGeneration;
    sSteps = 0;
    if (Reserve(2 + STEPLOG_NAME_MAX)) sLen += StepLogPutBegin(sBuf + sLen, sCap - sLen, gStepLogFrom, gStepLogName);
    if (mark) Mark();
}

void OnStep(const OrderRecord* orders, int count) {
    if (count < 0) {   // the step's end
        if (++sSteps % sEvery == 0) Mark();
        return;
    }
    if (gStepLogGeneration != sGeneration) Begin(false);
    size_t n = 19 + size_t(count) * ORDER_RECORD_SIZE;
    if (Reserve(n)) sLen += StepLogPutStep(sBuf + sLen, sCap - sLen, gStepTime, gGameTime, orders, count);
}

}  // namespace

void AppStepLogStart() {
    const char* p = getenv("VELMORA_STEPLOG");
    if (!p || !*p) return;
    snprintf(sPath, sizeof sPath, "%s", p);
    if (const char* e = getenv("VELMORA_STEPLOG_EVERY")) {
        long v = strtol(e, nullptr, 10);
        if (v >= 1 && v <= 1000000) sEvery = uint32_t(v);
    }
    if (!Reserve(8)) return;
    sLen += StepLogPutHeader(sBuf + sLen, sCap - sLen);
    gStepLogHook = OnStep;
}

void AppStepLogFrame(int stateBefore) {
    if (!gStepLogHook) return;
    if (gStepLogGeneration != sGeneration) Begin(true);
    if (stateBefore == GS_GAME && gGameState != GS_GAME) {
        Mark();
        Write();
    }
}

void AppStepLogMark() {
    if (!gStepLogHook) return;
    if (gStepLogGeneration != sGeneration) Begin(false);
    Mark();
}

void AppStepLogEnd() {
    if (!gStepLogHook) return;
    if (gGameState == GS_GAME) Mark();
    Write();
    gStepLogHook = nullptr;
}
