// Two instances in one network game through the relay; one of them leaves by the in-game
// menu (the quit, or the host's end for every player), and the other hears of it at once: it
// shows the notice and ends its game without waiting out a countdown or voting a drop.
#include "tests/support/prog_run.h"
#include "tests/support/udp_relay.h"
#include <chrono>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>

namespace {

struct QuitCase {
    const char* name;
    int quitter;          // 0 the host, 1 the joined peer
    const char* item;     // the in-game menu's key
    int notice;           // what the other shows
};

const QuitCase kCases[] = {
    {"the joined peer quits to the menu", 1, "Q", 165},
    {"the host ends the game for all", 0, "E", 164},
};

}  // namespace

TEST(NetQuitE2e, TheOtherHearsOfTheQuitAtOnce) {
    for (const QuitCase& c : kCases) {
        SCOPED_TRACE(c.name);
        uint16_t pa, pb;
        ASSERT_TRUE(UdpFreePortPair(&pa, &pb));
        UdpRelay relay;
        ASSERT_TRUE(relay.Start({pa, pb}));
        relay.Set(20, 10, 0.0);
        ProgRun a("net_quit_a"), b("net_quit_b");
        ProgRun* runs[2] = {&a, &b};
        a.WriteData("velmora.cfg", LoopbackNetCfg(pa));
        b.WriteData("velmora.cfg", LoopbackNetCfg(pb));
        // Far more checks than the run lasts: only the quit ends it.
        const char* common = "seed 5\nspeed 8\nmoves 3\nchecks 1000\n";
        WriteRunFile(a.Dir() + "/netgame.txt", std::string("host 2\nname Ann\n") + common);
        WriteRunFile(b.Dir() + "/netgame.txt",
                  "join 127.0.0.1:" + std::to_string(relay.Front(0)) + "\nplayers 2\nname Bob\n" + common);
        for (ProgRun* r : runs) {
            r->Env("VELMORA_NETGAME", r->Dir() + "/netgame.txt");
            r->Env("VELMORA_FRAME_LIMIT", "1");
            r->TimeoutMs(150000);
        }
        ProgRun& q = *runs[c.quitter];
        ProgRun& other = *runs[1 - c.quitter];
        // A while into the game: the menu, its item, and yes in the prompt.
        std::string started = "@netgame_start=" + std::to_string(c.quitter);
        q.Script(started + "+60 key Escape");
        q.Script(std::string("@ingame_menu=1+6 key ") + c.item);
        q.Script("@ingame_menu=1+12 key Y");
        ASSERT_TRUE(a.Start());
        ASSERT_TRUE(b.Start());
        ASSERT_TRUE(q.WaitTrace("menu_return", 1, 120000));
        // The countdown alone would take a minute before a drop.
        EXPECT_TRUE(other.WaitTrace("netnotice", c.notice, 40000));
        ProgResult rq = q.Wait(), ro = other.Wait();
        relay.Stop();
        EXPECT_EQ(rq.exitCode, 0) << rq.stderrText;
        EXPECT_EQ(ro.exitCode, 0) << ro.stderrText;
        EXPECT_TRUE(ro.Has("netnotice", c.notice));
        EXPECT_TRUE(ro.HasKey("netgame_closed"));
        EXPECT_FALSE(ro.HasKey("net_countdown"));
        EXPECT_FALSE(ro.Has("netnotice", 166));
        EXPECT_FALSE(rq.HasKey("netgame_end"));        // the quit ended it, not the checks
    }
}
