// The game's transport calls over its one session, gNetSession. With no session open they
// deliver nothing and report no failure, as a game of one peer needs.
#include "net/net.h"
#include "net/net_check.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "platform/plat.h"
#include "platform/plat_files.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

NetSessionList gNetSessionList;
NetPlayerList  gNetPlayerList;
NetChangeList  gNetPlayerChanges;
int32_t gNetHostFlag;
int32_t gNetGameStarted;
int32_t gNetPingLocal, gNetPingLargest;

static char     sNetLocalName[32];
static char     sNetGameName[NET_SESSION_GAME_NAME];
static char     sNetBind[32];
static uint16_t sNetPort;
static uint32_t sBrowseAddress;          // 0: the LAN
static uint16_t sBrowsePort;             // 0: the default port and the next seven
static uint32_t sBrowseProbeAt;
static int32_t  sBrowsing;

enum { BROWSE_PROBE_MS = 250, BIND_TRIES = NET_SESSION_PORTS };

uint32_t NetTransportConnectionCount() { return 1; }

void NetTransportSetName(const char* name) {
    snprintf(sNetLocalName, sizeof sNetLocalName, "%s", name ? name : "");
    snprintf(gNetSession.localName, sizeof gNetSession.localName, "%s", sNetLocalName);
}

void NetTransportSetGameName(const char* name) {
    snprintf(sNetGameName, sizeof sNetGameName, "%s", name ? name : "");
}

int NetParseAddress(const char* text, char* host, int hostCap, uint16_t* port) {
    if (!text || !host || hostCap < 2 || !port) return -1;
    const char* colon = strchr(text, ':');
    size_t n = colon ? size_t(colon - text) : strlen(text);
    if (n == 0 || n >= size_t(hostCap)) return -1;
    memcpy(host, text, n);
    host[n] = 0;
    // Host names: letters, digits, dots and hyphens only; no spaces or other marks. A text of
    // digits and dots alone must be a whole a.b.c.d address.
    bool numeric = true;
    for (size_t i = 0; i < n; i++) {
        char c = host[i];
        bool digit = c >= '0' && c <= '9';
        bool ok = c == '.' || c == '-' || digit || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        if (!ok) return -1;
        if (!digit && c != '.') numeric = false;
    }
    if (numeric && !PlatNetParseAddress(host)) return -1;
    if (host[0] == '-' || host[0] == '.') return -1;
    *port = NET_DEFAULT_PORT;
    if (colon) {
        const char* p = colon + 1;
        if (!*p || strlen(p) > 5) return -1;
        long v = 0;
        for (; *p; p++) {
            if (*p < '0' || *p > '9') return -1;
            v = v * 10 + (*p - '0');
        }
        if (v < 1 || v > 65535) return -1;
        *port = uint16_t(v);
    }
    return 0;
}

// Read when the endpoint opens: the settings file is loaded after the start-up's first calls.
static void ReadSettings() {
    sNetPort = 0;
    // "NetBind" and "NetPort" in velmora.cfg: 127.0.0.1 keeps the game on this machine.
    char bind[32] = "", portText[16] = "";
    PlatSettingsRead("NetBind", bind, sizeof bind);
    if (PlatSettingsRead("NetPort", portText, sizeof portText) == 1) {
        char* end = nullptr;
        long v = strtol(portText, &end, 10);
        if (end == portText || *end || v < 0 || v > 65535) {
            fprintf(stderr, "velmora: NetPort in velmora.cfg is not a port, ignored\n");
            v = 0;
        }
        sNetPort = uint16_t(v);
    }
    if (bind[0] && !PlatNetParseAddress(bind)) {
        fprintf(stderr, "velmora: NetBind in velmora.cfg is not an IPv4 address, ignored\n");
        bind[0] = 0;
    }
    snprintf(sNetBind, sizeof sNetBind, "%s", bind);
}

int NetTransportInit() {
    ReadSettings();
    return 0;
}

// The endpoint opens when the lobby first needs it: at NetPort when set, else at the default
// port or one of the next seven (so a browse finds hosts there), else at any port.
static int OpenEndpoint() {
    if (gNetSession.endpoint >= 0) return 0;
    ReadSettings();
    const char* bind = sNetBind[0] ? sNetBind : nullptr;
    int32_t version = NET_PROGRAM_VERSION;
    uint32_t check = NetDataCheckValue();
    if (sNetPort) return NetSessionCreate(&gNetSession, bind, sNetPort, sNetLocalName, version, check);
    for (int i = 0; i < BIND_TRIES; i++)
        if (NetSessionCreate(&gNetSession, bind, uint16_t(NET_DEFAULT_PORT + i), sNetLocalName, version, check) == 0)
            return 0;
    return NetSessionCreate(&gNetSession, bind, 0, sNetLocalName, version, check);
}

int NetTransportPrepare(int32_t mode) {
    (void)mode;
    if (OpenEndpoint() != 0) return -1;
    gNetSessionList.count = 0;
    sBrowsing = 1;
    sBrowseProbeAt = PlatTicks() - BROWSE_PROBE_MS;
    return 0;
}

int NetTransportSelect(int32_t connection) {
    if (connection != 0) return -1;
    if (OpenEndpoint() != 0) return -1;
    sBrowsing = 1;
    sBrowseProbeAt = PlatTicks() - BROWSE_PROBE_MS;
    return 0;
}

int NetTransportSetAddress(const char* address) {
    gNetSessionList.count = 0;
    if (!address || !*address) {
        sBrowseAddress = 0;
        sBrowsePort = 0;
        return 0;
    }
    char host[64];
    uint16_t port = 0;
    if (NetParseAddress(address, host, sizeof host, &port) != 0) return -1;
    uint32_t a = PlatNetResolve(host);
    if (!a) return -1;
    sBrowseAddress = a;
    sBrowsePort = port;
    return 0;
}

int NetTransportEnumSessions() {
    if (OpenEndpoint() != 0) return -1;
    uint32_t now = PlatTicks();
    int probe = now - sBrowseProbeAt >= BROWSE_PROBE_MS;
    if (probe) sBrowseProbeAt = now;
    return NetSessionBrowse(&gNetSession, &gNetSessionList, sBrowseAddress, sBrowsePort, probe);
}

void NetTransportRelease() {
    sBrowsing = 0;
    // An endpoint with no session on it closes; a hosted or joined one stays.
    if (gNetSession.endpoint < 0 || gNetSession.localId != 0) return;
    for (const NetSessionConn& c : gNetSession.conns)
        if (c.toHost && c.state != NET_CONN_FREE) return;      // a join is being answered
    NetSessionLeave(&gNetSession);
}

int NetTransportHost(const void* mapInfo) {
    if (OpenEndpoint() != 0) return -1;
    if (gNetSession.localId != 0) return -1;
    NetSessionPublish(&gNetSession, sNetGameName, 0, mapInfo);
    if (NetSessionHost(&gNetSession) != 0) return -1;
    gNetHostFlag = 1;
    gNetGameStarted = 0;
    return 0;
}

void NetTransportPublish(int32_t computers, const void* mapInfo) {
    NetSessionPublish(&gNetSession, nullptr, computers, mapInfo);
}

int NetTransportJoin(int32_t index) {
    if (index < 0 || uint32_t(index) >= gNetSessionList.count) return -1;
    if (OpenEndpoint() != 0) return -1;
    const NetSessionInfo& e = gNetSessionList.entries[index];
    char text[16];
    snprintf(text, sizeof text, "%u.%u.%u.%u", e.address >> 24, (e.address >> 16) & 255, (e.address >> 8) & 255,
             e.address & 255);
    gNetHostFlag = 0;
    gNetGameStarted = 0;
    return NetSessionJoin(&gNetSession, text, e.port);
}

int NetTransportHostSession() { return NetTransportHost(nullptr); }

int NetTransportJoinAddress(const char* text) {
    char host[64];
    uint16_t port = 0;
    if (NetParseAddress(text, host, sizeof host, &port) != 0) return -1;
    uint32_t a = PlatNetResolve(host);
    if (!a) return -1;
    if (OpenEndpoint() != 0) return -1;
    char dotted[16];
    snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", a >> 24, (a >> 16) & 255, (a >> 8) & 255, a & 255);
    gNetHostFlag = 0;
    gNetGameStarted = 0;
    return NetSessionJoin(&gNetSession, dotted, port);
}

int NetTransportReceive(int32_t* senderId, uint8_t* buffer, int32_t* length) {
    if (gNetSession.endpoint < 0) {
        if (senderId) *senderId = 0;
        if (length) *length = 0;
        return 0;
    }
    return NetSessionReceive(&gNetSession, senderId, buffer, length);
}

int NetTransportSend(const uint8_t* data, int32_t length) {
    if (gNetSession.endpoint < 0) return 0;
    return NetSessionSend(&gNetSession, data, length);
}

int NetTransportLobbySend(int32_t mode, int32_t netId, const uint8_t* data, int32_t length) {
    if (gNetSession.endpoint < 0) return -1;
    return NetSessionLobbyDeliver(&gNetSession, mode, netId, data, length);
}

int NetTransportLobbyReceive(int32_t* senderId, uint8_t* data, int32_t* length) {
    if (gNetSession.endpoint < 0) {
        if (senderId) *senderId = 0;
        if (length) *length = 0;
        return -1;
    }
    NetSessionLobbyReceive(&gNetSession, senderId, data, length);
    return gNetSession.refused != NET_REFUSE_NONE ? -1 : 0;
}

static void TakeSessionData() {
    NetSessionPlayers(&gNetSession, &gNetPlayerList);
    NetSessionTakeChanges(&gNetSession, &gNetPlayerChanges);
    gNetHostFlag = gNetSession.isHost;
    gNetGameStarted = gNetSession.started;
    NetSessionPings(&gNetSession, &gNetPingLocal, &gNetPingLargest);
}

int NetTransportPoll() {
    if (gNetSession.endpoint < 0) return 0;
    int r = NetSessionPoll(&gNetSession, 0);
    TakeSessionData();
    return r;
}

int NetSessionPlayerIndex(int32_t netId) {
    for (uint32_t i = 0; i < gNetPlayerList.count; i++)
        if (gNetPlayerList.entries[i].netId == netId) return int(i);
    return -1;
}

int32_t NetTransportLocalId() { return gNetSession.endpoint >= 0 ? gNetSession.localId : 0; }

void NetTransportKick(int32_t netId) { NetSessionKick(&gNetSession, netId); }

void NetTransportSetSyncDecider(int decider) { gNetSession.syncDecider = decider ? 1 : 0; }

int NetTransportSync() {
    // A game of one peer, or protocol tests with no session: nothing to wait for.
    if (gNetSession.endpoint < 0) return 0;
    return NetSessionSync(&gNetSession, 3000);
}

void NetTransportCounters(NetSessionCounters* out) { NetSessionCountersGet(&gNetSession, out); }

// The counters of a session that carried a game go to the trace as it closes, in bytes
// (the trace holds ints: past 2 GiB it says 2 GiB).
static int TraceInt(uint64_t v) { return v > 0x7FFFFFFFull ? 0x7FFFFFFF : int(v); }

static void TraceCounters() {
    if (gNetSession.endpoint < 0 || !gNetSession.started) return;
    NetSessionCounters c;
    NetSessionCountersGet(&gNetSession, &c);
    PlatTrace("net_payload_sent", TraceInt(c.payloadSent));
    PlatTrace("net_payload_received", TraceInt(c.payloadReceived));
    PlatTrace("net_wire_sent", TraceInt(c.wireSent));
    PlatTrace("net_wire_received", TraceInt(c.wireReceived));
    PlatTrace("net_datagrams_sent", TraceInt(c.datagramsSent));
    PlatTrace("net_datagrams_received", TraceInt(c.datagramsReceived));
}

// A leave lingers this long at most for the peers to take this peer's last messages.
enum { NET_LEAVE_LINGER_MS = 1000 };

static void Closed(uint32_t lingerMs = 0) {
    TraceCounters();
    NetSessionLeaveGently(&gNetSession, lingerMs);
    memset(&gNetPlayerList, 0, sizeof gNetPlayerList);
    gNetPlayerChanges.count = 0;
    gNetHostFlag = 0;
    gNetGameStarted = 0;
    gNetPingLocal = gNetPingLargest = 0;
}

void NetTransportShutdown() { Closed(); }
int  NetTransportLock() { return NetSessionLock(&gNetSession) == 0 ? 0 : 1; }
void NetTransportClose() { Closed(); }
// Leaving, the others still need what this peer sent last (its leave above all); a close on a
// failure or a lost session goes at once.
void NetTransportLeave() { Closed(gNetSession.started ? NET_LEAVE_LINGER_MS : 0); }
void NetTransportDisconnect() { Closed(); }
void NetTransportEndHost() { Closed(); }

int NetLocalAddressText(char* buffer, int capacity) {
    if (!buffer || capacity <= 0) return 0;
    buffer[0] = 0;
    uint32_t a[16];
    int n = PlatNetLocalAddresses(a, 16), len = 0;
    for (int i = 0; i < n; i++) {
        char line[20];
        int k = snprintf(line, sizeof line, "%u.%u.%u.%u\n", a[i] >> 24, (a[i] >> 16) & 255, (a[i] >> 8) & 255, a[i] & 255);
        if (len + k >= capacity) break;
        memcpy(buffer + len, line, size_t(k) + 1);
        len += k;
    }
    return len;
}
