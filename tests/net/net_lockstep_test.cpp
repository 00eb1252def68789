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
    // The other peer may still need our last announcements.
    for (int i = 0; i < 300; i++) { NetSyncTick(); NetSessionPoll(&gNetSession, 1); }
    return r;
}

int StartSide(int side) {
    NetReset();                        // as the program's start-up does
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
    int pipeFd[2];
    ASSERT_EQ(pipe(pipeFd), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The joiner: a session of its own (the host's endpoint copied by the fork stays unused).
        close(pipeFd[0]);
        PeerResult r = {};
        static NetSession joiner;
        if (NetSessionCreate(&joiner, "127.0.0.1", 0, "joiner", 1, 77) == 0 &&
            NetSessionJoin(&joiner, "127.0.0.1", port) == 0) {
            for (int i = 0; i < 3000 && NetSessionMembers(&joiner) < 2; i++) NetSessionPoll(&joiner, 1);
            memcpy(&gNetSession, &joiner, sizeof joiner);
            if (NetSessionMembers(&gNetSession) == 2 && StartSide(1) == 0) r = RunPeer(1);
        }
        ssize_t w = write(pipeFd[1], &r, sizeof r);
        _exit(w == ssize_t(sizeof r) ? 0 : 1);
    }
    close(pipeFd[1]);
    for (int i = 0; i < 3000 && NetSessionMembers(&gNetSession) < 2; i++) NetSessionPoll(&gNetSession, 1);
    ASSERT_EQ(NetSessionMembers(&gNetSession), 2);
    ASSERT_EQ(StartSide(0), 0);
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
    EXPECT_EQ(theirs.bad, 0);
}

}  // namespace
