// Finding modules: for each rate, each protocol (Torlink-2, Modbus RTU with each parity) and
// each address, one identification request with a time-out of its own, as short as the rate
// and the frames allow.
//
// A module slower than that is still found: the libraries report a reply that comes after its
// attempt has ended (a late reply, code::kLateReply), and the scan asks that address again
// with the connection's own time-out and lists it. The last address of a pass is asked with
// that time-out, so that a pass ends only when every late reply has had its time. A module
// that answers the identification with a refusal (a Modbus exception, a status of its own) is
// listed with it.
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

// The time-out of a connection of the interface type at the rate, as identify or config
// write opens it: the rate's own on a COM port, the UDP time-out (at least 1000 ms) on the
// LAN converter.
std::uint32_t ConnectionTimeoutMs(const TData& data, std::uint8_t type, std::uint32_t rate);

struct ScanPlan {
    std::vector<std::uint32_t> Rates;
    std::vector<ScanVariant> Variants;
    int FirstAddress = 0;
    int LastAddress = 255;
    std::uint32_t MarginMs = 20;
    // Whether a pass over a line (COM port, LAN converter) ends with the wait for late
    // replies: its last address asked with the connection's own time-out.
    bool WaitForLateReplies = true;

    long Attempts() const {
        return static_cast<long>(Rates.size() * Variants.size()) * (LastAddress - FirstAddress + 1);
    }
};

// The rates (--rate, --rates, else all nine, the commonest first), the protocols and
// parities the interface can carry (narrowed by --protocol and --parity) and the addresses.
bool MakeScanPlan(const CliOptions& options, const TData& data, ScanPlan& plan, std::string& error);

// How long the plan takes over data's interface when nothing answers: every attempt timing
// out, and each pass's wait for late replies.
std::uint64_t SilentScanMs(const ScanPlan& plan, const TData& data);

struct FoundModule {
    std::uint8_t Address = 0;
    std::uint32_t Rate = 0;
    ScanVariant Variant;
    bool Identified = false; // all three identification requests answered
    ModuleIdentity Identity;
    // The module answered the identification with a refusal (a Modbus exception or a status
    // of its own): that code and the library's words for it; 0 when it did not.
    std::int32_t Refusal = 0;
    std::string RefusalText;
    bool Late = false; // its reply came after its attempt had ended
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
    bool ConnectionFailed = false; // the connection could not be opened, or its device went away
    std::string Error;             // with ConnectionFailed
    bool ModbusBroadcastAsked = false; // a Modbus RTU pass asked address 0
};

using ScanProgress = std::function<void(long done, long total, const std::string& note)>;

// Runs the plan over data's interface (its parameters; address, rate and parity come from
// the plan). Stops early, with what it found, when a stop is requested (Ctrl-C) or the
// device goes away (ConnectionFailed, with the library's words).
ScanResult RunScan(TData& data, const ScanPlan& plan, const ScanProgress& progress = {});

} // namespace ostrevan::cli
