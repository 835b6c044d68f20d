// The decision whether a reply frame answers a request frame, on arbitrary pairs of frames:
// never crashes; what it accepts is a whole reply from the request's address; the module's
// own reply to any request it takes always answers it, and that reply with any one byte of
// what the protocol compares changed (Torlink-2: the whole echo; Modbus RTU: the address)
// never does.
#include "wire/FrameCodec.h"
#include "wire/ModbusRtu.h"
#include "wire/ReplyMatch.h"
#include "wire/Torlink2.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

using namespace ostrevan::wire;

namespace {

struct Sent {
    Request request;
    std::uint8_t tag = 0;
};

std::optional<Sent> DecodeSent(Protocol protocol, std::span<const std::uint8_t> frame) {
    if (protocol == Protocol::Torlink2) {
        const auto decoded = torlink2::DecodeRequest(frame);
        return decoded ? std::optional<Sent>(Sent{decoded->request, decoded->tag}) : std::nullopt;
    }
    const auto decoded = modbus::DecodeRequest(frame);
    if (!decoded || !decoded->request) {
        return std::nullopt;
    }
    return Sent{*decoded->request, 0};
}

// The address a reply frame comes from; nullopt when it is no whole reply.
std::optional<std::uint8_t> ReplyAddress(Protocol protocol, std::span<const std::uint8_t> frame) {
    if (protocol == Protocol::Torlink2) {
        const auto decoded = torlink2::DecodeReply(frame);
        return decoded ? std::optional<std::uint8_t>(decoded->echo.address) : std::nullopt;
    }
    const auto decoded = modbus::DecodeReply(frame);
    return decoded ? std::optional<std::uint8_t>(decoded->address) : std::nullopt;
}

std::uint8_t RequestAddress(std::span<const std::uint8_t> frame, Protocol protocol) {
    return protocol == Protocol::Torlink2 ? frame[1] : frame[0];
}

Reply ReplyFrom(std::span<const std::uint8_t> bytes) {
    std::array<std::uint8_t, 6> b{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), b.size()), b.begin());
    return Reply{b[0], b[1], {b[2], b[3], b[4], b[5]}};
}

void CheckEchoDecides(Protocol protocol, std::span<const std::uint8_t> request, const Sent& sent,
                      std::span<const std::uint8_t> extra) {
    const FrameCodec& codec = CodecFor(protocol);
    const Echo echo = EchoOf(sent.request, sent.tag);
    const Reply reply = ReplyFrom(extra);
    if (!ReplyAnswers(protocol, request, codec.buildReply(echo, reply))) {
        std::abort();
    }
    const std::uint8_t flip = extra.empty() || extra.back() == 0 ? 1 : extra.back();
    std::array<std::uint8_t Echo::*, 5> fields{&Echo::address, &Echo::tag, &Echo::command,
                                               &Echo::param, &Echo::item};
    const std::size_t compared = protocol == Protocol::ModbusRtu ? 1 : fields.size();
    for (auto field : std::span(fields).first(compared)) {
        Echo other = echo;
        other.*field = static_cast<std::uint8_t>(other.*field ^ flip);
        if (ReplyAnswers(protocol, request, codec.buildReply(other, reply))) {
            std::abort();
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const Protocol protocol = (data[0] & 1) != 0 ? Protocol::ModbusRtu : Protocol::Torlink2;
    const std::span<const std::uint8_t> rest(data + 2, size - 2);
    const std::size_t split = std::min<std::size_t>(data[1], rest.size());
    const auto request = rest.first(split);
    const auto reply = rest.subspan(split);

    if (ReplyAnswers(protocol, request, reply)) {
        const auto from = ReplyAddress(protocol, reply);
        if (!from || request.size() < 2 || *from != RequestAddress(request, protocol)) {
            std::abort();
        }
    }
    if (const auto sent = DecodeSent(protocol, request)) {
        CheckEchoDecides(protocol, request, *sent, reply);
    }
    return 0;
}
