// The computer player through the real program: a battle in which the computer side, given an
// army, forms its base attack by itself, marches on the human side's base and fires on it,
// while human tanks are ordered at the base building the computer side set down.
// The simulation alone says when the base is first hit; the program, stepping the same battle
// with its view and the computer player on, reaches the same digest and its frames show the
// fire over the base.
#include "tests/support/assault_script.h"
#include "tests/support/fortress_save.h"
#include "tests/support/prog_run.h"
#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <gtest/gtest.h>

#include "ai/ai.h"
#include "defs/buildings.h"
#include "defs/defs.h"
#include "engine/sprites.h"
#include "objects/tables.h"
#include "tests/support/session_runner.h"
#include "world/digest.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/rules.h"
#include "world/loop.h"
#include "world/save.h"
#include "world/session.h"
#include "tests/support/test_data_dir.h"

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

bool Fiery(const uint8_t* p) { return p[0] > 200 && p[1] > 100 && p[2] < 90; }

int CountFiery(const ProgImage& img) {
    int n = 0;
    for (int y = 40; y < 448 && y < img.height; y++)
        for (int x = 0; x < 480 && x < img.width; x++) n += Fiery(&img.rgb[(size_t(y) * img.width + x) * 3]);
    return n;
}

double BaseHitPoints() {
    double hp = 0;
    for (int b = 1; b < SIDE_SLOTS; b++)
        if (gBuildings[0][b].type && gBuildings[0][b].hitPoints > 0) hp += gBuildings[0][b].hitPoints;
    return hp;
}

// The human base: housing and power plant beside the start; the computer side's army north
// of its own base site.
void BattleOrders(std::vector<SessionRunOrder>* orders, int hx, int hy, int cx, int cy) {
    struct B { const char* type; int dx, dy; } base[] = {{"B_H_HOUSING", -3, 2}, {"B_H_POWER", 2, 2}, {"B_H_HOUSING", -3, -2}};
    for (const B& b : base) {
        SessionRunOrder o = SessionUnitOrder(0, 0, 0, 242, 0);
        o.params[0] = DefsFindBuilding(b.type);
        ASSERT_GT(o.params[0], 0) << b.type;
        o.params[4] = (hx + b.dx) & gCellMaskX;
        o.params[5] = (hy + b.dy) & gCellMaskY;
        orders->push_back(o);
    }
    // Three human tanks wait west of the computer side's base site.
    for (int k = 0; k < 3; k++) {
        SessionRunOrder o = SessionUnitOrder(0, 0, 0, 235, 0);
        o.params[1] = DefsFindUnit("U_H_TANK");
        ASSERT_GT(o.params[1], 0);
        o.params[4] = (cx - 9) & gCellMaskX;
        o.params[5] = (cy - 1 + k) & gCellMaskY;
        orders->push_back(o);
    }
    for (int k = 0; k < 12; k++) {
        SessionRunOrder o = SessionUnitOrder(0, 0, 1, 235, 0);
        o.params[1] = DefsFindUnit(k % 3 ? "U_A_SKIMMER" : "U_A_STRIDER");
        ASSERT_GT(o.params[1], 0);
        o.params[4] = (cx + 6 + k % 6) & gCellMaskX;
        o.params[5] = (cy - 8 - k / 6) & gCellMaskY;
        orders->push_back(o);
    }
}

}  // namespace

TEST(AiE2e, ComputerSideAttacksTheHumanBase) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    LoadCommonBanks();
    SessionRunConfig cfg;
    cfg.sides = 2;
    cfg.computerPlayers = true;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    ASSERT_EQ(gAiPlayers[1].nActive, 1) << "side 1 plays as a computer side";
    const int planet = cfg.planet;
    const int hx = gPlayers[0].startX[planet], hy = gPlayers[0].startY[planet];
    const int cx = gAiPlayers[1].nBaseX, cy = gAiPlayers[1].nBaseY;
    std::vector<SessionRunOrder> orders;
    BattleOrders(&orders, hx, hy, cx, cy);
    if (HasFatalFailure()) return;
    // A first pass finds when the computer side's base building stands; the human tanks are then
    // ordered at it, two to attack and one to fire on it in passing, through the issuers, whose
    // records go into the battle as they are.
    int baseStep = -1, baseSlot = 0;
    for (int step = 0; step < 2000 && baseStep < 0; step++) {
        SessionRunnerSteps(1, orders.data(), int(orders.size()));
        for (int b = 1; b < SIDE_SLOTS && !baseSlot; b++)
            if (gBuildings[1][b].type && gBuildingTypes[gBuildings[1][b].type].typeClass == 6 &&
                gBuildings[1][b].activity != 100 && gBuildings[1][b].hitPoints > 0)
                baseSlot = b;
        if (baseSlot) baseStep = step + 1;
    }
    ASSERT_GT(baseStep, 0) << "the computer side never set its base down";
    {
        std::vector<int> tanks;
        for (int u = 1; u < SIDE_SLOTS; u++)
            if (gUnits[0][u].type == DefsFindUnit("U_H_TANK") && gUnits[0][u].hitPoints > 0) tanks.push_back(u);
        ASSERT_GE(tanks.size(), 2u) << "the tanks fell before the base stood";
        int queued = gOrderCount;
        for (size_t i = 0; i < tanks.size(); i++) {
            if (i < 2) ASSERT_TRUE(UnitCmdAttackBuildingDirect(0, tanks[i], 1, baseSlot, WEAPON_CHOICE_ANY));
            else UnitCmdSideTargetBuildingDirect(0, tanks[i], 1, baseSlot, WEAPON_CHOICE_ANY);
        }
        ASSERT_GT(gOrderCount, queued);
        for (int k = queued; k < gOrderCount; k++) {
            const OrderRecord& q = gOrderQueue[k];
            SessionRunOrder o = SessionUnitOrder(baseStep, q.target, q.owner, q.codeA, q.codeB);
            for (int p = 0; p < ORDER_PARAMS; p++) o.params[p] = q.params[p];
            orders.push_back(o);
        }
    }
    // From the start again, with the definitions loaded anew after the common banks, in the
    // order the program loads them (the first load of a process comes before the banks).
    ASSERT_EQ(SessionRunnerInit(), 0);
    LoadCommonBanks();
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    // The simulation alone: when the base attack forms and the human base is first hit.
    const int limit = 3000;
    int formed = -1, hit = -1, steps = limit, cpuHit = -1;
    double full = 0, cpuFull = 0;
    for (int step = 0; step < limit; step++) {
        SessionRunnerSteps(1, orders.data(), int(orders.size()));
        if (step == 1) full = BaseHitPoints();
        const AiPlayer& p = gAiPlayers[1];
        for (int f = 5; f < p.nTaskForces && formed < 0; f++)
            if (p.taskForce[f].nKind == AIK_BREV) formed = step;
        if (step > 1 && hit < 0 && BaseHitPoints() < full) hit = step;
        if (step == baseStep) cpuFull = gBuildings[1][baseSlot].hitPoints;
        if (step > baseStep && cpuHit < 0 && gBuildings[1][baseSlot].hitPoints < cpuFull) cpuHit = step;
        if (hit >= 0 && step >= hit + 60 && cpuHit >= 0) { steps = step + 1; break; }
    }
    printf("base attack formed at step %d, the human base first hit at step %d; the computer base stood at "
           "step %d and was first hit by the human tanks at step %d\n", formed, hit, baseStep, cpuHit);
    EXPECT_GT(cpuHit, baseStep) << "the human tanks' orders on the computer base took no effect";
    ASSERT_GE(formed, 0) << "no base attack formed";
    ASSERT_GT(hit, formed) << "the human base was never hit";
    EXPECT_LT(BaseHitPoints(), full);
    WorldDigestParts parts;
    WorldDigestCompute(&parts);

    std::string file = "planet " + std::to_string(planet) + "\nrace 1\nsides 2\ncomputer 1\nsetupseed 0\n"
                       "sessionseed 0\nsteplength 0.1\nsteps " + std::to_string(steps) + "\n";
    for (const SessionRunOrder& o : orders) file += OrderLine(o);
    ProgRun run("ai_attack");
    run.WriteData("battle.txt", file);
    run.Env("VELMORA_BATTLE", run.DataPath("battle.txt"));
    run.Script("@state=2+1 shot calm.ppm");
    for (int d : {5, 20, 40}) run.Script("@state=2+" + std::to_string(hit + d) + " shot attack" + std::to_string(d) + ".ppm");
    run.TimeoutMs(240000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("battle_steps", steps));
    for (int i = 0; i < DIGEST_PARTS; i++) {
        std::string key = std::string("digest_") + WorldDigestPartName(i);
        EXPECT_EQ(TraceWord(r, key.c_str()), uint32_t(parts.part[i])) << "part " << WorldDigestPartName(i);
    }
    std::filesystem::path out = std::filesystem::current_path() / "ai_attack_shots";
    std::filesystem::create_directories(out);
    ProgImage calm;
    ASSERT_TRUE(ProgReadPpm(run.Dir() + "/frames/calm.ppm", &calm));
    int most = 0;
    for (const char* name : {"calm", "attack5", "attack20", "attack40"}) {
        std::string f = run.Dir() + "/frames/" + name + ".ppm";
        std::filesystem::copy_file(f, out / (std::string(name) + ".ppm"), std::filesystem::copy_options::overwrite_existing);
        ProgImage img;
        ASSERT_TRUE(ProgReadPpm(f, &img)) << name;
        if (std::string(name) != "calm") most = std::max(most, CountFiery(img));
    }
    EXPECT_LT(CountFiery(calm), 20);
    EXPECT_GT(most, 40) << "no fire over the human base";
}



namespace {

// The duel as the battle file's "duel 1" starts it in the program: two computer places of a
// network game on the duel map, enemies.
int StartDuelAsTheProgramDoes() {
    LobbyGameRecord rec;
    memset(&rec, 0, sizeof rec);
    snprintf(rec.map.folder, sizeof rec.map.folder, "Maps\\");
    snprintf(rec.map.fileName, sizeof rec.map.fileName, "Duel.map");
    memset(gSessionSides, 0, sizeof gSessionSides);
    for (int s = 0; s < 2; s++) {
        gSessionSides[s].flags = 11;
        gSessionSides[s].race = uint8_t(1 + s);
        gSessionSides[s].colour = uint8_t(s);
        snprintf(gSessionSides[s].name, sizeof gSessionSides[s].name, "cpu%d", s);
        gSessionSides[s].netId = -1;
    }
    gLobbyLocalSlot = 0;
    gLobbyPlayerCount = 0;
    if (StartNetworkGame(&rec) < 0) return -1;
    AllianceSet(0, 1, 2);
    AllianceSet(1, 0, 2);
    gAiEnabled = 1;
    return 0;
}

// The program plays the duel with no person from its battle file, as the simulation alone
// does, to the end: the step a side is beaten is the last one, with the same digest; then the
// end pop-up and the results show, the results lead back to the main menu and the program
// quits cleanly from there.
TEST(AiE2e, DuelOfTwoComputerSidesInTheProgramToItsEnd) {
    // The definitions loaded anew after the common banks, in the order the program loads them.
    ASSERT_EQ(SessionRunnerInit(), 0);
    LoadCommonBanks();
    ASSERT_EQ(SessionRunnerInit(), 0);
    LoadCommonBanks();
    ASSERT_EQ(StartDuelAsTheProgramDoes(), 0) << gSessionError;
    const int64_t bound = 36000;   // an hour of game time
    int64_t steps = 0;
    int beaten = -1;
    while (steps < bound && beaten < 0) {
        SessionRunnerSteps(1);
        steps++;
        for (int s = 0; s < 2; s++)
            if (!(gPlayers[s].flags & PLAYER_ACTIVE)) beaten = s;
    }
    ASSERT_GE(beaten, 0) << "no side beaten within the hour";
    WorldDigestParts parts;
    WorldDigestCompute(&parts);
    for (int s = 0; s < 2; s++) EXPECT_GT(gAiStepCounts[s][0], 0) << "side " << s << " played";
    printf("side %d beaten after %lld steps (%.1f game minutes)\n", beaten, (long long)steps, steps / 600.0);

    std::string file = "duel 1\ncomputer 1\nsessionseed 0\nsteplength 0.1\nsteps " + std::to_string(bound) + "\n";
    ProgRun run("ai_duel");
    run.WriteData("battle.txt", file);
    run.Env("VELMORA_BATTLE", run.DataPath("battle.txt"));
    run.Script("@battle_popup=1+6 shot popup.ppm");
    run.Script("@battle_popup=1+8 key C");          // continue: the results
    run.Script("@results=1+12 key S");              // skip the count
    run.Script("@results_done=1+4 shot results.ppm");
    run.Script("@results_done=1+6 key C");          // continue: the main menu
    run.Script("@results_continue=3+20 quit");
    run.Frames("none");
    run.TimeoutMs(240000);
    ProgResult r = run.Run();
    ASSERT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.HasKey("battle_over")) << "the battle ran out of steps instead of ending";
    ASSERT_TRUE(r.Has("battle_steps", steps));
    for (int i = 0; i < DIGEST_PARTS; i++) {
        std::string key = std::string("digest_") + WorldDigestPartName(i);
        EXPECT_EQ(TraceWord(r, key.c_str()), uint32_t(parts.part[i])) << "part " << WorldDigestPartName(i);
    }
    // The program's own place is side 0: its win is "no opponent left", its defeat its loss.
    EXPECT_TRUE(r.Has("battle_end", beaten == 1 ? 5 : 4));
    EXPECT_TRUE(r.Has("battle_popup", 1));
    EXPECT_TRUE(r.Has("results", 1));
    EXPECT_TRUE(r.Has("results_continue", 3)) << "the results did not lead to the main menu";
    EXPECT_TRUE(r.Has("menu_return", 1));
}

}  // namespace

namespace {

// A campaign battle with the computer player on: side 1 has set its base down by itself, and
// a fortress of its own stands three cells east of side 0's start with two marine squads west
// of it and the view on them (the tactical run's layout). Written as save/cpufort.sav.
void MakeComputerFortressSave(std::string* out) {
    std::string dir = TestDataDirMake("ai_e2e_assault");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    cfg.computerPlayers = true;
    ASSERT_EQ(SessionRunnerStart(cfg), 0) << gSessionError;
    ASSERT_EQ(gAiPlayers[1].nActive, 1);
    FortressLayout lay;
    ASSERT_TRUE(FortressLayoutFind(cfg.planet, &lay));
    std::vector<SessionRunOrder> orders = {FortressOrder(lay, 0)};
    gPopulation[1].free = 40;
    SessionRunnerSteps(2, orders.data(), int(orders.size()));
    int64_t at = 2;   // the runner's step count
    int fort = FortressPowered(lay);
    ASSERT_GT(fort, 0);
    // The computer side sets its start unit down as a base of its own.
    int base = 0;
    for (int step = 0; step < 3000 && !base; step++, at++) {
        SessionRunnerSteps(1);
        for (int b = 1; b < SIDE_SLOTS && !base; b++)
            if (gBuildings[1][b].type && gBuildingTypes[gBuildings[1][b].type].typeClass == 6 &&
                gBuildings[1][b].activity != 100 && gBuildings[1][b].hitPoints > 0)
                base = b;
    }
    ASSERT_GT(base, 0) << "the computer side never set its base down";
    // Saved just after one of its strategy steps: the next comes a period later, when the
    // assault is over.
    for (int n = gAiStepCounts[1][0], k = 0; gAiStepCounts[1][0] == n && k < 200; k++, at++) SessionRunnerSteps(1);
    ASSERT_GT(gAiStepCounts[1][0], 0);
    ASSERT_NE(gBuildings[1][fort].activity, 100) << "the fortress is built";
    // The squads come last, so they stand where the view's box expects them.
    orders.clear();
    FortressSquadOrders(lay, at, &orders);
    SessionRunnerSteps(1, orders.data(), int(orders.size()));
    ASSERT_EQ(FortressSquads(lay), 2);
    ASSERT_TRUE(FortressSaveWrite(lay, dir, "cpufort", out)) << gSaveError;
}

}  // namespace

// The player's assault on a building the computer side owns, through the program: the save
// loaded, both squads box-selected, the quick right-press on the fortress takes them inside;
// the charge by the target destroys it, and back on the planet the computer side plays on.
TEST(AiE2e, AssaultOnAComputerSidesFortress) {
    std::string save;
    MakeComputerFortressSave(&save);
    if (HasFatalFailure()) return;
    ProgRun run("ai_assault");
    std::filesystem::create_directories(run.DataPath("save/temp"));
    run.WriteData("save/cpufort.sav", save);
    ScriptLoadAndAssault(&run, false);
    // Inside: a box round the soldiers in the entry room, a right-press past the door, the
    // first soldier there lays the charge, and everyone runs to the exit area.
    ScriptChargeAndOut(&run, false);
    // Back on the planet the game runs on until the computer side's next strategy step (the
    // loaded battle counts them from 0), then the program quits from its menus.
    run.Script("@tac_building=0+10 wait");
    run.Script("@ai_strategy_steps=1+5 key Escape");
    run.Script("@ingame_menu=2+3 key Q");
    run.Script("@ingame_menu=2+7 key Y");
    run.Script("@menu_return=1+10 key Q");
    run.Script("@menu_return=1+14 key Y");
    run.Frames("none");
    run.TimeoutMs(150000);
    ProgResult r = run.Run();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    ASSERT_TRUE(r.Has("game_loaded", 1)) << r.stderrText;
    ASSERT_TRUE(r.Has("selected", 2)) << "the box selection takes both squads";
    ASSERT_TRUE(r.Has("assault", 1)) << "the press on the computer side's fortress starts the assault";
    EXPECT_TRUE(r.Has("state", 6));
    ASSERT_TRUE(r.Has("tac_building", 0)) << "the charge destroys the fortress";
    // The computer side plays on after the assault: its first strategy step of the loaded
    // battle comes once the game is back.
    long back = -1;
    for (const ProgTraceLine* l : r.Lines("state"))
        if (l->value == 2 && long(l->paint) >= r.FirstPaint("tac_building", 0) && back < 0) back = l->paint;
    ASSERT_GE(back, 0) << "back in the game after the assault";
    long first = r.FirstPaint("ai_strategy_steps", 1);
    EXPECT_GT(first, back) << "no strategy step of the computer side after the assault";
}
