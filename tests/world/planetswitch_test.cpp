// Travelling between the demo planets in a headless campaign: a pad launched from planet 1
// with marines and people lifts off as its ship, which lands on planet 2 as a pad again and
// unloads them; planet 1 read back is the planet that was left. Besides: the
// catch-up steps and the assault force.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "defs/buildings.h"
#include "defs/defs.h"
#include "defs/planets.h"
#include "defs/units.h"
#include "objects/create.h"
#include "objects/economy.h"
#include "objects/tables.h"
#include "objects/transits.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "world/digest.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/outbox.h"
#include "world/planetswitch.h"
#include "world/save.h"
#include "world/session.h"

namespace fs = std::filesystem;

namespace {

uint64_t PlanetPartsDigest() {
    WorldDigestParts p;
    WorldDigestCompute(&p);
    uint64_t h = 0;
    const int parts[] = {DIGEST_UNITS, DIGEST_BUILDINGS, DIGEST_MAP, DIGEST_DEPOSITS, DIGEST_ORDERS, DIGEST_SIGHT, DIGEST_PATHS, DIGEST_TIME};
    for (int k : parts) h = h * 1099511628211ull ^ p.part[k];
    return h;
}

void RunCatchUp(int steps) {
    for (int i = 0; i < steps; i++) TravelGameTick();
    EnterPlanet();
}

// Steps of the running game with the global clock moving along.
void Steps(int n) {
    for (int i = 0; i < n; i++) {
        gStepTime = 0.1;
        gGameTime += gStepTime;
        gTimeAccum = gGameTime;
        GameTick();
    }
}

int CreateAt(int side, const char* name, int x, int y, int subSlot) {
    int type = DefsFindBuilding(name);
    if (type <= 0 || !BuildingFootprintFree(x, y, type)) return 0;
    int slot = 0;
    for (int s = 1; s < SIDE_SLOTS && !slot; s++) if (!gBuildings[side][s].type) slot = s;
    CreateBuilding(x, y, slot, type, -2, side, subSlot);
    PowerOnPlace(side, slot);
    gBuildings[side][slot].animSet = 1;
    return slot;
}

TEST(PlanetSwitch, MilestoneTransitAndTravelThereAndBack) {
    std::string dir = TestDataDirMake("planetswitch-milestone");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    const int home = gCurrentPlanet;
    const int kessa = DefsFindPlanet("PL_KESSA");
    ASSERT_GT(kessa, 0);
    ASSERT_NE(kessa, home);
    gStarSystems[1].planets[1] = kessa;
    SessionSetLive(1);
    // The start unit lands and becomes the base, whose power the pad runs on.
    int su = gPlayers[0].startUnit[home];
    ASSERT_GT(su, 0);
    ASSERT_TRUE(UnitCmdGotoDirect(0, su, (gUnits[0][su].cellX + 3) & gCellMaskX, (gUnits[0][su].cellY + 3) & gCellMaskY));
    for (int i = 0; i < 3000 && gPlayers[0].presence[home] == 0; i++) Steps(1);
    ASSERT_NE(gPlayers[0].presence[home], 0) << "the start unit never landed";
    Steps(20);

    // A staffed pad with two parked units; people and the units go to planet 2.
    gPopulation[0].free = gPopulation[0].total = 10;
    gPopulation[0].exactTotal = 10;
    int pad = 0;
    {
        const Building& base = gBuildings[0][gPlayers[0].presence[home]];
        for (int r = 4; r < 12 && !pad; r++)
            for (int d = -r; d <= r && !pad; d++)
                pad = CreateAt(0, "B_H_PAD", (base.cellX + d) & gCellMaskX, (base.cellY + r) & gCellMaskY, 7);
    }
    ASSERT_GT(pad, 0);
    // Two marines trained into the pad's dock.
    const int marines = DefsFindUnit("U_H_MARINES_1");
    ASSERT_GT(marines, 0);
    int units = 0;
    for (int k = 0; k < 2; k++) {
        UnitHeaderLimitCount(0)++;
        if (ProduceGroundUnit(marines, 0, gBuildings[0][pad].subSlot)) {
            PlayerUnitCountAdd(0, uint16_t(marines));
            units++;
        } else {
            UnitHeaderLimitCount(0)--;
        }
    }
    ASSERT_GE(units, 1);
    for (int k = 1; k < 10; k++) gResourceStocks[0].amount[k] = 500;   // the flight's fuel
    gBuildings[0][pad].progress = gBuildingTypes[gBuildings[0][pad].type].buildTime - 0.05;
    // Built, then its landing cycle: the pad takes orders once it is idle.
    for (int i = 0; i < 400 && (gBuildings[0][pad].activity == 100 || gBuildings[0][pad].activity == 133); i++) Steps(1);
    ASSERT_EQ(gBuildings[0][pad].flags, 3) << "the pad is neither powered nor staffed";
    gBuildings[0][pad].hitPoints = gBuildingTypes[gBuildings[0][pad].type].maxHitPoints;   // a damaged pad does not launch
    OrderParamsClear();
    OrderParamSet(1, 4);
    OrderQueueAdd(uint16_t(pad), OWNER_BUILDING | 0, 219, 0);   // load 4 people
    OrderParamsClear();
    OrderParamSet(6, kessa);
    OrderQueueAdd(uint16_t(pad), OWNER_BUILDING | 0, 210, 0);   // launch with the docked units
    Steps(1);
    int r = gBuildings[0][pad].transit;
    ASSERT_GE(r, 1);
    TransitRecord& t = gTransits[0][r];
    EXPECT_EQ(t.people, 4);
    EXPECT_EQ(t.destination, kessa);
    EXPECT_GT(t.duration, 10.0);
    EXPECT_NE(t.cargo[0].typeGroup, 0);
    EXPECT_EQ(gBuildings[0][pad].activity, 4);                   // the pad lifted off as its ship
    const int fuel = gBuildingTypes[gBuildings[0][pad].type].cargo[0].kind;
    EXPECT_EQ(gResourceStocks[0].amount[fuel], 500 - gBuildingTypes[gBuildings[0][pad].type].cargo[0].amount);
    EXPECT_EQ(gPlayers[0].pendingArrival[home], r);
    // The pad's launch makes the carrier, which climbs out and leaves for the line: the record
    // is in flight and the departure lock on planet 1 is let go.
    for (int i = 0; i < 3000 && t.state != TRANSIT_IN_FLIGHT; i++) Steps(1);
    ASSERT_EQ(t.state, TRANSIT_IN_FLIGHT);
    EXPECT_NE(t.carrierType, 0);
    EXPECT_EQ(gPlayers[0].pendingArrival[home], 0);
    Steps(30);
    const uint64_t left = PlanetPartsDigest();
    const double leftAt = gGameTime;

    // Travel to planet 2: planet 1 goes to its file, planet 2 is built and caught up; the sides'
    // relations go with the player.
    uint8_t relations[8][8];
    memcpy(relations, gAlliances, sizeof relations);
    ASSERT_EQ(relations[0][1], 2) << "side 1 is side 0's enemy";
    int steps = SwitchPlanet(kessa);
    ASSERT_GE(steps, 0) << gSaveError;
    EXPECT_TRUE(fs::exists(dir + "/save/temp/save0" + std::to_string(home) + ".dat"));
    EXPECT_EQ(gCurrentPlanet, kessa);
    EXPECT_NE(gPlanetState[home], 0);
    EXPECT_DOUBLE_EQ(gPlanetLeaveTime[home], leftAt);
    // First visit: from time 0, in at most 100 steps of 0.1 s or more.
    EXPECT_EQ(steps, std::min(int(leftAt / 0.1), 100));
    EXPECT_EQ(gPlanetLive, -1);                                   // the catch-up tells nothing
    OutboxClear();
    TravelGameTick();
    for (int i = 0; i < OutboxCount(); i++) EXPECT_EQ(OutboxAt(i)->muted, 1);
    RunCatchUp(steps - 1);
    EXPECT_NEAR(gGameTime, gTimeAccum, 0.1 + 1e-9);
    EXPECT_EQ(memcmp(relations, gAlliances, sizeof relations), 0) << "the relations after the switch";

    // The flight ends on planet 2, where a pad's ship waits until the player lands it (the
    // strategic screen's land); it comes down at the side's start cell.
    for (int i = 0; i < 600 && t.state == TRANSIT_IN_FLIGHT; i++) Steps(1);
    EXPECT_EQ(t.state, TRANSIT_ARRIVED);
    EXPECT_EQ(t.location, kessa);
    ASSERT_GT(TransitPlaceCarrierLocal(0, r), 0);
    EXPECT_EQ(t.state, TRANSIT_LANDING);
    ASSERT_GT(t.carrierSlot, 0);
    const int ship = t.carrierSlot;
    EXPECT_EQ(gUnits[0][ship].transit, r);
    EXPECT_EQ(gUnits[0][ship].state, 48);
    for (int i = 0; i < 600 && gUnits[0][ship].state == 48; i++) Steps(1);
    // Sent to a site, it sets down and becomes a pad again, which unloads what it carried.
    const int peopleBefore = gPopulation[0].total;
    ASSERT_TRUE(UnitCmdGotoDirect(0, ship, (gUnits[0][ship].cellX + 3) & gCellMaskX, (gUnits[0][ship].cellY + 3) & gCellMaskY));
    for (int i = 0; i < 3000 && t.state == TRANSIT_LANDING; i++) Steps(1);
    ASSERT_EQ(t.state, TRANSIT_LOADING);
    ASSERT_GT(t.building, 0);
    const int newPad = t.building;
    for (int i = 0; i < 600 && gBuildings[0][newPad].activity == 133; i++) Steps(1);
    // Landed, the pad has put the units it carried into its dock; the people come out on
    // the player's order.
    EXPECT_NE(gBuildings[0][newPad].activity, 133);
    for (int c = 0; c < TRANSIT_CARGO; c++) EXPECT_EQ(t.cargo[c].typeGroup, 0) << "cargo entry " << c;
    int arrived = 0;
    for (int i = 1; i < SIDE_SLOTS; i++)
        if (gUnits[0][i].type && gUnits[0][i].dock == gBuildings[0][newPad].subSlot && gUnits[0][i].state == 31) arrived++;
    EXPECT_EQ(arrived, units);
    OrderParamsClear();
    OrderParamSet(1, 4);
    OrderQueueAdd(uint16_t(newPad), OWNER_BUILDING | 0, 220, 0);   // unload 4 people
    Steps(1);
    EXPECT_EQ(t.people, 0);
    EXPECT_EQ(gPopulation[0].total, peopleBefore + 4);

    // And back: planet 1 read back is the planet that was left.
    Steps(10);
    ASSERT_EQ(gPlanetState[home] != 0, true);
    steps = SwitchPlanet(home);
    ASSERT_GE(steps, 0) << gSaveError;
    EXPECT_EQ(PlanetPartsDigest(), left);
    EXPECT_GT(steps, 0);
    RunCatchUp(steps);
    EXPECT_EQ(gCurrentPlanet, home);
    EXPECT_TRUE(fs::exists(dir + "/save/temp/save0" + std::to_string(kessa) + ".dat"));
    EXPECT_EQ(gPlanetLive, 1);

    // A planet whose file is damaged is not entered: the game stays where it was.
    std::string kessaFile = dir + "/save/temp/save0" + std::to_string(kessa) + ".dat";
    fs::resize_file(kessaFile, fs::file_size(kessaFile) / 2);
    const uint64_t here = PlanetPartsDigest();
    EXPECT_EQ(SwitchPlanet(kessa), -1);
    EXPECT_NE(gSaveError[0], 0);
    EXPECT_EQ(gCurrentPlanet, home);
    EXPECT_EQ(PlanetPartsDigest(), here);
    EXPECT_EQ(gPlanetLive, 1);
    // The save game holds both planets of the system.
    ASSERT_EQ(SaveGame("two_planets"), 1) << gSaveError;
}

TEST(PlanetSwitch, CatchUpSteps) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    gNetStepLength = 0.1;
    gGameTime = 1000.0;
    gTimeAccum = 1400.0;
    EXPECT_EQ(CatchUpPlanetTime(), 100);
    EXPECT_DOUBLE_EQ(gGameTime, 1100.0);                         // 100 s skipped at once
    EXPECT_DOUBLE_EQ(gStepTime, 3.0);
    gGameTime = 50.0;
    gTimeAccum = 55.0;
    EXPECT_EQ(CatchUpPlanetTime(), 50);
    EXPECT_DOUBLE_EQ(gStepTime, 0.1);
    gTimeAccum = 40.0;
    EXPECT_EQ(CatchUpPlanetTime(), 0);
}

TEST(PlanetSwitch, AssaultForceAndLosses) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    int squadType = 0;
    for (int i = 1; i < MAX_UNIT_TYPES && !squadType; i++)
        if (gUnitTypes[i].squadSize > 0 && gUnitTypes[i].maxHitPoints > 0) squadType = i;
    if (!squadType) GTEST_SKIP() << "no squad unit type in the demo data";
    int bt = DefsFindBuilding("B_A_FORTRESS");
    ASSERT_GT(bt, 0);
    int building = CreateAt(1, "B_A_FORTRESS", 30, 30, 0);
    ASSERT_GT(building, 0);
    const BuildingType& t = gBuildingTypes[bt];
    int cx = 30 + t.sizeA / 2, cy = 30 + t.sizeB / 2;
    int nearUnit = SpawnUnitNear(cx + 14, cy, squadType, 0, 1);
    int farUnit = SpawnUnitNear(cx + 15, cy + 4, squadType, 0, 1);
    ASSERT_GT(nearUnit, 0);
    ASSERT_GT(farUnit, 0);
    gUnits[0][nearUnit].cellX = uint8_t(cx + 14); gUnits[0][nearUnit].cellY = uint8_t(cy);
    gUnits[0][farUnit].cellX = uint8_t(cx + 15); gUnits[0][farUnit].cellY = uint8_t(cy);
    gControlGroups[0].count = 2;
    gControlGroups[0].members[0] = uint16_t(nearUnit);
    gControlGroups[0].members[1] = uint16_t(farUnit);
    int size = gUnitTypes[squadType].squadSize;
    EXPECT_EQ(CollectTransferUnits(0, 1, building), size);         // 14 cells in, 15 out
    EXPECT_EQ(gTransferSlots[0].unitSlot, nearUnit);
    EXPECT_EQ(gTransferSlots[0].strength, 100);
    EXPECT_EQ(gAssaultBuildingStrength, 100);

    // Members at 50 on average: half the maximum, as pending damage.
    for (int m = 0; m < size; m++) gTransferSlots[m].strength = m % 2 ? 0 : 100;
    if (size % 2) gTransferSlots[size - 1].strength = 50;
    gAssaultBuildingStrength = 40;
    double maxHp = gUnitTypes[squadType].maxHitPoints;
    gUnits[0][nearUnit].pendingDamage = 0;
    ApplyTransferLosses();
    int sum = 0;
    for (int m = 0; m < size; m++) sum += gTransferSlots[m].strength;
    EXPECT_DOUBLE_EQ(gUnits[0][nearUnit].pendingDamage, gUnits[0][nearUnit].hitPoints - maxHp * sum / (size * 100.0));
    EXPECT_DOUBLE_EQ(gBuildings[1][building].pendingDamage, gBuildings[1][building].hitPoints - 40 * t.maxHitPoints / 100.0);

    // All fallen: the squad is lost and counted.
    for (int m = 0; m < size; m++) gTransferSlots[m].strength = 0;
    int lost = gPlayers[0].unitsLost[gCurrentPlanet];
    ApplyTransferLosses();
    EXPECT_EQ(gPlayers[0].unitsLost[gCurrentPlanet], lost + 1);
    // Strengths from the tactical mode are clamped.
    for (int m = 0; m < size; m++) gTransferSlots[m].strength = 1000;
    gUnits[0][nearUnit].pendingDamage = 0;
    ApplyTransferLosses();
    EXPECT_DOUBLE_EQ(gUnits[0][nearUnit].pendingDamage, 0.0);
}

}  // namespace
