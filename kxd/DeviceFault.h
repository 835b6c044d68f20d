// What a serial library remembers of the device that last failed to open, or that went away
// under an open connection, so that its _Error text, which gets only the code, can name the
// port, the device and the group that owns it.
#pragma once

#include "driver/ResultCodes.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace ostrevan::kxd {

struct DeviceFault {
    int code = 0;           // the code the open or the exchange gave; 0 when none failed yet
    std::uint32_t port = 0; // the COM number
    std::string device;
    std::string group; // the group that owns the device, when permission was refused
};

// Whether the code is one of kDeviceMissing, kDeviceBusy, kDeviceNotPermitted and
// kDeviceDisconnected.
bool IsDeviceFaultCode(int code);

// The text of one of those codes in UTF-8, never longer than kMostTextCharacters. For the code
// of the fault the port, the device and the group are named when they fit, and left out when
// they do not; any other code gets a text without them.
std::string DeviceFaultText(int code, const DeviceFault& fault);

} // namespace ostrevan::kxd
