// The rates a module runs at, the driver time-out the program gives each, and the drivers'
// parity codes: what the connection dialog and the terminal tool set a connection up with.
#pragma once

#include <cstdint>

namespace ostrevan {

// Positions of the rate list, which are also the module's rate codes: 0 = 600 Bd ...
// 8 = 115200 Bd.
inline constexpr int kRateCount = 9;

std::uint32_t RateFromIndex(std::uint8_t position);  // 9600 outside the list
int IndexFromRate(std::uint32_t rate);               // 4 for a rate not in the list
std::uint32_t TimeoutForRate(std::uint8_t position); // ms; 500 outside the list
// Whether the rate is one of the list.
bool IsListedRate(std::uint32_t rate);

// Positions of the parity list ("sudá", "lichá", "žádná"), which are also the module's
// parity codes.
inline constexpr int kParityCount = 3;
// The driver's parity code of a position of the parity list: even 1, odd 2, none 0; even
// for no selection.
std::uint32_t ParityCode(int position);
// A position's label for people ("sudá", "lichá", "žádná") and its name for scripts ("even",
// "odd", "none"); "?" outside the list.
const char* ParityLabel(int position);
const char* ParityName(int position);

// The protocols of a COM port, as the module's protocol item numbers them.
inline constexpr int kTorlink2Protocol = 0;
inline constexpr int kModbusRtuProtocol = 1;
// A protocol's label for people ("Torlink-2", "Modbus RTU") and its name for scripts
// ("torlink2", "modbus"); "?" for another number.
const char* ProtocolLabel(int protocol);
const char* ProtocolName(int protocol);

// The constant every connection is configured with (DriverSetConfig).
inline constexpr std::uint32_t kSetConfigConstant = 2;

// DriverParams slots beside slot 0 (the COM port, the ISA base address, or the LAN
// converter's address text): the LAN converter's UDP port, time-out and IP version, and the
// 4-port card's channel.
inline constexpr int kLanPortSlot = 1;
inline constexpr int kLanTimeoutSlot = 2;
inline constexpr int kLanIpVersionSlot = 3;
inline constexpr int kChannelSlot = 3;

// The LAN converter never gets a shorter UDP time-out (ms) than this, and always IP version 4.
inline constexpr std::uint32_t kLowestUdpTimeout = 1000;
inline constexpr std::int32_t kLanIpVersion = 4;
// The largest UDP port or time-out the LAN converter takes.
inline constexpr std::uint32_t kHighestUdpValue = 65535;

} // namespace ostrevan
