// The real program, two instances headless, each with its own data folder and bound to
// loopback, reaching each other only through a relay that delays, jitters and loses what it
// carries: they start one network game, give orders in lockstep and find their full state
// digests equal at every consistency check.
#include "tests/support/prog_run.h"
#include "tests/support/udp_relay.h"
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace {

std::string Cfg(uint16_t port) {
    return "SrcPath=.\nLang=EN\nNetBind=127.0.0.1\nNetPort=" + std::to_string(port) + "\n";
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

TEST(NetE2e, TwoInstancesThroughALossyRelayAgreeAtEveryCheck) {
    uint16_t pa = UdpFreePort(), pb = UdpFreePort();
    ASSERT_NE(pa, 0);
    ASSERT_NE(pb, 0);
    ASSERT_NE(pa, pb);
    UdpRelay relay;
    ASSERT_TRUE(relay.Start({pa, pb}));
    relay.Set(30, 20, 0.03);
    ProgRun a("net_e2e_a"), b("net_e2e_b");
    a.WriteData("velmora.cfg", Cfg(pa));
    b.WriteData("velmora.cfg", Cfg(pb));
    const char* common = "seed 7\nspeed 8\nmoves 3\nchecks 4\n";
    WriteFile(a.Dir() + "/netgame.txt", std::string("host 2\nname Ann\n") + common);
    WriteFile(b.Dir() + "/netgame.txt",
              "join 127.0.0.1:" + std::to_string(relay.Front(0)) + "\nplayers 2\nname Bob\n" + common);
    a.Env("VELMORA_NETGAME", a.Dir() + "/netgame.txt");
    b.Env("VELMORA_NETGAME", b.Dir() + "/netgame.txt");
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
    EXPECT_GT(relay.Carried(), 0u);
    EXPECT_GT(relay.Lost(), 0u);
}

}  // namespace
