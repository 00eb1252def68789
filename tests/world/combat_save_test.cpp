// The combat tables in a planet state file: a battle's projectiles, effects and tower records
// come back as they were saved, and a damaged record makes the whole file refused.
#include <gtest/gtest.h>

#include <cstring>

#include "defs/defs.h"
#include "objects/create.h"
#include "objects/projectiles.h"
#include "objects/tables.h"
#include "objects/towers.h"
#include "tests/support/session_runner.h"
#include "tests/support/test_data_dir.h"
#include "world/digest.h"
#include "world/issue_unit.h"
#include "world/loop.h"
#include "world/map.h"
#include "world/save.h"
#include "world/session.h"

namespace {

uint64_t CombatDigest() {
    WorldDigestParts p;
    WorldDigestCompute(&p);
    return p.part[DIGEST_COMBAT];
}

TEST(CombatSave, TablesComeBackAndADamagedRecordIsRefused) {
    TestDataDirMake("combat-save");
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig cfg;
    cfg.sides = 2;
    ASSERT_EQ(SessionRunnerStart(cfg), 0);
    for (int x = 4; x < 30; x++)
        for (int y = 4; y < 30; y++) {
            int i = MapIndex(x, y);
            if ((gMapCells[i].occupantKind & 0xF0) == OCCUPANT_DECORATION) gMapCells[i].occupant = gMapCells[i].occupantKind = 0;
            if (gMapCells[i].occupantKind == 0) gPassability[i] = 1;
        }
    int a = SpawnUnitAtCell(10, 10, DefsFindUnit("U_H_TANK"), 0);
    int b = SpawnUnitAtCell(14, 10, DefsFindUnit("U_A_SKIMMER"), 1);
    ASSERT_GT(SpawnBuilding(0, DefsFindBuilding("B_H_TOWER"), 20, 20), 0);
    ASSERT_TRUE(a && b);
    ASSERT_TRUE(UnitCmdAttackDirect(0, a, 1, b, WEAPON_CHOICE_ANY));
    int32_t live = 0;
    for (int i = 0; i < 600 && !live; i++) {
        SessionRunnerSteps(1);
        memcpy(&live, &gProjectiles[0].inUse, 4);
    }
    ASSERT_GT(live, 0);
    ASSERT_EQ(SavePlanetState(gCurrentPlanet), 1) << gSaveError;
    uint64_t saved = CombatDigest();
    SessionRunnerSteps(5);
    ASSERT_EQ(LoadPlanetState(gCurrentPlanet), 1) << gSaveError;
    EXPECT_EQ(CombatDigest(), saved);

    // A projectile of weapon 40 written into the file: refused whole, the world stays.
    for (int i = 1; i < PROJECTILES; i++)
        if (gProjectiles[i].inUse) { gProjectiles[i].weapon = 40; break; }
    ASSERT_EQ(SavePlanetState(gCurrentPlanet), 1) << gSaveError;
    ProjectilesClear();
    uint64_t before = CombatDigest();
    EXPECT_EQ(LoadPlanetState(gCurrentPlanet), 0);
    EXPECT_NE(strstr(gSaveError, "combat"), nullptr) << gSaveError;
    EXPECT_EQ(CombatDigest(), before);
}

}  // namespace
