/*
 * Computes the quiet time that comes before a frame.
 */
#include "wire/LineTiming.h"

#include <algorithm>

namespace ostrevan::wire {

std::chrono::microseconds FrameSilence(std::uint32_t baud, Protocol protocol) {
    if (baud > 19200) {
        return std::chrono::microseconds(1750);
    }
    const std::uint64_t halfBits =
        std::uint64_t{kSilenceHalfCharacters} * BitsPerCharacter(protocol) * 1'000'000ULL;
    const std::uint64_t divisor = 2ULL * std::max<std::uint32_t>(baud, 1);
    // The division rounds up. For Modbus at 9600 Bd, 7 × 11 × 1000000 / 19200 = 4010.4, giving
    // 4011 µs. A rate of 0 is taken as 1.
    return std::chrono::microseconds((halfBits + divisor - 1) / divisor);
}

} // namespace ostrevan::wire
