/*
 * Loads and saves the connection settings of TData in an INI file, and converts module texts to
 * and from fixed slot buffers. The interface type is stored as a name, and its position in
 * kInterfaceNames is the type number. Loading reads every key whatever the interface, and a key
 * that is missing or unreadable leaves its field as it was. Saving writes the interface name and
 * only that interface's own keys, then the address and rate. Texts are held in the buffers as
 * CP1250 bytes from slot 1 onwards.
 */
#include "data/Dekl.h"

#include "data/IniFile.h"
#include "data/SettingsLocation.h"
#include "text/Cp1250.h"
#include "text/IntText.h"

#include <algorithm>

namespace ostrevan {
namespace {

constexpr const char* kConnection = "Připojení";
constexpr const char* kComPortSection = "COMx";
constexpr const char* kIsaSection = "KX-204";
constexpr const char* kLanSection = "KX-330";
constexpr const char* kQuadSection = "KX-340Q";

constexpr const char* kInterfaceKey = "Rozhraní";
constexpr const char* kAddressKey = "Adresa";
constexpr const char* kBaudRateKey = "Rychlost";
constexpr const char* kParityKey = "Parita";
constexpr const char* kComPortKey = "Číslo portu";
constexpr const char* kIsaBaseKey = "Bázová adresa";
constexpr const char* kIpAddressKey = "IP adresa";
constexpr const char* kUdpPortKey = "UDP port";
constexpr const char* kUdpTimeoutKey = "UDP timeout";
constexpr const char* kEuartKey = "Řadič EUART";

// Stands for "no stored interface": a real interface name never equals it.
constexpr const char* kNoInterface = "jkl";

// Indexed by interface type.
constexpr std::array<const char*, 7> kInterfaceNames{"COMx",   "KX-204",      "KX-310", "KX-320",
                                                     "KX-330", "Modbus COMx", "KX-340Q"};

// The field's current value is the fallback for SettingsIntOr, so a missing key keeps what TData
// already held.
template <typename Field>
void ReadInteger(const IniFile& ini, const char* section, const char* key, Field& field) {
    field = text::SettingsIntOr(ini.ReadString(section, key, ""), field);
}

// type must be below seven, the size of kInterfaceNames.
void WriteInterfaceName(IniFile& ini, std::size_t type) {
    ini.WriteString(kConnection, kInterfaceKey, kInterfaceNames[type]);
}

// Parity is written only for type 5, and types 2 and 3 store just their name.
void WriteInterfaceKeys(IniFile& ini, const TData& data) {
    switch (data.InterfaceType) {
    case 1:
        WriteInterfaceName(ini, 1);
        ini.WriteInteger(kIsaSection, kIsaBaseKey, data.IsaBaseAddress);
        break;
    case 2:
    case 3:
        WriteInterfaceName(ini, data.InterfaceType);
        break;
    case 4:
        WriteInterfaceName(ini, 4);
        ini.WriteString(kLanSection, kIpAddressKey, data.IpAddress);
        ini.WriteInteger(kLanSection, kUdpPortKey, data.UdpPort);
        ini.WriteInteger(kLanSection, kUdpTimeoutKey, data.UdpTimeout);
        break;
    case 5:
        WriteInterfaceName(ini, 5);
        ini.WriteInteger(kComPortSection, kComPortKey, data.ComPort);
        ini.WriteInteger(kConnection, kParityKey, data.Parity);
        break;
    case 6:
        WriteInterfaceName(ini, 6);
        ini.WriteInteger(kQuadSection, kEuartKey, data.EuartIndex);
        break;
    default: // 0, and any type out of range, is stored as the COM port
        WriteInterfaceName(ini, 0);
        ini.WriteInteger(kComPortSection, kComPortKey, data.ComPort);
        break;
    }
}

} // namespace

std::string SettingsFilePath() {
    return ProgramSettingsLocation().File;
}

ModuleConfig MakeDefaultModuleConfig() {
    return ModuleConfig{};
}

// A null pointer does nothing. The module name is moved out before the assignment, which would
// otherwise clear it, and is put back after the default configuration is set.
void ResetData(TData* data) {
    if (data == nullptr) {
        return;
    }
    std::string moduleName = std::move(data->ModuleName);
    *data = TData{};
    data->Config = MakeDefaultModuleConfig();
    data->ModuleName = std::move(moduleName);
}

bool LoadSettings(TData* data) {
    return LoadSettingsFrom(data, ProgramSettingsLocation().ReadPath());
}

// If the interface key is absent, the default value comes back, the function returns false and
// data is left untouched.
bool LoadSettingsFrom(TData* data, const std::string& path) {
    if (data == nullptr) {
        return false;
    }
    const IniFile ini(path);
    const std::string interfaceName = ini.ReadString(kConnection, kInterfaceKey, kNoInterface);
    if (interfaceName == kNoInterface) {
        return false;
    }
    ReadInteger(ini, kConnection, kAddressKey, data->ModuleAddress);
    ReadInteger(ini, kConnection, kBaudRateKey, data->BaudRate);
    ReadInteger(ini, kConnection, kParityKey, data->Parity);
    ReadInteger(ini, kIsaSection, kIsaBaseKey, data->IsaBaseAddress);
    ReadInteger(ini, kComPortSection, kComPortKey, data->ComPort);
    data->IpAddress = ini.ReadString(kLanSection, kIpAddressKey, data->IpAddress);
    ReadInteger(ini, kLanSection, kUdpPortKey, data->UdpPort);
    ReadInteger(ini, kLanSection, kUdpTimeoutKey, data->UdpTimeout);
    ReadInteger(ini, kQuadSection, kEuartKey, data->EuartIndex);

    // A name that matches no table entry leaves InterfaceType unchanged, while the fields read
    // above have already been updated.
    for (std::size_t type = 0; type < kInterfaceNames.size(); ++type) {
        if (interfaceName == kInterfaceNames[type]) {
            data->InterfaceType = static_cast<std::uint8_t>(type);
        }
    }
    // IpVersion is not read from the file. Any value other than 6 is set to 4.
    if (data->IpVersion != 6) {
        data->IpVersion = 4;
    }
    return true;
}

// If the user settings file cannot be started, it throws EIniFileError instead of returning false.
// It returns false only for a null pointer.
bool SaveSettings(TData* data) {
    if (data == nullptr) {
        return false;
    }
    const SettingsLocation location = ProgramSettingsLocation();
    if (!StartUserSettingsFile(location)) {
        throw EIniFileError("Unable to write to " + location.File);
    }
    IniFile ini(location.File);
    WriteInterfaceKeys(ini, *data);
    ini.WriteInteger(kConnection, kAddressKey, data->ModuleAddress);
    ini.WriteInteger(kConnection, kBaudRateKey, data->BaudRate);
    return true;
}

// Each slot gives its low byte, and the text ends at the first zero after slot 0. A nonzero slot 0
// is kept as the first byte.
std::string BufferToString(const TextBuffer& buffer) {
    std::string bytes;
    for (int slot = 0; slot < kTextSlotsUsed; ++slot) {
        // A 0 in slot 0 is passed over: texts from StringToBuffer begin in slot 1.
        if (slot > 0 && buffer[slot] == 0) {
            break;
        }
        if (buffer[slot] != 0) {
            bytes.push_back(static_cast<char>(static_cast<std::uint32_t>(buffer[slot]) & 0xFFu));
        }
    }
    return text::DecodeCp1250(bytes);
}

// Clears the used slots, then copies at most kTextSlotsUsed - 1 bytes from slot 1. "ab" gives slot
// 0 = 0, slot 1 = 'a', slot 2 = 'b' and zeros after. Longer texts are cut, and the result is
// always 0.
int StringToBuffer(const std::string& text, TextBuffer& buffer) {
    const std::string bytes = text::EncodeCp1250(text);
    std::fill(buffer.begin(), buffer.begin() + kTextSlotsUsed, 0);
    const std::size_t count = std::min<std::size_t>(bytes.size(), kTextSlotsUsed - 1);
    for (std::size_t i = 0; i < count; ++i) {
        buffer[i + 1] = static_cast<std::uint8_t>(bytes[i]);
    }
    return 0;
}

} // namespace ostrevan
