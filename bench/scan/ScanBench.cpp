// ostrevan-cli's scan over UDP on 127.0.0.1: 256 addresses at one rate with one module
// answering, against the floor such a scan cannot beat, measured in the same run: 254
// attempts that time out, the last address waiting the connection's own time-out (the wait
// for late replies every pass ends with; the LAN converter's lowest, 1000 ms) and one exchange
// that is answered. Goal: at most 1.05 x the floor. Beside it the ratio to the floor without
// that wait (255 attempts and one exchange), which is what it costs. Also prints the whole-bus
// scan time at 9600 Bd over a COM line (the pty in tests), computed from the time-outs the
// scan chooses there.
//
// Usage: bench_scan [rate] [margin ms]   (default 115200 Bd, the scan's default margin)
#include "cli/CliConnection.h"
#include "cli/Scan.h"
#include "driver/KXDxxx.h"
#include "emulator/EmulatorProcess.h"
#include "transaction/Identification.h"
#include "transaction/LinkSettings.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace ostrevan;
using Clock = std::chrono::steady_clock;
using ostrevan::sim::emulator::EmulatorProcess;

constexpr std::uint8_t kLanType = 4;
constexpr std::uint8_t kModuleAddress = 200;
constexpr std::uint8_t kEmptyAddress = 199;
constexpr int kSamples = 9;
constexpr int kLongSamples = 3; // of the attempt with the connection's own time-out

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median time of one identification attempt at the address over a connection with the
// scan's own time-out.
double AttemptMs(TData& data, std::uint32_t rate, std::uint32_t timeoutMs, std::uint8_t address,
                 bool mustAnswer, int samples = kSamples) {
    cli::FillDriverParams(data, timeoutMs);
    std::uint32_t handle = 0;
    if (DriverInit(kLanType, handle, data.DriverParams) != 0 ||
        DriverSetConfig(kLanType, handle, rate, timeoutMs, kSetConfigConstant, 1) != 0) {
        std::fprintf(stderr, "cannot open the LAN converter's library\n");
        std::exit(1);
    }
    std::vector<double> times;
    for (int i = 0; i < samples; ++i) {
        IdentPart part{};
        const auto start = Clock::now();
        const std::uint8_t status = RequestIdentPart(kLanType, handle, address, 0, part);
        times.push_back(Ms(Clock::now() - start));
        if ((status == 0) != mustAnswer) {
            std::fprintf(stderr, "address %d: unexpected status %d\n", address, status);
            std::exit(1);
        }
    }
    DriverDone(kLanType, handle);
    return Median(times);
}

} // namespace

int main(int argc, char** argv) {
    const std::uint32_t rate = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 115200;
    cli::CliOptions defaults;
    const std::uint32_t margin =
        argc > 2 ? static_cast<std::uint32_t>(std::atoi(argv[2])) : defaults.MarginMs;
    if (!IsListedRate(rate)) {
        std::fprintf(stderr, "usage: bench_scan [rate] [margin ms]\n");
        return 2;
    }
    std::string dir = std::filesystem::temp_directory_path() / "bench-scan-XXXXXX";
    if (mkdtemp(dir.data()) == nullptr) {
        return 1;
    }
    std::string error;
    auto emulator =
        EmulatorProcess::Start(OSTREVAN_EMULATOR_PROGRAM,
                               {"--quiet", "--address", std::to_string(kModuleAddress), "--rate",
                                std::to_string(rate), "--state-dir", dir, "--name", "bench"},
                               dir, error);
    if (emulator == nullptr) {
        std::fprintf(stderr, "emulator: %s\n", error.c_str());
        return 1;
    }

    TData data;
    data.InterfaceType = kLanType;
    data.IpAddress = "127.0.0.1";
    data.UdpPort = emulator->UdpPort();
    data.UdpTimeout = kLowestUdpTimeout;

    cli::ScanPlan plan;
    plan.Rates = {rate};
    plan.Variants = {{kLanType, 0, 2}};
    plan.MarginMs = margin;
    const std::uint32_t timeoutMs = cli::AttemptTimeoutMs(rate, plan.Variants[0], margin);

    const std::uint32_t ownMs = cli::ConnectionTimeoutMs(data, kLanType, rate);
    const double timeoutActual = AttemptMs(data, rate, timeoutMs, kEmptyAddress, false);
    const double ownActual = AttemptMs(data, rate, ownMs, kEmptyAddress, false, kLongSamples);
    const double exchange = AttemptMs(data, rate, timeoutMs, kModuleAddress, true);

    const auto start = Clock::now();
    const cli::ScanResult result = cli::RunScan(data, plan);
    const double scan = Ms(Clock::now() - start);
    if (result.Found.size() != 1 || result.Found[0].Address != kModuleAddress) {
        std::fprintf(stderr, "the scan did not find the one module\n");
        return 1;
    }

    const double floor = 254 * timeoutActual + ownActual + exchange;
    const double floorWithoutWait = 255 * timeoutActual + exchange;
    const double nominalFloor = 254.0 * timeoutMs + ownMs + exchange;
    std::printf("scan of 256 addresses at %u Bd over UDP, one module answering\n", rate);
    std::printf("  time-out chosen per attempt   %u ms (line %u ms + margin %u ms)\n", timeoutMs,
                cli::LineTimeMs(rate, plan.Variants[0]), margin);
    std::printf("  one attempt timing out        %.2f ms (median of %d)\n", timeoutActual,
                kSamples);
    std::printf("  last address, own time-out    %.2f ms (%u ms, median of %d)\n", ownActual, ownMs,
                kLongSamples);
    std::printf("  one exchange answered         %.3f ms (median of %d)\n", exchange, kSamples);
    std::printf("  floor: 254 time-outs + the last address + 1 exchange  %.0f ms\n", floor);
    std::printf("  scan                          %.0f ms\n", scan);
    std::printf("  ratio to the floor            %.3f (goal at most 1.05)\n", scan / floor);
    std::printf("  ratio to 254 x %u ms + %u ms + 1 exchange  %.3f\n", timeoutMs, ownMs,
                scan / nominalFloor);
    std::printf("  ratio to 255 time-outs + 1 exchange (no wait for late replies)  %.3f\n",
                scan / floorWithoutWait);

    // The whole bus at 9600 Bd on a COM line: Torlink-2 and Modbus RTU at each parity.
    TData com;
    com.InterfaceType = 0;
    cli::CliOptions options;
    options.Rates = {9600};
    cli::ScanPlan bus;
    if (cli::MakeScanPlan(options, com, bus, error)) {
        std::printf("whole bus at 9600 Bd over a COM line (pty), from the time-outs chosen, each "
                    "pass ending with the wait for late replies (%u ms at its last address):\n",
                    cli::ConnectionTimeoutMs(com, 0, 9600));
        for (const cli::ScanVariant& variant : bus.Variants) {
            const std::uint32_t t = cli::AttemptTimeoutMs(9600, variant, defaults.MarginMs);
            cli::ScanPlan one = bus;
            one.Variants = {variant};
            std::printf("  %-22s 256 x %3u ms + wait = %5.1f s\n",
                        variant.Protocol == 0 ? "Torlink-2"
                        : variant.Parity == 0 ? "Modbus RTU even"
                        : variant.Parity == 1 ? "Modbus RTU odd"
                                              : "Modbus RTU none",
                        t, static_cast<double>(cli::SilentScanMs(one, com)) / 1000);
        }
        std::printf("  total                          %.1f s\n",
                    static_cast<double>(cli::SilentScanMs(bus, com)) / 1000);
    }
    emulator->Stop(SIGTERM);
    std::filesystem::remove_all(dir);
    return 0;
}
