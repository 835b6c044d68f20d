// The stand-in drivers' own result codes (below 100) and their Czech texts. The module's
// refusal statuses (module/ModuleRequest.h) share this code space; 9 and 10 are the
// program's own codes, worded here as every driver must word them.
//
// Each library words only the codes it can give, and in the terms of its own interface: a
// COM library speaks of its serial port, the LAN library of its UDP socket, a card library
// of its card. A code that is not the library's gets a generic text that names the number.
#pragma once

#include "drivers/DeviceFault.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace ostrevan::sim::code {

inline constexpr int kOk = 0;
inline constexpr int kTimeout = 1;
inline constexpr int kNoAnswer = 2;
inline constexpr int kChecksum = 3;
inline constexpr int kPortOpen = 4;
inline constexpr int kSocketOpen = 5;
inline constexpr int kBadIpAddress = 6;
inline constexpr int kBadHandle = 7;
inline constexpr int kBadParameter = 8;
inline constexpr int kRequestAssembly = 9; // the program's own
inline constexpr int kNoOperation = 10;    // the program's own
inline constexpr int kSendFailed = 11;
inline constexpr int kBadReply = 12;
inline constexpr int kPortConfig = 13;
inline constexpr int kModbusIllegalFunction = 14;
inline constexpr int kModbusIllegalData = 15;
inline constexpr int kModbusException = 16;
inline constexpr int kStateNotSaved = 17;
inline constexpr int kReceiveFailed = 18;
// Bytes came on the line but never a valid reply frame (a broken checksum among them): a
// line at another rate or parity, or noise. Silence is kTimeout.
inline constexpr int kNoValidFrame = 19;
// Modbus exceptions besides 0x01 (kModbusIllegalFunction) and 0x03 (kModbusIllegalData);
// kModbusException stands for the rest.
inline constexpr int kModbusIllegalAddress = 27; // 0x02
inline constexpr int kModbusDeviceFailure = 28;  // 0x04
inline constexpr int kModbusDeviceBusy = 29;     // 0x06

// A serial device that cannot be opened, apart from the plain kPortOpen: each says what to do.
inline constexpr int kDeviceMissing = 30;
inline constexpr int kDeviceBusy = 31;
inline constexpr int kDeviceNotPermitted = 32;

enum class Interface : std::uint8_t { SerialTorlink2, SerialModbus, Lan, Card };

// How one library words its texts.
struct Wording {
    Interface interface = Interface::Card;
    // For a card library, where its module sits, as it reads after "Modul"
    // ("na kartě KX-310"); empty for the others.
    std::string_view where;
};

// The wording of the library with the base name (KXDCOM, KXD330, ...).
Wording WordingFor(std::string_view baseName);

// The text of a code in UTF-8, in the library's wording. A serial library words the device
// codes with what it remembers of the device that last failed to open (DeviceFault.h).
std::string ErrorTextUtf8(int code, const Wording& wording, const DeviceFault& fault = {});

} // namespace ostrevan::sim::code
