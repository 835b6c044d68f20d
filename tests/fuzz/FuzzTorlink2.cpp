// Torlink-2 decoders: never crash, and whatever they accept encodes back to the same bytes.
// The mutator reseals most inputs as a request or a reply, so that the checks behind the
// checksum are reached; one input in eight keeps libFuzzer's raw mutation.
#include "FrameMutation.h"
#include "wire/Torlink2.h"

#include <cstdlib>

using namespace ostrevan::wire;

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
    fuzz::Random random(seed);
    const unsigned choice = random() % 8;
    if (choice == 1) {
        const Request request = fuzz::RandomRequest(random, fuzz::Byte(random));
        const auto frame = random() % 2 == 0
                               ? torlink2::EncodeRequest(request, fuzz::Byte(random))
                               : torlink2::EncodeReply(EchoOf(request, fuzz::Byte(random)),
                                                       fuzz::RandomReply(random));
        return fuzz::Put(frame, data, size, maxSize);
    }
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (choice == 0) {
        return size;
    }
    const bool asRequest = random() % 2 == 0;
    if (!fuzz::Resize(data, size, maxSize,
                      asRequest ? torlink2::kRequestLength : torlink2::kReplyLength)) {
        return size;
    }
    if (random() % 8 != 0) {
        data[0] = asRequest ? torlink2::kRequestStart : torlink2::kReplyStart;
    }
    data[size - 1] = torlink2::Checksum(std::span(data + 1, size - 2));
    return size;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    if (const auto request = torlink2::DecodeRequest(bytes)) {
        const auto again = torlink2::EncodeRequest(request->request, request->tag);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
            std::abort();
        }
    }
    if (const auto reply = torlink2::DecodeReply(bytes)) {
        const auto again = torlink2::EncodeReply(reply->echo, reply->reply);
        if (!std::equal(again.begin(), again.end(), bytes.begin(), bytes.end())) {
            std::abort();
        }
    }
    return 0;
}
