// The LAN converter: Torlink-2 frames in UDP datagrams (wire/LanDatagram.h) to the
// converter's address and port. Only datagrams from exactly that address and port, with
// the sequence number of the request under way and a Torlink-2 reply that answers it
// (wire/ReplyMatch.h; the request's tag is the low byte of its sequence number), count as
// its reply; a late reply to an earlier request is read and passed over, so nothing is
// emptied before a request. The sequence numbers of a connection start at a random value,
// so that a forged or stale reply cannot count on the first ones. The
// wait for a reply is the record's UDP time-out; the _SetConfig time-out is only kept for
// _GetConfig. Every datagram sent and received goes to the trace (WireTrace.h).
//
// Searching (_SetConfig's constant kScanConstant), the wait is _SetConfig's time-out, and a
// late reply is evidence of a module: a datagram that answers one of the last requests that
// got no answer in time (its sequence number and Torlink-2 echo) is reported as kLateReply
// (driver/ResultCodes.h), once, by an exchange that timed out or before a request is sent.
#pragma once

#include "kxd/Backend.h"
#include "kxd/UdpSocket.h"
#include "kxd/WireTrace.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace ostrevan::kxd {

class LanBackend : public Backend {
public:
    // code::kBadIpAddress, kBadParameter or kSocketOpen in `error` when nullopt.
    static std::optional<LanBackend> Open(const std::string& ip, std::uint32_t port,
                                          std::uint32_t timeoutMs, int& error);

    int SetConfig(const LinkConfig& config) override;
    int SendTorlink2(const Request& request, Reply& reply) override;

private:
    LanBackend(UdpSocket socket, UdpPeer converter, std::uint32_t timeoutMs, WireTrace trace);
    // Searching: a datagram that answers an earlier request which got no answer in time.
    void NoteLate(std::uint16_t sequence, const std::vector<std::uint8_t>& frame);
    // The late reply not yet reported, as the Torlink-2 form reports it.
    bool TakeLate(bool sent, Reply& reply);
    bool Searching() const;

    UdpSocket socket_;
    UdpPeer converter_;
    std::uint32_t timeoutMs_;
    std::uint16_t sequence_; // of the last request
    bool connected_ = false;
    WireTrace trace_;
    // Searching: the requests that got no answer in time, and the addresses of the modules
    // that answered one of them late, not reported yet.
    struct Sent {
        std::uint16_t sequence;
        std::vector<std::uint8_t> frame;
    };
    std::deque<Sent> unanswered_;
    std::deque<std::uint8_t> late_;
};

} // namespace ostrevan::kxd
