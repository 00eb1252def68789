// The session runner's replay of a program run from its step log (see session_runner.h).
#include "tests/support/session_runner.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ai/ai.h"
#include "engine/sprites.h"
#include "world/loop.h"
#include "world/save.h"
#include "world/session.h"
#include "world/steplog.h"

namespace {

enum { REPLAY_LOG_MAX = 256 << 20 };

int ReadWhole(const char* path, std::vector<uint8_t>* out, char* why, size_t cap) {
    FILE* f = fopen(path, "rb");
    if (!f) {
        snprintf(why, cap, "the step log %s cannot be opened", path);
        return -1;
    }
    uint8_t chunk[1 << 16];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, f)) > 0) {
        if (out->size() + n > REPLAY_LOG_MAX) {
            fclose(f);
            snprintf(why, cap, "the step log %s is longer than %d bytes", path, REPLAY_LOG_MAX);
            return -1;
        }
        out->insert(out->end(), chunk, chunk + n);
    }
    fclose(f);
    return 0;
}

void PartsApart(const WorldDigestParts& want, const WorldDigestParts& got, char* out, size_t cap) {
    size_t n = 0;
    out[0] = 0;
    // snprintf returns the length it wanted, so a cut-off name can push n past cap; the n < cap
    // test then ends the loop before cap - n wraps round.
    for (int i = 0; i < DIGEST_PARTS && n < cap; i++)
        if (want.part[i] != got.part[i]) n += snprintf(out + n, cap - n, " %s", WorldDigestPartName(i));
}

}  // namespace

// Works in two passes over the log: the first reads every entry and finds where to begin, the
// second feeds the steps to the loaded save. Marks run nothing; they compare the world with the
// log at that point.
int SessionRunnerReplay(const char* saveName, const char* logPath, SessionReplayResult* out) {
    *out = SessionReplayResult{};
    std::vector<uint8_t> bytes;
    if (ReadWhole(logPath, &bytes, out->error, sizeof out->error) != 0) return -1;
    // The whole log is read first: a damaged one is refused before anything runs.
    static StepLogEntry e;
    StepLogCursor cur;
    if (StepLogOpen(&cur, bytes.data(), bytes.size()) != 0) {
        snprintf(out->error, sizeof out->error, "%s", cur.error);
        return -1;
    }
    size_t begin = 0;
    bool found = false;
    for (;;) {
        // Taken before the entry is read, so `begin` points at the begin entry itself; each later
        // match replaces it, which leaves the last.
        size_t at = cur.pos;
        int r = StepLogNext(&cur, &e);
        if (r < 0) {
            snprintf(out->error, sizeof out->error, "%s", cur.error);
            return -1;
        }
        if (r == 0) break;
        if (e.kind == STEPLOG_BEGIN && e.from == STEPLOG_FROM_LOAD && strcmp(e.name, saveName) == 0) {
            begin = at;
            found = true;
        }
    }
    if (!found) {
        snprintf(out->error, sizeof out->error, "the step log names no load of the save %s", saveName);
        return -1;
    }
    // The main menu's load: the save's world, live again.
    if (SessionRunnerInit() != 0) {
        snprintf(out->error, sizeof out->error, "no demo data for the session runner");
        return -1;
    }
    // Shots leave from the muzzle points of the sprites: the simulation reads the banks as the
    // program does.
    LoadCommonBanks();
    if (!LoadGame(saveName)) {
        snprintf(out->error, sizeof out->error, "the save %.40s is refused: %.180s", saveName, gSaveError);
        return -1;
    }
    SessionSetLive(1);
    gAiEnabled = 1;   // as the program's start-up leaves it
    // The first pass read these same bytes to the end without an error, so from here only the end
    // of the log and the next begin are tested for.
    cur.pos = begin;
    StepLogNext(&cur, &e);   // the begin itself
    for (;;) {
        int r = StepLogNext(&cur, &e);
        if (r == 0 || e.kind == STEPLOG_BEGIN) break;
        if (e.kind == STEPLOG_MARK) {
            // A mark carries the number of steps before it. A count that disagrees with the steps
            // fed means the log is damaged, hence -1 rather than 1.
            if (e.steps != uint64_t(out->steps)) {
                snprintf(out->error, sizeof out->error, "a digest of step %u where the log has %lld steps", e.steps,
                         (long long)out->steps);
                return -1;
            }
            out->logged = e.digest.all;
            WorldDigestParts now;
            WorldDigestCompute(&now);
            // With marks at steps 100 and 200, a difference first met at 200 puts the divergence
            // after step 100.
            if (now.all != e.digest.all) {
                char parts[160];
                PartsApart(e.digest, now, parts, sizeof parts);
                snprintf(out->error, sizeof out->error, "the digest after %lld steps (game time %.3f) differs in:%s",
                         (long long)out->steps, gGameTime, parts);
                out->digest = now.all;
                return 1;
            }
            out->marks++;
            continue;
        }
        // The queue may still hold orders, so the new records go behind them: with 3 waiting, 2
        // more land at indexes 3 and 4. Room is checked first because the copy writes straight
        // into the queue.
        if (gOrderCount + e.count > ORDER_QUEUE_MAX) {
            snprintf(out->error, sizeof out->error, "step %lld: the queue overflows", (long long)out->steps);
            return 1;
        }
        // The records as the program queued them, their times included.
        memcpy(gOrderQueue + gOrderCount, e.orders, sizeof(OrderRecord) * size_t(e.count));
        gOrderCount += e.count;
        gStepTime = e.length;
        // Taken from the log, not summed from the step lengths, so rounding cannot pull the clock
        // away from the recorded run.
        gGameTime = e.gameTime;
        gTimeAccum = gGameTime;
        GameTick();
        out->steps++;
    }
    out->digest = WorldDigest();
    return 0;
}
