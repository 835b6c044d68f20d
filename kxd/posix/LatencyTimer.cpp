/*
 * Finds the latency timer of a USB serial adapter. ReadLatencyTimer resolves the device to its
 * real tty name and reads that tty's latency_timer file under sysfs through ReadSmallFile,
 * accepting only a plain decimal of at most 1000.
 */
#include "kxd/posix/LatencyTimer.h"

#include "platform/OwnedHandle.h"

#include <array>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace ostrevan::kxd {

namespace {

// Reads a small sysfs file; its text, or nothing when it cannot be read.
std::optional<std::string> ReadSmallFile(const std::string& path) {
    const platform::OwnedHandle fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) {
        return std::nullopt;
    }
    std::array<char, 32> text{};
    // A single read of at most 31 bytes; an empty file or a failed read gives nullopt.
    const ssize_t n = ::read(fd.Get(), text.data(), text.size() - 1);
    if (n <= 0) {
        return std::nullopt;
    }
    return std::string(text.data(), static_cast<std::size_t>(n));
}

} // namespace

std::optional<std::uint32_t> ReadLatencyTimer(const std::string& sysRoot,
                                              const std::string& device) {
    std::array<char, PATH_MAX> resolved{};
    if (::realpath(device.c_str(), resolved.data()) == nullptr) {
        return std::nullopt;
    }
    const std::string path = resolved.data();
    // The name after the last slash: a by-id link resolving to /dev/ttyUSB0 gives ttyUSB0.
    const std::string tty = path.substr(path.find_last_of('/') + 1);
    const auto text = ReadSmallFile(sysRoot + "/bus/usb-serial/devices/" + tty + "/latency_timer");
    // Requiring a leading digit keeps strtoul from accepting leading spaces or a sign.
    if (!text || text->empty() || text->front() < '0' || text->front() > '9') {
        return std::nullopt;
    }
    char* end = nullptr;
    const unsigned long ms = std::strtoul(text->c_str(), &end, 10);
    // The text must end at the number or a newline: "16\n" gives 16, while "16ms" or "2000" give
    // nullopt.
    if ((*end != '\0' && *end != '\n') || ms > 1000) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(ms);
}

} // namespace ostrevan::kxd
