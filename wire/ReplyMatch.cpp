/*
 * Decides whether a reply frame answers a request frame. Each frame is decoded or checked with its
 * protocol's own functions, and only the fields that protocol repeats are compared.
 */
#include "wire/ReplyMatch.h"

#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

namespace ostrevan::wire {

namespace {

bool Torlink2Answers(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply) {
    const auto sent = torlink2::DecodeRequest(request);
    const auto got = torlink2::DecodeReply(reply);
    // The echo that EchoOf builds from the decoded request and its tag must equal the echo the
    // reply carries.
    return sent && got && got->echo == EchoOf(sent->request, sent->tag);
}

// Only address and function: a Modbus module fills the rest of its reply as it likes.
bool ModbusAnswers(std::span<const std::uint8_t> request, std::span<const std::uint8_t> reply) {
    const auto got = modbus::DecodeReply(reply);
    // The request is not decoded, only checked for length and CRC, so replies to any function can
    // match, including 0x01 to 0x06.
    if (request.size() < 4 || !modbus::CrcOk(request) || !got || got->address != request[0]) {
        return false;
    }
    if (got->exception != 0) {
        // For example, a request of function 0x45 is answered by an exception whose function byte
        // is 0xC5.
        return got->function == (request[1] | modbus::kExceptionFlag);
    }
    return got->function == request[1];
}

} // namespace

bool ReplyAnswers(Protocol protocol, std::span<const std::uint8_t> request,
                  std::span<const std::uint8_t> reply) {
    return protocol == Protocol::ModbusRtu ? ModbusAnswers(request, reply)
                                           : Torlink2Answers(request, reply);
}

} // namespace ostrevan::wire
