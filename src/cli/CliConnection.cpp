/*
 * Builds the interface settings a command runs with and opens the module connection over them.
 * BuildData resets the data and loads the settings file, from its usual place or from --settings.
 * It then applies the command-line overrides, refusing options that belong to another interface
 * and checking the LAN and EUART values. Connection::Open fills the driver parameter block,
 * initializes the driver, sets rate, time-out and parity, and identifies the module. Each failure
 * records a stage and a code and releases what was already opened. Close calls DriverDone only
 * while the driver is open, and the destructor calls Close.
 */
#include "cli/CliConnection.h"

#include "cli/LinkNames.h"
#include "data/IniFileAccess.h"
#include "data/SettingsLocation.h"
#include "driver/KXDxxx.h"
#include "driver/ParamText.h"
#include "driver/ResultCodes.h"
#include "kxd/ComPortMap.h"
#include "platform/Environment.h"
#include "platform/ExecutablePath.h"
#include "transaction/LinkSettings.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace ostrevan::cli {

namespace {

// Both COM variants count here: Torlink-2 and Modbus RTU run on the same port and differ only in
// protocol.
bool IsCom(std::uint8_t type) {
    return type == kInterfaceCom || type == kInterfaceModbusCom;
}

// Why a settings file cannot be read, in words a technician can act on.
std::string ReadProblemText(const inifile::ReadProblem& problem) {
    // ReadFailure::SystemError, and any value this switch does not name, fall through to the
    // numeric system error code.
    switch (problem.Failure) {
    case inifile::ReadFailure::Denied:
        return "chybí oprávnění ke čtení (práva souboru nebo jeho vlastník)";
    case inifile::ReadFailure::InUse:
        return "soubor má otevřený jiný program";
    case inifile::ReadFailure::NotAFile:
        return "není to obyčejný soubor";
    case inifile::ReadFailure::TooLarge:
        return "je větší než 16 MiB";
    case inifile::ReadFailure::SystemError:
        break;
    }
    return "systémová chyba " + std::to_string(problem.SystemErrorCode);
}

// The settings file's bytes can be had, or error says why not: a file that is there but
// cannot be read is never taken for a missing one, which would put the defaults in its place.
bool SettingsReadable(const std::string& path, bool mustExist, std::string& error) {
    // The bytes are read only to learn whether the file can be read. LoadSettingsFrom reads the
    // file again afterwards.
    std::string bytes;
    switch (inifile::ReadRegularFile(path, bytes)) {
    case inifile::ReadResult::Ok:
        return true;
    case inifile::ReadResult::Missing:
        // The default settings file may be absent, and the defaults from ResetData then stand. A
        // file named with --settings must exist.
        if (!mustExist) {
            return true;
        }
        error = "Soubor nastavení " + path + " neexistuje.";
        return false;
    case inifile::ReadResult::Failed:
        break;
    }
    // WhyUnreadable is asked separately, after the read has failed, to word the reason.
    error = "Soubor nastavení " + path +
            " nelze přečíst: " + ReadProblemText(inifile::WhyUnreadable(path)) + ".";
    return false;
}

// The place the interface reaches: the COM port's device as the libraries will open it, the
// converter's address, the card's base address or channel.
std::string InterfacePlace(const TData& data) {
    // This gives the part of the settings text that names the place the interface reaches. PCI and
    // USB cards have no place, so the result is empty and SettingsInWords leaves it out.
    switch (data.InterfaceType) {
    case kInterfaceCom:
    case kInterfaceModbusCom:
        return "COM" + std::to_string(data.ComPort) + " = " +
               kxd::ComPortDevice(data.ComPort, kxd::MapFolders(platform::ExecutableFolder())).path;
    case kInterfaceIsa: {
        char base[16];
        // The base address is shown in hex with an h suffix, as the --base option takes it: 0x300
        // becomes "300h".
        std::snprintf(base, sizeof base, "%Xh", static_cast<unsigned>(data.IsaBaseAddress));
        return std::string("bázová adresa ") + base;
    }
    case kInterfaceLan:
        return data.IpAddress + ":" + std::to_string(data.UdpPort);
    case kInterfaceQuadPci:
        // EuartIndex counts from 0, while the user counts from 1: index 0 is shown as EUART1.
        return "EUART" + std::to_string(data.EuartIndex + 1);
    default:
        return {};
    }
}

// The settings in one line, used in time-out advice. The protocol is named for every interface,
// but parity is only named for Modbus RTU, since only Modbus RTU uses it.
std::string SettingsInWords(const TData& data) {
    const bool modbus = data.InterfaceType == kInterfaceModbusCom;
    const std::string place = InterfacePlace(data);
    // ProtocolLabel gets 1 only for the Modbus COM interface. Every other interface is named as
    // Torlink-2.
    std::string text = std::string(InterfaceLabel(data.InterfaceType)) +
                       (place.empty() ? "" : ", " + place) + ", adresa " +
                       std::to_string(data.ModuleAddress) + ", " + std::to_string(data.BaudRate) +
                       " Bd, " + ProtocolLabel(modbus ? 1 : 0);
    if (modbus) {
        text += std::string(", parita ") + ParityLabel(data.Parity);
    }
    return text;
}

} // namespace

// The order is defaults, then the file, then the overrides. The interface is settled first because
// later checks depend on it.
bool BuildData(const CliOptions& options, TData& data, std::string& error) {
    ResetData(&data);
    // A file named on purpose must be there: a typo must not fall back to the defaults.
    const std::string settings =
        options.Settings ? *options.Settings : ProgramSettingsLocation().ReadPath();
    // The has_value flag is passed as mustExist, so only an explicit --settings makes a missing
    // file an error.
    if (!SettingsReadable(settings, options.Settings.has_value(), error)) {
        return false;
    }
    LoadSettingsFrom(&data, settings);
    // A type code in the file beyond the known interfaces falls back to the standard COM port
    // rather than reaching the driver.
    if (data.InterfaceType >= kInterfaceTypeCount) {
        data.InterfaceType = kInterfaceCom;
    }
    // --com picks a COM interface unless another interface is named.
    if (options.InterfaceType) {
        data.InterfaceType = *options.InterfaceType;
    } else if ((options.ComPort || options.Device) && !IsCom(data.InterfaceType)) {
        data.InterfaceType = kInterfaceCom;
    }
    // On a COM interface the protocol chooses between the two COM interface codes. Elsewhere
    // Torlink-2 is accepted and has no effect, while Modbus is refused.
    if (options.Protocol) {
        if (!IsCom(data.InterfaceType)) {
            if (*options.Protocol == 1) {
                error = "Protokol Modbus RTU je jen na standardním COM portu.";
                return false;
            }
        } else {
            data.InterfaceType = *options.Protocol == 1 ? kInterfaceModbusCom : kInterfaceCom;
        }
    }
    // The helper returns false so each refusal can end BuildData in one statement. It names only
    // the first offending option found.
    const auto refuse = [&](const char* option, const char* where) {
        error = std::string("Volba ") + option + " patří k rozhraní " + where + ".";
        return false;
    };
    // The checks run against the interface as settled above, so --ip with --interface lan passes,
    // while --ip with --com fails.
    if ((options.Ip || options.UdpPort || options.UdpTimeout) &&
        data.InterfaceType != kInterfaceLan) {
        return refuse(options.Ip        ? "--ip"
                      : options.UdpPort ? "--port"
                                        : "--udp-timeout",
                      "LAN konvertor KX-330");
    }
    if ((options.ComPort || options.Device) && !IsCom(data.InterfaceType)) {
        return refuse(options.ComPort ? "--com" : "--device", "Standardní COMx");
    }
    if (options.IsaBase && data.InterfaceType != kInterfaceIsa) {
        return refuse("--base", "ISA karta KX-204");
    }
    if (options.Euart && data.InterfaceType != kInterfaceQuadPci) {
        return refuse("--euart", "PCI karta KX-340Q");
    }
    // Each override replaces the file's value only when given; value_or keeps the file's value
    // otherwise.
    data.IpAddress = options.Ip.value_or(data.IpAddress);
    data.UdpPort = options.UdpPort.value_or(data.UdpPort);
    data.UdpTimeout = options.UdpTimeout.value_or(data.UdpTimeout);
    if (options.ComPort) {
        data.ComPort = static_cast<std::uint8_t>(*options.ComPort);
    }
    data.IsaBaseAddress = options.IsaBase.value_or(data.IsaBaseAddress);
    data.EuartIndex = options.Euart.value_or(data.EuartIndex);
    data.ModuleAddress = options.Address.value_or(data.ModuleAddress);
    data.BaudRate = options.Rate.value_or(data.BaudRate);
    data.Parity = options.Parity.value_or(data.Parity);
    // A rate the list does not hold is shown as 9600 Bd by the connection dialog too.
    data.BaudRate = RateFromIndex(static_cast<std::uint8_t>(IndexFromRate(data.BaudRate)));
    // The variable is set after ComPort has taken its final value: --com 3 --device X sets
    // KXD_COM3. Without --com, the file's port number is used.
    if (options.Device) {
        // The serial libraries give KXD_COM<n> precedence over the mapping file, and they
        // read it at every connection: this run's device, for this run only.
        platform::SetEnvironmentValue("KXD_COM" + std::to_string(data.ComPort), *options.Device);
    }
    // These checks run after the overrides, so a bad IP address or port read from the settings
    // file is refused just like a bad option.
    if (data.InterfaceType == kInterfaceLan && !IsIpv4Address(data.IpAddress)) {
        error = "Neplatná IP adresa";
        return false;
    }
    if (data.InterfaceType == kInterfaceLan && data.UdpPort > kHighestUdpValue) {
        error = "Neplatný UDP port";
        return false;
    }
    // EuartIndex is 0-based here. The --euart option has already turned the user's 1 to 4 into 0
    // to 3.
    if (data.InterfaceType == kInterfaceQuadPci && (data.EuartIndex < 0 || data.EuartIndex > 3)) {
        error = "Neplatný řadič EUART.";
        return false;
    }
    return true;
}

// The block is zeroed first, so slots an interface does not use go to the driver as 0.
void FillDriverParams(TData& data, std::uint32_t lanTimeoutMs) {
    data.DriverParams.fill(0);
    switch (data.InterfaceType) {
    case kInterfaceCom:
    case kInterfaceModbusCom:
        data.DriverParams[0] = data.ComPort;
        break;
    case kInterfaceIsa:
        data.DriverParams[0] = data.IsaBaseAddress;
        break;
    case kInterfaceLan:
        data.IpVersion = kLanIpVersion;
        // PackParamText is handed the string's buffer. The block refers to data.IpAddress, so that
        // string must not be changed or destroyed while the block is used.
        PackParamText(data.DriverParams.data(), data.IpAddress.c_str());
        data.DriverParams[kLanPortSlot] = static_cast<std::int32_t>(data.UdpPort);
        data.DriverParams[kLanTimeoutSlot] = static_cast<std::int32_t>(lanTimeoutMs);
        data.DriverParams[kLanIpVersionSlot] = data.IpVersion;
        break;
    case kInterfaceQuadPci:
        data.DriverParams[kChannelSlot] = data.EuartIndex;
        break;
    default: // the two cards without parameters
        break;
    }
}

Connection::~Connection() {
    Close();
}

// Open can be called again on the same object: a previous driver is released first, and failure_
// always describes only this attempt.
bool Connection::Open(TData& data, std::string& error) {
    Close();
    type_ = data.InterfaceType;
    address_ = data.ModuleAddress;
    // The time-out is raised to at least kLowestUdpTimeout and written back into data. The caller
    // therefore sees the value really used.
    data.UdpTimeout = std::max(data.UdpTimeout, kLowestUdpTimeout);
    FillDriverParams(data, data.UdpTimeout);
    failure_ = {};
    // The settings text is captured before any driver call, so TimeoutAdvice can describe this
    // attempt even after a failed Open.
    settings_ = SettingsInWords(data);
    std::int32_t code = DriverInit(type_, handle_, data.DriverParams);
    // When DriverInit fails, open_ is still false, so no DriverDone is due and Close is not
    // called.
    if (code != 0) {
        failure_ = {Stage::Init, code};
        error = "Chyba inicializace připojení - " + CodeText(static_cast<std::uint32_t>(code));
        return false;
    }
    // From here on the driver counts as initialized. Every later failure must go through Close so
    // that DriverDone runs.
    open_ = true;
    const auto position = static_cast<std::uint8_t>(IndexFromRate(data.BaudRate));
    // The time-out is taken from the rate's position in the rate list, the same index BuildData
    // normalized the rate through.
    code = DriverSetConfig(type_, handle_, data.BaudRate, TimeoutForRate(position),
                           kSetConfigConstant, ParityCode(data.Parity));
    if (code != 0) {
        failure_ = {Stage::Init, code};
        error = "Chyba inicializace připojení - " + CodeText(static_cast<std::uint32_t>(code));
        Close();
        return false;
    }
    // A nonzero status is the request's status, not a library code. It is kept under
    // Stage::Identify so callers can tell the two apart.
    if (const std::uint8_t status = IdentifyModule(type_, handle_, address_, identity_);
        status != 0) {
        failure_ = {Stage::Identify, status};
        error = CodeText(status) + TimeoutAdvice(status);
        Close();
        return false;
    }
    // Only a fully identified connection fills the handle, the connected flag and the module's
    // identity into data.
    data.Handle = handle_;
    data.Connected = 1;
    data.ModuleName = identity_.Name;
    data.FirmwareVersion = identity_.Firmware;
    return true;
}

// The open_ guard makes Close idempotent: an explicit Close followed by the destructor calls
// DriverDone once.
void Connection::Close() {
    if (open_) {
        DriverDone(type_, handle_);
        open_ = false;
    }
}

std::string CodeText(std::uint8_t type, std::uint32_t code) {
    // The buffer starts zeroed, so a library that writes nothing yields an empty string.
    TextBuffer buffer{};
    ErrorText(type, code, buffer);
    return BufferToString(buffer);
}

std::string Connection::CodeText(std::uint32_t code) const {
    return cli::CodeText(type_, code);
}

std::string Connection::TimeoutAdvice(std::uint32_t code) const {
    // Only a time-out gets advice: the settings used and the diagnose command that compares them
    // with the module.
    if (code != static_cast<std::uint32_t>(code::kTimeout)) {
        return {};
    }
    return ". Nastavení: " + settings_ +
           ". Čím se modul od nastavení liší, zjistí ostrevan-cli diagnose se stejnými volbami.";
}

} // namespace ostrevan::cli
