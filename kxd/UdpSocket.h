// A UDP socket for IPv4 datagrams, with waits bounded by a deadline.
#pragma once

#include "kxd/SerialLine.h"
#include "platform/OwnedHandle.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace ostrevan::kxd {

struct UdpPeer {
    std::uint32_t address = 0; // host byte order
    std::uint16_t port = 0;
    bool operator==(const UdpPeer&) const = default;
};

// The dotted IPv4 text as a peer address; nullopt when it is not one.
std::optional<std::uint32_t> ParseIpv4(const std::string& text);

class UdpSocket {
public:
    UdpSocket() = default;

    // Binds to the given local address and port (0: any free port).
    static std::optional<UdpSocket> Bind(std::uint32_t address, std::uint16_t port);

    bool SendTo(const UdpPeer& peer, std::span<const std::uint8_t> bytes);
    // Ties the socket to one peer: Send goes there, and the kernel drops datagrams from
    // anyone else before they are queued.
    bool Connect(const UdpPeer& peer);
    bool Send(std::span<const std::uint8_t> bytes);
    // The next datagram and its sender, or nullopt at the deadline or on an error.
    std::optional<std::vector<std::uint8_t>> ReceiveFrom(UdpPeer& from, SteadyTime deadline);

    UdpPeer LocalPeer() const;

private:
    explicit UdpSocket(platform::OwnedSocket fd) : fd_(std::move(fd)) {}
    platform::OwnedSocket fd_;
};

} // namespace ostrevan::kxd
