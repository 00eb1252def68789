// The game's transport calls over its one session, gNetSession. With no session open they
// deliver nothing and report no failure, as a game of one peer needs.
#include "net/net.h"
#include "net/net_check.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "platform/plat_files.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>

static char sNetLocalName[32];

void NetTransportSetName(const char* name) {
    snprintf(sNetLocalName, sizeof sNetLocalName, "%s", name ? name : "");
}

int NetParseAddress(const char* text, char* host, int hostCap, uint16_t* port) {
    if (!text || !host || hostCap < 16 || !port) return -1;
    const char* colon = strchr(text, ':');
    size_t n = colon ? size_t(colon - text) : strlen(text);
    if (n == 0 || n > 15) return -1;
    memcpy(host, text, n);
    host[n] = 0;
    for (size_t i = 0; i < n; i++)
        if (!(host[i] == '.' || (host[i] >= '0' && host[i] <= '9'))) return -1;
    if (!PlatNetParseAddress(host)) return -1;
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

int NetTransportInit() {
    if (gNetSession.endpoint >= 0) return 0;
    // "NetBind" and "NetPort" in velmora.cfg: 127.0.0.1 keeps the game on this machine.
    char bind[32] = "", portText[16] = "";
    PlatSettingsRead("NetBind", bind, sizeof bind);
    uint16_t port = 0;
    if (PlatSettingsRead("NetPort", portText, sizeof portText) == 1) {
        char* end = nullptr;
        long v = strtol(portText, &end, 10);
        if (end == portText || *end || v < 0 || v > 65535) {
            fprintf(stderr, "velmora: NetPort in velmora.cfg is not a port, ignored\n");
            v = 0;
        }
        port = uint16_t(v);
    }
    if (bind[0] && !PlatNetParseAddress(bind)) {
        fprintf(stderr, "velmora: NetBind in velmora.cfg is not an IPv4 address, ignored\n");
        bind[0] = 0;
    }
    return NetSessionCreate(&gNetSession, bind[0] ? bind : nullptr, port, sNetLocalName,
                            NET_PROGRAM_VERSION, NetDataCheckValue());
}

int NetTransportHostSession() {
    if (NetTransportInit() != 0) return -1;
    return NetSessionHost(&gNetSession);
}

int NetTransportJoinAddress(const char* text) {
    char host[16];
    uint16_t port = 0;
    if (NetParseAddress(text, host, sizeof host, &port) != 0) return -1;
    if (NetTransportInit() != 0) return -1;
    return NetSessionJoin(&gNetSession, host, port);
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

void NetTransportShutdown() { NetSessionLeave(&gNetSession); }
int  NetTransportPoll() { return gNetSession.endpoint < 0 ? 0 : NetSessionPoll(&gNetSession, 0); }
int  NetTransportLock() { return NetSessionLock(&gNetSession) == 0 ? 0 : 1; }
int  NetTransportSync() { return 0; }
void NetTransportClose() { NetSessionLeave(&gNetSession); }
void NetTransportLeave() { NetSessionLeave(&gNetSession); }
void NetTransportDisconnect() { NetSessionLeave(&gNetSession); }
void NetTransportEndHost() { NetSessionLeave(&gNetSession); }
