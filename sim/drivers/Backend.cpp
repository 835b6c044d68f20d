#include "drivers/Backend.h"

#include "drivers/DriverCodes.h"
#include "module/Module.h"

#include <chrono>
#include <random>

namespace ostrevan::sim {

int Backend::SendTorlink2(const Request&, Reply&) {
    return code::kNoOperation;
}

int Backend::SendModbus(std::span<const std::uint8_t>, std::vector<std::uint8_t>&) {
    return code::kNoOperation;
}

bool IsModuleBaud(std::uint32_t baud) {
    for (std::uint8_t rate = 0; rate <= kMaxBaudCode; ++rate) {
        if (BaudFromCode(rate) == baud) {
            return true;
        }
    }
    return false;
}

std::uint32_t RandomStart() {
    // random_device throws when the system has no random source; nothing may leave a
    // library as an exception.
    try {
        return std::random_device{}();
    } catch (...) {
        return static_cast<std::uint32_t>(
            std::chrono::steady_clock::now().time_since_epoch().count());
    }
}

} // namespace ostrevan::sim
