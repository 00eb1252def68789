// Order record and order queues. Every command becomes one 68-byte OrderRecord: queued
// locally, or in a network game proposed with an execute-at time, sent to the peers and
// merged back when due.
#pragma once
#include <cstdint>

enum {
    ORDER_PARAMS        = 13,
    ORDER_QUEUE_MAX     = 300,
    ORDER_PROPOSALS_MAX = 300,
    // Not saved: sized so that honest play never fills it (eight peers at 60 orders a game
    // second each with the start's 10 s delay is 4800).
    ORDER_INCOMING_MAX  = 8192,
    ORDER_RECORD_SIZE   = 68,
    // Special orders (owner 0xF0), both code words the same: the lockstep's own.
    ORDER_SPECIAL_PAUSE = 13,       // the synchronised pause begins
    ORDER_SPECIAL_LEFT  = 14,       // the side of target & 0x0F left the network game
};

#pragma pack(push, 1)
struct OrderRecord {
    double   time;                  // execute-at game time
    uint16_t target;                // slot, or another index named by the code
    uint16_t owner;                 // bits 0-3 side, bits 4-7 kind
    uint16_t codeA;
    uint16_t codeB;
    int32_t  params[ORDER_PARAMS];  // -1 = not given
};
static_assert(sizeof(OrderRecord) == ORDER_RECORD_SIZE);
#pragma pack(pop)

extern OrderRecord gOrderQueue[ORDER_QUEUE_MAX];
extern OrderRecord gOrderProposals[ORDER_PROPOSALS_MAX];
extern OrderRecord gOrderIncoming[ORDER_INCOMING_MAX];
extern int32_t gOrderCount, gProposalCount, gIncomingCount;
extern int32_t gOrderParams[ORDER_PARAMS];
// Orders refused for a full queue or buffer, and received orders refused as malformed.
extern int32_t gOrderDropped, gOrderIncomingRefused;

void OrderParamsClear();
int  OrderParamSet(int index, int32_t value);
// The new count, or 0 when refused (a full queue refuses the new order only).
// A side order of the cheat and debug codes (not alliances or shared sight).
int  OrderIsConsole(const OrderRecord& o);
int  IssueOrder(uint16_t target, uint16_t owner, uint16_t codeA, uint16_t codeB);
int  OrderQueueAdd(uint16_t target, uint16_t owner, uint16_t codeA, uint16_t codeB);
int  OrderPropose(uint16_t target, uint16_t owner, uint16_t codeA, uint16_t codeB, double at);
// 0 when the four words carry equal byte pairs; otherwise ends a network session once, -1.
int  OrderVerifyBytes(OrderRecord order);   // 0, or -1 when a word is not its byte twice
// The network game's order timing: a proposed order runs gNetDelay seconds after it is
// proposed, never before the last proposal (10.0 s after a network reset).
extern double gNetDelay;
extern double gLastProposalTime;
// 1 added, 0 refused (full buffer, bad side, or words that do not fit a byte).
int  OrderIncomingAdd(OrderRecord order);
int  OrderIncomingMerge(double now);
// Empties the three arrays (world reset).
void OrderQueuesClear();

// Encodes/decodes the 68 stored bytes (little-endian) for files and messages.
void OrderEncode(const OrderRecord* order, uint8_t out[ORDER_RECORD_SIZE]);
int  OrderDecode(const uint8_t* data, unsigned size, OrderRecord* out);   // 0 ok, -1 short
