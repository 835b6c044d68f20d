// The result codes of the driver libraries, as the program, the terminal tool and the
// libraries themselves number them. Codes below 100 come from a library (the module's refusal
// statuses 20-26, wire/Request.h, share that space); 9 and 10 are the program's own. Their
// Czech texts are each library's, given by its _Error (kxd/ErrorTexts.h).
#pragma once

#include <cstddef>

namespace ostrevan::code {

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
// The serial device went away while the connection was open (a USB adapter pulled out): every
// later exchange of that connection gives it at once.
inline constexpr int kDeviceDisconnected = 33;
// Only on a connection configured with kScanConstant: a module answered an earlier request
// after its time-out had run out. It comes as the status of an exchange, with reply slot 0
// telling whether this exchange's request went out (1, and it got no answer in time) or was
// held back (0, to be sent again), and reply slot 1 the address of the module that answered
// late; one such module per exchange.
inline constexpr int kLateReply = 34;

// The _SetConfig constant with which a searching caller (the terminal tool's scan) asks a
// serial or LAN library for kLateReply; every other caller passes 2, for which a late reply
// is passed over in silence. The LAN library then also waits for a reply as long as this
// _SetConfig's time-out, not its record's UDP time-out.
inline constexpr int kScanConstant = 3;

// The characters a program's text buffer carries before its ending zero.
inline constexpr std::size_t kMostTextCharacters = 99;

} // namespace ostrevan::code
