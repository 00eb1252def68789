// The lobby through the real program. Two instances on loopback: A creates a game on the
// two-place map; B joins at A's typed address, lacks the map and downloads it; a chat line
// typed on B shows on both; A starts, the countdown runs on both and both enter the game.
// Four instances through a relay: the same on the eight-place map, with a differing copy
// kept under its numbered name, two computer places and the chat on all four.
#include "tests/support/prog_run.h"
#include "tests/support/udp_relay.h"
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

TEST(LobbyE2e, TwoInstancesMeetChatShareTheMapAndStart) {
    int port = 30000 + int(getpid() % 20000);
    ProgRun a("lobby_a"), b("lobby_b");
    a.WriteData("velmora.cfg", LoopbackNetCfg(uint16_t(port)));
    b.WriteData("velmora.cfg", LoopbackNetCfg(0));
    b.RemoveData("Maps");                                   // B has no network maps at all
    // A offers the two-place map alone: its rows do not move when the demo gains maps.
    std::string duel = ReadAll(a.DataPath("Maps/Duel.mpm"));
    a.RemoveData("Maps");
    std::filesystem::create_directories(a.DataPath("Maps"));
    a.WriteData("Maps/Duel.mpm", duel);
    a.TimeoutMs(60000);
    b.TimeoutMs(60000);
    // A: past the intro, the network entry, its name, create, the game's name, the map
    // folder's one row, chosen at once.
    a.Script("@state=3+5 key Escape");
    a.Script("@state=3+40 key N");
    a.Script("@lobby_open=1+5 key Return");
    a.Script("@lobby_games=1+5 key C");
    a.Script("@lobby_games=1+10 key Return");
    a.Script("@lobby_games=1+20 key Return");
    // B, once A hosts: its name, the address screen, A's address typed.
    b.Script("@state=3+5 key Escape");
    b.Script("@state=3+40 key N");
    b.Script("@lobby_open=1+5 key Return");
    b.Script("@lobby_games=1+5 key A");
    for (int i = 0; i < 32; i++) b.Script("@lobby_games=1+" + std::to_string(8 + i) + " key Backspace");
    TypeText(&b, "@lobby_games=1", 45, "127.0.0.1:" + std::to_string(port));
    b.Script("@lobby_games=1+110 key Return");
    b.Script("@lobby_joinlist=1+5 key J");              // A's game, found at the address
    // B, joined and holding the map: a chat line.
    TypeText(&b, "@lobby_map=1", 5, "hi");
    b.Script("@lobby_map=1+12 key Return");
    // A starts once the chat line has come (F2, the start button.s key: letters go to the chat line); both leave after a
    // while in the game.
    // A has begun a line of its own, so the chat field has the focus, when it presses F2.
    TypeText(&a, "@lobby_lines=2", 5, "ok");
    a.Script("@lobby_lines=2+12 key F2");
    a.Script("@lobby_game=1+40 close");
    b.Script("@lobby_game=1+40 close");
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(a.WaitTrace("lobby_setup", 1, 30000));
    ASSERT_TRUE(b.Start());
    ProgResult rb = b.Wait();
    ProgResult ra = a.Wait();
    auto dump = [](const char* who, const ProgResult& r) {
        std::string t;
        for (const ProgTraceLine& l : r.trace)
            if (l.key.rfind("lobby", 0) == 0 || l.key == "state") t += std::string(who) + " " + std::to_string(l.paint) + " " + l.key + " " + l.rest + "\n";
        return t + r.stderrText;
    };
    EXPECT_EQ(ra.exitCode, 0) << dump("A", ra);
    EXPECT_EQ(rb.exitCode, 0) << dump("B", rb);
    EXPECT_TRUE(rb.Has("lobby_joinlist", 1)) << dump("B", rb);   // the games at the typed address
    EXPECT_TRUE(rb.Has("lobby_joined", 2)) << dump("B", rb);
    EXPECT_TRUE(rb.Has("lobby_map", 1)) << dump("B", rb);   // the download completed
    EXPECT_TRUE(ra.Has("lobby_lines", 2)) << dump("A", ra);   // the join notice and B's line
    EXPECT_TRUE(ra.HasKey("lobby_start")) << dump("A", ra);     // the start key came through the field
    EXPECT_FALSE(ra.HasKey("lobby_chat_sent")) << dump("A", ra);
    for (const ProgResult* r : {&ra, &rb}) {
        EXPECT_TRUE(r->Has("lobby_countdown", 0) || r->HasKey("lobby_countdown"));
        EXPECT_TRUE(r->Has("lobby_game", 1)) << dump("?", *r);
        EXPECT_GT(r->FirstPaint("state", 2), r->FirstPaint("lobby_game", 1) - 1);
        EXPECT_FALSE(r->HasKey("lobby_error")) << dump("?", *r);
    }
    // B's copy is the host's, byte for byte, in its own maps folder.
    std::ifstream fa(a.DataPath("Maps/Duel.mpm"), std::ios::binary), fb(b.DataPath("Maps/Duel.mpm"), std::ios::binary);
    std::string da((std::istreambuf_iterator<char>(fa)), {}), db((std::istreambuf_iterator<char>(fb)), {});
    EXPECT_GT(da.size(), 1000u);
    EXPECT_EQ(da, db);
}

// A host whose own copy of a map is damaged is told so in a box over the map choice, stays
// there, and hosts another map.
TEST(LobbyE2e, AHostChoosingItsDamagedMapIsToldAndChoosesAnother) {
    int port = 30000 + int((getpid() + 7) % 20000);
    ProgRun a("lobby_damaged");
    a.WriteData("velmora.cfg", LoopbackNetCfg(uint16_t(port)));
    std::string duel = ReadAll(a.DataPath("Maps/Duel.mpm")), wide = ReadAll(a.DataPath("Maps/Wide256.mpm"));
    ASSERT_GT(duel.size(), 3000u);
    a.RemoveData("Maps");
    std::filesystem::create_directories(a.DataPath("Maps"));
    a.WriteData("Maps/Duel.mpm", duel.substr(0, duel.size() / 3));     // cut short
    a.WriteData("Maps/Wide256.mpm", wide);
    a.TimeoutMs(60000);
    a.Script("@state=3+5 key Escape");
    a.Script("@state=3+40 key N");
    a.Script("@lobby_open=1+5 key Return");
    a.Script("@lobby_games=1+5 key C");
    a.Script("@lobby_games=1+10 key Return");
    a.Script("@lobby_games=1+20 key Return");          // Duel, the first row
    a.Script("@lobby_map_bad=1+5 key Return");         // the box's OK
    a.Script("@lobby_map_bad=1+10 key Down");
    a.Script("@lobby_map_bad=1+15 key Return");        // Wide256
    a.Script("@lobby_setup=1+5 close");
    ProgResult r = a.Run();
    std::string t;
    for (const ProgTraceLine& l : r.trace)
        if (l.key.rfind("lobby", 0) == 0 || l.key == "menu_ask") t += std::to_string(l.paint) + " " + l.key + " " + l.rest + "\n";
    EXPECT_EQ(r.exitCode, 0) << t << r.stderrText;
    EXPECT_TRUE(r.Has("lobby_map_bad", 1)) << t;
    EXPECT_TRUE(r.HasKey("menu_ask")) << t;              // the framed message box
    EXPECT_FALSE(r.HasKey("lobby_error")) << t;          // not the joiner's "differs from the host's"
    EXPECT_TRUE(r.Has("lobby_setup", 1)) << t;
    EXPECT_GT(r.FirstPaint("lobby_host", 1), r.FirstPaint("lobby_map_bad", 1)) << t;
    EXPECT_EQ(ReadAll(a.DataPath("Maps/Duel.mpm")).size(), duel.size() / 3);   // left as it was
}

std::string LobbyDump(const char* who, const ProgResult& r) {
    std::string t;
    for (const ProgTraceLine& l : r.trace)
        if (l.key.rfind("lobby", 0) == 0 || l.key == "state" || l.key.rfind("net", 0) == 0)
            t += std::string(who) + " " + std::to_string(l.paint) + " " + l.key + " " + l.rest + "\n";
    return t + r.stderrText;
}

// Past the intro to the lobby's name screen, the name typed over the one remembered, OK.
void ScriptName(ProgRun* run, const std::string& name) {
    run->Script("@state=3+5 key Escape");
    run->Script("@state=3+40 key N");
    for (int i = 0; i < 20; i++) run->Script("@lobby_open=1+" + std::to_string(5 + i) + " key Backspace");
    TypeText(run, "@lobby_open=1", 30, name);
    run->Script("@lobby_open=1+" + std::to_string(35 + 3 * int(name.size())) + " key Return");
}

// From the game list: the address screen, the address typed, OK.
void ScriptJoin(ProgRun* run, int port) {
    run->Script("@lobby_games=1+5 key A");
    for (int i = 0; i < 32; i++) run->Script("@lobby_games=1+" + std::to_string(8 + i) + " key Backspace");
    TypeText(run, "@lobby_games=1", 45, "127.0.0.1:" + std::to_string(port));
    run->Script("@lobby_games=1+110 key Return");
    run->Script("@lobby_joinlist=1+5 key J");
}

// The setup screen's type selector of a place, in window pixels (the lobby's screens are laid
// out on the 640 x 480 window).
void ClickType(ProgRun* run, const std::string& when, int at, int place) {
    int x = 240 + 70, y = 70 + 28 * place + 13;
    std::string xy = std::to_string(x) + " " + std::to_string(y);
    run->Script(when + "+" + std::to_string(at) + " move 0 0");
    MoveTo(run, when + "+" + std::to_string(at + 1), 0, 0, x, y);
    run->Script(when + "+" + std::to_string(at + 2) + " down " + xy);
    run->Script(when + "+" + std::to_string(at + 4) + " up " + xy);
}

TEST(LobbyE2e, FourInstancesThroughARelayMeetShareTheMapAndStartWithComputers) {
    std::vector<uint16_t> ports;
    while (ports.size() < 4) {
        uint16_t p = UdpFreePort();
        bool dup = p == 0;
        for (uint16_t q : ports) dup |= q == p;
        if (!dup) ports.push_back(p);
    }
    UdpRelay relay;
    ASSERT_TRUE(relay.Start(ports));
    relay.Set(20, 10, 0.01);
    const char* names[4] = {"ann", "bob", "cy", "di"};
    std::vector<std::unique_ptr<ProgRun>> runs;
    for (int i = 0; i < 4; i++) {
        runs.emplace_back(new ProgRun((std::string("lobby4_") + char('a' + i)).c_str()));
        ProgRun& r = *runs.back();
        r.WriteData("velmora.cfg", LoopbackNetCfg(uint16_t(ports[size_t(i)])));
        r.Env("VELMORA_FRAME_LIMIT", "1");
        r.TimeoutMs(90000);
        ScriptName(&r, names[i]);
        if (i > 0) ScriptJoin(&r, relay.Front(0));
    }
    ProgRun &a = *runs[0], &b = *runs[1], &c = *runs[2], &d = *runs[3];
    // A offers the eight-place map alone (its rows do not move when the demo gains maps), C
    // holds another map under that name, D no maps at all.
    std::string duel = ReadAll(a.DataPath("Maps/Duel.mpm"));
    std::string wide = ReadAll(a.DataPath("Maps/Wide256.mpm"));
    ASSERT_GT(duel.size(), 1000u);
    ASSERT_GT(wide.size(), 100000u);
    a.RemoveData("Maps");
    std::filesystem::create_directories(a.DataPath("Maps"));
    a.WriteData("Maps/Wide256.mpm", wide);
    c.RemoveData("Maps");
    std::filesystem::create_directories(c.DataPath("Maps"));
    c.WriteData("Maps/Wide256.mpm", duel);
    d.RemoveData("Maps");
    // A: create, the game's name as remembered, the map folder's one row, chosen at once.
    a.Script("@lobby_games=1+5 key C");
    a.Script("@lobby_games=1+10 key Return");
    a.Script("@lobby_games=1+25 key Return");
    // B, the last to join: a chat line once it is in.
    TypeText(&b, "@lobby_setup=2", 20, "hi");
    b.Script("@lobby_setup=2+30 key Return");
    // A, once B's line came (everybody is in and holds the map by then): places 4 and 5 become
    // computer places, then the start.
    ClickType(&a, "@lobby_chat=1", 5, 4);
    ClickType(&a, "@lobby_chat=1", 15, 5);
    a.Script("@lobby_chat=1+45 key F2");
    for (auto& r : runs) r->Script("@lobby_game=1+60 close");
    // Into the lobby once A hosts: C and D first, and B once both hold the map, so that B's
    // line tells A that everybody is ready.
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(a.WaitTrace("lobby_setup", 1, 40000)) << LobbyDump("A", a.TraceNow());
    ASSERT_TRUE(c.Start());
    ASSERT_TRUE(d.Start());
    ASSERT_TRUE(c.WaitTrace("lobby_same", 1, 40000)) << LobbyDump("C", c.TraceNow());
    ASSERT_TRUE(d.WaitTrace("lobby_same", 1, 40000)) << LobbyDump("D", d.TraceNow());
    ASSERT_TRUE(b.Start());
    std::vector<ProgResult> res;
    for (auto& r : runs) res.push_back(r->Wait());
    relay.Stop();
    const char* who[4] = {"A", "B", "C", "D"};
    std::vector<long> sides;
    for (int i = 0; i < 4; i++) {
        const ProgResult& r = res[size_t(i)];
        EXPECT_EQ(r.exitCode, 0) << LobbyDump(who[i], r);
        EXPECT_TRUE(r.Has("lobby_chat", 1)) << LobbyDump(who[i], r);     // B's line, everywhere
        EXPECT_FALSE(r.Has("lobby_chat", 2)) << LobbyDump(who[i], r);
        EXPECT_TRUE(r.HasKey("lobby_countdown")) << LobbyDump(who[i], r);
        EXPECT_TRUE(r.Has("lobby_game", 1)) << LobbyDump(who[i], r);
        EXPECT_TRUE(r.Has("lobby_sides", 6)) << LobbyDump(who[i], r);   // four humans, two computers
        EXPECT_FALSE(r.HasKey("lobby_error")) << LobbyDump(who[i], r);
        std::vector<long> s = r.Values("lobby_side");
        if (!s.empty()) sides.push_back(s[0]);
    }
    // Each its own side, humans first.
    std::sort(sides.begin(), sides.end());
    EXPECT_EQ(sides, (std::vector<long>{0, 1, 2, 3}));
    // B's copy was the host's already; C's and D's are now, byte for byte, and C's own copy
    // stays under the first free numbered name.
    EXPECT_TRUE(ReadAll(a.DataPath("Maps/Wide256.mpm")) == wide);
    EXPECT_FALSE(res[1].Has("lobby_map", 1));
    EXPECT_TRUE(res[2].Has("lobby_map", 1));
    EXPECT_TRUE(res[3].Has("lobby_map", 1));
    EXPECT_TRUE(ReadAll(c.DataPath("Maps/Wide256.mpm")) == wide);
    EXPECT_TRUE(ReadAll(d.DataPath("Maps/Wide256.mpm")) == wide);
    EXPECT_TRUE(ReadAll(c.DataPath("Maps/0Wide256.mpm")) == duel);
    EXPECT_GT(relay.Carried(), 0u);
}

// The browse: A hosts at the lobby's own ports (no NetPort), B's game list finds it on
// loopback, B joins the found row with the map record that came with it, both start.
TEST(LobbyE2e, TheGameListFindsTheHostAndJoinsItsRow) {
    ProgRun a("lobbyb_a"), b("lobbyb_b");
    for (ProgRun* r : {&a, &b}) {
        r->WriteData("velmora.cfg", "SrcPath=.\nLang=EN\nNetBind=127.0.0.1\n");
        r->Env("VELMORA_FRAME_LIMIT", "1");
        r->TimeoutMs(80000);
    }
    ScriptName(&a, "ann");
    ScriptName(&b, "bob");
    std::string duel = ReadAll(a.DataPath("Maps/Duel.mpm"));   // A offers Duel alone
    a.RemoveData("Maps");
    std::filesystem::create_directories(a.DataPath("Maps"));
    a.WriteData("Maps/Duel.mpm", duel);
    a.Script("@lobby_games=1+5 key C");
    a.Script("@lobby_games=1+10 key Return");
    a.Script("@lobby_games=1+20 key Return");
    b.Script("@lobby_browse=1+5 key J");                   // the row found, chosen at once
    a.Script("@lobby_lines=1+30 key F2");                  // B's join notice
    for (ProgRun* r : {&a, &b}) r->Script("@lobby_game=1+30 close");
    ASSERT_TRUE(a.Start());
    ASSERT_TRUE(a.WaitTrace("lobby_setup", 1, 30000)) << LobbyDump("A", a.TraceNow());
    ASSERT_TRUE(b.Start());
    ProgResult rb = b.Wait(), ra = a.Wait();
    EXPECT_EQ(ra.exitCode, 0) << LobbyDump("A", ra);
    EXPECT_EQ(rb.exitCode, 0) << LobbyDump("B", rb);
    EXPECT_TRUE(rb.Has("lobby_browse", 1)) << LobbyDump("B", rb);
    EXPECT_TRUE(rb.Has("lobby_joined", 2)) << LobbyDump("B", rb);
    EXPECT_TRUE(rb.Has("lobby_same", 1)) << LobbyDump("B", rb);   // its copy checked at the join
    for (const ProgResult* r : {&ra, &rb}) {
        EXPECT_TRUE(r->Has("lobby_game", 1)) << LobbyDump("?", *r);
        EXPECT_TRUE(r->Has("lobby_sides", 2)) << LobbyDump("?", *r);
        EXPECT_FALSE(r->HasKey("lobby_error")) << LobbyDump("?", *r);
    }
}

}  // namespace
