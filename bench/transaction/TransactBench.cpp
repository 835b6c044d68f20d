// One Transact through the binding into a library whose _Send returns at once, beside a direct
// call of that _Send. The difference is what the program itself spends on an exchange.
#include "driver/KXDxxx.h"
#include "platform/DynamicLibrary.h"
#include "transaction/Transact.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>

namespace {

using namespace ostrevan;

// Used both as the index into kDriverLibraries and as the driver type given to DriverInit and
// Transact.
constexpr std::uint8_t kTorlink2Type = 0;
constexpr std::uint8_t kModbusType = 5;

void BM_Transact(benchmark::State& state, std::uint8_t type) {
    std::uint32_t handle = 0;
    // A nonzero result skips the run before any timing, so no DriverDone is owed.
    if (DriverInit(type, handle, DriverParamBlock{}) != 0) {
        state.SkipWithError("the quick driver library did not open");
        return;
    }
    // The buffers and outputs live outside the loop, so each iteration times Transact alone and
    // not their set-up.
    ReplyBuffer reply{};
    std::uint8_t d1 = 0, d2 = 0, d3 = 0, d4 = 0, d5 = 0, status = 0;
    for (auto _ : state) {
        Transact(type, handle, 1, command::kReadStatus, command::kStatusParam, d1, d2, d3, d4, d5,
                 status, reply);
        benchmark::DoNotOptimize(status);
    }
    // Checked once, on the last exchange's status, so the check adds nothing to the timed loop.
    if (status != 0) {
        state.SkipWithError("the exchange failed");
    }
    DriverDone(type, handle);
}

// Loads the same library file and calls its _Send directly, the baseline without Transact and the
// binding.
void BM_DirectSend(benchmark::State& state, std::uint8_t type) {
    const DriverLibrary& library = kDriverLibraries[type];
    const platform::LibraryHandle module = platform::LoadLibraryByName(library.FileName);
    void* send = platform::ResolveSymbol(module, (std::string(library.BaseName) + "_Send").c_str());
    if (send == nullptr) {
        state.SkipWithError("the quick driver library has no _Send");
        // On this path the module is unloaded before returning, as it is after the loop.
        platform::UnloadLibrary(module);
        return;
    }
    RequestBuffer request{};
    ReplyBuffer reply{};
    std::int32_t status = 0;
    std::int32_t value = 0;
    for (auto _ : state) {
        std::int32_t result = 0;
        // The cast picks the signature by call form; the Modbus form also takes a request length,
        // 12 here.
        if (library.Calls == CallForm::Modbus) {
            result = reinterpret_cast<KxdSendMbFn>(send)(1, request.data(), 12, reply.data(),
                                                         &status, &value);
        } else {
            result = reinterpret_cast<KxdSendT2Fn>(send)(1, request.data(), reply.data(), &status,
                                                         &value);
        }
        // DoNotOptimize and ClobberMemory keep the result and the buffers _Send writes live, so
        // each call stays in the loop.
        benchmark::DoNotOptimize(result);
        benchmark::ClobberMemory();
    }
    platform::UnloadLibrary(module);
}

// Each form gets a Transact and a direct run under the same capture name, giving
// BM_Transact/Torlink2 and BM_DirectSend/Torlink2, the pair PrintRatio looks up.
BENCHMARK_CAPTURE(BM_Transact, Torlink2, kTorlink2Type)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_DirectSend, Torlink2, kTorlink2Type)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_Transact, Modbus, kModbusType)->Unit(benchmark::kNanosecond);
BENCHMARK_CAPTURE(BM_DirectSend, Modbus, kModbusType)->Unit(benchmark::kNanosecond);

// Keeps each run's time per iteration (the mean when runs are repeated) to compare the pairs.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                continue;
            }
            // Iteration runs and the mean aggregate are both stored under the run name; a later
            // entry with the same name replaces an earlier one in the map.
            if (run.run_type == Run::RT_Iteration || run.aggregate_name == "mean") {
                nanoseconds_[run.run_name.str()] = run.GetAdjustedRealTime();
            }
        }
        // The base reporter still prints, so the usual table appears.
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatio(const char* form) const {
        const auto transact = nanoseconds_.find(std::string("BM_Transact/") + form);
        const auto direct = nanoseconds_.find(std::string("BM_DirectSend/") + form);
        // If either run was skipped or filtered out, no line is printed for that form.
        if (transact == nanoseconds_.end() || direct == nanoseconds_.end()) {
            return;
        }
        // For example, Transact at 50.0 ns and a direct _Send at 10.0 ns print a ratio of 5.0 and
        // an own cost of 40.0 ns.
        std::printf("%-9s Transact %.1f ns, direct _Send %.1f ns: ratio %.1f, own cost %.1f ns "
                    "per exchange\n",
                    form, transact->second, direct->second, transact->second / direct->second,
                    transact->second - direct->second);
    }

private:
    std::map<std::string, double> nanoseconds_;
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Unknown flags end the program with 1 before any benchmark runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The ratio lines print after all runs, below the table.
    reporter.PrintRatio("Torlink2");
    reporter.PrintRatio("Modbus");
    benchmark::Shutdown();
    return 0;
}
