// Which replies the emulator loses or holds back. Refusals and corrupt read-backs are the
// module's own faults (ModuleFaults); this covers what happens on the way back.
#pragma once

#include "emulator/EmulatorOptions.h"

#include <chrono>
#include <cstdint>
#include <random>

namespace ostrevan::sim::emulator {

class FaultPlan {
public:
    explicit FaultPlan(const FaultChoices& choices);

    // Counts one reply the module built and says whether it is lost on the way.
    bool DropNextReply();
    std::chrono::milliseconds Delay() const { return std::chrono::milliseconds(delayMs_); }

private:
    double dropShare_;
    std::uint32_t dropEvery_;
    std::uint32_t delayMs_;
    std::uint64_t replies_ = 0;
    std::mt19937_64 random_;
};

} // namespace ostrevan::sim::emulator
