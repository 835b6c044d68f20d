// Unpacking of the reply frame a Modbus-form driver library fills, apart from the call so
// that it can be checked on any frame.
#pragma once

#include "driver/KXDxxx.h"

#include <cstdint>

namespace ostrevan {

// The frame holds the byte count in slots 2 (high) and 3 (low), the status in slot 7 and the
// data from slot 8. Status and reply value come from the frame and the library's error
// indicator; nothing else is unpacked while the indicator is non-zero. A count that runs
// past the reply area (or is negative) is cut to the slots that fit, so whatever the frame
// announces, only reply slots 0..1015 are written.
void UnpackModbusReply(const ReplyBuffer& frame, std::int32_t indicator, ReplyBuffer& reply,
                       std::int32_t& status, std::int32_t& replyValue);

} // namespace ostrevan
