#pragma once

// A TCP relay on 127.0.0.1 between one client and a server, for faults that a server library
// cannot make itself: it forwards the client's bytes unchanged and can deliver each chunk the
// server sends in two TCP segments, the second one a moment later, so the client sees a reply
// arrive in parts.

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

namespace sim {

class segment_relay {
public:
    explicit segment_relay(std::uint16_t server_port);
    ~segment_relay();
    segment_relay(const segment_relay&) = delete;
    segment_relay& operator=(const segment_relay&) = delete;

    bool start();
    void stop();
    std::uint16_t port() const { return port_; }

    // 0 first bytes: forward unchanged. Otherwise send that many bytes of each chunk from the
    // server, then the rest gap_ms later.
    void split_replies(int first_bytes, int gap_ms);
    int replies_split() const { return replies_split_; }

private:
    void run();
    void serve(int client);

    std::uint16_t server_port_;
    std::uint16_t port_ = 0;
    int listen_socket_ = -1;
    std::thread thread_;
    std::atomic<bool> stopping_ { false };
    std::atomic<int> first_bytes_ { 0 };
    std::atomic<int> gap_ms_ { 0 };
    std::atomic<int> replies_split_ { 0 };
};

} // namespace sim
