// The emulator's command line, on argument lists built from the input (option names taken
// mostly from the emulator's own list, values from the input): never a crash, and whatever
// it accepts lies within the ranges the emulator relies on.
#include "emulator/EmulatorOptions.h"
#include "module/Module.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <array>
#include <cstdlib>
#include <string>
#include <vector>

using namespace ostrevan::sim;
using namespace ostrevan::sim::emulator;

namespace {

// Aborting makes libFuzzer report the input as a crash.
void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

// The names are mostly the emulator's options, plus bare "--", "-" and "-h" to exercise the
// separator and help paths.
constexpr std::array<const char*, 25> kNames{
    "--type",     "--firmware",     "--address",    "--rate",      "--protocol",
    "--parity",   "--status",       "--name",       "--state-dir", "--udp-port",
    "--pty-link", "--drop-share",   "--drop-every", "--delay-ms",  "--fail",
    "--seed",     "--plain",        "--quiet",      "--no-udp",    "--help",
    "-h",         "--corrupt-item", "--",           "-",           "--garble-every"};

// At most 16 arguments are built. A byte below 160 picks a name by choice % 25, and when choice %
// 3 == 0 it gets "=value" of up to 16 bytes; 75, for example, gives "--type=...". Bytes 160 and
// above give a free string of up to 24 bytes, which may land as the value of the option before it.
std::vector<std::string> MakeArguments(FuzzedDataProvider& in) {
    std::vector<std::string> args;
    while (in.remaining_bytes() > 0 && args.size() < 16) {
        const auto choice = in.ConsumeIntegral<std::uint8_t>();
        std::string arg;
        if (choice < 160) {
            arg = kNames[choice % kNames.size()];
            if (choice % 3 == 0) {
                arg += "=" + in.ConsumeRandomLengthString(16);
            }
        } else {
            arg = in.ConsumeRandomLengthString(24);
        }
        args.push_back(arg);
    }
    return args;
}

void CheckAccepted(const EmulatorOptions& o) {
    const ModuleChoices& m = o.module;
    // A rejected list needs no checks. Each accepted optional must either be absent or lie in
    // range.
    Require(!m.firmware || m.firmware->size() == 4);
    Require(!m.rateCode || *m.rateCode <= kMaxBaudCode);
    Require(!m.parity || *m.parity <= 2);
    Require(!m.protocol || *m.protocol <= 1);
    // Only the five named flags may be set among the status bits.
    Require((m.statusBits & ~(statusbit::kFN | statusbit::kPRF | statusbit::kERR24 |
                              statusbit::kPWR | statusbit::kRST)) == 0);
    Require(!m.stateDir || !m.stateDir->empty());
    Require(!m.name.empty());
    Require(!o.ptyLink || !o.ptyLink->empty());
    Require(o.faults.dropShare >= 0.0 && o.faults.dropShare <= 1.0);
    Require(o.faults.delayMs <= 60'000);
    for (const FaultRule& rule : o.faults.refusals) {
        Require(rule.status != 0);
        // A refusal rule always carries a nonzero status, and an onward rule needs a nonzero nth.
        Require(!rule.onward || rule.nth != 0);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FuzzedDataProvider in(data, size);
    const ParseResult result = ParseEmulatorOptions(MakeArguments(in));
    // A refused list only has to come back without a crash.
    if (result.error.empty()) {
        CheckAccepted(result.options);
    }
    return 0;
}
