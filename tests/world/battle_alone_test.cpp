// A battle with orders run on the simulation alone (this test program links vm_sim and nothing
// of the presentation or the platform's display) reaches the state digest that the real
// program reaches when it runs the same battle headless, with its view, drain and drawing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "defs/defs.h"
#include "objects/tables.h"
#include "tests/support/prog_run.h"
#include "tests/support/session_runner.h"
#include "world/digest.h"
#include "world/map.h"
#include "world/session.h"

namespace {

int GroundType() {
    for (int t = 1; t < MAX_UNIT_TYPES; t++) {
        const UnitType& u = gUnitTypes[t];
        if (u.typeClass < 1 || u.maxHitPoints <= 0.0 || u.stepSpeed[0] <= 0.0) continue;
        if (u.typeClass <= 14 && u.moveCodeA == 15 && u.moveCodeB == 10) return t;
    }
    return 0;
}

std::string OrderLine(const SessionRunOrder& o) {
    std::string s = "order " + std::to_string(o.step) + " " + std::to_string(o.target) + " " +
                    std::to_string(o.owner) + " " + std::to_string(o.codeA) + " " +
                    std::to_string(o.codeB);
    for (int p : o.params) s += " " + std::to_string(p);
    return s + "\n";
}

uint32_t TraceWord(const ProgResult& r, const char* key) {
    std::vector<long> v = r.Values(key);
    return v.empty() ? 0 : uint32_t(v.back());
}

TEST(BattleAlone, SameDigestAsTheProgramOnTheSameOrders) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 3;
    cfg.setupSeed = 7;
    cfg.sessionSeed = 42;
    cfg.stepLength = 0.5;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    int ground = GroundType();
    ASSERT_GT(ground, 0) << "the demo data has no ground unit type";
    int planet = cfg.planet;
    int start = gPlayers[0].startUnit[planet];
    ASSERT_GT(start, 0);
    int sx = gPlayers[0].startX[planet], sy = gPlayers[0].startY[planet];

    // Step 0: three ground units for side 0 and two for side 1 near the start (console
    // orders, allowed in a campaign).
    std::vector<SessionRunOrder> orders;
    for (int i = 0; i < 5; i++) {
        SessionRunOrder o = SessionUnitOrder(0, 0, uint16_t(i < 3 ? 0 : 1), 235, 0);
        o.params[1] = ground;
        o.params[4] = (sx + 3 + 2 * i) & gCellMaskX;
        o.params[5] = (sy + (i < 3 ? 2 : 8)) & gCellMaskY;
        orders.push_back(o);
    }
    SessionRunnerSteps(1, orders.data(), int(orders.size()));
    std::vector<int> made;
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (s != start && gUnits[0][s].type == ground) made.push_back(s);
    ASSERT_EQ(made.size(), 3u);

    // Then the start unit flies off and the ground units walk towards side 1's, at steps 2 and 5.
    const UnitType& air = gUnitTypes[gUnits[0][start].type];
    SessionRunOrder fly = SessionUnitOrder(2, uint16_t(start), OWNER_UNIT, air.moveCodeA, air.moveCodeB);
    fly.params[0] = (sx + 12) & gCellMaskX;
    fly.params[1] = (sy + 4) & gCellMaskY;
    orders.push_back(fly);
    for (size_t i = 0; i < made.size(); i++) {
        SessionRunOrder o = SessionUnitOrder(5, uint16_t(made[i]), OWNER_UNIT, 15, 10);
        o.params[0] = (sx + 4 + int(i)) & gCellMaskX;
        o.params[1] = (sy + 7) & gCellMaskY;
        o.params[12] = 5;
        orders.push_back(o);
    }
    const int steps = 240;
    SessionRunnerSteps(steps - 1, orders.data(), int(orders.size()));
    // The orders did something: the start unit flew off, the ground units left their cells.
    EXPECT_FALSE(gUnits[0][start].cellX == sx && gUnits[0][start].cellY == sy);
    int walked = 0;
    for (size_t i = 0; i < made.size(); i++)
        walked += gUnits[0][made[i]].cellY != ((sy + 2) & gCellMaskY);
    EXPECT_GT(walked, 0);
    uint64_t alone = SessionRunnerDigest();
    WorldDigestParts parts;
    WorldDigestCompute(&parts);

    std::string file = "planet " + std::to_string(cfg.planet) + "\nrace " + std::to_string(cfg.race) +
                       "\nsides " + std::to_string(cfg.sides) + "\nsetupseed " +
                       std::to_string(cfg.setupSeed) + "\nsessionseed " +
                       std::to_string(cfg.sessionSeed) + "\nsteplength 0.5\nsteps " +
                       std::to_string(steps) + "\n";
    for (const SessionRunOrder& o : orders) file += OrderLine(o);
    ProgRun run("battle_alone");
    run.WriteData("battle.txt", file);
    run.Env("VELMORA_BATTLE", run.DataPath("battle.txt"));
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("battle_steps", steps));
    uint64_t program = uint64_t(TraceWord(r, "digest_hi")) << 32 | TraceWord(r, "digest_lo");
    for (int i = 0; i < DIGEST_PARTS; i++) {
        std::string key = std::string("digest_") + WorldDigestPartName(i);
        EXPECT_EQ(TraceWord(r, key.c_str()), uint32_t(parts.part[i])) << "part " << WorldDigestPartName(i);
    }
    EXPECT_EQ(program, alone);
}

}  // namespace
