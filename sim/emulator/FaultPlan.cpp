/*
 * Decides each reply's fate from a running count of replies and a seeded generator; the drop rules
 * are checked before garbling.
 */
#include "emulator/FaultPlan.h"

namespace ostrevan::sim::emulator {

FaultPlan::FaultPlan(const FaultChoices& choices)
    : dropShare_(choices.dropShare), dropEvery_(choices.dropEvery),
      garbleEvery_(choices.garbleEvery), delayMs_(choices.delayMs), random_(choices.seed) {}

std::vector<std::uint8_t> Garbled(std::span<const std::uint8_t> reply) {
    return std::vector<std::uint8_t>(reply.size(), 0);
}

// The count starts at 1. With dropEvery 3 and garbleEvery 2, reply 6 is dropped, not garbled. The
// random draw happens only when dropEvery did not drop, so a seed repeats a run only under the
// same settings.
FaultPlan::Fate FaultPlan::NextReply() {
    ++replies_;
    if (dropEvery_ != 0 && replies_ % dropEvery_ == 0) {
        return Fate::Dropped;
    }
    if (dropShare_ > 0.0 &&
        std::uniform_real_distribution<double>(0.0, 1.0)(random_) < dropShare_) {
        return Fate::Dropped;
    }
    if (garbleEvery_ != 0 && replies_ % garbleEvery_ == 0) {
        return Fate::Garbled;
    }
    return Fate::Sent;
}

} // namespace ostrevan::sim::emulator
