// The hands' planet's quick types: a lobby game grants them once the base stands, a campaign
// never; placed and trained, each takes a few seconds, the ground type's weapon reaches aircraft
// and the tower's too.
#include <gtest/gtest.h>

#include <cstdlib>

#include "defs/defs.h"
#include "objects/economy.h"
#include "objects/panel_lists.h"
#include "objects/tables.h"
#include "tests/support/place_finished.h"
#include "tests/support/session_runner.h"
#include "world/issue_building.h"
#include "world/issue_unit.h"
#include "world/map.h"
#include "world/session.h"

namespace {

const char* const kQuick[] = {"B_H_QUICKWORKS", "B_H_QUICKDOCK", "B_H_QUICKBARRACKS", "B_H_QUICKTOWER"};

bool InBuildList(int side, int type) {
    for (int32_t t : gPanelBuildLists[side])
        if (t == type) return true;
    return false;
}


int FindBuilding(int side, int type) {
    for (int s = 1; s < SIDE_SLOTS; s++)
        if (gBuildings[side][s].type == type) return s;
    return 0;
}

int CountUnits(int side, int type) {
    int n = 0;
    for (int s = 1; s < SIDE_SLOTS; s++) n += gUnits[side][s].type == type;
    return n;
}

// The local start unit lands as the base; the steps until the base is finished, or -1.
int LandTheBase(int side) {
    int su = gPlayers[side].startUnit[gCurrentPlanet];
    if (su <= 0) return -1;
    int base = gUnitTypes[gUnits[side][su].type].equivalentBuilding;
    int x = gUnits[side][su].cellX, y = gUnits[side][su].cellY;
    if (!UnitCmdGotoDirect(side, su, x, (y + 3) & gCellMaskY)) return -1;
    for (int i = 0; i < 3000; i++) {
        SessionRunnerSteps(1);
        int b = FindBuilding(side, base);
        if (b && gBuildings[side][b].activity != 100 && gUnits[side][su].type == 0) return i;
    }
    return -1;
}

int sType;
int sSlot;
bool Finished() {
    const Building& b = gBuildings[0][sSlot];
    return b.type == sType && (b.flags & 1) && b.activity != 100;
}

}  // namespace

TEST(QuickTypes, OnlyALobbyGameListsThemOnceTheBaseStands) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionRunConfig camp;
    camp.sides = 2;
    ASSERT_EQ(SessionRunnerStart(camp), 0) << gSessionError;
    ASSERT_GE(LandTheBase(0), 0);
    EXPECT_TRUE(InBuildList(0, DefsFindBuilding("B_H_HOUSING"))) << "the campaign's own list";
    for (const char* q : kQuick) EXPECT_FALSE(InBuildList(0, DefsFindBuilding(q))) << q << " in a campaign";

    SessionNetConfig net;
    net.flags[1] = 11;
    net.mapFile = "Input.mpm";
    ASSERT_EQ(SessionRunnerStartNetwork(net), 0) << gSessionError;
    EXPECT_EQ(gGameType, GAME_NET_SOLO);
    for (const char* q : kQuick) EXPECT_FALSE(InBuildList(0, DefsFindBuilding(q))) << q << " before the base";
    ASSERT_GE(LandTheBase(0), 0);
    for (const char* q : kQuick) EXPECT_TRUE(InBuildList(0, DefsFindBuilding(q))) << q;
}

// Each quick building stands within 10 s of its placing; the works train the ground type and
// the squad within 10 s each once the yard and the quarters give them room.
TEST(QuickTypes, BuiltAndTrainedInSeconds) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    SessionNetConfig net;
    net.flags[1] = 11;
    net.mapFile = "Input.mpm";
    ASSERT_EQ(SessionRunnerStartNetwork(net), 0) << gSessionError;
    ASSERT_GE(LandTheBase(0), 0);
    PlayerResourceAdd(0, 1, 300);
    int baseX = gPlayers[0].startX[gCurrentPlanet], baseY = gPlayers[0].startY[gCurrentPlanet];
    int slots[4] = {};
    for (int i = 0; i < 4; i++) {
        int type = DefsFindBuilding(kQuick[i]), x, y;
        ASSERT_GT(type, 0) << kQuick[i];
        ASSERT_TRUE(FreeSpot(type, (baseX - 6) & gCellMaskX, (baseY + 4 * i - 6) & gCellMaskY, &x, &y)) << kQuick[i];
        ASSERT_GT(BuildingCmdPlaceDirect(x, y, type, -2, 0), 0) << kQuick[i];
        SessionRunnerSteps(1);
        sType = type;
        sSlot = FindBuilding(0, type);
        ASSERT_GT(sSlot, 0) << kQuick[i];
        int64_t took = SessionRunnerUntil(Finished, 600);
        EXPECT_LT(took, 100) << kQuick[i] << " stands in a few seconds";
        ASSERT_TRUE(Finished()) << kQuick[i];
        slots[i] = sSlot;
    }
    SessionRunnerSteps(20);   // the yard and the quarters give their room on the next tick
    for (const char* unit : {"U_H_QUICKGUN", "U_H_QUICKSQUAD"}) {
        int type = DefsFindUnit(unit), before = CountUnits(0, type);
        ASSERT_GT(type, 0) << unit;
        ASSERT_TRUE(BuildingCmdTrainDirect(0, slots[0], type)) << unit;
        int steps = 0;
        while (CountUnits(0, type) == before && steps < 600) {
            SessionRunnerSteps(1);
            steps++;
        }
        EXPECT_LT(steps, 100) << unit << " trained in a few seconds";
        EXPECT_EQ(CountUnits(0, type), before + 1) << unit;
    }
    EXPECT_GT(gUnitTypes[DefsFindUnit("U_H_QUICKSQUAD")].squadSize, 0);
    // Both weapons reach aircraft.
    int gun = gUnitTypes[DefsFindUnit("U_H_QUICKGUN")].weapons[0].weapon;
    int tower = gBuildingTypes[DefsFindBuilding("B_H_QUICKTOWER")].weapon;
    for (int w : {gun, tower}) {
        ASSERT_GT(w, 0);
        EXPECT_EQ(gWeaponDefs[w].targetMask & 3, 3) << "weapon " << w << " reaches ground and aircraft";
    }
}
