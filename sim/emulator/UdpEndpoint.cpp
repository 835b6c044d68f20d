/*
 * Wraps one non-blocking IPv4 datagram socket bound to the loopback address. The constructor binds
 * it and learns the actual port, recording any failure in error_. Receive and SendTo move whole
 * datagrams and carry the peer's address in UdpPeer, and PeerText formats that address for
 * messages.
 */
#include "emulator/UdpEndpoint.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace ostrevan::sim::emulator {

UdpEndpoint::UdpEndpoint(std::uint16_t port) {
    // Non-blocking, so Receive returns 0 instead of waiting when the poll loop finds nothing to
    // read.
    fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd_ < 0) {
        error_ = std::string("socket: ") + std::strerror(errno);
        return;
    }
    // Only the loopback address: the emulator is never reachable from another machine.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    local.sin_port = htons(port);
    if (bind(fd_, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        error_ = "bind 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return;
    }
    // Asks the kernel for the bound port, because with port 0 the kernel picks a free one, for
    // example 0 becoming 45123.
    socklen_t length = sizeof local;
    if (getsockname(fd_, reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        error_ = std::string("getsockname: ") + std::strerror(errno);
        return;
    }
    port_ = ntohs(local.sin_port);
}

UdpEndpoint::~UdpEndpoint() {
    if (fd_ >= 0) {
        close(fd_);
    }
}

// A datagram longer than `into` is cut to its size. An empty datagram and a read error both give
// 0.
std::size_t UdpEndpoint::Receive(std::span<std::uint8_t> into, UdpPeer& from) {
    socklen_t length = sizeof from.address;
    const ssize_t got = recvfrom(fd_, into.data(), into.size(), 0,
                                 reinterpret_cast<sockaddr*>(&from.address), &length);
    return got > 0 ? static_cast<std::size_t>(got) : 0;
}

// Only a datagram sent whole counts as success.
bool UdpEndpoint::SendTo(std::span<const std::uint8_t> bytes, const UdpPeer& to) {
    const ssize_t sent = sendto(fd_, bytes.data(), bytes.size(), 0,
                                reinterpret_cast<const sockaddr*>(&to.address), sizeof to.address);
    return sent == static_cast<ssize_t>(bytes.size());
}

std::string PeerText(const UdpPeer& peer) {
    std::array<char, INET_ADDRSTRLEN> text{};
    inet_ntop(AF_INET, &peer.address.sin_addr, text.data(), text.size());
    return std::string(text.data()) + ":" + std::to_string(ntohs(peer.address.sin_port));
}

} // namespace ostrevan::sim::emulator
