/*
 * Carries Torlink-2 or Modbus RTU requests over one serial line and turns what happens on the wire
 * into driver codes. Open turns a COM number into a device, opens it and labels a trace with the
 * protocol's library name, the port and the path. SetConfig then sets rate and parity and keeps
 * the time-out. Each send draws the next tag, builds the wire frame and hands it to Exchange.
 * Exchange writes the frame, then feeds read chunks into a FrameSplitter until a frame answering
 * that request turns up or the deadline passes.
 */
#include "drivers/SerialBackend.h"

#include "drivers/ComPortMap.h"
#include "drivers/DriverCodes.h"
#include "platform/ModuleFolder.h"
#include "wire/FrameSplitter.h"
#include "wire/ModbusRtu.h"
#include "wire/ReplyMatch.h"
#include "wire/Torlink2.h"

#include <array>

namespace ostrevan::sim {

namespace {

// LineFault::None and Other have no code of their own, so both come out as the general kPortOpen.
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

SerialBackend::SerialBackend(SerialLine line, Protocol protocol, WireTrace trace)
    : line_(std::move(line)), protocol_(protocol), trace_(std::move(trace)),
      tag_(static_cast<std::uint8_t>(RandomStart())) {}

// `fault` is written only when the device itself fails to open; for port 0 and on success only
// `error` is set.
std::optional<SerialBackend> SerialBackend::Open(std::uint32_t port, Protocol protocol, int& error,
                                                 DeviceFault& fault) {
    if (port == 0) {
        error = code::kPortOpen; // there is no COM0
        return std::nullopt;
    }
    const ComDevice device = ComPortDevice(port, platform::ModuleFolder());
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
    // A rejected config leaves the line and the stored config_ as they were. A zero time-out would
    // put the reply deadline at the moment of sending.
    if (!IsModuleBaud(config.baud) || config.parityCode > 2 || config.timeoutMs == 0) {
        return code::kBadParameter;
    }
    // Torlink-2 lines never carry parity; only the Modbus form passes one.
    const LineParity parity = protocol_ == Protocol::ModbusRtu
                                  ? ParityFromDriverCode(config.parityCode)
                                  : LineParity::None;
    if (!line_.Configure(config.baud, parity)) {
        return code::kPortConfig;
    }
    config_ = config;
    return code::kOk;
}

int SerialBackend::Exchange(std::span<const std::uint8_t> request,
                            std::vector<std::uint8_t>& reply) {
    line_.DiscardInput();
    if (!line_.WriteAll(request)) {
        return code::kSendFailed;
    }
    trace_.Sent(request);
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(config_.timeoutMs);
    // A fresh splitter per exchange, so no partial frame from an earlier exchange is carried into
    // this one.
    FrameSplitter splitter(Direction::Reply, {protocol_});
    std::array<std::uint8_t, 256> chunk{};
    for (;;) {
        // Every whole frame already split is tested before more is read; frames that answer some
        // other request are dropped here.
        while (auto frame = splitter.Next()) {
            if (ReplyAnswers(protocol_, request, frame->bytes)) {
                reply = std::move(frame->bytes);
                return code::kOk;
            }
        }
        // The deadline is absolute and fixed once before the loop, so the whole wait across all
        // chunks stays within timeoutMs rather than each read getting its own.
        const long n = line_.ReadSome(chunk, deadline);
        if (n < 0) {
            return code::kReceiveFailed;
        }
        if (n == 0) {
            // Bytes came but never made a whole frame: a damaged reply, not silence.
            return splitter.Discarded() > 0 || splitter.Pending() > 0 ? code::kChecksum
                                                                      : code::kTimeout;
        }
        // The trace gets the raw bytes before splitting, so it also shows damaged frames and
        // frames that answer other requests.
        trace_.Received(std::span(chunk.data(), static_cast<std::size_t>(n)));
        splitter.Feed(std::span(chunk.data(), static_cast<std::size_t>(n)));
    }
}

// `reply` is written only when the exchange returns kOk; a backend opened for Modbus refuses with
// kNoOperation.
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

namespace {

// The program's request names the eight Torlink-2 bytes it carries; on the wire the tag
// follows them. Anything else goes out as the program gave it, and the module answers it
// with an exception.
std::vector<std::uint8_t> WireModbusRequest(std::span<const std::uint8_t> request,
                                            std::uint8_t tag) {
    // The program's request comes without a CRC: it is appended here in every case, after the
    // count is raised and the tag added for a module request.
    std::vector<std::uint8_t> frame(request.begin(), request.end());
    const bool moduleRequest = frame.size() == 4 + modbus::kProgramRequestCount &&
                               frame[1] == modbus::kFunction && frame[2] == 0 &&
                               frame[3] == modbus::kProgramRequestCount;
    if (moduleRequest) {
        frame[3] = static_cast<std::uint8_t>(modbus::kRequestCount);
        frame.push_back(tag);
    }
    modbus::AppendCrc(frame);
    return frame;
}

} // namespace

int SerialBackend::SendModbus(std::span<const std::uint8_t> request,
                              std::vector<std::uint8_t>& reply) {
    if (protocol_ != Protocol::ModbusRtu || request.size() < 7) {
        return code::kBadParameter;
    }
    const int result = Exchange(WireModbusRequest(request, NextTag()), reply);
    if (result != code::kOk) {
        return result;
    }
    // On a Modbus exception the reply vector still holds the whole received frame. Exception 0
    // counts as success, and every unlisted exception shares kModbusException.
    const auto decoded = modbus::DecodeReply(reply);
    switch (decoded->exception) {
    case 0:
        return code::kOk;
    case modbus::kIllegalFunction:
        return code::kModbusIllegalFunction;
    case modbus::kIllegalDataValue:
        return code::kModbusIllegalData;
    default:
        return code::kModbusException;
    }
}

} // namespace ostrevan::sim
