// The stand-in drivers' own result codes (below 100) and their Czech texts. The module's
// refusal statuses (module/ModuleRequest.h) share this code space; 9 and 10 are the
// program's own codes, worded here as every driver must word them.
#pragma once

#include <cstdint>
#include <string>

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

// The text of a code in UTF-8; codes without a text of their own get a generic one that
// names the number.
std::string ErrorTextUtf8(int code);

} // namespace ostrevan::sim::code
