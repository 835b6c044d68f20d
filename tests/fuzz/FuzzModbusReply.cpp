// The driver binding's unpacking of a Modbus reply frame, on frames of any content: it
// writes only reply slots the frame's count covers (within the 1024 of the reply area, which
// lives on the heap here so that a write past it is caught), copies them unchanged, and
// leaves every other slot alone.
#include "driver/ModbusReply.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

using namespace ostrevan;

namespace {

constexpr std::int32_t kUntouched = 0x5EEDF00D;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// Slots 2 and 3 mostly small, as a library fills them, sometimes any 32-bit value.
std::int32_t CountSlot(FuzzedDataProvider& in) {
    return in.ConsumeBool() ? in.ConsumeIntegral<std::int32_t>()
                            : in.ConsumeIntegralInRange<std::int32_t>(-2, 256);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    auto frame = std::make_unique<ReplyBuffer>();
    auto reply = std::make_unique<ReplyBuffer>();
    reply->fill(kUntouched);
    const std::int32_t indicator =
        in.ConsumeIntegralInRange(0, 3) == 0 ? in.ConsumeIntegral<std::int32_t>() : 0;
    (*frame)[2] = CountSlot(in);
    (*frame)[3] = CountSlot(in);
    (*frame)[7] = in.ConsumeIntegral<std::int32_t>();
    for (std::size_t i = 8; i < frame->size() && in.remaining_bytes() > 0; ++i) {
        (*frame)[i] = in.ConsumeIntegral<std::int32_t>();
    }
    std::int32_t status = kUntouched;
    std::int32_t replyValue = kUntouched;
    UnpackModbusReply(*frame, indicator, *reply, status, replyValue);

    Require(replyValue == indicator);
    const std::int64_t announced = std::int64_t{(*frame)[2]} * 256 + (*frame)[3];
    const std::int64_t copied =
        indicator != 0 ? 0 : std::clamp<std::int64_t>(announced, 0, kKxdBufferSlots - 8);
    Require(status == (indicator != 0 ? 0 : (*frame)[7]));
    for (std::size_t i = 0; i < reply->size(); ++i) {
        const auto slot = static_cast<std::int64_t>(i);
        Require((*reply)[i] == (slot < copied ? (*frame)[i + 8] : kUntouched));
    }
    return 0;
}
