// The real program, two instances headless, each with its own data folder and bound to
// loopback, reaching each other only through a relay that delays, jitters and loses what it
// carries: they start one network game, give orders in lockstep and find their full state
// digests equal at every consistency check.
#include "tests/support/prog_run.h"
#include "tests/support/udp_relay.h"
#include <algorithm>
#include <chrono>
#include <cstring>
#include <csignal>
#include <fstream>
#include <thread>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(NetE2e, TwoInstancesThroughALossyRelayAgreeAtEveryCheck) {
    uint16_t pa, pb;
    ASSERT_TRUE(UdpFreePortPair(&pa, &pb));
    UdpRelay relay;
    ASSERT_TRUE(relay.Start({pa, pb}));
    relay.Set(30, 20, 0.03);
    ProgRun a("net_e2e_a"), b("net_e2e_b");
    a.WriteData("velmora.cfg", LoopbackNetCfg(pa));
    b.WriteData("velmora.cfg", LoopbackNetCfg(pb));
    // B leaves after its six checks and A, left alone, ends its game. A peer runs at most two
    // order delays (two checks) from another, so A has made the four compared by then and
    // cannot have reached its ninth: it learns of B's leave, however the load falls.
    const char* common = "seed 7\nspeed 8\nmoves 3\n";
    WriteRunFile(a.Dir() + "/netgame.txt", std::string("host 2\nname Ann\nchecks 9\n") + common);
    WriteRunFile(b.Dir() + "/netgame.txt",
              "join 127.0.0.1:" + std::to_string(relay.Front(0)) + "\nplayers 2\nname Bob\nchecks 6\n" + common);
    a.Env("VELMORA_NETGAME", a.Dir() + "/netgame.txt");
    b.Env("VELMORA_NETGAME", b.Dir() + "/netgame.txt");
    // The game runs on the wall clock: frames paced to the display's rate only spare the processor.
    a.Env("VELMORA_FRAME_LIMIT", "1");
    b.Env("VELMORA_FRAME_LIMIT", "1");
    a.TimeoutMs(60000);
    b.TimeoutMs(60000);
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    ProgResult ra = a.Wait(), rb = b.Wait();
    relay.Stop();
    EXPECT_EQ(ra.exitCode, 0) << ra.stderrText;
    EXPECT_EQ(rb.exitCode, 0) << rb.stderrText;
    // Each its own side, and the same digest at each of the four checks.
    EXPECT_TRUE(ra.Has("netgame_start", 0));
    EXPECT_TRUE(rb.Has("netgame_start", 1));
    // The transport's counts as the session closed: what one sent the other took, the wire
    // carrying more than the payload (the session's own messages, acknowledgements, resends).
    for (const ProgResult* r : {&ra, &rb}) {
        std::vector<long> payload = r->Values("net_payload_sent"), wire = r->Values("net_wire_sent");
        ASSERT_EQ(payload.size(), 1u);
        ASSERT_EQ(wire.size(), 1u);
        EXPECT_GT(wire[0], payload[0]);
        EXPECT_GT(payload[0], 0);
        ASSERT_EQ(r->Values("net_datagrams_received").size(), 1u);
        EXPECT_GT(r->Values("net_datagrams_received")[0], 0);
    }
    std::vector<long> la = ra.Values("netcheck_lo"), lb = rb.Values("netcheck_lo");
    std::vector<long> ha = ra.Values("netcheck_hi"), hb = rb.Values("netcheck_hi");
    ASSERT_GE(la.size(), 4u);
    ASSERT_GE(lb.size(), 4u);
    for (size_t i = 0; i < 4; i++) {
        EXPECT_EQ(la[i], lb[i]) << "check " << i + 1;
        EXPECT_EQ(ha[i], hb[i]) << "check " << i + 1;
    }
    EXPECT_NE(la[0], la[3]);                       // the game moved on between the checks
    EXPECT_FALSE(ra.HasKey("netmismatch"));
    EXPECT_FALSE(rb.HasKey("netmismatch"));
    EXPECT_TRUE(ra.Has("netgame_mismatches", 0));
    EXPECT_TRUE(rb.Has("netgame_mismatches", 0));
    // Both gave orders: equal digests mean each applied the other's at the same steps.
    for (const ProgResult* r : {&ra, &rb}) {
        std::vector<long> moves = r->Values("netgame_moves");
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_GE(moves[0], 5);
    }
    // B's leave reached A over the lossy link (text 165): A did not have to wait out its
    // countdown and drop B (text 166).
    EXPECT_TRUE(rb.Has("netgame_end", 6));
    EXPECT_TRUE(ra.HasKey("netgame_closed"));
    EXPECT_TRUE(ra.Has("netnotice", 165));
    EXPECT_FALSE(ra.Has("netnotice", 166));
    EXPECT_GT(relay.Carried(), 0u);
    EXPECT_GT(relay.Lost(), 0u);
}

// The paint of the trace's last line (every presented frame writes one).
long LastPaint(const ProgResult& r) { return r.trace.empty() ? -1 : long(r.trace.back().paint); }

// Waits until the run is well into a wait on its peers: `paints` of its own paints, all at paint
// `from` or later, or three seconds of its countdown gone. Not much longer: at the end of
// the countdown it would start a vote of its own. The bound only ends a broken run; no timing
// rides on it.
bool WaitsSince(ProgRun& run, long from, long paints) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (std::chrono::steady_clock::now() < until) {
        ProgResult t = run.TraceNow();
        std::vector<const ProgTraceLine*> w = t.Lines("net_wait");
        if (!w.empty() && w.back()->value > 0) {
            long began = long(w.back()->paint);
            if (LastPaint(t) >= std::max(from, began) + paints) return true;
            for (const ProgTraceLine* l : t.Lines("net_countdown_s"))
                if (long(l->paint) >= began && long(l->paint) > from && l->value <= 57) return true;
        }
        if (t.HasKey("end")) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Four instances; C stops (SIGSTOP) once the relay loses nothing more. A, B and D wait, the
// countdown runs out, A (the leader) starts the vote, B and D agree and C is dropped with the
// notice on each of them; they go on with equal digests. C, let run again, learns that it was
// dropped and leaves. Every instance closes with exit code 0.
void RunFour(std::vector<ProgResult>* res, bool* dropped) {
    std::vector<uint16_t> ports;
    while (ports.size() < 4) {
        uint16_t p = UdpFreePort();
        bool dup = p == 0;
        for (uint16_t q : ports) dup |= q == p;
        if (!dup) ports.push_back(p);
    }
    UdpRelay relay;
    ASSERT_TRUE(relay.Start(ports));
    relay.Set(30, 20, 0.0);                  // the loss starts with the game
    const char* names[4] = {"Ann", "Bob", "Cy", "Di"};
    std::vector<std::unique_ptr<ProgRun>> runs;
    for (int i = 0; i < 4; i++) {
        runs.emplace_back(new ProgRun((std::string("net_e2e4_") + char('a' + i)).c_str()));
        ProgRun& r = *runs.back();
        r.WriteData("velmora.cfg", LoopbackNetCfg(ports[size_t(i)]));
        std::string text = i == 0 ? "host 4\n"
                                  : "join 127.0.0.1:" + std::to_string(relay.Front(0)) + "\nplayers 4\n";
        // The one stopped could otherwise play its checks out alone before it reads its drop.
        // The others ask two checks more than are compared: a peer runs at most two order
        // delays behind another, so each makes six before the last but one leaves it alone.
        text += std::string("name ") + names[i] + "\nseed 11\nspeed 8\nmoves 4\nchecks " + (i == 2 ? "60" : "8") + "\n";
        WriteRunFile(r.Dir() + "/netgame.txt", text);
        r.Env("VELMORA_NETGAME", r.Dir() + "/netgame.txt");
        r.Env("VELMORA_FRAME_LIMIT", "1");
        // The stopped one's limit counts the time it stands stopped through the vote.
        r.TimeoutMs(i == 2 ? 240000 : 110000);
        ASSERT_TRUE(r.Start());
    }
    for (auto& r : runs) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        while (!r->TraceNow().HasKey("netgame_start") && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        ASSERT_TRUE(r->TraceNow().HasKey("netgame_start"));
    }
    relay.Set(30, 20, 0.03);
    ProgRun& c = *runs[2];
    ASSERT_TRUE(c.WaitTrace("netcheck", 2, 120000));
    // No loss from here. A datagram lost just before holds back what follows it on that link
    // until its resend, so a whole check goes by first: by then every link is level.
    relay.Set(30, 20, 0.0);
    ASSERT_TRUE(c.WaitTrace("netcheck", 3, 120000));
    // Nothing reaches C: it runs out of time and waits. Once it has waited a good many of its
    // own frames since the hold, its last announcement went out whole to everyone, so all see
    // the same last time when it stops.
    relay.Hold(2, true);
    ASSERT_TRUE(WaitsSince(c, LastPaint(c.TraceNow()), 10));
    c.Signal(SIGSTOP);
    relay.Hold(2, false);
    *dropped = runs[0]->WaitTrace("netnotice", 166, 120000);
    c.Signal(SIGCONT);
    for (auto& r : runs) res->push_back(r->Wait());
    relay.Stop();
}

// The waiting banner in a frame: the plate's left rim, one light grey column of its height.
bool BannerIn(const ProgImage& img) {
    int x0 = img.width / 2 - 150, y0 = img.height - 96;
    if (x0 < 0 || y0 < 0) return false;
    const uint8_t* top = &img.rgb[(size_t(y0) * img.width + x0) * 3];
    if (top[0] < 200 || top[0] != top[1] || top[1] != top[2]) return false;
    for (int y = y0; y < y0 + 40; y++)
        if (memcmp(&img.rgb[(size_t(y) * img.width + x0) * 3], top, 3) != 0) return false;
    return true;
}

// The name on the banner: pixels of the light text colour in the plate's middle, away from
// the beads at its left end.
int BannerNamePixels(const ProgImage& img) {
    int n = 0;
    for (int y = std::max(img.height - 90, 0); y < img.height - 56; y++)
        for (int x = std::max(img.width / 2 - 50, 0); x < img.width / 2 + 50 && x < img.width; x++) {
            const uint8_t* p = &img.rgb[(size_t(y) * img.width + x) * 3];
            n += p[0] > 200 && p[1] > 200 && p[2] < 150;
        }
    return n;
}

// The console's resync typed on the leader: both instances enter the synchronised pause under
// the waiting banner, the leader resumes them after its two seconds and they go on with equal
// digests.
TEST(NetE2e, TheLeadersResyncPausesBothAndTheyGoOnTogether) {
    uint16_t pa, pb;
    ASSERT_TRUE(UdpFreePortPair(&pa, &pb));
    ProgRun a("net_e2e_sync_a"), b("net_e2e_sync_b");
    a.WriteData("velmora.cfg", LoopbackNetCfg(pa));
    b.WriteData("velmora.cfg", LoopbackNetCfg(pb));
    // A ends after six checks and B, left alone, then ends too: both have made the four
    // compared (a peer runs at most two checks from another), and B cannot reach its ninth.
    const char* common = "seed 3\nspeed 8\nmoves 3\n";
    WriteRunFile(a.Dir() + "/netgame.txt", std::string("host 2\nname Ann\nchecks 6\n") + common);
    WriteRunFile(b.Dir() + "/netgame.txt",
              "join 127.0.0.1:" + std::to_string(pa) + "\nplayers 2\nname Bob\nchecks 9\n" + common);
    for (ProgRun* r : {&a, &b}) {
        r->Env("VELMORA_NETGAME", r->Dir() + "/netgame.txt");
        r->Env("VELMORA_FRAME_LIMIT", "1");
        r->TimeoutMs(60000);
    }
    a.Script("@state=2+1 shot game.ppm");
    a.Script("@netcheck=1+5 keydown 225");      // Shift+Enter: the console line
    a.Script("@netcheck=1+6 key Return");
    a.Script("@netcheck=1+7 keyup 225");
    const char* word = "NETSYNC";
    for (int i = 0; word[i]; i++) a.Script("@chat_mode=3+" + std::to_string(2 + 2 * i) + " key " + word[i]);
    a.Script("@chat_mode=3+20 key Return");
    // Script lines run in order: the shots come after the keys that start the pause.
    for (ProgRun* r : {&a, &b}) r->Script("@state=8+3 shot pause.ppm");
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(b.Start());
    ProgResult ra = a.Wait(), rb = b.Wait();
    ASSERT_EQ(ra.exitCode, 0) << ra.stderrText;
    ASSERT_EQ(rb.exitCode, 0) << rb.stderrText;
    for (const ProgResult* r : {&ra, &rb}) {
        long paused = r->FirstPaint("state", 8);
        ASSERT_GE(paused, 0) << "no pause";
        long back = -1;
        for (const ProgTraceLine* l : r->Lines("state"))
            if (back < 0 && l->value == 2 && long(l->paint) > paused) back = long(l->paint);
        EXPECT_GT(back, paused);
        // About two seconds of pause: its frames are paced, not a spin of many thousands.
        EXPECT_LT(back - paused, 3000);
        EXPECT_TRUE(r == &ra ? r->Has("netgame_end", 6) : r->HasKey("netgame_closed") && r->Has("netnotice", 165));
        EXPECT_FALSE(r->HasKey("netmismatch"));
        // The pause's frames show the still game under the banner.
        long banner = r->FirstPaint("net_pause_banner", 1);
        EXPECT_GE(banner, paused);
        EXPECT_LT(banner, back);
    }
    for (ProgRun* r : {&a, &b}) {
        ProgImage img;
        ASSERT_TRUE(ProgReadPpm(r->Dir() + "/frames/pause.ppm", &img));
        EXPECT_TRUE(BannerIn(img)) << r->Dir();
        EXPECT_GT(BannerNamePixels(img), 20) << r->Dir();      // the local player's name
    }
    ProgImage game;
    ASSERT_TRUE(ProgReadPpm(a.Dir() + "/frames/game.ppm", &game));
    EXPECT_FALSE(BannerIn(game));
    std::vector<long> la = ra.Values("netcheck_lo"), lb = rb.Values("netcheck_lo");
    ASSERT_GE(la.size(), 4u);
    ASSERT_GE(lb.size(), 4u);
    for (size_t k = 0; k < 4; k++) EXPECT_EQ(la[k], lb[k]) << "check " << k + 1;
}

// Each of the three that play on ends its run at its eighth check, or, left alone once the
// others left (their leaves reached it), closes its game.
bool EndedOrLeftAlone(const ProgResult& r) {
    return r.Has("netgame_end", 8) || (r.HasKey("netgame_closed") && r.Has("netnotice", 165));
}

TEST(NetE2e, FourInstancesDropTheOneStoppedByVote) {
    const char* names[4] = {"Ann", "Bob", "Cy", "Di"};
    std::vector<ProgResult> res;
    bool dropped = false;
    RunFour(&res, &dropped);
    if (::testing::Test::HasFatalFailure()) return;
    for (int i = 0; i < 4; i++) {
        const ProgResult& r = res[size_t(i)];
        fprintf(stderr, "%s: exit %d, end %d, closed %d, drop notice %d, leave notice %d, checks %zu\n", names[i],
                r.exitCode, int(r.HasKey("netgame_end")), int(r.HasKey("netgame_closed")), int(r.Has("netnotice", 166)),
                int(r.Has("netnotice", 165)), r.Values("netcheck").size());
    }
    EXPECT_TRUE(dropped);
    for (int i = 0; i < 4; i++) EXPECT_EQ(res[size_t(i)].exitCode, 0) << names[i] << res[size_t(i)].stderrText;
    for (int i : {0, 1, 3}) {
        // The program's own waiting dialogs ran the game under them: the banner, then the
        // countdown with the leader's buttons on A alone, and back to the game after the drop.
        const ProgResult& r = res[size_t(i)];
        // Whether the others reach their countdown before the vote ends is a matter of timing:
        // the leader's is checked, theirs need only the banner.
        EXPECT_TRUE(r.HasKey("net_wait_banner")) << names[i];
        if (i == 0) EXPECT_TRUE(r.Has("net_countdown", 1)) << names[i];
        EXPECT_FALSE(r.Has("net_countdown", i == 0 ? 0 : 1)) << names[i];
        long waited = r.FirstPaint("state", 3);
        if (i != 0) {
            std::vector<const ProgTraceLine*> banner = r.Lines("net_wait_banner");
            if (!banner.empty()) waited = long(banner.front()->paint);
        }
        long dropAt = r.FirstPaint("netnotice", 166);
        EXPECT_GE(waited, 0) << names[i];
        EXPECT_GT(dropAt, waited) << names[i];
        bool back = false;
        for (const ProgTraceLine* l : r.Lines("state")) back |= l->value == 2 && long(l->paint) >= dropAt;
        EXPECT_TRUE(back) << names[i];
        EXPECT_TRUE(res[size_t(i)].Has("netnotice", 166)) << names[i];
        EXPECT_TRUE(EndedOrLeftAlone(res[size_t(i)])) << names[i];
        // No peer waited out one that had left and dropped it after the leave notices.
        std::vector<long> notices = res[size_t(i)].Values("netnotice");
        EXPECT_EQ(std::count(notices.begin(), notices.end(), 166L), 1) << names[i];
        EXPECT_FALSE(res[size_t(i)].HasKey("netmismatch")) << names[i];
    }
    std::vector<long> lo = res[0].Values("netcheck_lo"), hi = res[0].Values("netcheck_hi");
    ASSERT_GE(lo.size(), 6u);
    for (int i : {1, 3}) {
        std::vector<long> l = res[size_t(i)].Values("netcheck_lo"), h = res[size_t(i)].Values("netcheck_hi");
        ASSERT_GE(l.size(), 6u) << names[i];
        for (size_t k = 0; k < 6; k++) {
            EXPECT_EQ(l[k], lo[k]) << names[i] << " check " << k + 1;
            EXPECT_EQ(h[k], hi[k]) << names[i] << " check " << k + 1;
        }
    }
    // C agreed with the others up to its stop, then was told and left.
    std::vector<long> lc = res[2].Values("netcheck_lo");
    ASSERT_GE(lc.size(), 3u);
    for (size_t k = 0; k < 3; k++) EXPECT_EQ(lc[k], lo[k]) << "check " << k + 1;
    EXPECT_TRUE(res[2].HasKey("netgame_closed"));
    EXPECT_FALSE(res[2].HasKey("netgame_end"));
}

// A run stopped (SIGSTOP) past its time limit still closes cleanly once it runs again: the close
// the limit asks for has its own few seconds from then, not from the start. The stopped peer
// of the drop run stands still that long under load.
TEST(NetE2e, ARunStoppedPastItsLimitStillClosesCleanly) {
    ProgRun a("net_e2e_stopped");
    a.TimeoutMs(2000);
    ASSERT_TRUE(a.Start());
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!a.TraceNow().HasKey("start") && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    a.Signal(SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(8000));
    a.Signal(SIGCONT);
    ProgResult r = a.Wait();
    EXPECT_EQ(r.exitCode, 0) << r.stderrText;
    EXPECT_TRUE(r.HasKey("timeout"));
    EXPECT_TRUE(r.HasKey("end"));
}

}  // namespace
