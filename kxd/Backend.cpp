#include "kxd/Backend.h"

#include "kxd/ErrorTexts.h"
#include "transaction/LinkSettings.h"

#include <chrono>
#include <random>

namespace ostrevan::kxd {

int Backend::SendTorlink2(const Request&, Reply&) {
    return code::kNoOperation;
}

int Backend::SendModbus(std::span<const std::uint8_t>, std::vector<std::uint8_t>&) {
    return code::kNoOperation;
}

bool IsModuleBaud(std::uint32_t baud) {
    return IsListedRate(baud);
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

} // namespace ostrevan::kxd
