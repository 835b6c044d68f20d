// The UDP socket over Winsock.
#include "kxd/UdpSocket.h"

#include <array>
#include <utility>
#include <winsock2.h>
#include <ws2tcpip.h>

namespace ostrevan::kxd {

namespace {

// Once per process, before the first socket; never undone, the library may be unloaded
// while another user of Winsock in the process still needs it.
bool WinsockReady() {
    static const bool ready = [] {
        WSADATA data{};
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return ready;
}

sockaddr_in SocketAddress(const UdpPeer& peer) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(peer.address);
    address.sin_port = htons(peer.port);
    return address;
}

long MillisLeft(SteadyTime deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<long>(left.count()) + 1;
}

constexpr std::size_t kLargestDatagram = 2048;

// An earlier datagram that found no listener is reported on the socket as a reset.
bool NoListener(int error) {
    return error == WSAECONNRESET || error == WSAECONNREFUSED;
}

} // namespace

std::optional<std::uint32_t> ParseIpv4(const std::string& text) {
    if (!WinsockReady()) {
        return std::nullopt;
    }
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) {
        return std::nullopt;
    }
    return ntohl(parsed.s_addr);
}

std::optional<UdpSocket> UdpSocket::Bind(std::uint32_t address, std::uint16_t port) {
    if (!WinsockReady()) {
        return std::nullopt;
    }
    platform::OwnedSocket opened(
        ::WSASocketW(AF_INET, SOCK_DGRAM, IPPROTO_UDP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT));
    if (!opened.Valid()) {
        return std::nullopt;
    }
    const auto fd = static_cast<SOCKET>(opened.Get());
    UdpSocket socket(std::move(opened));
    u_long nonBlocking = 1;
    const sockaddr_in local = SocketAddress(UdpPeer{address, port});
    if (::ioctlsocket(fd, static_cast<long>(FIONBIO), &nonBlocking) != 0 ||
        ::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return std::nullopt;
    }
    return socket;
}

bool UdpSocket::SendTo(const UdpPeer& peer, std::span<const std::uint8_t> bytes) {
    const sockaddr_in target = SocketAddress(peer);
    const int sent = ::sendto(fd_.Get(), reinterpret_cast<const char*>(bytes.data()),
                              static_cast<int>(bytes.size()), 0,
                              reinterpret_cast<const sockaddr*>(&target), sizeof target);
    return sent == static_cast<int>(bytes.size());
}

bool UdpSocket::Connect(const UdpPeer& peer) {
    const sockaddr_in target = SocketAddress(peer);
    return ::connect(fd_.Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
}

bool UdpSocket::Send(std::span<const std::uint8_t> bytes) {
    // A connected socket reports an earlier datagram that found no listener on the next
    // send, which then leaves nothing; the report is consumed, so the second try goes out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int sent = ::send(fd_.Get(), reinterpret_cast<const char*>(bytes.data()),
                                static_cast<int>(bytes.size()), 0);
        if (sent != SOCKET_ERROR) {
            return sent == static_cast<int>(bytes.size());
        }
        if (!NoListener(::WSAGetLastError())) {
            return false;
        }
    }
    return false;
}

std::optional<std::vector<std::uint8_t>> UdpSocket::ReceiveFrom(UdpPeer& from,
                                                                SteadyTime deadline) {
    // The wait comes first: a reply is hardly ever queued the moment a request leaves, so
    // a read before it would only fail.
    for (;;) {
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd_.Get(), &readable);
        const long left = MillisLeft(deadline);
        timeval wait{left / 1000, (left % 1000) * 1000};
        const int ready = ::select(0, &readable, nullptr, nullptr, &wait);
        if (ready == SOCKET_ERROR) {
            return std::nullopt;
        }
        if (ready == 0) {
            if (MillisLeft(deadline) == 0) {
                return std::nullopt;
            }
            continue;
        }
        // Received on the stack and copied at its size: a reply is a few bytes.
        std::array<std::uint8_t, kLargestDatagram> buffer;
        sockaddr_in sender{};
        int length = sizeof sender;
        const int n = ::recvfrom(fd_.Get(), reinterpret_cast<char*>(buffer.data()),
                                 static_cast<int>(buffer.size()), 0,
                                 reinterpret_cast<sockaddr*>(&sender), &length);
        if (n != SOCKET_ERROR) {
            from = UdpPeer{ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
            return std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n);
        }
        // A datagram that found no listener comes back as an error: taken as silence, so
        // the exchange ends at its time-out as when nothing answers.
        const int error = ::WSAGetLastError();
        if (error != WSAEWOULDBLOCK && !NoListener(error)) {
            return std::nullopt;
        }
    }
}

UdpPeer UdpSocket::LocalPeer() const {
    sockaddr_in local{};
    int length = sizeof local;
    if (::getsockname(fd_.Get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return {};
    }
    return UdpPeer{ntohl(local.sin_addr.s_addr), ntohs(local.sin_port)};
}

} // namespace ostrevan::kxd
