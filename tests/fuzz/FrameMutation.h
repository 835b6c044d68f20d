// Pieces of the frame fuzzers' custom mutators. A mutated frame almost never keeps a good
// checksum, so the decoders would only ever see their first check fail; these build
// well-formed frames from random fields through the codecs themselves (so that a change of a
// frame's layout carries over) and reseal mutated bytes.
#pragma once

#include "transaction/Commands.h"
#include "wire/Request.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

extern "C" std::size_t LLVMFuzzerMutate(std::uint8_t* data, std::size_t size, std::size_t maxSize);

namespace ostrevan::wire::fuzz {

using Random = std::minstd_rand;

inline std::uint8_t Byte(Random& random) {
    return static_cast<std::uint8_t>(random());
}

// A request of one of the commands the program sends (with its usual Param and the item or
// restart code where it has one), or of random fields.
inline Request RandomRequest(Random& random, std::uint8_t address) {
    static constexpr std::array<std::array<std::uint8_t, 2>, 10> kCommands{{
        {command::kIdentify, command::kIdentifyNameLow},
        {command::kIdentify, command::kIdentifyNameHigh},
        {command::kIdentify, command::kIdentifyVersion},
        {command::kReadItem, command::kItemParam},
        {command::kWriteItem, command::kItemParam},
        {command::kOutputs, command::kSetAllOutputs},
        {command::kOutputs, command::kRestart},
        {command::kReadStatus, command::kStatusParam},
        {command::kClearStatus, command::kStatusParam},
        {0, 0},
    }};
    static constexpr std::array<std::uint8_t, 6> kItems{63, 62, 60, 59, 52, 32};
    Request request;
    request.address = random() % 8 == 0 ? Byte(random) : address;
    const auto& chosen = kCommands[random() % kCommands.size()];
    request.command = chosen[0];
    request.param = chosen[1];
    for (auto& byte : request.data) {
        byte = Byte(random);
    }
    if (request.command == 0) {
        request.command = Byte(random);
        request.param = Byte(random);
    } else if (request.command == command::kReadItem || request.command == command::kWriteItem) {
        request.data[1] = request.data[2] = kItems[random() % kItems.size()];
        request.data[3] = request.data[4] = static_cast<std::uint8_t>(random() % 4);
    } else if (request.param == command::kRestart) {
        std::copy(command::kRestartCode.begin(), command::kRestartCode.end(),
                  request.data.begin() + 1);
    }
    return request;
}

inline Reply RandomReply(Random& random) {
    Reply reply;
    reply.status = random() % 4 == 0 ? Byte(random) : 0;
    reply.value = Byte(random);
    for (auto& byte : reply.bytes) {
        byte = Byte(random);
    }
    return reply;
}

// Copies a frame into the fuzzer's buffer; the old size when it does not fit.
inline std::size_t Put(const std::vector<std::uint8_t>& frame, std::uint8_t* data, std::size_t size,
                       std::size_t maxSize) {
    if (frame.size() > maxSize) {
        return size;
    }
    std::copy(frame.begin(), frame.end(), data);
    return frame.size();
}

// Grows (with zeros) or cuts the bytes to `length`; false when the buffer is too small.
inline bool Resize(std::uint8_t* data, std::size_t& size, std::size_t maxSize, std::size_t length) {
    if (length > maxSize) {
        return false;
    }
    if (length > size) {
        std::memset(data + size, 0, length - size);
    }
    size = length;
    return true;
}

} // namespace ostrevan::wire::fuzz
