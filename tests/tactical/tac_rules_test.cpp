// The rules on a stepped clock: rings, walking, fire, bullets, doors, teleports, reactions and
// the outcome, from small scenarios written here over the demo interior map.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/clock.h"
#include "tactical/tac_rules.h"
#include "tools/databuild.h"
#include "world/map.h"
#include "world/pathstore.h"
#include "world/planetswitch.h"

DbBytes DbTileSet(int variant);

namespace {

DbBytes gMap, gGround, gPortrait;
uint32_t gTick;
uint32_t Tick() { return gTick; }

void* Load(const char* name, uint32_t* size) {
    const DbBytes* b = strstr(name, ".tac") ? &gMap : strstr(name, ".tlo") ? &gGround : strstr(name, ".gfx") ? &gPortrait : nullptr;
    if (!b) return nullptr;
    void* p = malloc(b->size());
    memcpy(p, b->data(), b->size());
    *size = uint32_t(b->size());
    return p;
}

// Characters 1 (the player's) and 3 (a defender), guns 1 and 2, explosions 1 and 2.
const char* kDefs =
    "MAP \"x.tac\"\nGROUND \"Interior.tlo\"\n"
    "CHARACTER 1\n  WHO 0\n  ANGLE SEE 90\n  DISTANCE SEE 10\n  NUMBER GUN1 1\n  NUMBER GUN2 2\n  HEIGHT GUN1 40\n"
    "  KNEEL GUN1 20\n  ENERGY 100\n  SPEED 0.01\n  ROTATE 0.01\n  KNEEL   0.01\n  DEATH 0.01\n  MINE 0.01\n  RUN 2\n"
    "  FRAMES { 1, 1, 4, 1, 4, 4 }\n"
    "CHARACTER 3\n  WHO 1\n  ANGLE SEE 90\n  DISTANCE SEE 10\n  NUMBER GUN1 1\n  NUMBER GUN2 2\n  HEIGHT GUN1 40\n"
    "  KNEEL GUN1 20\n  ENERGY 50\n  SPEED 0.01\n  ROTATE 0.01\n  KNEEL   0.01\n  DEATH 0.01\n  MINE 0.01\n  RUN 2\n"
    "  FRAMES { 1, 1, 4, 1, 4, 4 }\n"
    "GUN 1\n  SPEED  0.001\n  SPEED FIRE 0.3\n  BULLETS 2\n  REPEAT 1.5\n  MAGAZINES 2\n  FRAMES 1\n  POWER 10\n"
    "  COLISION1 1\n  COLISION2 2\n  RANGE_KILL 2\n"
    "GUN 2\n  SPEED  0.001\n  SPEED FIRE 0.3\n  BULLETS 3\n  MAGAZINES 1\n  FRAMES 1\n  POWER 10\n"
    "EXPLOSION 1\n  SPEED 0.05\n  FRAMES 3\nEXPLOSION 2\n  SPEED 0.05\n  FRAMES 3\n"
    "DOOR 1\n  DIRECT Normal\n  SPEED 0.05\n  RIGHT {2, 2-3, 0-1}\n  X,Y {8,12}\n"
    "DETONATION\n  FRAMES 4\n  TIMER 10\nQUIT {2,2}\nTARGET {10,19}\n";

class TacRules : public ::testing::Test {
protected:
    void SetUp() override {
        if (gMap.empty()) {
            gMap = DbTacInteriorMap();
            gGround = DbTileSet(4);
            gPortrait = DbGfxBytes(DbCanvasNew(8, 8, 1));
        }
        gTacLoadFile = Load;
        gTacFreeFile = free;
        gTick = 100000;
        ClockSetTickSource(Tick);
        TimerStart(100);
        gTick += 1000;   // the battle starts well after the clock did
        TimerNow();
        memset(gTransferSlots, 0, sizeof(TransferSlot) * TRANSFER_SLOTS);
        for (int k = 0; k < 40; k++) gTransferSlots[k] = TransferSlot{1, 100, k + 1, 0};
        gTac.chargeDeadline = 0;
        TacRandSeed(11);
    }
    void TearDown() override { ClockSetTickSource(nullptr); }
    void Start(const std::string& disposition) {
        std::string t;
        for (char c : std::string(kDefs) + "DISPOSITION\n" + disposition) t += c == '\n' ? std::string("\r\n") : std::string(1, c);
        memset(gPathSlotUsed[0], 0, sizeof gPathSlotUsed[0]);
        gPathSlotUsed[0][0] = 1;
        ASSERT_EQ(TacScenarioParseText("t.dat", reinterpret_cast<const uint8_t*>(t.data()), t.size()), 0) << TacErrorText();
    }
    // Runs frames of 10 ms.
    void Run(int frames) {
        for (int i = 0; i < frames; i++) {
            gTick += 10;
            TimerNow();
            TacDoorsUpdate();
            TacTeleportsUpdate();
            TacUpdateAll();
        }
    }
};

TEST_F(TacRules, RingScripts) {
    Start("  1 {4,4}\n  1 {4,8}\n  - REPEAT 2\n  - MOVE 6,8\n  - MOVE 4,8\n  1 {10,4}\n  - WAIT 5\n  - MOVE 12,4\n");
    // Kneel on a kneeling soldier: the entry stays current and scripted orders are refused.
    TacSoldierCommand(1, TC_KNEEL, 0, 0, 0, 0, 0);
    Run(40);
    EXPECT_EQ(gTacSoldiers[1].anim, TAS_KNEEL);
    TacSoldierCommand(1, TC_KNEEL, 0, 0, 0, 0, 0);
    Run(5);
    EXPECT_EQ(gTacSoldiers[1].cmd[gTacSoldiers[1].ring].code, TC_KNEEL);
    EXPECT_EQ(TacSoldierCommand(1, TC_MOVE, 1, 5, 5, 0, 0), 0);
    // The patrol: after a round trip the three entries are in the ring again.
    Run(400);
    const TacSoldier& p = gTacSoldiers[2];
    int repeats = 0;
    for (auto& e : p.cmd) repeats += e.code == TC_REPEAT;
    EXPECT_EQ(repeats, 1);
    EXPECT_TRUE(p.x >= 4 && p.x <= 6 && p.y == 8);
    // WAIT 5 then MOVE: nothing before 5 seconds, then the walk.
    EXPECT_EQ(gTacSoldiers[3].x, 10);
    Run(300);
    EXPECT_EQ(gTacSoldiers[3].x, 12);
}

TEST_F(TacRules, RepeatedMoveRunsAndHoldPlans) {
    Start("  1 {4,4}\n");
    gTacSoldiers[1].flags |= TSF_SELECTED;
    TacOrderSelected(TC_MOVE, 10, 4, 0, 0);
    Run(3);
    TacOrderSelected(TC_MOVE, 10, 4, 0, 0);   // p3, p4 hold the first leg's end: only a leg away
    // The single-step route search ends every leg one cell on; a repeat to the leg's end runs.
    const TacCommand& cur = gTacSoldiers[1].cmd[gTacSoldiers[1].ring];
    if (cur.code == TC_MOVE && cur.p3 == 10 && cur.p4 == 4) EXPECT_TRUE(gTacSoldiers[1].flags & TSF_RUNNING);
    Run(400);
    EXPECT_EQ(gTacSoldiers[1].x, 10);
    // Hold, then a planned route marked up to the first unexplored cell.
    TacOrderSelected(TC_HOLD, 0, 0, 0, 0);
    Run(2);
    EXPECT_TRUE(gTacSoldiers[1].flags & TSF_HOLDING);
    TacCellTile(11, 5) &= uint16_t(~0x8000);   // unexplored
    TacOrderSelected(TC_MOVE, 14, 8, 0, 0);
    EXPECT_EQ(gTacSoldiers[1].holdX, 11);
    EXPECT_EQ(gTacSoldiers[1].holdY, 5);
    EXPECT_EQ(TacCellByte(10, 4, TCB_PATH) >> 4, 22 / 3 + 1);
    TacOrderSelected(TC_RESUME, 0, 0, 0, 0);
    EXPECT_FALSE(gTacSoldiers[1].flags & (TSF_HOLDING | TSF_HOLD_REQ));
}

TEST_F(TacRules, HeadOnMeetingWaitsRetriesReplansGivesUp) {
    Start("  1 {4,4}\n");
    // A wall cell takes the place of the other walker: the next cell stays blocked.
    TacCellPass(5, 4) = 0;
    TacSoldierCommand(1, TC_MOVE, 0, 6, 4, 0, 0);
    Run(2);
    EXPECT_EQ(gTacSoldiers[1].waitCount > 0 || gTacSoldiers[1].retryCount > 0, true);
    Run(5000);
    EXPECT_EQ(gTacSoldiers[1].cmd[gTacSoldiers[1].ring].code, 0);   // given up
    EXPECT_EQ(gTacSoldiers[1].x, 4);
}

TEST_F(TacRules, ClosedDoorOnTheWay) {
    Start("  1 {8,10}\n");
    TacSoldierCommand(1, TC_MOVE, 0, 8, 14, 0, 0);
    Run(30);
    EXPECT_NE(gTacDoors[1].state, 0);
    Run(400);
    EXPECT_EQ(gTacSoldiers[1].y, 14);
    // Held open while the doorway is occupied, then closed frame by frame.
    Start("  1 {8,12}\n");
    TacDoorTrigger(1);
    Run(500);
    EXPECT_NE(gTacDoors[1].state, 0);
    TacCellOccupant(8, 12) = 0;
    Run(200);
    EXPECT_EQ(gTacDoors[1].state, 0);
}

TEST_F(TacRules, MagazinesReloadsAndGunSwitch) {
    Start("  1 {4,4} DIRECT:19\n");
    TacSoldier& s = gTacSoldiers[1];
    int tx = 10 * 32 + 16, ty = 4 * 24 + 12;
    TacSoldierCommand(1, TC_FIRE, 0, 0, 0, tx, ty);
    Run(1);
    EXPECT_EQ(s.shots[0], 1);
    Run(31);
    TacSoldierCommand(1, TC_FIRE, 0, 0, 0, tx, ty);
    Run(1);
    EXPECT_EQ(s.shots[0], 2);     // the last shot: a spare magazine went in
    EXPECT_EQ(s.mags[0], 0);
    double reloadEnd = s.lastShot;
    EXPECT_NEAR(reloadEnd - ClockSeconds(), 1.5, 0.02);
    Run(100);                     // SPEED FIRE has passed, REPEAT not: the order is dropped
    TacSoldierCommand(1, TC_FIRE, 0, 0, 0, tx, ty);
    Run(1);
    EXPECT_EQ(s.shots[0], 2);
    // An empty gun with the other loaded: the order only switches.
    s.shots[0] = 0;
    s.lastShot = 0;
    TacSoldierCommand(1, TC_FIRE, 0, 0, 0, tx, ty);
    Run(1);
    EXPECT_EQ(s.gunNow, 1);
    EXPECT_EQ(s.shots[1], 3);
    // The spread stays within its bounds.
    for (int k = 0; k < 200; k++) {
        int dx, dy;
        TacBulletSpread(1, 0, 0, 320, 0, &dx, &dy, 0);
        EXPECT_LE(std::abs(dx), 1 + 0);
        EXPECT_LE(std::abs(dy), 320 * 20 / 426 + 1);
    }
}

TEST_F(TacRules, BulletsExplosionsTeleportsExit) {
    Start("  1 {4,4}\n  3 {10,4}\n  3 {12,4}\n");
    // A kneeling target is missed by a 40-pixel bullet.
    gTacSoldiers[2].anim = TAS_KNEEL;
    TacSpawnBullet(1, 0, 4 * 32 + 16, 4 * 24 + 12, 14 * 32 + 16, 4 * 24 + 12, 40);
    Run(100);
    EXPECT_EQ(gTacSoldiers[2].energy, 50);
    EXPECT_LT(gTacSoldiers[3].energy, 50);   // the next one, standing, is hit
    // Friends are passed: a defender's bullet through a defender.
    int before = gTacSoldiers[3].energy;
    TacSpawnBullet(1, 1, 8 * 32 + 16, 4 * 24 + 12, 14 * 32 + 16, 4 * 24 + 12, 10);
    Run(100);
    EXPECT_EQ(gTacSoldiers[3].energy, before);
    // The explosion square wraps: column 0 reaches 126 and 127; kneeling soldiers are spared.
    TacCellOccupant(127, 4) = 3;
    gTacSoldiers[2].anim = TAS_KNEEL;
    TacCellOccupant(1, 4) = 2;
    TacExplosionDamage(0, 4, 2, 5);
    EXPECT_EQ(gTacSoldiers[3].energy, before - 5);
    EXPECT_EQ(gTacSoldiers[2].energy, 50);
    TacCellOccupant(127, 4) = 0;
    TacCellOccupant(1, 4) = 0;
    // TELE onto an occupied cell is consumed without a move.
    TacSoldierCommand(1, TC_TELE, 0, 10, 4, 0, 0);
    Run(2);
    EXPECT_EQ(gTacSoldiers[1].x, 4);
    EXPECT_EQ(gTacSoldiers[1].cmd[gTacSoldiers[1].ring].code, 0);
}

TEST_F(TacRules, PadsAndTheExit) {
    Start("  1 {4,4}\n");
    TacTeleport& p = gTacTeleports[3];
    p.number = 3; p.mode = 1; p.startX = 5; p.startY = 4;
    p.whereX[0] = 3; p.whereY[0] = 15; p.whereX[1] = 17; p.whereY[1] = 15; p.whereX[2] = 10; p.whereY[2] = 23;
    int seen[3] = {};
    for (int k = 0; k < 30; k++) {
        TacTeleportSoldier(3, 1);
        const TacSoldier& s = gTacSoldiers[1];
        for (int i = 0; i < 3; i++)
            if (s.x >= p.whereX[i] && s.x <= p.whereX[i] + 1 && s.y >= p.whereY[i] && s.y <= p.whereY[i] + 1) seen[i]++;
    }
    EXPECT_GT(seen[0], 0); EXPECT_GT(seen[1], 0); EXPECT_GT(seen[2], 0);
    // The (255, 255) kill.
    TacTeleport& k = gTacTeleports[4];
    k.number = 4; k.whereX[0] = 255; k.whereY[0] = 255; k.death = 33;
    TacTeleportSoldier(4, 1);
    EXPECT_EQ(gTacSoldiers[1].character, 0);
    // The exit: slot 31 leaves, slot 32 does not.
    Start("");
    for (int s = 1; s <= 32; s++) {
        TacSoldier& t = gTacSoldiers[s];
        memset(&t, 0, sizeof t);
        t.character = 1; t.facing = 1; t.x = uint8_t(s <= 31 ? 2 : 3); t.y = 3; t.energy = 10;
    }
    gTac.chargeDeadline = ClockSeconds() + 5;
    TacTeleportsUpdate();
    EXPECT_EQ(gTacSoldiers[31].character, 1 + TAC_EXIT_MARK);
    EXPECT_EQ(gTacSoldiers[32].character, 1);
}

TEST_F(TacRules, Reactions) {
    // GUARD1 facing 24 does not shoot at an enemy in direction 1.
    Start("  1 {10,9}\n  3 {10,4} DIRECT:24 DEFENSE:GUARD1\n");
    TacSideReact(1);
    EXPECT_EQ(gTacSoldiers[2].fire.code, 0);
    gTacSoldiers[2].facing = 1;
    TacSideReact(1);
    EXPECT_EQ(gTacSoldiers[2].fire.code, TC_FIRE);
    // A defender kneels before it fires at a kneeling soldier.
    gTacSoldiers[2].fire = TacCommand{};
    gTacSoldiers[1].anim = TAS_KNEEL;
    TacSideReact(1);
    EXPECT_EQ(gTacSoldiers[2].cmd[gTacSoldiers[2].ring].code, TC_KNEEL);
    // GUARD2 turns to the noise 10 cells back along a bullet's way.
    Start("  3 {10,4} DIRECT:2 DEFENSE:GUARD2\n");
    TacSpawnBullet(1, 0, 10 * 32 + 16, 8 * 24 + 12, 10 * 32 + 16, 0, 10);   // flying up, direction 13
    gTacBullets[1].cellX = 10; gTacBullets[1].cellY = 7;
    TacSideReact(1);
    EXPECT_EQ(gTacSoldiers[1].turn.code, TC_TURN);
    EXPECT_EQ(gTacSoldiers[1].turn.p1, 1);
    // The fog: a defender adds nothing unless SEE ENEMY.
    EXPECT_EQ(TacCellByte(10, 6, TCB_SEEN), 0);
}

TEST_F(TacRules, EndOfBattle) {
    struct { int cx, cy, before, after; } t[] = {
        {15, 26, 100, 0}, {5, 12, 100, 0}, {16, 19, 100, 50}, {10, 27, 80, 30}, {20, 19, 40, 0}, {0, 0, 100, 100},
    };
    for (auto& c : t) {
        gTac.targetX = 10; gTac.targetY = 19;
        gTac.chargeX = c.cx; gTac.chargeY = c.cy;
        gAssaultBuildingStrength = c.before;
        TacChargeDamage();
        EXPECT_EQ(gAssaultBuildingStrength, c.after) << c.cx << "," << c.cy;
    }
    // Ended with nobody out: every soldier lost; one out keeps its percent.
    Start("  1 {4,4}\n  1 {5,4}\n  1 {6,4}\n");
    gTacSoldiers[2].character |= TAC_EXIT_MARK;
    gTacSoldiers[2].energy = 40;
    TacKillRemaining();
    TacHealthPercents();
    EXPECT_EQ(gTransferSlots[0].strength, 0);
    EXPECT_EQ(gTransferSlots[1].strength, 40);
    EXPECT_EQ(gTransferSlots[2].strength, 0);
    EXPECT_EQ(gTransferSlots[3].strength, 100);   // no line took it
}

}  // namespace

namespace {
TEST(TacServices, CentreViewClampsAtTheFarCorner) {
    TacCenterView(127, 127);
    EXPECT_EQ(gTacViewX, 111);
    EXPECT_EQ(gTacViewY, 106);
    TacCenterView(3, 4);
    EXPECT_EQ(gTacViewX, 0);
    EXPECT_EQ(gTacViewY, 0);
}
}  // namespace
