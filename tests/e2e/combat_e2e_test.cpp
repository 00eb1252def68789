// Combat through the real program: the start unit sent to a site with Shift and a right
// click shows the placement preview, lands and becomes the base.
#include "tests/support/prog_run.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>
#include <gtest/gtest.h>

#include "defs/defs.h"
#include "engine/sprites.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "world/digest.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/session.h"

namespace {

int Differing(const ProgImage& a, const ProgImage& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1 && y < a.height && y < b.height; y++)
        for (int x = x0; x < x1 && x < a.width && x < b.width; x++) {
            size_t i = (size_t(y) * a.width + x) * 3;
            n += a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2];
        }
    return n;
}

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

// Yellow to orange: tracers, muzzle flashes, fire and explosions.
bool Fiery(const uint8_t* p) { return p[0] > 200 && p[1] > 100 && p[2] < 90; }

template <typename Pred> int Count(const ProgImage& img, int x0, int y0, int x1, int y1, Pred pred) {
    int n = 0;
    for (int y = y0; y < y1 && y < img.height; y++)
        for (int x = x0; x < x1 && x < img.width; x++) n += pred(&img.rgb[(size_t(y) * img.width + x) * 3]);
    return n;
}

}  // namespace

TEST(CombatE2e, StartUnitDeploysIntoTheBase) {
    ProgRun run("deploy");
    ScriptNewGameSelectStartUnit(&run);
    run.Script("@selected=1+2 shot before.ppm");
    ScriptStartUnitGoto(&run);
    run.Script("@selected=1+12 shot preview.ppm");
    run.Script("@local_buildings=1+5 shot base.ppm");
    run.Script("@local_buildings=1+8 key Escape");   // the in-game menu
    run.Script("@ingame_menu=1+3 key Q");            // quit to the main menu
    run.Script("@ingame_menu=1+7 key Y");           // yes, leave the battle
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");        // yes, quit the program
    run.TimeoutMs(120000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("selected", 1));
    ASSERT_TRUE(r.Has("local_buildings", 1)) << "the start unit never became a building";
    ProgImage before, preview, base;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/before.ppm", &before));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/preview.ppm", &preview));
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/base.ppm", &base));
    // The markers of the preview over the site round the clicked cell, then the site without
    // the start unit (the base shows its sprites once the building cycles run).
    EXPECT_GT(Differing(before, preview, 176, 304, 304, 432), 200);
    EXPECT_GT(Differing(before, base, 176, 304, 304, 432), 2000);
}

// A battle prepared for the program through its own set-up: the human side's tanks, mech,
// marines and gunship west of its start, an alien force of skimmers, strider, drones and
// hoverer east of it, each unit ordered to attack its opposite number. The simulation alone says when shots fly and who falls; the
// program, stepping the same battle with its view, must reach the same digest, and its frames
// must show the shots, flashes and explosions over the map.
TEST(CombatE2e, TwoForcesFightInTheProgramAsInTheSimulation) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    // Muzzles sit on the sprites' points: the simulation reads the banks as the program does.
    LoadCommonBanks();
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    const int planet = cfg.planet;
    const int sx = gPlayers[0].startX[planet], sy = gPlayers[0].startY[planet];
    struct Force { int side; const char* type; int dx, dy; };
    const Force forces[] = {
        {0, "U_H_TANK", -3, -1}, {0, "U_H_TANK", -3, 1}, {0, "U_H_MECH", -4, 0}, {0, "U_H_MARINES", -4, 2},
        {0, "U_H_GUNSHIP", -5, -2},
        {1, "U_A_SKIMMER", 3, -1}, {1, "U_A_SKIMMER", 3, 1}, {1, "U_A_STRIDER", 4, 0}, {1, "U_A_DRONES", 4, -2},
        {1, "U_A_HOVERER", 5, 2},
    };
    std::vector<SessionRunOrder> orders;
    for (const Force& f : forces) {
        SessionRunOrder o = SessionUnitOrder(0, 0, uint16_t(f.side), 235, 0);
        o.params[1] = DefsFindUnit(f.type);
        ASSERT_GT(o.params[1], 0) << f.type;
        o.params[4] = (sx + f.dx) & gCellMaskX;
        o.params[5] = (sy + f.dy) & gCellMaskY;
        orders.push_back(o);
    }
    SessionRunnerSteps(1, orders.data(), int(orders.size()));
    std::vector<int> army[2];
    for (int side = 0; side < 2; side++)
        for (int s = 1; s < SIDE_SLOTS; s++) {
            const Unit& u = gUnits[side][s];
            if (u.type && gUnitTypes[u.type].typeClass != 19 && gUnitTypes[u.type].typeClass != 20) army[side].push_back(s);
        }
    const size_t n = sizeof forces / sizeof forces[0] / 2;
    ASSERT_EQ(army[0].size(), n);
    ASSERT_EQ(army[1].size(), n);
    // Each unit attacks its opposite number; the issuers' records go into the file as they are.
    int queued = gOrderCount;
    for (int side = 0; side < 2; side++)
        for (size_t i = 0; i < n; i++)
            ASSERT_TRUE(UnitCmdAttackDirect(side, army[side][i], 1 - side, army[1 - side][i], WEAPON_CHOICE_ANY));
    for (int k = queued; k < gOrderCount; k++) {
        const OrderRecord& q = gOrderQueue[k];
        SessionRunOrder o = SessionUnitOrder(1, q.target, q.owner, q.codeA, q.codeB);
        for (int p = 0; p < ORDER_PARAMS; p++) o.params[p] = q.params[p];
        orders.push_back(o);
    }
    ASSERT_GE(gOrderCount - queued, int(2 * n));
    // The simulation alone, from the start again with the orders as the file gives them (the
    // issuers also told the computer player): the steps with the most shots in flight, and
    // the losses.
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    SessionRunnerSteps(1, orders.data(), int(orders.size()));
    const int steps = 400;
    std::vector<int> flying(steps + 1, 0);
    int firstFall = -1, firstFire = -1;
    for (int step = 1; step < steps; step++) {
        SessionRunnerSteps(1, orders.data(), int(orders.size()));
        int32_t inFlight = 0, effects = 0;
        memcpy(&inFlight, &gProjectiles[0].inUse, 4);
        memcpy(&effects, &gMapEffects[0].inUse, 4);
        flying[step] = inFlight;
        if (firstFire < 0 && (inFlight > 0 || effects > 0)) firstFire = step;
        int alive = 0;
        for (int s : army[0]) alive += gUnits[0][s].type != 0 && gUnits[0][s].hitPoints > 0;
        for (int s : army[1]) alive += gUnits[1][s].type != 0 && gUnits[1][s].hitPoints > 0;
        if (firstFall < 0 && alive < int(2 * n)) firstFall = step;
    }
    ASSERT_GT(firstFall, 0) << "nobody fell";
    ASSERT_GE(firstFire, 3) << "the calm frame would show fire";
    int busiest = 1;
    for (int step = 3; step < steps - 3; step++)
        if (flying[step] > flying[busiest]) busiest = step;
    ASSERT_GT(flying[busiest], 0) << "no shot flew";
    WorldDigestParts parts;
    WorldDigestCompute(&parts);

    std::string file = "planet 1\nrace 1\nsides 2\nsetupseed 0\nsessionseed 0\nsteplength 0.1\nsteps " +
                       std::to_string(steps) + "\n";
    for (const SessionRunOrder& o : orders) file += OrderLine(o);
    ProgRun run("combat_battle");
    run.WriteData("battle.txt", file);
    run.Env("VELMORA_BATTLE", run.DataPath("battle.txt"));
    // One paint a step: before anyone fires, round the busiest moment, and as the first falls.
    // The script runs its lines in order, so the shots go in by time, none on another's paint.
    std::vector<std::pair<int, std::string>> shots = {{0, "calm"}, {firstFall + 1, "fall"}};
    for (int d : {-2, 0, 2}) shots.push_back({busiest + d, "fire" + std::to_string(d + 2)});
    std::sort(shots.begin(), shots.end());
    for (size_t i = 1; i < shots.size(); i++)
        if (shots[i].first <= shots[i - 1].first) shots[i].first = shots[i - 1].first + 1;
    for (const auto& sh : shots) run.Script("@state=2+" + std::to_string(sh.first) + " shot " + sh.second + ".ppm");
    run.TimeoutMs(240000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("battle_steps", steps));
    for (int i = 0; i < DIGEST_PARTS; i++) {
        std::string key = std::string("digest_") + WorldDigestPartName(i);
        EXPECT_EQ(TraceWord(r, key.c_str()), uint32_t(parts.part[i])) << "part " << WorldDigestPartName(i);
    }
    // Kept for a person to look at.
    std::filesystem::path out = std::filesystem::current_path() / "combat_shots";
    std::filesystem::create_directories(out);
    ProgImage calm;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/calm.ppm", &calm));
    int most = 0;
    for (const char* name : {"calm", "fire0", "fire2", "fire4", "fall"}) {
        std::string f = run.Dir() + "/frames/" + name + ".ppm";
        std::filesystem::copy_file(f, out / (std::string(name) + ".ppm"), std::filesystem::copy_options::overwrite_existing);
        ProgImage img;
        ASSERT_TRUE(ProgReadPpm(f, &img)) << name;
        if (std::string(name) != "calm") most = std::max(most, Count(img, 0, 40, 480, 448, Fiery));
    }
    // The shots, flashes and blasts are the only yellow and orange on the map (the message lines
    // at the top are left out).
    EXPECT_LT(Count(calm, 0, 40, 480, 448, Fiery), 20);
    EXPECT_GT(most, 40);
}
