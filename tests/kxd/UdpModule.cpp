/*
 * Answers emulated-module requests over loopback UDP on a background thread. Run receives each
 * datagram, decodes it, logs its sequence, serves its frame through the module and sends the
 * encoded reply back to the sender. Queued plans change how replies go out, one per reply. lock_
 * guards the plans, the pending repeat and the sequence log shared with the test thread.
 */
#include "UdpModule.h"

#include "module/Responder.h"
#include "wire/FrameSplitter.h"
#include "wire/LanDatagram.h"

#include "support/WaitUntil.h"

#include <stdexcept>

namespace ostrevan::kxd::test {

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;

UdpSocket BindLoopback() {
    // Port 0 lets the system pick a free port, which Port() reads back.
    auto socket = UdpSocket::Bind(kLoopback, 0);
    if (!socket) {
        throw std::runtime_error("cannot bind a loopback UDP socket");
    }
    return std::move(*socket);
}

} // namespace

UdpModule::UdpModule(const ModuleConfig& stored)
    : socket_(BindLoopback()), stranger_(BindLoopback()),
      module_(ModuleOptions{}, stored, Millis{0}) {
    // Started last, once both sockets and the module exist, since Run uses them.
    thread_ = std::thread([this] { Run(); });
}

UdpModule::~UdpModule() {
    // Run sees stop_ within one 20 ms receive wait, so the join cannot hang.
    stop_ = true;
    thread_.join();
}

void UdpModule::Plan(UdpMisdeed misdeed) {
    std::lock_guard guard(lock_);
    plans_.push_back(misdeed);
}

bool UdpModule::WaitForHeard(int count) const {
    return testsupport::WaitUntil([&] { return heard_ >= count; });
}

std::vector<std::uint16_t> UdpModule::Sequences() {
    std::lock_guard guard(lock_);
    return sequences_;
}

void UdpModule::Run() {
    while (!stop_) {
        UdpPeer from;
        const auto bytes = socket_.ReceiveFrom(from, std::chrono::steady_clock::now() +
                                                         std::chrono::milliseconds(20));
        if (!bytes) {
            continue;
        }
        const auto datagram = lan::Decode(*bytes);
        if (!datagram) {
            continue;
        }
        // Held through serving and sending, so a Plan call lands between two replies, never inside
        // one.
        std::lock_guard guard(lock_);
        sequences_.push_back(datagram->sequence);
        ++heard_;
        const Served served = Serve(module_, wire::Frame{Protocol::Torlink2, datagram->frame},
                                    datagram->baud, LineParity::None, Millis{0});
        // With no reply, no plan is used and a pending repeat waits.
        if (served.bytes.empty()) {
            continue;
        }
        const auto reply = lan::Encode({datagram->sequence, datagram->baud, served.bytes});
        // The stale copy goes first, so the library meets the old sequence just before the one it
        // expects.
        if (!repeat_.empty()) {
            socket_.SendTo(from, repeat_);
            repeat_.clear();
        }
        if (plans_.empty()) {
            socket_.SendTo(from, reply);
            continue;
        }
        const UdpMisdeed misdeed = plans_.front();
        plans_.pop_front();
        switch (misdeed) {
        case UdpMisdeed::Drop:
            break;
        case UdpMisdeed::FromAnotherPort:
            stranger_.SendTo(from, reply);
            break;
        case UdpMisdeed::RepeatLater:
            socket_.SendTo(from, reply);
            repeat_ = reply;
            break;
        }
    }
}

} // namespace ostrevan::kxd::test
