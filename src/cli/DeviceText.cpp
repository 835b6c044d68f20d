/*
 * Explains why a serial device failed to open, in terms the user can act on. DeviceOfRun resolves
 * the path a COM port maps to, using the mapping folders beside the executable, and records which
 * source supplied that path. DeviceFailureText then checks what actually lies at the path and
 * prefers its own explanation over the library's text. If none applies, it keeps the library's
 * text and names the path after it. IsDeviceOpenCode picks out the failure codes these texts are
 * written for.
 */
#include "cli/DeviceText.h"

#include "driver/KXDxxx.h"
#include "driver/ResultCodes.h"
#include "kxd/ComPortMap.h"
#include "platform/ExecutablePath.h"
#include "platform/PathKind.h"

namespace ostrevan::cli {

namespace {

// A device with nothing there, or no port behind its name; the remedy fits where the path
// came from.
std::string MissingText(const RunDevice& device, const std::string& com, bool exists) {
    // The text has no closing period, so each case can append a remedy that fits the path's
    // origin. `exists` is true when something is at the path, yet the library still reported the
    // device missing.
    const std::string text =
        com + ": zařízení " + device.Path + (exists ? " nemá za sebou žádný port" : " nenalezeno");
    switch (device.Origin) {
    case DeviceOrigin::Option:
        return text + " (volba --device).";
    case DeviceOrigin::Variable:
        return text + " (proměnná KXD_" + com + ").";
    case DeviceOrigin::MappingFile:
        return text + "; opravte řádek " + com + "= v KXDPORTS.INI u programu.";
    // The Default origin falls through to the final return, which tells the user to add a mapping
    // line.
    case DeviceOrigin::Default:
        break;
    }
    return text + "; zapište " + com + "=zařízení do KXDPORTS.INI u programu.";
}

// What a path that is no device is, as the text names it; empty for a device.
std::string NoDevice(platform::PathKind kind) {
    switch (kind) {
    case platform::PathKind::Folder:
        return "složka";
    case platform::PathKind::RegularFile:
        return "obyčejný soubor";
    case platform::PathKind::Fifo:
        return "roura (FIFO)";
    case platform::PathKind::Socket:
        return "socket";
    case platform::PathKind::BlockDevice:
        return "blokové zařízení";
    // CharacterDevice, Missing and any kind not listed above return empty, which lets
    // DeviceFailureText carry on to its code-based checks.
    default:
        return {};
    }
}

} // namespace

// These are the four codes at connection start that DeviceFailureText is meant to explain.
bool IsDeviceOpenCode(int code) {
    return code == code::kPortOpen || code == code::kDeviceMissing || code == code::kDeviceBusy ||
           code == code::kDeviceNotPermitted;
}

std::optional<RunDevice> DeviceOfRun(const CliOptions& options, const TData& data) {
    // Only the plain and Modbus COM interfaces have a device path. Any other interface gets
    // nullopt, and callers then keep the library's text as it is.
    if (data.InterfaceType != kInterfaceCom && data.InterfaceType != kInterfaceModbusCom) {
        return std::nullopt;
    }
    // The libraries lie beside the tool; the mapping files they read are found from there.
    const kxd::ComDevice device =
        kxd::ComPortDevice(data.ComPort, kxd::MapFolders(platform::ExecutableFolder()));
    // An explicit --device always wins, whatever source the mapping reports. After it come the
    // environment variable and then the mapping file; anything else stays Default.
    DeviceOrigin origin = DeviceOrigin::Default;
    if (options.Device) {
        origin = DeviceOrigin::Option;
    } else if (device.source == kxd::PortSource::Environment) {
        origin = DeviceOrigin::Variable;
    } else if (device.source == kxd::PortSource::MappingFile) {
        origin = DeviceOrigin::MappingFile;
    }
    return RunDevice{data.ComPort, device.path, origin};
}

std::string DeviceFailureText(const RunDevice& device, int code, const std::string& libraryText) {
    const std::string com = "COM" + std::to_string(device.Com);
    // The path is examined before the code, so a folder or a symlink loop is reported as such
    // whatever code the library gave.
    const platform::PathKind kind = platform::KindOfPath(device.Path);
    if (kind == platform::PathKind::Loop) {
        return com + ": cesta " + device.Path + " vede do smyčky symbolických odkazů.";
    }
    if (const std::string what = NoDevice(kind); !what.empty()) {
        return com + ": " + device.Path + " není sériové zařízení, je to " + what + ".";
    }
    if (code == code::kDeviceMissing) {
        // For example, a character device with nothing behind it that the library calls missing
        // gets "nemá za sebou žádný port" rather than "nenalezeno".
        return MissingText(device, com, kind != platform::PathKind::Missing);
    }
    if (kind == platform::PathKind::CharacterDevice && code == code::kPortOpen) {
        return com + ": zařízení " + device.Path +
               " nelze použít jako sériový port (není to terminál, nebo odmítá nastavení linky).";
    }
    // If the library's text already names the path, it is returned unchanged so the path does not
    // appear twice.
    if (libraryText.find(device.Path) != std::string::npos) {
        return libraryText;
    }
    // The library's text may be cut short, so the path goes on a line of its own.
    return libraryText + "\nZařízení " + com + ": " + device.Path;
}

} // namespace ostrevan::cli
