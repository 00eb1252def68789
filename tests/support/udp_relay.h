// A UDP relay for the network end-to-end runs: it stands between every two instances on
// loopback, delays what it carries by a base time with jitter and loses a share of it, in both
// directions. Instance i binds 127.0.0.1 at its own port; the others reach it only at the
// relay's front port for it, and see it coming from its front port too, so every connection of
// the mesh crosses the relay.
//
//   UdpRelay relay;
//   relay.Start({portA, portB});        // the instances' own ports
//   uint16_t a = relay.Front(0);        // B joins A at 127.0.0.1:a
//   relay.Set(30, 20, 0.03);            // 30 ms + up to 20 ms, 3 % lost
//   relay.Stop();
#pragma once
#include <atomic>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class UdpRelay {
public:
    ~UdpRelay() { Stop(); }
    bool Start(const std::vector<uint16_t>& instancePorts);
    void Stop();
    uint16_t Front(int i) const { return fronts_[size_t(i)]; }
    void Set(int delayMs, int jitterMs, double loss);
    // Nothing reaches instance i while held (what is sent to it is lost).
    void Hold(int i, bool held);
    uint64_t Carried() const { return carried_; }
    uint64_t Lost() const { return lost_; }

private:
    struct Pending {
        uint64_t due;            // microseconds of the steady clock
        int      from;           // the front socket it leaves by
        uint16_t to;             // the instance's own port
        std::vector<uint8_t> bytes;
    };
    void Run();
    std::vector<uint16_t> ports_, fronts_;
    std::vector<int> sockets_;
    std::vector<Pending> pending_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex mutex_;
    int delayMs_ = 0, jitterMs_ = 0;
    double loss_ = 0;
    std::vector<uint8_t> held_;
    uint32_t rng_ = 12345;
    std::atomic<uint64_t> carried_{0}, lost_{0};
};

// A free UDP port on 127.0.0.1 (bound and let go: a run picks its instances' ports with it).
uint16_t UdpFreePort();

// The settings of an instance that plays on loopback at its own port (the relay's back side).
inline std::string LoopbackNetCfg(uint16_t port) {
    return "SrcPath=.\nLang=EN\nNetBind=127.0.0.1\nNetPort=" + std::to_string(port) + "\n";
}

// A run's own file (its network game file), written whole.
inline void WriteRunFile(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary);
    f << text;
}

// Two distinct free ports for a pair of instances; false when the machine gives none.
inline bool UdpFreePortPair(uint16_t* a, uint16_t* b) {
    *a = UdpFreePort();
    *b = UdpFreePort();
    return *a != 0 && *b != 0 && *a != *b;
}
