// The session transport over the platform's connections. The session's own messages have
// fixed layouts with a wire version; each packet is checked whole (kind, exact length,
// counts, terminated names, who may send it) before anything of it is used.
#include "net/net_session.h"
#include "engine/reader.h"
#include "platform/plat.h"
#include "platform/plat_net.h"
#include <cstdio>
#include <cstring>

// Links a group of peers, each with a direct connection to every other, and carries their game and
// lobby datagrams. A session is created first, then hosts or joins. NetSessionPoll, or
// NetSessionBrowse while looking for games, takes the platform's events: OnConnect speaks first on
// links opened here, and NetSessionApplyPacket turns a pending connection into a member and files
// payloads in two ring queues, which the receive calls empty. The host gives out the ids and
// announces newcomers, and pings measure clock offsets so that all can wait for one shared
// instant. SessionClose ends it and leaves the endpoint at -1, which the calls test first.
NetSession gNetSession = {-1};

// The sizes count the two head bytes, kind and wire version. JOIN_SIZE is 2 + 4 version + 4 check
// + 32 name = 42; a welcome is 2 + 4 id + 1 count = 7, then per entry 4 + 4 + 32 + 4 address + 2
// port = 46. A changed layout needs its size changed with it, since the reader compares exact
// lengths.
enum {
    MSG_JOIN = 'J', MSG_WELCOME = 'W', MSG_REFUSE = 'R', MSG_HELLO = 'H', MSG_ACCEPT = 'A',
    MSG_PEER = 'P', MSG_START = 'S', MSG_DATA = 'D', MSG_LOBBY = 'L', MSG_PING = 'T',
    MSG_PONG = 'U', MSG_SYNC = 'Y',
    RAW_PROBE = 'Q', RAW_INFO = 'I',
    JOIN_SIZE = 42, WELCOME_HEAD = 7, WELCOME_ENTRY = 46, REFUSE_SIZE = 3, HELLO_SIZE = 14,
    ACCEPT_SIZE = 6, PEER_SIZE = 42, START_SIZE = 6, PING_SIZE = 6, PONG_SIZE = 10, SYNC_SIZE = 6,
    PROBE_SIZE = 2, INFO_SIZE = 2 + 4 + NET_SESSION_GAME_NAME + 4 + 4 + 1 + 1 + NET_MAP_INFO_SIZE,
    POLL_EVENTS = 256,               // events worked per poll, so a flood cannot hold the frame
};

// ---- Writing ----

struct Out {
    // Holds one whole packet. NetSessionSend and SendKind copy a payload in behind a single kind
    // byte, so PLAT_NET_PACKET must be at least NET_SESSION_DATAGRAM + 1.
    uint8_t b[PLAT_NET_PACKET];
    int32_t n;
};

// A byte beyond the buffer is dropped without a sign, so n stays within b whatever is written.
static void OutU8(Out* o, uint8_t v) { if (o->n < PLAT_NET_PACKET) o->b[o->n++] = v; }
// Low byte first, and OutU32 builds on it: 0x01020304 goes out as 04 03 02 01 on every machine.
static void OutU16(Out* o, uint16_t v) { OutU8(o, uint8_t(v)); OutU8(o, uint8_t(v >> 8)); }
static void OutU32(Out* o, uint32_t v) { OutU16(o, uint16_t(v)); OutU16(o, uint16_t(v >> 16)); }
// Always writes 32 bytes: a longer name is cut to 31 and the rest is zero, so the terminator that
// NameRead insists on is there. A null name goes out empty.
static void OutName(Out* o, const char* name) {
    char n[32] = {};
    if (name) snprintf(n, sizeof n, "%s", name);
    for (char c : n) OutU8(o, uint8_t(c));
}
// Setting n back to 0 lets one Out serve several messages in turn, as HostOnJoin does with the
// announcement and the welcome.
static void OutHead(Out* o, uint8_t kind) { o->n = 0; OutU8(o, kind); OutU8(o, NET_SESSION_WIRE); }

// A row whose link is gone (peer -1) is passed over silently. The state is not tested, because a
// refusal, a join or a hello must reach a connection that is still pending. Nothing is flushed
// here; the callers do that, or the end of the next poll.
static void SendTo(NetSession* s, int conn, const Out* o) {
    if (conn < 0 || conn >= NET_SESSION_CONNS || s->conns[conn].peer < 0) return;
    PlatNetSend(s->endpoint, s->conns[conn].peer, o->b, o->n);
}

// ---- Records ----

static int ConnByPeer(NetSession* s, int32_t peer) {
    // A member whose link broke during a game keeps its row with peer -1, so it is no longer found
    // by its old peer handle.
    for (int i = 0; i < NET_SESSION_CONNS; i++)
        if (s->conns[i].state != NET_CONN_FREE && s->conns[i].peer == peer) return i;
    return -1;
}

// Looks at members only. A pending row may already hold an id, either the one expected from it or
// the one it claims, and must not count as that player yet. A member with a lost link is still
// found.
static int ConnById(NetSession* s, int32_t id) {
    for (int i = 0; i < NET_SESSION_CONNS; i++)
        if (s->conns[i].state == NET_CONN_MEMBER && s->conns[i].id == id) return i;
    return -1;
}

// The cleared row reads as incoming and not to the host; a caller that opened the link itself sets
// outgoing and toHost afterwards. An rtt of -1 means no clock sample yet, as 0 is a possible round
// trip. Gives -1 when all rows are taken.
static int ConnNew(NetSession* s, int32_t peer) {
    for (int i = 0; i < NET_SESSION_CONNS; i++) {
        if (s->conns[i].state != NET_CONN_FREE) continue;
        memset(&s->conns[i], 0, sizeof s->conns[i]);
        s->conns[i].peer = peer;
        s->conns[i].state = NET_CONN_PENDING;
        s->conns[i].rtt = -1;
        return i;
    }
    return -1;
}

// The peer goes back to -1 after the wipe because 0 passes the peer >= 0 tests as a live link.
static void ConnDrop(NetSession* s, int conn) {
    NetSessionConn* c = &s->conns[conn];
    if (c->peer >= 0) PlatNetLeave(s->endpoint, c->peer);
    memset(c, 0, sizeof *c);
    c->peer = -1;
}

// Change 2 is a member that came, 1 one that left. Once the list is full, further changes are lost
// until NetSessionTakeChanges empties it, so it has to be taken regularly.
static void ChangeAdd(NetSession* s, const char* name, uint8_t change, int32_t id, int32_t version) {
    if (s->changeCount >= NET_SESSION_CHANGES) return;
    NetSessionChange* c = &s->changes[s->changeCount++];
    memset(c, 0, sizeof *c);
    memcpy(c->name, name, 31);       // names are 32 bytes, terminated
    c->change = change;
    c->id = id;
    c->version = version;
}

// The one place where a row becomes a member, so each arrival is also reported as a change.
// Address, port and the link's direction stay as they were: the host later passes the address and
// port on in its welcomes.
static void MemberMake(NetSession* s, int conn, int32_t id, int32_t version, const char* name) {
    NetSessionConn* c = &s->conns[conn];
    c->state = NET_CONN_MEMBER;
    c->id = id;
    c->version = version;
    if (name != c->name) memmove(c->name, name, 31);
    c->name[31] = 0;
    ChangeAdd(s, c->name, 2, id, version);
}

// Once the game runs, a silent link is kept for long: the game decides the drop, and a
// player stopped for a while can still be told that it was dropped.
static void KeepLinksLong(NetSession* s) {
    for (const NetSessionConn& c : s->conns)
        if (c.state == NET_CONN_MEMBER && c.peer >= 0) PlatNetPeerTimeout(s->endpoint, c.peer, 600000);
}

static void PingMembers(NetSession* s) {
    uint32_t now = PlatTicks();
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 it
    // gives 32.
    if (now - s->lastPingAt < NET_PING_EVERY_MS) return;
    s->lastPingAt = now;
    for (int i = 0; i < NET_SESSION_CONNS; i++) {
        NetSessionConn* c = &s->conns[i];
        if (c->state != NET_CONN_MEMBER || c->peer < 0) continue;
        // Only the latest ping is remembered per link; MSG_PONG ignores an answer that carries any
        // other time.
        c->pingSent = now;
        Out o;
        OutHead(&o, MSG_PING);
        OutU32(&o, now);
        SendTo(s, i, &o);
    }
}

// Counts this peer and the members whose link is up. NetSessionPlayers differs: it also lists
// members whose link broke during the game.
int NetSessionMembers(const NetSession* s) {
    if (s->endpoint < 0) return 0;
    int n = s->localId > 0 ? 1 : 0;
    for (const NetSessionConn& c : s->conns)
        if (c.state == NET_CONN_MEMBER && c.peer >= 0) n++;
    return n;
}

// True for a host at once and for a joiner from the welcome on, even while its hellos to the other
// members are still unanswered.
int NetSessionJoined(const NetSession* s) { return s->endpoint >= 0 && s->localId > 0; }

// ---- Reading: each kind's exact layout ----

static bool NameRead(ByteReader* r, char* out) {
    if (!RdBytes(r, out, 32)) return false;
    if (!memchr(out, 0, 32)) return false;          // names come terminated
    return true;
}

// Flushed at once so the reason goes out without waiting for the next poll. The row stays taken,
// and further packets from it count as bad, until the disconnect event clears it.
static void Refuse(NetSession* s, int conn, uint8_t reason) {
    Out o;
    OutHead(&o, MSG_REFUSE);
    OutU8(&o, reason);
    SendTo(s, conn, &o);
    PlatNetFlush(s->endpoint);
    s->conns[conn].state = NET_CONN_REFUSED;     // the joiner ends the connection
}

// The joiner is told the first check that fails: version, data, started, then full. The last one
// also bounds the welcome: it lists this host and the linked members, at most NET_SESSION_MEMBERS
// - 1 entries, which is the most JoinerOnWelcome accepts.
static void HostOnJoin(NetSession* s, int conn, ByteReader* r) {
    int32_t version = RdI32(r);
    uint32_t check = RdU32(r);
    char name[32];
    if (!NameRead(r, name) || RdLeft(r) != 0) { s->badPackets++; return; }
    if (version != s->programVersion) { Refuse(s, conn, NET_REFUSE_VERSION); return; }
    if (check != s->dataCheck) { Refuse(s, conn, NET_REFUSE_DATA); return; }
    if (s->started) { Refuse(s, conn, NET_REFUSE_STARTED); return; }
    if (NetSessionMembers(s) >= NET_SESSION_MEMBERS) { Refuse(s, conn, NET_REFUSE_FULL); return; }
    // Ids only count up from 2 and are not given out again, so a player who leaves and rejoins
    // comes back under a new id.
    int32_t id = s->nextId++;
    // The members first learn of the new one, then it gets the list with their addresses.
    Out o;
    OutHead(&o, MSG_PEER);
    OutU32(&o, uint32_t(id));
    OutU32(&o, uint32_t(version));
    OutName(&o, name);
    // The newcomer's own row is still pending here, so it does not receive its own announcement.
    for (int i = 0; i < NET_SESSION_CONNS; i++)
        if (s->conns[i].state == NET_CONN_MEMBER) SendTo(s, i, &o);
    OutHead(&o, MSG_WELCOME);
    OutU32(&o, uint32_t(id));
    // The count's place, offset 6, is remembered and filled in after the loop, when the number of
    // linked members is known.
    int countAt = o.n;
    OutU8(&o, 0);
    uint8_t count = 0;
    // The host puts itself first, which the joiner requires of entry 0. Its address and port go
    // out as 0, since the joiner is already connected to it.
    OutU32(&o, uint32_t(s->localId));
    OutU32(&o, uint32_t(s->programVersion));
    OutName(&o, s->localName);
    OutU32(&o, 0);
    OutU16(&o, 0);
    count++;
    for (const NetSessionConn& c : s->conns) {
        if (c.state != NET_CONN_MEMBER || c.peer < 0) continue;
        OutU32(&o, uint32_t(c.id));
        OutU32(&o, uint32_t(c.version));
        OutName(&o, c.name);
        OutU32(&o, c.address);
        OutU16(&o, c.port);
        count++;
    }
    o.b[countAt] = count;
    SendTo(s, conn, &o);
    // Comes after the list is written: as a member the newcomer would appear in its own welcome,
    // and JoinerOnWelcome rejects a list that holds its own id.
    MemberMake(s, conn, id, version, name);
}

// Reads the whole list into e before changing anything, so a malformed welcome costs only a
// bad-packet count and leaves the session still joining.
static void JoinerOnWelcome(NetSession* s, int conn, ByteReader* r) {
    int32_t id = RdI32(r);
    uint8_t count = RdU8(r);
    // The length must match the count exactly: 3 entries need 7 + 3 * 46 = 145 bytes. A localId
    // already set means a welcome was taken before, and a second one is refused.
    if (!RdOk(r) || id <= NET_SESSION_HOST_ID || count < 1 || count >= NET_SESSION_MEMBERS ||
        RdLeft(r) != size_t(count) * WELCOME_ENTRY || s->localId != 0) {
        s->badPackets++;
        return;
    }
    struct { int32_t id, version; char name[32]; uint32_t address; uint16_t port; } e[NET_SESSION_MEMBERS];
    for (int i = 0; i < count; i++) {
        e[i].id = RdI32(r);
        e[i].version = RdI32(r);
        bool named = NameRead(r, e[i].name);
        e[i].address = RdU32(r);
        e[i].port = RdU16(r);
        if (!named || e[i].id <= 0 || e[i].id == id) { s->badPackets++; return; }
        for (int j = 0; j < i; j++) if (e[j].id == e[i].id) { s->badPackets++; return; }
    }
    if (e[0].id != NET_SESSION_HOST_ID) { s->badPackets++; return; }
    // Set before the links to the others open, because OnConnect puts this id into the hello it
    // sends on each of them.
    s->localId = id;
    MemberMake(s, conn, e[0].id, e[0].version, e[0].name);
    for (int i = 1; i < count; i++) {
        // Only starts the connection. OnConnect sends the hello once the link is up, and the row
        // stays pending until that member's accept arrives.
        int32_t peer = PlatNetJoin(s->endpoint, e[i].address, e[i].port);
        int c = peer >= 0 ? ConnNew(s, peer) : -1;
        if (c < 0) continue;           // that member stays out of reach: silence, as a lost link
        s->conns[c].outgoing = 1;
        s->conns[c].id = e[i].id;      // the id we expect its accept from
        s->conns[c].version = e[i].version;
        snprintf(s->conns[c].name, sizeof s->conns[c].name, "%s", e[i].name);
    }
}

// A member we were told of connects to us: accepted once the host has announced its id.
static void TryAcceptHello(NetSession* s, int conn) {
    NetSessionConn* c = &s->conns[conn];
    // Without a matching announcement nothing is sent and the hello keeps waiting in its pending
    // row; MSG_PEER calls this again when the host's word arrives.
    for (NetSessionAnnounce& a : s->announced) {
        if (a.id <= 0 || a.id != c->id) continue;
        // A second connection under an id that is already a member gets no accept and stays
        // pending.
        if (ConnById(s, a.id) >= 0) return;
        Out o;
        OutHead(&o, MSG_ACCEPT);
        OutU32(&o, uint32_t(s->localId));
        SendTo(s, conn, &o);
        MemberMake(s, conn, a.id, a.version, a.name);
        // Uses up the announcement: its place is free for another newcomer, and one announcement
        // admits one connection.
        a.id = 0;
        return;
    }
}

// Takes one packet for the row conn. Payload kinds are queued at the top; the session's own kinds
// go through the switch, where return means dealt with and break means refused, falling through to
// the bad-packet count at the end.
void NetSessionApplyPacket(NetSession* s, int32_t conn, const uint8_t* data, int32_t length) {
    if (conn < 0 || conn >= NET_SESSION_CONNS || !data || length < 1) { s->badPackets++; return; }
    NetSessionConn* c = &s->conns[conn];
    if (c->state == NET_CONN_FREE || c->state == NET_CONN_REFUSED) { s->badPackets++; return; }
    // These two kinds carry one kind byte and no wire version, so a payload of 10 bytes arrives as
    // 11 and is stored with length 10.
    if (data[0] == MSG_DATA || data[0] == MSG_LOBBY) {
        bool lobby = data[0] == MSG_LOBBY;
        int32_t* head = lobby ? &s->lobbyHead : &s->queueHead;
        int32_t* count = lobby ? &s->lobbyCount : &s->queueCount;
        int32_t cap = lobby ? NET_SESSION_LOBBY_QUEUE : NET_SESSION_QUEUE;
        if (c->state != NET_CONN_MEMBER || length - 1 > NET_SESSION_DATAGRAM || length < 2 ||
            *count >= cap) {
            s->badPackets++;
            return;
        }
        // Writes behind the last waiting entry, wrapping round the ring: with a cap of 8, head 6
        // and count 3 the place is (6 + 3) % 8 = 1.
        NetSessionDatagram* d = lobby ? &s->lobbyQueue[(*head + *count) % cap] : &s->queue[(*head + *count) % cap];
        // The sender comes from the connection's row, since the packet itself names none.
        d->sender = c->id;
        d->length = length - 1;
        s->payloadReceived += uint64_t(length - 1);
        s->datagramsReceived++;
        memcpy(d->data, data + 1, size_t(length - 1));
        (*count)++;
        return;
    }
    ByteReader r = RdOpen(data, size_t(length));
    uint8_t kind = RdU8(&r);
    if (RdU8(&r) != NET_SESSION_WIRE || !RdOk(&r)) {
        // Another wire version can still be told why: a join gets the version refusal.
        if (kind == MSG_JOIN && s->isHost && c->state == NET_CONN_PENDING) Refuse(s, conn, NET_REFUSE_VERSION);
        else s->badPackets++;
        return;
    }
    switch (kind) {
    case MSG_JOIN:            // host: a new connection asks in
        if (!s->isHost || c->state != NET_CONN_PENDING || c->outgoing || length != JOIN_SIZE) break;
        HostOnJoin(s, conn, &r);
        return;
    case MSG_WELCOME:         // joiner: the host's answer
        // The shortest welcome is 7 + 46 = 53 bytes, the head and the host's own entry;
        // JoinerOnWelcome then checks the exact length.
        if (!c->toHost || c->state != NET_CONN_PENDING || length < WELCOME_HEAD + WELCOME_ENTRY) break;
        JoinerOnWelcome(s, conn, &r);
        return;
    case MSG_REFUSE: {
        if (!c->toHost || c->state != NET_CONN_PENDING || length != REFUSE_SIZE) break;
        uint8_t why = RdU8(&r);
        // An unknown reason is taken as a version difference. Once refused is set, NetSessionPoll
        // returns -1 on each call until NetSessionJoin clears it.
        s->refused = why >= NET_REFUSE_VERSION && why <= NET_REFUSE_STARTED ? int32_t(why) : int32_t(NET_REFUSE_VERSION);
        PlatTrace("net_refused", s->refused);
        ConnDrop(s, conn);
        return;
    }
    case MSG_HELLO: {         // a member that joined after us opens its connection
        if (c->outgoing || c->state != NET_CONN_PENDING || s->localId <= 0 || length != HELLO_SIZE) break;
        int32_t id = RdI32(&r);
        int32_t version = RdI32(&r);
        uint32_t check = RdU32(&r);
        if (id <= 0 || id == s->localId || version != s->programVersion || check != s->dataCheck) break;
        // The claimed id is kept in the row even when the hello cannot be accepted yet, because
        // MSG_PEER searches the pending rows for it.
        c->id = id;
        TryAcceptHello(s, conn);
        return;
    }
    case MSG_ACCEPT: {        // a member answers our hello
        if (!c->outgoing || c->toHost || c->state != NET_CONN_PENDING || length != ACCEPT_SIZE) break;
        // The answer must bear the id that the welcome listed for this address; any other leaves
        // the row pending.
        if (c->id <= 0 || RdI32(&r) != c->id || ConnById(s, c->id) >= 0) break;
        char name[32];
        memcpy(name, c->name, 32);
        MemberMake(s, conn, c->id, c->version, name);
        return;
    }
    case MSG_PEER: {          // the host announces a member that is joining
        // Only the host's own link may announce, as an announcement is what admits a hello.
        if (c->state != NET_CONN_MEMBER || c->id != NET_SESSION_HOST_ID || length != PEER_SIZE) break;
        int32_t id = RdI32(&r);
        int32_t version = RdI32(&r);
        char name[32];
        if (!NameRead(&r, name) || id <= NET_SESSION_HOST_ID || id == s->localId) break;
        // -1 means no free place seen, -2 that the id is already announced. With ids 5, 0, 7 and a
        // new 7 the loop first notes place 1, then meets the 7 and ends at -2, so the repeat is
        // refused.
        int slot = -1;
        for (int i = 0; i < NET_SESSION_MEMBERS; i++) {
            if (s->announced[i].id == id) { slot = -2; break; }
            if (slot == -1 && s->announced[i].id <= 0) slot = i;
        }
        if (slot < 0) break;
        s->announced[slot].id = id;
        s->announced[slot].version = version;
        memcpy(s->announced[slot].name, name, 32);
        // Its hello may have come first.
        for (int i = 0; i < NET_SESSION_CONNS; i++)
            if (s->conns[i].state == NET_CONN_PENDING && !s->conns[i].outgoing && s->conns[i].id == id)
                TryAcceptHello(s, i);
        return;
    }
    case MSG_START: {         // the host started the game; its start instant in its clock
        if (c->state != NET_CONN_MEMBER || c->id != NET_SESSION_HOST_ID || length != START_SIZE) break;
        uint32_t instant = RdU32(&r);
        s->started = 1;
        // The offset is the sender's clock minus ours, so subtracting it gives the instant in our
        // ticks: 10500 with an offset of 4000 becomes 6500. Before the first pong the offset is
        // still 0.
        s->syncInstant = instant - uint32_t(c->offset);
        s->syncFresh = 1;
        KeepLinksLong(s);
        return;
    }
    case MSG_SYNC: {          // a resume instant fixed by the leader, in its clock
        if (c->state != NET_CONN_MEMBER || length != SYNC_SIZE) break;
        uint32_t instant = RdU32(&r);
        // Converted with the offset of the link it came over, which need not be the host's: any
        // member may fix a resume instant.
        s->syncInstant = instant - uint32_t(c->offset);
        s->syncFresh = 1;
        return;
    }
    case MSG_PING: {          // answered with our clock, for the sender's offset
        if (c->state != NET_CONN_MEMBER || length != PING_SIZE) break;
        // The sender's time goes back unchanged beside our clock, so this side keeps no record of
        // the pings it answers.
        uint32_t t = RdU32(&r);
        Out o;
        OutHead(&o, MSG_PONG);
        OutU32(&o, t);
        OutU32(&o, PlatTicks());
        SendTo(s, conn, &o);
        return;
    }
    case MSG_PONG: {
        if (c->state != NET_CONN_MEMBER || length != PONG_SIZE) break;
        uint32_t sent = RdU32(&r);
        uint32_t theirs = RdU32(&r);
        uint32_t now = PlatTicks();
        int32_t rtt = int32_t(now - sent);
        // Returns instead of breaking, so a late answer is passed over without counting as a bad
        // packet.
        if (sent != c->pingSent) return;       // an older ping's answer, late after a stop
        if (rtt < 0 || rtt > 60000) break;
        // The newest round trip, which NetSessionPings reports; rtt below holds the best one and
        // belongs to the offset.
        c->lastRtt = rtt;
        // The sample with the shortest round trip says the most about the clocks.
        if (c->rtt < 0 || rtt <= c->rtt) {
            // Takes the answer to have been written halfway through the round trip. Sent at 1000,
            // answered with 5020, back at 1040: rtt is 40, the midpoint is 1020 and the offset
            // 5020 - 1020 = 4000. An equal round trip replaces the older sample.
            c->rtt = rtt;
            c->offset = int32_t(theirs - (sent + uint32_t(rtt / 2)));
        }
        return;
    }
    default:
        break;
    }
    s->badPackets++;
}

// ---- Calls ----

int NetSessionCreate(NetSession* s, const char* bindAddress, uint16_t port, const char* name,
                     int32_t programVersion, uint32_t dataCheck) {
    // Wipes everything, the old endpoint's handle included, so a session still open has to be left
    // before it is created again.
    memset(s, 0, sizeof *s);
    // Needed after the wipe, because a peer of 0 would read as a live link.
    for (NetSessionConn& c : s->conns) c.peer = -1;
    s->endpoint = PlatNetCreate(bindAddress, port);
    if (s->endpoint < 0) return -1;
    // Kept for NetSessionBrowse, which probes only the local machine when bound to loopback.
    s->bindAddress = bindAddress ? PlatNetParseAddress(bindAddress) : 0;
    s->programVersion = programVersion;
    s->dataCheck = dataCheck;
    snprintf(s->localName, sizeof s->localName, "%s", name ? name : "");
    return 0;
}

// Possible once after NetSessionCreate: a localId already set means this peer hosts or has joined.
int NetSessionHost(NetSession* s) {
    if (s->endpoint < 0 || s->localId != 0) return -1;
    s->isHost = 1;
    s->localId = NET_SESSION_HOST_ID;
    s->nextId = NET_SESSION_HOST_ID + 1;
    // The mask clears the sign bit, so the session id is never negative.
    s->sessionId = int32_t((PlatTicks() * 2654435761u) ^ (uint32_t(PlatNetBoundPort(s->endpoint)) << 16)) & 0x7FFFFFFF;
    // Keeps the limit of a NetSessionPublish made before hosting.
    if (s->maxPlayers <= 0) s->maxPlayers = NET_SESSION_MEMBERS;
    return 0;
}

// A result of 0 says only that connecting has begun. The caller goes on polling until
// NetSessionJoined is true or the poll returns -1 with the reason in refused.
int NetSessionJoin(NetSession* s, const char* address, uint16_t port) {
    if (s->endpoint < 0 || s->localId != 0 || s->isHost) return -1;
    uint32_t a = PlatNetParseAddress(address);
    int32_t peer = a ? PlatNetJoin(s->endpoint, a, port) : -1;
    int c = peer >= 0 ? ConnNew(s, peer) : -1;
    if (c < 0) return -1;
    s->conns[c].outgoing = 1;
    s->conns[c].toHost = 1;
    s->refused = NET_REFUSE_NONE;
    return 0;
}

// The side that opened the link speaks first: a join to the host, a hello to another member. On an
// incoming link only the address and port are noted, and the remote side's first message decides
// what it becomes.
static void OnConnect(NetSession* s, const PlatNetEvent& ev) {
    int c = ConnByPeer(s, ev.peer);
    if (c < 0) {                                   // a remote peer connects to us
        c = ConnNew(s, ev.peer);
        // With no free row the peer is disconnected, as nothing could keep track of it.
        if (c < 0) { PlatNetLeave(s->endpoint, ev.peer); return; }
    }
    NetSessionConn* k = &s->conns[c];
    k->address = ev.address;
    k->port = ev.port;
    if (!k->outgoing) return;
    Out o;
    if (k->toHost) {
        OutHead(&o, MSG_JOIN);
        OutU32(&o, uint32_t(s->programVersion));
        OutU32(&o, s->dataCheck);
        OutName(&o, s->localName);
    } else {
        OutHead(&o, MSG_HELLO);
        OutU32(&o, uint32_t(s->localId));
        OutU32(&o, uint32_t(s->programVersion));
        OutU32(&o, s->dataCheck);
    }
    SendTo(s, c, &o);
}

static void OnDisconnect(NetSession* s, const PlatNetEvent& ev) {
    int c = ConnByPeer(s, ev.peer);
    if (c < 0) return;
    NetSessionConn* k = &s->conns[c];
    // A link to the host lost before the welcome ends the join. A reason already set stays, so a
    // refusal is not overwritten by the loss that may follow it.
    if (k->toHost && s->localId == 0 && s->refused == NET_REFUSE_NONE) {
        s->refused = NET_REFUSE_LOST;
        PlatTrace("net_refused", s->refused);
    }
    if (k->state == NET_CONN_MEMBER && s->started) {
        // In a game the player stays listed: a lost link is silence, the game decides the drop.
        k->peer = -1;
        return;
    }
    // Reported before the wipe below, which clears the name and id the change needs.
    if (k->state == NET_CONN_MEMBER) ChangeAdd(s, k->name, 1, k->id, k->version);
    memset(k, 0, sizeof *k);
    k->peer = -1;
}

// Works up to POLL_EVENTS events, then pings and flushes. The refusal is tested last, so the
// events that came with it are still handled and outgoing packets still leave before -1 is
// returned.
int NetSessionPoll(NetSession* s, uint32_t waitMs) {
    if (s->endpoint < 0) return -1;
    static uint8_t buffer[PLAT_NET_PACKET];
    for (int i = 0; i < POLL_EVENTS; i++) {
        // With a queue full the rest stays with the platform until the caller has read: a
        // datagram taken now would have to be dropped, and the peers would then differ.
        if (s->queueCount >= NET_SESSION_QUEUE || s->lobbyCount >= NET_SESSION_LOBBY_QUEUE) break;
        PlatNetEvent ev;
        // Only the first receive may wait; the rest take what is already there, so a poll does not
        // wait longer than waitMs.
        int r = PlatNetReceive(s->endpoint, &ev, buffer, PLAT_NET_PACKET, i == 0 ? waitMs : 0);
        if (r < 0) return -1;
        if (r == 0) break;
        if (ev.kind == PLAT_NET_CONNECT) OnConnect(s, ev);
        else if (ev.kind == PLAT_NET_DISCONNECT) OnDisconnect(s, ev);
        else if (ev.kind == PLAT_NET_RECEIVE) {
            int c = ConnByPeer(s, ev.peer);
            if (c < 0) { s->badPackets++; continue; }
            NetSessionApplyPacket(s, c, buffer, ev.length);
        } else if (ev.kind == PLAT_NET_RAW) {
            // Without a list this still answers probes, so a host can be found while it polls.
            NetSessionApplyRaw(s, nullptr, ev.address, ev.port, buffer, ev.length);
        }
    }
    if (s->localId > 0) PingMembers(s);
    PlatNetFlush(s->endpoint);
    if (s->refused != NET_REFUSE_NONE) return -1;
    return 0;
}

// Sends to each member whose link is up, not to this peer itself, and returns 0 even when there is
// none. The counters grow per recipient: 100 bytes to 3 members add 300 bytes and 3 datagrams.
int NetSessionSend(NetSession* s, const uint8_t* data, int32_t length) {
    if (s->endpoint < 0 || !data || length <= 0 || length > NET_SESSION_DATAGRAM) return -1;
    Out o;
    o.n = 0;
    OutU8(&o, MSG_DATA);
    memcpy(o.b + 1, data, size_t(length));
    o.n = length + 1;
    for (int i = 0; i < NET_SESSION_CONNS; i++) {
        if (s->conns[i].state != NET_CONN_MEMBER || s->conns[i].peer < 0) continue;
        SendTo(s, i, &o);
        s->payloadSent += uint64_t(length);
        s->datagramsSent++;
    }
    PlatNetFlush(s->endpoint);
    return 0;
}

// On entry *length is the room in data, on return the bytes delivered, and 0 means nothing waits.
// The result is 0 in every case, so a broken session shows only through NetSessionPoll.
static int QueueTake(NetSession* s, int lobby, int32_t* senderId, uint8_t* data, int32_t* length) {
    int32_t cap = length ? *length : 0;
    if (senderId) *senderId = 0;
    if (length) *length = 0;
    if (s->endpoint < 0 || !data || !length) return 0;
    int32_t* head = lobby ? &s->lobbyHead : &s->queueHead;
    int32_t* count = lobby ? &s->lobbyCount : &s->queueCount;
    int32_t qcap = lobby ? NET_SESSION_LOBBY_QUEUE : NET_SESSION_QUEUE;
    // Polls only when the queue is empty, so a caller reading until *length is 0 first drains what
    // is waiting and then fetches more.
    if (*count == 0) NetSessionPoll(s, 0);
    // A datagram longer than the caller's buffer is never handed up cut.
    while (*count > 0) {
        NetSessionDatagram* d = lobby ? &s->lobbyQueue[*head] : &s->queue[*head];
        *head = (*head + 1) % qcap;
        (*count)--;
        // The oversized datagram is discarded and the next one tried, so it does not block the
        // queue.
        if (d->length > cap) { s->badPackets++; continue; }
        memcpy(data, d->data, size_t(d->length));
        *length = d->length;
        if (senderId) *senderId = d->sender;
        return 0;
    }
    return 0;
}

int NetSessionReceive(NetSession* s, int32_t* senderId, uint8_t* data, int32_t* length) {
    return QueueTake(s, 0, senderId, data, length);
}

int NetSessionLobbyReceive(NetSession* s, int32_t* senderId, uint8_t* data, int32_t* length) {
    return QueueTake(s, 1, senderId, data, length);
}

// An id of 0 addresses all members. An unknown id gives -1, but a member whose link is lost still
// counts as reached: SendTo skips it and only the traffic counters leave it out.
static int SendKind(NetSession* s, int32_t id, uint8_t kind, const uint8_t* data, int32_t length) {
    if (s->endpoint < 0 || !data || length <= 0 || length > NET_SESSION_DATAGRAM) return -1;
    Out o;
    o.b[0] = kind;
    memcpy(o.b + 1, data, size_t(length));
    o.n = length + 1;
    int sent = 0;
    for (int i = 0; i < NET_SESSION_CONNS; i++) {
        if (s->conns[i].state != NET_CONN_MEMBER) continue;
        if (id != 0 && s->conns[i].id != id) continue;
        SendTo(s, i, &o);
        sent++;
        if (s->conns[i].peer >= 0) { s->payloadSent += uint64_t(length); s->datagramsSent++; }
    }
    PlatNetFlush(s->endpoint);
    return id != 0 && sent == 0 ? -1 : 0;
}

int NetSessionSendTo(NetSession* s, int32_t id, const uint8_t* data, int32_t length, int lobby) {
    // Stops 0 here, which SendKind would take as everybody.
    if (id <= 0) return -1;
    return SendKind(s, id, lobby ? MSG_LOBBY : MSG_DATA, data, length);
}

int NetSessionLobbySend(NetSession* s, const uint8_t* data, int32_t length) {
    return SendKind(s, 0, MSG_LOBBY, data, length);
}

int NetSessionLobbyDeliver(NetSession* s, int32_t mode, int32_t id, const uint8_t* data, int32_t length) {
    if (mode == NET_LOBBY_TO_ONE) return NetSessionSendTo(s, id, data, length, 1);
    if (mode != NET_LOBBY_TO_ALL) return -1;
    return NetSessionLobbySend(s, data, length);
}

// Hands the changes over and empties the list, so each is seen once. A null out discards them;
// otherwise out->entries needs room for NET_SESSION_CHANGES.
void NetSessionTakeChanges(NetSession* s, NetChangeList* out) {
    int n = s->changeCount < 0 ? 0 : s->changeCount > NET_SESSION_CHANGES ? NET_SESSION_CHANGES : s->changeCount;
    if (out) {
        out->count = uint32_t(n);
        memcpy(out->entries, s->changes, sizeof(NetSessionChange) * size_t(n));
    }
    s->changeCount = 0;
}

// A null name or map keeps what was published before, while the number of computers is set on each
// call and leaves at least one place for the host.
void NetSessionPublish(NetSession* s, const char* gameName, int32_t computers, const void* mapInfo) {
    if (gameName) snprintf(s->gameName, sizeof s->gameName, "%s", gameName);
    s->computers = uint8_t(computers < 0 ? 0 : computers > NET_SESSION_MEMBERS - 1 ? NET_SESSION_MEMBERS - 1 : computers);
    if (!mapInfo) return;
    memcpy(s->mapInfo, mapInfo, NET_MAP_INFO_SIZE);
    int32_t places;
    memcpy(&places, s->mapInfo + 8, 4);              // the map's player places
    s->maxPlayers = places >= 1 && places <= NET_SESSION_MEMBERS ? places : NET_SESSION_MEMBERS;
}

// The payload counts survive leaving, as only NetSessionCreate clears them; the wire bytes are
// filled in only while the endpoint is open.
void NetSessionCountersGet(const NetSession* s, NetSessionCounters* out) {
    if (!out) return;
    memset(out, 0, sizeof *out);
    out->payloadSent = s->payloadSent;
    out->payloadReceived = s->payloadReceived;
    out->datagramsSent = s->datagramsSent;
    out->datagramsReceived = s->datagramsReceived;
    if (s->endpoint >= 0) PlatNetWireBytes(s->endpoint, &out->wireSent, &out->wireReceived);
}

// Starts with this peer, then adds each member, including those whose link broke during the game;
// these are marked 255 in notCounted and not left out.
void NetSessionPlayers(const NetSession* s, NetPlayerList* out) {
    memset(out, 0, sizeof *out);
    if (s->endpoint < 0 || s->localId <= 0) return;
    NetPlayerEntry e[NET_SESSION_MEMBERS];
    int n = 0;
    e[n].netId = s->localId;
    memcpy(e[n].name, s->localName, 32);
    e[n].version = s->programVersion;
    e[n].notCounted = 0;
    n++;
    for (const NetSessionConn& c : s->conns) {
        if (c.state != NET_CONN_MEMBER || n >= NET_SESSION_MEMBERS) continue;
        e[n].netId = c.id;
        memcpy(e[n].name, c.name, 32);
        e[n].name[31] = 0;
        e[n].version = c.version;
        e[n].notCounted = c.peer < 0 ? 255 : 0;     // its link is gone during the game
        n++;
    }
    // Insertion sort, giving the same order whichever peer builds the list: ids 3, 1, 2 become 1,
    // 3, 2 and then 1, 2, 3.
    for (int i = 1; i < n; i++)                      // by id: the host (1) comes first
        for (int j = i; j > 0 && e[j].netId < e[j - 1].netId; j--) {
            NetPlayerEntry t = e[j]; e[j] = e[j - 1]; e[j - 1] = t;
        }
    out->count = uint32_t(n);
    memcpy(out->entries, e, sizeof(NetPlayerEntry) * size_t(n));
}

// Gives the milliseconds until the shared instant. 0 can mean that the instant has passed or that
// none came within waitMs; -1 means the session is not usable.
int NetSessionSync(NetSession* s, uint32_t waitMs) {
    if (s->endpoint < 0 || s->localId <= 0 || s->refused != NET_REFUSE_NONE) return -1;
    uint32_t now = PlatTicks();
    // An instant already in hand, such as the one from NetSessionLock, is used first, so the
    // decider does not replace it.
    if (s->syncDecider && !s->syncFresh) {
        // This peer fixes the instant and tells the others in their clocks' terms.
        s->syncInstant = now + NET_SYNC_RESUME_MS;
        Out o;
        OutHead(&o, MSG_SYNC);
        OutU32(&o, s->syncInstant);
        for (int i = 0; i < NET_SESSION_CONNS; i++)
            if (s->conns[i].state == NET_CONN_MEMBER) SendTo(s, i, &o);
        PlatNetFlush(s->endpoint);
        s->syncFresh = 1;
    }
    uint32_t start = now;
    while (!s->syncFresh && PlatTicks() - start < waitMs) {
        if (NetSessionPoll(s, 5) < 0) return -1;
    }
    if (!s->syncFresh) return 0;
    // Each instant serves one wait; the next call needs a new one.
    s->syncFresh = 0;
    // The signed difference tells past from future even across a tick wrap: instant 6500 at tick
    // 6200 leaves 300, at tick 6600 it is -100 and becomes 0. The upper limit keeps a wrong offset
    // from causing a very long wait.
    int32_t left = int32_t(s->syncInstant - PlatTicks());
    if (left < 0) left = 0;
    if (left > NET_SYNC_MAX_MS) left = NET_SYNC_MAX_MS;
    return left;
}

// For a joiner local is the latest round trip to the host; the host has no such link and reports
// its largest. Links without a sample are skipped, so both values are 0 until a pong has come.
void NetSessionPings(const NetSession* s, int32_t* local, int32_t* largest) {
    int32_t mine = 0, most = 0;
    for (const NetSessionConn& c : s->conns) {
        if (c.state != NET_CONN_MEMBER || c.peer < 0 || c.lastRtt <= 0) continue;
        if (c.lastRtt > most) most = c.lastRtt;
        if (c.id == NET_SESSION_HOST_ID) mine = c.lastRtt;
    }
    if (s->isHost) mine = most;
    if (local) *local = mine;
    if (largest) *largest = most;
}

void NetSessionKick(NetSession* s, int32_t id) {
    int c = ConnById(s, id);
    if (c < 0) return;
    NetSessionConn* k = &s->conns[c];
    // Noted before ConnDrop wipes the row. Unlike a lost link in a running game, a kicked player
    // also disappears from NetSessionPlayers. Nothing is sent to the other members here.
    ChangeAdd(s, k->name, 1, k->id, k->version);
    ConnDrop(s, c);
}

// ---- Browsing ----

void NetSessionApplyRaw(NetSession* s, NetSessionList* list, uint32_t address, uint16_t port,
                        const uint8_t* data, int32_t length) {
    if (!data || length < 2) { s->badPackets++; return; }
    ByteReader r = RdOpen(data, size_t(length));
    uint8_t kind = RdU8(&r);
    if (RdU8(&r) != NET_SESSION_WIRE) { s->badPackets++; return; }
    if (kind == RAW_PROBE) {
        // Only a host answers; a started game says so in its state byte.
        if (length != PROBE_SIZE || !s->isHost || s->localId != NET_SESSION_HOST_ID) return;
        Out o;
        OutHead(&o, RAW_INFO);
        OutU32(&o, uint32_t(s->sessionId));
        OutName(&o, s->gameName);
        // Computer players count as players here, so the figure can be set against maxPlayers.
        OutU32(&o, uint32_t(NetSessionMembers(s) + s->computers));
        OutU32(&o, uint32_t(s->maxPlayers));
        OutU8(&o, s->started ? 255 : 0);
        OutU8(&o, s->computers);
        for (int i = 0; i < NET_MAP_INFO_SIZE; i++) OutU8(&o, s->mapInfo[i]);
        PlatNetSendRaw(s->endpoint, address, port, o.b, o.n);
        return;
    }
    if (kind == RAW_INFO && !list) return;           // an answer that came after the browse
    if (kind != RAW_INFO || length != INFO_SIZE) { s->badPackets++; return; }
    NetSessionInfo e = {};
    e.sessionId = RdI32(&r);
    bool named = NameRead(&r, e.gameName);
    e.players = RdI32(&r);
    e.maxPlayers = RdI32(&r);
    e.state = RdU8(&r);
    e.computers = RdU8(&r);
    RdBytes(&r, e.mapInfo, NET_MAP_INFO_SIZE);
    // The whole row is checked before the list is touched, so a malformed answer cannot replace an
    // earlier good one.
    if (!RdOk(&r) || !named || e.players < 0 || e.players > NET_SESSION_MEMBERS || e.maxPlayers < 1 ||
        e.maxPlayers > NET_SESSION_MEMBERS || e.computers >= NET_SESSION_MEMBERS) {
        s->badPackets++;
        return;
    }
    e.address = address;
    e.port = port;
    e.seenAt = PlatTicks();
    // The same host answering again replaces its row; a new one is added while room is left.
    for (uint32_t i = 0; i < list->count; i++) {
        NetSessionInfo* x = &list->entries[i];
        if (x->address == address && x->port == port) { *x = e; return; }
    }
    // Once the list is full new hosts are ignored, though those already listed go on being
    // refreshed.
    if (list->count < NET_SESSION_LIST_MAX) list->entries[list->count++] = e;
}

// Collects only what has already arrived, so it is called repeatedly, with probe set when a new
// question should go out. Rows add up over the calls, as the list is not cleared here.
int NetSessionBrowse(NetSession* s, NetSessionList* list, uint32_t address, uint16_t port, int probe) {
    if (s->endpoint < 0 || !list) return -1;
    if (probe) {
        Out o;
        OutHead(&o, RAW_PROBE);
        bool loopback = s->bindAddress == 0x7F000001u;
        // Without a given address the probe goes to the whole local network, or to this machine
        // alone when the session is bound to loopback.
        uint32_t to = address ? address : loopback ? 0x7F000001u : 0xFFFFFFFFu;
        // With port 0 each of the NET_SESSION_PORTS ports from NET_SESSION_PORT upward is tried,
        // as a host may sit on any of them.
        if (port) PlatNetSendRaw(s->endpoint, to, port, o.b, o.n);
        else
            for (int i = 0; i < NET_SESSION_PORTS; i++)
                PlatNetSendRaw(s->endpoint, to, uint16_t(NET_SESSION_PORT + i), o.b, o.n);
    }
    static uint8_t buffer[PLAT_NET_PACKET];
    for (int i = 0; i < POLL_EVENTS; i++) {
        PlatNetEvent ev;
        int r = PlatNetReceive(s->endpoint, &ev, buffer, PLAT_NET_PACKET, 0);
        if (r < 0) return -1;
        if (r == 0) break;
        // The same endpoint delivers session events as well; they are worked here too, since an
        // event taken and not handled would be lost.
        if (ev.kind == PLAT_NET_RAW) NetSessionApplyRaw(s, list, ev.address, ev.port, buffer, ev.length);
        else if (ev.kind == PLAT_NET_CONNECT) OnConnect(s, ev);
        else if (ev.kind == PLAT_NET_DISCONNECT) OnDisconnect(s, ev);
        else if (ev.kind == PLAT_NET_RECEIVE) {
            int c = ConnByPeer(s, ev.peer);
            if (c < 0) { s->badPackets++; continue; }
            NetSessionApplyPacket(s, c, buffer, ev.length);
        }
    }
    return int(list->count);
}

// The start instant is in the host's own clock and each joiner converts it with its offset.
// Setting syncFresh makes the host's next NetSessionSync wait for this same instant.
int NetSessionLock(NetSession* s) {
    if (s->endpoint < 0 || !s->isHost) return -1;
    s->started = 1;
    s->syncInstant = PlatTicks() + NET_SYNC_START_MS;
    s->syncFresh = 1;
    Out o;
    OutHead(&o, MSG_START);
    OutU32(&o, s->syncInstant);
    for (int i = 0; i < NET_SESSION_CONNS; i++)
        if (s->conns[i].state == NET_CONN_MEMBER) SendTo(s, i, &o);
    KeepLinksLong(s);
    // Joins still being checked are turned away now.
    for (int i = 0; i < NET_SESSION_CONNS; i++)
        if (s->conns[i].state == NET_CONN_PENDING && !s->conns[i].outgoing) ConnDrop(s, i);
    PlatNetFlush(s->endpoint);
    return 0;
}

// With a linger time the members' rows are cleared without ending their links, which
// PlatNetLeaveAll then closes together; pending and refused connections are cut at once. A second
// call finds the endpoint at -1 and does nothing.
static void SessionClose(NetSession* s, uint32_t lingerMs) {
    if (s->endpoint < 0) return;
    for (int i = 0; i < NET_SESSION_CONNS; i++) {
        if (s->conns[i].state == NET_CONN_FREE) continue;
        // The members' links end together below, each once its last messages are through.
        if (lingerMs > 0 && s->conns[i].state == NET_CONN_MEMBER) {
            memset(&s->conns[i], 0, sizeof s->conns[i]);
            s->conns[i].peer = -1;
            continue;
        }
        ConnDrop(s, i);
    }
    // Must come before PlatNetDestroy, which ends the endpoint these links still need for their
    // last messages.
    if (lingerMs > 0) PlatNetLeaveAll(s->endpoint, lingerMs);
    PlatNetDestroy(s->endpoint);
    s->endpoint = -1;
    s->localId = 0;
    s->isHost = 0;
    s->started = 0;
    // The heads may stay where they are, as a ring can start at any place. The refusal reason and
    // the untaken changes are kept, so they can still be read after closing.
    s->queueCount = s->lobbyCount = 0;
}

void NetSessionLeave(NetSession* s) { SessionClose(s, 0); }
void NetSessionLeaveGently(NetSession* s, uint32_t maxMs) { SessionClose(s, maxMs); }

// Takes the value left in refused; NET_REFUSE_NONE and unknown values give an empty text, not
// null.
const char* NetSessionRefusalText(int32_t reason) {
    switch (reason) {
    case NET_REFUSE_VERSION: return "The host runs another version of the program.";
    case NET_REFUSE_DATA:    return "Your game data differs from the host's: both need the same files.";
    case NET_REFUSE_FULL:    return "The game is full.";
    case NET_REFUSE_STARTED: return "The game has already started.";
    case NET_REFUSE_LOST:    return "The connection to the host was lost.";
    default:                 return "";
    }
}
