// The transport calls beyond net/net.h's: opening the game's session as host or at a typed
// address. The session itself is net/net_session.h.
#pragma once
#include <cstdint>

#include "platform/plat_net.h"

enum { NET_DEFAULT_PORT = 29150 };

void NetTransportSetName(const char* name);       // the local player's name for the next session
// "a.b.c.d" or "a.b.c.d:port" (port 1..65535; none: the default port). 0, or -1.
int  NetParseAddress(const char* text, char* host, int hostCap, uint16_t* port);
int  NetTransportHostSession();                   // opens the session and hosts it
int  NetTransportJoinAddress(const char* text);   // opens the session and joins the host there
int  NetTransportLock();                          // 0, nonzero on failure
void NetTransportLeave();
void NetTransportEndHost();
