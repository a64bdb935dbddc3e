#include "sim/modbus/segment_relay.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr int poll_step_ms = 10;

bool send_all(int socket, const char* data, std::size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= std::size_t(sent);
    }
    return true;
}

} // namespace

segment_relay::segment_relay(std::uint16_t server_port)
    : server_port_(server_port)
{
}

segment_relay::~segment_relay()
{
    stop();
}

bool segment_relay::start()
{
    listen_socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listen_socket_ < 0)
        return false;
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(listen_socket_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0
        || ::listen(listen_socket_, 1) != 0
        || ::getsockname(listen_socket_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(listen_socket_);
        listen_socket_ = -1;
        return false;
    }
    port_ = ntohs(address.sin_port);
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
    return true;
}

void segment_relay::stop()
{
    stopping_ = true;
    if (thread_.joinable())
        thread_.join();
    if (listen_socket_ >= 0) {
        ::close(listen_socket_);
        listen_socket_ = -1;
    }
}

void segment_relay::split_replies(int first_bytes, int gap_ms)
{
    first_bytes_ = first_bytes;
    gap_ms_ = gap_ms;
}

void segment_relay::run()
{
    while (!stopping_) {
        pollfd watched { listen_socket_, POLLIN, 0 };
        if (::poll(&watched, 1, poll_step_ms) <= 0)
            continue;
        const int client = ::accept4(listen_socket_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client >= 0) {
            serve(client);
            ::close(client);
        }
    }
}

void segment_relay::serve(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(server_port_);
    if (server < 0
        || ::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        if (server >= 0)
            ::close(server);
        return;
    }
    // Each send leaves as a segment of its own instead of being coalesced.
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);

    char buffer[4096];
    while (!stopping_) {
        pollfd watched[2] = { { client, POLLIN, 0 }, { server, POLLIN, 0 } };
        if (::poll(watched, 2, poll_step_ms) <= 0)
            continue;
        if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0 || !send_all(server, buffer, std::size_t(got)))
                break;
        }
        if (watched[1].revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t got = ::recv(server, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            const int first = first_bytes_;
            if (first > 0 && got > first) {
                if (!send_all(client, buffer, std::size_t(first)))
                    break;
                ++replies_split_;
                std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms_.load()));
                if (!send_all(client, buffer + first, std::size_t(got - first)))
                    break;
            } else if (!send_all(client, buffer, std::size_t(got))) {
                break;
            }
        }
    }
    ::close(server);
}

} // namespace sim
