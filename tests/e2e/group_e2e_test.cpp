// A group move through the real program: a battle file on demo planet 1 puts six ground units
// and a fortress between them and their goal; the group is routed round it and keeps its
// formation. The program, with its view, drain and drawing, reaches the digest of the same
// battle on the simulation alone; its frames show the group on its way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "defs/defs.h"
#include "objects/tables.h"
#include "tests/support/prog_run.h"
#include "tests/support/session_runner.h"
#include "world/digest.h"
#include "world/geom.h"
#include "world/map.h"
#include "world/session.h"

namespace {

std::string OrderLine(const SessionRunOrder& o) {
    std::string s = "order " + std::to_string(o.step) + " " + std::to_string(o.target) + " " +
                    std::to_string(o.owner) + " " + std::to_string(o.codeA) + " " + std::to_string(o.codeB);
    for (int p : o.params) s += " " + std::to_string(p);
    return s + "\n";
}

uint32_t TraceWord(const ProgResult& r, const char* key) {
    std::vector<long> v = r.Values(key);
    return v.empty() ? 0 : uint32_t(v.back());
}

bool NotBlack(const uint8_t* p) { return p[0] + p[1] + p[2] > 60; }

TEST(GroupE2e, GroupGoesRoundAFortressInTheProgramAsInTheSimulation) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    cfg.stepLength = 0.25;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    int tank = DefsFindUnit("U_H_TANK"), fortress = DefsFindBuilding("B_H_FORTRESS");
    ASSERT_GT(tank, 0);
    ASSERT_GT(fortress, 0);
    int planet = cfg.planet;
    int sx = gPlayers[0].startX[planet], sy = gPlayers[0].startY[planet];

    // Step 0: the fortress right of the start, six tanks left of it (console orders of a campaign).
    std::vector<SessionRunOrder> orders;
    SessionRunOrder f = SessionUnitOrder(0, 0, 0, 242, 0);
    f.params[0] = fortress;
    f.params[4] = (sx + 1) & gCellMaskX;
    f.params[5] = (sy - 1) & gCellMaskY;
    orders.push_back(f);
    for (int i = 0; i < 6; i++) {
        SessionRunOrder o = SessionUnitOrder(0, 0, 0, 235, 0);
        o.params[1] = tank;
        o.params[4] = (sx - 4 - i % 2) & gCellMaskX;
        o.params[5] = (sy - 2 + i / 2 * 2) & gCellMaskY;
        orders.push_back(o);
    }
    SessionRunnerSteps(1, orders.data(), int(orders.size()));
    std::vector<int> made;
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gUnits[0][s].type == tank) made.push_back(s);
    ASSERT_GE(made.size(), 4u);
    // Step 2: one move order for the group, across the fortress.
    const int tx = (sx + 7) & gCellMaskX, ty = sy & gCellMaskY;
    for (int s : made) {
        SessionRunOrder o = SessionUnitOrder(2, uint16_t(s), OWNER_UNIT, 15, 10);
        o.params[0] = tx;
        o.params[1] = ty;
        o.params[12] = 5;
        orders.push_back(o);
    }
    const int steps = 1200;
    SessionRunnerSteps(steps - 1, orders.data(), int(orders.size()));
    int arrived = 0;
    for (int s : made) {
        const Unit& u = gUnits[0][s];
        arrived += u.state == 1 && MapDistance(u.cellX, u.cellY, tx, ty) <= 4;
    }
    EXPECT_EQ(arrived, int(made.size()));
    WorldDigestParts parts;
    WorldDigestCompute(&parts);

    std::string file = "planet 1\nrace 1\nsides 2\nsetupseed 0\nsessionseed 0\nsteplength 0.25\nsteps " +
                       std::to_string(steps) + "\n";
    for (const SessionRunOrder& o : orders) file += OrderLine(o);
    ProgRun run("group_e2e");
    run.WriteData("battle.txt", file);
    run.Env("VELMORA_BATTLE", run.DataPath("battle.txt"));
    run.Frames("last");
    run.TimeoutMs(240000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("battle_steps", steps));
    for (int i = 0; i < DIGEST_PARTS; i++) {
        std::string key = std::string("digest_") + WorldDigestPartName(i);
        EXPECT_EQ(TraceWord(r, key.c_str()), uint32_t(parts.part[i])) << "part " << WorldDigestPartName(i);
    }
    // The frames were drawn: the view shows the planet round the group.
    ProgImage last;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/last.ppm", &last));
    int lit = 0;
    for (size_t i = 0; i + 2 < last.rgb.size(); i += 3) lit += NotBlack(&last.rgb[i]);
    EXPECT_GT(lit, last.width * last.height / 4);
}

}  // namespace
