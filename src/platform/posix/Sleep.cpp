#include "platform/Sleep.h"

#include <chrono>
#include <thread>

namespace ostrevan::platform {

void SleepMs(std::uint32_t milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace ostrevan::platform
