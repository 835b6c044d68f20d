#include "drivers/Backend.h"

#include "drivers/DriverCodes.h"
#include "module/Module.h"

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

} // namespace ostrevan::sim
