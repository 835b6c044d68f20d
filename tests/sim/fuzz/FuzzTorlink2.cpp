// Torlink-2 decoders: never crash, and whatever they accept encodes back to the same bytes.
#include "wire/Torlink2.h"

#include <cstdlib>

using namespace ostrevan::sim;

// Tries the input as both a request and a reply. Each one that is accepted is encoded again, the
// reply from its address and reply fields. std::equal over both full ranges then catches a length
// difference as well as a changed byte, and std::abort reports the mismatch to the fuzzer.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto request = torlink2::DecodeRequest(bytes)) {
        const auto again = torlink2::EncodeRequest(*request);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
            std::abort();
        }
    }
    if (const auto reply = torlink2::DecodeReply(bytes)) {
        const auto again = torlink2::EncodeReply(reply->address, reply->reply);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
            std::abort();
        }
    }
    return 0;
}
