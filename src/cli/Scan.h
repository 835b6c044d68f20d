// Finding modules: for each rate, each protocol (Torlink-2, Modbus RTU with each parity) and
// each address, one identification request with a time-out of its own, as short as the rate
// and the frames allow.
#pragma once

#include "cli/CliOptions.h"
#include "data/Dekl.h"
#include "transaction/Identification.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace ostrevan::cli {

// One way of talking to the bus: an interface type (its library and protocol) and, for
// Modbus RTU, the parity (list position: 0 even, 1 odd, 2 none).
struct ScanVariant {
    std::uint8_t Type = 0;
    std::uint8_t Protocol = 0; // 0 Torlink-2, 1 Modbus RTU
    std::uint8_t Parity = 2;   // Torlink-2 lines carry none
};

// The time a request and its reply take on the line at the rate, with the characters of
// silence that frame them, rounded up to whole milliseconds.
std::uint32_t LineTimeMs(std::uint32_t rate, const ScanVariant& variant);
// The time-out of one attempt: the line time and the margin for the module's turnaround and
// the host's own delays.
std::uint32_t AttemptTimeoutMs(std::uint32_t rate, const ScanVariant& variant,
                               std::uint32_t marginMs);

struct ScanPlan {
    std::vector<std::uint32_t> Rates;
    std::vector<ScanVariant> Variants;
    int FirstAddress = 0;
    int LastAddress = 255;
    std::uint32_t MarginMs = 20;

    long Attempts() const {
        return static_cast<long>(Rates.size() * Variants.size()) * (LastAddress - FirstAddress + 1);
    }
};

// The rates (--rate, --rates, else all nine, the commonest first), the protocols and
// parities the interface can carry (narrowed by --protocol and --parity) and the addresses.
bool MakeScanPlan(const CliOptions& options, const TData& data, ScanPlan& plan, std::string& error);

struct FoundModule {
    std::uint8_t Address = 0;
    std::uint32_t Rate = 0;
    ScanVariant Variant;
    bool Identified = false; // all three identification requests answered
    ModuleIdentity Identity;
};

// One rate with one variant, as scanned.
struct ScanPass {
    std::uint32_t Rate = 0;
    ScanVariant Variant;
    std::uint32_t TimeoutMs = 0;
    long Attempts = 0;
};

struct ScanResult {
    std::vector<FoundModule> Found;
    std::vector<ScanPass> Passes;
    long Attempts = 0;
    bool Interrupted = false;
    bool ConnectionFailed = false;
    std::string Error; // with ConnectionFailed
    // With ConnectionFailed when the connection did not open: DriverInit's code and text.
    std::int32_t InitCode = 0;
    std::string InitText;
};

using ScanProgress = std::function<void(long done, long total, const std::string& note)>;

// Runs the plan over data's interface (its parameters; address, rate and parity come from
// the plan). Stops early, with what it found, when a stop is requested (Ctrl-C).
ScanResult RunScan(TData& data, const ScanPlan& plan, const ScanProgress& progress = {});

} // namespace ostrevan::cli
