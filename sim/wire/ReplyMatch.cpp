/*
 * Decides whether a received frame answers a sent request. It decodes both frames with the
 * protocol's codec and compares the echo in the reply with the echo expected from the request and
 * its tag. For Modbus, exception replies carry no echo, so they match on address and flagged
 * function alone. A frame that either codec cannot decode never counts as an answer.
 */
#include "wire/ReplyMatch.h"

#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

namespace ostrevan::sim {

namespace {

bool Torlink2Answers(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply) {
    const auto sent = torlink2::DecodeRequest(request);
    const auto got = torlink2::DecodeReply(reply);
    return sent && got && got->echo == EchoOf(sent->request, sent->tag);
}

bool ModbusAnswers(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply) {
    const auto sent = modbus::DecodeRequest(request);
    const auto got = modbus::DecodeReply(reply);
    if (!sent || !got) {
        return false;
    }
    // Example: for a request with function 0x45, only an exception with function 0xC5 from the
    // same address matches.
    if (got->exception != 0) {
        return got->address == sent->address &&
               got->function == (sent->function | modbus::kExceptionFlag);
    }
    // A request the module must refuse is answered by an exception only.
    if (!sent->request) {
        return false;
    }
    // EchoIn gives nullopt for a reply of another count, which then counts as no answer.
    const auto echo = modbus::EchoIn(*got);
    return echo && *echo == EchoOf(*sent->request, sent->tag);
}

} // namespace

bool ReplyAnswers(Protocol protocol, std::span<const std::uint8_t> request,
                  std::span<const std::uint8_t> reply) {
    return protocol == Protocol::ModbusRtu ? ModbusAnswers(request, reply)
                                           : Torlink2Answers(request, reply);
}

} // namespace ostrevan::sim
