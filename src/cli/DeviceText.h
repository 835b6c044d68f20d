// What the tool says of a serial device that did not open. The library's text knows the code,
// and names the device where its 99 characters allow; the tool knows the path, where it came
// from (--device, KXD_COMn, KXDPORTS.INI or the default) and what lies there.
#pragma once

#include "cli/CliOptions.h"
#include "data/Dekl.h"

#include <cstdint>
#include <optional>
#include <string>

namespace ostrevan::cli {

enum class DeviceOrigin { Option, Variable, MappingFile, Default };

struct RunDevice {
    std::uint32_t Com = 0;
    std::string Path;
    DeviceOrigin Origin = DeviceOrigin::Default;
};

// Whether a library's code at the start of a connection says the serial device did not open.
bool IsDeviceOpenCode(int code);

// The device the COM port of data opens in this run, read as the serial libraries beside the
// tool read it; nullopt for an interface that is no COM port.
std::optional<RunDevice> DeviceOfRun(const CliOptions& options, const TData& data);

// The text for the run's device that failed to open with a library's code. The tool's own for
// a path with nothing there, a loop of symbolic links or something that is no serial device;
// else the library's text, followed by a line that names the path where it does not.
std::string DeviceFailureText(const RunDevice& device, int code, const std::string& libraryText);

} // namespace ostrevan::cli
