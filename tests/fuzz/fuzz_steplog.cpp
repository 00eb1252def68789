// The step log reader on any bytes: the header, then every record to the end or the first
// damage. Each call moves on or stops, a record stays inside its table, and a refusal says why.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "world/steplog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static StepLogEntry e;
    StepLogCursor cur;
    if (StepLogOpen(&cur, data, size) != 0) {
        if (!cur.error[0] || !memchr(cur.error, 0, sizeof cur.error)) __builtin_trap();
        return 0;
    }
    for (;;) {
        size_t was = cur.pos;
        int rc = StepLogNext(&cur, &e);
        if (rc == 0) break;
        if (rc < 0) {
            if (!cur.error[0] || !memchr(cur.error, 0, sizeof cur.error)) __builtin_trap();
            break;
        }
        if (cur.pos <= was || cur.pos > size) __builtin_trap();
        if (e.kind == STEPLOG_STEP && (e.count < 0 || e.count > ORDER_QUEUE_MAX)) __builtin_trap();
        if (e.kind == STEPLOG_BEGIN && !memchr(e.name, 0, sizeof e.name)) __builtin_trap();
    }
    return 0;
}
