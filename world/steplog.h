// The step log: what each simulation step was handed by the frame driver above it (its length,
// the game time it runs to, the orders queued for it since the step before), so that a run of
// the program can be fed again into the headless session runner and reach the same digest.
// The loop hands every step up through an installed hook; the program above the simulation
// writes the records (app/steplog.cpp), the runner reads them back. Nothing here reads a clock
// or a file.
#pragma once
#include <cstddef>
#include <cstdint>

#include "world/digest.h"
#include "world/orders.h"

enum {
    STEPLOG_MAGIC    = 0x4C53564D,   // "VMSL"
    STEPLOG_VERSION  = 1,
    STEPLOG_NAME_MAX = 32,
    // Record kinds, one byte ahead of each record.
    STEPLOG_BEGIN    = 1,   // the world was replaced: a load or a new session; steps count from 0
    STEPLOG_STEP     = 2,   // one step: length, game time, the orders queued for it
    STEPLOG_MARK     = 3,   // the digest at a step boundary, after that many steps of the begin
    // How a begin came about.
    STEPLOG_FROM_LOAD  = 1,
    STEPLOG_FROM_RESET = 2,
    STEPLOG_FROM_OUTSIDE = 3,   // changed outside the steps (a tactical battle's transfer and outcome)
};

// Called at the start of every step, before the computer player's update, with the orders
// queued since the step before (by the view, the panel, the console, the drain) in queue order,
// and at its end with none (count -1), a step boundary. gStepTime and gGameTime hold the step's
// length and time. Unset: nothing is handed up.
extern void (*gStepLogHook)(const OrderRecord* orders, int count);
// Bumped whenever the world is replaced; with how and, for a load, the save's name.
extern int32_t gStepLogGeneration;
extern int32_t gStepLogFrom;
extern char    gStepLogName[STEPLOG_NAME_MAX];

// The loop's calls at the start and the end of every step.
void StepLogStepStart();
void StepLogStepEnd();
// The world was replaced (a reset, a load): the queue as it stands belongs to the new world.
void StepLogRestart(int from, const char* name);
// The orders of the queue that were there when the last step ended (kept ones, and those the
// step itself queued); the rest came in since.
int  StepLogQueueLeft();
// The digest at the last step boundary: the orders queued since the last step are left out.
void StepLogDigest(WorldDigestParts* out);

// ---- Records (little-endian) ----
// File: u32 magic, u32 version, then records:
//   BEGIN  u8 kind, u8 from, char name[32] (zero-filled)
//   STEP   u8 kind, f64 length, f64 game time, u16 count, count x 68-byte order records
//   MARK   u8 kind, u32 steps, u8 parts (DIGEST_PARTS), u64 digest, u64 part[parts]
struct StepLogEntry {
    int      kind;
    int      from;
    char     name[STEPLOG_NAME_MAX];
    double   length, gameTime;
    int      count;
    OrderRecord orders[ORDER_QUEUE_MAX];
    uint32_t steps;
    WorldDigestParts digest;
};

// Appends a record's bytes to out (at most cap); the bytes written, 0 when they do not fit.
size_t StepLogPutHeader(uint8_t* out, size_t cap);
size_t StepLogPutBegin(uint8_t* out, size_t cap, int from, const char* name);
size_t StepLogPutStep(uint8_t* out, size_t cap, double length, double gameTime, const OrderRecord* orders, int count);
size_t StepLogPutMark(uint8_t* out, size_t cap, uint32_t steps, const WorldDigestParts& digest);

// Reading a whole log held in memory: the header, then one record per call.
struct StepLogCursor {
    const uint8_t* data;
    size_t size, pos;
    char   error[160];
};
// 0 when the header is good, else -1 with cur->error.
int StepLogOpen(StepLogCursor* cur, const uint8_t* data, size_t size);
// 1 a record read into *out, 0 the log's end, -1 damaged (cur->error says what and where).
int StepLogNext(StepLogCursor* cur, StepLogEntry* out);
