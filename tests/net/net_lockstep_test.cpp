// Two peers of one network game, each in its own process (the simulation's tables are the
// process's own), over the session transport on loopback: both give orders to their own
// units through the lockstep protocol and reach the same state digest at the same game time.
#include "net/net.h"
#include "net/net_session.h"
#include "defs/units.h"
#include "objects/tables.h"
#include "platform/plat_net.h"
#include "tests/support/session_runner.h"
#include "view/frame.h"
#include "world/digest.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/session.h"
#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr double kUntil = 40.0;        // game seconds played; orders take effect 10 s on

struct PeerResult {
    uint64_t digest;
    double   gameTime;
    int32_t  orders;                   // orders this peer proposed
    int32_t  bad;                      // datagrams refused
    int32_t  ok;                       // 1 when the run reached its end
    int32_t  mismatches;               // consistency checks that failed
    int32_t  compared;                 // consistency reports compared
};

// A move for the side's start unit, proposed at a game time both sides fix in advance.
void ProposeMove(int side, int k) {
    int su = gPlayers[side].startUnit[gCurrentPlanet];
    if (su <= 0) return;
    const Unit& u = gUnits[side][su];
    const UnitType& t = gUnitTypes[u.type];
    OrderParamsClear();
    gOrderParams[0] = u.cellX + (k % 2 ? 3 : -3);
    gOrderParams[1] = u.cellY + (k % 3 ? 2 : -2);
    gOrderParams[12] = 9;
    IssueOrder(uint16_t(su), uint16_t(OWNER_UNIT | side), t.moveCodeA, t.moveCodeB);
}

// The frame driver's lockstep on a clock of our own: each frame adds 50 ms of game time, held
// strictly below the common time, so no step ends at or past it.
PeerResult RunPeer(int side) {
    PeerResult r = {};
    gPlayers[0].netId = 1;
    gPlayers[1].netId = 2;
    gNetLocalId = side + 1;
    NetActivePlayers();
    gTimeAccum = gGameTime;
    int proposed = 0;
    // Bounded: a peer that never hears the other stops after the frame limit.
    for (int frame = 0; frame < 40000 && gGameTime < kUntil; frame++) {
        // Side 0 gives an order every 2 game seconds, side 1 every 3.
        double every = side == 0 ? 2.0 : 3.0;
        if (gGameTime >= every * (proposed + 1) && gGameTime < kUntil - 12.0) ProposeMove(side, proposed++);
        NetSyncTick();
        double limit = std::nextafter(gCommonTime, -INFINITY);
        double target = gTimeAccum + 0.05;
        if (target > limit) target = limit;
        if (target > gTimeAccum) gTimeAccum = target;
        double before = gGameTime;
        GameRunTicks();
        if (gGameTime == before) NetSessionPoll(&gNetSession, 1);
    }
    r.gameTime = gGameTime;
    r.digest = WorldDigest();
    r.orders = proposed;
    r.bad = gNetBadMessages + gNetSession.badPackets;
    r.ok = gGameTime >= kUntil;
    r.mismatches = gNetSyncMismatches;
    r.compared = gNetSyncCompared;
    // The other peer may still need our last announcements.
    for (int i = 0; i < 300; i++) { NetSyncTick(); NetSessionPoll(&gNetSession, 1); }
    return r;
}

int StartSide(int side) {
    NetReset();                        // as the program's start-up does
    NetSyncReset();                    // as the network start does
    SessionNetConfig cfg;
    cfg.localSide = side;
    cfg.seed = 3;
    return SessionRunnerStartNetwork(cfg);
}

TEST(NetLockstep, TwoPeersOverLoopbackReachTheSameDigest) {
    ASSERT_EQ(SessionRunnerInit(), 0);
    ASSERT_EQ(NetSessionCreate(&gNetSession, "127.0.0.1", 0, "host", 1, 77), 0);
    ASSERT_EQ(NetSessionHost(&gNetSession), 0);
    uint16_t port = PlatNetBoundPort(gNetSession.endpoint);
    int pipeFd[2], readyFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    ASSERT_EQ(pipe(readyFd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The joiner: a session of its own (the host's endpoint copied by the fork stays unused).
        close(pipeFd[0]);
        close(readyFd[0]);
        PeerResult r = {};
        // The processes share the open banks' file offsets: one start reads them at a time.
        int started = StartSide(1);
        char ready = 'r';
        if (write(readyFd[1], &ready, 1) != 1) _exit(1);
        static NetSession joiner;
        if (started == 0 && NetSessionCreate(&joiner, "127.0.0.1", 0, "joiner", 1, 77) == 0 &&
            NetSessionJoin(&joiner, "127.0.0.1", port) == 0) {
            for (int i = 0; i < 3000 && NetSessionMembers(&joiner) < 2; i++) NetSessionPoll(&joiner, 1);
            memcpy(&gNetSession, &joiner, sizeof joiner);
            if (NetSessionMembers(&gNetSession) == 2) r = RunPeer(1);
        }
        ssize_t w = write(pipeFd[1], &r, sizeof r);
        _exit(w == ssize_t(sizeof r) ? 0 : 1);
    }
    close(pipeFd[1]);
    close(readyFd[1]);
    char ready = 0;
    ASSERT_EQ(read(readyFd[0], &ready, 1), 1);
    close(readyFd[0]);
    ASSERT_EQ(StartSide(0), 0);
    for (int i = 0; i < 3000 && NetSessionMembers(&gNetSession) < 2; i++) NetSessionPoll(&gNetSession, 1);
    ASSERT_EQ(NetSessionMembers(&gNetSession), 2);
    PeerResult mine = RunPeer(0);
    PeerResult theirs = {};
    ssize_t n = read(pipeFd[0], &theirs, sizeof theirs);
    close(pipeFd[0]);
    int status = 0;
    waitpid(child, &status, 0);
    NetSessionLeave(&gNetSession);
    gGameType = GAME_CAMPAIGN;
    ASSERT_EQ(n, ssize_t(sizeof theirs));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(mine.ok);
    EXPECT_TRUE(theirs.ok);
    EXPECT_GT(mine.orders, 5);
    EXPECT_GT(theirs.orders, 5);
    EXPECT_EQ(mine.gameTime, theirs.gameTime);
    EXPECT_EQ(mine.digest, theirs.digest);
    EXPECT_EQ(mine.bad, 0);
    EXPECT_EQ(mine.mismatches, 0);
    EXPECT_EQ(theirs.mismatches, 0);
    // 400 steps: four checks each way, the last perhaps still in flight at the end.
    EXPECT_GE(mine.compared, 3);
    EXPECT_GE(theirs.compared, 3);
    EXPECT_EQ(theirs.bad, 0);
}

// The consistency reports: older and repeated ones ignored, equal ones 1, a differing one 0,
// a late report compared with the local checksum of its own time.
TEST(NetSync, ReportsCompareWithTheLocalChecksumOfTheirTime) {
    NetReset();
    memset(gPlayers, 0, sizeof gPlayers);
    for (int s = 0; s < 2; s++) {
        gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
        gPlayers[s].netId = s + 1;
    }
    gLocalSide = 0;
    gNetLocalId = 1;
    gGameType = GAME_NET;
    NetSyncReset();
    int32_t sums[3];
    double times[3];
    for (int c = 0; c < 3; c++) {
        for (int i = 0; i < 99; i++) EXPECT_EQ(NetStepDone(), 0);
        gGameTime = 10.0 * (c + 1);
        gUnits[0][1].cellX = int16_t(c + 7);       // a different world at each check
        EXPECT_EQ(NetStepDone(), 1);
        times[c] = gGameTime;
        // The local report went out as sub-code 15 (nothing is open, nothing is sent).
    }
    uint64_t d = WorldDigest();
    sums[2] = int32_t(uint32_t(d) ^ uint32_t(d >> 32));
    EXPECT_EQ(NetSyncReport(1, times[2], sums[2]), 1);           // equal
    EXPECT_EQ(NetSyncReport(1, times[2], sums[2] ^ 1), 1);       // repeated time: ignored
    EXPECT_EQ(NetSyncReport(1, times[1], 12345), 1);             // older: ignored
    EXPECT_EQ(gNetSyncMismatches, 0);
    NetSyncReset();
    gGameTime = 0;
    for (int i = 0; i < 100; i++) NetStepDone();
    for (int i = 0; i < 100; i++) NetStepDone();
    // A report for the first checkpoint, late: compared with the local sum of that time.
    EXPECT_EQ(NetSyncReport(1, 0.0, sums[2] ^ 0x55), 0);
    EXPECT_EQ(gNetSyncMismatches, 1);
    // A report from a time this peer has not reached waits, then differs when it gets there.
    EXPECT_EQ(NetSyncReport(1, 50.0, 1), 1);
    gGameTime = 50.0;
    for (int i = 0; i < 100; i++) NetStepDone();
    EXPECT_EQ(gNetSyncMismatches, 2);
    gGameType = GAME_CAMPAIGN;
    gGameTime = 0;
}

}  // namespace
