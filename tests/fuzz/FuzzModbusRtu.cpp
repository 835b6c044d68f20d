// Modbus RTU decoders: never crash; the CRC test agrees with the CRC; an accepted request or
// exception encodes back to the same bytes, and an accepted reply's data fits its frame. The
// mutator reseals most inputs as a request, a reply or an exception with a count that matches and a
// good CRC, so that the checks behind the CRC are reached; one input in eight keeps libFuzzer's raw
// mutation.
#include "FrameMutation.h"
#include "wire/ModbusRtu.h"

#include <cstdlib>

using namespace ostrevan::wire;

namespace {

// Bytes of a reply before its data, and of a request before its count of data bytes.
constexpr std::size_t kReplyHead =
    modbus::kReplyLength - modbus::kReplyDataBytes - modbus::kCrcLength;
constexpr std::size_t kRequestHead = 4;
constexpr std::size_t kRequestCount = modbus::kRequestLength - kRequestHead - modbus::kCrcLength;

std::vector<std::uint8_t> RandomFrame(fuzz::Random& random) {
    const Request request = fuzz::RandomRequest(random, fuzz::Byte(random));
    switch (random() % 3) {
    case 0:
        return modbus::EncodeRequest(request);
    case 1:
        return modbus::EncodeReply(EchoOf(request, fuzz::Byte(random)), fuzz::RandomReply(random));
    default:
        return modbus::EncodeException(request.address, fuzz::Byte(random), fuzz::Byte(random));
    }
}

void PutCount(std::uint8_t* data, std::size_t count) {
    data[2] = static_cast<std::uint8_t>(count >> 8);
    data[3] = static_cast<std::uint8_t>(count);
}

// Gives the mutated bytes the shape of one kind of frame; false when they do not fit.
bool Shape(fuzz::Random& random, std::uint8_t* data, std::size_t& size, std::size_t maxSize) {
    switch (random() % 4) {
    case 0:
        if (!fuzz::Resize(data, size, maxSize, modbus::kRequestLength)) {
            return false;
        }
        data[1] = modbus::kFunction;
        PutCount(data, random() % 8 == 0 ? fuzz::Byte(random) : kRequestCount);
        if (random() % 8 != 0) {
            data[kRequestHead] = data[0];
        }
        return true;
    case 1: {
        const std::size_t count = random() % 8 == 0 ? random() % 300 : random() % 9;
        if (!fuzz::Resize(data, size, maxSize, kReplyHead + count + modbus::kCrcLength)) {
            return false;
        }
        data[1] = modbus::kFunction;
        PutCount(data, count);
        return true;
    }
    case 2:
        if (!fuzz::Resize(data, size, maxSize, modbus::kExceptionLength)) {
            return false;
        }
        data[1] |= modbus::kExceptionFlag;
        return true;
    default:
        return size > modbus::kCrcLength;
    }
}

} // namespace

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
    fuzz::Random random(seed);
    const unsigned choice = random() % 8;
    if (choice == 1) {
        return fuzz::Put(RandomFrame(random), data, size, maxSize);
    }
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (choice == 0 || !Shape(random, data, size, maxSize)) {
        return size;
    }
    const std::uint16_t crc = modbus::Crc16(std::span(data, size - modbus::kCrcLength));
    data[size - 2] = static_cast<std::uint8_t>(crc & 0xFF);
    data[size - 1] = static_cast<std::uint8_t>(crc >> 8);
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    const bool crcOk =
        size > modbus::kCrcLength && modbus::Crc16(bytes.first(size - modbus::kCrcLength)) ==
                                         (bytes[size - 2] | bytes[size - 1] << 8);
    if (modbus::CrcOk(bytes) != crcOk) {
        std::abort();
    }
    if (const auto request = modbus::DecodeRequest(bytes)) {
        if (request->exception == 0) {
            const auto again = modbus::EncodeRequest(*request->request);
            if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
                std::abort();
            }
        }
    }
    if (const auto reply = modbus::DecodeReply(bytes)) {
        if (reply->exception != 0) {
            const auto again =
                modbus::EncodeException(reply->address, reply->function & 0x7F, reply->exception);
            if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
                std::abort();
            }
        } else if (reply->data.size() + kReplyHead + modbus::kCrcLength != size) {
            std::abort();
        }
    }
    return 0;
}
