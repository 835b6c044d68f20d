/*
 * Runs request-reply exchanges over a serial line for Torlink-2 or Modbus RTU. SendTorlink2 and
 * SendModbus build the wire frame and hand it to Exchange. Exchange first reports any pending late
 * reply, then waits out the Modbus guard (KeepGuard) and the frame silence (KeepSilence), writes
 * and drains the request, and splits the incoming bytes into frames until one answers it. Bytes
 * read outside that wait go through Stray into a second splitter; frames that answer nothing go to
 * NoteLate, which while searching matches them against unanswered_ and queues the module's address
 * in late_. lastActivity_, guard_ and the search queues persist between exchanges, and SetConfig
 * resets them when the line changes.
 */
#include "kxd/SerialBackend.h"

#include "kxd/ComPortMap.h"
#include "kxd/ErrorTexts.h"
#include "platform/ModuleFolder.h"
#include "wire/FrameSplitter.h"
#include "wire/LineTiming.h"
#include "wire/ModbusRtu.h"
#include "wire/ReplyMatch.h"
#include "wire/RequestLoopback.h"
#include "wire/Torlink2.h"

#include <algorithm>
#include <array>
#include <utility>

namespace ostrevan::kxd {

namespace {

// Requests remembered, while searching, for a late reply to answer: a scan pass of every
// address, and a reply as late as a whole pass.
constexpr std::size_t kMostUnanswered = 256;

// Only the faults with a result of their own are mapped; None and Other fall through to the
// general kPortOpen.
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

// Each exception code that has a result of its own maps one to one; any other code gives the
// general kModbusException.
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

SerialBackend::SerialBackend(SerialLine line, Protocol protocol, WireTrace trace,
                             DeviceFault& fault, std::uint32_t port, std::string device)
    : line_(std::move(line)), protocol_(protocol), trace_(std::move(trace)), fault_(&fault),
      port_(port), device_(std::move(device)), tag_(static_cast<std::uint8_t>(RandomStart())),
      silence_(wire::FrameSilence(config_.baud, protocol)),
      lastActivity_(std::chrono::steady_clock::now()), stray_(wire::Direction::Reply, {protocol}) {}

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
        // The fault record keeps the port, the device path and, when permission was refused, the
        // group that owns the device.
        fault = DeviceFault{error, port, device.path, why.group};
        return std::nullopt;
    }
    error = code::kOk;
    // The library name only labels the trace.
    const char* library = protocol == Protocol::ModbusRtu ? "KXDMCOM" : "KXDCOM";
    WireTrace trace(std::string(library) + " COM" + std::to_string(port) + " " + device.path);
    return SerialBackend(std::move(*line), protocol, std::move(trace), fault, port, device.path);
}

int SerialBackend::SetConfig(const LinkConfig& config) {
    // Once the device has gone, every call reports kDeviceDisconnected again and rewrites the
    // fault record.
    if (disconnected_) {
        return Disconnected();
    }
    // On any rejection config_ and the line stay as they were.
    if (!IsModuleBaud(config.baud) || config.parityCode > 2 || config.timeoutMs == 0) {
        return code::kBadParameter;
    }
    // Torlink-2 lines never carry parity; only the Modbus form passes one. Modbus keeps
    // each character 11 bits long.
    const bool modbus = protocol_ == Protocol::ModbusRtu;
    const LineParity parity = modbus ? ParityFromDriverCode(config.parityCode) : LineParity::None;
    // For example, Modbus with code 0 gives no parity and two stop bits (1+8+2 = 11 bits); code 1
    // or 2 gives a parity bit and one stop bit, again 11. Torlink-2 gives 1+8+1.
    const StopBits stopBits = modbus && parity == LineParity::None ? StopBits::Two : StopBits::One;
    // A new time-out alone leaves the line as it is; new line settings start the silence
    // anew, in the new characters.
    const bool sameLine = configured_ && config.baud == config_.baud &&
                          (!modbus || config.parityCode == config_.parityCode);
    // The first SetConfig always configures the line, because configured_ starts false.
    if (!sameLine) {
        if (!line_.Configure(config.baud, parity, stopBits)) {
            return code::kPortConfig;
        }
        silence_ = wire::FrameSilence(config.baud, protocol_);
        lastActivity_ = std::chrono::steady_clock::now();
    }
    const bool searching = config.constant == static_cast<std::uint32_t>(code::kScanConstant);
    // A search that goes on over the same line keeps its queues and the stray splitter, so replies
    // to the previous pass can still be matched; anything else starts them empty.
    if (!searching || !sameLine) {
        unanswered_.clear();
        late_.clear();
        stray_.Reset();
    }
    searching_ = searching;
    configured_ = true;
    config_ = config;
    return code::kOk;
}

int SerialBackend::LineFailure(int otherwise) {
    // A failed operation gives `otherwise` unless the device itself went away, which latches the
    // disconnected state.
    return line_.Gone() ? Disconnected() : otherwise;
}

int SerialBackend::Disconnected() {
    disconnected_ = true;
    *fault_ = DeviceFault{code::kDeviceDisconnected, port_, device_, {}};
    return code::kDeviceDisconnected;
}

void SerialBackend::Stray(std::span<const std::uint8_t> bytes) {
    if (!searching_) {
        return;
    }
    // stray_ is a member that only SetConfig resets, so its state carries from one stray read to
    // the next.
    stray_.Feed(bytes);
    while (auto frame = stray_.Next()) {
        NoteLate(frame->bytes);
    }
}

void SerialBackend::NoteLate(const std::vector<std::uint8_t>& frame) {
    // Exchange passes every unmatched frame here, searching or not, hence the check.
    if (!searching_) {
        return;
    }
    const auto asked = std::find_if(unanswered_.begin(), unanswered_.end(), [&](const auto& sent) {
        return ReplyAnswers(protocol_, sent, frame);
    });
    if (asked != unanswered_.end()) {
        // The address: Torlink-2 has the start byte before it.
        late_.push_back(protocol_ == Protocol::Torlink2 ? (*asked)[1] : (*asked)[0]);
        unanswered_.erase(asked);
    }
}

bool SerialBackend::TakeLate(bool sent, LateReport& late) {
    if (!searching_ || late_.empty()) {
        return false;
    }
    late = LateReport{sent, late_.front()};
    late_.pop_front();
    return true;
}

int SerialBackend::KeepSilence(SteadyTime limit) {
    std::array<std::uint8_t, 256> chunk{};
    for (;;) {
        // The read deadline follows lastActivity_, so each byte pushes the end of the silence
        // back. For example, with a 1.75 ms silence, a byte at time t means waiting until t + 1.75
        // ms. A return of 0 means the line stayed quiet for the whole silence.
        const long n = line_.ReadSome(chunk, lastActivity_ + silence_);
        if (n < 0) {
            return LineFailure(code::kReceiveFailed);
        }
        if (n == 0) {
            return code::kOk;
        }
        lastActivity_ = std::chrono::steady_clock::now();
        Stray(std::span(chunk.data(), static_cast<std::size_t>(n)));
        // A line that keeps talking past `limit` gives kNoValidFrame instead of waiting forever.
        if (lastActivity_ >= limit) {
            return code::kNoValidFrame;
        }
    }
}

int SerialBackend::KeepGuard(std::uint8_t address) {
    // Only the address whose exchange went unanswered is held back; requests to any other address
    // pass at once.
    if (!guard_ || guard_->address != address) {
        return code::kOk;
    }
    // For example, a 500 ms guard with a 500 ms time-out allows up to 1 s from now.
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
        // The read waits until the quiet would be long enough, but never past `limit`. Once that
        // moment has passed, the deadline is now, so the read only takes bytes already waiting.
        const long n = line_.ReadSome(sink, std::min(std::max(quietEnough, now), limit));
        if (n < 0) {
            return LineFailure(code::kReceiveFailed);
        }
        if (n > 0) {
            // Any byte restarts the guard's quiet, and lastActivity_ too, so the silence that
            // follows counts from it.
            guard_->quietSince = lastActivity_ = std::chrono::steady_clock::now();
            Stray(std::span(sink.data(), static_cast<std::size_t>(n)));
        } else if (std::chrono::steady_clock::now() >= quietEnough) {
            guard_.reset();
            return code::kOk;
        }
    }
}

int SerialBackend::Exchange(std::span<const std::uint8_t> request, std::vector<std::uint8_t>& reply,
                            LateReport& late) {
    if (disconnected_) {
        return Disconnected();
    }
    if (TakeLate(false, late)) {
        return code::kLateReply;
    }
    if (protocol_ == Protocol::ModbusRtu) {
        // request[0] is the Modbus address the guard is keyed on.
        if (const int guarded = KeepGuard(request[0]); guarded != code::kOk) {
            return guarded;
        }
    }
    const auto timeout = std::chrono::milliseconds(config_.timeoutMs);
    // The line must fall quiet within one time-out from now.
    if (const int quiet = KeepSilence(std::chrono::steady_clock::now() + timeout);
        quiet != code::kOk) {
        return quiet;
    }
    // A late reply read away while the line fell quiet is told before anything is sent.
    if (TakeLate(false, late)) {
        return code::kLateReply;
    }
    // The drain makes lastActivity_, and so the deadline, count from the moment the request left
    // the port.
    if (!line_.WriteAll(request) || !line_.Drain()) {
        return LineFailure(code::kSendFailed);
    }
    lastActivity_ = std::chrono::steady_clock::now();
    trace_.Sent(request);
    // For example, a 200 ms time-out and a 16 ms latency timer give a deadline 216 ms after the
    // last byte left. Bytes that arrive do not move it.
    const auto deadline = lastActivity_ + timeout + line_.AdapterLatency();
    wire::RequestLoopback loopback(request);
    wire::FrameSplitter splitter(wire::Direction::Reply, {protocol_});
    std::array<std::uint8_t, 256> chunk{};
    for (;;) {
        // The frames already split are checked before each read, so a reply completed by the last
        // chunk is taken without waiting again.
        while (auto frame = splitter.Next()) {
            if (ReplyAnswers(protocol_, request, frame->bytes)) {
                reply = std::move(frame->bytes);
                return code::kOk;
            }
            NoteLate(frame->bytes);
        }
        const long n = line_.ReadSome(chunk, deadline);
        if (n < 0) {
            return LineFailure(code::kReceiveFailed);
        }
        if (n == 0) {
            break;
        }
        lastActivity_ = std::chrono::steady_clock::now();
        trace_.Received(std::span(chunk.data(), static_cast<std::size_t>(n)));
        // The trace gets the raw bytes, echo included; the splitter only gets what the loopback
        // passes on.
        splitter.Feed(loopback.Pass(std::span(chunk.data(), static_cast<std::size_t>(n))));
    }
    if (protocol_ == Protocol::ModbusRtu) {
        // The guard is as long as this exchange's time-out and its quiet starts now.
        guard_ = Guard{request[0], timeout, std::chrono::steady_clock::now()};
    }
    if (searching_) {
        unanswered_.emplace_back(request.begin(), request.end());
        if (unanswered_.size() > kMostUnanswered) {
            unanswered_.pop_front();
        }
    }
    if (TakeLate(true, late)) {
        return code::kLateReply;
    }
    // Bytes that came but never made an answering frame (discarded, a partial frame, or a held
    // copy of the request) give kNoValidFrame; nothing at all gives kTimeout.
    const bool bytesCame =
        splitter.Discarded() > 0 || splitter.Pending() > 0 || loopback.Held() > 0;
    return bytesCame ? code::kNoValidFrame : code::kTimeout;
}

int SerialBackend::SendTorlink2(const Request& request, Reply& reply) {
    if (protocol_ != Protocol::Torlink2) {
        return code::kNoOperation;
    }
    std::vector<std::uint8_t> frame;
    LateReport late;
    // The tag goes up by one per request and wraps from 255 to 0.
    const int result = Exchange(torlink2::EncodeRequest(request, NextTag()), frame, late);
    if (result == code::kLateReply) {
        reply = Reply{};
        reply.status = static_cast<std::uint8_t>(code::kLateReply);
        // The same four-byte layout as the LAN backend: the flag, the module's address and two
        // zeros, with kOk as the return value.
        reply.bytes = {static_cast<std::uint8_t>(late.sent ? 1 : 0), late.address, 0, 0};
        return code::kOk;
    }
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
    // The CRC goes on a copy; request itself is left as the program gave it.
    modbus::AppendCrc(frame);
    LateReport late;
    const int result = Exchange(frame, reply, late);
    if (result == code::kLateReply) {
        // In the layout the program unpacks (slots 2 and 3 the count, 7 the status, then the
        // data); it never goes on a line.
        reply = {request[0],
                 modbus::kFunction,
                 0,
                 2,
                 0,
                 0,
                 0,
                 static_cast<std::uint8_t>(code::kLateReply),
                 static_cast<std::uint8_t>(late.sent ? 1 : 0),
                 late.address};
        return code::kOk;
    }
    if (result != code::kOk) {
        return result;
    }
    const auto decoded = modbus::DecodeReply(reply);
    // The answering frame is decoded again to read its exception code; 0 is a normal reply, and
    // any other code is mapped, with reply still holding the frame.
    return decoded->exception == 0 ? code::kOk : ResultOfModbusException(decoded->exception);
}

} // namespace ostrevan::kxd
