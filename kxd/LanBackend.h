// The LAN converter: Torlink-2 frames in UDP datagrams (wire/LanDatagram.h) to the
// converter's address and port. Only datagrams from exactly that address and port, with
// the sequence number of the request under way and a Torlink-2 reply that answers it
// (wire/ReplyMatch.h; the request's tag is the low byte of its sequence number), count as
// its reply; a late reply to an earlier request is read and passed over, so nothing is
// emptied before a request. The sequence numbers of a connection start at a random value,
// so that a forged or stale reply cannot count on the first ones. The
// wait for a reply is the record's UDP time-out; the _SetConfig time-out is only kept for
// _GetConfig. Every datagram sent and received goes to the trace (WireTrace.h).
#pragma once

#include "kxd/Backend.h"
#include "kxd/UdpSocket.h"
#include "kxd/WireTrace.h"

#include <optional>
#include <string>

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

    UdpSocket socket_;
    UdpPeer converter_;
    std::uint32_t timeoutMs_;
    std::uint16_t sequence_; // of the last request
    bool connected_ = false;
    WireTrace trace_;
};

} // namespace ostrevan::kxd
