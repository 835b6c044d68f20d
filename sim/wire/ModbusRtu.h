// Modbus RTU framing of the module's user-defined function 0x45. Every frame ends in the
// CRC-16 (polynomial 0xA001 reflected, initial 0xFFFF), low byte first.
//
// Request, 15 bytes (the twelve request slots of the program with the count raised to 9,
// the tag, then the CRC):
//   0  address   1  0x45   2  0 (count, high)   3  9 (count, low)
//   4  address   5  Command   6  Param   7..11  D1..D5   12  tag (wire/Echo.h)   13, 14  CRC
// Reply, 8 + n + 2 bytes, laid out as the program unpacks it (n = 6), of which the program
// uses the first four data bytes:
//   0  address   1  0x45   2, 3  n (high, low)   4  address   5  Command   6  Param
//   7  status   8..11  reply bytes 0..3   12  item   13  tag   14, 15  CRC
// Address, Command, Param, item and tag are the echo of the request (wire/Echo.h).
// Exception reply, 5 bytes:
//   0  address   1  function | 0x80 (0xC5 for 0x45)   2  exception code   3, 4  CRC
// An exception carries no echo: a master takes it for the answer of any request to that
// address and function, which can only make an exchange fail, never succeed.
// Exception codes: 0x01 the function is not 0x45; 0x03 the count is not 9 or the inner
// address differs from the outer one.
// The standard's fixed-length request functions 0x01..0x06 (8 bytes) are framed too, so a
// module can answer them with exception 0x01.
#pragma once

#include "module/ModuleRequest.h"
#include "wire/Echo.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace ostrevan::sim::modbus {

inline constexpr std::uint8_t kFunction = 0x45;
inline constexpr std::uint8_t kExceptionFlag = 0x80;
inline constexpr std::uint8_t kIllegalFunction = 0x01;
inline constexpr std::uint8_t kIllegalDataValue = 0x03;
// The count of the program's request (its eight Torlink-2 bytes) and of the wire's (with
// the tag).
inline constexpr std::size_t kProgramRequestCount = 8;
inline constexpr std::size_t kRequestCount = 9;
inline constexpr std::size_t kRequestLength = 4 + kRequestCount + 2;
// Where the data bytes of a reply hold the echoed item and tag.
inline constexpr std::size_t kReplyItemAt = 4;
inline constexpr std::size_t kReplyTagAt = 5;
inline constexpr std::size_t kReplyDataBytes = 6;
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

std::vector<std::uint8_t> EncodeRequest(const Request& request, std::uint8_t tag);

// A request that passed the CRC: either a module request, or the exception to answer.
struct DecodedRequest {
    std::uint8_t address = 0;
    std::uint8_t function = 0;
    std::optional<Request> request; // set when exception is 0
    std::uint8_t tag = 0;           // set with request
    std::uint8_t exception = 0;
};
// nullopt when the frame is not one whole request with a good CRC.
std::optional<DecodedRequest> DecodeRequest(std::span<const std::uint8_t> frame);

// The reply to a request: EncodeReply(EchoOf(request, tag), reply). The reply value has no
// place in it: the program takes the library's error indicator for it.
std::vector<std::uint8_t> EncodeReply(const Echo& echo, const Reply& reply);
std::vector<std::uint8_t> EncodeException(std::uint8_t address, std::uint8_t function,
                                          std::uint8_t exception);

struct DecodedReply {
    std::uint8_t address = 0;
    std::uint8_t function = 0;  // 0x45, or 0xC5 for an exception
    std::uint8_t exception = 0; // exception replies only
    std::uint8_t command = 0;   // echo of the request
    std::uint8_t param = 0;     // echo of the request
    std::uint8_t status = 0;
    std::vector<std::uint8_t> data; // n reply bytes
};
// nullopt unless `frame` is one whole reply (normal or exception) with a good CRC and a
// count that matches its length.
std::optional<DecodedReply> DecodeReply(std::span<const std::uint8_t> frame);
// The echo a normal reply carries; nullopt for an exception or a reply of another count.
std::optional<Echo> EchoIn(const DecodedReply& reply);

} // namespace ostrevan::sim::modbus
