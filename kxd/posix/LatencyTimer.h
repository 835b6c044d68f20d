// The latency timer of a USB serial adapter on Linux: how long it holds received bytes before
// it hands them on. POSIX only; Windows tells no such thing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace ostrevan::kxd {

// The latency timer of the USB serial adapter behind the device (a path or a link to it), in
// ms, as sysfs under `sysRoot` ("/sys") tells it: <sysRoot>/bus/usb-serial/devices/<tty>/
// latency_timer; nullopt for a device that has none (a built-in port, a pseudo-terminal).
std::optional<std::uint32_t> ReadLatencyTimer(const std::string& sysRoot,
                                              const std::string& device);

} // namespace ostrevan::kxd
