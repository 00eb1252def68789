// The session transport alone: several peers in this process over loopback, joining the host,
// meeting each other, carrying datagrams whole and in order, refusing what must be refused.
#include "net/net.h"
#include "net/net_check.h"
#include "net/net_session.h"
#include "net/net_transport.h"
#include "platform/plat_files.h"
#include "tests/support/test_data_dir.h"
#include "platform/plat_net.h"
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include "platform/plat.h"
#include <gtest/gtest.h>
#include <vector>

namespace {

// Runs real NetSession objects side by side, with no threads of its own: a peer moves on only when
// a test polls it or calls it. The Peers fixture hosts session a on a loopback port, tests join b,
// c and d to it and then pump the group until an expected state shows. The packet tests leave the
// network out and hand byte arrays straight to the apply functions on a zeroed session, using
// badPackets as the verdict. The remaining tests cover typed addresses, the check value over data
// files, and the program's global session behind the NetTransport calls.
constexpr uint32_t kCheck = 0x12345678u;
constexpr int32_t kVersion = 7;

// Each peer polled in turn until done() holds, or a bounded number of rounds.
template <class F>
bool PumpUntil(std::vector<NetSession*> peers, F done, int rounds = 2000) {
    // done() runs between the two polling passes of a round, so it can be called up to rounds + 1
    // times. Several callers pass a predicate that also drains queues, so it must stand being
    // repeated.
    for (int i = 0; i < rounds; i++) {
        for (NetSession* s : peers) NetSessionPoll(s, 0);
        if (done()) return true;
        for (NetSession* s : peers) NetSessionPoll(s, 1);
    }
    // One last look, since the final polling pass may have brought what done() waits for.
    return done();
}

// Session a is the host; b, c and d stay unopened until a test needs them.
struct Peers : ::testing::Test {
    NetSession a, b, c, d;
    // The host's real port, known only after SetUp has bound it; Join connects to it.
    uint16_t port = 0;
    void SetUp() override {
        // This comes before the first ASSERT because TearDown leaves all four sessions, even after
        // a failed SetUp or when a test never created some of them. An endpoint of -1 marks a
        // session that is not open.
        for (NetSession* s : {&a, &b, &c, &d}) s->endpoint = -1;
        // Port 0 lets the system pick a free one, so a port already in use cannot fail the test;
        // the number is read back below.
        ASSERT_EQ(NetSessionCreate(&a, "127.0.0.1", 0, "Ann", kVersion, kCheck), 0);
        ASSERT_EQ(NetSessionHost(&a), 0);
        port = PlatNetBoundPort(a.endpoint);
        ASSERT_NE(port, 0);
    }
    void TearDown() override { for (NetSession* s : {&a, &b, &c, &d}) NetSessionLeave(s); }
    // This only begins a join: membership or a refusal arrives later, while both ends are polled.
    // The defaults match the host, so a test passes a version or check only to be refused.
    void Join(NetSession* s, const char* name, int32_t version = kVersion, uint32_t check = kCheck) {
        ASSERT_EQ(NetSessionCreate(s, "127.0.0.1", 0, name, version, check), 0);
        ASSERT_EQ(NetSessionJoin(s, "127.0.0.1", port), 0);
    }
    // Looks among one peer's connections, not at the peer itself. 0 can mean "not found" because
    // the host has id 1 and joiners count up from 2.
    static int MemberId(const NetSession& s, const char* name) {
        for (const NetSessionConn& k : s.conns)
            if (k.state == NET_CONN_MEMBER && strcmp(k.name, name) == 0) return k.id;
        return 0;
    }
};

TEST_F(Peers, JoinsMeetEveryMemberWithIdsFromTheHost) {
    Join(&b, "Bob");
    // The member count includes the session itself, so 2 on both sides means each has accepted the
    // other. Bob is settled before Cy starts, which makes Cy a true late joiner.
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return NetSessionMembers(&a) == 2 && NetSessionMembers(&b) == 2; }));
    Join(&c, "Cy");
    std::vector<NetSession*> all = {&a, &b, &c};
    ASSERT_TRUE(PumpUntil(all, [&] {
        for (NetSession* s : all) if (NetSessionMembers(s) != 3) return false;
        return true;
    }));
    EXPECT_EQ(a.localId, 1);
    EXPECT_EQ(b.localId, 2);
    EXPECT_EQ(c.localId, 3);
    // Every peer knows every other by the host's id and name, the late joiner too.
    EXPECT_EQ(MemberId(c, "Ann"), 1);
    EXPECT_EQ(MemberId(c, "Bob"), 2);
    EXPECT_EQ(MemberId(b, "Cy"), 3);
    EXPECT_EQ(MemberId(a, "Cy"), 3);
    // The change list holds the joins since the peer's start.
    ASSERT_EQ(b.changeCount, 2);
    // Change kind 2 is a join; kind 1, in the leaving tests, is a departure.
    EXPECT_EQ(b.changes[1].change, 2);
    EXPECT_EQ(b.changes[1].id, 3);
    EXPECT_STREQ(b.changes[1].name, "Cy");

    // Datagrams reach every other member whole, in order per sender, with the sender's id.
    for (int i = 0; i < 40; i++) {
        uint8_t m[NET_SESSION_DATAGRAM];
        // Sizes grow by 7 so that a merged or split message shows: i = 0 gives 1 byte, i = 5 gives
        // 36, i = 38 gives 267, and the last has the largest size allowed. The fill byte i is the
        // message's place in the order.
        int n = i == 39 ? NET_SESSION_DATAGRAM : 1 + i * 7;
        memset(m, i, size_t(n));
        ASSERT_EQ(NetSessionSend(&c, m, n), 0);
    }
    // One byte over the limit is refused by the call itself.
    uint8_t big[NET_SESSION_DATAGRAM + 1] = {};
    EXPECT_EQ(NetSessionSend(&c, big, NET_SESSION_DATAGRAM + 1), -1);
    // All three peers are pumped while Ann's queue is read, so Bob's datagrams can arrive during
    // her turn and have to wait in order on his own queue.
    for (NetSession* s : {&a, &b}) {
        int got = 0;
        PumpUntil(all, [&] {
            for (;;) {
                uint8_t buf[NET_SESSION_DATAGRAM];
                // len goes in as the buffer's room and comes back as the message's size, with 0
                // for an empty queue. It is therefore set again before each call.
                int32_t sender = 0, len = sizeof buf;
                NetSessionReceive(s, &sender, buf, &len);
                if (len == 0) return got == 40;
                EXPECT_EQ(sender, 3);
                // The sender's formula with got in place of i: a lost, doubled or reordered
                // message breaks the length and the fill byte from that point on.
                int want = got == 39 ? NET_SESSION_DATAGRAM : 1 + got * 7;
                EXPECT_EQ(len, want);
                EXPECT_EQ(buf[0], uint8_t(got));
                EXPECT_EQ(buf[len - 1], uint8_t(got));
                got++;
            }
        });
        EXPECT_EQ(got, 40);
    }
    // Ordinary traffic must not be counted as damaged on any peer.
    EXPECT_EQ(a.badPackets + b.badPackets + c.badPackets, 0);
}

TEST_F(Peers, JoinRefusedWithTheReason) {
    // Each row spoils one condition and leaves the others right, so the reason is unambiguous. The
    // locked row comes last because the host stays locked from then on.
    struct Row { int32_t version; uint32_t check; bool lock; int32_t reason; } rows[] = {
        {kVersion + 1, kCheck,     false, NET_REFUSE_VERSION},
        {kVersion,     kCheck ^ 1, false, NET_REFUSE_DATA},
        {kVersion,     kCheck,     true,  NET_REFUSE_STARTED},
    };
    for (const Row& r : rows) {
        if (r.lock) { ASSERT_EQ(NetSessionLock(&a), 0); }
        Join(&b, "Bob", r.version, r.check);
        EXPECT_TRUE(PumpUntil({&a, &b}, [&] { return b.refused != NET_REFUSE_NONE; }));
        EXPECT_EQ(b.refused, r.reason);
        EXPECT_EQ(b.localId, 0);
        // A refused session is finished: it never got an id, and polling it reports an error
        // instead of 0.
        EXPECT_LT(NetSessionPoll(&b, 0), 0);
        EXPECT_NE(NetSessionRefusalText(r.reason)[0], 0);
        // Closes b so that the next row can create it again.
        NetSessionLeave(&b);
        // The predicate is never true, so this is simply 20 rounds for the host to deal with the
        // departure. The count of 1 then shows that a refused joiner holds no place.
        PumpUntil({&a}, [] { return false; }, 20);
        EXPECT_EQ(NetSessionMembers(&a), 1);
    }
    EXPECT_NE(strstr(NetSessionRefusalText(NET_REFUSE_DATA), "data differs"), nullptr);
}

TEST_F(Peers, AMemberSilentInAGameStaysListed) {
    Join(&b, "Bob");
    Join(&c, "Cy");
    std::vector<NetSession*> all = {&a, &b, &c};
    ASSERT_TRUE(PumpUntil(all, [&] {
        for (NetSession* s : all) if (NetSessionMembers(s) != 3) return false;
        return true;
    }));
    ASSERT_EQ(NetSessionLock(&a), 0);
    // Both joiners must have heard of the start before Cy goes, or his leaving could be handled as
    // one from the lobby.
    ASSERT_TRUE(PumpUntil(all, [&] { return b.started && c.started; }));
    NetSessionLeave(&c);
    // The result is deliberately unchecked: this gives the two who remain up to 400 rounds to
    // notice the lost link. The id lookups below are the real test.
    PumpUntil({&a, &b}, [&] { return NetSessionMembers(&a) == 2 && NetSessionMembers(&b) == 2; }, 400);
    // Its link is gone, its place is not: the game decides about the drop.
    EXPECT_EQ(MemberId(a, "Cy"), 3);
    EXPECT_EQ(MemberId(b, "Cy"), 3);
    // Before a game a leave is a change "left".
    Join(&d, "Di");
    // Di brings the right version and check, so the started game is the only ground for refusing
    // her.
    PumpUntil({&a, &b, &d}, [&] { return d.refused != NET_REFUSE_NONE; });
    EXPECT_EQ(d.refused, NET_REFUSE_STARTED);
}

TEST_F(Peers, LeaveBeforeTheGameIsAChange) {
    Join(&b, "Bob");
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return NetSessionMembers(&a) == 2 && NetSessionMembers(&b) == 2; }));
    // Drops the record of Bob's own join, so the one change awaited below can only be his leaving.
    a.changeCount = 0;
    NetSessionLeave(&b);
    // Only the host is polled, so it has to notice the departure without further help from Bob.
    ASSERT_TRUE(PumpUntil({&a}, [&] { return a.changeCount == 1; }));
    EXPECT_EQ(a.changes[0].change, 1);
    EXPECT_EQ(a.changes[0].id, 2);
    // Unlike in a running game, the place is given up at once.
    EXPECT_EQ(MemberId(a, "Bob"), 0);
}

TEST_F(Peers, BrowseAtATypedAddressListsTheHostsDescription) {
    // A blank record in which only the two fields the test reads back are filled.
    uint8_t map[NET_MAP_INFO_SIZE] = {};
    map[8] = 4;                                  // the map record's player places
    // Ten bytes are the nine characters and the terminating zero.
    memcpy(map + 252, "eight.mpm", 10);
    NetSessionPublish(&a, "Evening game", 1, map);
    // Bob opens a session but never joins: browsing needs no membership.
    ASSERT_EQ(NetSessionCreate(&b, "127.0.0.1", 0, "Bob", kVersion, kCheck), 0);
    static NetSessionList list;
    // The list is static and would keep its rows if the test were repeated in one process.
    list.count = 0;
    bool found = false;
    for (int i = 0; i < 400 && !found; i++) {
        NetSessionBrowse(&b, &list, 0x7F000001u, port, i % 50 == 0);
        NetSessionPoll(&a, 1);
        found = list.count == 1;
    }
    ASSERT_TRUE(found);
    const NetSessionInfo& e = list.entries[0];
    EXPECT_STREQ(e.gameName, "Evening game");
    EXPECT_EQ(e.players, 2);                     // the host and its computer place
    EXPECT_EQ(e.maxPlayers, 4);
    EXPECT_EQ(e.computers, 1);
    EXPECT_EQ(e.state, 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(e.mapInfo + 252), "eight.mpm");
    EXPECT_EQ(e.sessionId, a.sessionId);
    EXPECT_EQ(e.port, port);
    // The same host answering again keeps one row; once started it says so.
    ASSERT_EQ(NetSessionLock(&a), 0);
    // Browsing goes on with the old row in place until its state leaves 0. The count must still be
    // 1 afterwards, so a repeated answer updates the row and adds none.
    for (int i = 0; i < 400 && list.entries[0].state == 0; i++) {
        NetSessionBrowse(&b, &list, 0x7F000001u, port, i % 50 == 0);
        NetSessionPoll(&a, 1);
    }
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.entries[0].state, 255);
    EXPECT_EQ(a.badPackets + b.badPackets, 0);
}

TEST_F(Peers, LobbyMessagesGoToTheNamedPlayerOrToAllApartFromDatagrams) {
    Join(&b, "Bob");
    Join(&c, "Cy");
    std::vector<NetSession*> all = {&a, &b, &c};
    ASSERT_TRUE(PumpUntil(all, [&] {
        for (NetSession* s : all) if (NetSessionMembers(s) != 3) return false;
        return true;
    }));
    // The player list: the humans, the host first, the same on every peer.
    NetPlayerList pl;
    // Asked of the last joiner, whose list must hold himself as well as those who came before him.
    NetSessionPlayers(&c, &pl);
    ASSERT_EQ(pl.count, 3u);
    const char* names[] = {"Ann", "Bob", "Cy"};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(pl.entries[i].netId, i + 1);
        EXPECT_STREQ(pl.entries[i].name, names[i]);
        EXPECT_EQ(pl.entries[i].version, kVersion);
    }
    // The first bytes 12, 9 and 2 and the lengths 3, 4 and 2 all differ, so a message on the wrong
    // queue or at the wrong peer can be told apart.
    const uint8_t toHost[] = {12, 1, 2}, toAll[] = {9, 4, 4, 4}, data[] = {2, 0};
    NetSessionCounters before[3];
    // The counters may have moved during the joins, so the checks below compare differences from
    // here.
    for (int i = 0; i < 3; i++) NetSessionCountersGet(all[size_t(i)], &before[i]);
    ASSERT_EQ(NetSessionLobbyDeliver(&b, NET_LOBBY_TO_ONE, 1, toHost, sizeof toHost), 0);
    // The sender gets no copy of its own: Ann's lobby queue is expected to hold Bob's request and
    // nothing else.
    ASSERT_EQ(NetSessionLobbyDeliver(&a, NET_LOBBY_TO_ALL, 1, toAll, sizeof toAll), 0);
    ASSERT_EQ(NetSessionSend(&a, data, sizeof data), 0);
    // These two calls must send nothing either; Bob's payload counter below allows for just the
    // one good message.
    EXPECT_EQ(NetSessionLobbyDeliver(&b, NET_LOBBY_TO_ONE, 9, toHost, sizeof toHost), -1);  // no such player
    EXPECT_EQ(NetSessionLobbyDeliver(&b, 5, 1, toHost, sizeof toHost), -1);                 // no such mode
    struct Got { int32_t sender; std::vector<uint8_t> bytes; };
    // Empties one of the session's two queues, lobby or datagram, keeping each message with its
    // sender.
    auto drain = [](NetSession* s, bool lobby) {
        std::vector<Got> got;
        for (;;) {
            uint8_t buf[NET_SESSION_DATAGRAM];
            int32_t sender = 0, len = sizeof buf;
            if (lobby) NetSessionLobbyReceive(s, &sender, buf, &len);
            else NetSessionReceive(s, &sender, buf, &len);
            if (len == 0) return got;
            got.push_back({sender, std::vector<uint8_t>(buf, buf + len)});
        }
    };
    std::vector<Got> la, lb, lc, dc;
    // The predicate adds to the lists on every round and wants exactly one message in each. Too
    // many keep it false until the 300 rounds are over, and the size checks after it then report
    // which list is wrong.
    PumpUntil(all, [&] {
        for (Got& g : drain(&a, true)) la.push_back(g);
        for (Got& g : drain(&b, true)) lb.push_back(g);
        for (Got& g : drain(&c, true)) lc.push_back(g);
        for (Got& g : drain(&c, false)) dc.push_back(g);
        return la.size() == 1 && lb.size() == 1 && lc.size() == 1 && dc.size() == 1;
    }, 300);
    ASSERT_EQ(la.size(), 1u);
    EXPECT_EQ(la[0].sender, 2);
    EXPECT_EQ(la[0].bytes, std::vector<uint8_t>(toHost, toHost + 3));
    ASSERT_EQ(lb.size(), 1u);
    EXPECT_EQ(lb[0].sender, 1);
    ASSERT_EQ(lc.size(), 1u);                    // the host's table, not Bob's request
    EXPECT_EQ(lc[0].bytes[0], 9);
    ASSERT_EQ(dc.size(), 1u);                    // the datagram came on its own queue
    EXPECT_EQ(dc[0].bytes[0], 2);
    // The counters: payload per copy sent and per message taken, the wire at least as much.
    NetSessionCounters ca, cb, cc;
    NetSessionCountersGet(&a, &ca);
    NetSessionCountersGet(&b, &cb);
    NetSessionCountersGet(&c, &cc);
    // Each copy counts: the 4-byte table to two peers and the 2-byte datagram to two peers make 8
    // + 4 = 12 bytes in 4 sends.
    EXPECT_EQ(ca.payloadSent - before[0].payloadSent, 2 * sizeof toAll + 2 * sizeof data);
    EXPECT_EQ(ca.datagramsSent - before[0].datagramsSent, 4u);
    EXPECT_EQ(ca.payloadReceived - before[0].payloadReceived, sizeof toHost);
    EXPECT_EQ(cb.payloadSent - before[1].payloadSent, sizeof toHost);
    // Cy took one lobby message and one datagram, 4 + 2 = 6 bytes; both queues feed the same
    // counters.
    EXPECT_EQ(cc.payloadReceived - before[2].payloadReceived, sizeof toAll + sizeof data);
    EXPECT_EQ(cc.datagramsReceived - before[2].datagramsReceived, 2u);
    EXPECT_GE(ca.wireSent - before[0].wireSent, ca.payloadSent - before[0].payloadSent);
    EXPECT_GE(cc.wireReceived - before[2].wireReceived, sizeof toAll + sizeof data);
    // The host removes Cy: its link ends and the host's change list says it left.
    a.changeCount = 0;
    // The change is expected straight after the call, with no polling between.
    NetSessionKick(&a, 3);
    ASSERT_EQ(a.changeCount, 1);
    EXPECT_EQ(a.changes[0].change, 1);
    EXPECT_EQ(a.changes[0].id, 3);
    NetSessionPlayers(&a, &pl);
    EXPECT_EQ(pl.count, 2u);
}

TEST_F(Peers, StartAndResumeInstantsAgreeAcrossPeers) {
    Join(&b, "Bob");
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return NetSessionMembers(&a) == 2 && NetSessionMembers(&b) == 2; }));
    // A few pings measure the round trip and the clocks' offset (one clock here: near 0).
    uint32_t t0 = PlatTicks();
    // Both ends are polled for 1.2 seconds, since a round trip needs the other side to answer.
    while (PlatTicks() - t0 < 1200) { NetSessionPoll(&a, 2); NetSessionPoll(&b, 2); }
    // Bob's connection 0 is his link to the host. A value of 0 or more shows that a round trip has
    // been measured.
    ASSERT_GE(b.conns[0].rtt, 0);
    EXPECT_LE(std::abs(b.conns[0].offset), 5);
    ASSERT_EQ(NetSessionLock(&a), 0);
    ASSERT_TRUE(PumpUntil({&a, &b}, [&] { return b.started != 0; }));
    // The result is the milliseconds left until the common instant, and the second argument is how
    // long to wait for one to be known. The two calls stand together so that little time passes
    // between the readings.
    int wa = NetSessionSync(&a, 0), wb = NetSessionSync(&b, 0);
    // The margin of 500 covers the time spent pumping since the lock.
    EXPECT_GT(wa, NET_SYNC_START_MS - 500);
    EXPECT_LE(wa, NET_SYNC_START_MS);
    EXPECT_LE(std::abs(wa - wb), 20);            // one instant, seen from both clocks
    // Resume: the decider fixes it now; the other waits for it to come.
    a.syncDecider = 1;
    // The decider sees the full delay because the instant is counted from this very call.
    wa = NetSessionSync(&a, 0);
    // Neither peer is polled in between, so Ann's call has to send the instant and Bob's has to
    // take it in while waiting. Up to 300 ms may be lost on the way.
    wb = NetSessionSync(&b, 2000);
    EXPECT_EQ(wa, NET_SYNC_RESUME_MS);
    EXPECT_GT(wb, NET_SYNC_RESUME_MS - 300);
    EXPECT_LE(wb, NET_SYNC_RESUME_MS);
    // Nobody decides: no instant comes and the wait is 0; a closed session is broken.
    a.syncDecider = 0;
    // 0 means no instant came within the 50 ms, which callers can tell from the negative result of
    // a closed session.
    EXPECT_EQ(NetSessionSync(&b, 50), 0);
    NetSessionLeave(&b);
    EXPECT_LT(NetSessionSync(&b, 0), 0);
}

// Discovery answers come from anyone on the LAN: each damaged one is refused and counted.
TEST(SessionPackets, DamagedSessionDescriptionsAreRefused) {
    // Builds a whole description: kind, wire version, four bytes of program version, a 32-byte
    // name, two 4-byte numbers, two single bytes and the map record. Without terminated, the name
    // is 32 letters with no zero to end it.
    auto info = [](int players, int maxPlayers, int computers, bool terminated) {
        std::vector<uint8_t> v = {'I', 1, 7, 0, 0, 0};
        for (int i = 0; i < 32; i++) v.push_back(terminated && i >= 4 ? 0 : 'g');
        // Low byte first: 9 players become 9, 0, 0, 0.
        for (int x : {players, maxPlayers}) for (int i = 0; i < 4; i++) v.push_back(uint8_t(x >> (8 * i)));
        v.push_back(0);
        v.push_back(uint8_t(computers));
        v.insert(v.end(), NET_MAP_INFO_SIZE, 0);
        return v;
    };
    std::vector<uint8_t> good = info(2, 4, 1, true);
    std::vector<uint8_t> longer = good, shorter = good, wire = good;
    longer.push_back(0);
    shorter.pop_back();
    wire[1] = 2;
    // Most rows are the good description with one thing wrong, so each check has to work by
    // itself. listed is the expected row count, and 1 - listed the expected count of bad packets.
    struct Row { const char* what; std::vector<uint8_t> bytes; int listed; } rows[] = {
        {"good",               good,                   1},
        {"one byte longer",    longer,                 0},
        {"one byte short",     shorter,                0},
        {"another wire",       wire,                   0},
        {"name unended",       info(2, 4, 1, false),   0},
        {"players past eight", info(9, 4, 1, true),    0},
        {"no places",          info(1, 0, 0, true),    0},
        {"computers past 7",   info(2, 8, 8, true),    0},
        {"unknown kind",       {'Z', 1},               0},
        {"a lone byte",        {'I'},                  0},
    };
    for (const Row& r : rows) {
        static NetSession s;
        static NetSessionList list;
        memset(&s, 0, sizeof s);
        // Zeroing would leave 0 here, which is not the value for a closed endpoint.
        s.endpoint = -1;
        list.count = 0;
        NetSessionApplyRaw(&s, &list, 0x0A000001u, 29150, r.bytes.data(), int32_t(r.bytes.size()));
        EXPECT_EQ(int(list.count), r.listed) << r.what;
        EXPECT_EQ(s.badPackets, 1 - r.listed) << r.what;
    }
}

// The session's own messages are checked whole: each damaged one changes nothing and is counted.
TEST(SessionPackets, DamagedMessagesAreRefused) {
    // Writes the listed bytes, then pad copies of fill, which stands in for long fields such as
    // the name.
    auto make = [](std::initializer_list<int> bytes, int pad = 0, int fill = 0) {
        std::vector<uint8_t> v;
        for (int b : bytes) v.push_back(uint8_t(b));
        v.insert(v.end(), size_t(pad), uint8_t(fill));
        return v;
    };
    // A proper join is 10 bytes of header and a 32-byte name, 42 in all, with the check low byte
    // first. The rows cut it to 16, stretch it to 43, or fill the name with letters and no ending
    // zero. Other rows are well formed but come from the wrong sender or reach the wrong receiver,
    // such as a join sent to a peer that is not the host.
    struct Row { const char* what; bool host; int connState; std::vector<uint8_t> bytes; } rows[] = {
        {"empty data",            true,  NET_CONN_MEMBER,  make({'D'})},
        {"data too long",         true,  NET_CONN_MEMBER,  make({'D'}, NET_SESSION_DATAGRAM + 1)},
        {"data from a join",      true,  NET_CONN_PENDING, make({'D', 1, 2})},
        {"join cut short",        true,  NET_CONN_PENDING, make({'J', 1, 7, 0, 0, 0}, 10)},
        {"join name unended",     true,  NET_CONN_PENDING, make({'J', 1, 7, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}, 32, 'x')},
        {"join one byte long",    true,  NET_CONN_PENDING, make({'J', 1, 7, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}, 33)},
        {"join to a joiner",      false, NET_CONN_PENDING, make({'J', 1, 7, 0, 0, 0, 0x78, 0x56, 0x34, 0x12}, 32)},
        {"unknown kind",          true,  NET_CONN_MEMBER,  make({'Z', 1})},
        {"another wire version",  true,  NET_CONN_MEMBER,  make({'S', 9})},
        {"start from a member",   false, NET_CONN_MEMBER,  make({'S', 1})},
        {"peer from a member",    false, NET_CONN_MEMBER,  make({'P', 1, 5, 0, 0, 0, 7, 0, 0, 0}, 32)},
        {"welcome from a member", false, NET_CONN_MEMBER,  make({'W', 1, 5, 0, 0, 0, 1}, 46)},
        {"hello with no id",      false, NET_CONN_PENDING, make({'H', 1, 0, 0, 0, 0, 7, 0, 0, 0, 0x78, 0x56, 0x34, 0x12})},
    };
    for (const Row& r : rows) {
        static NetSession s;
        memset(&s, 0, sizeof s);
        s.endpoint = -1;
        s.isHost = r.host;
        s.localId = r.host ? 1 : 4;
        s.nextId = 5;
        s.programVersion = kVersion;
        s.dataCheck = kCheck;
        for (NetSessionConn& k : s.conns) k.peer = -1;
        s.conns[0].state = r.connState;
        // Id 2 makes the sender an ordinary member, not the host with id 1. That is what spoils
        // the start, peer and welcome rows.
        s.conns[0].id = r.connState == NET_CONN_MEMBER ? 2 : 0;
        NetSessionApplyPacket(&s, 0, r.bytes.data(), int32_t(r.bytes.size()));
        // Counted exactly once, and everything a message could have altered still holds the value
        // set above: queue, start, connection state, changes and next id.
        EXPECT_EQ(s.badPackets, 1) << r.what;
        EXPECT_EQ(s.queueCount, 0) << r.what;
        EXPECT_EQ(s.started, 0) << r.what;
        EXPECT_EQ(s.conns[0].state, r.connState) << r.what;
        EXPECT_EQ(s.changeCount, 0) << r.what;
        EXPECT_EQ(s.nextId, 5) << r.what;
    }
}

}  // namespace

namespace {

TEST(SessionAddress, TypedAddresses) {
    // Without a port the default 29150 applies; a written one must lie in 1 to 65535 and be digits
    // only. Text made of numbers and dots has to be a full address, so 1.2.3 is not taken for a
    // host name. In rows with -1 the last two columns are unused.
    struct Row { const char* text; int result; const char* host; uint16_t port; } rows[] = {
        {"127.0.0.1",        0,  "127.0.0.1", 29150},
        {"10.0.0.7:4000",    0,  "10.0.0.7",  4000},
        {"10.0.0.7:65535",   0,  "10.0.0.7",  65535},
        {"10.0.0.7:0",       -1, "", 0},
        {"10.0.0.7:65536",   -1, "", 0},
        {"10.0.0.7:",        -1, "", 0},
        {"10.0.0.7:12a",     -1, "", 0},
        {"10.0.0.256",       -1, "", 0},
        {"1.2.3",            -1, "", 0},
        {"",                 -1, "", 0},
        {":4000",            -1, "", 0},
        {"1.2.3.4.5.6.7.8.9", -1, "", 0},
        {"localhost:4000",   0,  "localhost", 4000},
        {"game-pc",          0,  "game-pc",   29150},
        {"my host",          -1, "", 0},
        {"a;b:4000",         -1, "", 0},
        {"-x",               -1, "", 0},
    };
    for (const Row& r : rows) {
        char host[64] = "";
        uint16_t port = 0;
        EXPECT_EQ(NetParseAddress(r.text, host, sizeof host, &port), r.result) << r.text;
        if (r.result == 0) {
            EXPECT_STREQ(host, r.host) << r.text;
            EXPECT_EQ(port, r.port) << r.text;
        }
    }
}

TEST(SessionDataCheck, AnyDifferenceInTheFilesChangesTheValue) {
    TestDataDirMake("net_check");
    // One differing bit in the last byte must be enough to change the value.
    const uint8_t one[] = {1, 2, 3, 4}, other[] = {1, 2, 3, 5};
    ASSERT_EQ(PlatWriteFileAtomic("chk_a.bin", one, sizeof one), 0);
    ASSERT_EQ(PlatWriteFileAtomic("chk_b.bin", one, sizeof one), 0);
    const char* const both[] = {"chk_a.bin", "chk_b.bin"};
    uint32_t v = NetDataCheckFiles(both, 2);
    EXPECT_EQ(NetDataCheckFiles(both, 2), v);
    ASSERT_EQ(PlatWriteFileAtomic("chk_b.bin", other, sizeof other), 0);
    EXPECT_NE(NetDataCheckFiles(both, 2), v);
    // A length of 0 leaves an existing but empty file. Removing it next must give yet another
    // value, so a missing file does not pass for an empty one.
    ASSERT_EQ(PlatWriteFileAtomic("chk_b.bin", one, 0), 0);
    uint32_t empty = NetDataCheckFiles(both, 2);
    ASSERT_EQ(PlatRemoveFile("chk_b.bin"), 0);
    EXPECT_NE(NetDataCheckFiles(both, 2), empty);
    // The demo data's banks give a value, the same each time.
    EXPECT_EQ(NetDataCheckValue(), NetDataCheckValue());
}

}  // namespace

namespace {

// The game's own session through the transport's calls: hosted with the map record, which a
// browse row then shows with the game's name, the map's places and the computer places.
TEST(GameSession, HostedWithItsMapRecordABrowseRowShowsIt) {
    uint8_t map[NET_MAP_INFO_SIZE] = {};
    map[8] = 6;                                  // the map's player places
    memcpy(map + 252, "Wide256.mpm", 12);
    NetTransportSetName("Ann");
    NetTransportSetGameName("Night game");
    ASSERT_EQ(NetTransportHost(map), 0);
    // These calls work on global state, so the flag and the local id are checked here and again
    // after the shutdown.
    EXPECT_EQ(gNetHostFlag, 1);
    EXPECT_EQ(NetTransportLocalId(), NET_SESSION_HOST_ID);
    // The null keeps the record given when hosting, as the comparison of the whole record below
    // confirms.
    NetTransportPublish(2, nullptr);             // two computer places, the same map
    uint16_t port = PlatNetBoundPort(gNetSession.endpoint);
    NetSession b;
    b.endpoint = -1;
    ASSERT_EQ(NetSessionCreate(&b, "127.0.0.1", 0, "Bob", kVersion, kCheck), 0);
    static NetSessionList list;
    list.count = 0;
    for (int i = 0; i < 400 && list.count == 0; i++) {
        NetSessionBrowse(&b, &list, 0x7F000001u, port, i % 50 == 0);
        NetTransportPoll();
        // NetTransportPoll takes no waiting time, so the sleep spreads the 400 rounds over enough
        // time for the answer to arrive.
        PlatSleep(1);
    }
    ASSERT_EQ(list.count, 1u);
    const NetSessionInfo& e = list.entries[0];
    EXPECT_STREQ(e.gameName, "Night game");
    EXPECT_EQ(e.maxPlayers, 6);
    EXPECT_EQ(e.computers, 2);
    // The host and its two computer places.
    EXPECT_EQ(e.players, 3);
    EXPECT_EQ(memcmp(e.mapInfo, map, sizeof map), 0);
    NetSessionLeave(&b);
    // The session is global and has no fixture to close it, so the test must do so itself before
    // another one uses it.
    NetTransportShutdown();
    EXPECT_EQ(gNetHostFlag, 0);
    EXPECT_EQ(NetTransportLocalId(), 0);
}

}  // namespace
