#include "kxd/SerialBackend.h"

#include "kxd/ComPortMap.h"
#include "kxd/ErrorTexts.h"
#include "platform/ModuleFolder.h"
#include "wire/FrameSplitter.h"
#include "wire/ModbusRtu.h"
#include "wire/ReplyMatch.h"
#include "wire/RequestLoopback.h"
#include "wire/Torlink2.h"

#include <algorithm>
#include <array>

namespace ostrevan::kxd {

namespace {

int CodeOf(LineFault fault) {
    switch (fault) {
    case LineFault::Missing:
        return code::kDeviceMissing;
    case LineFault::Busy:
        return code::kDeviceBusy;
    case LineFault::NotPermitted:
        return code::kDeviceNotPermitted;
    case LineFault::None:
    case LineFault::Other:
        break;
    }
    return code::kPortOpen;
}

} // namespace

int ResultOfModbusException(std::uint8_t exception) {
    switch (exception) {
    case modbus::kIllegalFunction:
        return code::kModbusIllegalFunction;
    case modbus::kIllegalDataAddress:
        return code::kModbusIllegalAddress;
    case modbus::kIllegalDataValue:
        return code::kModbusIllegalData;
    case modbus::kServerDeviceFailure:
        return code::kModbusDeviceFailure;
    case modbus::kServerDeviceBusy:
        return code::kModbusDeviceBusy;
    default:
        return code::kModbusException;
    }
}

SerialBackend::SerialBackend(SerialLine line, Protocol protocol, WireTrace trace)
    : line_(std::move(line)), protocol_(protocol), trace_(std::move(trace)),
      tag_(static_cast<std::uint8_t>(RandomStart())) {}

std::optional<SerialBackend> SerialBackend::Open(std::uint32_t port, Protocol protocol, int& error,
                                                 DeviceFault& fault) {
    if (port == 0) {
        error = code::kPortOpen; // there is no COM0
        return std::nullopt;
    }
    const ComDevice device = ComPortDevice(port, MapFolders(platform::ModuleFolder()));
    LineOpenError why;
    auto line = SerialLine::Open(device.path, &why);
    if (!line) {
        error = CodeOf(why.fault);
        fault = DeviceFault{error, port, device.path, why.group};
        return std::nullopt;
    }
    error = code::kOk;
    const char* library = protocol == Protocol::ModbusRtu ? "KXDMCOM" : "KXDCOM";
    WireTrace trace(std::string(library) + " COM" + std::to_string(port) + " " + device.path);
    return SerialBackend(std::move(*line), protocol, std::move(trace));
}

int SerialBackend::SetConfig(const LinkConfig& config) {
    if (!IsModuleBaud(config.baud) || config.parityCode > 2 || config.timeoutMs == 0) {
        return code::kBadParameter;
    }
    // Torlink-2 lines never carry parity; only the Modbus form passes one. Modbus keeps
    // each character 11 bits long.
    const bool modbus = protocol_ == Protocol::ModbusRtu;
    const LineParity parity = modbus ? ParityFromDriverCode(config.parityCode) : LineParity::None;
    const StopBits stopBits = modbus && parity == LineParity::None ? StopBits::Two : StopBits::One;
    if (!line_.Configure(config.baud, parity, stopBits)) {
        return code::kPortConfig;
    }
    config_ = config;
    return code::kOk;
}

int SerialBackend::KeepGuard(std::uint8_t address) {
    if (!guard_ || guard_->address != address) {
        return code::kOk;
    }
    const auto limit = std::chrono::steady_clock::now() + guard_->length +
                       std::chrono::milliseconds(config_.timeoutMs);
    std::array<std::uint8_t, 256> sink{};
    for (;;) {
        const SteadyTime now = std::chrono::steady_clock::now();
        if (now >= limit) {
            return code::kNoValidFrame;
        }
        // Once the guard time is over this only looks: bytes that wait on the line came at
        // a moment nobody saw, so the quiet starts again from now.
        const SteadyTime quietEnough = guard_->quietSince + guard_->length;
        const long n = line_.ReadSome(sink, std::min(std::max(quietEnough, now), limit));
        if (n < 0) {
            return code::kReceiveFailed;
        }
        if (n > 0) {
            guard_->quietSince = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() >= quietEnough) {
            guard_.reset();
            return code::kOk;
        }
    }
}

int SerialBackend::Exchange(std::span<const std::uint8_t> request,
                            std::vector<std::uint8_t>& reply) {
    if (protocol_ == Protocol::ModbusRtu) {
        if (const int guarded = KeepGuard(request[0]); guarded != code::kOk) {
            return guarded;
        }
    }
    line_.DiscardInput();
    if (!line_.WriteAll(request)) {
        return code::kSendFailed;
    }
    trace_.Sent(request);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.timeoutMs);
    wire::RequestLoopback loopback(request);
    wire::FrameSplitter splitter(wire::Direction::Reply, {protocol_});
    std::array<std::uint8_t, 256> chunk{};
    for (;;) {
        while (auto frame = splitter.Next()) {
            if (ReplyAnswers(protocol_, request, frame->bytes)) {
                reply = std::move(frame->bytes);
                return code::kOk;
            }
        }
        const long n = line_.ReadSome(chunk, deadline);
        if (n < 0) {
            return code::kReceiveFailed;
        }
        if (n == 0) {
            if (protocol_ == Protocol::ModbusRtu) {
                guard_ = Guard{request[0], std::chrono::milliseconds(config_.timeoutMs),
                               std::chrono::steady_clock::now()};
            }
            const bool bytesCame =
                splitter.Discarded() > 0 || splitter.Pending() > 0 || loopback.Held() > 0;
            return bytesCame ? code::kNoValidFrame : code::kTimeout;
        }
        trace_.Received(std::span(chunk.data(), static_cast<std::size_t>(n)));
        splitter.Feed(loopback.Pass(std::span(chunk.data(), static_cast<std::size_t>(n))));
    }
}

int SerialBackend::SendTorlink2(const Request& request, Reply& reply) {
    if (protocol_ != Protocol::Torlink2) {
        return code::kNoOperation;
    }
    std::vector<std::uint8_t> frame;
    const int result = Exchange(torlink2::EncodeRequest(request, NextTag()), frame);
    if (result == code::kOk) {
        reply = torlink2::DecodeReply(frame)->reply;
    }
    return result;
}

// The program's frame goes out exactly as it gave it, the CRC after it.
int SerialBackend::SendModbus(std::span<const std::uint8_t> request,
                              std::vector<std::uint8_t>& reply) {
    if (protocol_ != Protocol::ModbusRtu || request.size() < 7) {
        return code::kBadParameter;
    }
    std::vector<std::uint8_t> frame(request.begin(), request.end());
    modbus::AppendCrc(frame);
    const int result = Exchange(frame, reply);
    if (result != code::kOk) {
        return result;
    }
    const auto decoded = modbus::DecodeReply(reply);
    return decoded->exception == 0 ? code::kOk : ResultOfModbusException(decoded->exception);
}

} // namespace ostrevan::kxd
