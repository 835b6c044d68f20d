/*
 * Turns a Modbus-form frame into status and reply slots. The announced byte count is clamped to
 * the data area, and that many slots are copied from frame slot 8 to reply slot 0.
 */
#include "driver/ModbusReply.h"

#include <algorithm>

namespace ostrevan {

namespace {

constexpr int kFrameCountHigh = 2;
constexpr int kFrameCountLow = 3;
constexpr int kFrameStatus = 7;
constexpr int kFrameData = 8;
constexpr int kFrameDataSlots = kKxdBufferSlots - kFrameData;

int ModbusDataSlots(const ReplyBuffer& frame) {
    // The 64-bit sum cannot overflow for any slot values. For example, high 1 and low 4 give 260
    // slots, high 5 gives more than 1016 and is cut to 1016, and a negative sum becomes 0.
    const std::int64_t count =
        std::int64_t{frame[kFrameCountHigh]} * 256 + std::int64_t{frame[kFrameCountLow]};
    return static_cast<int>(std::clamp<std::int64_t>(count, 0, kFrameDataSlots));
}

} // namespace

void UnpackModbusReply(const ReplyBuffer& frame, std::int32_t indicator, ReplyBuffer& reply,
                       std::int32_t& status, std::int32_t& replyValue) {
    // Status is zeroed first, so a non-zero indicator returns status 0 and leaves the reply
    // untouched.
    status = 0;
    replyValue = indicator;
    if (indicator != 0) {
        return;
    }
    status = frame[kFrameStatus];
    std::copy_n(frame.begin() + kFrameData, ModbusDataSlots(frame), reply.begin());
}

} // namespace ostrevan
