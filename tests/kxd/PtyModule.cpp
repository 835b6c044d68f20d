/*
 * Runs an emulated module behind a pseudo-terminal on its own thread. The constructor opens the
 * terminal pair and starts Run, which polls the master side, feeds incoming bytes to a splitter
 * for Torlink-2 and Modbus RTU requests, and passes each whole frame to Answer. Answer reads the
 * rate and parity the driver set on the line, lets the module serve the request, applies the
 * oldest planned misdeed, and writes the reply. The plans, the held-back and late replies, the
 * last frame heard, the last reply time and the module itself are guarded by lock_; flags and
 * counters are atomics. HangUpNow, which the destructor also runs, stops and joins the thread
 * before closing the descriptors.
 */
#include "PtyModule.h"

#include "kxd/SerialLine.h"
#include "module/Responder.h"
#include "wire/FrameSplitter.h"
#include "wire/LineTiming.h"
#include "wire/ModbusRtu.h"
#include "wire/Torlink2.h"

#include "support/WaitUntil.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <unistd.h>

namespace ostrevan::kxd::test {

PtyModule::PtyModule(const ModuleConfig& stored, ModuleOptions options)
    : module_(std::move(options), stored, Millis{0}) {
    std::array<char, 128> name{};
    // The exception is thrown before the thread starts, so no thread is left running.
    if (::openpty(&master_, &slave_, name.data(), nullptr, nullptr) != 0) {
        throw std::runtime_error("openpty failed");
    }
    name_ = name.data();
    // The thread is started last, after master_ and name_ are set, because Run polls master_ at
    // once.
    thread_ = std::thread([this] { Run(); });
}

PtyModule::~PtyModule() {
    HangUpNow();
}

// The join comes before the close, so Run never polls a descriptor that has been closed. A second
// call, such as the destructor after a test's HangUpNow, finds nothing joinable and both
// descriptors already at -1.
void PtyModule::HangUpNow() {
    stop_ = true;
    if (thread_.joinable()) {
        thread_.join();
    }
    CloseLine();
}

void PtyModule::CloseLine() {
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    if (slave_ >= 0) {
        ::close(slave_);
        slave_ = -1;
    }
}

void PtyModule::Plan(Misdeed misdeed) {
    std::lock_guard guard(lock_);
    plans_.push_back(misdeed);
}

// heard_ is atomic, so this waits without taking lock_.
bool PtyModule::WaitForFramesHeard(int count) const {
    return testsupport::WaitUntil([&] { return heard_ >= count; });
}

void PtyModule::SetStatusBits(std::uint32_t bits) {
    std::lock_guard guard(lock_);
    module_.SetStatusBits(bits);
}

bool PtyModule::SendHeldBack(bool waitForArrival) {
    {
        std::lock_guard guard(lock_);
        // The reply time is set before the write, as in Answer, so strict timing counts from the
        // start of the reply. An empty heldBack_ returns false and is left as it was.
        lastReply_ = std::chrono::steady_clock::now();
        if (heldBack_.empty() || ::write(master_, heldBack_.data(), heldBack_.size()) !=
                                     static_cast<ssize_t>(heldBack_.size())) {
            return false;
        }
        heldBack_.clear();
    }
    if (!waitForArrival) {
        return true;
    }
    // The terminal passes the bytes on asynchronously; the slave kept open here shares
    // the driver's input queue, so its readiness shows them arrived (nothing is read).
    pollfd arrived{slave_, POLLIN, 0};
    return ::poll(&arrived, 1, 2000) == 1 && (arrived.revents & POLLIN) != 0;
}

std::vector<std::uint8_t> PtyModule::LastHeard() const {
    std::lock_guard guard(lock_);
    return lastHeard_;
}

std::optional<sim::emulator::PtyLine> PtyModule::DriverLine() const {
    return sim::emulator::ReadPtyLine(master_);
}

void PtyModule::Run() {
    wire::FrameSplitter splitter(wire::Direction::Request,
                                 {Protocol::Torlink2, Protocol::ModbusRtu});
    std::array<std::uint8_t, 256> chunk{};
    std::chrono::steady_clock::time_point started{};
    auto nextNoise = std::chrono::steady_clock::now();
    // The loop ends when stop_ is set, or after a planned HangUp has closed the line.
    while (!stop_ && !hungUp_) {
        int waitMs = 20;
        if (noise_) {
            const auto now = std::chrono::steady_clock::now();
            if (now >= nextNoise) {
                const std::uint8_t zero = 0;
                if (::write(master_, &zero, 1) != 1) {
                    ++failedWrites_;
                }
                nextNoise = now + std::chrono::milliseconds(noiseEveryMs_);
            }
            const auto untilNext =
                std::chrono::duration_cast<std::chrono::milliseconds>(nextNoise - now).count();
            // The poll is shortened so the next noise byte is not late, and clamped to between 1
            // and 20 ms: a 5 ms interval waits 5 ms, and a 50 ms interval waits 20 ms.
            waitMs = static_cast<int>(std::clamp<long long>(untilNext, 1, waitMs));
        }
        pollfd waiter{master_, POLLIN, 0};
        if (::poll(&waiter, 1, waitMs) <= 0 || (waiter.revents & POLLIN) == 0) {
            continue;
        }
        // A request starts with the read that brings its first byte.
        const auto now = std::chrono::steady_clock::now();
        const ssize_t n = ::read(master_, chunk.data(), chunk.size());
        if (n <= 0) {
            continue;
        }
        // started is reset only when the splitter holds no partial frame, so a frame spread over
        // several reads is timed from its first byte.
        if (splitter.Pending() == 0) {
            started = now;
        }
        splitter.Feed(std::span(chunk.data(), static_cast<std::size_t>(n)));
        // One read can bring several frames, and all of them share the same started time. With two
        // requests in one write, the first reply sets lastReply_ after that time, so in strict
        // mode the second frame is ignored.
        while (auto frame = splitter.Next()) {
            ++heard_;
            Answer(frame->bytes, frame->protocol, started);
        }
    }
}

void PtyModule::Answer(const std::vector<std::uint8_t>& request, Protocol protocol,
                       std::chrono::steady_clock::time_point started) {
    const auto line = sim::emulator::ReadPtyLine(master_);
    // Without line settings readable from the terminal the frame gets no answer, although it has
    // already been counted as heard.
    if (!line) {
        return;
    }
    std::lock_guard guard(lock_);
    lastHeard_ = request;
    // The last reply counts from before its write, so a master that kept the silence is never
    // taken for one that did not.
    if (strict_ && started - lastReply_ < wire::FrameSilence(line->baud, protocol)) {
        ++ignored_;
        return;
    }
    const Served served = Serve(module_, wire::Frame{protocol, request}, line->baud,
                                line->parity.value_or(LineParity::None), Millis{0});
    // When the module gives no reply, no plan is consumed.
    if (served.bytes.empty()) {
        return;
    }
    std::vector<std::uint8_t> bytes = served.bytes;
    // Each answered request consumes at most one plan, the oldest first.
    if (!plans_.empty()) {
        const Misdeed misdeed = plans_.front();
        plans_.pop_front();
        switch (misdeed) {
        case Misdeed::Drop:
            return;
        case Misdeed::OtherAddressFirst: {
            wire::Echo other = EchoOf(*served.request, served.tag.value_or(0));
            // The address wraps within uint8_t, so 255 becomes 0.
            other.address = static_cast<std::uint8_t>(other.address + 1);
            Reply wrong;
            wrong.status = 99;
            auto first = protocol == Protocol::Torlink2 ? torlink2::EncodeReply(other, wrong)
                                                        : modbus::EncodeReply(other, wrong);
            first.insert(first.end(), bytes.begin(), bytes.end());
            bytes = first;
            break;
        }
        case Misdeed::Garble:
            // Flips bit 0x40 of the middle byte; for an 8-byte reply that is index 4.
            bytes[bytes.size() / 2] ^= 0x40;
            break;
        case Misdeed::Exception:
            bytes = modbus::EncodeException(served.request->address, modbus::kFunction,
                                            modbus::kIllegalDataValue);
            break;
        case Misdeed::LongerReply: {
            const auto decoded = modbus::DecodeReply(bytes);
            bytes = {decoded->address, modbus::kFunction, 0, 5, 0, 0, 0, decoded->status};
            bytes.insert(bytes.end(), decoded->data.begin(), decoded->data.end());
            bytes.push_back(0xEE);
            modbus::AppendCrc(bytes);
            break;
        }
        case Misdeed::EchoRequest:
            bytes.insert(bytes.begin(), request.begin(), request.end());
            break;
        case Misdeed::HoldBack:
            // The reply waits for SendHeldBack. A later HoldBack replaces one that was never sent.
            heldBack_ = bytes;
            return;
        case Misdeed::LateThenOnTime:
            late_ = bytes;
            return;
        case Misdeed::HangUp:
            // Closing from this thread makes the driver's end see the hang-up at once, and hungUp_
            // ends the loop.
            CloseLine();
            hungUp_ = true;
            return;
        }
    }
    // A late reply goes out right before this one, after the request that it does not answer.
    bytes.insert(bytes.begin(), late_.begin(), late_.end());
    // The late reply is sent only once.
    late_.clear();
    lastReply_ = std::chrono::steady_clock::now();
    if (::write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        // A failed or short write is only counted; it is not retried.
        ++failedWrites_;
    }
}

} // namespace ostrevan::kxd::test
