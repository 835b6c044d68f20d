// The one program-wide data record, the module configuration record, the text buffer in
// which error texts travel, and the settings file "Ostrevan.ini".
//
// Text fields are UTF-8 inside the program; they become Windows-1250 bytes in the settings
// file and in the slots of a TextBuffer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace ostrevan {

// The configuration the module keeps in its own memory. Byte k of OutputNegation and
// InitialState holds DOUT(8k)..DOUT(8k+7), bit j of it output 8k+j.
struct ModuleConfig {
    std::uint8_t Address = 1;
    std::uint8_t BaudCode = 4; // 0 = 600 Bd ... 8 = 115200 Bd
    std::uint8_t Parity = 0;   // 0 even, 1 odd, 2 none
    std::uint8_t Protocol = 0; // 0 Torlink-2, 1 Modbus RTU
    std::array<std::uint8_t, 4> OutputNegation{0xFF, 0xFF, 0xFF, 0xFF};
    std::array<std::uint8_t, 4> InitialState{0, 0, 0, 0};
    std::uint8_t ValidityTime = 0; // seconds; 0 disables it

    bool operator==(const ModuleConfig&) const = default;
};

inline constexpr int kDriverParamSlots = 16;
inline constexpr int kTextBufferSlots = 1024;
// Only slots 0..99 of a TextBuffer carry text.
inline constexpr int kTextSlotsUsed = 100;

using DriverParamBlock = std::array<std::int32_t, kDriverParamSlots>;
using TextBuffer = std::array<std::int32_t, kTextBufferSlots>;

inline constexpr const char* kDefaultIpAddress = "192.168.0.99";
inline constexpr const char* kStatusNotInitialised = "Připojení modulu dosud neinicializováno";

struct TData {
    std::uint8_t InterfaceType = 0;
    std::uint8_t ModuleAddress = 1;
    std::uint32_t BaudRate = 9600;
    std::uint8_t Parity = 0;
    std::uint16_t IsaBaseAddress = 0x300;
    std::uint8_t ComPort = 1;
    std::string IpAddress = kDefaultIpAddress;
    std::uint32_t UdpPort = 5000;
    std::uint32_t UdpTimeout = 2000;
    std::int32_t IpVersion = 4;
    std::int32_t EuartIndex = 0;
    std::string StatusText = kStatusNotInitialised;
    std::uint32_t Handle = 0;
    std::uint8_t Connected = 0;
    std::string ModuleName;
    std::uint16_t FirmwareVersion = 0;
    DriverParamBlock DriverParams{};
    ModuleConfig Config;

    bool operator==(const TData&) const = default;
};

// The connection is usable only while Connected is set and Handle is non-zero.
inline bool ConnectionUsable(const TData& data) {
    return data.Connected != 0 && data.Handle != 0;
}

// Puts every field but ModuleName to its default. A null pointer does nothing.
void ResetData(TData* data);
ModuleConfig MakeDefaultModuleConfig();

// Full path of the settings file that a save writes: "Ostrevan.ini" in the executable's
// folder, whatever the current folder is, or the user's own where the program cannot write
// beside itself (SettingsLocation.h).
std::string SettingsFilePath();

// Reads the settings file into data; false when it holds no stored interface (or for null).
bool LoadSettings(TData* data);
// The same from a settings file elsewhere (the terminal tool's --settings).
bool LoadSettingsFrom(TData* data, const std::string& path);
// Writes the current interface's settings; false only for null. A key that cannot be written
// raises EIniFileError (IniFile.h); keys written before it stay written. The user's own file
// is started from the one beside the program before its first key.
bool SaveSettings(TData* data);

std::string BufferToString(const TextBuffer& buffer);
int StringToBuffer(const std::string& text, TextBuffer& buffer);

} // namespace ostrevan
