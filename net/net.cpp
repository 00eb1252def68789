// The network game's messages, timing, send buffer and player bookkeeping over the session
// transport (net/net_session.cpp).
#include "net/net.h"
#include "net/net_local.h"
#include "net/net_transport.h"
#include "platform/plat.h"
#include "engine/clock.h"
#include "engine/reader.h"
#include "engine/text.h"
#include "defs/texts.h"
#include "objects/tables.h"
#include "world/digest.h"
#include "world/fog.h"
#include "world/outcome.h"
#include "world/loop.h"
#include "world/orders.h"
#include "world/session.h"
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

double   gNetVoteTime = -1.0;

void (*gNetShowNotice)(const char16_t* line);
void (*gNetShowChat)(const char16_t* line);
void (*gNetWaitLeave)();
void (*gNetShowFailure)();
void (*gNetRefreshClocks)();

uint8_t  gNetVoteAnswers[NET_SIDES][NET_SIDES];
int32_t  gNetKeepAliveCount;
int32_t  gNetSeeAllChat;
uint8_t  gChatRecipientMask;
uint8_t  gChatMode;
// Players the lockstep no longer waits for: left or dropped, until the special order due at
// the agreed time marks them left in the simulation on every peer.
static uint8_t sNetGone;
static int32_t sNetStopRead;          // a handler ended the reading of this frame

double   gCommonTime;
double   gNetDelayAdaptTime;
int32_t  gNetSessionFlags;
int32_t  gNetLocalId;
int32_t  gNetActiveCount;
int32_t  gNetSendFill;
uint8_t  gNetSendBuffer[NET_SEND_BUFFER];
int32_t  gNetPlayerCount;
int32_t  gNetPlayerCountStart;
double   gNetResumeTime;
double   gNetPendingPause;
double   gNetAnnouncedTime[NET_SIDES] = {10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0, 10.0};
double   gNetAnnouncedAux[NET_SIDES] = {-1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0, -1.0};
int32_t  gNetBadMessages;
int32_t  gNetLateNotices;
int32_t  gNetLateStreak;
int32_t  gNetResyncCalls;
int32_t  gNetResyncPause;
int32_t  gNetHostId = 1;

enum {
    NET_MSG_ORDER = 1, NET_MSG_TIME = 2, NET_MSG_KEEPALIVE = 3, NET_MSG_CONTROL = 4, NET_MSG_CHAT = 5,
    NET_CTL_LEAVE = 1, NET_CTL_END_GAME = 2, NET_CTL_VOTE_CANCEL = 4, NET_CTL_VOTE_START = 5,
    NET_CTL_VOTE_AGREE = 6, NET_CTL_VOTE_DISAGREE = 7, NET_CTL_DROP = 8, NET_CTL_DROP_VOTED = 9,
    NET_CTL_DROPPED = 10, NET_CTL_DELAY = 11, NET_CTL_DELAY_SCALE = 12, NET_CTL_PAUSE = 13,
    NET_CTL_RESUME = 14, NET_CTL_SYNC_REPORT = 15,
    VOTE_NONE = 0, VOTE_AGREE_SENT = 2, VOTE_DISAGREE_SENT = 3, VOTE_AGREED = 4, VOTE_AWAITED = 6,
};

// Payload bytes of each control sub-code below 16; the others carry none.
// A full incoming buffer ends the game (the peers would differ): eight peers giving 60 orders a
// game second each with the start's delay of 10 s must fit.
static_assert(ORDER_INCOMING_MAX >= NET_SIDES * 60 * 10);

static const uint8_t kControlPayload[16] = {0, 0, 0, 0, 4, 12, 4, 4, 12, 12, 4, 8, 12, 8, 0, 12};

static int32_t PayloadId(const uint8_t* b) { int32_t v; memcpy(&v, b, 4); return v; }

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
    gNetHostId = 1;
    gNetKeepAliveCount = 0;
    gNetSeeAllChat = 0;
    gNetVoteTime = -1.0;
    sNetGone = 0;
    sNetStopRead = 0;
    memset(gNetVoteAnswers, 0, sizeof gNetVoteAnswers);
    for (int i = 0; i < NET_SIDES; i++) {
        gNetAnnouncedTime[i] = 10.0;
        gNetAnnouncedAux[i] = -1.0;
    }
    gGameType = GAME_CAMPAIGN;
}

static bool NetSideIsActiveHuman(int side) {
    int f = gPlayers[side].flags;
    return (f & PLAYER_ACTIVE) && (f & PLAYER_HUMAN) && !(sNetGone & (1u << side));
}

// Every message but the orders travels alone: a batch of orders still waiting goes first.
static void NetSendMessage(uint8_t type, const void* data, int size) {
    if (size < 0 || size + 1 > NET_SEND_BUFFER) return;
    if (gNetSendFill > 0) NetFlushSendBuffer();
    gNetSendBuffer[0] = type;
    if (size) memcpy(gNetSendBuffer + 1, data, size_t(size));
    NetTransportSend(gNetSendBuffer, size + 1);
    gNetSendFill = 0;
}

// Orders are batched: appended at the fill position, sent by the order flush.
static void NetSendAppend(uint8_t type, const void* data, int size) {
    if (size + 1 > NET_SEND_BUFFER) return;
    if (gNetSendFill + 1 + size > NET_SEND_BUFFER) NetFlushSendBuffer();
    gNetSendBuffer[gNetSendFill] = type;
    memcpy(gNetSendBuffer + gNetSendFill + 1, data, size_t(size));
    gNetSendFill += 1 + size;
}

static void NetSendControlBytes(uint8_t sub, const void* data, int size) {
    uint8_t b[32];
    if (size < 0 || size + 1 > int(sizeof b)) return;
    b[0] = sub;
    if (size) memcpy(b + 1, data, size_t(size));
    NetSendMessage(NET_MSG_CONTROL, b, size + 1);
}

void NetSyncTick() {
    bool sent = false;
    if (gProposalCount > 0) {
        OrderProposalsFlush();
        sent = true;
    }
    if (!sent && gGameTime + 0.5 * gNetDelay > gLastProposalTime) {
        gLastProposalTime = gGameTime + gNetDelay;
        NetSendTime(gLastProposalTime);
        NetCommonTime();
    }
    NetgameRead();
}

// The console's cheat orders: never from a peer, whatever the session says.
static bool NetIsCheatCode(int code) {
    return (code >= 235 && code <= 242) || code == 246 || code == 247 || code == 249 || code == 250;
}

// The first active human side, the named one not counted: the side that leads votes and drops.
static int NetLeaderSide(int32_t skipId) {
    for (int s = 0; s < NET_SIDES; s++) {
        if (!NetSideIsActiveHuman(s)) continue;
        if (skipId != -1 && gPlayers[s].netId == skipId) continue;
        return s;
    }
    return -1;
}

// Who may send a control sub-code: 1 speaks of the sender itself; 2, 11 and 12 come from the
// host; the vote's and drop's outcomes, the pause and the resume from the leader; the answers
// to a vote from a player it awaits; reports from any active player.
static bool NetControlSenderOk(int slot, uint8_t sub, const uint8_t* payload) {
    bool active = NetSideIsActiveHuman(slot);
    switch (sub) {
    case 1:  return true;
    case 2: case 11: case 12:
        return gPlayers[slot].netId == gNetHostId;
    case 4: case 5: case 8: case 9: case 10: {
        int32_t named;
        memcpy(&named, payload, 4);
        return active && NetLeaderSide(named) == slot;
    }
    case 13: case 14:
        return active && NetLeaderSide(-1) == slot;
    case 6: case 7: {
        // Only while a vote runs; its initiator takes answers only from the players it awaits,
        // on the others an answer is not for them and the handler passes it over.
        int x = NetPlayerIndex(PayloadId(payload));
        if (!active || !(gNetSessionFlags & 0x80) || x == slot) return false;
        if (x >= 0 && SideValid(gLocalSide) && (gNetSessionFlags & 0x80) &&
            gNetVoteAnswers[x][gLocalSide] == VOTE_NONE)
            return gNetVoteAnswers[x][slot] == VOTE_AWAITED || gNetVoteAnswers[x][slot] == VOTE_AGREED;
        return true;
    }
    case 15: return active;
    default: return true;      // 0, 3 and 16-255 carry nothing and are passed over
    }
}

// A datagram is checked whole before anything of it is applied: each message's payload must
// lie inside the received length, a type must be known, an order must be for the sender's
// own side, in range and no cheat, times must be numbers, and a control sub-code must come
// from a player who may send it. A refused datagram is dropped and counted.
static int NetDatagramCheck(int slot, const uint8_t* data, int32_t length) {
    ByteReader r = RdOpen(data, size_t(length));
    while (RdOk(&r) && RdLeft(&r) > 0) {
        uint8_t type = RdU8(&r);
        switch (type) {
        case NET_MSG_ORDER: {
            OrderRecord o;
            const uint8_t* b = RdPtr(&r, ORDER_RECORD_SIZE);
            if (!b || OrderDecode(b, ORDER_RECORD_SIZE, &o) != 0) return -1;
            uint16_t kind = o.owner & 0xF0;
            if ((o.owner & 0x0F) != slot || kind == 0xF0 || !std::isfinite(o.time)) return -1;
            if (NetIsCheatCode(o.codeA & 0xFF)) return -1;
            bool object = kind == OWNER_UNIT || kind == OWNER_UNIT_ALT || kind == OWNER_BUILDING;
            if (object && (o.target & 0xFF) >= SIDE_SLOTS) return -1;
            break;
        }
        case NET_MSG_TIME:
            if (!std::isfinite(RdF64(&r))) return -1;
            break;
        case NET_MSG_KEEPALIVE:
            RdSkip(&r, 4);
            break;
        case NET_MSG_CONTROL: {
            uint8_t sub = RdU8(&r);
            if (sub < 16) {
                const uint8_t* b = RdPtr(&r, kControlPayload[sub]);
                if (!b) return -1;
                // The times of the vote, drop, delay, pause and report must be numbers.
                int at = (sub == 5 || sub == 8 || sub == 9) ? 4 : (sub == 11 || sub == 12 || sub == 13 || sub == 15) ? 0 : -1;
                if (at >= 0) {
                    double v;
                    memcpy(&v, b + at, 8);
                    if (!std::isfinite(v)) return -1;
                    // A delay at or below zero would make orders due in the past, which
                    // peers would carry out at different steps.
                    if (sub == 11 && !(v > 0.0 && v <= double(NET_DELAY_MAX))) return -1;
                    if (sub == 12 && !(v > 0.0 && v <= double(NET_DELAY_SCALE_MAX))) return -1;
                }
                if (!NetControlSenderOk(slot, sub, b)) return -1;
            }
            break;
        }
        case NET_MSG_CHAT: {
            uint8_t n = RdU8(&r);
            RdSkip(&r, 1u + n);
            break;
        }
        default:
            return -1;
        }
    }
    return RdOk(&r) ? 0 : -1;
}

static void NetRouteTime(int slot, double time) {
    if (gNetSessionFlags & 0x80) {
        gNetAnnouncedAux[slot] = time;
        return;
    }
    gNetAnnouncedTime[slot] = time;
    NetCommonTime();
}

static inline uint16_t LowByte(uint16_t v) { return uint16_t(v & 0xFF); }

// An order whose words are not their bytes twice ends the network session, once per record.
static int NetOrderBytesOk(const OrderRecord& o) {
    if (OrderVerifyBytes(o) == 0) return 1;
    if (gGameType == GAME_NET) {
        NetTransportClose();
        if (gNetShowFailure) gNetShowFailure();
    }
    return 0;
}

// The lockstep stops waiting for the player now; the simulation marks it left at the agreed
// time through a special order, the same step on every peer.
static void NetMarkLeftAt(int slot, double time) {
    if (slot < 0 || slot >= NET_SIDES) return;
    sNetGone |= uint8_t(1u << slot);
    OrderRecord o = {};
    o.time = time;
    o.owner = OWNER_SPECIAL;
    o.target = uint16_t(0x80 | slot);
    o.codeA = o.codeB = ORDER_SPECIAL_LEFT;
    OrderIncomingAdd(o);
}

// The local peer leaves the session: the others stop mattering for agreement, so they are
// marked left here at once, each with its defeat check.
static void NetMarkOthersLeftNow() {
    for (int s = 0; s < NET_SIDES; s++) {
        if (s == gLocalSide || !NetSideIsActiveHuman(s)) continue;
        sNetGone |= uint8_t(1u << s);
        gPlayers[s].flags = (gPlayers[s].flags & ~PLAYER_HUMAN) | 0x10 | PLAYER_COMPUTER;
        PlayerCheckDefeat(s, 1);
    }
}

int NetPlayerGone(int slot) { return slot >= 0 && slot < NET_SIDES && (sNetGone & (1u << slot)) ? 1 : 0; }

static void NetNoticeWithName(int text, int slot) {
    PlatTrace("netnotice", text);
    char16_t line[NET_LINE_CHARS];
    char16_t name[40];
    AnsiToWide(name, 40, gPlayers[slot].name);
    const char16_t* t = GameText(text);
    size_t n = 0;
    // Two places stay free for the closing bracket and the terminator, however long the text.
    for (const char16_t* p = t; p && *p && n < NET_LINE_CHARS - 2; p++) line[n++] = *p;
    static const char16_t kOpen[] = u" (";
    for (const char16_t* p = kOpen; *p && n < NET_LINE_CHARS - 2; p++) line[n++] = *p;
    for (const char16_t* p = name; *p && n < NET_LINE_CHARS - 2; p++) line[n++] = *p;
    line[n++] = u')';
    line[n] = 0;
    if (gNetShowNotice) gNetShowNotice(line);
}

static void NetRefresh() { if (gNetRefreshClocks) gNetRefreshClocks(); }

// The session ended under a synchronised pause: no resume will come, so the pause ends here.
static void NetPauseEndOnClose() {
    if (!(gNetSessionFlags & 0x40)) return;
    gNetSessionFlags &= ~0x40;
    gNetPendingPause = 0.0;
    if (gNetWaitLeave) gNetWaitLeave();
}

// A drop that leaves the local player alone ends the session here.
static void NetAloneEnd(int slot) {
    PlayerCheckDefeat(slot, 1);
    ChatModeUpdate();
    NetTransportClose();
    NetPauseEndOnClose();
    sNetStopRead = 1;
}

// The local player is named in a drop, or its drop time differs: it leaves the session.
static void NetLeaveDropped() {
    NetMarkOthersLeftNow();
    NetTransportLeave();
    NetPauseEndOnClose();
    sNetStopRead = 1;
}

static void NetVoteReset(int slot) {
    if (slot >= 0 && slot < NET_SIDES)
        for (int v = 0; v < NET_SIDES; v++) gNetVoteAnswers[slot][v] = VOTE_NONE;
    for (int s = 0; s < NET_SIDES; s++) {
        if (gNetAnnouncedAux[s] > 0) gNetAnnouncedTime[s] = gNetAnnouncedAux[s];
        gNetAnnouncedAux[s] = -1.0;
    }
    NetCommonTime();
}

// Sub-codes 8 and 9 as received: the leader dropped X, whose last time it saw was t.
static void NetOnDrop(uint8_t sub, int32_t id, double t) {
    int x = NetPlayerIndex(id);
    if (x >= 0) NetNoticeWithName(166, x);
    gNetSessionFlags &= ~0x80;
    if (id == gNetLocalId) { NetLeaveDropped(); return; }
    if (x < 0) return;
    if (t != gNetAnnouncedTime[x]) { NetLeaveDropped(); return; }
    NetMarkLeftAt(x, t);
    NetVoteReset(x);                  // the times held back during a vote count again
    if (NetActivePlayers() > 1) {
        NetCommonTime();
        if (gNetPlayerCount > 0) gNetPlayerCount--;
        if (gNetPlayerCountStart > 0) gNetPlayerCountStart--;
        if (sub == NET_CTL_DROP) NetSyncWait();
        NetRefresh();
    } else {
        NetAloneEnd(x);
    }
}

static void NetApplyControl(int slot, uint8_t sub, ByteReader* r) {
    switch (sub) {
    case NET_CTL_LEAVE:
        if (gPlayers[slot].flags & PLAYER_ACTIVE) {
            NetMarkLeftAt(slot, gNetAnnouncedTime[slot]);
            NetNoticeWithName(165, slot);
        }
        if (NetActivePlayers() > 1) NetCommonTime();
        else NetAloneEnd(slot);
        break;
    case NET_CTL_END_GAME:
        gNetSessionFlags |= 0x20;
        NetNoticeWithName(164, slot);
        NetMarkOthersLeftNow();
        NetTransportClose();
        break;
    case NET_CTL_VOTE_CANCEL: {
        int x = NetPlayerIndex(RdI32(r));
        gNetSessionFlags &= ~0x80;
        NetVoteReset(x);
        break;
    }
    case NET_CTL_VOTE_START: {
        int32_t id = RdI32(r);
        double t = RdF64(r);
        int x = NetPlayerIndex(id);
        if (x >= 0 && gNetAnnouncedTime[x] == t) NetVoteAgree(id);
        else NetVoteDisagree(id);
        break;
    }
    case NET_CTL_VOTE_AGREE: {
        int32_t id = RdI32(r);
        int x = NetPlayerIndex(id);
        if (x < 0 || !SideValid(gLocalSide) || gNetVoteAnswers[x][gLocalSide] != VOTE_NONE ||
            !(gNetSessionFlags & 0x80))
            break;
        gNetVoteAnswers[x][slot] = VOTE_AGREED;
        for (int p = 0; p < NET_SIDES; p++)
            if (p != x && NetSideIsActiveHuman(p) && gNetVoteAnswers[x][p] == VOTE_AWAITED) return;
        // Everybody it awaited agreed: the vote is won.
        NetDropPlayer(id);
        NetNoticeWithName(166, x);
        gNetSessionFlags &= ~0x80;
        gNetVoteTime = -1.0;
        if (gNetPlayerCount > 0) gNetPlayerCount--;
        if (gNetPlayerCountStart > 0) gNetPlayerCountStart--;
        if (gGameType == GAME_NET && !sNetStopRead) {
            NetSyncWait();
            NetRefresh();
        }
        break;
    }
    case NET_CTL_VOTE_DISAGREE: {
        int32_t id = RdI32(r);
        int x = NetPlayerIndex(id);
        if (x < 0 || !SideValid(gLocalSide) || gNetVoteAnswers[x][gLocalSide] != VOTE_NONE ||
            !(gNetSessionFlags & 0x80))
            break;
        NetVoteCancel(id);
        gNetSessionFlags &= ~0x80;
        gNetVoteTime = -1.0;
        break;
    }
    case NET_CTL_DROP:
    case NET_CTL_DROP_VOTED: {
        int32_t id = RdI32(r);
        double t = RdF64(r);
        NetOnDrop(sub, id, t);
        break;
    }
    case NET_CTL_DROPPED:
        if (RdI32(r) == gNetLocalId) NetLeaveDropped();
        break;
    case NET_CTL_DELAY: {
        double d = RdF64(r);
        if (d > 0.0 && d <= double(NET_DELAY_MAX)) gNetDelay = d;   // NaN and nonsense keep ours
        break;
    }
    case NET_CTL_DELAY_SCALE: {
        double f = RdF64(r);
        // A factor that is not a positive number would stop the game or run it without a delay.
        double d = gNetDelay * f;
        if (RdI32(r) == gNetLocalId && d > 0.0 && std::isfinite(d)) gNetDelay = std::min(d, double(NET_DELAY_MAX));
        break;
    }
    case NET_CTL_PAUSE: {
        OrderRecord o = {};
        o.time = RdF64(r);
        o.owner = OWNER_SPECIAL;
        o.codeA = o.codeB = ORDER_SPECIAL_PAUSE;
        OrderIncomingAdd(o);
        gNetPendingPause = 1.0;
        break;
    }
    case NET_CTL_RESUME:
        // A peer held at the common time runs no step, so its pause may not have begun yet:
        // the cleared pending flag then tells the pause, when its order comes due, that its
        // resume came already (the frame driver skips it).
        if ((gNetSessionFlags & 0x40) && gNetWaitLeave) gNetWaitLeave();
        NetSyncWait();
        gNetSessionFlags &= ~0x40;
        NetRefresh();
        gNetPendingPause = 0.0;
        break;
    case NET_CTL_SYNC_REPORT: {
        double t = RdF64(r);
        NetSyncReport(slot, t, RdI32(r));
        break;
    }
    default:
        // 0, 3 and 16-255 carry nothing and do nothing.
        break;
    }
}

static void NetApplyChat(int slot, ByteReader* r) {
    uint8_t n = RdU8(r);
    uint8_t mask = RdU8(r);
    char text[256];
    RdBytes(r, text, n);
    text[n] = 0;
    bool mine = SideValid(gLocalSide) && (mask & (1u << gLocalSide));
    if (!mine && !gNetSeeAllChat) return;
    // The sender's name, ": ", the text whole, and text 171 when shown only by the switch.
    char16_t wide[NET_CHAT_CHARS];
    char line[32 + 2 + 256];
    snprintf(line, sizeof line, "%.31s: %s", gPlayers[slot].name, text);
    AnsiToWide(wide, NET_CHAT_CHARS, line);
    if (!mine) {
        size_t k = 0;
        while (k < NET_CHAT_CHARS - 1 && wide[k]) k++;
        const char16_t* extra = GameText(171);
        if (k < NET_CHAT_CHARS - 1) wide[k++] = u' ';
        for (const char16_t* p = extra; p && *p && k < NET_CHAT_CHARS - 1; p++) wide[k++] = *p;
        wide[k] = 0;
    }
    if (gNetShowChat) gNetShowChat(wide);
}

int NetDatagramApply(int32_t senderId, const uint8_t* data, int32_t length) {
    int slot = NetPlayerIndex(senderId);
    if (slot < 0 || slot == gLocalSide || !data || length <= 0 || length > NET_SEND_BUFFER ||
        NetDatagramCheck(slot, data, length) != 0) {
        gNetBadMessages++;
        return -1;
    }
    if ((gPlayers[slot].flags & PLAYER_COMPUTER) || (sNetGone & (1u << slot))) {
        if (NetLocalIsLeader(senderId)) NetSendDropped(senderId);
        return 0;
    }
    // The messages sent while these are applied go through the send buffer, not this copy.
    uint8_t copy[NET_SEND_BUFFER];
    memcpy(copy, data, size_t(length));
    ByteReader r = RdOpen(copy, size_t(length));
    while (RdLeft(&r) > 0) {
        uint8_t type = RdU8(&r);
        if (type == NET_MSG_ORDER) {
            OrderRecord o;
            OrderDecode(RdPtr(&r, ORDER_RECORD_SIZE), ORDER_RECORD_SIZE, &o);
            if (!NetOrderBytesOk(o)) return 0;
            NetRouteTime(slot, o.time);
            if (gIncomingCount >= ORDER_INCOMING_MAX) {
                // Refused alone, but the peers now differ: the game ends here, never silently.
                gNetBadMessages++;
                NetTransportClose();
                if (gNetShowFailure) gNetShowFailure();
                return 0;
            }
            OrderIncomingAdd(o);
        } else if (type == NET_MSG_TIME) {
            NetRouteTime(slot, RdF64(&r));
        } else if (type == NET_MSG_KEEPALIVE) {
            int32_t id = RdI32(&r);
            if (NetLocalIsLeader(-1) && ++gNetKeepAliveCount > 100 * gNetActiveCount) NetPauseForResync();
            if (id == gNetLocalId) {
                gNetLateNotices++;
                gNetLateStreak++;
                if (gNetLateNotices >= 5 * gNetActiveCount) gNetDelayAdaptTime = gGameTime;
                if (gNetLateStreak == 5) {
                    gLastProposalTime = gGameTime + 2.0 * gNetDelay;
                    NetSendTime(gLastProposalTime);
                    NetCommonTime();
                }
            }
        } else if (type == NET_MSG_CONTROL) {
            NetApplyControl(slot, RdU8(&r), &r);
        } else if (type == NET_MSG_CHAT) {
            NetApplyChat(slot, &r);
        }
        if (gGameType != GAME_NET || sNetStopRead) break;
    }
    return 0;
}

void NetgameRead() {
    // A broken transport ends the wait of the session.
    sNetStopRead = 0;
    for (int guard = 0; guard < 256 && !sNetStopRead; guard++) {
        uint8_t buffer[NET_SEND_BUFFER];
        int32_t length = NET_SEND_BUFFER, sender = 0;
        NetTransportReceive(&sender, buffer, &length);
        if (length <= 0) break;
        if (length > NET_SEND_BUFFER) length = NET_SEND_BUFFER;
        NetDatagramApply(sender, buffer, length);
        if (gGameType != GAME_NET) break;
    }
    if (NetTransportPoll() < 0) gNetSessionFlags = 0;
}

void NetgameSendOrderAdd(const OrderRecord* order) {
    if (!order) return;
    // Each 16-bit word travels with its low byte doubled; the receiver checks the pairs.
    OrderRecord o = *order;
    o.target = uint16_t((o.target & 0xFF) * 0x101);
    o.owner = uint16_t((o.owner & 0xFF) * 0x101);
    o.codeA = uint16_t((o.codeA & 0xFF) * 0x101);
    o.codeB = uint16_t((o.codeB & 0xFF) * 0x101);
    uint8_t bytes[ORDER_RECORD_SIZE];
    OrderEncode(&o, bytes);
    NetSendAppend(NET_MSG_ORDER, bytes, ORDER_RECORD_SIZE);
    NetOrderBytesOk(o);
}

int NetFlushSendBuffer() {
    int n = gNetSendFill;
    if (n > 0) NetTransportSend(gNetSendBuffer, n);
    gNetSendFill = 0;
    return n;
}

void NetSendTime(double time) { NetSendMessage(NET_MSG_TIME, &time, sizeof time); }

void NetCommonTime() {
    gCommonTime = gLastProposalTime;
    for (int s = 0; s < NET_SIDES; s++) {
        if (s == gLocalSide || !NetSideIsActiveHuman(s)) continue;
        if (gNetAnnouncedTime[s] < gCommonTime) gCommonTime = gNetAnnouncedTime[s];
    }
}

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

int NetLocalIsLeader(int32_t skipId) {
    for (int s = 0; s < NET_SIDES; s++) {
        if (!NetSideIsActiveHuman(s)) continue;
        if (skipId != -1 && gPlayers[s].netId == skipId) continue;
        return s == gLocalSide ? 1 : 0;
    }
    return 0;
}

void NetSendKeepAlive(int32_t netId) {
    NetSendMessage(NET_MSG_KEEPALIVE, &netId, sizeof netId);
    if (NetLocalIsLeader(-1) && ++gNetKeepAliveCount > 100 * NetActivePlayers()) NetPauseForResync();
}

void NetSendResume() { NetSendControlBytes(NET_CTL_RESUME, nullptr, 0); }
void NetSendLeave() { NetSendControlBytes(NET_CTL_LEAVE, nullptr, 0); }

int NetTellLeaving(int endForAll) {
    if (gGameType != GAME_NET) return 0;
    // The others may still need this peer's last announcements: they come before the leave.
    NetFlushSendBuffer();
    if (endForAll && gNetHostFlag) NetSendControlBytes(NET_CTL_END_GAME, nullptr, 0);
    else NetSendLeave();
    NetTransportPoll();
    return 1;
}
void NetSendControl(double value) { NetSendControlBytes(NET_CTL_DELAY, &value, sizeof value); }
void NetSendDropped(int32_t netId) { NetSendControlBytes(NET_CTL_DROPPED, &netId, sizeof netId); }

static void NetSendIdTime(uint8_t sub, int32_t id, double time) {
    uint8_t b[12];
    memcpy(b, &id, 4);
    memcpy(b + 4, &time, 8);
    NetSendControlBytes(sub, b, 12);
}

void NetSendPause(double time) {
    NetSendControlBytes(NET_CTL_PAUSE, &time, sizeof time);
    OrderRecord o = {};
    o.time = time;
    o.owner = OWNER_SPECIAL;
    o.codeA = o.codeB = ORDER_SPECIAL_PAUSE;
    OrderIncomingAdd(o);
}

void NetPauseForResync() {
    gNetKeepAliveCount = 0;
    if (gNetPendingPause == 1.0) return;
    gNetPendingPause = 1.0;
    NetSendPause(2.0);                 // due at the next step on every peer
    gNetResumeTime = double(TimerNow()) + 2002.0;   // the frame driver's clock (NetWaitFrame)
    gLastProposalTime = gGameTime + gNetDelay;
    NetSendTime(gLastProposalTime);
}

void NetAnnounceAhead(double step) {
    if (gGameTime + 2.0 * step > gLastProposalTime) {
        gLastProposalTime += 5.0 * step;
        NetSendTime(gLastProposalTime);
        NetCommonTime();
    }
}

static void NetDropSend(uint8_t sub, int32_t netId) {
    int x = NetPlayerIndex(netId);
    if (x < 0) return;
    double t = gNetAnnouncedTime[x];
    NetSendIdTime(sub, netId, t);
    NetMarkLeftAt(x, t);
    NetVoteReset(x);
    if (NetActivePlayers() > 1) NetCommonTime();
    else NetAloneEnd(x);
}

void NetDropPlayer(int32_t netId) { NetDropSend(NET_CTL_DROP, netId); }

void NetDropPlayerVoted(int32_t netId) { NetDropSend(NET_CTL_DROP_VOTED, netId); }

void NetDropVoteStart(int32_t netId) {
    int x = NetPlayerIndex(netId);
    if (x < 0 || !SideValid(gLocalSide)) return;
    NetSendIdTime(NET_CTL_VOTE_START, netId, gNetAnnouncedTime[x]);
    for (int v = 0; v < NET_SIDES; v++) gNetVoteAnswers[x][v] = VOTE_AWAITED;
    for (int s = 0; s < NET_SIDES; s++) gNetAnnouncedAux[s] = -1.0;
    gNetVoteAnswers[x][gLocalSide] = VOTE_NONE;
    gNetSessionFlags |= 0x80;
    gNetVoteTime = 0.0;
}

static void NetVoteAnswer(uint8_t sub, int32_t netId, uint8_t answer) {
    NetSendControlBytes(sub, &netId, sizeof netId);
    int x = NetPlayerIndex(netId);
    if (x >= 0 && SideValid(gLocalSide)) gNetVoteAnswers[x][gLocalSide] = answer;
    gNetSessionFlags |= 0x80;
}

void NetVoteAgree(int32_t netId) { NetVoteAnswer(NET_CTL_VOTE_AGREE, netId, VOTE_AGREE_SENT); }
void NetVoteDisagree(int32_t netId) { NetVoteAnswer(NET_CTL_VOTE_DISAGREE, netId, VOTE_DISAGREE_SENT); }

void NetVoteCancel(int32_t netId) {
    NetSendControlBytes(NET_CTL_VOTE_CANCEL, &netId, sizeof netId);
    gNetSessionFlags &= ~0x80;
    NetVoteReset(NetPlayerIndex(netId));
}

// ---- Chat ----

static void NetChatSend(const char* text, uint32_t length, uint8_t mask) {
    if (!text) return;
    size_t n = strnlen(text, length);
    if (n > 255) n = 255;                // the length travels in one byte
    uint8_t b[2 + 255];
    b[0] = uint8_t(n);
    b[1] = mask;
    memcpy(b + 2, text, n);
    NetSendMessage(NET_MSG_CHAT, b, int(2 + n));
}

void NetSendChat(const char* text, uint32_t length) { NetChatSend(text, length, gChatRecipientMask); }
void NetSendChatAll(const char* text, uint32_t length) { NetChatSend(text, length, 255); }

void ChatModeUpdate() {
    int others = 0, chosen = 0;
    for (int s = 0; s < NET_SIDES; s++) {
        if (s == gLocalSide || !NetSideIsActiveHuman(s)) continue;
        others++;
        if (gChatRecipientMask & (1u << s)) chosen++;
    }
    if (chosen == 0) gChatMode = CHAT_NOBODY;
    else if (chosen == others && chosen > 1) gChatMode = CHAT_ALL;
    else gChatMode = CHAT_CHOSEN;
}

void ChatRecipientAdd(int side) {
    if (side < 0 || side >= NET_SIDES) return;
    gChatRecipientMask |= uint8_t(1u << side);
    ChatModeUpdate();
}

void ChatRecipientRemove(int side) {
    if (side < 0 || side >= NET_SIDES) return;
    gChatRecipientMask &= uint8_t(~(1u << side));
    ChatModeUpdate();
}

int ChatRecipientsFromAllies(int value) {
    if (gChatMode != CHAT_ALLIES || !SideValid(gLocalSide)) return value;
    for (int s = 0; s < NET_SIDES; s++) {
        if (s == gLocalSide || !NetSideIsActiveHuman(s)) continue;
        if (gAlliances[gLocalSide][s] == 1) gChatRecipientMask |= uint8_t(1u << s);
        else gChatRecipientMask &= uint8_t(~(1u << s));
    }
    return value;
}

void VisionShareAll() {
    for (int s = 0; s < NET_SIDES; s++)
        if (gPlayers[s].flags & PLAYER_PRESENT) VisionShareAdd(s);
}

int NetSyncWait() {
    // The leader fixes the resume instant; every other peer waits for the one it sends.
    NetTransportSetSyncDecider(NetLocalIsLeader(-1));
    int ms = NetTransportSync();
    NetTransportSetSyncDecider(0);
    if (ms < 0) {
        NetTransportClose();
        if (gNetShowFailure) gNetShowFailure();
        return 0;
    }
    uint32_t start = PlatTicks();
    while (PlatTicks() - start < uint32_t(ms)) {
        NetTransportPoll();                  // the links and the clocks stay measured
        PlatSleep(2);
    }
    return 1;
}

// Per-side consistency slots: the checksum a side reported and the game time it was for; and
// the local checksums of the last checkpoints, so a report a delay late still compares.
static int32_t  sNetSyncSum[NET_SIDES];
static double   sNetSyncTime[NET_SIDES];
enum { NET_SYNC_KEEP = 8, NET_SYNC_EVERY = 100 };
static double   sNetLocalSyncTime[NET_SYNC_KEEP];
static int32_t  sNetLocalSyncSum[NET_SYNC_KEEP];
static int32_t  sNetSyncSteps;
static int32_t  sNetSyncShown;
int32_t gNetSyncMismatches;
int32_t gNetSyncCompared;
int32_t gNetSyncChecks;

void NetSyncReset() {
    for (int s = 0; s < NET_SIDES; s++) {
        sNetSyncSum[s] = 0;
        sNetSyncTime[s] = -1.0;
    }
    for (int i = 0; i < NET_SYNC_KEEP; i++) { sNetLocalSyncTime[i] = -1.0; sNetLocalSyncSum[i] = 0; }
    sNetSyncSteps = 0;
    sNetSyncShown = 0;
    gNetSyncMismatches = 0;
    gNetSyncCompared = 0;
    gNetSyncChecks = 0;
}

static int NetLocalSumAt(double time, int32_t* sum) {
    for (int i = 0; i < NET_SYNC_KEEP; i++)
        if (sNetLocalSyncTime[i] == time) { *sum = sNetLocalSyncSum[i]; return 1; }
    return 0;
}

static void NetSyncMismatch(int slot, double time, int32_t mine, int32_t theirs) {
    gNetSyncMismatches++;
    fprintf(stderr, "velmora: consistency check at game time %.3f: local %08x, %s %08x\n", time,
            uint32_t(mine), gPlayers[slot].name, uint32_t(theirs));
    PlatTrace("netmismatch", int(time * 10.0));
    if (sNetSyncShown) return;
    sNetSyncShown = 1;
    if (gNetShowNotice) gNetShowNotice(u"The players' games differ: the consistency check failed.");
}

int NetSyncReport(int slot, double time, int32_t checksum) {
    if (slot < 0 || slot >= NET_SIDES || !std::isfinite(time)) return 1;
    if (time <= sNetSyncTime[slot]) return 1;
    sNetSyncTime[slot] = time;
    sNetSyncSum[slot] = checksum;
    if (slot == gLocalSide) return 1;
    int32_t mine;
    if (!NetLocalSumAt(time, &mine)) return 1;     // compared when this peer gets there
    gNetSyncCompared++;
    if (mine == checksum) return 1;
    NetSyncMismatch(slot, time, mine, checksum);
    return 0;
}

int NetStepDone() {
    if (gGameType != GAME_NET) return 0;
    if (++sNetSyncSteps % NET_SYNC_EVERY != 0) return 0;
    uint64_t d = WorldDigest();
    int32_t sum = int32_t(uint32_t(d) ^ uint32_t(d >> 32));
    double time = gGameTime;
    int k = (sNetSyncSteps / NET_SYNC_EVERY) % NET_SYNC_KEEP;
    gNetSyncChecks++;
    // The trace of the end-to-end runs: the check's number and the full digest.
    PlatTrace("netcheck", gNetSyncChecks);
    PlatTrace("netcheck_lo", int(uint32_t(d)));
    PlatTrace("netcheck_hi", int(uint32_t(d >> 32)));
    sNetLocalSyncTime[k] = time;
    sNetLocalSyncSum[k] = sum;
    if (SideValid(gLocalSide)) { sNetSyncTime[gLocalSide] = time; sNetSyncSum[gLocalSide] = sum; }
    // Reports that came before this peer reached the time.
    for (int s = 0; s < NET_SIDES; s++) {
        if (s == gLocalSide || !NetSideIsActiveHuman(s) || sNetSyncTime[s] != time) continue;
        gNetSyncCompared++;
        if (sNetSyncSum[s] != sum) NetSyncMismatch(s, time, sum, sNetSyncSum[s]);
    }
    uint8_t b[12];
    memcpy(b, &time, 8);
    memcpy(b + 8, &sum, 4);
    NetSendControlBytes(NET_CTL_SYNC_REPORT, b, 12);
    return 1;
}

// ---- The orders proposed here, and the start of a network game ----

int OrderProposalsFlush() {
    int kept = 0, sent = 0;
    for (int i = 0; i < gProposalCount; i++) {
        OrderRecord p = gOrderProposals[i];
        if (gIncomingCount >= ORDER_INCOMING_MAX) { gOrderProposals[kept++] = p; continue; }
        if (p.time > gLastProposalTime) { gLastProposalTime = p.time; NetCommonTime(); }
        else if (p.time < gLastProposalTime) p.time = gLastProposalTime;
        OrderRecord local = p;
        local.target = LowByte(p.target);
        local.owner = LowByte(p.owner);
        local.codeA = LowByte(p.codeA);
        local.codeB = LowByte(p.codeB);
        gOrderIncoming[gIncomingCount++] = local;
        NetgameSendOrderAdd(&p);
        if (gNetSendFill + 69 >= NET_SEND_BUFFER) sent += NetFlushSendBuffer();
    }
    gProposalCount = kept;
    if (gNetSendFill > 0) sent += NetFlushSendBuffer();
    return sent;
}

// The host's seed travels in the reserved bytes 7..10 of place 0 of the final table.
void NetSeedStore(uint8_t* place0, uint32_t seed) {
    if (!place0) return;
    for (int i = 0; i < 4; i++) place0[7 + i] = uint8_t(seed >> (8 * i));
}

uint32_t NetSeedLoad(const uint8_t* place0) {
    if (!place0) return 0;
    uint32_t v = 0;
    for (int i = 0; i < 4; i++) v |= uint32_t(place0[7 + i]) << (8 * i);
    return v;
}

uint32_t NetSeedDraw() {
    // Only the host draws it; the simulation takes it from the table, so peers agree.
    uint32_t t = PlatTicks();
    return (t * 2654435761u) >> 24;
}

int NetGameStart(const LobbyGameRecord* lobby) {
    // Who is who comes from the session: the local id, the host's id and the player count.
    NetTransportPoll();
    if (NetTransportLocalId() > 0) {
        gNetLocalId = NetTransportLocalId();
        gNetHostId = NET_SESSION_HOST_ID;
        gNetPlayerCount = gNetPlayerCountStart = int32_t(gNetPlayerList.count);
    }
    gNetSessionFlags = 0;
    gNetSendFill = 0;
    gNetVoteTime = -1.0;
    gNetLateNotices = gNetLateStreak = 0;
    gNetKeepAliveCount = 0;
    gNetBadMessages = 0;
    sNetGone = 0;
    memset(gNetVoteAnswers, 0, sizeof gNetVoteAnswers);
    for (int i = 0; i < NET_SIDES; i++) gNetAnnouncedAux[i] = -1.0;
    StartNetworkGame(lobby);
    NetSyncReset();
    int r = gLobbyPlayerCount > 1 ? NetTransportSync() : 0;
    if (r >= 0 || gTutorialStep != 0) {
        gNetDelayAdaptTime = gGameTime + 60.0;
        return r;
    }
    NetTransportClose();
    if (gNetShowFailure) gNetShowFailure();
    return -1;
}
