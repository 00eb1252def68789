// Eight computer sides of both races, all enemies, on the wide eight-start map: no crash, the
// records sound at every strategy step, no order dropped for a full queue, the resident size
// flat after the first samples, the same digest at every game second in a second process, and
// the world through a planet save and load at the end.
// The everyday run plays twenty game minutes; VM_AI_LONG=1 plays the full two hours.
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>
#include "ai/ai.h"
#include "engine/res.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "tests/support/ai_fixture.h"
#include "tests/support/session_runner.h"
#include "tests/support/twin_run.h"
#include "tests/support/test_data_dir.h"
#include "world/loop.h"
#include "world/digest.h"
#include "world/issue_unit.h"
#include "world/orders.h"
#include "world/save.h"
#include "world/session.h"

namespace {

int StartEight() {
    return SessionRunnerStartNetwork(SessionNetEightComputerEnemies());
}

long ResidentKiB() {
    FILE* f = fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0, resident = 0;
    int n = fscanf(f, "%ld %ld", &pages, &resident);
    fclose(f);
    return n == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

struct LongOut {
    std::vector<uint64_t> digests;        // one per game second
    std::vector<long> resident;           // KiB, every ten game minutes
    std::string fault;
    int64_t strategySteps = 0;
    int32_t dropped = 0;
    int64_t issuerChecks = 0;             // strategy steps checked for changes outside the AI
    int64_t creationSteps = 0;            // of them, steps that set down start units
};

// A strategy step of some side is due in the next update (as AiUpdate counts its clocks).
bool StrategyDue(double dt) {
    for (int s = 0; s < gAiPlayerCount && s < AI_SIDES; s++) {
        const AiPlayer& p = gAiPlayers[s];
        if (p.nActive && p.fTimeStrategy < float(p.fTimePlay + dt)) return true;
    }
    return false;
}

int StartUnitsAlive() {
    int n = 0;
    for (int s = 0; s < SIDES; s++)
        for (int u = 1; u < SIDE_SLOTS; u++) {
            int t = gUnits[s][u].type;
            if (t > 0 && t < MAX_UNIT_TYPES && gUnits[s][u].hitPoints > 0) {
                int c = gUnitTypes[t].typeClass;
                n += c == 19 || c == 20;
            }
        }
    return n;
}

void RunLong(int minutes, LongOut* out) {
    int32_t counts[AI_SIDES] = {};
    int32_t droppedAtStart = gOrderDropped;
    const int64_t steps = int64_t(minutes) * 600;
    for (int64_t i = 0; i < steps; i++) {
        // Around every update that holds a strategy step, the computer player changes nothing
        // of the simulation but its own tables and the order queue: it acts through the
        // issuers. The one creation it makes itself, the start unit, is let through.
        if (StrategyDue(0.1)) {
            uint64_t before = 0, after = 0;
            int startUnits = StartUnitsAlive();
            SessionRunnerStepAiApart(AiOutsideDigestButGameStream, &before, &after);
            out->issuerChecks++;
            if (StartUnitsAlive() > startUnits) out->creationSteps++;
            else if (before != after && out->fault.empty())
                out->fault = "step " + std::to_string(i) + ": the computer player changed the world past the issuers";
        } else {
            SessionRunnerSteps(1);
        }
        if (i % 10 == 9) out->digests.push_back(SessionRunnerDigest());
        if (i % 6000 == 5999) out->resident.push_back(ResidentKiB());
        bool strategy = false;
        for (int s = 0; s < AI_SIDES; s++)
            if (gAiStepCounts[s][0] != counts[s]) { strategy = true; counts[s] = gAiStepCounts[s][0]; }
        if (!strategy) continue;
        out->strategySteps++;
        const char* why = nullptr;
        if (out->fault.empty() && !AiTablesCheck(&why)) out->fault = "step " + std::to_string(i) + ": " + why;
    }
    out->dropped = gOrderDropped - droppedAtStart;
}

void EightSides(int minutes) {
    TestDataDirMake("ai-long-run");
    ASSERT_EQ(SessionRunnerInit(), 0);
    TwinRun twin;
    ASSERT_TRUE(TwinRunFork(&twin));
    ResBankCloseAll();
    ResBankOpen("vl_ex");
    ASSERT_EQ(ResBankOpen("vl"), 0);
    if (TwinRunIsChild(twin)) {
        LongOut o;
        if (StartEight() == 0) RunLong(minutes, &o);
        TwinRunSend(twin, o.digests);
    }

    ASSERT_EQ(StartEight(), 0) << gSessionError;
    ASSERT_EQ(gAiPlayerCount, 8);
    for (int s = 0; s < 8; s++) EXPECT_EQ(gAiPlayers[s].nActive, 1) << s;
    LongOut mine;
    RunLong(minutes, &mine);
    int units = 0, buildings = 0, active = 0;
    for (int s = 0; s < 8; s++) {
        active += (gPlayers[s].flags & PLAYER_ACTIVE) != 0;
        for (int k = 1; k < SIDE_SLOTS; k++) {
            units += gUnits[s][k].type != 0;
            buildings += gBuildings[s][k].type != 0;
        }
    }
    printf("%d game minutes: %lld strategy steps, %d sides active, %d units, %d buildings, %d orders dropped\n",
           minutes, (long long)mine.strategySteps, active, units, buildings, mine.dropped);
    for (size_t k = 0; k < mine.resident.size(); k++)
        printf("  resident at %zu0 min: %ld KiB\n", k + 1, mine.resident[k]);
    EXPECT_EQ(mine.fault, "");
    EXPECT_EQ(mine.dropped, 0) << "orders refused for a full local queue";
    printf("  %lld strategy updates checked outside the computer player, %lld of them set down start units\n",
           (long long)mine.issuerChecks, (long long)mine.creationSteps);
    EXPECT_GE(mine.issuerChecks, int64_t(minutes) * 6);
    EXPECT_LE(mine.creationSteps, 8) << "units made other than the start units";
    EXPECT_GE(mine.strategySteps, int64_t(minutes) * 6);
    // The size may settle over the first samples, then stays (a page or two of slack).
    for (size_t k = 3; k < mine.resident.size(); k++)
        EXPECT_LE(mine.resident[k], mine.resident[2] + 256) << "sample " << k;
    // The battle as it stands goes through the planet file and comes back (ruins and the
    // buildings set down since among it). A load seeds the computer player's random stream
    // anew, as its set-up does; everything else is as it was.
    WorldDigestParts atSave, loaded;
    ASSERT_EQ(SavePlanetState(gCurrentPlanet), 1) << gSaveError;
    WorldDigestCompute(&atSave);
    static AiPlayer records[AI_SIDES];
    memcpy(records, gAiPlayers, sizeof records);
    uint8_t tags[8];
    memcpy(tags, gGroupTagCounter, sizeof tags);
    ASSERT_EQ(LoadPlanetState(gCurrentPlanet), 1) << gSaveError;
    WorldDigestCompute(&loaded);
    for (int k = 0; k < DIGEST_PARTS; k++)
        if (k != DIGEST_AI) EXPECT_EQ(loaded.part[k], atSave.part[k]) << WorldDigestPartName(k);
    EXPECT_EQ(memcmp(records, gAiPlayers, sizeof records), 0);
    EXPECT_EQ(memcmp(tags, gGroupTagCounter, sizeof tags), 0);

    TwinDigests other = TwinRunCollect(&twin);
    ASSERT_TRUE(other.countRead);
    EXPECT_TRUE(other.exitedClean);
    ASSERT_EQ(other.digests.size(), mine.digests.size());
    for (size_t i = 0; i < other.digests.size(); i++)
        ASSERT_EQ(other.digests[i], mine.digests[i]) << "game second " << i + 1;
}

TEST(AiLongRun, EightSidesTwentyMinutes) { EightSides(20); }

TEST(AiLongRun, EightSidesTwoHours) {
    if (!getenv("VM_AI_LONG")) GTEST_SKIP() << "the two-hour run: set VM_AI_LONG=1";
    EightSides(120);
}

}  // namespace
