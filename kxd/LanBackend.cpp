#include "kxd/LanBackend.h"

#include "kxd/ErrorTexts.h"
#include "wire/LanDatagram.h"
#include "wire/ReplyMatch.h"
#include "wire/Torlink2.h"

namespace ostrevan::kxd {

LanBackend::LanBackend(UdpSocket socket, UdpPeer converter, std::uint32_t timeoutMs,
                       WireTrace trace)
    : socket_(std::move(socket)), converter_(converter), timeoutMs_(timeoutMs),
      sequence_(static_cast<std::uint16_t>(RandomStart())), trace_(std::move(trace)) {}

std::optional<LanBackend> LanBackend::Open(const std::string& ip, std::uint32_t port,
                                           std::uint32_t timeoutMs, int& error) {
    const auto address = ParseIpv4(ip);
    if (!address) {
        error = code::kBadIpAddress;
        return std::nullopt;
    }
    if (port == 0 || port > 65535 || timeoutMs == 0) {
        error = code::kBadParameter;
        return std::nullopt;
    }
    auto socket = UdpSocket::Bind(0, 0);
    if (!socket) {
        error = code::kSocketOpen;
        return std::nullopt;
    }
    error = code::kOk;
    return LanBackend(std::move(*socket), UdpPeer{*address, static_cast<std::uint16_t>(port)},
                      timeoutMs, WireTrace("KXD330 " + ip + ":" + std::to_string(port)));
}

int LanBackend::SetConfig(const LinkConfig& config) {
    if (!IsModuleBaud(config.baud)) {
        return code::kBadParameter;
    }
    config_ = config;
    return code::kOk;
}

int LanBackend::SendTorlink2(const Request& request, Reply& reply) {
    // Connected on the first request rather than at _Init, so that an address the system
    // cannot route to fails the exchange, as a send to it would, and not the connection.
    if (!connected_) {
        if (!socket_.Connect(converter_)) {
            return code::kSendFailed;
        }
        connected_ = true;
    }
    ++sequence_;
    const lan::Datagram outgoing{
        sequence_, config_.baud,
        torlink2::EncodeRequest(request, static_cast<std::uint8_t>(sequence_))};
    const auto datagram = lan::Encode(outgoing);
    if (!socket_.Send(datagram)) {
        return code::kSendFailed;
    }
    trace_.Sent(datagram);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs_);
    for (;;) {
        UdpPeer from;
        const auto bytes = socket_.ReceiveFrom(from, deadline);
        if (!bytes) {
            return code::kTimeout;
        }
        trace_.Received(*bytes);
        // The connected socket already keeps other senders out; the check is one compare
        // and keeps the rule visible where the reply is accepted.
        const auto incoming = lan::Decode(*bytes);
        if (!(from == converter_) || !incoming || incoming->sequence != sequence_) {
            continue;
        }
        const auto decoded = torlink2::DecodeReply(incoming->frame);
        if (!decoded) {
            return code::kChecksum;
        }
        if (!ReplyAnswers(Protocol::Torlink2, outgoing.frame, incoming->frame)) {
            continue;
        }
        reply = decoded->reply;
        return code::kOk;
    }
}

} // namespace ostrevan::kxd
