#include "platform/Sleep.h"

#include <windows.h>

namespace ostrevan::platform {

void SleepMs(std::uint32_t milliseconds) {
    ::Sleep(milliseconds);
}

} // namespace ostrevan::platform
