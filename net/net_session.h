// The session transport: one peer's view of a network session over the platform's
// connections. A full mesh: every member holds a connection to every other; the host gives the
// network ids at join and tells the members who joined, and each datagram is handed up with
// the id of the connection it came on. An object, so tests run several peers in one process;
// the game's own session is gNetSession, behind the NetTransport* calls.
#pragma once
#include <cstdint>

enum {
    NET_SESSION_MEMBERS   = 8,       // humans in a session, the local one included
    NET_SESSION_CONNS     = 16,      // connection records: members and joins being checked
    NET_SESSION_DATAGRAM  = 1016,    // largest datagram handed up
    NET_SESSION_QUEUE     = 128,     // received datagrams waiting for NetSessionReceive
    NET_SESSION_CHANGES   = 16,
    NET_SESSION_WIRE      = 1,       // version of the session's own messages
    NET_SESSION_HOST_ID   = 1,       // ids are positive; computer entries use ids from 0x40000000
};

enum {                               // why a join was refused (NetSession.refused)
    NET_REFUSE_NONE    = 0,
    NET_REFUSE_VERSION = 1,          // another program version or session wire version
    NET_REFUSE_DATA    = 2,          // the banks and definitions differ
    NET_REFUSE_FULL    = 3,
    NET_REFUSE_STARTED = 4,
    NET_REFUSE_LOST    = 5,          // the host's connection ended before the join was answered
};

enum { NET_CONN_FREE = 0, NET_CONN_PENDING = 1, NET_CONN_MEMBER = 2, NET_CONN_REFUSED = 3 };

struct NetSessionConn {
    int32_t  peer;                   // the platform's peer number, -1 when the connection is gone
    int32_t  state;                  // NET_CONN_*
    int32_t  id;                     // network id (0 while unknown)
    int32_t  version;
    char     name[32];
    uint32_t address;                // where the host saw it connect from
    uint16_t port;
    uint8_t  outgoing;               // we opened it: we send the first message
    uint8_t  toHost;
};

struct NetSessionChange {            // the player change list since the last poll
    char     name[32];
    uint8_t  change;                 // 1 left, 2 joined
    int32_t  id;
    int32_t  version;
};

struct NetSessionAnnounce {          // a member the host told us of, before its own hello
    int32_t  id;
    int32_t  version;
    char     name[32];
};

struct NetSessionDatagram {
    int32_t  sender;
    int32_t  length;
    uint8_t  data[NET_SESSION_DATAGRAM];
};

struct NetSession {
    int32_t  endpoint;               // -1 when closed
    int32_t  isHost;
    int32_t  localId;                // 0 until the host answered the join
    int32_t  started;                // the game started (locked): no join, a lost link is silence
    int32_t  refused;                // NET_REFUSE_* of our own join
    int32_t  nextId;
    int32_t  programVersion;
    uint32_t dataCheck;              // check value of the banks and definitions
    char     localName[32];
    int32_t  badPackets;             // packets refused by the checks
    NetSessionConn conns[NET_SESSION_CONNS];
    NetSessionAnnounce announced[NET_SESSION_MEMBERS];
    int32_t  changeCount;
    NetSessionChange changes[NET_SESSION_CHANGES];
    int32_t  queueHead, queueCount;
    NetSessionDatagram queue[NET_SESSION_QUEUE];
};

// Opens the endpoint (bindAddress null: every interface; port 0: any). 0, or -1.
int  NetSessionCreate(NetSession* s, const char* bindAddress, uint16_t port, const char* name,
                      int32_t programVersion, uint32_t dataCheck);
int  NetSessionHost(NetSession* s);                       // this peer creates the session (id 1)
// Starts joining the host at "a.b.c.d" and port; the answer comes with NetSessionPoll.
int  NetSessionJoin(NetSession* s, const char* address, uint16_t port);
// Works the connections for up to waitMs: joins, hellos, leaves and datagrams. Negative when
// the session is broken (the endpoint failed, or our join was refused or lost).
int  NetSessionPoll(NetSession* s, uint32_t waitMs);
// Members that are connected now (the local one included), and the joined state.
int  NetSessionMembers(const NetSession* s);
int  NetSessionJoined(const NetSession* s);               // 1 when a member of the session
// To every other member. 0, or -1 (too long, or no session).
int  NetSessionSend(NetSession* s, const uint8_t* data, int32_t length);
// The next whole datagram (at most *length bytes) and its sender's id; *length 0 when none.
int  NetSessionReceive(NetSession* s, int32_t* senderId, uint8_t* data, int32_t* length);
int  NetSessionLock(NetSession* s);                       // host: the game starts; 0 or -1
void NetSessionLeave(NetSession* s);                      // leaves and closes the endpoint
// The text of a refusal, for the lobby's error box.
const char* NetSessionRefusalText(int32_t reason);
// Decoders of the session's own messages, exposed for the fuzz target: one packet from a
// connection as if it arrived now.
void NetSessionApplyPacket(NetSession* s, int32_t conn, const uint8_t* data, int32_t length);

extern NetSession gNetSession;
