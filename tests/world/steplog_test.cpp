// The step log: a run with steps of uneven lengths, orders queued between them and orders the
// simulation queues itself, logged as the program logs it, replays from its save to the same
// digest; a change made to the world outside the orders is found; a damaged log is refused
// with its reason, whatever byte it ends at.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ai/ai.h"
#include "defs/defs.h"
#include "engine/sprites.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/save.h"
#include "world/session.h"
#include "world/steplog.h"

namespace {

std::vector<uint8_t> sLog;
int32_t sGeneration;

template <typename F> void Append(F put, size_t room) {
    size_t at = sLog.size();
    sLog.resize(at + room);
    size_t n = put(sLog.data() + at, room);
    ASSERT_GT(n, 0u);
    sLog.resize(at + n);
}

void Header() {
    sLog.clear();
    Append([](uint8_t* p, size_t c) { return StepLogPutHeader(p, c); }, 8);
}

void Mark(uint32_t steps, WorldDigestParts* out = nullptr) {
    WorldDigestParts d;
    StepLogDigest(&d);
    if (out) *out = d;
    Append([&](uint8_t* p, size_t c) { return StepLogPutMark(p, c, steps, d); }, 256);
}

// The program's writer in short: a begin when the world was replaced, then each step.
void Begin() {
    sGeneration = gStepLogGeneration;
    Append([](uint8_t* p, size_t c) { return StepLogPutBegin(p, c, gStepLogFrom, gStepLogName); }, 64);
}

void Hook(const OrderRecord* orders, int count) {
    if (count < 0) return;
    if (gStepLogGeneration != sGeneration) Begin();
    Append([&](uint8_t* p, size_t c) { return StepLogPutStep(p, c, gStepTime, gGameTime, orders, count); },
           32 + size_t(count) * ORDER_RECORD_SIZE);
}

std::string WriteLog(const std::string& dir) {
    std::string path = dir + "/steps.log";
    FILE* f = fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (f) {
        fwrite(sLog.data(), 1, sLog.size(), f);
        fclose(f);
    }
    return path;
}

int GroundUnit(int side) {
    for (int s = 1; s < SIDE_SLOTS; s++) {
        const Unit& u = gUnits[side][s];
        if (u.type && gUnitTypes[u.type].moveCodeA == 15) return s;
    }
    return 0;
}

// A campaign with the computer sides playing, saved and loaded again as the program's load
// does; then 150 steps of uneven lengths as the frame driver makes them, a move order queued
// by the issuer every ten, and `outside` run between the steps. The log ends with the digest
// at the last step, after one more order queued that no step ran.
struct Played { std::string dir, log; WorldDigestParts last; };
Played PlayLogged(const char* name, void (*outside)(int step)) {
    Played out;
    out.dir = TestDataDirMake(name);
    EXPECT_EQ(SessionRunnerInit(), 0);
    LoadCommonBanks();
    SessionRunConfig cfg;
    cfg.sides = 3;
    cfg.computerPlayers = true;
    EXPECT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    std::vector<SessionRunOrder> spawn;
    for (int i = 0; i < 3; i++) {
        SessionRunOrder o = SessionUnitOrder(0, 0, 0, 235, 0);
        o.params[1] = DefsFindUnit("U_H_TANK");
        o.params[4] = (gPlayers[0].startX[cfg.planet] + 2 + i) & gCellMaskX;
        o.params[5] = (gPlayers[0].startY[cfg.planet] + 2) & gCellMaskY;
        spawn.push_back(o);
    }
    SessionRunnerSteps(2, spawn.data(), int(spawn.size()));
    EXPECT_EQ(SaveGame("replay"), 1) << gSaveError;
    EXPECT_EQ(LoadGame("replay"), 1) << gSaveError;
    SessionSetLive(1);
    gAiEnabled = 1;
    Header();
    Begin();   // the load's
    Mark(0);
    gStepLogHook = Hook;
    int tank = GroundUnit(0);
    EXPECT_GT(tank, 0);
    for (int i = 0; i < 150; i++) {
        if (i % 10 == 3) UnitCmdMove(0, tank, (gUnits[0][tank].cellX + 3 + i % 4) & gCellMaskX, gUnits[0][tank].cellY, 0);
        if (outside) outside(i);
        gStepTime = 0.013 + (i % 7) * 0.011;
        gGameTime += gStepTime;
        gTimeAccum = gGameTime;
        GameTick();
    }
    UnitCmdMove(0, tank, gUnits[0][tank].cellX, (gUnits[0][tank].cellY + 5) & gCellMaskY, 0);
    Mark(150, &out.last);
    gStepLogHook = nullptr;
    out.log = WriteLog(out.dir);
    return out;
}

TEST(StepLog, ARunReplaysFromItsSaveToTheSameDigest) {
    Played p = PlayLogged("steplog-replay", nullptr);
    ASSERT_FALSE(HasFailure());
    SessionReplayResult rr;
    ASSERT_EQ(SessionRunnerReplay("replay", p.log.c_str(), &rr), 0) << rr.error;
    EXPECT_EQ(rr.steps, 150);
    EXPECT_EQ(rr.marks, 2);
    EXPECT_EQ(rr.logged, p.last.all);
    EXPECT_EQ(rr.digest, p.last.all);
    // The order queued after the last step was no step's: left out of the digest at the end.
    EXPECT_EQ(gOrderCount, StepLogQueueLeft());

    // Another save's name finds no begin.
    EXPECT_EQ(SessionRunnerReplay("other", p.log.c_str(), &rr), -1);
    EXPECT_NE(strstr(rr.error, "no load of the save other"), nullptr) << rr.error;
}

// Input that changed a unit itself, not through an order: the replay finds where.
TEST(StepLog, AChangeOutsideTheOrdersIsFoundAtItsDigest) {
    Played p = PlayLogged("steplog-outside", [](int step) {
        if (step == 40) gUnits[0][GroundUnit(0)].hitPoints -= 5;
    });
    ASSERT_FALSE(HasFailure());
    SessionReplayResult rr;
    EXPECT_EQ(SessionRunnerReplay("replay", p.log.c_str(), &rr), 1);
    EXPECT_NE(strstr(rr.error, "after 150 steps"), nullptr) << rr.error;
    EXPECT_NE(strstr(rr.error, "units"), nullptr) << rr.error;
    EXPECT_EQ(rr.marks, 1) << "the world as the steps found it agreed";
}

// A log of each record kind, and the same with one field spoiled at a time.
std::vector<uint8_t> SmallLog() {
    Header();
    Append([](uint8_t* p, size_t c) { return StepLogPutBegin(p, c, STEPLOG_FROM_LOAD, "small"); }, 64);
    OrderRecord o{};
    o.time = 1.5;
    o.target = 3;
    o.owner = 0x80;
    o.codeA = 15;
    o.codeB = 10;
    for (int32_t& v : o.params) v = -1;
    Append([&](uint8_t* p, size_t c) { return StepLogPutStep(p, c, 0.02, 1.52, &o, 1); }, 128);
    WorldDigestParts d{};
    d.all = 0x1122334455667788ull;
    for (int i = 0; i < DIGEST_PARTS; i++) d.part[i] = uint64_t(i) * 0x0101010101010101ull;
    Append([&](uint8_t* p, size_t c) { return StepLogPutMark(p, c, 1, d); }, 256);
    return sLog;
}

int ReadAll(const std::vector<uint8_t>& b, std::string* why, int* records = nullptr) {
    StepLogCursor cur;
    static StepLogEntry e;
    if (StepLogOpen(&cur, b.data(), b.size()) != 0) {
        *why = cur.error;
        return -1;
    }
    int n = 0, r;
    while ((r = StepLogNext(&cur, &e)) > 0) n++;
    if (records) *records = n;
    *why = cur.error;
    return r;
}

TEST(StepLog, ADamagedLogIsRefusedWithItsReason) {
    const std::vector<uint8_t> good = SmallLog();
    std::string why;
    int records = 0;
    ASSERT_EQ(ReadAll(good, &why, &records), 0) << why;
    EXPECT_EQ(records, 3);
    StepLogCursor cur;
    static StepLogEntry e;
    ASSERT_EQ(StepLogOpen(&cur, good.data(), good.size()), 0);
    ASSERT_EQ(StepLogNext(&cur, &e), 1);
    EXPECT_STREQ(e.name, "small");
    ASSERT_EQ(StepLogNext(&cur, &e), 1);
    EXPECT_EQ(e.length, 0.02);
    EXPECT_EQ(e.gameTime, 1.52);
    ASSERT_EQ(e.count, 1);
    EXPECT_EQ(e.orders[0].time, 1.5);
    EXPECT_EQ(e.orders[0].codeA, 15);
    ASSERT_EQ(StepLogNext(&cur, &e), 1);
    EXPECT_EQ(e.digest.all, 0x1122334455667788ull);
    EXPECT_EQ(e.digest.part[DIGEST_PARTS - 1], uint64_t(DIGEST_PARTS - 1) * 0x0101010101010101ull);

    // Offsets: header 8; begin 8 (kind, from, name 32); step 42 (kind, length 43, time 51,
    // count 59, orders 61); mark 129 (kind, steps 130, parts 134).
    const size_t begin = 8, step = 42, mark = 129;
    struct Case { const char* what; void (*spoil)(std::vector<uint8_t>*); const char* reason; };
    const Case cases[] = {
        {"magic", [](std::vector<uint8_t>* b) { (*b)[0] ^= 1; }, "not a step log"},
        {"version", [](std::vector<uint8_t>* b) { (*b)[4] = 2; }, "version"},
        {"kind", [](std::vector<uint8_t>* b) { (*b)[step] = 9; }, "no known kind"},
        {"begin from", [](std::vector<uint8_t>* b) { (*b)[begin + 1] = 7; }, "begin of no known kind"},
        {"name end", [](std::vector<uint8_t>* b) { memset(b->data() + begin + 2, 'a', 32); }, "without its end"},
        {"nan length", [](std::vector<uint8_t>* b) { double v = std::nan(""); memcpy(b->data() + step + 1, &v, 8); }, "out of range"},
        {"negative", [](std::vector<uint8_t>* b) { double v = -0.5; memcpy(b->data() + step + 1, &v, 8); }, "out of range"},
        {"long step", [](std::vector<uint8_t>* b) { double v = 11.0; memcpy(b->data() + step + 1, &v, 8); }, "out of range"},
        {"inf time", [](std::vector<uint8_t>* b) { double v = INFINITY; memcpy(b->data() + step + 9, &v, 8); }, "out of range"},
        {"count", [](std::vector<uint8_t>* b) { (*b)[step + 17] = 0x2D; (*b)[step + 18] = 0x01; }, "too many orders"},
        {"orders past the end", [](std::vector<uint8_t>* b) { (*b)[step + 17] = 3; }, "too many orders"},
        {"parts", [](std::vector<uint8_t>* b) { (*b)[mark + 5] = DIGEST_PARTS - 1; }, "another number of parts"},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> b = good;
        c.spoil(&b);
        EXPECT_EQ(ReadAll(b, &why), -1) << c.what;
        EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
        EXPECT_NE(why.find("damaged at byte"), std::string::npos) << c.what << ": " << why;
    }
    // Cut at any byte: a clean end only at a record's end, else refused.
    for (size_t n = 0; n < good.size(); n++) {
        std::vector<uint8_t> b(good.begin(), good.begin() + long(n));
        int r = ReadAll(b, &why);
        bool boundary = n == 8 || n == step || n == mark;
        EXPECT_EQ(r, boundary ? 0 : -1) << "cut at " << n << ": " << why;
    }

    // The runner says why and runs nothing.
    std::string dir = TestDataDirMake("steplog-damaged");
    std::vector<uint8_t> b = good;
    b.resize(b.size() - 3);
    sLog = b;
    std::string path = WriteLog(dir);
    SessionReplayResult rr;
    EXPECT_EQ(SessionRunnerReplay("small", path.c_str(), &rr), -1);
    EXPECT_NE(strstr(rr.error, "digest record cut short"), nullptr) << rr.error;
    EXPECT_EQ(rr.steps, 0);
    EXPECT_EQ(SessionRunnerReplay("small", (dir + "/none.log").c_str(), &rr), -1);
    EXPECT_NE(strstr(rr.error, "cannot be opened"), nullptr) << rr.error;
}

}  // namespace
