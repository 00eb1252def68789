// One game datagram from a known sender applied to a prepared four-side network game (the
// first byte picks the sender, the host and whether a drop vote runs; the local side is the
// last, so the leader's messages can come from a peer). Afterwards every incoming order
// is its sender's or one of the network's own special orders, every time is a number, the
// order delay stays in its bounds and no table holds a value out of its range.
#include "net/net.h"
#include "net/net_local.h"
#include "objects/tables.h"
#include "world/orders.h"
#include "world/session.h"
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static bool Finite(double v) { return std::isfinite(v); }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static bool cleared = false;
    if (!cleared) { TablesClear(); cleared = true; }
    NetReset();
    OrderQueuesClear();
    NetSyncReset();
    memset(gPlayers, 0, sizeof gPlayers);
    for (int s = 0; s < 4; s++) {
        gPlayers[s].flags = PLAYER_PRESENT | PLAYER_ACTIVE | PLAYER_HUMAN;
        gPlayers[s].netId = 100 * (s + 1);
        snprintf(gPlayers[s].name, sizeof gPlayers[s].name, "P%d", s);
        gNetAnnouncedTime[s] = 20.0;
    }
    for (int s = 4; s < 8; s++) gPlayers[s].netId = -1;
    gLocalSide = 3;
    gNetLocalId = 400;
    gNetHostId = (data[0] & 0x10) ? 200 : 100;
    gLastProposalTime = 20.0;
    gGameType = GAME_NET;
    gNetPlayerCount = gNetPlayerCountStart = 4;
    NetActivePlayers();
    NetCommonTime();
    if (data[0] & 0x08) {                                  // a vote about side 2 runs
        gNetSessionFlags |= 0x80;
        gNetVoteTime = 0.0;
        gNetVoteAnswers[2][1] = 6;
        gNetVoteAnswers[2][3] = 2;
    }
    static const int32_t kSenders[4] = {100, 200, 300, 999};
    int32_t sender = kSenders[data[0] & 3];
    int senderSide = sender / 100 - 1;
    NetDatagramApply(sender, data + 1, int32_t(size - 1));

    if (gIncomingCount < 0 || gIncomingCount > ORDER_INCOMING_MAX) abort();
    for (int i = 0; i < gIncomingCount; i++) {
        const OrderRecord& o = gOrderIncoming[i];
        if (!Finite(o.time)) abort();
        if ((o.owner & 0xF0) == 0xF0) {
            if (o.owner != OWNER_SPECIAL) abort();            // the network's own, made here
            continue;
        }
        if (senderSide < 0 || senderSide > 3 || (o.owner & 0x0F) != senderSide) abort();
        int code = o.codeA & 0xFF;
        if ((code >= 235 && code <= 242) || code == 246 || code == 247 || code == 249 || code == 250) abort();
    }
    for (int s = 0; s < NET_SIDES; s++) {
        if (!Finite(gNetAnnouncedTime[s]) || !Finite(gNetAnnouncedAux[s])) abort();
        for (int v = 0; v < NET_SIDES; v++) {
            uint8_t a = gNetVoteAnswers[s][v];
            if (a != 0 && a != 2 && a != 3 && a != 4 && a != 6) abort();
        }
    }
    if (!Finite(gCommonTime) || !Finite(gNetVoteTime) || !Finite(gNetPendingPause)) abort();
    if (!(gNetDelay > 0.0 && gNetDelay <= NET_DELAY_MAX)) abort();
    if (gNetActiveCount < 0 || gNetActiveCount > NET_SIDES) abort();
    if (gNetSendFill < 0 || gNetSendFill > NET_SEND_BUFFER) abort();
    gGameType = GAME_CAMPAIGN;
    return 0;
}
