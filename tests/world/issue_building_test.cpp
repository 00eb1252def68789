/*
 * Checks the orders issued for buildings and for whole sides, first as records in the order queue
 * and then by their effect once executed. Issuing a command fills in owner, codes and parameters,
 * or returns 0 and queues nothing when a condition fails. The game type decides whether the
 * console commands are accepted. The tests share global tables and queues, so the world is rebuilt
 * before each test and before each case of the table.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "defs/buildings.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "world/exec.h"
#include "world/issue_building.h"
#include "world/map.h"
#include "world/orders.h"
#include "world/outbox.h"
#include "world/session.h"

namespace {

// Each number serves both as a building type and as the slot of side 1 that holds a building of
// that type.
enum { FACTORY = 4, STORE = 5, PORT = 6, BASE = 7 };

// Gives side 1 four undamaged buildings with animSet and activity set, so that a case has to
// change just the one field it is about. The current planet is 2, which makes planet 2 "here" and
// planet 3 "elsewhere" in the launch cases.
void BuildingWorld()
{
    MapClearAll();
    MapSetSize(64, 64);
    TablesClear();
    OrderQueuesClear();
    gGameType = GAME_CAMPAIGN;
    gCurrentPlanet = 2;
    gVisionOfferMask = 0;
    const int classes[4][2] = {{FACTORY, 7}, {STORE, 14}, {PORT, 12}, {BASE, 6}};
    for (const auto& c : classes) {
        std::memset(&gBuildingTypes[c[0]], 0, sizeof(BuildingType));
        gBuildingTypes[c[0]].typeClass = c[1];
        gBuildingTypes[c[0]].maxHitPoints = 500.0;
        Building& b = gBuildings[1][c[0]];
        b.type = (uint16_t)c[0];
        b.hitPoints = 500.0;
        b.animSet = 1;
        b.activity = 140;
    }
}

// The issue function may first alter the fresh world and then send its command. The lambdas
// capture nothing, which lets them convert to plain function pointers.
struct IssuerCase {
    const char* what;
    int (*issue)();
    int code;          // expected code, 0 = nothing issued
};

// The table shows what picks a code. Bit value 2 in flags turns the toggle from 128 into 129. The
// port launches with 211 but refuses the current planet, while the base launches with 212 even
// there.
TEST(IssueBuilding, PreconditionsAndCodes)
{
    const IssuerCase cases[] = {
        {"train", [] { return BuildingCmdTrain(1, FACTORY, 3); }, 109},
        {"train without animSet", [] { gBuildings[1][FACTORY].animSet = 0; return BuildingCmdTrain(1, FACTORY, 3); }, 0},
        {"cancel while building", [] { gBuildings[1][FACTORY].activity = 100; return BuildingCmdTrainCancel(1, FACTORY, 3); }, 0},
        {"repair undamaged", [] { return BuildingCmdRepair(1, FACTORY); }, 0},
        {"repair damaged", [] { gBuildings[1][FACTORY].hitPoints = 100; return BuildingCmdRepair(1, FACTORY); }, 106},
        {"repair class 14", [] { gBuildings[1][STORE].hitPoints = 100; return BuildingCmdRepairDirect(1, STORE); }, 0},
        {"toggle staffed", [] { gBuildings[1][FACTORY].flags = 3; return BuildingCmdSwitchToggle(1, FACTORY); }, 129},
        {"toggle unstaffed", [] { gBuildings[1][FACTORY].flags = 1; return BuildingCmdSwitchToggle(1, FACTORY); }, 128},
        {"launch port elsewhere", [] { return BuildingCmdTransitLaunch(1, PORT, 3); }, 211},
        {"launch port here", [] { return BuildingCmdTransitLaunch(1, PORT, 2); }, 0},
        {"launch base here", [] { return BuildingCmdTransitLaunch(1, BASE, 2); }, 212},
        {"launch from a factory", [] { return BuildingCmdTransitLaunch(1, FACTORY, 3); }, 0},
        {"release docked", [] { return BuildingCmdReleaseDocked(1, FACTORY); }, 230},
        {"no building", [] { return BuildingCmdDismantle(1, 50); }, 0},
    };
    for (const IssuerCase& c : cases) {
        BuildingWorld();
        int r = c.issue();
        // A refusal has to show twice: in the return value and in a queue that stayed empty.
        if (!c.code) {
            EXPECT_EQ(r, 0) << c.what;
            EXPECT_EQ(gOrderCount, 0) << c.what;
            continue;
        }
        // This is an ASSERT because the record read next exists only if the order was queued.
        ASSERT_EQ(gOrderCount, 1) << c.what;
        const OrderRecord& o = gOrderQueue[0];
        EXPECT_EQ(o.codeA, c.code) << c.what;
        EXPECT_EQ(o.codeB, c.code) << c.what;
        EXPECT_EQ(o.owner, 1 | OWNER_BUILDING) << c.what;
    }
}

TEST(IssueBuilding, ParametersLandWhereTheExecutorReadsThem)
{
    BuildingWorld();
    OrderParamsClear();
    BuildingCmdTrain(1, FACTORY, 3);
    BuildingCmdTowerAttackBuilding(1, FACTORY, 2, 9);
    BuildingCmdTransitLoadResource(1, PORT, 4, 250);
    BuildingCmdTransitLaunch(1, PORT, 5);
    // The four commands above fill records 0 to 3 in the order of the calls, so the index below
    // names the command.
    ASSERT_EQ(gOrderCount, 4);
    EXPECT_EQ(gOrderQueue[0].params[0], 3);
    EXPECT_EQ(gOrderQueue[0].params[1], 1);
    // The target's side and its building bit share one parameter, and the slot follows in the
    // next.
    EXPECT_EQ(gOrderQueue[1].params[5], 2 | OWNER_BUILDING);
    EXPECT_EQ(gOrderQueue[1].params[6], 9);
    // The places are not in argument order: the third argument, 4, goes to params[3] and the
    // fourth, 250, to params[2].
    EXPECT_EQ(gOrderQueue[2].params[3], 4);
    EXPECT_EQ(gOrderQueue[2].params[2], 250);
    EXPECT_EQ(gOrderQueue[3].params[6], 5);
}

TEST(IssueBuilding, SideOrdersFlagsAndTheConsoleInANetworkGame)
{
    BuildingWorld();
    ASSERT_GT(UnitCmdSetFlag(2, 7, 3), 0);
    ASSERT_GT(UnitCmdClearFlag(2, 7, 0), 0);
    EXPECT_EQ(gOrderQueue[0].codeA, 52);
    // A side order carries the bare side number as owner, without a building bit.
    EXPECT_EQ(gOrderQueue[0].owner, 2);
    EXPECT_EQ(gOrderQueue[0].target, 7);
    EXPECT_EQ(gOrderQueue[0].params[0], 3);
    EXPECT_EQ(gOrderQueue[1].codeA, 53);
    EXPECT_GT(PlayerCmdDestroyObject(0x80 | 3, 12), 0);
    EXPECT_EQ(gOrderQueue[2].owner, 3);   // the target's side owns the order
    // The parameter keeps the whole reference, 0x80 | 3 = 0x83, while the owner above is reduced
    // to side 3.
    EXPECT_EQ(gOrderQueue[2].params[2], 0x83);
    EXPECT_EQ(gOrderQueue[2].params[3], 12);
    EXPECT_GT(PlayerCmdRevealMap(0x15), 0);
    // The owner is the low digit of 0x15, so 5.
    EXPECT_EQ(gOrderQueue[3].owner, 5);
    EXPECT_GT(PlayerCmdShareVision(0, 4, 1), 0);
    // The offer is noted at once, without running the order: side 4 sets bit 4, and the call with
    // 0 clears it.
    EXPECT_EQ(gVisionOfferMask, 1 << 4);
    PlayerCmdShareVision(0, 4, 0);
    EXPECT_EQ(gVisionOfferMask, 0);

    // The tutorial and a lobby game alone play as single player: the cheats go out.
    OrderQueuesClear();
    gGameType = GAME_NET_SOLO;
    EXPECT_GT(PlayerCmdResourceChange(0, 1, 100), 0);
    EXPECT_GT(PlayerCmdRevealMap(0), 0);
    EXPECT_EQ(gOrderCount, 2);

    OrderQueuesClear();
    gGameType = GAME_NET;
    EXPECT_EQ(PlayerCmdResourceChange(0, 1, 100), 0);
    EXPECT_EQ(PlayerCmdRestoreFull(0x80, 3), 0);
    EXPECT_EQ(PlayerCmdCompleteProjects(0), 0);
    // The sum covers both ways out, so a refused command leaves neither a proposal nor an order.
    EXPECT_EQ(gProposalCount + gOrderCount, 0);
    EXPECT_GT(PlayerCmdSetAlliance(0, 2, 1), 0);   // alliances are no console code
}

TEST(IssueBuilding, ExecutorRunsTheSideActions)
{
    BuildingWorld();
    // Both objects start well below their maximum, 50 of 500 and 10 of 80, so a restore that did
    // nothing would show.
    gBuildings[1][FACTORY].hitPoints = 50.0;
    gUnitTypes[3].maxHitPoints = 80.0;
    gUnits[2][4].type = 3;
    gUnits[2][4].hitPoints = 10.0;
    PlayerCmdRestoreFull(0x40 | 1, FACTORY);
    PlayerCmdRestoreFull(0x80 | 2, 4);
    PlayerCmdDamageObject(0x80 | 2, 4);
    // Emptying the outbox and the parameters here makes the event searched for below come from the
    // execution that follows.
    OutboxClear();
    OrderParamsClear();
    // The 3 set here comes back as the side of the event.
    OrderParamSet(2, 3);
    OrderParamSet(3, 1);
    OrderQueueAdd(0, 1, 245, 245);
    OrderQueueExecute();
    EXPECT_EQ(gBuildings[1][FACTORY].hitPoints, 500.0);
    EXPECT_EQ(gUnits[2][4].hitPoints, 80.0);
    // The damage is 40, half of the type's 80, and waits in pendingDamage, so the hit points still
    // read 80.
    EXPECT_EQ(gUnits[2][4].pendingDamage, 40.0);
    // Shared sight is the view's business: an event for side 3, whose peer opens the fog.
    bool seen = false;
    for (int i = 0; i < OutboxCount(); i++) {
        const OutEvent* e = OutboxAt(i);
        if (e->kind == OUT_SIGHT_SHARE && e->side == 3 && e->id == 1 && e->a == 1) seen = true;
    }
    EXPECT_TRUE(seen);
}

}  // namespace
