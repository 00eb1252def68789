// The network game's scale: eight real program instances on loopback playing the eight-place
// map, each giving orders at a fixed rate, with the orders carried and the bytes sent and
// received per game second per peer as the transport counts them (payload and on the wire);
// and a consistency check's state digest beside zlib's crc32 over the same bytes.
//
// The eight-peer runs take a game minute each at normal speed (about a minute of wall time),
// started headless from a file or through the lobby's screens:
//   vm_bench --benchmark_filter=NetEightPeers
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "objects/tables.h"
#include "tests/support/prog_run.h"
#include "tests/support/session_runner.h"
#include "tests/support/udp_relay.h"
#include "world/digest.h"
#include "world/map.h"
#include "world/session.h"

namespace {

enum { PEERS = 8, GAME_SECONDS = 60 };

void WriteText(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

long Last(const ProgResult& r, const char* key) {
    std::vector<long> v = r.Values(key);
    return v.empty() ? -1 : v.back();
}

// A distinct free loopback port for each peer.
std::vector<uint16_t> FreePorts() {
    std::vector<uint16_t> ports;
    while (ports.size() < PEERS) {
        uint16_t p = UdpFreePort();
        bool dup = p == 0;
        for (uint16_t q : ports) dup |= q == p;
        if (!dup) ports.push_back(p);
    }
    return ports;
}

// A peer's instance bound to loopback at `port`, playing the network game `netgame` describes,
// with the frame limit on and `limitSeconds` of wall time at the most.
void SetUpPeer(ProgRun* r, uint16_t port, const std::string& netgame, int limitSeconds) {
    r->WriteData("velmora.cfg", "SrcPath=.\nLang=EN\nNetBind=127.0.0.1\nNetPort=" + std::to_string(port) + "\n");
    WriteText(r->Dir() + "/netgame.txt", netgame);
    r->Env("VELMORA_NETGAME", r->Dir() + "/netgame.txt");
    r->Env("VELMORA_FRAME_LIMIT", "1");
    r->TimeoutMs(limitSeconds * 1000);
}

// The peers' sums over their traces: `failed` did not play the game out, `started` came
// through the lobby, `gameSeconds` is the longest game.
struct PeerTotals {
    double orders = 0, gameSeconds = 0, payloadSent = 0, payloadReceived = 0, wireSent = 0, wireReceived = 0;
    int banners = 0, waits = 0, failed = 0, started = 0;
};

PeerTotals Totals(const std::vector<ProgResult>& res) {
    PeerTotals s;
    for (const ProgResult& r : res) {
        // The last peer left alone by the others' leaves closes its game: played out too.
        bool alone = r.HasKey("netgame_closed") && r.Has("netnotice", 165);
        if (r.exitCode != 0 || !(r.HasKey("netgame_end") || alone)) s.failed++;
        s.started += r.HasKey("lobby_game");
        double t = Last(r, "netgame_ms") / 1000.0;
        if (t > s.gameSeconds) s.gameSeconds = t;
        s.orders += double(Last(r, "netgame_moves"));
        s.payloadSent += double(Last(r, "net_payload_sent"));
        s.payloadReceived += double(Last(r, "net_payload_received"));
        s.wireSent += double(Last(r, "net_wire_sent"));
        s.wireReceived += double(Last(r, "net_wire_received"));
        // Banner lines repeat only for another awaited side: 0 is exact, more a floor.
        s.banners += int(r.Values("net_wait_banner").size());
        for (long w : r.Values("net_wait")) s.waits += w > 0;
    }
    return s;
}

// The counters a run reports: per game second, and per peer for the bytes.
void SetCounters(benchmark::State& state, const PeerTotals& t) {
    const double perPeer = double(PEERS) * t.gameSeconds;
    state.counters["orders_per_game_s"] = t.orders / t.gameSeconds;
    state.counters["payload_sent_B_per_game_s_peer"] = t.payloadSent / perPeer;
    state.counters["payload_recv_B_per_game_s_peer"] = t.payloadReceived / perPeer;
    state.counters["wire_sent_B_per_game_s_peer"] = t.wireSent / perPeer;
    state.counters["wire_recv_B_per_game_s_peer"] = t.wireReceived / perPeer;
    state.counters["waiting_banners"] = t.banners;
    state.counters["waits"] = t.waits;              // steps held at the common time
    state.counters["game_s"] = t.gameSeconds;
}

// Eight peers at `perSecond` orders a game second each, for a game minute.
void BM_NetEightPeers(benchmark::State& state) {
    const int perSecond = int(state.range(0));
    for (auto _ : state) {
        std::vector<uint16_t> ports = FreePorts();
        std::vector<std::unique_ptr<ProgRun>> runs;
        for (int i = 0; i < PEERS; i++) {
            runs.emplace_back(new ProgRun((std::string("net_bench_") + char('a' + i)).c_str()));
            ProgRun& r = *runs.back();
            std::string text = i == 0 ? "host 8\n" : "join 127.0.0.1:" + std::to_string(ports[0]) + "\nplayers 8\n";
            char rate[64];
            snprintf(rate, sizeof rate, "moves %.3f\n", 1.0 / perSecond);
            text += "name P" + std::to_string(i) + "\nseed 5\nspeed 1\nmap Wide256.mpm\n" + rate +
                    "until " + std::to_string(GAME_SECONDS) + "\n";
            SetUpPeer(&r, ports[size_t(i)], text, GAME_SECONDS + 60);
            if (!r.Start()) { state.SkipWithError("an instance did not start"); return; }
        }
        std::vector<ProgResult> res;
        for (auto& r : runs) res.push_back(r->Wait());
        PeerTotals t = Totals(res);
        if (t.failed || t.gameSeconds <= 0) { state.SkipWithError("a peer did not play the game out"); return; }
        SetCounters(state, t);
    }
}
BENCHMARK(BM_NetEightPeers)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- The same through the lobby's screens ----

// Past the intro to the lobby, the name typed, OK; a joining peer then types the host's address.
void ScriptLobby(ProgRun* run, const std::string& name, int hostPort) {
    run->Script("@state=3+5 key Escape");
    run->Script("@state=3+40 key N");
    for (int i = 0; i < 20; i++) run->Script("@lobby_open=1+" + std::to_string(5 + i) + " key Backspace");
    TypeText(run, "@lobby_open=1", 30, name);
    run->Script("@lobby_open=1+" + std::to_string(35 + 3 * int(name.size())) + " key Return");
    if (hostPort == 0) {
        // Create: the game's name as remembered, the maps folder's one row, chosen at once.
        run->Script("@lobby_games=1+5 key C");
        run->Script("@lobby_games=1+10 key Return");
        run->Script("@lobby_games=1+25 key Return");
        return;
    }
    run->Script("@lobby_games=1+5 key A");
    for (int i = 0; i < 32; i++) run->Script("@lobby_games=1+" + std::to_string(8 + i) + " key Backspace");
    TypeText(run, "@lobby_games=1", 45, "127.0.0.1:" + std::to_string(hostPort));
    run->Script("@lobby_games=1+110 key Return");
}

std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), {});
}

// Eight peers meet in the lobby (the host offers the eight-place map, seven join at its
// address), the host starts, and each gives `perSecond` orders a game second for a game minute.
void BM_NetEightPeersLobby(benchmark::State& state) {
    const int perSecond = int(state.range(0));
    for (auto _ : state) {
        std::vector<uint16_t> ports = FreePorts();
        std::vector<std::unique_ptr<ProgRun>> runs;
        for (int i = 0; i < PEERS; i++) {
            runs.emplace_back(new ProgRun((std::string("net_bench_lobby_") + char('a' + i)).c_str()));
            ProgRun& r = *runs.back();
            char text[96];
            snprintf(text, sizeof text, "lobby 1\nmoves %.3f\nuntil %d\n", 1.0 / perSecond, int(GAME_SECONDS));
            SetUpPeer(&r, ports[size_t(i)], text, GAME_SECONDS + 120);
            ScriptLobby(&r, std::string("p") + char('a' + i), i == 0 ? 0 : ports[0]);
        }
        ProgRun& host = *runs[0];
        std::string wide = ReadFile(host.DataPath("Maps/Wide256.mpm"));
        host.RemoveData("Maps");
        std::filesystem::create_directories(host.DataPath("Maps"));
        host.WriteData("Maps/Wide256.mpm", wide);
        // The host's lines: one for each player who joined; then the start.
        host.Script("@lobby_lines=" + std::to_string(PEERS - 1) + "+30 key F2");
        if (!host.Start() || !host.WaitTrace("lobby_setup", 1, 60000)) {
            state.SkipWithError("the host did not open its game");
            return;
        }
        for (int i = 1; i < PEERS; i++)
            if (!runs[size_t(i)]->Start()) { state.SkipWithError("an instance did not start"); return; }
        std::vector<ProgResult> res;
        for (auto& r : runs) res.push_back(r->Wait());
        PeerTotals t = Totals(res);
        if (t.failed || t.started != PEERS || t.gameSeconds <= 0) {
            fprintf(stderr, "%d of %d through the lobby, %d did not play the game out\n", t.started, PEERS, t.failed);
            state.SkipWithError("a peer did not play the game out");
            return;
        }
        SetCounters(state, t);
    }
}
BENCHMARK(BM_NetEightPeersLobby)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

// ---- The consistency check's digest ----

// An eight-side network game on the 256 x 256 map, a few steps in.
bool EightSideWorld() {
    static int ready = -1;
    if (ready >= 0) return ready == 1;
    SessionNetConfig cfg;
    for (int s = 0; s < 8; s++) cfg.flags[s] = 7;
    if (SessionRunnerInit() != 0 || SessionRunnerStartNetwork(cfg) != 0) return (ready = 0) != 0;
    SessionRunnerSteps(20);
    ready = gMapWidth == 256 && gMapHeight == 256 ? 1 : 0;
    return ready == 1;
}

// The bytes the digest hashes, in its order, gathered once: crc32 runs over the same stream.
const std::vector<uint8_t>& DigestStream() {
    static std::vector<uint8_t> bytes;
    bytes.clear();
    WorldDigestBytes([](const void* p, size_t n, void* ctx) {
        auto* v = static_cast<std::vector<uint8_t>*>(ctx);
        v->insert(v->end(), static_cast<const uint8_t*>(p), static_cast<const uint8_t*>(p) + n);
    }, &bytes);
    return bytes;
}

void BM_NetCheckDigest(benchmark::State& state) {
    if (!EightSideWorld()) { state.SkipWithError("no eight-side world"); return; }
    const size_t n = DigestStream().size();
    for (auto _ : state) benchmark::DoNotOptimize(WorldDigest());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(n));
    state.counters["digest_bytes"] = double(n);
}
BENCHMARK(BM_NetCheckDigest)->Unit(benchmark::kMillisecond);

void BM_NetCheckCrc32(benchmark::State& state) {
    if (!EightSideWorld()) { state.SkipWithError("no eight-side world"); return; }
    const std::vector<uint8_t>& bytes = DigestStream();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(crc32(0L, Z_NULL, 0), bytes.data(), uInt(bytes.size())));
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
    state.counters["digest_bytes"] = double(bytes.size());
}
BENCHMARK(BM_NetCheckCrc32)->Unit(benchmark::kMillisecond);

}  // namespace
