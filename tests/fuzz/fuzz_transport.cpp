// The session transport's own messages from any connection: the first byte picks host or
// joiner and the connection (a join being checked, the host, a member); the rest is one
// packet. Afterwards every member has a positive id of its own and every queued datagram fits.
// With the first byte's high bit the rest is a datagram outside the connections instead (a
// browse probe or a session description), taken into a browse list.
#include "net/net_session.h"
#include <cstdint>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    static NetSession s;
    memset(&s, 0, sizeof s);
    s.endpoint = -1;                 // nothing is sent: the answers go nowhere
    bool host = data[0] & 1;
    s.isHost = host;
    s.localId = host ? 1 : 3;
    s.nextId = 4;
    s.programVersion = 1;
    s.dataCheck = 77;
    for (NetSessionConn& c : s.conns) c.peer = -1;
    s.conns[0].state = NET_CONN_PENDING;                 // a join (host) or our hello (joiner)
    s.conns[0].outgoing = !host;
    s.conns[0].toHost = 0;
    s.conns[1].state = host ? NET_CONN_MEMBER : NET_CONN_PENDING;
    s.conns[1].id = host ? 2 : 0;
    s.conns[1].toHost = !host;                            // the joiner's link to the host
    s.conns[1].outgoing = !host;
    s.conns[2].state = NET_CONN_MEMBER;
    s.conns[2].id = host ? 3 : 1;
    if (data[0] & 0x80) {
        static NetSessionList list;
        list.count = 0;
        NetSessionApplyRaw(&s, &list, 0x0A000002u, 29150, data + 1, int32_t(size - 1));
        NetSessionApplyRaw(&s, &list, 0x0A000002u, 29150, data + 1, int32_t(size - 1));
        if (list.count > 1) abort();                       // one row per answering host
        for (uint32_t i = 0; i < list.count; i++) {
            const NetSessionInfo& e = list.entries[i];
            if (!memchr(e.gameName, 0, sizeof e.gameName)) abort();
            if (e.players < 0 || e.players > NET_SESSION_MEMBERS || e.maxPlayers < 1 ||
                e.maxPlayers > NET_SESSION_MEMBERS || e.computers >= NET_SESSION_MEMBERS)
                abort();
        }
        return 0;
    }
    int conn = (data[0] >> 1) % 4;                         // 3: a free record
    NetSessionApplyPacket(&s, conn, data + 1, int32_t(size - 1));
    for (int i = 0; i < NET_SESSION_CONNS; i++) {
        if (s.conns[i].state != NET_CONN_MEMBER) continue;
        if (s.conns[i].id <= 0) abort();
        for (int j = i + 1; j < NET_SESSION_CONNS; j++)
            if (s.conns[j].state == NET_CONN_MEMBER && s.conns[j].id == s.conns[i].id) abort();
        if (memchr(s.conns[i].name, 0, 32) == nullptr) abort();
    }
    for (int k = 0; k < s.queueCount; k++) {
        const NetSessionDatagram& d = s.queue[(s.queueHead + k) % NET_SESSION_QUEUE];
        if (d.length <= 0 || d.length > NET_SESSION_DATAGRAM) abort();
    }
    for (int k = 0; k < s.lobbyCount; k++) {
        const NetSessionDatagram& d = s.lobbyQueue[(s.lobbyHead + k) % NET_SESSION_LOBBY_QUEUE];
        if (d.length <= 0 || d.length > NET_SESSION_DATAGRAM) abort();
    }
    return 0;
}
