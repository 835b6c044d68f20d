// The frame splitter on arbitrary byte streams cut at arbitrary places: every frame it
// gives passes its codec's checksum, no byte is lost or counted twice, and the module
// behind the responder survives whatever frames come out. The mutator splices well-formed
// frames of either protocol into most inputs, so that whole frames reach the module (at its
// default address, mostly).
#include "FrameMutation.h"
#include "module/Module.h"
#include "module/Responder.h"
#include "wire/FrameSplitter.h"

#include <cstdlib>

using namespace ostrevan::wire;
using namespace ostrevan::sim;
using ostrevan::ModuleConfig;

extern "C" std::size_t LLVMFuzzerCustomMutator(std::uint8_t* data, std::size_t size,
                                               std::size_t maxSize, unsigned seed) {
    fuzz::Random random(seed);
    size = LLVMFuzzerMutate(data, size, maxSize);
    if (random() % 4 == 0 || size < 2) {
        return size;
    }
    const FrameCodec& codec =
        CodecFor(random() % 2 == 0 ? Protocol::Torlink2 : Protocol::ModbusRtu);
    const Request request = fuzz::RandomRequest(random, ModuleConfig{}.Address);
    const std::uint8_t tag = fuzz::Byte(random);
    const auto frame = (data[0] & 1) != 0
                           ? codec.buildReply(EchoOf(request, tag), fuzz::RandomReply(random))
                           : codec.buildRequest(request, tag);
    if (size + frame.size() > maxSize) {
        return size;
    }
    const std::size_t at = 2 + random() % (size - 1);
    std::copy_backward(data + at, data + size, data + size + frame.size());
    std::copy(frame.begin(), frame.end(), data + at);
    return size + frame.size();
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    const Direction direction = (data[0] & 1) != 0 ? Direction::Reply : Direction::Request;
    const std::size_t piece = 1 + data[1] % 16;
    FrameSplitter splitter(direction, {Protocol::Torlink2, Protocol::ModbusRtu});
    Module module(ModuleOptions{}, ModuleConfig{}, Millis{0});
    std::size_t framed = 0;
    for (std::size_t at = 2; at < size; at += piece) {
        splitter.Feed(std::span(data + at, std::min(piece, size - at)));
        while (auto frame = splitter.Next()) {
            if (!CodecFor(frame->protocol).checksumOk(frame->bytes)) {
                std::abort();
            }
            framed += frame->bytes.size();
            if (direction == Direction::Request) {
                Serve(module, *frame, 9600, LineParity::None, Millis{static_cast<long>(at)});
            }
        }
    }
    if (framed + splitter.Discarded() + splitter.Pending() != size - 2) {
        std::abort();
    }
    return 0;
}
