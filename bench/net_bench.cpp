// The network game's scale: eight real program instances on loopback playing the eight-place
// map, each giving orders at a fixed rate, with the orders carried and the bytes sent and
// received per game second per peer as the transport counts them (payload and on the wire);
// and a consistency check's state digest beside zlib's crc32 over the same bytes.
//
// The eight-peer runs take a game minute each at normal speed (about a minute of wall time):
//   vm_bench --benchmark_filter=NetEightPeers
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <chrono>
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

// Eight peers at `perSecond` orders a game second each, for a game minute.
void BM_NetEightPeers(benchmark::State& state) {
    const int perSecond = int(state.range(0));
    for (auto _ : state) {
        std::vector<uint16_t> ports;
        while (ports.size() < PEERS) {
            uint16_t p = UdpFreePort();
            bool dup = p == 0;
            for (uint16_t q : ports) dup |= q == p;
            if (!dup) ports.push_back(p);
        }
        std::vector<std::unique_ptr<ProgRun>> runs;
        for (int i = 0; i < PEERS; i++) {
            runs.emplace_back(new ProgRun((std::string("net_bench_") + char('a' + i)).c_str()));
            ProgRun& r = *runs.back();
            r.WriteData("velmora.cfg", "SrcPath=.\nLang=EN\nNetBind=127.0.0.1\nNetPort=" +
                                           std::to_string(ports[size_t(i)]) + "\n");
            std::string text = i == 0 ? "host 8\n" : "join 127.0.0.1:" + std::to_string(ports[0]) + "\nplayers 8\n";
            char rate[64];
            snprintf(rate, sizeof rate, "moves %.3f\n", 1.0 / perSecond);
            text += "name P" + std::to_string(i) + "\nseed 5\nspeed 1\nmap Wide256.mpm\n" + rate +
                    "until " + std::to_string(GAME_SECONDS) + "\n";
            WriteText(r.Dir() + "/netgame.txt", text);
            r.Env("VELMORA_NETGAME", r.Dir() + "/netgame.txt");
            r.Env("VELMORA_FRAME_LIMIT", "1");
            r.TimeoutMs((GAME_SECONDS + 60) * 1000);
            if (!r.Start()) { state.SkipWithError("an instance did not start"); return; }
        }
        std::vector<ProgResult> res;
        for (auto& r : runs) res.push_back(r->Wait());
        double orders = 0, gameSeconds = 0, payloadSent = 0, payloadReceived = 0, wireSent = 0, wireReceived = 0;
        int waits = 0, failed = 0;
        for (const ProgResult& r : res) {
            if (r.exitCode != 0 || !r.HasKey("netgame_end")) failed++;
            double t = Last(r, "netgame_ms") / 1000.0;
            if (t > gameSeconds) gameSeconds = t;
            orders += double(Last(r, "netgame_moves"));
            payloadSent += double(Last(r, "net_payload_sent"));
            payloadReceived += double(Last(r, "net_payload_received"));
            wireSent += double(Last(r, "net_wire_sent"));
            wireReceived += double(Last(r, "net_wire_received"));
            waits += int(r.Values("net_wait_banner").size());
        }
        if (failed || gameSeconds <= 0) { state.SkipWithError("a peer did not play the game out"); return; }
        const double perPeer = PEERS * gameSeconds;
        state.counters["orders_per_game_s"] = orders / gameSeconds;
        state.counters["payload_sent_B_per_game_s_peer"] = payloadSent / perPeer;
        state.counters["payload_recv_B_per_game_s_peer"] = payloadReceived / perPeer;
        state.counters["wire_sent_B_per_game_s_peer"] = wireSent / perPeer;
        state.counters["wire_recv_B_per_game_s_peer"] = wireReceived / perPeer;
        state.counters["waiting_banners"] = waits;
        state.counters["game_s"] = gameSeconds;
    }
}
BENCHMARK(BM_NetEightPeers)->Arg(1)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
