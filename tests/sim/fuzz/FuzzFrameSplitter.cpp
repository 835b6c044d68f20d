// The frame splitter on arbitrary byte streams cut at arbitrary places: every frame it
// gives passes its codec's checksum, no byte is lost or counted twice, and the module
// behind the responder survives whatever frames come out.
#include "module/Module.h"
#include "wire/FrameSplitter.h"
#include "wire/Responder.h"

#include <cstdlib>

using namespace ostrevan::sim;
using ostrevan::ModuleConfig;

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
