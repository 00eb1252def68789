/*
 * Carries datagrams between program instances on the loopback address, adding delay, jitter and
 * loss. Start opens one front socket per instance port and starts a thread. A datagram from
 * instance A that reaches B's front waits in a queue until due, then leaves by A's front for B's
 * port, so B sees A's front as the sender. Set and Hold can be called while the thread runs, as
 * they share a mutex with it.
 */
#include "tests/support/udp_relay.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cstring>

namespace {

uint64_t NowUs() {
    return uint64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch()).count());
}

int BindLoopback(uint16_t port) {
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    if (s < 0) return -1;
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) { close(s); return -1; }
    return s;
}

uint16_t BoundPort(int s) {
    sockaddr_in a = {};
    socklen_t n = sizeof a;
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &n);
    return ntohs(a.sin_port);
}

}  // namespace

uint16_t UdpFreePort() {
    int s = BindLoopback(0);
    if (s < 0) return 0;
    uint16_t p = BoundPort(s);
    close(s);
    return p;
}

bool UdpRelay::Start(const std::vector<uint16_t>& instancePorts) {
    ports_ = instancePorts;
    for (size_t i = 0; i < ports_.size(); i++) {
        int s = BindLoopback(0);
        if (s < 0) return false;
        sockets_.push_back(s);
        fronts_.push_back(BoundPort(s));
    }
    // Sized before the thread starts, as Run indexes it by socket.
    held_.assign(ports_.size(), 0);
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void UdpRelay::Stop() {
    stop_ = true;
    // Joined before the sockets are closed, since Run uses them without the lock.
    if (thread_.joinable()) thread_.join();
    for (int s : sockets_) close(s);
    sockets_.clear();
}

void UdpRelay::Set(int delayMs, int jitterMs, double loss) {
    std::lock_guard<std::mutex> lock(mutex_);
    delayMs_ = delayMs;
    jitterMs_ = jitterMs;
    loss_ = loss;
}

void UdpRelay::Hold(int i, bool held) {
    std::lock_guard<std::mutex> lock(mutex_);
    // A held instance loses what is sent to it: those datagrams are dropped and counted as lost,
    // not kept for later, while its own still go out.
    if (i >= 0 && size_t(i) < held_.size()) held_[size_t(i)] = held ? 1 : 0;
}

void UdpRelay::Run() {
    std::vector<pollfd> fds(sockets_.size());
    while (!stop_) {
        for (size_t i = 0; i < sockets_.size(); i++) fds[i] = {sockets_[i], POLLIN, 0};
        // The 1 ms limit lets queued datagrams go out and stop_ be noticed when nothing arrives.
        poll(fds.data(), fds.size(), 1);
        uint64_t now = NowUs();
        for (size_t i = 0; i < sockets_.size(); i++) {
            if (!(fds[i].revents & POLLIN)) continue;
            for (;;) {
                uint8_t buf[2048];
                sockaddr_in from = {};
                socklen_t n = sizeof from;
                ssize_t got = recvfrom(sockets_[i], buf, sizeof buf, MSG_DONTWAIT,
                                       reinterpret_cast<sockaddr*>(&from), &n);
                if (got <= 0) break;
                // Which instance sent it: it leaves by that instance's front socket.
                int src = -1;
                for (size_t j = 0; j < ports_.size(); j++)
                    if (ntohs(from.sin_port) == ports_[j]) src = int(j);
                if (src < 0 || src == int(i)) continue;
                std::lock_guard<std::mutex> lock(mutex_);
                rng_ = rng_ * 1103515245u + 12345u;
                // Sixteen bits over 65536 give 0 up to 65535/65536, so a loss of 0 drops nothing
                // by chance and a loss of 1 drops all.
                double roll = double((rng_ >> 8) & 0xFFFF) / 65536.0;
                if (roll < loss_ || held_[i]) { lost_++; continue; }
                rng_ = rng_ * 1103515245u + 12345u;
                // In microseconds: delay 20 and jitter 5 make it due 20000 to 24999 after `now`,
                // so a later datagram can overtake an earlier one.
                uint64_t jitter = jitterMs_ > 0 ? uint64_t((rng_ >> 8) % uint32_t(jitterMs_ * 1000)) : 0;
                pending_.push_back({now + uint64_t(delayMs_) * 1000 + jitter, src, ports_[i],
                                    std::vector<uint8_t>(buf, buf + got)});
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        now = NowUs();
        size_t kept = 0;
        for (size_t k = 0; k < pending_.size(); k++) {
            Pending& p = pending_[k];
            // Those not yet due slide down in order over the ones sent: with A and C due out of A,
            // B, C, D, B moves to 0 and D to 1, and the resize below cuts the list to 2.
            if (p.due > now) { if (kept != k) pending_[kept] = std::move(p); kept++; continue; }
            sockaddr_in to = {};
            to.sin_family = AF_INET;
            to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            to.sin_port = htons(p.to);
            sendto(sockets_[size_t(p.from)], p.bytes.data(), p.bytes.size(), 0,
                   reinterpret_cast<sockaddr*>(&to), sizeof to);
            carried_++;
        }
        pending_.resize(kept);
    }
}
