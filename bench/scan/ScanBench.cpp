// ostrevan-cli's scan over UDP on 127.0.0.1: 256 addresses at one rate with one module
// answering, against the floor such a scan cannot beat, measured in the same run: 255
// attempts that time out and one exchange that is answered. Goal: at most 1.05 x the floor.
// Also prints the whole-bus scan time at 9600 Bd over a COM line (the pty in tests), computed
// from the time-outs the scan chooses there.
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
                 bool mustAnswer) {
    cli::FillDriverParams(data, timeoutMs);
    std::uint32_t handle = 0;
    if (DriverInit(kLanType, handle, data.DriverParams) != 0 ||
        DriverSetConfig(kLanType, handle, rate, timeoutMs, kSetConfigConstant, 1) != 0) {
        std::fprintf(stderr, "cannot open the LAN converter's library\n");
        std::exit(1);
    }
    std::vector<double> samples;
    for (int i = 0; i < kSamples; ++i) {
        IdentPart part{};
        const auto start = Clock::now();
        const std::uint8_t status = RequestIdentPart(kLanType, handle, address, 0, part);
        samples.push_back(Ms(Clock::now() - start));
        if ((status == 0) != mustAnswer) {
            std::fprintf(stderr, "address %d: unexpected status %d\n", address, status);
            std::exit(1);
        }
    }
    DriverDone(kLanType, handle);
    return Median(samples);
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

    cli::ScanPlan plan;
    plan.Rates = {rate};
    plan.Variants = {{kLanType, 0, 2}};
    plan.MarginMs = margin;
    const std::uint32_t timeoutMs = cli::AttemptTimeoutMs(rate, plan.Variants[0], margin);

    const double timeoutActual = AttemptMs(data, rate, timeoutMs, kEmptyAddress, false);
    const double exchange = AttemptMs(data, rate, timeoutMs, kModuleAddress, true);

    const auto start = Clock::now();
    const cli::ScanResult result = cli::RunScan(data, plan);
    const double scan = Ms(Clock::now() - start);
    if (result.Found.size() != 1 || result.Found[0].Address != kModuleAddress) {
        std::fprintf(stderr, "the scan did not find the one module\n");
        return 1;
    }

    const double floor = 255 * timeoutActual + exchange;
    const double nominalFloor = 255.0 * timeoutMs + exchange;
    std::printf("scan of 256 addresses at %u Bd over UDP, one module answering\n", rate);
    std::printf("  time-out chosen per attempt   %u ms (line %u ms + margin %u ms)\n", timeoutMs,
                cli::LineTimeMs(rate, plan.Variants[0]), margin);
    std::printf("  one attempt timing out        %.2f ms (median of %d)\n", timeoutActual,
                kSamples);
    std::printf("  one exchange answered         %.3f ms (median of %d)\n", exchange, kSamples);
    std::printf("  floor: 255 time-outs + 1 exchange  %.0f ms\n", floor);
    std::printf("  scan                          %.0f ms\n", scan);
    std::printf("  ratio to the floor            %.3f (goal at most 1.05)\n", scan / floor);
    std::printf("  ratio to 255 x %u ms + 1 exchange  %.3f\n", timeoutMs, scan / nominalFloor);

    // The whole bus at 9600 Bd on a COM line: Torlink-2 and Modbus RTU at each parity.
    TData com;
    com.InterfaceType = 0;
    cli::CliOptions options;
    options.Rates = {9600};
    cli::ScanPlan bus;
    if (cli::MakeScanPlan(options, com, bus, error)) {
        double total = 0;
        std::printf("whole bus at 9600 Bd over a COM line (pty), from the time-outs chosen:\n");
        for (const cli::ScanVariant& variant : bus.Variants) {
            const std::uint32_t t = cli::AttemptTimeoutMs(9600, variant, defaults.MarginMs);
            std::printf("  %-22s 256 x %3u ms = %5.1f s\n",
                        variant.Protocol == 0 ? "Torlink-2"
                        : variant.Parity == 0 ? "Modbus RTU even"
                        : variant.Parity == 1 ? "Modbus RTU odd"
                                              : "Modbus RTU none",
                        t, 256.0 * t / 1000);
            total += 256.0 * t / 1000;
        }
        std::printf("  total                          %.1f s\n", total);
    }
    emulator->Stop(SIGTERM);
    std::filesystem::remove_all(dir);
    return 0;
}
