// The lobby through the real program: two instances on loopback. A creates a game on the
// two-place map; B joins at A's typed address, lacks the map and downloads it; a chat line
// typed on B shows on both; A starts, the countdown runs on both and both enter the game.
#include "tests/support/prog_run.h"
#include <cctype>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace {

std::string Cfg(int port) {
    return "SrcPath=.\nLang=EN\nNetBind=127.0.0.1\nNetPort=" + std::to_string(port) + "\n";
}

// Keys for the text, a few paints apart; digits and punctuation by SDL scan code (a number
// names a scan code), ':' with Shift held over the paints around it.
void TypeText(ProgRun* run, const std::string& when, int from, const std::string& text) {
    int at = from;
    auto W = [&](int n) { return when + "+" + std::to_string(n); };
    for (char c : text) {
        if (c == ':') {
            run->Script(W(at) + " keydown 225");
            run->Script(W(at + 3) + " key 51");
            run->Script(W(at + 6) + " keyup 225");
            at += 9;
            continue;
        }
        std::string key = c >= '1' && c <= '9' ? std::to_string(29 + (c - '0'))
                        : c == '0'             ? "39"
                        : c == '.'             ? "55"
                                               : std::string(1, char(toupper(c)));
        run->Script(W(at) + " key " + key);
        at += 3;
    }
}

TEST(LobbyE2e, TwoInstancesMeetChatShareTheMapAndStart) {
    int port = 30000 + int(getpid() % 20000);
    ProgRun a("lobby_a"), b("lobby_b");
    a.WriteData("velmora.cfg", Cfg(port));
    b.WriteData("velmora.cfg", Cfg(0));
    b.RemoveData("Maps");                                   // B has no network maps at all
    a.TimeoutMs(25000);
    b.TimeoutMs(25000);
    // A: past the intro, the network entry, its name, create, the game's name, the map
    // folder's rows (the folder, then Duel, then Wide256): Duel.
    a.Script("@state=3+5 key Escape");
    a.Script("@state=3+40 key N");
    a.Script("@lobby_open=1+5 key Return");
    a.Script("@lobby_games=1+5 key C");
    a.Script("@lobby_games=1+10 key Return");
    a.Script("@lobby_games=1+15 key Down");
    a.Script("@lobby_games=1+17 key Down");
    a.Script("@lobby_games=1+20 key Return");
    // B, once A hosts: its name, the address screen, A's address typed.
    b.Script("@state=3+5 key Escape");
    b.Script("@state=3+40 key N");
    b.Script("@lobby_open=1+5 key Return");
    b.Script("@lobby_games=1+5 key A");
    for (int i = 0; i < 32; i++) b.Script("@lobby_games=1+" + std::to_string(8 + i) + " key Backspace");
    TypeText(&b, "@lobby_games=1", 45, "127.0.0.1:" + std::to_string(port));
    b.Script("@lobby_games=1+110 key Return");
    // B, joined and holding the map: a chat line.
    TypeText(&b, "@lobby_map=1", 5, "hi");
    b.Script("@lobby_map=1+12 key Return");
    // A starts once the chat line has come (F2, the start button.s key: letters go to the chat line); both leave after a
    // while in the game.
    a.Script("@lobby_lines=2+5 key F2");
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
    EXPECT_TRUE(rb.Has("lobby_joined", 2)) << dump("B", rb);
    EXPECT_TRUE(rb.Has("lobby_map", 1)) << dump("B", rb);   // the download completed
    EXPECT_TRUE(ra.Has("lobby_lines", 2)) << dump("A", ra);   // the join notice and B's line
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

}  // namespace
