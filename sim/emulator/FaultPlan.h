// Which replies the emulator loses, garbles or holds back. Refusals and corrupt read-backs are the
// module's own faults (ModuleFaults); this covers what happens on the way back.
#pragma once

#include "emulator/EmulatorOptions.h"

#include <chrono>
#include <cstdint>
#include <random>
#include <span>
#include <vector>

namespace ostrevan::sim::emulator {

// What a garbled reply puts on the line: as many zero bytes as the reply has, which is what a
// port that checks parity makes of characters at another parity. They form no frame of
// either protocol.
std::vector<std::uint8_t> Garbled(std::span<const std::uint8_t> reply);

class FaultPlan {
public:
    explicit FaultPlan(const FaultChoices& choices);

    enum class Fate : std::uint8_t { Sent, Dropped, Garbled };
    // Counts one reply the module built and says what becomes of it on the way.
    Fate NextReply();
    std::chrono::milliseconds Delay() const { return std::chrono::milliseconds(delayMs_); }

private:
    double dropShare_;
    std::uint32_t dropEvery_;
    std::uint32_t garbleEvery_;
    std::uint32_t delayMs_;
    std::uint64_t replies_ = 0;
    std::mt19937_64 random_;
};

} // namespace ostrevan::sim::emulator
