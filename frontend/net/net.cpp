// The network game's timing, send buffer and player bookkeeping over a transport that is a
// stub: it reports success and delivers nothing, so a session never has a peer.
#include "frontend/net/net.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/session.h"
#include <cstring>

// Keeps a network game's sides on a shared clock. Each NetSyncTick either flushes the queued order
// proposals or, when the last proposed time is close, announces a new one, then polls the
// transport. NetCommonTime lowers the local proposal to the earliest time announced by another
// active human side, and NetSlowestPlayerId finds who holds it there. Outgoing messages gather as
// a type byte plus payload in one buffer. Dropping a player hands the side to the computer, after
// which the common time is worked out again.
double   gNetDelay;
double   gLastProposalTime;
double   gCommonTime;
double   gNetDelayAdaptTime;
int32_t  gNetSessionFlags;
int32_t  gNetVoteAnswers[NET_SIDES];
int32_t  gNetLocalId;
int32_t  gNetActiveCount;
int32_t  gNetSendFill;
uint8_t  gNetSendBuffer[NET_SEND_BUFFER];
int32_t  gNetPlayerCount;
int32_t  gNetPlayerCountStart;
double   gNetResumeTime;
double   gNetPendingPause;
double   gNetAnnouncedTime[NET_SIDES];
double   gNetAnnouncedAux[NET_SIDES];
int32_t  gNetBadMessages;
int32_t  gNetLateNotices;
int32_t  gNetLateStreak;
int32_t  gNetResyncCalls;
int32_t  gNetResyncPause;

enum { NET_MSG_ORDER = 1, NET_MSG_TIME = 2, NET_MSG_CONTROL = 3 };

void NetReset() {
    gNetLocalId = 0;
    gNetActiveCount = 0;
    gNetSendFill = 0;
    gNetSessionFlags = 0;
    gNetPlayerCount = gNetPlayerCountStart = 0;
    gNetDelay = 10.0;
    gNetDelayAdaptTime = 70.0;
    gLastProposalTime = 0.0;
    gCommonTime = 0.0;
    gNetResumeTime = 0.0;
    gNetPendingPause = 0.0;
    gNetBadMessages = 0;
    gNetLateNotices = gNetLateStreak = 0;
    gNetResyncCalls = gNetResyncPause = 0;
    for (int i = 0; i < NET_SIDES; i++) {
        gNetVoteAnswers[i] = 0;
        // Starts level with gNetDelay, so a remote human side that has announced nothing yet holds
        // the common time at 10.0 or below.
        gNetAnnouncedTime[i] = 10.0;
        gNetAnnouncedAux[i] = -1.0;
    }
    gGameType = GAME_CAMPAIGN;
}

static bool NetSideIsActiveHuman(int side) {
    int f = gPlayers[side].flags;
    return (f & PLAYER_ACTIVE) && (f & PLAYER_HUMAN);
}

// Appends one message; a message that does not fit flushes the buffer first.
static void NetSendAppend(uint8_t type, const void* data, int size) {
    // A message larger than the whole buffer is discarded, because flushing could not make room
    // for it.
    if (size + 1 > NET_SEND_BUFFER) return;
    if (gNetSendFill + 1 + size > NET_SEND_BUFFER) NetFlushSendBuffer();
    gNetSendBuffer[gNetSendFill] = type;
    memcpy(gNetSendBuffer + gNetSendFill + 1, data, size_t(size));
    gNetSendFill += 1 + size;
}

void NetSyncTick() {
    bool sent = false;
    if (gProposalCount > 0) {
        OrderProposalsFlush();
        sent = true;
    }
    // With gGameTime 100 and a delay of 10 the announced time is 110; the next announcement waits
    // until gGameTime passes 105, half a delay before it runs out.
    if (!sent && gGameTime + 0.5 * gNetDelay > gLastProposalTime) {
        gLastProposalTime = gGameTime + gNetDelay;
        NetSendTime(gLastProposalTime);
        // Must follow the new proposal, since the minimum starts from gLastProposalTime.
        NetCommonTime();
    }
    NetgameRead();
}

void NetgameRead() {
    // The transport delivers nothing; a broken transport ends the wait of the session.
    if (NetTransportPoll() < 0) gNetSessionFlags = 0;
}

void NetgameSendOrderAdd(const OrderRecord* order) {
    if (!order) return;
    // Each 16-bit word travels with its low byte doubled; the receiver checks the pairs.
    OrderRecord o = *order;
    // For example 0x0007 becomes 0x0707. The work is done on a copy, so the caller's order keeps
    // its values.
    o.target = uint16_t((o.target & 0xFF) * 0x101);
    o.owner = uint16_t((o.owner & 0xFF) * 0x101);
    o.codeA = uint16_t((o.codeA & 0xFF) * 0x101);
    o.codeB = uint16_t((o.codeB & 0xFF) * 0x101);
    uint8_t bytes[ORDER_RECORD_SIZE];
    OrderEncode(&o, bytes);
    NetSendAppend(NET_MSG_ORDER, bytes, ORDER_RECORD_SIZE);
    OrderVerifyBytes(o);
}

int NetFlushSendBuffer() {
    int n = gNetSendFill;
    gNetSendFill = 0;
    return n;
}

void NetSendTime(double time) { NetSendAppend(NET_MSG_TIME, &time, sizeof time); }

// With a local proposal of 110 and remote times of 104 and 108 the result is 104; without remote
// humans the local proposal stands.
void NetCommonTime() {
    gCommonTime = gLastProposalTime;
    for (int s = 0; s < NET_SIDES; s++) {
        if (s == gLocalSide || !NetSideIsActiveHuman(s)) continue;
        if (gNetAnnouncedTime[s] < gCommonTime) gCommonTime = gNetAnnouncedTime[s];
    }
}

// The exact comparison of doubles works because gCommonTime is a plain copy of one of these times.
// Call it after NetCommonTime; 0 means no remote human side matches.
int32_t NetSlowestPlayerId() {
    for (int s = 0; s < NET_SIDES; s++) {
        if (s == gLocalSide || !NetSideIsActiveHuman(s)) continue;
        if (gNetAnnouncedTime[s] == gCommonTime) return gPlayers[s].netId;
    }
    return 0;
}

int NetPlayerIndex(int32_t netId) {
    for (int s = 0; s < NET_SIDES; s++)
        if (gPlayers[s].netId == netId) return s;
    return -1;
}

int NetActivePlayers() {
    int n = 0;
    for (int s = 0; s < NET_SIDES; s++) if (NetSideIsActiveHuman(s)) n++;
    gNetActiveCount = n;
    return n;
}

// The leader is the lowest-numbered active human side, passing over skipId; -1 passes over nobody.
int NetLocalIsLeader(int32_t skipId) {
    for (int s = 0; s < NET_SIDES; s++) {
        if (!NetSideIsActiveHuman(s)) continue;
        if (skipId != -1 && gPlayers[s].netId == skipId) continue;
        return s == gLocalSide ? 1 : 0;
    }
    return 0;
}

void NetSendKeepAlive(int32_t netId) { NetSendAppend(NET_MSG_CONTROL, &netId, sizeof netId); }
void NetSendResume() { int32_t v = 0; NetSendAppend(NET_MSG_CONTROL, &v, sizeof v); }
void NetSendLeave() { int32_t v = -1; NetSendAppend(NET_MSG_CONTROL, &v, sizeof v); }
// Carries an 8-byte double, while the three senders above put a 4-byte integer under the same
// message type.
void NetSendControl(double value) { NetSendAppend(NET_MSG_CONTROL, &value, sizeof value); }

void NetDropPlayer(int32_t netId) {
    int s = NetPlayerIndex(netId);
    if (s < 0) return;
    gPlayers[s].flags = (gPlayers[s].flags & ~PLAYER_HUMAN) | 0x10 | PLAYER_COMPUTER;
    // The human flag is already cleared, so the dropped side is not counted. With others left, the
    // common time is recomputed because the dropped side may have held it back.
    if (NetActivePlayers() > 1) NetCommonTime();
    else NetTransportClose();
}

void NetDropPlayerVoted(int32_t netId) {
    NetDropPlayer(netId);
    if (gNetPlayerCount > 0) gNetPlayerCount--;
    if (gNetPlayerCountStart > 0) gNetPlayerCountStart--;
}

void NetDropVoteStart(int32_t netId) {
    for (int s = 0; s < NET_SIDES; s++) gNetVoteAnswers[s] = s == gLocalSide ? 0 : 6;
    gNetSessionFlags |= 0x80;
    gNetVoteTime = 0.0;
    NetSendKeepAlive(netId);
}

void NetSyncWait() {
    if (NetTransportSync() < 0) NetTransportClose();
}

// Per-side consistency slots: the checksum a side reported and the game time it was for.
static uint32_t sNetSyncSum[NET_SIDES];
static double   sNetSyncTime[NET_SIDES];

void NetSyncReset() {
    for (int s = 0; s < NET_SIDES; s++) {
        sNetSyncSum[s] = 0;
        sNetSyncTime[s] = -1.0;
    }
}

int  NetTransportInit() { return 0; }
void NetTransportShutdown() {}
// Callers treat a negative result as failure, so 0 keeps the session flags as they are.
int  NetTransportPoll() { return 0; }
int  NetTransportSync() { return 0; }
void NetTransportClose() {}
void NetTransportDisconnect() {}
