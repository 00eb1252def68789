// Combat on the demo planet: towers, bombers, deploying builders, and the tables of aiming,
// area damage, weapon bookkeeping, projectiles and directions.
#include <gtest/gtest.h>

#include "world/rules.h"

#include <cmath>
#include <cstring>
#include <string>

#include "defs/defs.h"
#include "engine/fast.h"
#include "objects/create.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "objects/transits.h"
#include "objects/unit_remove.h"
#include "objects/unittick.h"
#include "objects/weapons.h"
#include "tests/support/packed_value.h"
#include "tests/support/session_runner.h"
#include "tests/support/world_check.h"
#include "world/geom.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/outbox.h"
#include "world/session.h"

namespace {

// Entry 0 of the table is a header, not a projectile: its first four bytes hold the count of live
// entries, and real entries start at index 1. The memcpy reads those bytes as one int32 whatever
// type inUse has.
int32_t ProjectilesLive() { int32_t n; memcpy(&n, &gProjectiles[0].inUse, 4); return n; }
// The effects table keeps the same kind of header, so its count is read in the same way.
int32_t EffectsLive() { int32_t n; memcpy(&n, &gMapEffects[0].inUse, 4); return n; }

// Each test gets a fresh two-side session with an open square of map. Some tests run whole
// simulation steps. Others set gGameTime and the gTick globals by hand and call a single handler,
// so nothing else moves between two checks. The definition and unit tables are globals, so a test
// that edits a type or weapon has to put the value back before later code relies on it.
class Combat : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SessionRunnerInit(), 0);
        SessionRunConfig cfg;
        cfg.sides = 2;
        ASSERT_EQ(SessionRunnerStart(cfg), 0);
        // Opens cells 4 to 43 on both axes, the area in which the tests place units and let them
        // walk.
        for (int x = 4; x < 44; x++)
            for (int y = 4; y < 44; y++) {
                int i = MapIndex(x, y);
                // The high four bits of occupantKind tell what stands on the cell. Decoration has
                // to go first, so that the next line finds the cell empty and opens it in the same
                // pass.
                if ((gMapCells[i].occupantKind & 0xF0) == OCCUPANT_DECORATION) gMapCells[i].occupant = gMapCells[i].occupantKind = 0;
                // Cells still held by a unit or building keep their passability, so their
                // footprints are not opened by mistake.
                if (gMapCells[i].occupantKind == 0) gPassability[i] = 1;
            }
        // Each direction of the relation is stored separately, so both calls are needed. Value 2
        // makes the other side a target; TowerTable shows that with 1 the tower leaves it alone.
        AllianceSet(0, 1, 2);
        AllianceSet(1, 0, 2);
    }
    // Returns the slot of the new unit, which callers check for being above 0. The checks in here
    // are EXPECT because the ASSERT macros return without a value and cannot be used in a function
    // that returns int.
    int Unit0(const char* name, int side, int x, int y)
    {
        int t = DefsFindUnit(name);
        EXPECT_GT(t, 0) << name;
        // Classes from 15 up are flyers, which are spawned by their own call and do not become the
        // ground occupant of the cell.
        if (gUnitTypes[t].typeClass >= 15) return SpawnAirUnit(x, y, t, side, CREATE_LIMIT_SETUP);
        // A cell spawn counts one soldier (it serves squad splits); squads come in whole.
        if (gUnitTypes[t].squadSize > 0) return SpawnUnitNear(x, y, t, side, CREATE_LIMIT_SETUP);
        return SpawnUnitAtCell(x, y, t, side);
    }
    // Steps with the table check after each; false at the first fault.
    bool Steps(int n)
    {
        // Steps run one at a time so that a broken table is reported at the step that broke it.
        // ADD_FAILURE does not leave the test, hence callers wrap this in ASSERT_TRUE.
        for (int i = 0; i < n; i++) {
            SessionRunnerSteps(1);
            std::string f = WorldCheck();
            if (!f.empty()) {
                ADD_FAILURE() << "step " << i << ": " << f;
                return false;
            }
        }
        return true;
    }
};

TEST_F(Combat, TowerKillsAUnitThatApproaches)
{
    int bt = DefsFindBuilding("B_H_TOWER");
    ASSERT_GT(bt, 0);
    int b = SpawnBuilding(0, bt, 20, 20);
    ASSERT_GT(b, 0);
    TowerWeaponSlot* t = TowerOf(0, b);
    ASSERT_NE(t, nullptr);
    // Defaults of a new tower: a reach of nine cells, facing +y, and 30 steps left in its first
    // sweep, the length TowerTable measures.
    EXPECT_EQ(Val(t->range), 9);
    EXPECT_EQ(Val(t->facing), 1);
    EXPECT_EQ(Val(t->sweepLeft), 30);
    // The state is written directly to skip construction. 122 is the scanning state, and the tower
    // moves to 123 when it has a target.
    gBuildings[0][b].activity = 122;       // built, powered and staffed
    gBuildings[0][b].flags = 3;
    gBuildings[0][b].workers = uint16_t(gBuildingTypes[bt].human);
    gBuildings[0][b].progressFraction = 1.0;
    int u = Unit0("U_A_DRONES", 1, 36, 20);
    ASSERT_GT(u, 0);
    // The target starts 16 cells away, outside the range of 9, and is sent to the cell next to the
    // tower, so it must cross the edge of the range on its way.
    UnitCmdMoveDirect(1, u, 21, 20, 0);
    bool tracked = false;
    // Steps are 0.1 s, so the bound is five minutes of game time; the loop ends early once the
    // unit is dead.
    for (int i = 0; i < 3000 && gUnits[1][u].hitPoints > 0.0; i++) {
        ASSERT_TRUE(Steps(1));
        // Collected over all steps, because the tower need not still be in state 123 when the loop
        // ends.
        tracked |= gBuildings[0][b].activity == 123;
    }
    EXPECT_TRUE(tracked);
    EXPECT_EQ(Val(gUnits[1][u].hitPoints), 0.0);
    EXPECT_EQ(Val(gPlayers[1].unitsLost[gCurrentPlanet]), 1);
    EXPECT_EQ(Val(gPlayers[0].enemyUnitsKilled[gCurrentPlanet]), 1);   // credited to the tower's side
    // The wreck fades and frees its slot.
    ASSERT_TRUE(Steps(700));
    // Type 0 marks a slot as free again.
    EXPECT_EQ(Val(gUnits[1][u].type), 0);
}

TEST_F(Combat, BomberPathDamageAndSplashHurtABuilding)
{
    int bt = DefsFindBuilding("B_A_POWER");
    int b = SpawnBuilding(1, bt, 24, 20);
    ASSERT_GT(b, 0);
    int w = DefsFindWeapon("W_BOMB");
    ASSERT_GT(w, 0);
    // The test needs a weapon with a positive exploTime; the launch below is then expected to set
    // pathDamage.
    ASSERT_GT(gWeaponDefs[w].exploTime, 0.0);
    int bomber = Unit0("U_H_BOMBER", 0, 20, 20);
    ASSERT_GT(bomber, 0);
    // A bomb dropped three cells short of the building: the path damage lands on the cells in
    // between, the arrival splash on the building.
    int cx, cy;
    BuildingCentrePixel(1, b, &cx, &cy);
    gGameTime = gGameTime;
    // A cell is 32 pixels wide, so 96 pixels are the three cells. The target is given both as a
    // point and as an owner word with a slot, and the shooter likewise.
    ASSERT_EQ(LaunchProjectile(cx - 96, cy, 0, cx, cy, 0, w, 1, uint16_t(1 | OWNER_BUILDING), b,
                               uint16_t(0 | OWNER_UNIT), bomber), 1);
    // A copy, because the table entry is released on arrival while flightTime is still needed.
    Projectile p = gProjectiles[1];
    EXPECT_EQ(Val(p.pathDamage), 1);
    // Leaves enough steps to look at the building before the bomb lands: 1.5 s would give 15 - 2 =
    // 13 steps.
    EXPECT_GT(Val(p.flightTime), 1.5);
    // Damage taken so far: what the building tick applied and what waits.
    auto Taken = [&]() { return gBuildingTypes[bt].maxHitPoints - gBuildings[1][b].hitPoints + gBuildings[1][b].pendingDamage; };
    double before = Taken();
    // Stops about two steps before arrival, so what has been taken by now can only come from the
    // path. The four steps further down then carry the bomb past its arrival.
    SessionRunnerSteps(int(p.flightTime / 0.1) - 2);
    EXPECT_EQ(ProjectilesLive(), 1);
    double path = Taken() - before;
    EXPECT_GT(path, 0.0) << "the path damage reached the building before the bomb";
    SessionRunnerSteps(4);
    EXPECT_EQ(ProjectilesLive(), 0);
    EXPECT_GT(Taken() - before, path);

    // And the bomber itself, ordered on the building, fires on it.
    ASSERT_TRUE(UnitCmdAttackBuildingDirect(0, bomber, 1, b, WEAPON_CHOICE_ANY));
    // A new baseline, so that the bomb launched by hand does not count for the bomber's own
    // attack.
    double mid = Taken();
    ASSERT_TRUE(Steps(1500));
    EXPECT_GT(Taken(), mid);
}

TEST_F(Combat, BuilderDeploysIntoItsBuilding)
{
    int lander = Unit0("U_H_LANDER", 0, 15, 15);
    ASSERT_GT(lander, 0);
    int base = gUnitTypes[gUnits[0][lander].type].equivalentBuilding;
    ASSERT_GT(base, 0);
    // Half strength makes the transfer visible: the building must start with half of its own
    // maximum, so the share is carried over and not the number of hit points.
    gUnits[0][lander].hitPoints = gUnitTypes[gUnits[0][lander].type].maxHitPoints / 2;
    int before = BuildingHeaderSlots(0);
    ASSERT_TRUE(UnitCmdGotoDirect(0, lander, 22, 22));
    int found = 0;
    for (int i = 0; i < 4000 && !found; i++) {
        ASSERT_TRUE(Steps(1));
        // The slot of the new building is not known beforehand, so the side's slots are searched
        // by type after each step, from 1 because slot 0 is not a building.
        for (int s = 1; s < SIDE_SLOTS; s++)
            if (gBuildings[0][s].type == base) found = s;
    }
    ASSERT_GT(found, 0) << "state " << gUnits[0][lander].state;
    EXPECT_EQ(BuildingHeaderSlots(0), before + 1);
    // The lander is not removed at once. It goes to state 4 when the building appears, and its
    // slot is free within the 300 steps that follow.
    EXPECT_EQ(Val(gUnits[0][lander].state), 4);
    EXPECT_DOUBLE_EQ(Val(gBuildings[0][found].hitPoints), gBuildingTypes[base].maxHitPoints / 2);
    ASSERT_TRUE(Steps(300));
    EXPECT_EQ(Val(gUnits[0][lander].type), 0);
}

TEST_F(Combat, TransitRecordsFollowTheDeployAndTheDeparture)
{
    int lander = Unit0("U_H_LANDER", 0, 15, 15);
    ASSERT_GT(lander, 0);
    // Links the unit to record 3 by hand. The deploy must hand this link to the building and
    // update the record on the way.
    gUnits[0][lander].transit = 3;
    gTransits[0][3].state = TRANSIT_LANDING;
    gTransits[0][3].carrierType = gUnits[0][lander].type;
    ASSERT_TRUE(UnitCmdGotoDirect(0, lander, 22, 22));
    for (int i = 0; i < 4000 && gUnits[0][lander].state != 4; i++) ASSERT_TRUE(Steps(1));
    // Read only after the lander has reached state 4, since the deploy is what fills in the
    // building.
    int b = gTransits[0][3].building;
    ASSERT_TRUE(SlotValid(b));
    EXPECT_EQ(Val(gTransits[0][3].state), TRANSIT_LOADING);
    EXPECT_EQ(Val(gBuildings[0][b].transit), 3);
    // The carrier was a unit type before and is a building type now; the state of the record tells
    // which table the number belongs to.
    EXPECT_EQ(Val(gTransits[0][3].carrierType), gBuildings[0][b].type);

    int gun = Unit0("U_H_GUNSHIP", 0, 30, 30);
    ASSERT_GT(gun, 0);
    // The departure uses record 4, so it cannot disturb the landing checked above.
    gUnits[0][gun].transit = 4;
    gTransits[0][4].state = TRANSIT_TAKE_OFF;
    // State 205 is set directly, and a single step must complete the departure for both the record
    // and the unit.
    gUnits[0][gun].state = 205;
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(Val(gTransits[0][4].state), TRANSIT_IN_FLIGHT);
    EXPECT_EQ(Val(gUnits[0][gun].state), 4);
}

// ---- Tables ----

TEST_F(Combat, LeadAimingTable)
{
    int u = Unit0("U_A_SKIMMER", 1, 20, 20);
    ASSERT_GT(u, 0);
    Unit& t = gUnits[1][u];
    const UnitType& ty = gUnitTypes[t.type];
    int px, py;
    UnitPixelPosition(1, u, &px, &py);
    struct Row { int state; int facing; double time; double stepTime; int dx, dy; };
    // Saved by value, because ty refers to the very table entry that the loop overwrites.
    double s = ty.stepSpeed[1];
    // One sub-step moves the unit one pixel, so the lead is the flight time divided by the step
    // time, nearly rounded. A step time of 0.04 s and a flight of 1 s give int(25.51) = 25 pixels.
    int n = int(1.0 / s + 0.51);
    const Row rows[] = {
        {ty.moveCodeA, 19, 1.0, s, n, 0},     // walking +x: led by the sub-steps of the flight
        {ty.moveCodeA, 1, 1.0, s, 0, n},      // walking +y
        {ty.moveCodeA, 2, 1.0, s, 0, 0},      // not a compass facing: no lead
        {1, 19, 1.0, s, 0, 0},                // standing: no lead
        {ty.moveCodeA, 19, 0.0, s, 0, 0},     // no flight time
        {ty.moveCodeA, 19, 1.0, 0.0, 0, 0},   // no step time: no lead, no division
    };
    for (const Row& r : rows) {
        t.state = uint16_t(r.state);
        t.facing = uint8_t(r.facing);
        t.terrainFactor = 1.0;
        gUnitTypes[t.type].stepSpeed[1] = r.stepTime;
        int x, y;
        PredictTargetPoint(1, u, r.time, &x, &y);
        // The predicted point wraps at the map edge, so the expected one goes through the same
        // pixel mask.
        EXPECT_EQ(x, (px + r.dx) & gPixelMaskX) << r.facing << " " << r.time;
        EXPECT_EQ(y, (py + r.dy) & gPixelMaskY) << r.facing << " " << r.time;
    }
    gUnitTypes[t.type].stepSpeed[1] = s;
    // Lead mode 2 only: the plasma leads, the cannon aims at the position.
    int shooter = Unit0("U_A_DRONES", 1, 14, 20);
    int target = Unit0("U_H_TANK", 0, 18, 20);
    Unit& sh = gUnits[1][shooter];
    // The target is only marked as walking toward +x; no step runs, so its true position stays put
    // and any difference in x is lead.
    gUnits[0][target].state = gUnitTypes[gUnits[0][target].type].moveCodeA;
    gUnits[0][target].facing = 19;
    gUnits[0][target].terrainFactor = 1.0;
    sh.targetOwner = uint16_t(0 | OWNER_UNIT);
    sh.targetSlot = uint16_t(target);
    // Choice 0 fires the first weapon slot, whose aim mode is checked to be 2 just below.
    sh.weaponChoice = 0;
    ASSERT_EQ(Val(gWeaponDefs[sh.weapons[0].weaponDef].aimMode), 2);
    WeaponFireAt(1, shooter);
    int tx, ty2;
    UnitPixelPosition(0, target, &tx, &ty2);
    EXPECT_GT(Val(sh.targetPixelX), tx);
    // With this choice the aim point must be the target's position itself, without lead.
    sh.weaponChoice = WEAPON_CHOICE_ANY;
    WeaponFireAt(1, shooter);
    EXPECT_EQ(Val(sh.targetPixelX), tx);
}

TEST_F(Combat, AreaDamageTable)
{
    int tank = DefsFindUnit("U_H_TANK");
    int a = SpawnUnitAtCell(20, 20, tank, 0);
    int b = SpawnUnitAtCell(22, 20, tank, 0);
    int c = SpawnUnitAtCell(23, 20, tank, 0);
    ASSERT_TRUE(a && b && c);
    // Expected damage before armour on the struck cell and on the units two and three cells away.
    struct Row { int rings; double centre, twoAway, threeAway; };
    // Ring k adds damage / k to every cell at most k - 1 cells from the centre. With 60 and three
    // rings the centre gets 60 + 30 + 20 = 110, and two cells away only the third ring arrives
    // with 20. Three cells away needs a fourth ring.
    const Row rows[] = {
        {1, 60.0, 0.0, 0.0},
        {2, 90.0, 0.0, 0.0},
        {3, 110.0, 20.0, 0.0},
        {40, 60.0 * (1 + 1 / 2. + 1 / 3. + 1 / 4. + 1 / 5. + 1 / 6. + 1 / 7. + 1 / 8. + 1 / 9. + 1 / 10. + 1 / 11. +
                     1 / 12. + 1 / 13. + 1 / 14. + 1 / 15. + 1 / 16.),
         60.0 * (1 / 3. + 1 / 4. + 1 / 5. + 1 / 6. + 1 / 7. + 1 / 8. + 1 / 9. + 1 / 10. + 1 / 11. + 1 / 12. + 1 / 13. +
                 1 / 14. + 1 / 15. + 1 / 16.),
         60.0 * (1 / 4. + 1 / 5. + 1 / 6. + 1 / 7. + 1 / 8. + 1 / 9. + 1 / 10. + 1 / 11. + 1 / 12. + 1 / 13. + 1 / 14. +
                 1 / 15. + 1 / 16.)},   // at most 16 rings
    };
    // The percentage is the part of the damage that gets through, so expected values are
    // multiplied by it and a larger number means a weaker armour.
    int armour = gUnitTypes[tank].armourPercent[0];
    for (const Row& r : rows) {
        // Damage accumulates in pendingDamage and no tick consumes it here, so each row starts
        // from zero.
        for (int s : {a, b, c}) gUnits[0][s].pendingDamage = 0.0;
        ApplyAreaDamage(20, 20, 1, 60.0, r.rings, 0, uint16_t(1 | OWNER_UNIT), 5);
        EXPECT_NEAR(Val(gUnits[0][a].pendingDamage), r.centre * armour / 100.0, 1e-9) << r.rings;
        EXPECT_NEAR(Val(gUnits[0][b].pendingDamage), r.twoAway * armour / 100.0, 1e-9) << r.rings;
        EXPECT_NEAR(Val(gUnits[0][c].pendingDamage), r.threeAway * armour / 100.0, 1e-9) << r.rings;
    }
    // Armour: half the damage at 50 percent.
    gUnitTypes[tank].armourPercent[0] = 50;
    gUnits[0][a].pendingDamage = 0.0;
    ApplyAreaDamage(20, 20, 1, 60.0, 1, 0, 0, 0);
    EXPECT_DOUBLE_EQ(Val(gUnits[0][a].pendingDamage), 30.0);
    gUnitTypes[tank].armourPercent[0] = armour;
    // Air mode hits the chained flyers only, not the ground occupant.
    int gun = SpawnAirUnit(20, 20, DefsFindUnit("U_H_GUNSHIP"), 0, CREATE_LIMIT_SETUP);
    gUnits[0][a].pendingDamage = 0.0;
    ApplyAreaDamage(20, 20, 2, 10.0, 1, 0, 0, 0);
    EXPECT_DOUBLE_EQ(Val(gUnits[0][a].pendingDamage), 0.0);
    EXPECT_GT(Val(gUnits[0][gun].pendingDamage), 0.0);

    // A 3 x 3 building under two rings at its centre: nine cells of the inner square once,
    // the centre cell twice, every cell once more from the outer ring.
    int base = DefsFindBuilding("B_A_BASE");
    int bs = SpawnBuilding(1, base, 30, 30);
    ASSERT_GT(bs, 0);
    ApplyAreaDamage(31, 31, 1, 12.0, 2, 0, 0, 0);
    // A building takes damage for each of its cells that a ring covers. Ring one puts 12 on the
    // centre cell, ring two 12 / 2 = 6 on each of the nine cells: 12 + 54 = 66.
    EXPECT_DOUBLE_EQ(Val(gBuildings[1][bs].pendingDamage), 12.0 + 9 * 6.0);
    // Class 14 takes a ten-thousandth.
    int fort = DefsFindBuilding("B_A_FORTRESS");
    int fs = SpawnBuilding(1, fort, 36, 30);
    ASSERT_GT(fs, 0);
    DamageBuilding(1, fs, 1000.0, uint16_t(0 | OWNER_UNIT), a);
    // 1000 / 10000 = 0.1, with a tolerance because the factor has no exact binary form.
    EXPECT_NEAR(Val(gBuildings[1][fs].pendingDamage), 0.1, 1e-12);
}

TEST_F(Combat, KillCreditGoesToARealAttackerOnly)
{
    int tank = DefsFindUnit("U_H_TANK");
    int v = SpawnUnitAtCell(20, 20, tank, 1);
    int k = SpawnUnitAtCell(24, 20, tank, 0);
    int p = gCurrentPlanet;
    double hp = gUnits[1][v].hitPoints;
    // A building's own blast (owner word 0) credits nobody; a hit by the own side neither.
    DamageUnit(1, v, hp * 10, 0, 0);
    EXPECT_EQ(Val(gPlayers[0].enemyUnitsKilled[p]) + Val(gPlayers[1].enemyUnitsKilled[p]), 0);
    gUnits[1][v].pendingDamage = 0.0;
    DamageUnit(1, v, hp * 10, uint16_t(1 | OWNER_UNIT), 7);
    EXPECT_EQ(Val(gPlayers[1].enemyUnitsKilled[p]), 0);
    gUnits[1][v].pendingDamage = 0.0;
    int score = gUnits[0][k].score;
    DamageUnit(1, v, hp * 10, uint16_t(0 | OWNER_UNIT), k);
    EXPECT_EQ(Val(gPlayers[0].enemyUnitsKilled[p]), 1);
    // The shooter's score grows by the damageFlag of the tank type, separately from the side's
    // kill count.
    EXPECT_EQ(Val(gUnits[0][k].score), score + gUnitTypes[tank].damageFlag);
    // A dead shooter's slot earns nothing.
    gUnits[1][v].pendingDamage = 0.0;
    // The two credits part here: the side still counts its second kill, while the score of the
    // dead shooter stays as it was.
    gUnits[0][k].hitPoints = 0.0;
    DamageUnit(1, v, hp * 10, uint16_t(0 | OWNER_UNIT), k);
    EXPECT_EQ(Val(gPlayers[0].enemyUnitsKilled[p]), 2);
    EXPECT_EQ(Val(gUnits[0][k].score), score + gUnitTypes[tank].damageFlag);
}

// Warnings by the outbox: a unit warning only after a quiet minute, the base's every 20 s.
TEST_F(Combat, WarningsComeAfterQuietTimesOnly)
{
    // Counts the messages with this id for side 0. The outbox is not cleared between the checks,
    // so the expected numbers are running totals.
    auto Messages = [](int text) {
        int n = 0;
        for (int i = 0; i < OutboxCount(); i++)
            if (OutboxAt(i)->kind == OUT_MESSAGE && OutboxAt(i)->id == text && OutboxAt(i)->side == 0) n++;
        return n;
    };
    int tank = SpawnUnitAtCell(20, 20, DefsFindUnit("U_H_TANK"), 0);
    int base = SpawnBuilding(0, DefsFindBuilding("B_H_BASE"), 30, 30);
    ASSERT_TRUE(tank && base);
    // Moves well past any earlier hit, so the first one here is sure to follow a quiet minute.
    double t0 = gGameTime + 100.0;
    OutboxClear();
    // A hit every 30 s for three minutes: the first warns, the others fall inside the minute.
    for (int k = 0; k < 6; k++) {
        // The clock is set directly and no ticks run. The tiny damage keeps the tank alive through
        // all hits.
        gGameTime = t0 + 30.0 * k;
        DamageUnit(0, tank, 0.01, uint16_t(1 | OWNER_UNIT), 3);
    }
    EXPECT_EQ(Messages(115), 1);
    // The quiet time runs from the last hit, not from the last warning: the hits at 60 to 150 s
    // stay silent though a minute has passed since the first. This one comes 61 s after the hit at
    // 150 s and warns again.
    gGameTime = t0 + 30.0 * 5 + 61.0;
    DamageUnit(0, tank, 0.01, uint16_t(1 | OWNER_UNIT), 3);
    EXPECT_EQ(Messages(115), 2);
    // The own side's hit warns nobody.
    gGameTime += 100.0;
    DamageUnit(0, tank, 0.01, uint16_t(0 | OWNER_UNIT), 3);
    EXPECT_EQ(Messages(115), 2);
    // The base under a hit every 5 s for a minute: at 0, 25 and 50 s (every 20 s and more).
    double t1 = gGameTime + 100.0;
    // For the base the time runs from the last warning, so steady hits do not hold it back. The
    // gap must exceed 20 s: the hit at exactly 20 s is silent and the one at 25 s warns. The next
    // after 50 s would be at 75 s, beyond the loop.
    for (int k = 0; k <= 12; k++) {
        gGameTime = t1 + 5.0 * k;
        DamageBuilding(0, base, 0.01, uint16_t(1 | OWNER_UNIT), 3);
    }
    EXPECT_EQ(Messages(2), 3);
    OutboxClear();
}

TEST_F(Combat, WeaponBookkeepingTable)
{
    int tank = DefsFindUnit("U_H_TANK");
    int s = SpawnUnitAtCell(20, 20, tank, 0);
    int t = SpawnUnitAtCell(23, 20, tank, 1);
    ASSERT_TRUE(s && t);
    Unit& u = gUnits[0][s];
    int tx, ty;
    UnitPixelPosition(1, t, &tx, &ty);
    // A pocket of -1 means unlimited magazines, and -1 for shotsUntilDone means the weapon must
    // still be active after all tries.
    struct Row { const char* weapon; int ammo; int pocket; int shotsUntilDone; int projectilesPerShot; };
    const Row rows[] = {
        {"W_RIFLE", 3, 2, 6, 1},     // two magazines of three: six shots, then exhausted
        {"W_RIFLE", 3, -1, -1, 1},   // unlimited magazines never run out
        {"W_CANNON", 3, -1, -1, 2},  // double projectile: two per round
        {"W_ROCKET", 3, -1, -1, 2},  // double of the 128 sectors
        {"W_DUD", 3, 2, 0, 0},       // kind 7: nothing, and the load stays
    };
    for (const Row& r : rows) {
        int w = DefsFindWeapon(r.weapon);
        ASSERT_GT(w, 0) << r.weapon;
        // The definition is changed along with the slot, because a magazine is refilled from its
        // ammo value.
        gWeaponDefs[w].ammo = r.ammo;
        WeaponSlot& ws = u.weapons[0];
        ws.weaponDef = uint8_t(w);
        ws.active = ws.loaded = 1;
        ws.roundsLeft = r.ammo;
        ws.magazinesLeft = r.pocket;
        int shots = 0;
        // Twenty tries are far more than the six shots of the limited rifle, so a weapon that
        // should run out has every chance to do so.
        for (int k = 0; k < 20; k++) {
            // No unit tick runs here, so the loop does the reloading itself.
            ws.loaded = 1;
            if (ws.roundsLeft == 0) ws.roundsLeft = r.ammo;   // the reload tick refills it
            int before = ProjectilesLive();
            UnitFireWeapons(0, s, 0, uint16_t(1 | OWNER_UNIT), t, tx, ty);
            int made = ProjectilesLive() - before;
            if (made) {
                EXPECT_EQ(made, r.projectilesPerShot) << r.weapon;
            }
            // A shot normally shows as new entries in the projectile table. For projectileKind 3
            // the spent load counts as well, so a shot without a new entry is not missed.
            if (made || (gWeaponDefs[w].projectileKind == 3 && !ws.loaded)) shots++;
            // For the limited rifle, shots one to three empty the first magazine, the refill
            // allows three more, and the sixth clears active and ends the loop.
            if (!ws.active) break;
        }
        if (r.shotsUntilDone >= 0) {
            EXPECT_EQ(shots, r.shotsUntilDone) << r.weapon;
            // The dud fires nothing and therefore must not be used up either: it stays active.
            EXPECT_EQ(Val(ws.active), r.shotsUntilDone ? 0 : 1) << r.weapon;
        } else {
            EXPECT_EQ(Val(ws.active), 1) << r.weapon;
        }
        if (strcmp(r.weapon, "W_DUD") == 0) {
            EXPECT_EQ(Val(ws.loaded), 1);
        }
        // Nothing moves the projectiles on, so they are dropped here before they pile up over the
        // rows.
        ProjectilesClear();
    }
}

TEST_F(Combat, ProjectileTable)
{
    int rifle = DefsFindWeapon("W_ROCKET");
    WeaponDef& w = gWeaponDefs[rifle];
    // A trail of 0.1 s on a 0.35-s flight leaves three puffs at 0.1, 0.2 and 0.3 s.
    w.smokeTime = 0.1;
    w.length = 200;
    w.missing[0] = 0;
    // Flight time is speed * distance / length. The distance is 320 pixels, so 0.21875 * 320 / 200
    // gives the 0.35 s.
    w.speed = 0.35 * 200 / 320.0;
    w.aimMode = 0;
    ProjectilesClear();
    ASSERT_EQ(LaunchProjectile(320, 320, 0, 640, 320, 0, rifle, 1, 0, 0, uint16_t(0 | OWNER_UNIT), 0), 1);
    EXPECT_NEAR(Val(gProjectiles[1].flightTime), 0.35, 1e-9);
    double t0 = gGameTime;
    for (int i = 0; i < 3; i++) {
        // Updates come at 0.15, 0.30 and 0.45 s, deliberately out of step with the puffs: their
        // times must follow the trail interval and not the moment of the update. The third lies
        // past the flight time and ends the flight.
        gGameTime = t0 + 0.15 * (i + 1);
        // ProjectileUpdate takes no argument; it works on the entry this pointer names.
        gTickProjectile = &gProjectiles[1];
        if (gProjectiles[1].inUse) ProjectileUpdate();
    }
    int trails = 0;
    for (int i = 1; i < MAP_EFFECTS; i++)
        if (gMapEffects[i].inUse && gMapEffects[i].frame == w.smokeAnim) {
            trails++;
            double at = gMapEffects[i].time - t0;
            EXPECT_NEAR(at, 0.1 * trails, 1e-9);
            // Each puff lies where the projectile was at the puff's own time: at 0.1 s that is 320
            // + int(91.4) = 411, at 0.2 s 502 and at 0.3 s 594.
            EXPECT_EQ(int(gMapEffects[i].x), 320 + int(at / 0.35 * 320));
        }
    EXPECT_EQ(trails, 3);
    EXPECT_EQ(ProjectilesLive(), 0);

    // A homing rocket whose target dies flies on to the last point it knew.
    ProjectilesClear();
    w.aimMode = 1;
    w.smokeTime = 0.0;
    int tgt = SpawnAirUnit(25, 20, DefsFindUnit("U_A_HOVERER"), 1, CREATE_LIMIT_SETUP);
    int hx, hy;
    UnitPixelPosition(1, tgt, &hx, &hy);
    gGameTime = t0;
    ASSERT_EQ(LaunchProjectile(320, 640, 0, hx, hy, gUnits[1][tgt].altitude, rifle, 2, uint16_t(1 | OWNER_UNIT), tgt,
                               uint16_t(0 | OWNER_UNIT), 0), 1);
    EXPECT_EQ(Val(gProjectiles[1].homingSlot), tgt);
    // Only the hit points are cleared, so the slot still holds a unit and the projectile has to
    // notice by itself that it is dead.
    gUnits[1][tgt].hitPoints = 0.0;
    gGameTime = t0 + 0.01;
    gTickProjectile = &gProjectiles[1];
    ProjectileUpdate();
    EXPECT_EQ(Val(gProjectiles[1].targetX), hx);
    // Homing never takes a side beyond 7 or a slot outside 1..99.
    ASSERT_EQ(LaunchProjectile(320, 640, 0, hx, hy, 0, rifle, 2, uint16_t(0x8B), 5, uint16_t(0 | OWNER_UNIT), 0), 1);
    EXPECT_EQ(Val(gProjectiles[2].homingSlot), 0);

    // No flight time: arrives in its first step.
    ProjectilesClear();
    // Start and target are the same point, so the distance and with it the flight time are zero.
    // The update must handle that without any time passing.
    ASSERT_EQ(LaunchProjectile(320, 320, 0, 320, 320, 0, rifle, 1, 0, 0, uint16_t(0 | OWNER_UNIT), 0), 1);
    EXPECT_EQ(Val(gProjectiles[1].flightTime), 0.0);
    gTickProjectile = &gProjectiles[1];
    ProjectileUpdate();
    EXPECT_EQ(ProjectilesLive(), 0);

    // A full table drops the shot silently.
    ProjectilesClear();
    w.aimMode = 0;
    // One less than the table size, because entry 0 is the header.
    for (int i = 0; i < PROJECTILES - 1; i++)
        ASSERT_EQ(LaunchProjectile(320, 320, 0, 640, 320, 0, rifle, 1, 0, 0, uint16_t(0 | OWNER_UNIT), 0), 1);
    // Counted before the refused launch, to show that a dropped shot leaves no effect behind
    // either.
    int effects = EffectsLive();
    EXPECT_EQ(LaunchProjectile(320, 320, 0, 640, 320, 0, rifle, 1, 0, 0, uint16_t(0 | OWNER_UNIT), 0), 0);
    EXPECT_EQ(ProjectilesLive(), PROJECTILES - 1);
    EXPECT_EQ(EffectsLive(), effects);
    ProjectilesClear();
    SessionRunnerInit();   // the weapon values changed here
}

TEST_F(Combat, TowerTable)
{
    int bt = DefsFindBuilding("B_H_TOWER");
    int b = SpawnBuilding(0, bt, 20, 20);
    ASSERT_GT(b, 0);
    TowerWeaponSlot* t = TowerOf(0, b);
    ASSERT_NE(t, nullptr);
    // Two enemies in range, one straight ahead (farther) and one behind: the one ahead.
    int tank = DefsFindUnit("U_A_SKIMMER");
    // Seven cells away against two for the other one, both within the range of 9. The choice must
    // follow the turn the tower has to make, not the distance.
    int ahead = SpawnUnitAtCell(20, 27, tank, 1);    // +y: direction 1
    int behind = SpawnUnitAtCell(20, 18, tank, 1);   // -y: direction 13
    t->facing = 1;
    uint16_t owner = 0;
    int slot = 0;
    ASSERT_EQ(TowerFindTarget(0, b, &owner, &slot), 1);
    EXPECT_EQ(slot, ahead);
    EXPECT_EQ(owner, uint16_t(1 | OWNER_UNIT));
    // Turning the tower round is the only change, and the choice flips with it.
    t->facing = 13;
    ASSERT_EQ(TowerFindTarget(0, b, &owner, &slot), 1);
    EXPECT_EQ(slot, behind);
    // A friendly side is no target.
    AllianceSet(0, 1, 1);
    EXPECT_EQ(TowerFindTarget(0, b, &owner, &slot), 0);
    AllianceSet(0, 1, 2);

    // The sweeps run 30, 60, 50, 40, 30 steps; an idle tower searches every fifth step.
    UnitRemoveGround(1, ahead);
    UnitRemoveGround(1, behind);
    gUnits[1][ahead].hitPoints = gUnits[1][behind].hitPoints = 0;
    gBuildings[0][b].activity = 122;
    int lengths[5] = {};
    int k = 0, last = t->turnDir;
    // 30 + 60 + 50 + 40 + 30 = 210 calls, just enough for the five sweeps. A change of turnDir
    // closes a sweep, and the call that makes it still counts for the sweep it ends.
    for (int i = 0; i < 210 && k < 5; i++) {
        // The handler reads its side, slot and building from these globals, which the tick loop
        // otherwise sets.
        gTickSide = 0;
        gTickSlot = uint16_t(b);
        gTickBuilding = &gBuildings[0][b];
        // A budget of exactly one cycleStep makes each call advance the tower by one step, so
        // calls can be counted as steps.
        gStepBudget = gBuildingTypes[bt].cycleStep;
        TowerStateScan();
        lengths[k]++;
        if (t->turnDir != last) { last = t->turnDir; k++; }
    }
    EXPECT_EQ(lengths[0], 30);
    EXPECT_EQ(lengths[1], 60);
    EXPECT_EQ(lengths[2], 50);
    EXPECT_EQ(lengths[3], 40);
    EXPECT_EQ(lengths[4], 30);

    // A weapon for the ground only does not fire on a flyer.
    int w = t->weapon;
    // Bit 1 allows ground targets and bit 2 air targets. The last argument of TowerFire is the
    // kind being shot at.
    gWeaponDefs[w].targetMask = 1;
    t->loaded = 1;
    int before = ProjectilesLive();
    TowerFire(0, b, 640, 640, 96, 2);
    EXPECT_EQ(ProjectilesLive(), before);
    // A refused shot must not cost the load, or the tower would reload for nothing.
    EXPECT_EQ(Val(t->loaded), 1);
    TowerFire(0, b, 640, 640, 0, 1);
    EXPECT_EQ(ProjectilesLive(), before + 1);
    EXPECT_EQ(Val(t->loaded), 0);
    EXPECT_EQ(Val(t->reloadLeft), gWeaponDefs[w].shortTime);
    gWeaponDefs[w].targetMask = 3;
    // Order 123 refuses a target outside the range and a dead one.
    int far = SpawnUnitAtCell(40, 40, tank, 1);
    EXPECT_EQ(TowerSetTarget(0, b, uint16_t(1 | OWNER_UNIT), far), 0);
    int near = SpawnUnitAtCell(23, 22, tank, 1);
    EXPECT_EQ(TowerSetTarget(0, b, uint16_t(1 | OWNER_UNIT), near), 1);
    gUnits[1][near].hitPoints = 0;
    EXPECT_EQ(TowerSetTarget(0, b, uint16_t(1 | OWNER_UNIT), near), 0);
}

TEST_F(Combat, RecordChecksRefuseWhatTheStepCannotUse)
{
    // Static storage keeps these whole tables off the stack, and the lambdas can use them without
    // capturing.
    static Projectile p[PROJECTILES];
    static MapEffect e[MAP_EFFECTS];
    static TowerWeaponSlot t[8][TOWER_SLOTS];
    const char* why = nullptr;
    // Builds a valid table with one live entry, applies one change and runs the check. As
    // everything else is valid, a refusal can only come from the changed field.
    auto Proj = [&](void (*change)(Projectile&)) {
        memset(p, 0, sizeof p);
        int32_t one = 1;
        memcpy(&p[0].inUse, &one, 4);
        p[1].inUse = 1;
        p[1].weapon = 1;
        p[1].targetKind = 1;
        p[1].ownerWord = 0x80;
        change(p[1]);
        return ProjectilesCheck(p, PROJECTILES, &why);
    };
    // The unchanged record has to pass, otherwise the refusals below would prove nothing.
    EXPECT_EQ(Proj([](Projectile&) {}), 0);
    EXPECT_EQ(Proj([](Projectile& r) { r.inUse = 2; }), -1);
    EXPECT_EQ(Proj([](Projectile& r) { r.inUse = 0; }), -1) << "the header counts one";
    // Just past the last valid weapon index, 31. Several rows sit on such an edge, like slot 100
    // after 99.
    EXPECT_EQ(Proj([](Projectile& r) { r.weapon = 32; }), -1);
    EXPECT_EQ(Proj([](Projectile& r) { r.x = 65535; }), -1);
    EXPECT_EQ(Proj([](Projectile& r) { r.targetKind = 3; }), -1);
    EXPECT_EQ(Proj([](Projectile& r) { r.homingSide = 9; r.homingSlot = 4; }), -1);
    EXPECT_EQ(Proj([](Projectile& r) { r.homingSlot = 100; }), -1);
    EXPECT_EQ(Proj([](Projectile& r) { r.ownerWord = 0x8C; }), -1);
    EXPECT_EQ(Proj([](Projectile& r) { r.frame = 99999; }), -1);
    // A NaN compares false with every bound, so a check written as "too small or too large" would
    // let it through.
    EXPECT_EQ(Proj([](Projectile& r) { r.flightTime = std::nan(""); }), -1);

    memset(e, 0, sizeof e);
    int32_t one = 1;
    memcpy(&e[0].inUse, &one, 4);
    e[1].inUse = 1;
    EXPECT_EQ(EffectsCheck(e, MAP_EFFECTS, &why), 0);
    e[1].layer = 3;
    EXPECT_EQ(EffectsCheck(e, MAP_EFFECTS, &why), -1);
    e[1].layer = 0;
    e[1].frame = -1;
    EXPECT_EQ(EffectsCheck(e, MAP_EFFECTS, &why), -1);

    // Towers have one row per side with its own header: the first two bytes of entry 0 hold the
    // count, here for side 2. The record is rebuilt for each call, as above.
    auto Tower = [&](void (*change)(TowerWeaponSlot&)) {
        memset(t, 0, sizeof t);
        uint16_t n = 1;
        memcpy(&t[2][0].building, &n, 2);
        t[2][1] = TowerWeaponSlot{};
        t[2][1].building = 7;
        t[2][1].facing = 1;
        t[2][1].turnDir = 1;
        t[2][1].range = 9;
        change(t[2][1]);
        return TowersCheck(&t[0][0], 8, &why);
    };
    EXPECT_EQ(Tower([](TowerWeaponSlot&) {}), 0);
    EXPECT_EQ(Tower([](TowerWeaponSlot& r) { r.range = 129; }), -1);
    // Facings run from 1 to 24, so 25 is the first one outside.
    EXPECT_EQ(Tower([](TowerWeaponSlot& r) { r.facing = 25; }), -1);
    EXPECT_EQ(Tower([](TowerWeaponSlot& r) { r.turnDir = 0; }), -1);
    EXPECT_EQ(Tower([](TowerWeaponSlot& r) { r.targetOwner = 0x89; r.targetSlot = 3; }), -1);
    EXPECT_EQ(Tower([](TowerWeaponSlot& r) { r.weapon = 40; }), -1);

    // All-zero units must pass: an empty weapon slot is valid.
    Unit u[2] = {};
    EXPECT_EQ(UnitWeaponSlotsCheck(u, 2, &why), 0);
    u[1].weapons[2].weaponDef = 32;
    EXPECT_EQ(UnitWeaponSlotsCheck(u, 2, &why), -1);
    // Made valid again first, so that the next refusal is caused by loaded alone.
    u[1].weapons[2].weaponDef = 3;
    u[1].weapons[2].loaded = 2;
    EXPECT_EQ(UnitWeaponSlotsCheck(u, 2, &why), -1);
}

TEST_F(Combat, ABuilderKilledWhileDeployingGivesItsSiteBack)
{
    int lander = Unit0("U_H_LANDER", 0, 15, 15);
    ASSERT_TRUE(UnitCmdGotoDirect(0, lander, 22, 22));
    // State 23 is the deploying state, in which the site is already claimed but no building exists
    // yet.
    for (int i = 0; i < 4000 && gUnits[0][lander].state != 23; i++) SessionRunnerSteps(1);
    ASSERT_EQ(Val(gUnits[0][lander].state), 23);
    int base = gUnitTypes[gUnits[0][lander].type].equivalentBuilding;
    int ox, oy;
    // Worked out while the lander still lives, since its cell is what the footprint is derived
    // from.
    BuildFootprintOrigin(gUnits[0][lander].type, gUnits[0][lander].cellX, gUnits[0][lander].cellY, &ox, &oy);
    EXPECT_EQ(gPassability[MapIndex(ox, oy)], 0) << "the site is claimed";
    // Far more than any armour can absorb; the next unit tick applies it and has to release the
    // site in the same step.
    gUnits[0][lander].pendingDamage = 1e9;
    ASSERT_TRUE(Steps(1));
    EXPECT_EQ(Val(gUnits[0][lander].hitPoints), 0.0);
    int freed = 0;
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++) freed += gPassability[MapIndex(ox + i, oy + j)] != 0;
    EXPECT_GT(freed, 0) << "the site stays blocked";
    // The deploy was cut short, so the side must own no building.
    EXPECT_EQ(BuildingHeaderSlots(0), 0);
    (void)base;
}

// A plain TEST without the fixture, so no session is started and the map size has to be set here.
TEST(CombatDirections, SectorEdges)
{
    // 24 directions of 15 degrees and 128 sectors, clockwise from +y; edges pinned.
    struct Row { int dx, dy, d24, d128; };
    // Sector 1 is centred on +y and the numbers grow by way of -x, -y and +x. A quarter turn is 6
    // of the 24 and 32 of the 128, hence 1, 7, 13, 19 and 1, 33, 65, 97. For (100, 100) the angle
    // is 315 degrees: 315 / 15 + 1 = 22 and 315 / 360 * 128 + 1 = 113.
    const Row rows[] = {
        {0, 100, 1, 1}, {100, 0, 19, 97}, {0, -100, 13, 65}, {-100, 0, 7, 33},
        {100, 100, 22, 113}, {-100, 100, 4, 17},
    };
    MapSetSize(64, 64);
    for (const Row& r : rows) {
        EXPECT_EQ(DirectionTo(1000, 1000, 1000 + r.dx, 1000 + r.dy), r.d24) << r.dx << "," << r.dy;
        EXPECT_EQ(DirectionTo128(1000, 1000, 1000 + r.dx, 1000 + r.dy), r.d128) << r.dx << "," << r.dy;
    }
}

}  // namespace
