// Round trip of one exchange with the emulator program over each real transport: through the
// program's Transact, the driver binding and the stand-in library, and beside it the same
// request bytes over the bare transport without any of our client code. The emulator's share
// is in both, so the ratio is what our side of the exchange costs. Goal: at most 1.1.
// On the pty the line keeps 3.5 characters of silence before every request (the library
// waits for it, as the Modbus standard has it); the exchanges rest that long between them,
// outside the time taken, so that neither side's time holds a wait the other did not make.
#include "driver/KXDxxx.h"
#include "driver/ParamText.h"
#include "emulator/EmulatorProcess.h"
#include "platform/DynamicLibrary.h"
#include "transaction/Transact.h"
#include "wire/LanDatagram.h"
#include "wire/LineTiming.h"
#include "wire/Torlink2.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <benchmark/benchmark.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using ostrevan::sim::emulator::EmulatorProcess;

constexpr std::uint8_t kLanType = 4;
constexpr std::uint8_t kComType = 0;
constexpr std::uint8_t kAddress = 1;
constexpr std::uint32_t kBaud = 9600;
constexpr std::uint32_t kTimeoutMs = 1000;
constexpr int kPollMs = 1000;

// The status register read: a request every poll of the status dialog sends.
const ostrevan::wire::Request kRequest{kAddress, ostrevan::command::kReadStatus, 0, {}};

struct Emulator {
    std::string dir;
    std::unique_ptr<EmulatorProcess> process;
};

Emulator& TheEmulator() {
    static Emulator emulator = [] {
        Emulator started;
        std::string pattern = std::filesystem::temp_directory_path() / "bench-transport-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr) {
            return started;
        }
        started.dir = pattern;
        std::string error;
        started.process = EmulatorProcess::Start(
            OSTREVAN_EMULATOR_PROGRAM, {"--quiet", "--state-dir", started.dir}, started.dir, error);
        if (!started.process) {
            std::fprintf(stderr, "%s\n", error.c_str());
        }
        return started;
    }();
    return emulator;
}

// The program's side: the driver binding, a stand-in library and Transact.
class TransactClient {
public:
    explicit TransactClient(std::uint8_t type) : type_(type) {
        ostrevan::DriverParamBlock params{};
        if (type == kLanType) {
            ostrevan::PackParamText(params.data(), ip_.c_str());
            params[1] = TheEmulator().process->UdpPort();
            params[2] = kTimeoutMs;
            params[3] = 4;
        } else {
            params[0] = 1; // COM1, pointed at the emulator's pty through KXD_COM1
        }
        ok_ = ostrevan::DriverInit(type_, handle_, params) == 0 &&
              ostrevan::DriverSetConfig(type_, handle_, kBaud, kTimeoutMs, 2, 0) == 0;
        // The library the binding loaded (the same file gives the same instance), so that
        // its _Send can also be called on the binding's connection without the binding.
        const auto& library = ostrevan::kDriverLibraries[type_];
        library_ = ostrevan::platform::LoadLibraryByName(library.FileName);
        send_ = reinterpret_cast<KxdSendT2Fn>(ostrevan::platform::ResolveSymbol(
            library_, (std::string(library.BaseName) + "_Send").c_str()));
        ok_ = ok_ && send_ != nullptr;
        const std::array<std::uint8_t, 8> slots{
            kRequest.address, kRequest.command, kRequest.param,   kRequest.data[0],
            kRequest.data[1], kRequest.data[2], kRequest.data[3], kRequest.data[4]};
        std::copy(slots.begin(), slots.end(), request_.begin());
    }
    ~TransactClient() {
        ostrevan::DriverDone(type_, handle_);
        ostrevan::platform::UnloadLibrary(library_);
    }
    TransactClient(const TransactClient&) = delete;
    TransactClient& operator=(const TransactClient&) = delete;

    bool Ok() const { return ok_; }
    bool Exchange() {
        std::uint8_t d1 = 0, d2 = 0, d3 = 0, d4 = 0, d5 = 0, status = 0;
        ostrevan::Transact(type_, handle_, kAddress, kRequest.command, kRequest.param, d1, d2, d3,
                           d4, d5, status, reply_);
        benchmark::DoNotOptimize(d2);
        return status == 0;
    }
    // The library's _Send alone, without the binding and Transact.
    bool SendDirect() {
        std::int32_t status = -1;
        std::int32_t value = 0;
        return send_(handle_, request_.data(), reply_.data(), &status, &value) == 0 && status == 0;
    }

private:
    std::uint8_t type_;
    std::uint32_t handle_ = 0;
    std::string ip_ = "127.0.0.1";
    ostrevan::ReplyBuffer reply_{};
    ostrevan::RequestBuffer request_{};
    ostrevan::platform::LibraryHandle library_ = nullptr;
    KxdSendT2Fn send_ = nullptr;
    bool ok_ = false;
};

// The same request bytes over a bare connected UDP socket.
class BareUdp {
public:
    BareUdp() {
        fd_ = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in peer{};
        peer.sin_family = AF_INET;
        peer.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        peer.sin_port = htons(TheEmulator().process->UdpPort());
        ok_ = fd_ >= 0 && connect(fd_, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0;
    }
    ~BareUdp() { close(fd_); }
    BareUdp(const BareUdp&) = delete;
    BareUdp& operator=(const BareUdp&) = delete;

    bool Ok() const { return ok_; }
    bool Exchange() {
        if (send(fd_, datagram_.data(), datagram_.size(), 0) < 0) {
            return false;
        }
        pollfd readable{fd_, POLLIN, 0};
        return poll(&readable, 1, kPollMs) > 0 && recv(fd_, buffer_.data(), buffer_.size(), 0) > 0;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
    std::vector<std::uint8_t> datagram_ = ostrevan::wire::lan::Encode(
        {1, kBaud, ostrevan::wire::torlink2::EncodeRequest(kRequest, 1)});
    std::array<std::uint8_t, 256> buffer_{};
};

// The same request bytes over the pty slave, opened raw at the module's rate.
class BarePty {
public:
    BarePty() {
        fd_ = open(TheEmulator().process->PtyPath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        termios line{};
        ok_ = fd_ >= 0 && tcgetattr(fd_, &line) == 0;
        cfmakeraw(&line);
        cfsetspeed(&line, B9600);
        line.c_cc[VMIN] = 0;
        line.c_cc[VTIME] = 0;
        tcsetattr(fd_, TCSANOW, &line);
    }
    ~BarePty() { close(fd_); }
    BarePty(const BarePty&) = delete;
    BarePty& operator=(const BarePty&) = delete;

    bool Ok() const { return ok_; }
    // A master that keeps the standard waits for its request to leave the port before its
    // time-out starts.
    bool Exchange() {
        if (write(fd_, frame_.data(), frame_.size()) != static_cast<ssize_t>(frame_.size()) ||
            tcdrain(fd_) != 0) {
            return false;
        }
        std::size_t got = 0;
        pollfd readable{fd_, POLLIN, 0};
        while (got < ostrevan::wire::torlink2::kReplyLength) {
            if (poll(&readable, 1, kPollMs) <= 0) {
                return false;
            }
            const ssize_t n = read(fd_, buffer_.data() + got, buffer_.size() - got);
            got += n > 0 ? static_cast<std::size_t>(n) : 0;
        }
        return true;
    }

private:
    int fd_ = -1;
    bool ok_ = false;
    std::vector<std::uint8_t> frame_ = ostrevan::wire::torlink2::EncodeRequest(kRequest, 1);
    std::array<std::uint8_t, 64> buffer_{};
};

double Median(std::vector<double>& values) {
    if (values.empty()) {
        return 0.0;
    }
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The three round trips in the same loop, each going first in turn, so that all see the same
// load of the machine; the medians keep a stray scheduling delay from deciding the ratio.
template <typename Bare>
void Paired(benchmark::State& state, std::uint8_t type, Bare& bare,
            std::chrono::microseconds rest = {}) {
    TransactClient ours(type);
    if (!bare.Ok() || !ours.Ok()) {
        state.SkipWithError("cannot reach the emulator");
        return;
    }
    using Clock = std::chrono::steady_clock;
    const std::array<std::function<bool()>, 3> exchanges{[&] { return bare.Exchange(); },
                                                         [&] { return ours.SendDirect(); },
                                                         [&] { return ours.Exchange(); }};
    std::array<std::vector<double>, 3> microseconds;
    std::size_t first = 0;
    for (auto _ : state) {
        bool ok = true;
        for (std::size_t k = 0; k < exchanges.size(); ++k) {
            const std::size_t which = (first + k) % exchanges.size();
            const auto start = Clock::now();
            ok = exchanges[which]() && ok;
            microseconds[which].push_back(
                std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            std::this_thread::sleep_for(rest);
        }
        if (!ok) {
            state.SkipWithError("exchange failed");
            break;
        }
        first = (first + 1) % exchanges.size();
    }
    const double bareMedian = Median(microseconds[0]);
    const double sendMedian = Median(microseconds[1]);
    const double oursMedian = Median(microseconds[2]);
    state.counters["bare_us"] = bareMedian;
    state.counters["send_us"] = sendMedian;
    state.counters["transact_us"] = oursMedian;
    state.counters["ratio"] = bareMedian > 0.0 ? oursMedian / bareMedian : 0.0;
}

void BM_Udp(benchmark::State& state) {
    if (!TheEmulator().process) {
        state.SkipWithError("no emulator");
        return;
    }
    BareUdp bare;
    Paired(state, kLanType, bare);
}

void BM_Pty(benchmark::State& state) {
    if (!TheEmulator().process) {
        state.SkipWithError("no emulator");
        return;
    }
    setenv("KXD_COM1", TheEmulator().process->PtyPath().c_str(), 1);
    BarePty bare;
    Paired(state, kComType, bare,
           ostrevan::wire::FrameSilence(kBaud, ostrevan::wire::Protocol::Torlink2));
}

BENCHMARK(BM_Udp)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);
BENCHMARK(BM_Pty)->Unit(benchmark::kMicrosecond)->UseRealTime()->MinTime(2.0);

// Prints the usual table, then one line per transport with the medians and their ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (!run.error_occurred && run.counters.count("ratio") != 0) {
                lines_.push_back(run.benchmark_name() + ": Transact " +
                                 Format(run.counters.at("transact_us")) + " us, library _Send " +
                                 Format(run.counters.at("send_us")) + " us, bare " +
                                 Format(run.counters.at("bare_us")) + " us, ratio " +
                                 Format(run.counters.at("ratio"), "%.3f") + " (goal <= 1.1)");
            }
        }
    }

    void PrintRatios() const {
        for (const auto& line : lines_) {
            std::printf("%s\n", line.c_str());
        }
    }

private:
    static std::string Format(double value, const char* format = "%.1f") {
        std::array<char, 32> text{};
        std::snprintf(text.data(), text.size(), format, value);
        return text.data();
    }

    std::vector<std::string> lines_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    auto& emulator = TheEmulator();
    if (emulator.process) {
        emulator.process->Stop(SIGTERM);
        emulator.process.reset();
    }
    if (!emulator.dir.empty()) {
        std::filesystem::remove_all(emulator.dir);
    }
    benchmark::Shutdown();
    return 0;
}
