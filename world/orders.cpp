// Order record and order queues.
#include "world/orders.h"

#include <cmath>
#include <cstring>

#include "engine/reader.h"
#include "objects/tables.h"
#include "world/loop.h"
#include "world/session.h"

double gNetDelay;
double gLastProposalTime;

OrderRecord gOrderQueue[ORDER_QUEUE_MAX];
OrderRecord gOrderProposals[ORDER_PROPOSALS_MAX];
OrderRecord gOrderIncoming[ORDER_INCOMING_MAX];
int32_t gOrderCount, gProposalCount, gIncomingCount;
int32_t gOrderParams[ORDER_PARAMS] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
int32_t gOrderDropped, gOrderIncomingRefused;

static inline uint16_t Doubled(uint16_t v) { return uint16_t((v & 0xFF) * 0x0101); }
static inline uint16_t LowByte(uint16_t v) { return uint16_t(v & 0xFF); }

void OrderParamsClear() {
    for (int i = 0; i < ORDER_PARAMS; i++) gOrderParams[i] = -1;
}

int OrderParamSet(int index, int32_t value) {
    if (index >= 0 && index < ORDER_PARAMS) gOrderParams[index] = value;
    return value;
}

void OrderQueuesClear() {
    memset(gOrderQueue, 0, sizeof gOrderQueue);
    gOrderCount = 0;
    gProposalCount = 0;
    gIncomingCount = 0;
}

int IssueOrder(uint16_t target, uint16_t owner, uint16_t codeA, uint16_t codeB) {
    // Networked issuers run on one peer only, so in a network game their orders are proposed
    // whatever the owner: an order for a computer side (a console command, a destroy order
    // owned by the target's side) queued locally would run on this peer alone.
    if (gGameType != GAME_NET) return OrderQueueAdd(target, owner, codeA, codeB);
    double at = gGameTime + gNetDelay;
    if (at < gLastProposalTime) at = gLastProposalTime;
    return OrderPropose(target, owner, codeA, codeB, at);
}

int OrderQueueAdd(uint16_t target, uint16_t owner, uint16_t codeA, uint16_t codeB) {
    // A full queue refuses the new order only: dropping the whole queue would lose up to
    // 299 orders (a re-selected large group alone issues hundreds of flag orders).
    if (gOrderCount >= ORDER_QUEUE_MAX) { gOrderDropped++; return 0; }
    OrderRecord& o = gOrderQueue[gOrderCount];
    // The time is written so that the merge never compares a stale time of an earlier order.
    o.time = gGameTime;
    o.target = target;
    o.owner = owner;
    o.codeA = codeA;
    o.codeB = codeB;
    memcpy(o.params, gOrderParams, sizeof o.params);
    return ++gOrderCount;
}

int OrderPropose(uint16_t target, uint16_t owner, uint16_t codeA, uint16_t codeB, double at) {
    if (gProposalCount >= ORDER_PROPOSALS_MAX) { gOrderDropped++; return 0; }
    OrderRecord& o = gOrderProposals[gProposalCount];
    o.target = Doubled(target);
    o.owner = Doubled(owner);
    o.codeA = Doubled(codeA);
    o.codeB = Doubled(codeB);
    o.time = at;
    OrderVerifyBytes(o);
    memcpy(o.params, gOrderParams, sizeof o.params);
    return ++gProposalCount;
}

int OrderVerifyBytes(OrderRecord order) {
    const uint16_t w[4] = {order.target, order.owner, order.codeA, order.codeB};
    for (uint16_t v : w)
        if ((v >> 8) != (v & 0xFF)) {
            // Once per record, however many words are bad; the network code ends the session.
            return -1;
        }
    return 0;
}


int OrderIncomingAdd(OrderRecord order) {
    // Refuse the one order that does not fit, alike on every peer; never empty the buffer.
    if (gIncomingCount >= ORDER_INCOMING_MAX) { gOrderDropped++; return 0; }
    order.target = LowByte(order.target);
    order.owner = LowByte(order.owner);
    order.codeA = LowByte(order.codeA);
    order.codeB = LowByte(order.codeB);
    // An owner side above 7 would never be merged and would fill the buffer for good.
    if (OwnerSide(order.owner) >= SIDES) { gOrderIncomingRefused++; return 0; }
    int kind = OwnerKind(order.owner);
    bool object = kind == OWNER_UNIT || kind == OWNER_UNIT_ALT || kind == OWNER_BUILDING;
    if (object && order.target >= SIDE_SLOTS) { gOrderIncomingRefused++; return 0; }
    // A time that is not a number would never fall due either.
    if (!std::isfinite(order.time)) { gOrderIncomingRefused++; return 0; }
    gOrderIncoming[gIncomingCount++] = order;
    return 1;
}

int OrderIncomingMerge(double now) {
    for (int side = 0; side < SIDES && gIncomingCount > 0; side++) {
        if (!(gPlayers[side].flags & PLAYER_ACTIVE)) continue;
        int kept = 0;
        for (int i = 0; i < gIncomingCount; i++) {
            OrderRecord o = gOrderIncoming[i];
            bool due = OwnerSide(o.owner) == side && o.time <= now && gOrderCount < ORDER_QUEUE_MAX;
            if (!due) { gOrderIncoming[kept++] = o; continue; }
            bool placed = false;
            for (int q = 0; q < gOrderCount; q++) {
                OrderRecord& e = gOrderQueue[q];
                if (e.target != o.target || e.owner != o.owner) continue;
                if (e.codeA == o.codeA && e.codeB == o.codeB) continue;
                // Compared with every competing order of the target, not the first alone.
                if (e.time < o.time || (e.time == o.time && e.codeB < o.codeB)) e = o;
                placed = true;
            }
            if (!placed) gOrderQueue[gOrderCount++] = o;
        }
        gIncomingCount = kept;
    }
    return gIncomingCount == 0 ? 1 : 0;
}

void OrderEncode(const OrderRecord* o, uint8_t out[ORDER_RECORD_SIZE]) {
    memcpy(out, &o->time, 8);
    out[8] = uint8_t(o->target); out[9] = uint8_t(o->target >> 8);
    out[10] = uint8_t(o->owner); out[11] = uint8_t(o->owner >> 8);
    out[12] = uint8_t(o->codeA); out[13] = uint8_t(o->codeA >> 8);
    out[14] = uint8_t(o->codeB); out[15] = uint8_t(o->codeB >> 8);
    for (int i = 0; i < ORDER_PARAMS; i++) {
        uint32_t v = uint32_t(o->params[i]);
        for (int b = 0; b < 4; b++) out[16 + 4 * i + b] = uint8_t(v >> (8 * b));
    }
}

int OrderDecode(const uint8_t* data, unsigned size, OrderRecord* out) {
    ByteReader r = RdOpen(data, size);
    out->time = RdF64(&r);
    out->target = RdU16(&r);
    out->owner = RdU16(&r);
    out->codeA = RdU16(&r);
    out->codeB = RdU16(&r);
    for (int i = 0; i < ORDER_PARAMS; i++) out->params[i] = RdI32(&r);
    return RdOk(&r) ? 0 : -1;
}
