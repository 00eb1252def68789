// UDP connections between peers, over ENet. Only platform/ sees ENet: the network code holds
// small endpoint and peer numbers and gets whole packets with the peer they came from.
#pragma once
#include <cstdint>

enum {
    PLAT_NET_ENDPOINTS = 8,      // open endpoints in one process (tests run several peers)
    PLAT_NET_PEERS     = 16,     // connections per endpoint
    PLAT_NET_PACKET    = 1100,   // largest packet handed up; longer ones are dropped
};

enum {                           // PlatNetEvent.kind
    PLAT_NET_NONE       = 0,
    PLAT_NET_CONNECT    = 1,     // a connection is up (ours or a remote one)
    PLAT_NET_DISCONNECT = 2,     // the connection ended or timed out
    PLAT_NET_RECEIVE    = 3,     // a whole packet in the caller's buffer
    PLAT_NET_RAW        = 4,     // a datagram outside the connections (session discovery)
};

enum {
    PLAT_NET_RAW_MAX    = 700,   // largest raw datagram handed up; longer ones are dropped
    PLAT_NET_RAW_QUEUE  = 16,    // raw datagrams kept per endpoint until received
};

struct PlatNetEvent {
    int32_t  kind;
    int32_t  peer;               // 0..PLAT_NET_PEERS-1
    uint32_t address;            // IPv4, host byte order: where the peer's packets come from
    uint16_t port;
    int32_t  length;             // PLAT_NET_RECEIVE: bytes in the buffer
};

// Binds an endpoint to bindAddress ("127.0.0.1", or null for every interface) and port (0: any).
// Returns the endpoint number, or -1.
int  PlatNetCreate(const char* bindAddress, uint16_t port);
void PlatNetDestroy(int endpoint);
uint16_t PlatNetBoundPort(int endpoint);
// Starts a connection to address:port (IPv4 in host byte order). The peer number, or -1.
int  PlatNetJoin(int endpoint, uint32_t address, uint16_t port);
// Reliable, in order per connection. 0, or -1.
int  PlatNetSend(int endpoint, int peer, const uint8_t* data, int32_t length);
// One event, waiting at most waitMs for it. 1 an event, 0 none, -1 failure. Packets longer than
// capacity (or than PLAT_NET_PACKET) are dropped unseen.
int  PlatNetReceive(int endpoint, PlatNetEvent* ev, uint8_t* buffer, int32_t capacity, uint32_t waitMs);
// Ends a connection at once; no disconnect event follows for it.
void PlatNetLeave(int endpoint, int peer);
// Sends what is queued now (a leave or a last message before the endpoint closes).
void PlatNetFlush(int endpoint);
// Ends every connection of the endpoint gently: each ends only once what was sent on it has
// been acknowledged, so a last message is not lost or overtaken by the end. Waits at most
// maxMs for the peers to confirm (a stopped or vanished peer never does); packets that still
// come are dropped and no event reaches the caller. Returns the connections left unconfirmed.
int  PlatNetLeaveAll(int endpoint, uint32_t maxMs);
// "a.b.c.d" to host byte order; 0 when it is not such an address.
uint32_t PlatNetParseAddress(const char* text);
// A host name or "a.b.c.d" to an IPv4 address in host byte order; 0 when it is unknown.
uint32_t PlatNetResolve(const char* name);
// A datagram outside the connections, to address:port (255.255.255.255 broadcasts). Raw
// datagrams carry a marker of their own, so the connections' packets never mix with them.
int  PlatNetSendRaw(int endpoint, uint32_t address, uint16_t port, const uint8_t* data, int32_t length);
// The IPv4 addresses of the machine's interfaces that are up (loopback last). The count.
int  PlatNetLocalAddresses(uint32_t* out, int capacity);
// The connection's round-trip time in milliseconds as ENet measures it (0 when unknown).
uint32_t PlatNetPeerRtt(int endpoint, int peer);
// The UDP payload bytes the endpoint sent and received since it opened, every kind included.
void PlatNetWireBytes(int endpoint, uint64_t* sent, uint64_t* received);
// How long a silent connection lives before it is given up, in milliseconds.
void PlatNetPeerTimeout(int endpoint, int peer, uint32_t ms);
