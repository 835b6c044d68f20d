// The module's identification: three requests, each answering four characters in D2..D5
// (the two halves of the type name, then the firmware version), and what the program makes
// of them.
#pragma once

#include "driver/KXDxxx.h"

#include <array>
#include <cstdint>
#include <string>

namespace ostrevan {

// D2..D5 of one identification reply, one Windows-1250 character each (code 0 included).
using IdentPart = std::array<std::uint8_t, 4>;

// One identification request (Param 0, 1 or 2) to the module at the address; the status,
// and on 0 the four characters in part.
std::uint8_t RequestIdentPart(std::uint8_t type, std::uint32_t handle, std::uint8_t address,
                              std::uint8_t param, IdentPart& part);

// The four characters as text.
std::string IdentPartText(const IdentPart& part);
// The module's name as the program shows it: type name, " v." and the version, fifteen
// characters ("QV-815A  v.3.00").
std::string ModuleNameFromParts(const IdentPart& nameLow, const IdentPart& nameHigh,
                                const IdentPart& version);
// The first, third and fourth character of the version ("3.00" gives 300) when all three are
// decimal digits, else 0.
std::uint16_t FirmwareFromVersion(const IdentPart& version);

// The firmware from which a module speaks Modbus RTU and keeps an output validity time.
inline constexpr std::uint16_t kFirstModbusFirmware = 300;

struct ModuleIdentity {
    std::string Name;     // as ModuleNameFromParts
    std::string TypeName; // the eight characters of the type name
    std::string Version;  // the four characters of the version
    std::uint16_t Firmware = 0;
};

ModuleIdentity IdentityFromParts(const IdentPart& nameLow, const IdentPart& nameHigh,
                                 const IdentPart& version);

// The three requests in order; 0 and the identity, or the first non-zero status (nothing
// sent after it).
std::uint8_t IdentifyModule(std::uint8_t type, std::uint32_t handle, std::uint8_t address,
                            ModuleIdentity& identity);

} // namespace ostrevan
