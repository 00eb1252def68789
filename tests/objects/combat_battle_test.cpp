// Battles in the headless session runner: mixed forces fight until one side's force is gone,
// with the table invariants checked after every step and the digest repeated by a second run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "defs/defs.h"
#include "objects/create.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "objects/weapons.h"
#include "tests/support/session_runner.h"
#include "tests/support/world_check.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/session.h"

namespace {

// Stages a battle between two mixed forces on cleared ground and runs it a step at a time until
// one side has no armed unit left. RunBattle spawns the forces, has GiveOrders find targets for
// idle units every tenth step, and calls WorldCheck after each step, so a broken table is reported
// with the step that broke it. The test runs the battle twice and expects the same length and
// digest, so nothing here may depend on state left by the first run.
void ClearArea(int x0, int y0, int w, int h)
{
    for (int x = x0; x < x0 + w; x++)
        for (int y = y0; y < y0 + h; y++) {
            int i = MapIndex(x & gCellMaskX, y & gCellMaskY);
            // Only decoration is removed; units and buildings stay. This comes before the next
            // line, which opens a cell for movement only if nothing stands on it.
            if ((gMapCells[i].occupantKind & 0xF0) == OCCUPANT_DECORATION) gMapCells[i].occupant = gMapCells[i].occupantKind = 0;
            if (gMapCells[i].occupantKind == 0) gPassability[i] = 1;
        }
}

// The armed units of a side that are still alive (the start unit carries no weapon).
int Live(int side)
{
    int n = 0;
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gUnits[side][s].type && gUnits[side][s].hitPoints > 0.0 && gUnits[side][s].weapons[0].weaponDef) n++;
    return n;
}

// Returns 0 for an unknown name. Classes from 15 up are aircraft and are placed by their own call.
int Spawn(const char* name, int side, int x, int y)
{
    int t = DefsFindUnit(name);
    if (t <= 0) return 0;
    if (gUnitTypes[t].typeClass >= 15) return SpawnAirUnit(x, y, t, side, CREATE_LIMIT_SETUP);
    return SpawnUnitNear(x, y, t, side, CREATE_LIMIT_SETUP);
}

// Every idle unit of each side attacks the first live enemy unit it can hit.
void GiveOrders()
{
    for (int side = 0; side < 2; side++)
        for (int s = 1; s < SIDE_SLOTS; s++) {
            const Unit& u = gUnits[side][s];
            if (!u.type || u.hitPoints <= 0.0 || u.targetOwner || u.orderWaiting) continue;
            // Besides the type's default code, states 1, 19 and 46 count as idle; a unit in
            // another state keeps what it is doing.
            if (u.state != gUnitTypes[u.type].defaultCode && u.state != 1 && u.state != 19 && u.state != 46) continue;
            int enemy = 1 - side;
            for (int e = 1; e < SIDE_SLOTS; e++) {
                const Unit& v = gUnits[enemy][e];
                if (!v.type || v.hitPoints <= 0.0) continue;
                // A target with altitude is asked for as 2 and one on the ground as 1. Enemies
                // that no weapon can reach are passed over, so the unit goes on to the next slot.
                if (UnitWeaponChoiceFor(side, s, v.altitude ? 2 : 1) == WEAPON_CHOICE_NONE) continue;
                UnitCmdAttackDirect(side, s, enemy, e, WEAPON_CHOICE_ANY);
                break;
            }
        }
}

// An empty fault means that the run kept the table rules throughout.
struct BattleResult {
    uint64_t digest;
    int steps;
    int live0, live1;
    int maxProjectiles, maxEffects;
    std::string fault;
};

BattleResult RunBattle()
{
    BattleResult r{};
    SessionRunConfig cfg;
    cfg.sides = 2;
    if (SessionRunnerStart(cfg) != 0) { r.fault = "no session"; return r; }
    ClearArea(10, 10, 24, 24);
    for (const char* n : {"U_H_MARINES", "U_H_TANK", "U_H_TANK", "U_H_MECH", "U_H_GUNSHIP"}) Spawn(n, 0, 14, 20);
    for (const char* n : {"U_A_DRONES", "U_A_SKIMMER", "U_A_STRIDER", "U_A_STRIDER", "U_A_HOVERER"}) Spawn(n, 1, 26, 20);
    // Checked before the first step, so a fault of the setup carries no step number.
    r.fault = WorldCheck();
    for (int step = 0; step < 6000 && r.fault.empty(); step++) {
        if (step % 10 == 0) GiveOrders();
        SessionRunnerSteps(1);
        r.fault = WorldCheck();
        if (!r.fault.empty()) r.fault = "step " + std::to_string(step) + ": " + r.fault;
        int32_t p, e;
        // Record 0 holds the count for its whole table. The four bytes are copied as a 32-bit
        // number, whatever type the field has.
        memcpy(&p, &gProjectiles[0].inUse, 4);
        memcpy(&e, &gMapEffects[0].inUse, 4);
        if (p > r.maxProjectiles) r.maxProjectiles = p;
        if (e > r.maxEffects) r.maxEffects = e;
        r.steps = step + 1;
        // Both sides can lose their last unit in the same step, which also ends the battle.
        if (Live(0) == 0 || Live(1) == 0) break;
    }
    r.live0 = Live(0);
    r.live1 = Live(1);
    r.digest = SessionRunnerDigest();
    return r;
}

TEST(CombatBattle, MixedForcesFightUntilOneSideIsGoneTheSameTwice)
{
    ASSERT_EQ(SessionRunnerInit(), 0);
    BattleResult a = RunBattle();
    ASSERT_EQ(a.fault, "");
    printf("battle: %d steps, live %d / %d, projectiles up to %d, effects up to %d\n", a.steps, a.live0, a.live1,
           a.maxProjectiles, a.maxEffects);
    // Fails if the limit of 6000 steps ended the battle with both sides still alive.
    EXPECT_TRUE(a.live0 == 0 || a.live1 == 0);
    EXPECT_GT(a.maxProjectiles, 0);
    EXPECT_GT(a.maxEffects, 0);
    BattleResult b = RunBattle();
    EXPECT_EQ(a.steps, b.steps);
    EXPECT_EQ(a.digest, b.digest);
}

}  // namespace
