/*
 * Runs one request-reply exchange with the LAN converter at a time. Open checks the address, port
 * and time-out and binds a socket; SetConfig keeps the link settings; SendTorlink2 connects on
 * first use, sends one numbered datagram and reads until a matching reply comes or the deadline
 * passes. While searching, SendTorlink2 and NoteLate fill two queues: unanswered_ holds the
 * requests that timed out, and late_ the addresses of modules that answered one of them
 * afterwards. TakeLate hands those addresses out one per call, either before a send or after a
 * time-out.
 */
#include "kxd/LanBackend.h"

#include "kxd/ErrorTexts.h"
#include "wire/LanDatagram.h"
#include "wire/ReplyMatch.h"
#include "wire/Torlink2.h"

#include <algorithm>

namespace ostrevan::kxd {

namespace {

// Requests remembered, while searching, for a late reply to answer.
constexpr std::size_t kMostUnanswered = 256;

} // namespace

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
    // The upper bound matters because port is cast to uint16_t below, where 65536 would silently
    // become 0.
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
    // Leaving search mode drops both queues, so a search started later cannot report replies to
    // requests of an earlier one; staying in search keeps them across new settings.
    if (!Searching()) {
        unanswered_.clear();
        late_.clear();
    }
    return code::kOk;
}

bool LanBackend::Searching() const {
    return config_.constant == static_cast<std::uint32_t>(code::kScanConstant);
}

void LanBackend::NoteLate(std::uint16_t sequence, const std::vector<std::uint8_t>& frame) {
    // Both the 16-bit sequence and the Torlink-2 echo must match; the first match is removed, so
    // each late reply is counted once.
    const auto asked = std::find_if(unanswered_.begin(), unanswered_.end(), [&](const Sent& sent) {
        return sent.sequence == sequence && ReplyAnswers(Protocol::Torlink2, sent.frame, frame);
    });
    if (asked != unanswered_.end()) {
        late_.push_back(asked->frame[1]); // the address, behind the start byte
        unanswered_.erase(asked);
    }
}

bool LanBackend::TakeLate(bool sent, Reply& reply) {
    if (!Searching() || late_.empty()) {
        return false;
    }
    reply = Reply{};
    reply.status = static_cast<std::uint8_t>(code::kLateReply);
    // Byte 0 is 1 when this exchange's own request went out and timed out, 0 when the report comes
    // before sending; then the module address and two zero bytes.
    reply.bytes = {static_cast<std::uint8_t>(sent ? 1 : 0), late_.front(), 0, 0};
    late_.pop_front();
    return true;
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
    // A pending late reply is reported in place of this request: nothing is sent and sequence_
    // does not move.
    if (TakeLate(false, reply)) {
        return code::kOk;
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
    const auto wait = std::chrono::milliseconds(Searching() ? config_.timeoutMs : timeoutMs_);
    // A single deadline for the whole loop, so datagrams that are passed over do not lengthen the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    for (;;) {
        UdpPeer from;
        const auto bytes = socket_.ReceiveFrom(from, deadline);
        if (!bytes) {
            break;
        }
        trace_.Received(*bytes);
        // The connected socket already keeps other senders out; the check is one compare
        // and keeps the rule visible where the reply is accepted.
        const auto incoming = lan::Decode(*bytes);
        if (!(from == converter_) || !incoming) {
            continue;
        }
        // Another sequence number means a reply to an earlier request; outside a search it is
        // simply dropped.
        if (incoming->sequence != sequence_) {
            if (Searching()) {
                NoteLate(incoming->sequence, incoming->frame);
            }
            continue;
        }
        const auto decoded = torlink2::DecodeReply(incoming->frame);
        // A datagram with this sequence whose frame fails to decode ends the exchange at once,
        // rather than waiting on.
        if (!decoded) {
            return code::kChecksum;
        }
        if (!ReplyAnswers(Protocol::Torlink2, outgoing.frame, incoming->frame)) {
            continue;
        }
        reply = decoded->reply;
        return code::kOk;
    }
    if (Searching()) {
        // Capped at kMostUnanswered entries; the oldest request is forgotten first.
        unanswered_.push_back(Sent{sequence_, outgoing.frame});
        if (unanswered_.size() > kMostUnanswered) {
            unanswered_.pop_front();
        }
        // A late reply noted during this wait, even one to an older request, is reported now with
        // flag 1, and the call returns kOk rather than kTimeout.
        if (TakeLate(true, reply)) {
            return code::kOk;
        }
    }
    return code::kTimeout;
}

} // namespace ostrevan::kxd
