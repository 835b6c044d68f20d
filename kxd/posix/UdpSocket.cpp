#include "kxd/UdpSocket.h"

#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>
#include <utility>

namespace ostrevan::kxd {

namespace {

sockaddr_in SocketAddress(const UdpPeer& peer) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(peer.address);
    address.sin_port = htons(peer.port);
    return address;
}

int MillisLeft(SteadyTime deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    return left.count() <= 0 ? 0 : static_cast<int>(left.count()) + 1;
}

constexpr std::size_t kLargestDatagram = 2048;

} // namespace

std::optional<std::uint32_t> ParseIpv4(const std::string& text) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) {
        return std::nullopt;
    }
    return ntohl(parsed.s_addr);
}

std::optional<UdpSocket> UdpSocket::Bind(std::uint32_t address, std::uint16_t port) {
    platform::OwnedSocket opened(::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!opened.Valid()) {
        return std::nullopt;
    }
    const int fd = opened.Get();
    UdpSocket socket(std::move(opened));
    const sockaddr_in local = SocketAddress(UdpPeer{address, port});
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0) {
        return std::nullopt;
    }
    return socket;
}

bool UdpSocket::SendTo(const UdpPeer& peer, std::span<const std::uint8_t> bytes) {
    const sockaddr_in target = SocketAddress(peer);
    const ssize_t sent = ::sendto(fd_.Get(), bytes.data(), bytes.size(), 0,
                                  reinterpret_cast<const sockaddr*>(&target), sizeof target);
    return sent == static_cast<ssize_t>(bytes.size());
}

bool UdpSocket::Connect(const UdpPeer& peer) {
    const sockaddr_in target = SocketAddress(peer);
    return ::connect(fd_.Get(), reinterpret_cast<const sockaddr*>(&target), sizeof target) == 0;
}

bool UdpSocket::Send(std::span<const std::uint8_t> bytes) {
    // A connected socket reports an earlier datagram that found no listener on the next
    // send, which then leaves nothing; the report is consumed, so the second try goes out.
    for (int attempt = 0; attempt < 2; ++attempt) {
        const ssize_t sent = ::send(fd_.Get(), bytes.data(), bytes.size(), 0);
        if (sent >= 0) {
            return sent == static_cast<ssize_t>(bytes.size());
        }
        if (errno != ECONNREFUSED) {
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
        pollfd waiter{fd_.Get(), POLLIN, 0};
        const int ready = ::poll(&waiter, 1, MillisLeft(deadline));
        // A signal ends the wait at once: the program's Ctrl-C handler looks after the
        // exchange, which it could not do for the rest of a long time-out.
        if (ready < 0) {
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
        socklen_t length = sizeof sender;
        const ssize_t n = ::recvfrom(fd_.Get(), buffer.data(), buffer.size(), 0,
                                     reinterpret_cast<sockaddr*>(&sender), &length);
        if (n >= 0) {
            from = UdpPeer{ntohl(sender.sin_addr.s_addr), ntohs(sender.sin_port)};
            return std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + n);
        }
        // A datagram that found no listener comes back as an error: taken as silence, so
        // the exchange ends at its time-out as when nothing answers.
        if (errno != EAGAIN && errno != ECONNREFUSED) {
            return std::nullopt;
        }
    }
}

UdpPeer UdpSocket::LocalPeer() const {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(fd_.Get(), reinterpret_cast<sockaddr*>(&local), &length) != 0) {
        return {};
    }
    return UdpPeer{ntohl(local.sin_addr.s_addr), ntohs(local.sin_port)};
}

} // namespace ostrevan::kxd
