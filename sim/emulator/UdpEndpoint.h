// The emulator's network side: one UDP socket on the loopback address, as the LAN converter
// would present the module's bus.
#pragma once

#include <cstddef>
#include <cstdint>
#include <netinet/in.h>
#include <span>
#include <string>

namespace ostrevan::sim::emulator {

struct UdpPeer {
    sockaddr_in address{};
};

class UdpEndpoint {
public:
    // Binds 127.0.0.1 and the port (0 = any free port); on failure Ok() is false.
    explicit UdpEndpoint(std::uint16_t port);
    ~UdpEndpoint();
    UdpEndpoint(const UdpEndpoint&) = delete;
    UdpEndpoint& operator=(const UdpEndpoint&) = delete;

    bool Ok() const { return error_.empty(); }
    const std::string& Error() const { return error_; }

    int Fd() const { return fd_; }
    std::uint16_t Port() const { return port_; }

    // One datagram; 0 when none is waiting.
    std::size_t Receive(std::span<std::uint8_t> into, UdpPeer& from);
    bool SendTo(std::span<const std::uint8_t> bytes, const UdpPeer& to);

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
    std::string error_;
};

std::string PeerText(const UdpPeer& peer);

} // namespace ostrevan::sim::emulator
