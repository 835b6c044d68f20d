#include "transaction/Transact.h"

#include <array>
#include <chrono>
#include <memory>
#include <new>

namespace ostrevan {

namespace {

constexpr std::uint8_t kModbusFunction = 0x45;
// The Torlink-2 request travels inside the Modbus frame as eight data bytes.
constexpr std::uint8_t kTorlinkRequestBytes = 8;

// The Modbus form puts address, function and count before them.
constexpr std::size_t kModbusRequestSlots = 4 + kTorlinkRequestBytes;

using RequestBytes = std::array<std::uint8_t, kTorlinkRequestBytes>;

std::unique_ptr<RequestBuffer> AssembleRequest(std::uint8_t type, const RequestBytes& bytes) {
    auto request = std::make_unique<RequestBuffer>();
    auto slot = request->begin();
    if (UsesModbusForm(type)) {
        *slot++ = bytes[0];
        *slot++ = kModbusFunction;
        *slot++ = 0;
        *slot++ = kTorlinkRequestBytes;
    }
    for (const std::uint8_t byte : bytes) {
        *slot++ = byte;
    }
    return request;
}

std::uint8_t LowByte(std::int32_t value) {
    return static_cast<std::uint8_t>(value & 0xFF);
}

ExchangeObserver observer = nullptr;

} // namespace

void Transact(std::uint8_t type, std::uint32_t handle, std::uint8_t address, std::uint8_t command,
              std::uint8_t param, std::uint8_t& d1, std::uint8_t& d2, std::uint8_t& d3,
              std::uint8_t& d4, std::uint8_t& d5, std::uint8_t& status, ReplyBuffer& reply) {
    if (handle == 0) {
        return;
    }
    std::unique_ptr<RequestBuffer> request;
    try {
        request = AssembleRequest(type, {address, command, param, d1, d2, d3, d4, d5});
    } catch (const std::bad_alloc&) {
        status = kStatusRequestNotAssembled;
        return;
    }

    std::int32_t libraryStatus = 0;
    std::int32_t replyValue = 0;
    const auto started = std::chrono::steady_clock::now();
    const std::int32_t result =
        DriverSend(type, handle, *request, reply, libraryStatus, replyValue);
    if (result != 0) {
        libraryStatus = result;
    } else if (UsesModbusForm(type) && libraryStatus == 0 && replyValue != 0) {
        // A Modbus error indicator means that no reply was unpacked: the reply slots still
        // hold what they held before. Taking it for a success would hand stale bytes to the
        // dialogs, so the indicator stands in for the status (the library words it).
        libraryStatus = replyValue;
    }
    status = LowByte(libraryStatus);
    if (libraryStatus == 0) {
        d1 = LowByte(replyValue);
        d2 = LowByte(reply[0]);
        d3 = LowByte(reply[1]);
        d4 = LowByte(reply[2]);
        d5 = LowByte(reply[3]);
    } else {
        d1 = d2 = d3 = d4 = d5 = 0;
    }
    if (observer != nullptr) {
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - started;
        observer({type,
                  request.get(),
                  UsesModbusForm(type) ? kModbusRequestSlots : kTorlinkRequestBytes,
                  status,
                  {d1, d2, d3, d4, d5},
                  took.count()});
    }
}

void SetExchangeObserver(ExchangeObserver newObserver) {
    observer = newObserver;
}

} // namespace ostrevan
