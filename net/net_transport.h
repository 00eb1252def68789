// The transport calls beyond net/net.h's: the LAN browse, hosting and joining, the session's
// player list and change list, the lobby's messages, the start and resume wait and the pings.
// The session itself is net/net_session.h; these calls work on the game's one, gNetSession.
#pragma once
#include <cstdint>

#include "net/net_session.h"
#include "platform/plat_net.h"

enum { NET_DEFAULT_PORT = NET_SESSION_PORT };


// What the session keeps for its callers, refreshed by each NetTransportPoll (and the browse
// by each NetTransportEnumSessions).
extern NetSessionList gNetSessionList;            // sessions found by the last browse
extern NetPlayerList  gNetPlayerList;             // the humans of the session
extern NetChangeList  gNetPlayerChanges;          // joins and leaves since the poll before
extern int32_t gNetHostFlag;                      // nonzero on the peer that created the game
extern int32_t gNetGameStarted;                   // set on the joined peers when the host starts
extern int32_t gNetPingLocal, gNetPingLargest;    // ms, 0 when not measured
uint32_t NetTransportConnectionCount();           // 1: the LAN

void NetTransportSetName(const char* name);       // the local player's name for the next session
// "host" or "host:port" (a name or a.b.c.d; port 1..65535; none: the default port). 0, or -1.
int  NetParseAddress(const char* text, char* host, int hostCap, uint16_t* port);

// Browse: Prepare (mode 1) opens the endpoint and empties the list; Select (0, the LAN) starts
// a search; SetAddress (null or "": the whole LAN by broadcast; else a typed address) says
// where, 0 or -1 when the text is no address; each EnumSessions probes at most every 250 ms,
// takes the answers and returns the count listed, negative when the endpoint failed; Release
// ends the browse (the endpoint stays open while a session runs on it).
int  NetTransportPrepare(int32_t mode);
int  NetTransportSelect(int32_t connection);
int  NetTransportSetAddress(const char* address);
int  NetTransportEnumSessions();
void NetTransportRelease();

// Creates the session with the map record (NET_MAP_INFO_SIZE bytes) and the game name set
// before; 0, or -1.
void NetTransportSetGameName(const char* name);
int  NetTransportHost(const void* mapInfo);
// The host's description as the browse shows it: the computer places and the map record.
void NetTransportPublish(int32_t computers, const void* mapInfo);
// Joins the index-th session of gNetSessionList; the answer comes with the polls. 0, or -1.
int  NetTransportJoin(int32_t index);
int  NetTransportHostSession();                   // opens the session and hosts it (no map record)
int  NetTransportJoinAddress(const char* text);   // opens the session and joins the host there
int  NetTransportLock();                          // 0, nonzero on failure
void NetTransportLeave();
void NetTransportEndHost();
// The host removes a player: its connection ends at once, the change list says it left.
void NetTransportKick(int32_t netId);
// The index of the id among the player list's entries, -1 when absent.
int  NetSessionPlayerIndex(int32_t netId);
int32_t NetTransportLocalId();                    // 0 until joined

// The lobby's messages, apart from the game's datagrams. 0, or -1 (no such player, too long,
// no session). Receive: *length 0 when nothing waits; -1 when the session is broken.
int  NetTransportLobbySend(int32_t mode, int32_t netId, const uint8_t* data, int32_t length);
int  NetTransportLobbyReceive(int32_t* senderId, uint8_t* data, int32_t* length);

// This peer fixes the next resume instant (the leader of the game); the others wait for it.
void NetTransportSetSyncDecider(int decider);

// The game session's counters (all 0 with no session open).
void NetTransportCounters(NetSessionCounters* out);

// "a.b.c.d\n" for each IPv4 address of the machine's interfaces; the text's length.
int  NetLocalAddressText(char* buffer, int capacity);
