// The ENet side of the peer connections: a table of endpoints, each an ENet host, and its
// peers by index so that nothing above sees an ENet pointer.
#include "platform/plat_net.h"
#include <enet/enet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#include <net/if.h>
#include <chrono>
#include <cstdio>
#include <cstring>

// Keeps a fixed table of ENet hosts and turns their events into small endpoint and peer numbers.
// PlatNetCreate fills a slot and PlatNetDestroy clears it. In between, calls find the slot through
// Endpoint, and connection calls then index its peer table. Network input is read only while
// PlatNetReceive or PlatNetLeaveAll services the host, so a caller must keep polling for
// connections to progress. Raw datagrams share the same socket but are diverted by RawIntercept
// into a ring that RawTake empties. A shared user count decides when the ENet library itself is
// started and stopped.
struct PlatNetRaw {
    uint32_t address;
    uint16_t port;
    int32_t  length;
    uint8_t  data[PLAT_NET_RAW_MAX];
};

struct PlatNetEndpoint {
    ENetHost* host;
    ENetPeer* peers[PLAT_NET_PEERS];
    // The ring holds rawCount entries starting at rawHead, the oldest one.
    int32_t   rawHead, rawCount;
    PlatNetRaw raw[PLAT_NET_RAW_QUEUE];
    uint64_t  wireSent, wireReceived;      // ENet's 32-bit counts folded in before they wrap
};

static const uint8_t kRawMarker[4] = {'V', 'L', 'R', 'W'};

static PlatNetEndpoint sEndpoints[PLAT_NET_ENDPOINTS];
// Counts open endpoints. ENet is initialized when this is 0 and a host is needed, and
// deinitialized when it returns to 0.
static int sEnetUsers;

static PlatNetEndpoint* Endpoint(int e) {
    // A non-null host is what marks a slot as in use, so a number that was destroyed or never
    // created is refused just like one out of range.
    if (e < 0 || e >= PLAT_NET_ENDPOINTS || !sEndpoints[e].host) return nullptr;
    return &sEndpoints[e];
}

static int PeerSlot(PlatNetEndpoint* ep, ENetPeer* p) {
    for (int i = 0; i < PLAT_NET_PEERS; i++) if (ep->peers[i] == p) return i;
    return -1;
}

static int PeerAdd(PlatNetEndpoint* ep, ENetPeer* p) {
    // Looking first makes adding idempotent: a peer entered by PlatNetJoin keeps its number when
    // its connect event later passes through here again.
    int i = PeerSlot(ep, p);
    if (i >= 0) return i;
    for (i = 0; i < PLAT_NET_PEERS; i++) if (!ep->peers[i]) { ep->peers[i] = p; return i; }
    return -1;
}

uint32_t PlatNetParseAddress(const char* text) {
    unsigned a, b, c, d;
    char tail;
    if (!text || sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &tail) != 4) return 0;
    if (a > 255 || b > 255 || c > 255 || d > 255) return 0;
    return (a << 24) | (b << 16) | (c << 8) | d;
}

// Writing the bytes out highest first gives network order on any machine: 0x7F000001 is stored as
// 7F 00 00 01. FromEnet is the exact inverse.
static uint32_t ToEnet(uint32_t hostOrder) {       // ENet keeps addresses in network order
    uint8_t b[4] = {uint8_t(hostOrder >> 24), uint8_t(hostOrder >> 16), uint8_t(hostOrder >> 8),
                    uint8_t(hostOrder)};
    uint32_t v;
    memcpy(&v, b, 4);
    return v;
}

static uint32_t FromEnet(uint32_t netOrder) {
    uint8_t b[4];
    memcpy(b, &netOrder, 4);
    return (uint32_t(b[0]) << 24) | (uint32_t(b[1]) << 16) | (uint32_t(b[2]) << 8) | b[3];
}

// ENet hands every datagram it reads to this first: the ones with the raw marker are kept for
// PlatNetReceive and never reach ENet's protocol.
static int ENET_CALLBACK RawIntercept(ENetHost* host, ENetEvent*) {
    // Returning 0 passes the datagram on to ENet's own protocol; returning 1 tells ENet it has
    // been dealt with.
    if (host->receivedDataLength < 4 || memcmp(host->receivedData, kRawMarker, 4) != 0) return 0;
    PlatNetEndpoint* ep = nullptr;
    for (PlatNetEndpoint& e : sEndpoints) if (e.host == host) ep = &e;
    size_t n = host->receivedDataLength - 4;
    // Empty, oversized or surplus datagrams still return 1. They carry the marker, so they are
    // dropped here and not parsed as ENet traffic. A full ring keeps its old entries and loses the
    // new one.
    if (!ep || n == 0 || n > PLAT_NET_RAW_MAX || ep->rawCount >= PLAT_NET_RAW_QUEUE) return 1;
    // The next free place wraps round the ring: with rawHead 14 and rawCount 3 it is 17 % 16 = 1.
    PlatNetRaw* r = &ep->raw[(ep->rawHead + ep->rawCount) % PLAT_NET_RAW_QUEUE];
    r->address = FromEnet(host->receivedAddress.host);
    r->port = host->receivedAddress.port;
    r->length = int32_t(n);
    memcpy(r->data, host->receivedData + 4, n);
    ep->rawCount++;
    return 1;
}

static int RawTake(PlatNetEndpoint* ep, PlatNetEvent* ev, uint8_t* buffer, int32_t capacity) {
    while (ep->rawCount > 0) {
        PlatNetRaw* r = &ep->raw[ep->rawHead];
        ep->rawHead = (ep->rawHead + 1) % PLAT_NET_RAW_QUEUE;
        ep->rawCount--;
        // The entry has already left the ring, so one that does not fit is discarded and cannot
        // block those behind it.
        if (!buffer || r->length > capacity) continue;
        memcpy(buffer, r->data, size_t(r->length));
        ev->kind = PLAT_NET_RAW;
        // A raw datagram belongs to no connection; the sender is known only by address and port.
        ev->peer = -1;
        ev->address = r->address;
        ev->port = r->port;
        ev->length = r->length;
        return 1;
    }
    return 0;
}

// A peer that was silent for long (a stopped process) speaks again: what we sent it meanwhile
// waits on a retransmission time that doubled with each try and may be many seconds off.
// Bring it back to the link's normal time so it goes out at once.
static void RetransmitSoon(ENetPeer* p) {
    // The same formula ENet uses for a first timeout. With a round trip of 50 and a variance of 5,
    // rto is 70.
    enet_uint32 rto = p->roundTripTime + 4 * p->roundTripTimeVariance;
    for (ENetListIterator it = enet_list_begin(&p->sentReliableCommands);
         it != enet_list_end(&p->sentReliableCommands); it = enet_list_next(it)) {
        // The cast works because the list node is the first member of ENetOutgoingCommand.
        ENetOutgoingCommand* c = reinterpret_cast<ENetOutgoingCommand*>(it);
        // Ordinary backoff is left alone. With rto 70, timeouts of 140 and 280 stay, while 560
        // drops back to 70.
        if (c->roundTripTimeout > 4 * rto) c->roundTripTimeout = rto;
    }
}

int PlatNetCreate(const char* bindAddress, uint16_t port) {
    int e = 0;
    while (e < PLAT_NET_ENDPOINTS && sEndpoints[e].host) e++;
    if (e == PLAT_NET_ENDPOINTS) return -1;
    if (sEnetUsers == 0 && enet_initialize() != 0) return -1;
    ENetAddress a;
    a.host = ENET_HOST_ANY;
    if (bindAddress && *bindAddress) {
        uint32_t v = PlatNetParseAddress(bindAddress);
        // Each failure after initialization undoes it, but only when no other endpoint is using
        // ENet.
        if (!v) { if (sEnetUsers == 0) enet_deinitialize(); return -1; }
        a.host = ToEnet(v);
    }
    a.port = port;
    // ENet's peer limit equals the size of the peer table. There is one channel, and the two zeros
    // mean no bandwidth limits.
    ENetHost* h = enet_host_create(&a, PLAT_NET_PEERS, 1, 0, 0);
    if (!h) { if (sEnetUsers == 0) enet_deinitialize(); return -1; }
    sEnetUsers++;
    // Clears whatever the slot held before the host is set, so the peer table, ring and byte
    // totals start empty.
    memset(&sEndpoints[e], 0, sizeof sEndpoints[e]);
    sEndpoints[e].host = h;
    h->intercept = RawIntercept;
    enet_socket_set_option(h->socket, ENET_SOCKOPT_BROADCAST, 1);
    return e;
}

void PlatNetDestroy(int e) {
    PlatNetEndpoint* ep = Endpoint(e);
    if (!ep) return;
    // Destroying a host does not send what is still queued, so that has to go out first.
    enet_host_flush(ep->host);
    enet_host_destroy(ep->host);
    memset(ep, 0, sizeof *ep);
    if (--sEnetUsers == 0) enet_deinitialize();
}

uint16_t PlatNetBoundPort(int e) {
    PlatNetEndpoint* ep = Endpoint(e);
    return ep ? ep->host->address.port : 0;
}

int PlatNetJoin(int e, uint32_t address, uint16_t port) {
    PlatNetEndpoint* ep = Endpoint(e);
    if (!ep || !address || !port) return -1;
    ENetAddress a;
    a.host = ToEnet(address);
    a.port = port;
    // This only starts the handshake. The peer number is returned at once, and PLAT_NET_CONNECT
    // arrives later under the same number.
    ENetPeer* p = enet_host_connect(ep->host, &a, 1, 0);
    if (!p) return -1;
    int i = PeerAdd(ep, p);
    // A peer without a slot could not be addressed by the caller, so the attempt is abandoned.
    if (i < 0) enet_peer_reset(p);
    return i;
}

int PlatNetSend(int e, int peer, const uint8_t* data, int32_t length) {
    PlatNetEndpoint* ep = Endpoint(e);
    if (!ep || peer < 0 || peer >= PLAT_NET_PEERS || !ep->peers[peer] || !data || length <= 0 ||
        length > PLAT_NET_PACKET)
        return -1;
    ENetPacket* pk = enet_packet_create(data, size_t(length), ENET_PACKET_FLAG_RELIABLE);
    if (!pk) return -1;
    // A successful send hands the packet to ENet, which frees it; after a failure it is still ours
    // to destroy. Success means queued: it leaves with the next service or flush.
    if (enet_peer_send(ep->peers[peer], 0, pk) != 0) { enet_packet_destroy(pk); return -1; }
    return 0;
}

static void WireFold(PlatNetEndpoint* ep) {
    ep->wireSent += ep->host->totalSentData;
    ep->wireReceived += ep->host->totalReceivedData;
    // Zeroing ENet's counts after adding them keeps the next fold from counting the same bytes
    // twice.
    ep->host->totalSentData = 0;
    ep->host->totalReceivedData = 0;
}

void PlatNetWireBytes(int e, uint64_t* sent, uint64_t* received) {
    PlatNetEndpoint* ep = Endpoint(e);
    if (ep) WireFold(ep);
    if (sent) *sent = ep ? ep->wireSent : 0;
    if (received) *received = ep ? ep->wireReceived : 0;
}

int PlatNetReceive(int e, PlatNetEvent* ev, uint8_t* buffer, int32_t capacity, uint32_t waitMs) {
    PlatNetEndpoint* ep = Endpoint(e);
    if (!ep || !ev) return -1;
    WireFold(ep);
    // The kind therefore stays PLAT_NET_NONE whenever 0 is returned.
    memset(ev, 0, sizeof *ev);
    if (RawTake(ep, ev, buffer, capacity)) return 1;
    // Bounded: a run of packets too long to hand up ends after a fixed number of them.
    for (int guard = 0; guard < 64; guard++) {
        ENetEvent x;
        // Only the first round may wait; later rounds just take what is already there, so dropped
        // packets do not multiply the wait.
        int r = enet_host_service(ep->host, &x, guard == 0 ? waitMs : 0);
        if (r < 0) return -1;
        // Servicing the host may have run RawIntercept, so the ring is checked again before
        // reporting nothing.
        if (r == 0) return RawTake(ep, ev, buffer, capacity);
        int slot = -1;
        if (x.type == ENET_EVENT_TYPE_CONNECT) slot = PeerAdd(ep, x.peer);
        else slot = PeerSlot(ep, x.peer);
        if (slot < 0) {                        // a table full, or a peer we already let go
            if (x.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(x.packet);
            if (x.type == ENET_EVENT_TYPE_CONNECT) enet_peer_reset(x.peer);
            continue;
        }
        ev->peer = slot;
        ev->address = FromEnet(x.peer->address.host);
        ev->port = x.peer->address.port;
        if (x.type == ENET_EVENT_TYPE_CONNECT) {
            ev->kind = PLAT_NET_CONNECT;
            return 1;
        }
        if (x.type == ENET_EVENT_TYPE_DISCONNECT) {
            // ENet reuses its peer structures, so a pointer kept here could later stand for a
            // different connection. The event still carries the old number.
            ep->peers[slot] = nullptr;
            ev->kind = PLAT_NET_DISCONNECT;
            return 1;
        }
        if (x.type == ENET_EVENT_TYPE_RECEIVE) {
            RetransmitSoon(x.peer);
            size_t n = x.packet->dataLength;
            bool fits = buffer && n > 0 && n <= size_t(capacity) && n <= PLAT_NET_PACKET;
            if (fits) memcpy(buffer, x.packet->data, n);
            // A received packet belongs to us, so it is freed whether or not it was copied.
            enet_packet_destroy(x.packet);
            if (!fits) continue;
            ev->kind = PLAT_NET_RECEIVE;
            ev->length = int32_t(n);
            return 1;
        }
    }
    return 0;
}

void PlatNetLeave(int e, int peer) {
    PlatNetEndpoint* ep = Endpoint(e);
    if (!ep || peer < 0 || peer >= PLAT_NET_PEERS || !ep->peers[peer]) return;
    // Notifies the other side and resets the peer immediately, without waiting for an
    // acknowledgement, so the slot must be cleared as well.
    enet_peer_disconnect_now(ep->peers[peer], 0);
    ep->peers[peer] = nullptr;
}

void PlatNetFlush(int e) {
    PlatNetEndpoint* ep = Endpoint(e);
    if (ep) enet_host_flush(ep->host);
}

int PlatNetLeaveAll(int e, uint32_t maxMs) {
    PlatNetEndpoint* ep = Endpoint(e);
    if (!ep) return 0;
    int open = 0;
    for (int i = 0; i < PLAT_NET_PEERS; i++) {
        ENetPeer* p = ep->peers[i];
        if (!p) continue;
        if (p->state == ENET_PEER_STATE_CONNECTED) {
            // The disconnect goes out once every queued reliable packet is acknowledged.
            enet_peer_disconnect_later(p, 0);
            open++;
        } else {
            // A peer not fully connected has no delivery to wait for, so it is ended here and not
            // counted in open.
            enet_peer_disconnect_now(p, 0);
            ep->peers[i] = nullptr;
        }
    }
    auto start = std::chrono::steady_clock::now();
    while (open > 0) {
        auto spent = std::chrono::steady_clock::now() - start;
        if (spent >= std::chrono::milliseconds(maxMs)) break;
        ENetEvent x;
        // Short 5 ms waits let the loop recheck the maxMs deadline even when nothing arrives.
        int r = enet_host_service(ep->host, &x, 5);
        if (r < 0) break;
        if (r == 0) continue;
        int slot = PeerSlot(ep, x.peer);
        if (x.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(x.packet);
        else if (x.type == ENET_EVENT_TYPE_CONNECT && slot < 0) enet_peer_reset(x.peer);
        else if (x.type == ENET_EVENT_TYPE_DISCONNECT && slot >= 0) {
            ep->peers[slot] = nullptr;
            open--;
        }
    }
    WireFold(ep);
    // The ones that never confirmed end at once.
    for (int i = 0; i < PLAT_NET_PEERS; i++) {
        if (!ep->peers[i]) continue;
        enet_peer_disconnect_now(ep->peers[i], 0);
        ep->peers[i] = nullptr;
    }
    enet_host_flush(ep->host);
    // The forced endings above leave the count alone: with three connected peers and two
    // confirmations in time, this returns 1.
    return open;
}

uint32_t PlatNetResolve(const char* name) {
    if (!name || !*name) return 0;
    uint32_t v = PlatNetParseAddress(name);
    if (v) return v;
    // A lookup may come before any endpoint exists, so ENet is started just for this call and
    // stopped again below.
    if (sEnetUsers == 0 && enet_initialize() != 0) return 0;
    ENetAddress a = {};
    int r = enet_address_set_host(&a, name);
    if (sEnetUsers == 0) enet_deinitialize();
    return r == 0 ? FromEnet(a.host) : 0;
}

int PlatNetSendRaw(int e, uint32_t address, uint16_t port, const uint8_t* data, int32_t length) {
    PlatNetEndpoint* ep = Endpoint(e);
    if (!ep || !address || !port || !data || length <= 0 || length > PLAT_NET_RAW_MAX) return -1;
    uint8_t b[4 + PLAT_NET_RAW_MAX];
    memcpy(b, kRawMarker, 4);
    memcpy(b + 4, data, size_t(length));
    ENetAddress a;
    a.host = ToEnet(address);
    a.port = port;
    ENetBuffer buf;
    buf.data = b;
    buf.dataLength = size_t(length) + 4;
    // This bypasses ENet's queues: the datagram leaves at once, with no retransmission or
    // ordering.
    if (enet_socket_send(ep->host->socket, &a, &buf, 1) <= 0) return -1;
    // ENet does not count a direct socket send, so it is added by hand, marker included: 100 bytes
    // of data count as 104.
    ep->wireSent += buf.dataLength;
    return 0;
}

int PlatNetLocalAddresses(uint32_t* out, int capacity) {
    if (!out || capacity <= 0) return 0;
    struct ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return 0;
    int n = 0;
    // The first pass takes ordinary interfaces and the second loopback, so when capacity runs out
    // loopback is what gets left out.
    for (int loopback = 0; loopback < 2; loopback++)
        for (struct ifaddrs* i = list; i && n < capacity; i = i->ifa_next) {
            // An interface may have no address at all, so the pointer is tested before its family
            // is read.
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !(i->ifa_flags & IFF_UP)) continue;
            if (((i->ifa_flags & IFF_LOOPBACK) != 0) != (loopback == 1)) continue;
            uint32_t v;
            memcpy(&v, &reinterpret_cast<struct sockaddr_in*>(i->ifa_addr)->sin_addr, 4);
            out[n++] = FromEnet(v);
        }
    freeifaddrs(list);
    return n;
}

uint32_t PlatNetPeerRtt(int e, int peer) {
    PlatNetEndpoint* ep = Endpoint(e);
    if (!ep || peer < 0 || peer >= PLAT_NET_PEERS || !ep->peers[peer]) return 0;
    return ep->peers[peer]->roundTripTime;
}

void PlatNetPeerTimeout(int e, int peer, uint32_t ms) {
    PlatNetEndpoint* ep = Endpoint(e);
    if (!ep || peer < 0 || peer >= PLAT_NET_PEERS || !ep->peers[peer]) return;
    // The 0 keeps ENet's default retry limit. With minimum and maximum equal, the time alone
    // decides when unacknowledged data ends the connection; an ms of 0 selects ENet's default
    // times.
    enet_peer_timeout(ep->peers[peer], 0, ms, ms);
}
