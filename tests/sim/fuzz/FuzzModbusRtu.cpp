// Modbus RTU decoders: never crash; an accepted request or exception encodes back to the
// same bytes, and an accepted reply's data fits its frame.
#include "wire/ModbusRtu.h"

#include <cstdlib>

using namespace ostrevan::sim;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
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
        } else if (reply->data.size() + 10 != size) {
            std::abort();
        }
    }
    return 0;
}
