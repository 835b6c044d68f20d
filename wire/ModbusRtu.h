// Modbus RTU framing of the module's user-defined function 0x45, byte for byte as the
// Modbus standard has it. Every frame ends in the CRC-16 (polynomial 0xA001 reflected,
// initial 0xFFFF), low byte first.
//
// Request, 14 bytes: the program's twelve request slots as they are, then the CRC:
//   0  address   1  0x45   2  0 (count, high)   3  8 (count, low)
//   4  address   5  Command   6  Param   7..11  D1..D5   12, 13  CRC
// Reply, 8 + n + 2 bytes, n from bytes 2 and 3:
//   0  address   1  0x45   2, 3  n (high, low)   4..6  module's own   7  status
//   8..  n reply bytes   then the CRC
// The module answers with n = 4 and repeats the request's address, Command and Param in
// bytes 4 to 6: `03 45 00 04 03 C8 00 00 51 56 2D 38` + CRC for its identification. A
// master relies on nothing in bytes 4 to 6 (another module fills them as it likes); a reply
// answers a request when it has the request's address and function (wire/ReplyMatch.h).
// Exception reply, 5 bytes:
//   0  address   1  function | 0x80 (0xC5 for 0x45)   2  exception code   3, 4  CRC
// Exception codes this module gives: 0x01 the function is not 0x45; 0x03 the count is not 8
// or the inner address differs from the outer one.
// The standard's fixed-length request functions 0x01..0x06 (8 bytes) are framed too, so a
// module can answer them with exception 0x01.
#pragma once

#include "wire/Echo.h"
#include "wire/Request.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ostrevan::wire::modbus {

inline constexpr std::uint8_t kFunction = 0x45;
inline constexpr std::uint8_t kExceptionFlag = 0x80;
// The standard's exception codes that the libraries name one by one.
inline constexpr std::uint8_t kIllegalFunction = 0x01;
inline constexpr std::uint8_t kIllegalDataAddress = 0x02;
inline constexpr std::uint8_t kIllegalDataValue = 0x03;
inline constexpr std::uint8_t kServerDeviceFailure = 0x04;
inline constexpr std::uint8_t kServerDeviceBusy = 0x06;
// The count of a request: the eight bytes from the inner address to D5.
inline constexpr std::size_t kRequestCount = 8;
inline constexpr std::size_t kRequestLength = 4 + kRequestCount + 2;
// The reply bytes this module sends.
inline constexpr std::size_t kReplyDataBytes = 4;
inline constexpr std::size_t kReplyLength = 8 + kReplyDataBytes + 2;
inline constexpr std::size_t kExceptionLength = 5;
inline constexpr std::size_t kCrcLength = 2;
// Largest data count a frame may announce (a Modbus frame holds at most 256 bytes).
inline constexpr std::size_t kMaxReplyData = 256 - 10;

std::uint16_t Crc16(std::span<const std::uint8_t> bytes);
// True when the last two bytes are the CRC of the others, low byte first.
bool CrcOk(std::span<const std::uint8_t> frame);
// Appends the CRC of the bytes already in `frame`.
void AppendCrc(std::vector<std::uint8_t>& frame);

std::vector<std::uint8_t> EncodeRequest(const Request& request);

// A request that passed the CRC: either a module request, or the exception to answer.
struct DecodedRequest {
    std::uint8_t address = 0;
    std::uint8_t function = 0;
    std::optional<Request> request; // set when exception is 0
    std::uint8_t exception = 0;
};
// nullopt when the frame is not one whole request with a good CRC.
std::optional<DecodedRequest> DecodeRequest(std::span<const std::uint8_t> frame);

// The reply to a request: EncodeReply(EchoOf(request, 0), reply), of which the echo's
// address, Command and Param go on the wire (no tag, no item). The reply value has no place
// in it: the program takes the library's error indicator for it.
std::vector<std::uint8_t> EncodeReply(const Echo& echo, const Reply& reply);
std::vector<std::uint8_t> EncodeException(std::uint8_t address, std::uint8_t function,
                                          std::uint8_t exception);

struct DecodedReply {
    std::uint8_t address = 0;
    std::uint8_t function = 0;  // 0x45, or 0xC5 for an exception
    std::uint8_t exception = 0; // exception replies only
    std::uint8_t command = 0;   // byte 5, as the module filled it
    std::uint8_t param = 0;     // byte 6, as the module filled it
    std::uint8_t status = 0;
    std::vector<std::uint8_t> data; // n reply bytes
};
// nullopt unless `frame` is one whole reply (normal or exception) with a good CRC and a
// count that matches its length.
std::optional<DecodedReply> DecodeReply(std::span<const std::uint8_t> frame);

} // namespace ostrevan::wire::modbus
