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
    NET_SESSION_PORT      = 29150,   // the default port; browses probe it and the next seven
    NET_SESSION_PORTS     = 8,
    NET_SESSION_LOBBY_QUEUE = 64,    // lobby messages waiting for NetSessionLobbyReceive
    NET_SESSION_LIST_MAX  = 1024,    // sessions kept from a browse
    NET_MAP_INFO_SIZE     = 560,     // the host's map record, published with the session
    NET_SESSION_GAME_NAME = 32,
    NET_PING_EVERY_MS     = 500,
    NET_SYNC_START_MS     = 3000,    // the start instant, this far after the host locked
    NET_SYNC_RESUME_MS    = 1000,    // the resume instant, this far after the leader resumed
    NET_SYNC_MAX_MS       = 5000,    // NetTransportSync never asks for a longer wait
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
    uint32_t pingSent;               // our clock when the last ping went out
    int32_t  rtt;                    // best round trip measured, ms (-1 none yet)
    int32_t  lastRtt;                // the latest round trip, ms
    int32_t  offset;                 // its clock minus ours, from the best round trip
};

// A session found by a browse or at a typed address: its description and where it answered from.
struct NetSessionInfo {
    int32_t  sessionId;
    char     gameName[NET_SESSION_GAME_NAME];
    int32_t  players;                // humans and computers
    int32_t  maxPlayers;
    uint8_t  state;                  // 0 open; 255 the game has started
    uint8_t  computers;
    uint8_t  mapInfo[NET_MAP_INFO_SIZE];
    uint32_t address;                // host byte order
    uint16_t port;
    uint32_t seenAt;                 // PlatTicks of the last answer
};

struct NetSessionList {
    uint32_t count;
    NetSessionInfo entries[NET_SESSION_LIST_MAX];
};

// One entry of the session's player list: the humans, the host first, then by id.
struct NetPlayerEntry {
    int32_t  netId;
    char     name[32];
    int32_t  version;
    uint8_t  notCounted;             // 255: left the game, still listed while it runs
};

struct NetPlayerList {
    uint32_t count;
    NetPlayerEntry entries[NET_SESSION_MEMBERS];
};

struct NetSessionChange {            // the player change list since the last poll
    char     name[32];
    uint8_t  change;                 // 1 left, 2 joined
    int32_t  id;
    int32_t  version;
};

struct NetChangeList {               // the change list handed to a caller, emptied in the session
    uint32_t count;
    NetSessionChange entries[NET_SESSION_CHANGES];
};

enum {                               // a lobby message's mode
    NET_LOBBY_TO_ALL = -1,           // every other player (the id is not used)
    NET_LOBBY_TO_ONE = 0,            // only the player with the id
};

// What crossed the endpoint: the callers' datagrams and lobby messages as payload (each copy
// to each member counts), and every UDP byte as the platform counted it on the wire (the
// session's own messages and the connections' acknowledgements too; no IP or UDP header).
struct NetSessionCounters {
    uint64_t payloadSent, payloadReceived;
    uint64_t wireSent, wireReceived;
    uint32_t datagramsSent, datagramsReceived;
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
    uint32_t bindAddress;            // 0 every interface; 127.0.0.1 keeps to this machine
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
    int32_t  lobbyHead, lobbyCount;
    NetSessionDatagram lobbyQueue[NET_SESSION_LOBBY_QUEUE];
    // What a browse finds the host by: its description, answered to every probe.
    int32_t  sessionId;
    char     gameName[NET_SESSION_GAME_NAME];
    uint8_t  mapInfo[NET_MAP_INFO_SIZE];
    uint8_t  computers;
    int32_t  maxPlayers;
    // The start or resume instant, in this peer's clock, waiting for NetSessionSync.
    int32_t  syncFresh;
    uint32_t syncInstant;
    int32_t  syncDecider;            // this peer fixes the next resume instant (the leader)
    uint32_t lastPingAt;
    // Payload counted since the endpoint opened; the wire count is the platform's.
    uint64_t payloadSent, payloadReceived;
    uint32_t datagramsSent, datagramsReceived;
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
// Leaves as above, but each connection ends only once what was sent on it is acknowledged
// (a last message is neither lost nor overtaken by the end), waiting at most maxMs for that.
void NetSessionLeaveGently(NetSession* s, uint32_t maxMs);
// To the member with that network id alone (lobby = 1: a lobby message). 0, or -1.
int  NetSessionSendTo(NetSession* s, int32_t id, const uint8_t* data, int32_t length, int lobby);
// Lobby messages to every other member, and the next one received (as NetSessionReceive).
int  NetSessionLobbySend(NetSession* s, const uint8_t* data, int32_t length);
int  NetSessionLobbyReceive(NetSession* s, int32_t* senderId, uint8_t* data, int32_t* length);
// A lobby message by mode: NET_LOBBY_TO_ALL to every other member, NET_LOBBY_TO_ONE to the
// member with the id. 0, or -1 (no such member, too long, no session).
int  NetSessionLobbyDeliver(NetSession* s, int32_t mode, int32_t id, const uint8_t* data, int32_t length);
// The joins and leaves since the last take, into out (null: dropped); the session's list empties.
void NetSessionTakeChanges(NetSession* s, NetChangeList* out);
// The host's description as a browse shows it: game name (null: kept), computer places, the
// map record (NET_MAP_INFO_SIZE bytes; null: kept) whose places bound the players.
void NetSessionPublish(NetSession* s, const char* gameName, int32_t computers, const void* mapInfo);
void NetSessionCountersGet(const NetSession* s, NetSessionCounters* out);
// The humans of the session, the local one included: the host first, then by id.
void NetSessionPlayers(const NetSession* s, NetPlayerList* out);
// The milliseconds to the start or resume instant: the host's start instant that came with
// the start, or the one the decider (syncDecider) fixes now and sends, or one that comes in
// within waitMs. 0 when none came; -1 when the session is broken.
int  NetSessionSync(NetSession* s, uint32_t waitMs);
// Local round trip (to the host, or the largest when hosting) and the largest one, ms.
void NetSessionPings(const NetSession* s, int32_t* local, int32_t* largest);
// Disconnects one member at once (the host removing a player from its lobby).
void NetSessionKick(NetSession* s, int32_t id);
// Browsing: probes the address (broadcast 255.255.255.255 or a loopback range when the
// endpoint is bound to 127.0.0.1; port 0: the default port and the next seven) and takes the
// answers that came into the list. The list's count.
int  NetSessionBrowse(NetSession* s, NetSessionList* list, uint32_t address, uint16_t port, int probe);
// One raw datagram as if it arrived from address:port (the decoders, for the fuzz target).
void NetSessionApplyRaw(NetSession* s, NetSessionList* list, uint32_t address, uint16_t port,
                        const uint8_t* data, int32_t length);

// The text of a refusal, for the lobby's error box.
const char* NetSessionRefusalText(int32_t reason);
// Decoders of the session's own messages, exposed for the fuzz target: one packet from a
// connection as if it arrived now.
void NetSessionApplyPacket(NetSession* s, int32_t conn, const uint8_t* data, int32_t length);

extern NetSession gNetSession;
